/*
 * Writes the kitchen displays' feedback onto the order row and its lines; each public call returns
 * early when the order id is empty. Otherwise it builds a job that holds its own copies of the
 * values and awaits it through runJob or runTransaction. Bump state is kept as text: 'true' is
 * bumped, while 'false' or empty text still waits. updateItemBumped writes that text,
 * areAllItemsBumped counts it and resetOrderBumpStatus clears it. No method here calls another, so
 * marking the order after its last line is left to the caller.
 */
#include "data/repositories/kitchen_bump_store.h"

#include "data/repositories/column_text.h"
#include "core/errors/app_errors.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace {

namespace order = db::OrderTable;
namespace line = db::OrderItemTable;

using column_text::n;

// Takes the open connection so that it runs inside the caller's job, ahead of that job's own
// statement.
DbResult<bool> orderExists(SqliteConnection& c, const QString& orderId)
{
    auto rows = c.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(n(order::table), n(order::orderId)), {orderId});
    if (!rows)
        return rows.error();
    return !rows->empty();
}

}  // namespace

QCoro::Task<qint64> KitchenBumpStore::updateItemBumped(bool bumped, QString localItemId, QString orderId)
{
    if (orderId.isEmpty())
        co_return 0;
    const QString flag = bumped ? QStringLiteral("true") : QStringLiteral("false");
    auto job = [flag, localItemId, orderId](SqliteConnection& c) -> DbResult<qint64> {
        // Without an order row the result is 0 even if lines with this order id are still stored.
        auto exists = orderExists(c, orderId);
        if (!exists)
            return exists.error();
        if (!*exists)
            return qint64(0);
        return c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                             .arg(n(line::table), n(line::itemBumped), n(line::localItemId), n(line::orderId)),
                         {flag, localItemId, orderId});
    };
    // A database failure ends as 0 too, so the return value alone can't tell it from a line that
    // didn't match.
    auto changed = co_await runJob(helper_, std::move(job));
    if (!changed) {
        AppErrors::report(changed.error().message, QString(), QStringLiteral("DatabaseHelper.updateItemBumped"),
                          ErrorSeverity::recoverable);
        co_return 0;
    }
    co_return *changed;
}

QCoro::Task<DbResult<bool>> KitchenBumpStore::areAllItemsBumped(QString orderId)
{
    if (orderId.isEmpty())
        co_return false;
    auto job = [orderId](SqliteConnection& c) -> DbResult<bool> {
        auto exists = orderExists(c, orderId);
        if (!exists)
            return exists.error();
        if (!*exists)
            return false;
        // In SQL, NULL != 'true' is NULL and not true, so a NULL line drops out of the count. With
        // lines 'true', '' and NULL the count is 1 and the answer is false; once the second is
        // 'true' the count is 0 and the answer is true.
        auto waiting = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 != 'true'")
                                    .arg(n(line::table), n(line::orderId), n(line::itemBumped)),
                                {orderId});
        if (!waiting)
            return waiting.error();
        return waiting->toInt(0) == 0;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> KitchenBumpStore::updateOrderStatus(QString orderId)
{
    if (orderId.isEmpty())
        co_return qint64(0);
    auto job = [orderId](SqliteConnection& c) {
        return c.execute(QStringLiteral("UPDATE %1 SET %2 = 'true' WHERE %3 = ?")
                             .arg(n(order::table), n(order::orderStatusViaKDS), n(order::orderId)),
                         {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> KitchenBumpStore::updateKdsServedStatus(QString displayAddress, QString orderId)
{
    if (orderId.isEmpty())
        co_return DbStatus::success();
    QString sql = QStringLiteral("UPDATE %1 SET %2 = 'Served'").arg(n(order::table), n(order::kdsServedStatus));
    DbArgs args;
    // Values bind by position: the address goes in before the order id because its SET mark stands
    // before the WHERE mark. With no address the column is left out, so one stored earlier stays.
    if (!displayAddress.isEmpty()) {
        sql += QStringLiteral(", %1 = ?").arg(n(order::kdsDeviceIp));
        args.emplace_back(displayAddress);
    }
    sql += QStringLiteral(" WHERE %1 = ?").arg(n(order::orderId));
    args.emplace_back(orderId);
    auto job = [sql, args = std::move(args)](SqliteConnection& c) -> DbStatus {
        return c.execute(sql, args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> KitchenBumpStore::resetOrderBumpStatus(QString orderId)
{
    if (orderId.isEmpty())
        co_return DbStatus::success();
    // Both changes in one transaction: a reader never sees the lines reset but the order not.
    auto job = [orderId](SqliteConnection& c) -> DbStatus {
        // Empty text and not NULL, as areAllItemsBumped would pass over NULL lines and call the
        // order finished.
        if (auto lines = c.execute(QStringLiteral("UPDATE %1 SET %2 = '' WHERE %3 = ?")
                                              .arg(n(line::table), n(line::itemBumped), n(line::orderId)),
                                   {orderId});
            !lines)
            return lines.error();
        return c.execute(QStringLiteral("UPDATE %1 SET %2 = '', %3 = 'Ready' WHERE %4 = ?")
                             .arg(n(order::table), n(order::orderStatusViaKDS), n(order::kdsServedStatus),
                                  n(order::orderId)),
                         {orderId});
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

}  // namespace tabrune::data
