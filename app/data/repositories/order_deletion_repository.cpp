/*
 * Removes local orders with their dependent rows, and reads the state a caller may need before or
 * around such a removal. Most deletes run as one transaction job: they choose the rows, delete
 * taxes and options through their lines, then delete the tables keyed by order id. Taxes and
 * options carry no order condition of their own here, so they must go while their lines can still
 * be found. The read methods take print state, discounts and identities from the order and line
 * tables, and translate between the local order id (orderId) and the back office's (orderId1).
 */
#include "data/repositories/order_deletion_repository.h"

#include "data/repositories/column_text.h"
#include "data/repositories/order_table_text.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_repository.h"

#include <QDebug>

#include <string_view>

namespace tabrune::data {

using records::order::ItemRequestList;
using records::order::OrderDetails;

namespace {

namespace ot = db::OrderTable;
namespace li = db::OrderItemTable;
namespace tx = db::ItemTaxTable;
namespace opt = db::ItemCustomizationTable;
namespace otx = db::OrderTaxTable;
namespace sl = db::OrderStatusLogTable;
namespace st = db::OrderBillSettlement;
namespace addr = db::OrderDeliveryAddress;
namespace marks = db::OrderOutboxMarks;

using column_text::n;
using column_text::placeholders;

// The order tables each name the order's local id alike.
static_assert(std::string_view(ot::orderId) == li::orderId && std::string_view(ot::orderId) == otx::orderId &&
              std::string_view(ot::orderId) == sl::orderId && std::string_view(ot::orderId) == st::orderId);
using order_table_text::kByOrder;

// The lines' taxes and options of the lines chosen by `lineWhere` (over the order's lines).
QString ofLinesWhere(const QString& lineWhere)
{
    // Taxes and options are reached through a subquery on the line table. It finds them only while
    // the lines still exist, so deletes that use it must run before the lines are deleted. The
    // caller binds the placeholders contained in `lineWhere`.
    return QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4)").arg(n(tx::itemId), n(li::itemId), n(li::table), lineWhere);
}

// Deletes the lines with the given row ids with their taxes and options.
DbStatus deleteLines(SqliteConnection& c, const std::vector<qint64>& itemIds)
{
    // An empty selection is a success with nothing to do, and avoids an IN list without entries.
    if (itemIds.empty())
        return {};
    DbArgs args(itemIds.begin(), itemIds.end());
    static_assert(std::string_view(tx::itemId) == li::itemId && std::string_view(opt::itemId) == li::itemId);
    // One condition serves all three tables because the assertion above holds the column names
    // equal. It lists the ids themselves, so unlike ofLinesWhere it does not depend on the line
    // rows still being there.
    const QString in = QStringLiteral("%1 IN (%2)").arg(n(li::itemId), placeholders(static_cast<qsizetype>(itemIds.size())));
    TABRUNE_DB_TRY(c.remove(n(tx::table), in, args));
    TABRUNE_DB_TRY(c.remove(n(opt::table), in, args));
    return c.remove(n(li::table), in, args);
}

// The order-level rows of the orders in `where`, each table in turn.
DbStatus deleteOrderRows(SqliteConnection& c, const QStringList& tables, const QString& where, const DbArgs& args)
{
    // Each table in the list must name its order column as `where` does. The same arguments are
    // bound anew for each table.
    for (const QString& table : tables)
        TABRUNE_DB_TRY(c.remove(table, where, args));
    return {};
}

}  // namespace

