/*
 * Compares and reconciles this till's orders with copies from other tills. The change table
 * supplies numbered changes from a cursor onwards, the lookups tell what this till holds and has
 * not sent yet, and the take functions merge another till's identity or finish into the stored
 * order. Only tillOf and sequence go through the helper and can be awaited directly; the static
 * functions use the caller's connection, so several of them can share one transaction. Writes of
 * another till's copy belong between beginQuiet and endQuiet, or they would enter the change
 * sequence as this till's own.
 */
#include "data/repositories/till_order_repository.h"

#include "core/database/schema/columns.h"
#include "core/database/schema/tables.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_deletion_repository.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_store_support.h"

namespace tabrune::data {

namespace {

namespace till_ot = db::OrderTable;
namespace till_li = db::OrderItemTable;
namespace till_bs = db::OrderBillSettlement;
namespace till_ch = db::TillSyncChanges;
namespace till_qt = db::TillSyncQuiet;

using column_text::n;

// The statement must hold exactly one mark, for the order id. Its selected values are ignored;
// only the presence of a row counts.
DbResult<bool> anyRow(SqliteConnection& c, const QString& sql, const QString& localOrderId)
{
    auto rows = c.query(sql, {localOrderId});
    if (!rows)
        return rows.error();
    return !rows->empty();
}

// The values as statement arguments and their "?,?,…" marks, for an IN list.
std::pair<DbArgs, QString> inList(const QStringList& values)
{
    DbArgs args;
    for (const QString& value : values)
        args.push_back(value);
    return {std::move(args), column_text::placeholders(values.size())};
}

// MAX over an empty table gives NULL, which IFNULL turns into 0, so a till without changes still
// gets one row with a usable number.
QString lastSequenceSql() { return QStringLiteral("SELECT IFNULL(MAX(%1), 0) AS now FROM %2").arg(n(till_ch::seq), n(till_ch::table)); }

}  // namespace

QCoro::Task<DbResult<std::optional<std::pair<QString, QString>>>> TillOrderRepository::tillOf(QString localOrderId)
{
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? LIMIT 1")
                            .arg(n(till_ot::tillName), n(till_ot::tillUuid), n(till_ot::table), n(till_ot::orderId));
    const DbArgs args{localOrderId};
    auto rows = co_await helper_.rawQuery(sql, args);
    if (!rows)
        co_return rows.error();
    if (rows->empty())
        co_return std::optional<std::pair<QString, QString>>();
    co_return std::optional<std::pair<QString, QString>>(
        std::make_pair(rows->front().value(n(till_ot::tillName)).toString(), rows->front().value(n(till_ot::tillUuid)).toString()));
}

QCoro::Task<DbResult<qint64>> TillOrderRepository::sequence()
{
    auto rows = co_await helper_.rawQuery(lastSequenceSql());
    if (!rows)
        co_return rows.error();
    if (rows->empty())
        co_return DbError{1, QStringLiteral("The change sequence could not be read")};
    // The fallback is -1 and not 0, because 0 already means that nothing has changed yet.
    co_return wholeOf(rows->front().value(QStringLiteral("now")), -1);
}

DbResult<TillOrderRepository::Changes> TillOrderRepository::changesSince(SqliteConnection& c, qint64 since)
{
    auto now = c.scalar(lastSequenceSql());
    if (!now)
        return now.error();
    Changes out;
    out.sequence = wholeOf(*now);
    // A cursor above the current sequence can't belong to this run of numbers. With the sequence
    // at 40, a cursor of 120 becomes 0 and every change is returned; a cursor of 40 returns none,
    // and 38 returns those numbered 39 and 40.
    const qint64 from = since > out.sequence ? 0 : since;
    auto rows = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 > ? ORDER BY %1").arg(n(till_ch::seq), n(till_ch::orderId), n(till_ch::table)),
                        {from});
    if (!rows)
        return rows.error();
    for (const DbRow& row : *rows)
        out.orders.emplace_back(wholeOf(row.value(n(till_ch::seq))), row.value(n(till_ch::orderId)).toString());
    return out;
}

