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
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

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

// A stored removed-ingredient value as a list of texts.
Json removedIngredientsFromRow(const DbValue& v);

// A stored value as it is: numbers keep their kind, texts stay texts, null stays null.
Json asStoredJson(const DbValue& v);

// The option groups of a line, in the form both the order JSON and the kitchen display's JSON
// carry: the line's ItemCustomizationTable rows decoded and grouped by their group uuid (in the
// order of first appearance), each group kept only when its definition is stored. A row whose
// option list is not JSON is reported under `errorTag` and left out.
struct OptionGroups {
    Json ids = Json::array();
    Json entries = Json::array();
};
// What one build reads once: the group definitions by uuid, and each stored option text decoded
// (none for a text that is not a JSON list).
struct OptionGroupCache {
    QHash<QString, std::optional<DbRow>> groups;
    QHash<QString, std::optional<Json>> lists;
};
DbResult<OptionGroups> optionGroupsOf(SqliteConnection& c, const std::vector<DbRow>& customizationRows,
                                      OptionGroupCache& cache, const QString& errorTag);

}  // namespace tabrune::order_sync
