/*
 * Reads an order's rows from its tables and keeps track of which lines still have to reach the
 * kitchen. The free functions work on the connection of the caller's job; most of the repository's
 * coroutines run them, or statements of their own, as a job on the database helper. readOrderRows
 * puts a whole order together step by step, and the first failed read ends it with that error. In
 * the kitchen part, the two ordersOwed queries find the orders, and the markSent calls set the
 * flag that takes a line off the displays' list; the printers' list goes by isKotPrint instead.
 */
#include "data/repositories/order_rows_repository.h"

#include "core/database/schema/columns.h"
#include "data/accounts/account_store.h"
#include "data/repositories/cart_line_repository.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"

#include <algorithm>
#include <numeric>

namespace tabrune::data {

namespace {

namespace rows_ot = db::OrderTable;
namespace rows_li = db::OrderItemTable;
namespace rows_tx = db::ItemTaxTable;
namespace rows_opt = db::ItemCustomizationTable;
namespace rows_st = db::OrderBillSettlement;
namespace rows_log = db::OrderStatusLogTable;

using column_text::n;

// Keeps "no such row" apart from a failed read: an empty result is a success holding no row, and
// only a failed query gives an error.
DbResult<std::optional<DbRow>> firstRow(DbResult<DbRows> rows)
{
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<DbRow>();
    return std::optional<DbRow>(std::move(rows->front()));
}

// "?, ?, ..." for `count` bound values.
QString boundList(qsizetype count)
{
    // A count of 3 gives "?, ?, ?". The count must equal the number of values bound for the list;
    // both callers return early when they have none.
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The rows of `table` that name one of the order's lines by its row id or its local id.
DbResult<DbRows> rowsOfOrderLines(SqliteConnection& c, const char* table, const char* rowIdColumn, const char* localIdColumn,
                                  const char* orderColumn, const QString& orderId)
{
    // The order id is bound twice, once for each sub-select. A row that matches by both ids still
    // comes once, since the two tests are joined by OR in a single SELECT.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 IN (SELECT %3 FROM %4 WHERE %5 = ?) "
                                       "OR %6 IN (SELECT %7 FROM %4 WHERE %5 = ?) ORDER BY %8")
                            .arg(n(table), n(rowIdColumn), n(rows_li::itemId), n(rows_li::table), n(rows_li::orderId),
                                 n(localIdColumn), n(rows_li::localItemId), n(orderColumn));
    return c.query(sql, {orderId, orderId});
}

}  // namespace

bool isVoidedLine(const DbRow& line)
{
    // Only the exact text 'true' counts as voided, the same test the kitchen queries below make in
    // SQL.
    return line.value(n(rows_li::deleteFlag)).toString() == QLatin1String("true");
}

DbResult<std::optional<DbRow>> readOrderRow(SqliteConnection& c, const QString& orderId)
{
    return firstRow(c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(rows_ot::table), n(rows_ot::orderId)),
                            {orderId}));
}

DbResult<std::optional<DbRow>> readOrderRowByEitherId(SqliteConnection& c, const QString& id)
{
    // The same id is bound for both columns, so a caller need not know whether it holds the local
    // id or the one stored from the upload's answer.
    return firstRow(c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? OR %3 = ? LIMIT 1")
                                .arg(n(rows_ot::table), n(rows_ot::orderId), n(rows_ot::orderId1)),
                            {id, id}));
}

DbResult<double> readAccountDiscount(SqliteConnection& c, const QString& orderId)
{
    auto v = c.scalar(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3 = ?")
                          .arg(n(rows_st::accountDiscountAmount), n(rows_st::table), n(rows_st::orderId)),
                      {orderId});
    if (!v)
        return v.error();
    // SUM skips NULL amounts and is itself NULL when nothing is left to add: 10, NULL and 5.5 give
    // 15.5, and an order without settlements gives 0.
    return v->isNull() ? 0.0 : v->toDouble(0.0);
}

DbResult<DbRows> readOrderLines(SqliteConnection& c, const QString& orderId)
{
    // Voided lines come along with the live ones; isVoidedLine tells them apart.
    return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3").arg(n(rows_li::table), n(rows_li::orderId), n(rows_li::itemId)),
                   {orderId});
}

DbResult<DbRows> readOrderStatusLogs(SqliteConnection& c, const QString& orderId)
{
    return c.query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3").arg(n(rows_log::table), n(rows_log::orderId), n(rows_log::id)),
        {orderId});
}