// Removes the local copy of an order that the server also holds, choosing lines by comparison with
// the server copy. The matching keys are collected before the job starts; the job then selects the
// lines, deletes them and deletes the order row in one transaction. Lines that match nothing stay
// in the line table.
QCoro::Task<DbResult<CascadeOutcome>> OrderDeletionRepository::deleteOrderCascade(QString localOrderId,
                                                                                  OrderDetails serverCopy,
                                                                                  int cartLineCount)
{
    if (localOrderId.isEmpty())
        co_return CascadeOutcome{};
    QSet<QString> itemUuids;
    QSet<QString> lineIds;
    for (const ItemRequestList& line : serverCopy.itemRequestList) {
        // A miscellaneous item without an item id can be matched only by its local line id, so any
        // non-empty one is taken. The other lines contribute their item id and, if it passes
        // isValidLineId, their line id as well.
        if (line.miscellaneousItem.value_or(false) && !line.itemId) {
            if (!line.localItemId.value_or(QString()).isEmpty())
                lineIds.insert(*line.localItemId);
            continue;
        }
        if (line.itemId)
            itemUuids.insert(*line.itemId);
        if (isValidLineId(line.localItemId))
            lineIds.insert(*line.localItemId);
    }
    const qsizetype serverLines = serverCopy.itemRequestList.size();
    auto job = [localOrderId, itemUuids, lineIds, serverLines,
                                             cartLineCount](SqliteConnection& c) -> DbResult<CascadeOutcome> {
        CascadeOutcome out;
        // The stored modification time is handed back only when the cart and the server copy
        // differ in their number of lines, for example 3 in the cart against 2 on the server. A
        // negative cart count turns this off. It is read now because the order row is deleted
        // further down.
        if (cartLineCount >= 0 && cartLineCount != serverLines) {
            auto modified = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                                         .arg(n(ot::modifiedAt), n(ot::table), n(ot::orderId)),
                                     {localOrderId});
            if (!modified)
                return modified.error();
            out.keptModifiedAt = modified->toString();
        }
        // Reads the lines inside the transaction, so the choice below and the deletes work on the
        // same state.
        auto lines = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? ORDER BY %1")
                                 .arg(n(li::itemId), n(li::itemUuid), n(li::localItemId), n(li::itemSequenceNo),
                                      n(li::lanPending), n(li::table), n(li::orderId)),
                             {localOrderId});
        if (!lines)
            return lines.error();
        std::vector<qint64> chosen;
        for (const DbRow& row : *lines) {
            const QString uuid = row.value(n(li::itemUuid)).toString();
            const QString lineId = row.value(n(li::localItemId)).toString();
            // A line the server does not hold by its own id goes only when it was placed and
            // is not waiting for the server: an unsent line is never lost here.
            const bool sent = wholeOf(row.value(n(li::itemSequenceNo))) != 0 &&
                              wholeOf(row.value(n(li::lanPending))) != 1;
            // A match by line id is exact and enough on its own. An item uuid can stand for
            // several lines of the same item, so it counts only for a sent line. If the server
            // holds item X and the till has X twice, once with sequence number 1 and once with 0,
            // the uuid selects only the first, unless the second is waiting under a line id the
            // server knows.
            if ((!lineId.isEmpty() && lineIds.contains(lineId)) || (!uuid.isEmpty() && itemUuids.contains(uuid) && sent))
                chosen.push_back(row.value(n(li::itemId)).toInt());
        }
        // With no matching line the order row stays as well. The outcome then has `deleted` unset
        // but may still carry keptModifiedAt.
        if (chosen.empty()) {
            qDebug().noquote() << "[ORDER-FLOW] deleteOrderCascade" << localOrderId
                               << ": no local line matches the server copy; nothing deleted";
            return out;
        }
        TABRUNE_DB_TRY(deleteLines(c, chosen));
        // The order row goes even when some lines were not chosen. Payments and outbox marks are
        // not in this list, unlike in deleteEntireOrderIn, so they stay.
        TABRUNE_DB_TRY(deleteOrderRows(c, {n(otx::table), n(sl::table), n(ot::table)}, kByOrder, {localOrderId}));
        out.deleted = true;
        out.linesDeleted = static_cast<int>(chosen.size());
        return out;
    };
    auto outcome = co_await runTransaction(helper_, std::move(job));
    co_return outcome;
}

