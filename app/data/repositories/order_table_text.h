#pragma once
// The order tables' names and the conditions on one order's or one line's rows, as the queries
// of the order repositories take them; each repository names them with `using`.

#include "core/database/schema/columns.h"

#include <QLatin1String>
#include <QString>

namespace tabrune::data::order_table_text {

inline const QString kOrderTable = QLatin1String(db::OrderTable::table);
inline const QString kItemTable = QLatin1String(db::OrderItemTable::table);
// The order's rows in the order tables; each names the order's local id alike.
inline const QString kByOrder = QStringLiteral("%1 = ?").arg(QLatin1String(db::OrderTable::orderId));
// One line, or the taxes or options of one line.
inline const QString kByLine = QStringLiteral("%1 = ?").arg(QLatin1String(db::OrderItemTable::itemId));

} // namespace tabrune::data::order_table_text
