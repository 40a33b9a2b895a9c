/*
 * Answers the down-sync's questions about stored orders and makes its small writes. Two SQL
 * conditions, one built on the other, decide whether an order still holds work of this till; the
 * per-order checks and the batch check by server id all use them. Both conditions expect the order
 * table under the alias "o" and carry one placeholder, the till's device id, which has to be bound
 * after the values that stand before it in the statement. Failed reads come back as errors, except
 * in the currency look-up, which falls back to a default.
 */
#include "data/repositories/order_down_sync_repository.h"

#include "core/database/schema/columns.h"
#include "core/session/session.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_outbox_repository.h"

#include <QDebug>

namespace tabrune::data {

namespace {

namespace down_ot = db::OrderTable;
namespace down_li = db::OrderItemTable;
namespace down_st = db::OrderBillSettlement;
namespace down_fl = db::OrderSyncFailureLogs;

using column_text::n;

// Orders (as "o") here finished but not yet accepted by the back office, or holding a payment
// taken on this till that the back office is not known to hold (the outbox's rule). The one
// parameter: this till's device id (`thisTill()`).
QString unsentFinishOrPayment()
{
    // For a finished order the status alone decides; no column telling of acceptance is read here.
    // The payment test comes from the outbox repository, so upload and down-sync judge a payment
    // by the same rule. It also brings the placeholder, as the literal text here has none.
    return QStringLiteral("(o.%1 IN ('Delivered','CancelByAdmin','CancelByRestaurant','CancelByPos','CancelByCustomer') "
                          "OR EXISTS (SELECT 1 FROM %2 s WHERE s.%3 = o.%4 AND %5))")
        .arg(n(down_ot::orderStatus), n(down_st::table), n(down_st::orderId), n(down_ot::orderId),
             OrderOutboxRepository::unsentPaymentCondition(QStringLiteral("s")));
}

DbValue thisTill() { return DbValue(Session::instance().serverDeviceId); }

// Orders (as "o") here that hold work the back office has not got: a finished order not yet
// accepted, a placed line not yet acknowledged, or a payment taken here not known to be uploaded.
QString unsentWork()
{
    // A line counts when it has a punch time but no sequence number, and is not deleted. With
    // punchAt '1700' and a NULL itemSequenceNo it counts; with punchAt '0', or with sequence
    // number 3, it does not. NULL columns are folded to a plain value first, since comparing NULL
    // would drop the row.
    return QStringLiteral("(%1 OR EXISTS (SELECT 1 FROM %2 i WHERE i.%3 = o.%4 AND IFNULL(i.%5, 0) = 0 "
                          "AND IFNULL(i.%6, '') NOT IN ('', '0') AND IFNULL(i.%7, '') != 'true'))")
        .arg(unsentFinishOrPayment(), n(down_li::table), n(down_li::orderId), n(down_ot::orderId), n(down_li::itemSequenceNo),
             n(down_li::punchAt), n(down_li::deleteFlag));
}

// Whether the order matches `condition`, one of the two above (its parameter is this till's id).
QCoro::Task<DbResult<bool>> orderMatches(DatabaseHelper& helper, QString localOrderId, QString condition)
{
    // The order id's placeholder stands before the condition, so the arguments below are bound as
    // order id, then till. An unknown order counts 0 rows and gives false, not an error.
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM %1 o WHERE o.%2 = ? AND %3").arg(n(down_ot::table), n(down_ot::orderId), condition);
    // The device id is read from the session while the job is built, not when it runs.
    auto job = [sql, localOrderId, till = thisTill()](SqliteConnection& c) -> DbResult<bool> {
        auto count = c.scalar(sql, {localOrderId, till});
        if (!count)
            return count.error();
        return count->toInt() > 0;
    };
    co_return co_await runJob(helper, std::move(job));
}

}  // namespace

QCoro::Task<OrderStoreContext> OrderDownSyncRepository::storeContext()
{
    OrderStoreContext context;
    namespace cu = db::currencyTable;
    // A failed query or an empty table is not reported: the context then keeps the subdivision it
    // was constructed with.
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(n(cu::unitSubdivision), n(cu::table)));
    if (rows && !rows->empty())
        context.unitSubdivision = rows->front().value(n(cu::unitSubdivision)).toInt(100);
    co_return context;
}

QCoro::Task<DbResult<bool>> OrderDownSyncRepository::holdsUnsentWork(QString localOrderId)
{
    co_return co_await orderMatches(helper_, std::move(localOrderId), unsentWork());
}

