#pragma once
// The one reader of an order's stored rows: its OrderTable row, every line (voided ones too), the
// lines' tax and option rows, its settlements and its status history, read in one job so the
// order is seen in one consistent state. The upload JSON, the kitchen display's JSON and the
// customer bill are all built from what this reads; none of them opens a statement of its own.
//
// Beside the order's own rows, the few catalogue rows those builders look up (the customer and
// the delivery address, the currency, option group definitions, an item's course and
// condiments) are read here too, through the same connection, inside the caller's job.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tabrune::data {

struct OrderRows {
    DbRow order;          // the OrderTable row
    DbRows lines;         // every OrderItemTable row of the order, voided ones too, by itemId
    DbRows lineTaxes;     // ItemTaxTable rows naming one of those lines (by row or local id), by taxId
    DbRows lineOptions;   // ItemCustomizationTable rows naming one of those lines (by row or local id), by customizationId
    DbRows settlements;   // OrderBillSettlement rows, by seqId
    DbRows statusLogs;    // OrderStatusLogTable rows, by id
    // For the Account settlements: local account id -> the back office's id of that account,
    // for the accounts the back office has numbered already.
    QHash<QString, QString> serverAccountIds;
};

// A line is voided when its "deleteFlag" is exactly "true".
bool isVoidedLine(const DbRow& line);

// The order `orderId` (its local id) with all its rows; none when there is no such order.
DbResult<std::optional<OrderRows>> readOrderRows(SqliteConnection& c, const QString& orderId);

// The account discount the order's settlement rows hold (their sum; 0 when none has one).
DbResult<double> readAccountDiscount(SqliteConnection& c, const QString& orderId);

// The order's lines with their tax and option rows, whether or not the order's row is stored (the
// order row, settlements and status history are left empty).
DbResult<OrderRows> readOrderLineRows(SqliteConnection& c, const QString& orderId);

// The order's row alone; none when there is no such order.
DbResult<std::optional<DbRow>> readOrderRow(SqliteConnection& c, const QString& orderId);
// The first order row whose local or back-office id is `id`; none when there is none.
DbResult<std::optional<DbRow>> readOrderRowByEitherId(SqliteConnection& c, const QString& id);
// The order's lines alone (every line, by itemId).
DbResult<DbRows> readOrderLines(SqliteConnection& c, const QString& orderId);
// The order's status history (by id).
DbResult<DbRows> readOrderStatusLogs(SqliteConnection& c, const QString& orderId);

// ---- catalogue rows the order builders look up ----
// The till's currencyTable row; none when no currency is stored.
DbResult<std::optional<DbRow>> currencyRow(SqliteConnection& c);
// The customizationTable row of the option group `uuid`; none when it is not stored.
DbResult<std::optional<DbRow>> optionGroupRow(SqliteConnection& c, const QString& uuid);
// The sort order of each item's course, for the items of `itemUuids` that have a course.
DbResult<QHash<QString, qint64>> courseRanks(SqliteConnection& c, const QStringList& itemUuids);

// What the order builders take from the till's stored settings.
struct OrderBuildSettings {
    QString restaurantJson;  // the stored restaurant detail (JSON text), empty when none
    QString currencySymbol;  // the currency's symbol, empty when none
};

class OrderRowsRepository {
public:
    explicit OrderRowsRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The order with all its rows, as one job.
    QCoro::Task<DbResult<std::optional<OrderRows>>> read(QString orderId);
    // The order's stored coupon discount: 0 when missing or no number.
    QCoro::Task<DbResult<double>> couponDiscount(QString orderId);
    // The sum of the account discounts of the order's settlements (currency units): 0 when it has
    // none, and for an empty id, without asking the database.
    QCoro::Task<DbResult<double>> accountDiscount(QString orderId);
    // The stored restaurant detail and currency symbol.
    QCoro::Task<OrderBuildSettings> buildSettings();
    // Writes the back office's answer to an upload on the order's row: its server id, invoice
    // number and time of the accepted upload, each only when given. Nothing when none is given.
    QCoro::Task<DbStatus> storeUploadAnswer(QString orderId, std::optional<QString> serverOrderId,
                                            std::optional<QString> fyInvoiceNumber, std::optional<QString> syncedAt);
    // The line's "isKotSend" flag; none when there is no such line or the flag is not set.
    QCoro::Task<DbResult<std::optional<QString>>> kitchenSentFlag(QString localItemId);
    // Marks the line (by local id) as sent to the kitchen.
    QCoro::Task<DbStatus> markSentToKitchen(QString localItemId);
    // Marks the lines (by local id) as sent to the kitchen displays, in one statement.
    QCoro::Task<DbStatus> markSentToKitchenDisplays(QStringList localItemIds);
    // The orders still open on this till that hold a live line the kitchen has been sent and
    // the kitchen displays have not: a display send that never finished (cut by the end of the
    // program, or given up while the displays were unreachable). A line was sent to the kitchen
    // once printed there, or, when `placedGoesToKitchen` (kitchen tickets print by themselves),
    // once placed. Oldest order first. Only this till's own orders and lines (`ownDeviceId`, or
    // none named): what another till placed, and its orders copied here, are that till's to send.
    QCoro::Task<DbResult<QStringList>> ordersOwedToKitchenDisplays(bool placedGoesToKitchen, QString ownDeviceId);
    // The orders on this till that hold a live line placed (stamped with its punch time) and
    // never printed in the kitchen: a "Save" cut between the stamp and the ticket's job. Open
    // orders, and the ones settled here (delivered, named by `ownDeviceId`) that
    // the till still holds: food paid for is still the kitchen's to make; a cancelled order's
    // is not. An order with lines still being entered (not placed) waits for its own "Save",
    // which sends them all. Oldest order first; this till's own orders only, as above.
    QCoro::Task<DbResult<QStringList>> ordersOwedToKitchenPrinters(QString ownDeviceId);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