// Records which lines were already punched and their kitchen print flags, under keys that can find
// them again after the rows are replaced. It must run before the delete, since it reads the rows
// the delete removes.
QCoro::Task<DbResult<PrintStateSnapshot>> OrderDeletionRepository::getLocalItemPrintStateBeforeDelete(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return PrintStateSnapshot{};
    DbArgs args1{localOrderId};
    // The order by row id is part of the result: it decides the number each repeated item gets in
    // its key below.
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? ORDER BY %8")
                            .arg(n(li::localItemId), n(li::itemUuid), n(li::punchAt), n(li::isKotPrint),
                                 n(li::isKotSend), n(li::table), n(li::orderId), n(li::itemId));
    auto rows = co_await helper_.rawQuery(sql, args1);
    if (!rows)
        co_return rows.error();
    PrintStateSnapshot snapshot;
    QHash<QString, int> perItem;
    for (const DbRow& row : *rows) {
        // Lines that were not punched get no entry and do not advance the count of their item
        // either.
        if (wholeOf(row.value(n(li::punchAt))) < 1)
            continue;
        // The keys point to a position in `entries`, so a line can be stored once and found under
        // two keys. Entries must not be reordered or removed afterwards.
        const int index = static_cast<int>(snapshot.entries.size());
        snapshot.entries.push_back(KitchenPrintState{row.value(n(li::punchAt)),
                                                     row.value(n(li::isKotPrint)),
                                                     row.value(n(li::isKotSend))});
        const QString lineId = row.value(n(li::localItemId)).toString();
        if (!lineId.isEmpty())
            snapshot.byKey.insert(lineId, index);
        const QString uuid = row.value(n(li::itemUuid)).toString();
        if (!uuid.isEmpty()) {
            // Numbers the punched lines of one item from 0. Two punched lines of item "A" get the
            // keys "A#0" and "A#1", so a lookup without a line id has to count in the same way.
            // Within this block `n` is that number and hides the column name helper.
            const int n = perItem.value(uuid, 0);
            snapshot.byKey.insert(uuid + QLatin1Char('#') + QString::number(n), index);
            perItem.insert(uuid, n + 1);
        }
    }
    qDebug().noquote() << "[KOT-STATE] snapshot orderId=" << localOrderId << "kept" << snapshot.entries.size()
                       << "punched item(s) from" << rows->size() << "row(s)";
    co_return snapshot;
}

// Reads the coupon and discount columns of an order before its row is deleted; afterwards they are
// no longer there to read.
QCoro::Task<DbResult<std::optional<LocalDiscount>>> OrderDeletionRepository::getLocalDiscountBeforeDelete(
    QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return std::optional<LocalDiscount>();
    DbArgs args2{localOrderId};
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? LIMIT 1")
                            .arg(n(ot::couponCodeUuid), n(ot::couponCode), n(ot::discountType), n(ot::discountValue),
                                 n(ot::couponDiscountAmount), n(ot::table), n(ot::orderId));
    auto rows = co_await helper_.rawQuery(sql, args2);
    if (!rows)
        co_return rows.error();
    if (rows->empty())
        co_return std::optional<LocalDiscount>();
    const DbRow& row = rows->front();
    const double amount = numberOf(row.value(n(ot::couponDiscountAmount)));
    // The coupon amount alone decides. A row with a coupon code or a discount type but an amount
    // of 0 or less counts as having no discount.
    if (amount <= 0)
        co_return std::optional<LocalDiscount>();
    co_return std::optional<LocalDiscount>(LocalDiscount{row.value(n(ot::couponCodeUuid)),
                                                         row.value(n(ot::couponCode)),
                                                         row.value(n(ot::discountType)),
                                                         row.value(n(ot::discountValue)), amount});
}

// Opens no transaction itself: it is several separate deletes, so it must be called inside one, as
// both callers here do. Otherwise a failure halfway could leave an order with part of its rows.
DbStatus OrderDeletionRepository::deleteEntireOrderIn(SqliteConnection& c, const QString& localOrderId)
{
    // One placeholder inside the subquery, bound to the order id in each of the two deletes that
    // follow.
    const QString sub = ofLinesWhere(kByOrder);
    TABRUNE_DB_TRY(c.remove(n(tx::table), sub, {localOrderId}));
    TABRUNE_DB_TRY(c.remove(n(opt::table), sub, {localOrderId}));
    // The lines go only now, after the taxes and options that were found through them. This list
    // also covers the payments and the outbox marks.
    return deleteOrderRows(c, {n(otx::table), n(sl::table), n(li::table), n(ot::table), n(st::table), n(marks::table)},
                           kByOrder, {localOrderId});
}

QCoro::Task<DbStatus> OrderDeletionRepository::deleteEntireOrder(QString localOrderId)
{
    auto job2 = [localOrderId](SqliteConnection& c) -> DbStatus { return deleteEntireOrderIn(c, localOrderId); };
    co_return co_await runTransaction(helper_, std::move(job2));
}