// Narrower than holdsUnsentWork: an open order whose only unsent work is a placed line gives true
// there and false here.
QCoro::Task<DbResult<bool>> OrderDownSyncRepository::holdsUnsentFinishOrPayment(QString localOrderId)
{
    co_return co_await orderMatches(helper_, std::move(localOrderId), unsentFinishOrPayment());
}

QCoro::Task<DbResult<QStringList>> OrderDownSyncRepository::withUnsentWork(QStringList backendIds)
{
    QStringList kept;
    if (backendIds.isEmpty())
        co_return kept;
    QStringList marks;
    DbArgs args;
    // One placeholder per id, so three ids give "?,?,?". Ids are trimmed here and in the SQL, so "
    // 17 " matches a stored "17".
    for (const QString& id : backendIds) {
        marks << QStringLiteral("?");
        args.push_back(DbValue(id.trimmed()));
    }
    const QString sql = QStringLiteral("SELECT TRIM(o.%1) AS id FROM %2 o WHERE TRIM(o.%1) IN (%3) AND %4")
                            .arg(n(down_ot::orderId1), n(down_ot::table), marks.join(QLatin1Char(',')), unsentWork());
    // Has to follow the ids, because the condition's placeholder comes after the IN list.
    args.push_back(thisTill());
    auto rows = co_await helper_.rawQuery(sql, args);
    if (!rows)
        co_return rows.error();
    // One entry per matching local order, in no set order; two orders sharing a server id would
    // list it twice.
    for (const DbRow& row : *rows)
        kept << row.value(QStringLiteral("id")).toString();
    co_return kept;
}

QCoro::Task<DbStatus> OrderDownSyncRepository::markDownSyncResolved(QString localOrderId, qint64 nowMs)
{
    auto job = [localOrderId, nowMs](SqliteConnection& c) -> DbStatus {
        DbValues values;
        values.set(n(down_fl::Status), DbValue(QStringLiteral("SYNCED")));
        values.set(n(down_fl::ResolvedAt), DbValue(QString::number(nowMs)));
        values.set(n(down_fl::UploadStatus), DbValue(QStringLiteral("PENDING")));  // the resolution is uploaded too
        // Only rows still pending match, so a second call closes nothing and keeps the first
        // resolution time. Finding no row is a success. The LIKE pattern is bound as a value,
        // which keeps its percent sign out of the arg() substitution.
        auto closed = c.update(n(down_fl::table), values,
                               QStringLiteral("%1 = ? AND %2 = ? AND %3 = ? AND %4 LIKE ?")
                                   .arg(n(down_fl::LocalOrderId), n(down_fl::Scope), n(down_fl::Status), n(down_fl::Reason)),
                               {localOrderId, QStringLiteral("ORDER"), QStringLiteral("PENDING"), QStringLiteral("Down-sync failed:%")});
        if (closed && *closed > 0)
            qDebug().noquote() << QStringLiteral("🧾 order-sync log: %1 down-sync resolved (%2 row(s) closed)").arg(localOrderId).arg(*closed);
        return DbStatus(closed);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> OrderDownSyncRepository::lineItems(QString localOrderId)
{
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                            .arg(n(down_li::localItemId), n(down_li::itemUuid), n(down_li::itemTitle), n(down_li::quantity),
                                 n(down_li::table), n(down_li::orderId));
    const DbArgs args{localOrderId};
    co_return co_await helper_.rawQuery(sql, args);
}

QCoro::Task<DbResult<std::optional<QString>>> OrderDownSyncRepository::orderType(QString localOrderId)
{
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(n(down_ot::orderType), n(down_ot::table), n(down_ot::orderId));
    const DbArgs args{localOrderId};
    auto rows = co_await helper_.rawQuery(sql, args);
    if (!rows)
        co_return rows.error();
    // Keeps a missing order apart from one whose type is blank: the latter still returns a set
    // optional.
    if (rows->empty())
        co_return std::optional<QString>();
    co_return std::optional<QString>(rows->front().value(n(down_ot::orderType)).toString());
}

DbStatus OrderDownSyncRepository::setServeType(SqliteConnection& c, const QString& localOrderId, const QString& type)
{
    DbValues serve;
    serve.set(n(down_li::itemServeType), DbValue(type));
    // Runs on the caller's connection and opens no transaction, so it stands or falls with the
    // caller's work. An order without lines updates nothing and still succeeds.
    auto updated = c.update(n(down_li::table), serve, QStringLiteral("%1 = ?").arg(n(down_li::orderId)), {localOrderId});
    if (!updated)
        return updated.error();
    return DbStatus();
}

}  // namespace tabrune::data