DbResult<std::vector<TillOrderRepository::HeldFinish>> TillOrderRepository::heldWithStatus(SqliteConnection& c,
                                                                                          const QStringList& statuses,
                                                                                          qint64 endedAfterMs)
{
    std::vector<HeldFinish> out;
    // No status can match an empty list, so the answer is known without a query.
    if (statuses.isEmpty())
        return out;
    auto [args, marks] = inList(statuses);
    // The time is added after the statuses because its mark stands after the IN list. The
    // comparison is strict: an order that ended exactly at `endedAfterMs` is not returned.
    args.push_back(endedAfterMs);
    // The order history's key: the finished orders kept for the history are not all read.
    auto rows = c.query(QStringLiteral("SELECT %1, %2, %3 AS endedAt FROM %4 WHERE %2 IN (%5) AND %3 > ?")
                            .arg(n(till_ot::orderId), n(till_ot::orderStatus), schema::orderHistoryKeySql(), n(till_ot::table), marks),
                        args);
    if (!rows)
        return rows.error();
    for (const DbRow& row : *rows)
        out.push_back(HeldFinish{row.value(n(till_ot::orderId)).toString(), row.value(n(till_ot::orderStatus)).toString(),
                                 row.value(QStringLiteral("endedAt")).toInt()});
    return out;
}

DbResult<QSet<QString>> TillOrderRepository::heldOrderIds(SqliteConnection& c, const QStringList& localOrderIds)
{
    QSet<QString> held;
    constexpr qsizetype kChunk = 500;  // well under SQLite's bound on parameters
    // The ids are asked for in slices, so 1200 ids take three queries of 500, 500 and 200. The
    // last slice may be short, since mid() stops at the end of the list, and an empty list runs no
    // query. The set takes in the results of all slices, and an id given twice appears once.
    for (qsizetype from = 0; from < localOrderIds.size(); from += kChunk) {
        auto [args, marks] = inList(localOrderIds.mid(from, kChunk));
        auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3)").arg(n(till_ot::orderId), n(till_ot::table), marks),
                            args);
        if (!rows)
            return rows.error();
        for (const DbRow& row : *rows)
            held.insert(row.value(n(till_ot::orderId)).toString());
    }
    return held;
}

DbResult<std::optional<TillOrderRepository::LocalOrder>> TillOrderRepository::localOrder(SqliteConnection& c,
                                                                                         const QString& localOrderId)
{
    auto rows = c.query(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? LIMIT 1")
                            .arg(n(till_ot::orderStatus), n(till_ot::modifiedAt), n(till_ot::orderId1), n(till_ot::table),
                                 n(till_ot::orderId)),
                        {localOrderId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<LocalOrder>();
    const DbRow& row = rows->front();
    // The backend id is trimmed so that one made of blanks reads as empty, that is, as an order
    // without an id.
    return std::optional<LocalOrder>(LocalOrder{row.value(n(till_ot::orderStatus)).toString(), wholeOf(row.value(n(till_ot::modifiedAt))),
                                                row.value(n(till_ot::orderId1)).toString().trimmed()});
}

DbResult<QSet<QString>> TillOrderRepository::localLineIds(SqliteConnection& c, const QString& localOrderId)
{
    auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(till_li::localItemId), n(till_li::table), n(till_li::orderId)),
                        {localOrderId});
    if (!rows)
        return rows.error();
    QSet<QString> ids;
    for (const DbRow& row : *rows) {
        const QString id = row.value(n(till_li::localItemId)).toString();
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

// Four tests must hold together: no sequence number (NULL or 0), a punch time that is neither
// missing, empty nor '0', no delete flag, and no pending mark from the local network. A line with
// sequence number 7 is therefore left out, and so is one not punched yet or one whose pending mark
// is 1.
DbResult<bool> TillOrderRepository::hasUnsentLine(SqliteConnection& c, const QString& localOrderId)
{
    return anyRow(c,
                  QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND IFNULL(%3, 0) = 0 AND IFNULL(%4, '') NOT IN ('', '0') "
                                 "AND IFNULL(%5, '') != 'true' AND IFNULL(%6, 0) != 1 LIMIT 1")
                      .arg(n(till_li::table), n(till_li::orderId), n(till_li::itemSequenceNo), n(till_li::punchAt),
                           n(till_li::deleteFlag), n(till_li::lanPending)),
                  localOrderId);
}

DbResult<bool> TillOrderRepository::hasUnsentPayment(SqliteConnection& c, const QString& localOrderId, const QString& ownDeviceId)
{
    // The condition text refers to the payment row by the alias passed in, so that alias must
    // match the one in the FROM clause. It must also bring exactly one mark of its own, which
    // takes `ownDeviceId` as the second argument after the order id.
    auto rows = c.query(QStringLiteral("SELECT 1 FROM %1 s JOIN %2 o ON o.%3 = s.%4 WHERE s.%4 = ? AND %5 LIMIT 1")
                            .arg(n(till_bs::table), n(till_ot::table), n(till_ot::orderId), n(till_bs::orderId),
                                 OrderOutboxRepository::unsentPaymentCondition(QStringLiteral("s"))),
                        {localOrderId, ownDeviceId});
    if (!rows)
        return rows.error();
    return !rows->empty();
}

// Lines are checked first, and an error or a hit there is returned at once without reading
// payments. Payments are matched by creation time alone: with 1000 and 2000 received, stored rows
// of 2000 and 3000 give true because of 3000. Unlike hasUnsentPayment, this looks at neither the
// device nor the upload state.
DbResult<bool> TillOrderRepository::holdsUnsent(SqliteConnection& c, const QString& localOrderId,
                                                const QSet<qint64>& receivedPaymentTimes)
{
    auto line = hasUnsentLine(c, localOrderId);
    if (!line || *line)
        return line;
    auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(till_bs::createdAt), n(till_bs::table), n(till_bs::orderId)),
                        {localOrderId});
    if (!rows)
        return rows.error();
    for (const DbRow& row : *rows) {
        // A time that is no whole number (empty, a fraction) names no payment.
        bool ok = false;
        const qint64 createdAt = row.value(n(till_bs::createdAt)).toString().trimmed().toLongLong(&ok);
        if (ok && createdAt >= 1 && !receivedPaymentTimes.contains(createdAt))
            return true;
    }
    return false;
}

