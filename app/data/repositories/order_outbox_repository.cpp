/*
 * Finds the orders that still have to be uploaded, marks what the server has acknowledged, and
 * keeps a log of failed uploads. A finished order counts as pending for as long as its row is in
 * OrderTable, while an open one counts through placed lines whose itemSequenceNo is 0 or NULL. A
 * change puts lines back to 0 or moves the order's change mark through `holdForUpload`. An
 * uploader reads `changeMark` first and hands that value to `acknowledgeLines`, which refuses if
 * the order changed in between. Failures build up in one pending log row per order or per item
 * until a resolve call closes it.
 */
#include "data/repositories/order_outbox_repository.h"

#include "core/database/schema/columns.h"
#include "core/session/session.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_store_support.h"
#include "data/repositories/order_sync_failure_log_repository.h"
#include "data/repositories/till_order_repository.h"

#include <QDebug>

namespace tabrune::data {

namespace {

namespace fail = db::OrderSyncFailureLogs;
using records::logs::OrderSyncFailureKind;
using records::logs::OrderSyncFailureLog;
using records::logs::OrderSyncFailureScope;

// Builds the body of an SQL IN list, such as 'Delivered', 'CancelByAdmin' and so on. The text is
// spliced in without escaping, which works because the statuses are fixed literals with no
// apostrophe in them; a new status has to keep to that.
QString finishedIn()
{
    QStringList quoted;
    for (const QString& s : OrderOutboxRepository::finishedStatuses())
        quoted << QLatin1Char('\'') + s + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

// An open order with a placed line not yet acknowledged and no line still being entered. A line
// another till placed (brought over the LAN) is that till's to upload, not this one's.
QString openPendingWhere()
{
    // The fragment refers to the outer row as `o`, so every query using it must alias OrderTable
    // that way. Example: an order with one placed line at sequence 0 and one line with an empty
    // punchAt is held back by the NOT EXISTS part; once the second line is punched or flagged
    // deleted, the order qualifies. NULL and empty values are treated alike throughout.
    return QStringLiteral(
               "o.orderStatus NOT IN (%1) AND IFNULL(o.orderStatus, '') != '' "
               "AND EXISTS (SELECT 1 FROM OrderItemTable i WHERE i.orderId = o.orderId "
               "AND IFNULL(i.itemSequenceNo, 0) = 0 AND IFNULL(i.punchAt, '') NOT IN ('', '0') "
               "AND IFNULL(i.deleteFlag, '') != 'true' AND IFNULL(i.lanPending, 0) != 1) "
               "AND NOT EXISTS (SELECT 1 FROM OrderItemTable i WHERE i.orderId = o.orderId "
               "AND IFNULL(i.punchAt, '') IN ('', '0') AND IFNULL(i.deleteFlag, '') != 'true')")
        .arg(finishedIn());
}

// Keeps the row order of the query and drops rows with a NULL or empty id, so callers get only ids
// they can look up.
QStringList idsOf(const DbRows& rows)
{
    QStringList ids;
    for (const DbRow& row : rows) {
        const QString id = row.value(QStringLiteral("orderId")).toString();
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

// The order ids `sql` selects, in its order.
QCoro::Task<DbResult<QStringList>> finishedIdsIn(DatabaseHelper& helper, QString sql)
{
    // The statement is captured by value, so the job owns its text wherever and whenever it runs.
    auto job = [sql](SqliteConnection& c) -> DbResult<QStringList> {
        auto rows = c.query(sql);
        if (!rows)
            return rows.error();
        return idsOf(*rows);
    };
    co_return co_await runJob(helper, job);
}

// Serves two columns of the failure log: Status, where it means the failure is still open, and
// UploadStatus, where it means the row itself has yet to be uploaded. Changing the text would
// leave rows already stored under the old value unmatched by the look-ups below.
const QString kOutboxPending = QStringLiteral("PENDING");
// Written to Status alone. A row with this value no longer matches the pending look-ups, so the
// next failure of the same order starts a new row with its own count.
const QString kResolved = QStringLiteral("SYNCED");

// Who records a failure: the signed-in employee and this till, as the session holds them now.
struct Recorder {
    QString employeeUuid;
    QString employeeName;
    QString deviceId;
    QString deviceName;

    // Called before the database job is started, so the job works on copied strings and does not
    // read the session itself. The names are therefore those in force when the failure was
    // reported.
    static Recorder now()
    {
        const Session& s = Session::instance();
        return {s.employeeUuid, s.employeeFullName(), s.deviceId, s.deviceName};
    }
    void stamp(OrderSyncFailureLog& log) const
    {
        log.employeeUuid = employeeUuid;
        log.employeeName = employeeName;
        log.deviceId = deviceId;
        log.deviceName = deviceName;
    }
};

}  // namespace

// The list splits the orders in two: these statuses make an order pending whatever its lines hold,
// any other non-empty status makes it depend on its lines. The static is built on the first call
// and lives until exit, so the returned reference stays valid.
const QStringList& OrderOutboxRepository::finishedStatuses()
{
    static const QStringList statuses{QStringLiteral("Delivered"), QStringLiteral("CancelByAdmin"),
                                      QStringLiteral("CancelByRestaurant"), QStringLiteral("CancelByPos"),
                                      QStringLiteral("CancelByCustomer")};
    return statuses;
}

QCoro::Task<DbResult<qint64>> OrderOutboxRepository::pendingCount()
{
    // The two conditions cannot both hold, since the open one excludes every finished status, and
    // a single OR over OrderTable counts each row once.
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM OrderTable o WHERE o.orderStatus IN (%1) OR (%2)")
                            .arg(finishedIn(), openPendingWhere());
    auto job = [sql](SqliteConnection& c) -> DbResult<qint64> {
        auto n = c.scalar(sql);
        if (!n)
            return n.error();
        return n->toInt(0);
    };
    co_return co_await runJob(helper_, job);
}

QCoro::Task<DbResult<DbRows>> OrderOutboxRepository::pendingOrders()
{
    const QString columns = QStringLiteral(
        "o.orderId, o.orderId1, o.sno, o.orderStatus, o.orderType, o.orderTotal, o.tokenNumber, o.createdAt, "
        "o.modifiedAt, o.orderSettledDateTime");
    // UNION ALL needs no duplicate removal because the two halves are disjoint by status;
    // pendingKind tells the reader which half a row came from. The sort takes the settled time, or
    // modifiedAt when that is empty or NULL, and casts it because text would put '9' after '10'.
    // Newest comes first: a row settled at 500 precedes an unsettled one modified at 400.
    const QString sql =
        QStringLiteral("SELECT * FROM (SELECT %1, 'finished' AS pendingKind FROM OrderTable o WHERE o.orderStatus IN (%2) "
                       "UNION ALL SELECT %1, 'open' AS pendingKind FROM OrderTable o WHERE %3 AND o.orderId != ?) "
                       "ORDER BY CAST(IFNULL(NULLIF(orderSettledDateTime, ''), IFNULL(modifiedAt, '0')) AS INTEGER) DESC")
            .arg(columns, finishedIn(), openPendingWhere());
    auto job = [sql](SqliteConnection& c) -> DbResult<DbRows> {
        auto rows = c.query(sql, {DbValue(QString())});
        if (!rows)
            return rows.error();
        return *rows;
    };
    co_return co_await runJob(helper_, job);
}

QCoro::Task<DbResult<QStringList>> OrderOutboxRepository::pendingOpenOrderIds()
{
    // There is no ORDER BY, so callers cannot rely on the sequence of the ids.
    const QString sql = QStringLiteral("SELECT o.orderId FROM OrderTable o WHERE %1 AND o.orderId != ?").arg(openPendingWhere());
    auto job = [sql](SqliteConnection& c) -> DbResult<QStringList> {
        auto rows = c.query(sql, {DbValue(QString())});
        if (!rows)
            return rows.error();
        return idsOf(*rows);
    };
    co_return co_await runJob(helper_, job);
}

// Uses the same time key as `pendingOrders` but ascending, so the order settled longest ago comes
// first. A row with neither time sorts as 0 and leads the list.
QCoro::Task<DbResult<QStringList>> OrderOutboxRepository::pendingFinishedOrderIds()
{
    const QString sql = QStringLiteral(
                            "SELECT o.orderId FROM OrderTable o WHERE o.orderStatus IN (%1) ORDER BY "
                            "CAST(IFNULL(NULLIF(o.orderSettledDateTime, ''), IFNULL(o.modifiedAt, '0')) AS INTEGER) ASC")
                            .arg(finishedIn());
    co_return co_await finishedIdsIn(helper_, sql);
}

// Gives the same set of orders as `pendingFinishedOrderIds`, but by rowid, so missing or edited
// times have no influence on the sequence.
QCoro::Task<DbResult<QStringList>> OrderOutboxRepository::finishedOrderIdsAsStored()
{
    const QString sql =
        QStringLiteral("SELECT o.orderId FROM OrderTable o WHERE o.orderStatus IN (%1) ORDER BY o.rowid ASC").arg(finishedIn());
    co_return co_await finishedIdsIn(helper_, sql);
}

// Applies the line test of `openPendingWhere` to one order, and the two must change together. It
// looks neither at the order's status nor at lines still being entered, so it can be true for an
// order that `pendingOpenOrderIds` holds back. It runs on the caller's connection and therefore
// sees the caller's uncommitted writes.
DbResult<bool> OrderOutboxRepository::owesLines(SqliteConnection& c, const QString& localOrderId)
{
    auto n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable i WHERE i.orderId = ? "
                                     "AND IFNULL(i.itemSequenceNo, 0) = 0 AND IFNULL(i.punchAt, '') NOT IN ('', '0') "
                                     "AND IFNULL(i.deleteFlag, '') != 'true' AND IFNULL(i.lanPending, 0) != 1"),
                      {localOrderId});
    if (!n)
        return n.error();
    return n->toInt() > 0;
}

// Makes an order owe an upload again by putting its placed, undeleted lines back to sequence 0. It
// opens no transaction of its own; the caller's should cover both this and the change that
// prompted it, or one could be stored without the other. An order without such lines gets neither
// a reset nor a mark, because both statements share the `placedLive` condition.
DbResult<qint64> OrderOutboxRepository::holdForUpload(SqliteConnection& c, const QString& localOrderId)
{
    namespace I = db::OrderItemTable;
    namespace m = db::OrderOutboxMarks;
    const QString placedLive = QStringLiteral("%1 = ? AND IFNULL(%2, '') NOT IN ('', '0') AND IFNULL(%3, '') != 'true'")
                                   .arg(QString::fromLatin1(I::orderId), QString::fromLatin1(I::punchAt),
                                        QString::fromLatin1(I::deleteFlag));
    // Only the lines that still carry a sequence number are written: a line already at 0 keeps
    // its row untouched, so its change triggers do not fire again at every tender.
    auto reset = c.execute(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %3 AND %2 IS NOT 0")
                               .arg(QString::fromLatin1(I::table), QString::fromLatin1(I::itemSequenceNo), placedLive),
                           {localOrderId});
    // A count above zero ends the work here. IS NOT 0 also matches NULL, which a plain != would
    // pass over, so a line with a NULL sequence number is written and counted.
    if (!reset || *reset > 0)
        return reset;
    // No line changed, yet the order changed with the caller's write (a tender, a table): its
    // change mark still moves, once, so an upload already on its way does not acknowledge it.
    auto marked = c.execute(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT ?, 1 WHERE EXISTS (SELECT 1 FROM %4 WHERE %5) "
                                           "ON CONFLICT(%2) DO UPDATE SET %3 = %3 + 1")
                                .arg(QString::fromLatin1(m::table), QString::fromLatin1(m::orderId), QString::fromLatin1(m::mark),
                                     QString::fromLatin1(I::table), placedLive),
                            {localOrderId, localOrderId});
    if (!marked)
        return marked.error();
    // Zero says that no line was reset, not that nothing was written: the mark may have gone from
    // 4 to 5, or been created at 1.
    return qint64(0);
}

namespace {

// MAX without GROUP BY yields one row even when nothing matches, and IFNULL turns its NULL into 0.
// An order that has no mark row thus reads as 0, and its first mark of 1 already counts as a
// change.
DbResult<qint64> changeMarkIn(SqliteConnection& c, const QString& localOrderId)
{
    namespace m = db::OrderOutboxMarks;
    auto mark = c.scalar(QStringLiteral("SELECT IFNULL(MAX(%1), 0) FROM %2 WHERE %3 = ?")
                             .arg(QString::fromLatin1(m::mark), QString::fromLatin1(m::table), QString::fromLatin1(m::orderId)),
                         {localOrderId});
    if (!mark)
        return mark.error();
    return mark->toInt(0);
}

}  // namespace

// Read this before the order's content is collected for upload. Taken later, the mark could
// already include a change that the upload lacks, and `acknowledgeLines` would then accept it.
QCoro::Task<DbResult<qint64>> OrderOutboxRepository::changeMark(QString localOrderId)
{
    auto job = [localOrderId](SqliteConnection& c) { return changeMarkIn(c, localOrderId); };
    co_return co_await runJob(helper_, job);
}

// Stamps the order's lines at sequence 0 or NULL with the acknowledgement time, which ends their
// pending state. The comparison and the update share one transaction, so no change can slip in
// between them. `nowMs` must not be 0, as that would leave the lines pending.
QCoro::Task<DbResult<qint64>> OrderOutboxRepository::acknowledgeLines(QString localOrderId, qint64 nowMs, qint64 markBefore)
{
    auto job = [localOrderId, nowMs, markBefore](SqliteConnection& c) -> DbResult<qint64> {
        auto mark = changeMarkIn(c, localOrderId);
        if (!mark)
            return mark.error();
        // Example: the mark was 3 when the upload began and a tender moved it to 4 meanwhile. The
        // lines stay at 0 and the order is found again by the next look-up. The caller sees the
        // same 0 when there was no line left to stamp.
        if (*mark != markBefore)
            return qint64(0);
        DbValues values;
        values.set(QString::fromLatin1(db::OrderItemTable::itemSequenceNo), DbValue(nowMs));
        return c.update(QString::fromLatin1(db::OrderItemTable::table), values,
                        QStringLiteral("orderId = ? AND IFNULL(itemSequenceNo, 0) = 0"), {localOrderId});
    };
    co_return co_await runTransaction(helper_, job);
}

// Returns a condition with one open placeholder, to which the caller binds the device id whose
// payments are wanted, at the right place among its other arguments. A payment without a device id
// is included as well. `settlement` goes into the SQL as it is, so it has to be a table name or
// alias set in code.
QString OrderOutboxRepository::unsentPaymentCondition(const QString& settlement)
{
    namespace st = db::OrderBillSettlement;
    return QStringLiteral("(IFNULL(%1.%2, 0) != 1 AND IFNULL(%1.%3, '') IN ('', ?))")
        .arg(settlement, QString::fromLatin1(st::uploaded), QString::fromLatin1(st::deviceId));
}

// Payments are identified by order and creation time in milliseconds, so two payments of one order
// with the same time are marked together. Rows already marked are left out of the update, which
// makes a repeated call harmless.
QCoro::Task<DbStatus> OrderOutboxRepository::acknowledgePayments(QString localOrderId, QList<qint64> createdAtMs)
{
    if (localOrderId.isEmpty() || createdAtMs.isEmpty())
        co_return DbStatus();
    namespace st = db::OrderBillSettlement;
    QStringList marks;
    DbArgs args{localOrderId};
    // Adds one placeholder and one argument per time. The order id was put in first because its
    // placeholder precedes the IN list.
    for (qint64 at : createdAtMs) {
        marks << QStringLiteral("?");
        args.push_back(DbValue(at));
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3 = ? AND IFNULL(%2, 0) != 1 AND CAST(%4 AS INTEGER) IN (%5)")
                            .arg(QString::fromLatin1(st::table), QString::fromLatin1(st::uploaded), QString::fromLatin1(st::orderId),
                                 QString::fromLatin1(st::createdAt), marks.join(QLatin1Char(',')));
    // A mark of this till's own: the other tills are not told of it.
    auto job = [sql, args](SqliteConnection& c) -> DbStatus {
        // The quiet section has to enclose the update and be closed in the same transaction; an
        // error in any of the three steps ends the job with that error.
        TABRUNE_DB_TRY(TillOrderRepository::beginQuiet(c));
        TABRUNE_DB_TRY(c.execute(sql, args));
        return TillOrderRepository::endQuiet(c);
    };
    co_return co_await runTransaction(helper_, job);
}

// Adds to the order's open failure row if there is one, otherwise inserts a first one. A repeat
// changes only the attempt count, the last time and the upload state; kind, reason and snapshot
// remain those of the first failure. A blank order id is ignored and reported as success.
QCoro::Task<DbStatus> OrderOutboxRepository::logOrderFailure(OrderFailureEntry entry, qint64 nowMs)
{
    if (entry.localOrderId.trimmed().isEmpty())
        co_return DbStatus();
    // Done before the job copies the entry, so the snapshot that reaches the table has already
    // been through this step.
    entry.snapshot = withoutPersonalData(entry.snapshot);
    const Recorder who = Recorder::now();
    // The look-up and the write are one transaction: two failures recorded at once leave one row.
    auto job = [entry, who, nowMs](SqliteConnection& c) -> DbStatus {
        const QString table = QString::fromLatin1(fail::table);
        auto pending = c.query(QStringLiteral("SELECT Id, Attempts FROM OrderSyncFailureLogs WHERE LocalOrderId = ? "
                                              "AND Scope = 'ORDER' AND Status = ? ORDER BY Id LIMIT 1"),
                               {entry.localOrderId, kOutboxPending});
        if (!pending)
            return pending.error();
        const QString label = QStringLiteral("order ") + entry.localOrderId + QStringLiteral(" (") +
                              records::wireText(entry.kind) + QLatin1Char(')');
        if (!pending->empty()) {
            const DbRow& row = pending->front();
            // A stored count of 2 becomes 3; where no number can be read, 1 is assumed and the row
            // moves to 2.
            const int attempt = row.value(QStringLiteral("Attempts")).toInt(1) + 1;
            DbValues values;
            values.set(QString::fromLatin1(fail::Attempts), DbValue(attempt));
            values.set(QString::fromLatin1(fail::LastFailedAt), DbValue(QString::number(nowMs)));
            values.set(QString::fromLatin1(fail::UploadStatus), DbValue(kOutboxPending));  // the back office learns the new try
            const DbStatus done(c.update(table, values, QStringLiteral("Id = ?"), {row.value(QStringLiteral("Id"))}));
            if (done)
                qDebug().noquote() << QStringLiteral("🧾 order-sync log: ") + label + QStringLiteral(" — attempt %1").arg(attempt);
            return done;
        }
        OrderSyncFailureLog log;
        log.logId = newUuid();
        log.scope = OrderSyncFailureScope::order;
        log.failureKind = entry.kind;
        log.reason = entry.reason;
        log.errorCode = entry.errorCode;
        log.attempts = 1;
        log.firstFailedAt = nowMs;
        log.lastFailedAt = nowMs;
        log.localOrderId = entry.localOrderId;
        log.serverOrderId = entry.serverOrderId;
        log.fyInvoiceNumber = entry.fyInvoiceNumber;
        log.orderType = entry.orderType;
        log.orderTotal = entry.orderTotal;
        who.stamp(log);
        log.orderSnapshot = entry.snapshot;
        DbRow row = log.toMap();
        // Times are stored as decimal text, as every writer of this table does.
        row.set(QString::fromLatin1(fail::FirstFailedAt), DbValue(QString::number(nowMs)));
        row.set(QString::fromLatin1(fail::LastFailedAt), DbValue(QString::number(nowMs)));
        const DbStatus done(c.insert(table, row));
        if (done)
            qDebug().noquote() << QStringLiteral("🧾 order-sync log: ") + label + QStringLiteral(" — first failure recorded");
        return done;
    };
    co_return co_await runTransaction(helper_, job);
}

// Works like `logOrderFailure`, but keeps one open row per order and item, so several skipped
// items of one order are counted separately. Without an item uuid there is nothing to match a
// later try against, and the call does nothing.
QCoro::Task<DbStatus> OrderOutboxRepository::logItemSkipped(std::optional<double> quantity, QString itemTitle,
                                                           QString itemUuid, QString localOrderId, QString serverOrderId,
                                                           qint64 nowMs)
{
    if (localOrderId.trimmed().isEmpty() || itemUuid.isEmpty())
        co_return DbStatus();
    const Recorder who = Recorder::now();
    auto job = [=](SqliteConnection& c) -> DbStatus {
        const QString table = QString::fromLatin1(fail::table);
        auto pending = c.query(QStringLiteral("SELECT Id, Attempts FROM OrderSyncFailureLogs WHERE LocalOrderId = ? "
                                              "AND ItemUuid = ? AND Scope = 'ITEM' AND Status = ? ORDER BY Id LIMIT 1"),
                               {localOrderId, itemUuid, kOutboxPending});
        if (!pending)
            return pending.error();
        const QString label = QStringLiteral("item ") + itemTitle + QStringLiteral(" on ") + localOrderId;
        if (!pending->empty()) {
            const DbRow& row = pending->front();
            const int attempt = row.value(QStringLiteral("Attempts")).toInt(1) + 1;
            DbValues values;
            values.set(QString::fromLatin1(fail::Attempts), DbValue(attempt));
            values.set(QString::fromLatin1(fail::LastFailedAt), DbValue(QString::number(nowMs)));
            values.set(QString::fromLatin1(fail::UploadStatus), DbValue(kOutboxPending));
            const DbStatus done(c.update(table, values, QStringLiteral("Id = ?"), {row.value(QStringLiteral("Id"))}));
            if (done)
                qDebug().noquote() << QStringLiteral("🧾 order-sync log: ") + label + QStringLiteral(" — attempt %1").arg(attempt);
            return done;
        }
        OrderSyncFailureLog log;
        log.logId = newUuid();
        log.scope = OrderSyncFailureScope::item;
        log.failureKind = records::logs::OrderSyncFailureKind::conflictItemSkipped;
        log.reason = QStringLiteral("Item present on this till but absent on the server copy");
        log.firstFailedAt = nowMs;
        log.lastFailedAt = nowMs;
        log.localOrderId = localOrderId;
        log.serverOrderId = serverOrderId;
        log.itemUuid = itemUuid;
        log.itemTitle = itemTitle;
        log.itemQuantity = quantity;
        who.stamp(log);
        DbRow row = log.toMap();
        row.set(QString::fromLatin1(fail::FirstFailedAt), DbValue(QString::number(nowMs)));
        row.set(QString::fromLatin1(fail::LastFailedAt), DbValue(QString::number(nowMs)));
        const DbStatus done(c.insert(table, row));
        if (done)
            qDebug().noquote() << QStringLiteral("🧾 order-sync log: ") + label + QStringLiteral(" — first failure recorded");
        return done;
    };
    co_return co_await runTransaction(helper_, job);
}

// Closes every open row of the order, those of single items included, as the condition does not
// name a scope. Rows closed earlier keep their ResolvedAt, and finding nothing to close is a
// success. A single statement is atomic by itself, so a plain job is enough.
QCoro::Task<DbStatus> OrderOutboxRepository::markOrderResolved(QString localOrderId, qint64 nowMs)
{
    if (localOrderId.isEmpty())
        co_return DbStatus();
    auto job = [localOrderId, nowMs](SqliteConnection& c) -> DbStatus {
        DbValues values;
        values.set(QString::fromLatin1(fail::Status), DbValue(kResolved));
        values.set(QString::fromLatin1(fail::ResolvedAt), DbValue(QString::number(nowMs)));
        values.set(QString::fromLatin1(fail::UploadStatus), DbValue(kOutboxPending));  // the resolution is uploaded too
        auto closed = c.update(QString::fromLatin1(fail::table), values, QStringLiteral("LocalOrderId = ? AND Status = ?"),
                               {localOrderId, kOutboxPending});
        if (closed && *closed > 0)
            qDebug().noquote() << QStringLiteral("🧾 order-sync log: %1 resolved (%2 row(s) closed)").arg(localOrderId).arg(*closed);
        return DbStatus(closed);
    };
    co_return co_await runJob(helper_, job);
}

// Closes the open rows of the named items and leaves the order's own failure row open.
QCoro::Task<DbStatus> OrderOutboxRepository::markItemsResolved(QString localOrderId, QStringList itemUuids, qint64 nowMs)
{
    if (localOrderId.isEmpty() || itemUuids.isEmpty())
        co_return DbStatus();
    auto job = [localOrderId, itemUuids, nowMs](SqliteConnection& c) -> DbStatus {
        DbValues values;
        values.set(QString::fromLatin1(fail::Status), DbValue(kResolved));
        values.set(QString::fromLatin1(fail::ResolvedAt), DbValue(QString::number(nowMs)));
        values.set(QString::fromLatin1(fail::UploadStatus), DbValue(kOutboxPending));  // the resolution is uploaded too
        // The arguments must follow the placeholders in the condition: order id, status, then the
        // uuids.
        DbArgs args{localOrderId, kOutboxPending};
        QStringList marks;
        for (const QString& uuid : itemUuids) {
            marks << QStringLiteral("?");
            args.push_back(uuid);
        }
        return DbStatus(c.update(QString::fromLatin1(fail::table), values,
                                 QStringLiteral("LocalOrderId = ? AND Scope = 'ITEM' AND Status = ? AND ItemUuid IN (%1)")
                                     .arg(marks.join(QLatin1Char(','))),
                                 args));
    };
    co_return co_await runJob(helper_, job);
}

// Gives the latest open failure of each order, leaving out item rows. Orders without one are
// absent from the hash.
QCoro::Task<DbResult<QHash<QString, PendingFailure>>> OrderOutboxRepository::stuckByOrder()
{
    auto job = [](SqliteConnection& c) -> DbResult<QHash<QString, PendingFailure>> {
        auto rows = c.query(QStringLiteral("SELECT LocalOrderId, FailureKind, Attempts, LastFailedAt, Reason, ErrorCode FROM "
                                           "OrderSyncFailureLogs WHERE Scope = 'ORDER' AND Status = ? "
                                           "ORDER BY CAST(LastFailedAt AS INTEGER) DESC, Id DESC"),
                            {kOutboxPending});
        if (!rows)
            return rows.error();
        QHash<QString, PendingFailure> byOrder;
        for (const DbRow& row : *rows) {
            const QString id = row.value(QStringLiteral("LocalOrderId")).toString();
            // Rows arrive newest first, so the first one seen for an order wins. With open rows at
            // 200 and 100, the one at 200 is kept; equal times are decided by the higher Id.
            if (id.isEmpty() || byOrder.contains(id))
                continue;
            PendingFailure f;
            f.kind = records::logs::orderSyncFailureKindFromWire(row.value(QStringLiteral("FailureKind")).text());
            f.attempts = row.value(QStringLiteral("Attempts")).toInt(1);
            f.lastFailedAt = row.value(QStringLiteral("LastFailedAt")).toInt(0);
            f.reason = row.value(QStringLiteral("Reason")).toString();
            const DbValue code = row.value(QStringLiteral("ErrorCode"));
            // The code is set only when one was stored, so a reader can tell a failure without a
            // code from one whose code is 0.
            if (!code.isNull() && !code.toString().trimmed().isEmpty())
                f.errorCode = code.toInt(0);
            byOrder.insert(id, f);
        }
        return byOrder;
    };
    co_return co_await runJob(helper_, job);
}

}  // namespace tabrune::data