DbResult<OrderRows> readOrderLineRows(SqliteConnection& c, const QString& orderId)
{
    // The order field stays as it was constructed, since the order's own row is not read here. An
    // id without lines therefore gives empty lists and no error, whereas readOrderRows answers
    // none for an order that is not stored.
    OrderRows rows;
    auto lines = readOrderLines(c, orderId);
    if (!lines)
        return lines.error();
    rows.lines = std::move(*lines);

    auto taxes = rowsOfOrderLines(c, rows_tx::table, rows_tx::itemId, rows_tx::localItemId, rows_tx::taxId, orderId);
    if (!taxes)
        return taxes.error();
    rows.lineTaxes = std::move(*taxes);

    auto options = rowsOfOrderLines(c, rows_opt::table, rows_opt::itemId, rows_opt::localItemId, rows_opt::customizationId,
                                    orderId);
    if (!options)
        return options.error();
    rows.lineOptions = std::move(*options);
    return rows;
}

DbResult<std::optional<OrderRows>> readOrderRows(SqliteConnection& c, const QString& orderId)
{
    auto order = readOrderRow(c, orderId);
    if (!order)
        return order.error();
    // An order that is not stored is a success without a value, and none of the other tables are
    // read for it.
    if (!order->has_value())
        return std::optional<OrderRows>();
    auto read = readOrderLineRows(c, orderId);
    if (!read)
        return read.error();
    OrderRows rows = std::move(*read);
    // The first star opens the result, the second the optional inside it; both were checked above.
    rows.order = std::move(**order);

    auto settlements = c.query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3").arg(n(rows_st::table), n(rows_st::orderId), n(rows_st::seqId)),
        {orderId});
    if (!settlements)
        return settlements.error();
    rows.settlements = std::move(*settlements);
    // Needs the settlements already in place, because the account ids are looked up from those
    // rows.
    auto serverIds = AccountStore::serverIdsForSettlements(c, rows.settlements);
    if (!serverIds)
        return serverIds.error();
    rows.serverAccountIds = std::move(*serverIds);

    auto logs = readOrderStatusLogs(c, orderId);
    if (!logs)
        return logs.error();
    rows.statusLogs = std::move(*logs);
    return std::optional<OrderRows>(std::move(rows));
}

DbResult<std::optional<DbRow>> currencyRow(SqliteConnection& c)
{
    return firstRow(c.query(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(n(db::currencyTable::table))));
}

DbResult<std::optional<DbRow>> optionGroupRow(SqliteConnection& c, const QString& uuid)
{
    namespace cz = db::customizationTable;
    return firstRow(c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(cz::table), n(cz::uuid)), {uuid}));
}

DbResult<QHash<QString, qint64>> courseRanks(SqliteConnection& c, const QStringList& itemUuids)
{
    // Holds only the items that have a rank. An item without a matching menu entry is dropped by
    // the inner join, and one whose entry has no sort order is skipped in the loop, so a caller
    // must expect uuids to be absent.
    QHash<QString, qint64> rankOf;
    if (itemUuids.isEmpty())
        return rankOf;
    namespace it = db::itemTable;
    namespace ms = db::MenuStructure;
    const QString sql = QStringLiteral("SELECT i.%1 AS uuid, m.%2 AS sortOrder FROM %3 i JOIN %4 m ON m.%5 = i.%6 WHERE i.%1 IN (%7)")
                            .arg(n(it::uuid), n(ms::sortOrder), n(it::table), n(ms::table), n(ms::uuid), n(it::courseUuid),
                                 boundList(itemUuids.size()));
    auto ranks = c.query(sql, DbArgs(itemUuids.begin(), itemUuids.end()));
    if (!ranks)
        return ranks.error();
    for (const DbRow& r : *ranks) {
        const QString u = r.value(QStringLiteral("uuid")).toString();
        const DbValue order = r.value(QStringLiteral("sortOrder"));
        if (u.isEmpty() || order.isNull())
            continue;
        // A fraction is cut off, so 2.7 becomes 2. If an item comes back in more than one row, the
        // last one read wins.
        rankOf.insert(u, static_cast<qint64>(order.toDouble()));
    }
    return rankOf;
}