DbStatus TillOrderRepository::takeIdentity(SqliteConnection& c, const QString& localOrderId, const QString& serverOrderId,
                                           const QString& invoiceNumber)
{
    if (serverOrderId.isEmpty() && invoiceNumber.isEmpty())
        return {};
    // NULLIF turns an empty argument into NULL, and COALESCE then falls back to the stored column.
    // An empty server id with invoice number "A-7" thus changes the invoice number only.
    TABRUNE_DB_TRY(c.execute(QStringLiteral("UPDATE %1 SET %2 = COALESCE(NULLIF(?, ''), %2), %3 = COALESCE(NULLIF(?, ''), %3) WHERE %4 = ?")
                                 .arg(n(till_ot::table), n(till_ot::orderId1), n(till_ot::fyInvoiceNumber), n(till_ot::orderId)),
                             {serverOrderId, invoiceNumber, localOrderId}));
    return {};
}

DbStatus TillOrderRepository::takeFinish(SqliteConnection& c, const QString& localOrderId, const QString& status, qint64 endedAtMs)
{
    // The status is always overwritten, the settled time only when the stored one is below 1 and
    // the new one is at least 1. A stored NULL or 0 with 5000 becomes 5000, a stored 4000 stays,
    // and an `endedAtMs` of 0 changes no time. It is bound twice, once for the test and once as
    // the value.
    TABRUNE_DB_TRY(c.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = CASE WHEN CAST(IFNULL(%3, 0) AS INTEGER) < 1 AND ? >= 1 THEN ? "
                                            "ELSE %3 END WHERE %4 = ?")
                                 .arg(n(till_ot::table), n(till_ot::orderStatus), n(till_ot::orderSettledDateTime), n(till_ot::orderId)),
                             {status, endedAtMs, endedAtMs, localOrderId}));
    return {};
}

DbResult<qint64> TillOrderRepository::unitSubdivision(SqliteConnection& c)
{
    namespace cu = db::currencyTable;
    auto subdivision = c.scalar(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(n(cu::unitSubdivision), n(cu::table)));
    if (!subdivision)
        return subdivision.error();
    // The fallback covers a missing value only; a failed query has already been returned as an
    // error, so amounts are not converted with an assumed unit after a read failure.
    return wholeOf(*subdivision, 100);
}

// The delivery address is deleted by a statement of its own after the order. Both need the
// caller's transaction, or a failure between them would leave the address behind without its
// order.
DbStatus TillOrderRepository::removeOrder(SqliteConnection& c, const QString& localOrderId)
{
    TABRUNE_DB_TRY(OrderDeletionRepository::deleteEntireOrderIn(c, localOrderId));
    TABRUNE_DB_TRY(c.remove(n(db::OrderDeliveryAddress::table), QStringLiteral("%1 = ?").arg(n(db::OrderDeliveryAddress::orderId)),
                            {localOrderId}));
    return {};
}

// The mark is a stored row, so it lasts until endQuiet deletes it. Call both in the same
// transaction: a mark committed without its end would keep later changes of this till out of the
// sequence as well.
DbStatus TillOrderRepository::beginQuiet(SqliteConnection& c)
{
    TABRUNE_DB_TRY(c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (1)").arg(n(till_qt::table), n(till_qt::active))));
    return {};
}

// Deletes every mark and not just one, so pairs don't nest: after two calls of beginQuiet, the
// first endQuiet already ends the quiet.
DbStatus TillOrderRepository::endQuiet(SqliteConnection& c)
{
    TABRUNE_DB_TRY(c.execute(QStringLiteral("DELETE FROM %1").arg(n(till_qt::table))));
    return {};
}

}  // namespace tabrune::data
