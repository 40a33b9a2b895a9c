#pragma once
// Kitchen tickets of a past order again. The order's lines are shaped like stored order-item rows,
// which the kitchen ticket builder reads: a local order's stored rows as they are; a server
// order's lines from the back office's copy of the order (the one the kitchen got, with printers
// and punch times), else from the history's detail (no printer: they go to the default one).

#include "core/database/db_value.h"
#include "domain/entities/order/order_details.h"
#include "domain/entities/order/order_dtail_model.h"

#include <QList>
#include <QVariantMap>

namespace tabrune::history {

// One reprint line of a server order's line as the back office keeps it for the tills.
QVariantMap reprintLineOf(const records::order::ItemRequestList& line);
// One reprint line of a line of the history's order detail.
QVariantMap reprintLineOf(const records::orderdetail::FoodOrderItem& line);
// A stored order-item row as it is.
QVariantMap reprintLineOf(const DbRow& row);

// The reprint lines of the back office's order answer (its "itemRequestList"); empty when the
// answer is not an order or has no lines.
QList<QVariantMap> reprintLinesOfServerOrder(const nlohmann::ordered_json& order);

}  // namespace tabrune::history
