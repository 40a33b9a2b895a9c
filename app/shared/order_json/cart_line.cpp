/*
 * Reads two cells of a stored order line by column name; a missing delete flag counts as not
 * voided, a missing id as empty.
 */
#include "shared/order_json/cart_line.h"

#include "core/database/schema/columns.h"

namespace tabrune::order_json {

bool isVoidedLine(const QVariantMap& line)
{
    return line.value(QLatin1String(db::OrderItemTable::deleteFlag)).toString() == QLatin1String("true");
}

QString lineLocalId(const QVariantMap& line)
{
    const QVariant v = line.value(QLatin1String(db::OrderItemTable::localItemId));
    return v.isNull() ? QString() : v.toString();
}

}  // namespace tabrune::order_json
