#pragma once
// A cart line as the payment and bill screens hold it: the order line's stored row as a map.

#include <QString>
#include <QVariantMap>

namespace tabrune::order_json {

// The line was voided (its "deleteFlag" is the text "true").
bool isVoidedLine(const QVariantMap& line);
// The line's own id ("localItemId"), empty when it has none.
QString lineLocalId(const QVariantMap& line);

}  // namespace tabrune::order_json
