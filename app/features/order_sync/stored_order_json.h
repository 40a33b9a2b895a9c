#pragma once
// The back office's order JSON for any stored order, built from its rows alone (never from the
// values of the open order's screens): what the outbox, the re-upload after a conflict and the
// sync screen send. Whole minor units for every amount; keys in the order the back office reads.
//
// `buildStoredOrderJson` runs inside one database job: it reads the order's rows through the one
// reader of an order's rows (data::readOrderRows) on the given connection, so an order is read as
// one consistent state, and builds the JSON from them.

#include "core/database/database_helper.h"
#include "core/database/db_result.h"
#include "shared/order_json/order_row_json.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace tabrune::order_sync {

using Json = order_json::Json;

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

// What the screens hold of the order open on them and may not have stored yet. Each value left
// unset is read from the order's row.
struct LiveOrderValues {
    std::optional<double> couponDiscountAmount;  // the payment screen's, for this order
    std::optional<double> tipAmount;
    std::optional<double> tipPercentage;  // the restaurant's tip rate
    QString specialInstruction;           // the customer form's, when not empty
    QString cancellationNote;             // the cancel reason being typed
    QString holidaySurchargeId;
    QString employeeUuid;  // who settles it
};

// The open order's object: the stored rows with the screens' values over them. Unlike an order in
// the background it is built without a currency row (amounts then convert with 100) and without
// a line that cannot be read (reported as "OrderJsonBuilder.processItem"; the line adds nothing
// to the totals). Voided lines' taxes stay out of the totals as in the stored build.
DbResult<std::optional<Json>> buildLiveOrderJson(SqliteConnection& c, const QString& localOrderId,
                                                 const StoredOrderContext& context, const LiveOrderValues& live);

// The same, as one job on the database worker.
QCoro::Task<DbResult<std::optional<Json>>> storedOrderJson(QString localOrderId, StoredOrderContext context,
                                                           DatabaseHelper* helper = nullptr);

// The context from the session and the stored restaurant detail.
QCoro::Task<StoredOrderContext> currentStoredOrderContext();

// The pieces the order builders share (shared/order_json/order_row_json.h).
using order_json::asStoredJson;
using order_json::removedIngredientsFromRow;

}  // namespace tabrune::order_sync