QCoro::Task<DbStatus> OrderDeletionRepository::removeUploadedOrder(QString localOrderId)
{
    auto job = [localOrderId](SqliteConnection& c) -> DbStatus {
        namespace keep = db::DayRecordKeep;
        // The marker row must be in place before the order's rows are deleted and be removed after
        // that, so that it exists exactly while the delete runs. Moving either step outside the
        // delete changes what code reacting to those deletes can see.
        TABRUNE_DB_TRY(c.insert(n(keep::table), DbValues({{n(keep::active), 1}})));
        TABRUNE_DB_TRY(deleteEntireOrderIn(c, localOrderId));
        // Removes without a condition, so the table is empty again when the transaction ends,
        // including any row that was there before.
        TABRUNE_DB_TRY(c.remove(n(keep::table)));
        return {};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Removes several orders named by their back office ids. These are first translated to local ids,
// since the dependent tables are keyed by the local one; back office ids unknown to the till are
// simply not found.
QCoro::Task<DbStatus> OrderDeletionRepository::deleteEntireOrdersByBackendIds(QStringList backendOrderIds)
{
    // Nothing to look up, so no transaction is started.
    if (backendOrderIds.isEmpty())
        co_return DbStatus();
    auto job3 = [backendOrderIds](SqliteConnection& c) -> DbStatus {
        DbArgs ids(backendOrderIds.begin(), backendOrderIds.end());
        auto found = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                                 .arg(n(ot::orderId), n(ot::table), n(ot::orderId1), placeholders(backendOrderIds.size())),
                             ids);
        if (!found)
            return found.error();
        DbArgs local;
        // Orders without a local id are passed over: an empty id in the list would also match
        // dependent rows whose order id is empty.
        for (const DbRow& row : *found)
            if (!row.value(n(ot::orderId)).toString().isEmpty())
                local.push_back(row.value(n(ot::orderId)).toString());
        // None of the orders is on the till; this is a success, and it avoids an IN list without
        // entries.
        if (local.empty())
            return {};
        // The number of placeholders must equal the number of values in `local`; the same
        // condition and values serve both the subquery and the order tables.
        const QString in =
            QStringLiteral("%1 IN (%2)").arg(n(ot::orderId), placeholders(static_cast<qsizetype>(local.size())));
        const QString sub = ofLinesWhere(in);
        // As in deleteEntireOrderIn, taxes and options go before the lines through which they are
        // found.
        TABRUNE_DB_TRY(c.remove(n(tx::table), sub, local));
        TABRUNE_DB_TRY(c.remove(n(opt::table), sub, local));
        return deleteOrderRows(c, {n(li::table), n(otx::table), n(sl::table), n(st::table), n(ot::table), n(marks::table)}, in,
                               local);
    };
    co_return co_await runTransaction(helper_, std::move(job3));
}

// Removes orders that show no trace of having been placed, and returns their local ids. Selection
// and deletion share one transaction, so no order can gain a line or payment from another
// connection's write in between.
QCoro::Task<DbResult<QStringList>> OrderDeletionRepository::removeNeverPlacedOrders()
{
    auto job = [](SqliteConnection& c) -> DbResult<QStringList> {
        // Builds the status list as quoted SQL texts, for example 'A','B'. The statuses come from
        // the outbox repository's own list and are not escaped here, so a status must not contain
        // a quote.
        QStringList quoted;
        for (const QString& status : OrderOutboxRepository::finishedStatuses())
            quoted << QLatin1Char('\'') + status + QLatin1Char('\'');
        const QString finished = quoted.join(QLatin1Char(','));
        // An order is chosen only when all of these hold: it has a status that is not a finished
        // one, no back office id, no sync time, no line with a sequence number or a punch time,
        // and no payment. One punched line is enough to keep it. An order with no lines at all
        // meets the line condition. An empty punch time becomes '0' and counts as not punched,
        // while "1500" casts to 1500 and keeps the order.
        auto found = c.query(QStringLiteral(
            "SELECT o.%1 FROM %2 o WHERE o.%3 NOT IN (%4) AND IFNULL(o.%3, '') != '' "
            "AND IFNULL(o.%5, '') = '' AND IFNULL(o.%6, '') = '' "
            "AND NOT EXISTS (SELECT 1 FROM %7 i WHERE i.%8 = o.%1 "
            "AND (IFNULL(i.%9, 0) != 0 OR CAST(IFNULL(NULLIF(i.%10, ''), '0') AS INTEGER) > 0)) "
            "AND NOT EXISTS (SELECT 1 FROM %11 s WHERE s.%12 = o.%1)")
                                 .arg(n(ot::orderId), n(ot::table), n(ot::orderStatus), finished, n(ot::orderId1),
                                      n(ot::orderSyncedAtTimestamp), n(li::table), n(li::orderId), n(li::itemSequenceNo),
                                      n(li::punchAt), n(st::table), n(st::orderId)));
        if (!found)
            return found.error();
        QStringList removed;
        for (const DbRow& row : *found) {
            const QString id = row.value(n(ot::orderId)).toString();
            // Without a local id there is no key to delete by, so the order is skipped and not
            // reported.
            if (id.isEmpty())
                continue;
            // Runs on this job's connection and so inside the same transaction. An error ends the
            // job, and the caller gets the error instead of a partial list.
            TABRUNE_DB_TRY(OrderRepository::deleteCascade(c, id));
            removed << id;
        }
        return removed;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Deletes the delivery address on its own, because deleteEntireOrderIn does not include the
// address table.
QCoro::Task<DbStatus> OrderDeletionRepository::deleteOrderDeliveryAddress(QString localOrderId)
{
    // The trim only detects a blank id; the delete compares with the id as it was given.
    if (localOrderId.trimmed().isEmpty())
        co_return DbStatus();
    DbArgs args3{localOrderId};
    // Builds its condition from the address table's own column, since that name is not among those
    // the assertion at the top compares with the order table's.
    auto done = co_await helper_.remove(n(addr::table), QStringLiteral("%1 = ?").arg(n(addr::orderId)), args3);
    co_return DbStatus(done);
}

// Deletes an order only if it has neither lines nor payments. The check and the delete share a
// transaction, so the counts still hold when the rows go.
QCoro::Task<DbResult<bool>> OrderDeletionRepository::deleteEmptyOrder(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return false;
    auto job = [localOrderId](SqliteConnection& c) -> DbResult<bool> {
        // One row in either table is enough to leave the order untouched. Voided lines count too,
        // as the condition is the order id alone.
        for (const char* table : {li::table, st::table}) {
            auto count = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(n(table), kByOrder), {localOrderId});
            if (!count)
                return count.error();
            if (count->toInt() > 0)
                return false;
        }
        TABRUNE_DB_TRY(deleteOrderRows(c, {n(otx::table), n(sl::table), n(ot::table)}, kByOrder, {localOrderId}));
        // True means that no line or payment stood in the way; it does not tell whether an order
        // row was there to delete.
        return true;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Cleans up rows whose order or line is gone, but keeps the ones that may hold something not yet
// sent. It lists the affected order ids first, counts what it keeps, then deletes the rest, all in
// one transaction so that the numbers fit each other.
QCoro::Task<DbResult<OrphanSweep>> OrderDeletionRepository::sweepOrphanRows()
{
    auto job = [](SqliteConnection& c) -> DbResult<OrphanSweep> {
        OrphanSweep sweep;
        // The inner filter matters: in SQL, NOT IN is never true once the list holds a null, so a
        // single order without an id would make the sweep find nothing.
        const QString noOrder = QStringLiteral("%1 NOT IN (SELECT %1 FROM %2 WHERE %1 IS NOT NULL)").arg(n(ot::orderId), n(ot::table));
        const QString noLine = QStringLiteral("%1 NOT IN (SELECT %1 FROM %2)").arg(n(li::itemId), n(li::table));
        // A line the back office holds: placed, and not waiting for the LAN.
        const QString sentLine = QStringLiteral("IFNULL(%1, 0) != 0 AND IFNULL(%2, 0) != 1").arg(n(li::itemSequenceNo), n(li::lanPending));
        auto count = [&c](const QString& table, const QString& where) -> DbResult<int> {
            auto counted = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where));
            if (!counted)
                return counted.error();
            return counted->toInt();
        };
        // Collected before the deletes, which remove many of the rows these ids come from. UNION
        // lists an order once even if it has left rows in several tables. Taxes and options are
        // not searched, as they are tied to a line and not to an order here.
        auto ids = c.query(QStringLiteral("SELECT DISTINCT %1 FROM (SELECT %1 FROM %2 WHERE %5 UNION SELECT %1 FROM %3 WHERE %5 "
                                          "UNION SELECT %1 FROM %4 WHERE %5 UNION SELECT %1 FROM %6 WHERE %5) ORDER BY %1")
                               .arg(n(ot::orderId), n(li::table), n(otx::table), n(sl::table), noOrder, n(st::table)));
        if (!ids)
            return ids.error();
        for (const DbRow& row : *ids)
            sweep.orderIds << row.value(n(ot::orderId)).toString();

        // Kept: unsent lines and payments.
        auto unsentLines = count(n(li::table), noOrder + QStringLiteral(" AND NOT (") + sentLine + QLatin1Char(')'));
        auto payments = count(n(st::table), noOrder);
        // Either count may have failed; the line count's error is reported first.
        if (!unsentLines || !payments)
            return !unsentLines ? unsentLines.error() : payments.error();
        // sentLine replaces nulls before comparing, so it is always true or false and an orphan
        // line falls into exactly one group. Sequence number 2 with no pending flag is sent and
        // gets removed; number 2 with the flag at 1, or number 0, is kept.
        sweep.kept = *unsentLines + *payments;

        // Removed: sent lines without their order, then what follows from a gone order or line.
        auto removeCounted = [&](const QString& table, const QString& where) -> DbStatus {
            auto removed = c.remove(table, where);
            if (!removed)
                return removed.error();
            // Adds the number of rows each delete reports, so `removed` covers all five tables and
            // counts rows, not orders.
            sweep.removed += static_cast<int>(*removed);
            return {};
        };
        // Must come first: only once these lines are gone does noLine match their taxes and
        // options. Those of a kept line stay, because the line itself is still there.
        TABRUNE_DB_TRY(removeCounted(n(li::table), noOrder + QStringLiteral(" AND ") + sentLine));
        TABRUNE_DB_TRY(removeCounted(n(tx::table), noLine));
        TABRUNE_DB_TRY(removeCounted(n(opt::table), noLine));
        TABRUNE_DB_TRY(removeCounted(n(otx::table), noOrder));
        TABRUNE_DB_TRY(removeCounted(n(sl::table), noOrder));
        // Say three orphan lines, two of them sent with one tax row each, and one payment: kept is
        // 1 + 1 = 2, removed is 2 + 2 = 4, and found is 6.
        sweep.found = sweep.removed + sweep.kept;
        return sweep;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<QHash<QString, OrderIdentity>>> OrderDeletionRepository::orderIdentitiesByBackendIds(
    QStringList backendOrderIds)
{
    // Blank ids are dropped before the query, since an empty one would match orders whose back
    // office id is stored as an empty text.
    DbArgs ids;
    for (const QString& id : backendOrderIds)
        if (!id.trimmed().isEmpty())
            ids.push_back(id.trimmed());
    QHash<QString, OrderIdentity> identities;
    // With no usable id the answer is an empty map, without a query.
    if (ids.empty())
        co_return identities;
    const QString sql = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %2 IN (%5)")
                            .arg(n(ot::orderId), n(ot::orderId1), n(ot::orderStatus), n(ot::table),
                                 placeholders(static_cast<qsizetype>(ids.size())));
    auto rows = co_await helper_.rawQuery(sql, ids);
    if (!rows)
        co_return rows.error();
    for (const DbRow& row : *rows) {
        const QString local = row.value(n(ot::orderId)).toString();
        // The map is keyed by the local id although the search went by the back office id, so two
        // local orders with the same back office id each keep their own entry.
        if (!local.isEmpty())
            identities.insert(local, OrderIdentity{row.value(n(ot::orderId1)).toString().trimmed(),
                                                   row.value(n(ot::orderStatus)).toString()});
    }
    co_return identities;
}

// The lookup in the other direction, from the local id. An order the back office does not know yet
// is still found, with its status, so test the identity's back office id as well as the optional.
QCoro::Task<DbResult<std::optional<OrderIdentity>>> OrderDeletionRepository::orderIdentityAndStatus(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return std::optional<OrderIdentity>();
    DbArgs args4{localOrderId};
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? LIMIT 1")
                            .arg(n(ot::orderId1), n(ot::orderStatus), n(ot::table), n(ot::orderId));
    auto rows = co_await helper_.rawQuery(sql, args4);
    if (!rows)
        co_return rows.error();
    if (rows->empty())
        co_return std::optional<OrderIdentity>();
    co_return std::optional<OrderIdentity>(OrderIdentity{rows->front().value(n(ot::orderId1)).toString().trimmed(),
                                                         rows->front().value(n(ot::orderStatus)).toString()});
}

// The non-empty values of `column` over the orders that match `where`, trimmed.
static QCoro::Task<DbResult<QSet<QString>>> orderColumnWhere(DatabaseHelper& helper, QString column, QString where)
{
    // `column` and `where` become part of the SQL text, so they must be built from column
    // constants. The parameters are taken by value and so stay alive in the coroutine across the
    // await.
    auto rows = co_await helper.rawQuery(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, n(ot::table), where));
    if (!rows)
        co_return rows.error();
    QSet<QString> ids;
    for (const DbRow& row : *rows) {
        // The name in the select list is also the key of the cell, so `column` must be a plain
        // column name, not an expression.
        const QString id = row.value(column).toString().trimmed();
        if (!id.isEmpty())
            ids.insert(id);
    }
    co_return ids;
}

QCoro::Task<DbResult<QSet<QString>>> OrderDeletionRepository::getLocalBackendOrderIds()
{
    // The SQL filter leaves out nulls and empty texts; an id made only of spaces passes it and is
    // dropped by the helper after trimming.
    co_return co_await orderColumnWhere(helper_, n(ot::orderId1), QStringLiteral("%1 IS NOT NULL AND %1 != ''").arg(n(ot::orderId1)));
}

QCoro::Task<DbResult<QSet<QString>>> OrderDeletionRepository::getLocalOrderIdsWithoutBackendId()
{
    // Null, an empty text and spaces all count as having no back office id. The returned ids are
    // the local ones.
    co_return co_await orderColumnWhere(helper_, n(ot::orderId), QStringLiteral("TRIM(IFNULL(%1, '')) = ''").arg(n(ot::orderId1)));
}

QCoro::Task<DbResult<std::optional<qint64>>> OrderDeletionRepository::getEarliestCreatedAtWithoutBackendId()
{
    // The cast makes the comparison numeric: as texts, "900" would sort after "1000". A creation
    // time that is missing or not a number does not get past the "> 0" condition and so cannot
    // become the minimum.
    const QString sql = QStringLiteral("SELECT MIN(CAST(%1 AS INTEGER)) AS earliest FROM %2 WHERE TRIM(IFNULL(%3, '')) = '' "
                                       "AND CAST(%1 AS INTEGER) > 0")
                            .arg(n(ot::createdAt), n(ot::table), n(ot::orderId1));
    auto rows = co_await helper_.rawQuery(sql);
    if (!rows)
        co_return rows.error();
    if (rows->empty())
        co_return std::optional<qint64>();
    // MIN without a matching order still returns one row, holding null, so the case of no such
    // order arrives here and not at the check for an empty result.
    co_return rows->front().value(QStringLiteral("earliest")).integer();
}

QCoro::Task<DbResult<std::optional<QString>>> OrderDeletionRepository::findLocalOrderIdByBackendId(QString backendOrderId)
{
    const QString id = backendOrderId.trimmed();
    // Needed because comparing with an empty text would return some order whose back office id is
    // stored empty.
    if (id.isEmpty())
        co_return std::optional<QString>();
    DbArgs args5{id};
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(n(ot::orderId), n(ot::table), n(ot::orderId1));
    auto rows = co_await helper_.rawQuery(sql, args5);
    if (!rows)
        co_return rows.error();
    // A row without a local id is treated like no row, so a returned id is never empty.
    if (rows->empty() || rows->front().value(n(ot::orderId)).toString().isEmpty())
        co_return std::optional<QString>();
    co_return std::optional<QString>(rows->front().value(n(ot::orderId)).toString());
}

}  // namespace tabrune::data