QCoro::Task<DbResult<std::optional<OrderRows>>> OrderRowsRepository::read(QString orderId)
{
    // The job keeps its own copy of the id, so it does not depend on the coroutine's parameter.
    auto job = [orderId](SqliteConnection& c) { return readOrderRows(c, orderId); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<double>> OrderRowsRepository::couponDiscount(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<double> {
        auto v = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                              .arg(n(rows_ot::couponDiscountAmount), n(rows_ot::table), n(rows_ot::orderId)),
                          {orderId});
        if (!v)
            return v.error();
        bool ok = false;
        // The column is read as text and parsed with a dot as the decimal sign: " 12.50 " gives
        // 12.5, while empty text or "12,50" does not parse and gives 0. Only a failed query is
        // reported as an error.
        const double d = v->toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<double>> OrderRowsRepository::accountDiscount(QString orderId)
{
    // An empty id is answered with 0 without starting a job.
    if (orderId.isEmpty())
        co_return 0.0;
    auto job = [orderId](SqliteConnection& c) { return readAccountDiscount(c, orderId); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<OrderBuildSettings> OrderRowsRepository::buildSettings()
{
    // Both reads are optional: when one fails or finds no row, its field keeps its default and the
    // other is still read. The return type carries no error, so a caller cannot tell a failed read
    // from an empty table.
    OrderBuildSettings settings;
    namespace rd = db::restaurent_Detail;
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(n(rd::jsonRestaurentData), n(rd::table)));
    if (rows && !rows->empty())
        settings.restaurantJson = rows->front().value(n(rd::jsonRestaurentData)).toString();
    namespace cu = db::currencyTable;
    auto currency = co_await helper_.rawQuery(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(n(cu::currencySymbol), n(cu::table)));
    if (currency && !currency->empty())
        settings.currencySymbol = currency->front().value(n(cu::currencySymbol)).toString();
    co_return settings;
}

QCoro::Task<DbStatus> OrderRowsRepository::storeUploadAnswer(QString orderId, std::optional<QString> serverOrderId,
                                                             std::optional<QString> fyInvoiceNumber, std::optional<QString> syncedAt)
{
    // Only the values that are present are written. An absent one leaves its column as it is, but
    // a present empty string overwrites what was stored.
    DbValues values;
    if (serverOrderId)
        values.set(n(rows_ot::orderId1), DbValue(*serverOrderId));
    if (fyInvoiceNumber)
        values.set(n(rows_ot::fyInvoiceNumber), DbValue(*fyInvoiceNumber));
    if (syncedAt)
        values.set(n(rows_ot::orderSyncedAtTimestamp), DbValue(*syncedAt));
    // With nothing to write or no order to write it to, the call succeeds without touching the
    // database.
    if (values.isEmpty() || orderId.isEmpty())
        co_return DbStatus();
    auto job = [values, orderId](SqliteConnection& c) -> DbStatus {
        return DbStatus(c.update(n(rows_ot::table), values, QStringLiteral("%1 = ?").arg(n(rows_ot::orderId)), {orderId}));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<QString>>> OrderRowsRepository::kitchenSentFlag(QString localItemId)
{
    auto job = [localItemId](SqliteConnection& c) -> DbResult<std::optional<QString>> {
        auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                                .arg(n(rows_li::isKotSend), n(rows_li::table), n(rows_li::localItemId)),
                            {localItemId});
        if (!rows)
            return rows.error();
        // No value stands for both a line that is not stored and one whose flag is NULL; a flag
        // stored as empty text comes back as an empty string.
        if (rows->empty() || rows->front().value(n(rows_li::isKotSend)).isNull())
            return std::optional<QString>();
        return std::optional<QString>(rows->front().value(n(rows_li::isKotSend)).toString());
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> OrderRowsRepository::markSentToKitchen(QString localItemId)
{
    auto job = [localItemId](SqliteConnection& c) -> DbStatus {
        DbValues values;
        // This is the value ordersOwedToKitchenDisplays tests for, so from here on the line no
        // longer makes its order owed to the displays.
        values.set(n(rows_li::isKotSend), DbValue(QStringLiteral("true")));
        return DbStatus(c.update(n(rows_li::table), values, QStringLiteral("%1 = ?").arg(n(rows_li::localItemId)), {localItemId}));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> OrderRowsRepository::markSentToKitchenDisplays(QStringList localItemIds)
{
    // Empty and repeated ids are dropped while the order is kept: "a", "", "b", "a" becomes "a",
    // "b". The filter is then built for exactly these two values.
    QStringList ids;
    for (const QString& id : localItemIds)
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    if (ids.isEmpty())
        co_return DbStatus();
    auto job = [ids](SqliteConnection& c) -> DbStatus {
        DbValues values;
        values.set(n(rows_li::isKotSend), DbValue(QStringLiteral("true")));
        DbArgs args(ids.begin(), ids.end());
        // One statement covers the whole list, so if it fails none of the lines is marked.
        return DbStatus(c.update(n(rows_li::table), values, QStringLiteral("%1 IN (%2)").arg(n(rows_li::localItemId), boundList(ids.size())),
                                 args));
    };
    co_return co_await runJob(helper_, std::move(job));
}

namespace {

// The ids of the rows ("id", "status") whose order is still open, in the rows' order.
DbResult<QStringList> openOrderIdsOf(const DbResult<DbRows>& rows)
{
    // Takes the query's result as it is and passes its error on, so the caller needs no check of
    // its own. Whether a status is closed is decided here and not in the SQL, which keeps that
    // rule in isClosedOrderStatus.
    if (!rows)
        return rows.error();
    QStringList ids;
    for (const DbRow& row : *rows)
        if (!isClosedOrderStatus(row.value(QStringLiteral("status")).toString()))
            ids << row.value(QStringLiteral("id")).toString();
    return ids;
}

}  // namespace

QCoro::Task<DbResult<QStringList>> OrderRowsRepository::ordersOwedToKitchenDisplays(bool placedGoesToKitchen, QString ownDeviceId)
{
    auto job = [placedGoesToKitchen, ownDeviceId](SqliteConnection& c) -> DbResult<QStringList> {
        // An order qualifies when it names no till or this one, and has a live line that is not
        // yet sent and not marked lanPending. That line must also be printed or, if
        // placedGoesToKitchen is set, merely placed, meaning its punch time is neither empty nor
        // '0'. An unprinted line with a punch time therefore counts when the switch is on and
        // waits for isKotPrint when it is off. The bound values follow the order of the ? marks in
        // the text: the device id, then the switch.
        auto rows = c.query(QStringLiteral("SELECT o.%1 AS id, IFNULL(o.%2, '') AS status FROM %3 o WHERE IFNULL(o.%11, '') IN ('', ?) "
                                           "AND EXISTS (SELECT 1 FROM %4 i "
                                           "WHERE i.%5 = o.%1 AND IFNULL(i.%7, '') <> 'true' AND IFNULL(i.%8, '') <> 'true' "
                                           "AND IFNULL(i.%10, 0) != 1 "
                                           "AND (IFNULL(i.%6, '') = 'true' OR (? AND IFNULL(i.%9, '') NOT IN ('', '0')))) "
                                           "ORDER BY o.rowid")
                                .arg(n(rows_ot::orderId), n(rows_ot::orderStatus), n(rows_ot::table), n(rows_li::table),
                                     n(rows_li::orderId), n(rows_li::isKotPrint), n(rows_li::isKotSend), n(rows_li::deleteFlag),
                                     n(rows_li::punchAt), n(rows_li::lanPending), n(rows_ot::tillUuid)),
                            {ownDeviceId, qint64(placedGoesToKitchen ? 1 : 0)});
        return openOrderIdsOf(rows);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<QStringList>> OrderRowsRepository::ordersOwedToKitchenPrinters(QString ownDeviceId)
{
    auto job = [ownDeviceId](SqliteConnection& c) -> DbResult<QStringList> {
        // The EXISTS part asks for a placed, live, unprinted line that is not lanPending. The NOT
        // EXISTS part holds the whole order back while any live, unprinted line has no punch time:
        // with one line placed and another still being entered, the order is left out until the
        // second is placed or voided. Setting isKotPrint to 'true' on the last such line takes the
        // order off this list.
        auto rows = c.query(QStringLiteral("SELECT o.%1 AS id, IFNULL(o.%2, '') AS status, IFNULL(o.%4, '') AS till FROM %3 o "
                                           "WHERE IFNULL(o.%4, '') IN ('', ?) "
                                           "AND EXISTS (SELECT 1 FROM %5 i "
                                           "WHERE i.%6 = o.%1 AND IFNULL(i.%7, '') <> 'true' AND IFNULL(i.%8, '') <> 'true' "
                                           "AND IFNULL(i.%9, 0) != 1 AND IFNULL(i.%10, '') NOT IN ('', '0')) "
                                           "AND NOT EXISTS (SELECT 1 FROM %5 u WHERE u.%6 = o.%1 AND IFNULL(u.%7, '') <> 'true' "
                                           "AND IFNULL(u.%8, '') <> 'true' AND IFNULL(u.%10, '') IN ('', '0')) "
                                           "ORDER BY o.rowid")
                                .arg(n(rows_ot::orderId), n(rows_ot::orderStatus), n(rows_ot::table), n(rows_ot::tillUuid),
                                     n(rows_li::table), n(rows_li::orderId), n(rows_li::isKotPrint), n(rows_li::deleteFlag),
                                     n(rows_li::lanPending), n(rows_li::punchAt)),
                            {ownDeviceId});
        if (!rows)
            return rows.error();
        QStringList ids;
        for (const DbRow& row : *rows) {
            const QString status = row.value(QStringLiteral("status")).toString();
            // A settled order stays on the list only if it names this till. Without the test for
            // an empty device id, a till that has none would match the settled orders that name no
            // till, since both texts would be empty.
            const bool settledHere = isSettledOrderStatus(status) && !ownDeviceId.isEmpty() &&
                                     row.value(QStringLiteral("till")).toString() == ownDeviceId;
            // Closed orders are otherwise dropped, so an order cancelled before its ticket was
            // printed is not listed.
            if (!isClosedOrderStatus(status) || settledHere)
                ids << row.value(QStringLiteral("id")).toString();
        }
        return ids;
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
