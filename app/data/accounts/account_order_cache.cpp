/*
 * Keeps one row per order in a local table, through three independent operations: read, save and
 * purge. Each packs its SQL into a lambda that captures its arguments by value, hands it to runJob
 * on the store's helper and awaits the result, so the coroutine itself touches no connection.
 * Database errors come back in the result, and the caller supplies both the save time and the
 * purge cutoff.
 */
#include "data/accounts/account_order_cache.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

using column_text::n;
namespace cache = db::AccountOrderCache;

QCoro::Task<DbResult<std::optional<SavedAccountOrder>>> AccountOrderCacheStore::read(QString orderId)
{
    // The job is named before it is awaited: a temporary in the awaited expression is destroyed twice by GCC 12.
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::optional<SavedAccountOrder>> {
        auto rows = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? LIMIT 1")
                                .arg(n(cache::OrderJson), n(cache::SavedAt), n(cache::table), n(cache::OrderId)),
                            {DbValue(orderId)});
        if (!rows)
            return rows.error();
        // No saved copy is a normal answer, told apart from a failed query: the result holds an
        // empty optional, not an error.
        if (rows->empty())
            return std::optional<SavedAccountOrder>();
        const DbRow& row = rows->front();
        SavedAccountOrder saved;
        saved.orderJson = row.value(n(cache::OrderJson)).toString();
        const DbValue at = row.value(n(cache::SavedAt));
        saved.savedAt = at.integer().value_or(0);
        return std::optional<SavedAccountOrder>(std::move(saved));
    };
    auto reading = runJob(helper_, std::move(job));
    co_return co_await std::move(reading);
}

QCoro::Task<DbStatus> AccountOrderCacheStore::save(QString orderId, QString orderJson, qint64 savedAt)
{
    auto job = [orderId, orderJson, savedAt](SqliteConnection& c) -> DbStatus {
        DbValues row;
        row.set(n(cache::OrderId), DbValue(orderId));
        row.set(n(cache::OrderJson), DbValue(orderJson));
        row.set(n(cache::SavedAt), DbValue(savedAt));
        // In SQLite, Replace drops an older row only through a unique key it conflicts with; the
        // new row then renews both the JSON and the save time.
        return c.insert(n(cache::table), row, ConflictAlgorithm::Replace);
    };
    auto saving = runJob(helper_, std::move(job));
    co_return co_await std::move(saving);
}

QCoro::Task<DbResult<qint64>> AccountOrderCacheStore::purgeSavedBefore(qint64 cutoffMs)
{
    auto job = [cutoffMs](SqliteConnection& c) -> DbResult<qint64> {
        // The comparison is strict: with a cutoff of 5000, a copy saved at 4999 goes and one saved
        // at 5000 stays.
        return c.remove(n(cache::table), n(cache::SavedAt) + QStringLiteral(" < ?"), {DbValue(cutoffMs)});
    };
    auto purging = runJob(helper_, std::move(job));
    co_return co_await std::move(purging);
}

}  // namespace tabrune::data
