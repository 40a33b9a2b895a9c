#pragma once
// The back office's order JSON for any stored order, built from its rows alone (never from the
// values of the open order's screens): what the outbox, the re-upload after a conflict and the
// sync screen send. Whole minor units for every amount; keys in the order the back office reads.
//
// `buildStoredOrderJson` runs inside one database job (it reads every table it needs through the
// given connection), so an order is read as one consistent state.

#include "core/database/database_helper.h"
#include "core/database/db_result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace tabrune::order_sync {

using Json = nlohmann::ordered_json;

// The few values that do not live in the order's rows.
struct StoredOrderContext {
    QString currentTableUuid;   // used when the order row names no table
    QString currentTableTitle;
    QString currencySymbol;
    bool tipEnabled = false;
    QString tipTaxTitle;
    QString serverDeviceId;  // stands in for a settlement's missing device id
};

// The order object, or none when the order or the currency row is missing. A value that cannot
// be read (a line price that is no number, a settlement time that is no integer) is an error:
// nothing of that order is sent.
DbResult<std::optional<Json>> buildStoredOrderJson(SqliteConnection& c, const QString& localOrderId,
                                                   const StoredOrderContext& context);

// The same, as one job on the database worker.
QCoro::Task<DbResult<std::optional<Json>>> storedOrderJson(QString localOrderId, StoredOrderContext context,
                                                           DatabaseHelper* helper = nullptr);

// The context from the session and the stored restaurant detail.
QCoro::Task<StoredOrderContext> currentStoredOrderContext();

// A stored removed-ingredient value as a list of texts.
Json removedIngredientsFromRow(const DbValue& v);

}  // namespace tabrune::order_sync
