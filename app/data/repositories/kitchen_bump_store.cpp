#include "data/repositories/kitchen_bump_store.h"

#include "core/errors/app_errors.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace {

DbResult<bool> orderExists(SqliteConnection& c, const QString& orderId)
{
    auto rows = c.query(QStringLiteral("SELECT 1 FROM OrderTable WHERE orderId = ? LIMIT 1"), {orderId});
    if (!rows)
        return rows.error();
    return !rows->empty();
}

}  // namespace

KitchenBumpStore& KitchenBumpStore::instance()
{
    static KitchenBumpStore store(DatabaseHelper::instance());
    return store;
}

QCoro::Task<qint64> KitchenBumpStore::updateItemBumped(bool bumped, QString localItemId, QString orderId)
{
    if (orderId.isEmpty())
        co_return 0;
    const QString flag = bumped ? QStringLiteral("true") : QStringLiteral("false");
    auto job = [flag, localItemId, orderId](SqliteConnection& c) -> DbResult<qint64> {
        auto exists = orderExists(c, orderId);
        if (!exists)
            return exists.error();
        if (!*exists)
            return qint64(0);
        return c.execute(QStringLiteral("UPDATE OrderItemTable SET itemBumped = ? WHERE localItemId = ? AND orderId = ?"),
                         {flag, localItemId, orderId});
    };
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
        auto waiting = c.scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = ? "
                                               "AND itemBumped != 'true'"),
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
        return c.execute(QStringLiteral("UPDATE OrderTable SET orderStatusViaKDS = 'true' WHERE orderId = ?"), {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> KitchenBumpStore::updateKdsServedStatus(QString displayAddress, QString orderId)
{
    if (orderId.isEmpty())
        co_return DbStatus::success();
    QString sql = QStringLiteral("UPDATE OrderTable SET kdsServedStatus = 'Served'");
    DbArgs args;
    if (!displayAddress.isEmpty()) {
        sql += QStringLiteral(", kdsDeviceIp = ?");
        args.emplace_back(displayAddress);
    }
    sql += QStringLiteral(" WHERE orderId = ?");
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
        if (auto lines = c.execute(QStringLiteral("UPDATE OrderItemTable SET itemBumped = '' WHERE orderId = ?"),
                                   {orderId});
            !lines)
            return lines.error();
        return c.execute(QStringLiteral("UPDATE OrderTable SET orderStatusViaKDS = '', kdsServedStatus = 'Ready' "
                                        "WHERE orderId = ?"),
                         {orderId});
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

}  // namespace tabrune::data
