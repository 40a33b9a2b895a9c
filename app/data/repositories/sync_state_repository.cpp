/*
 * Answers small questions about the stored master data and seeds the order numbering, with one SQL
 * statement per method. Each method packs its statement into a job that runJob carries out on the
 * shared database helper, and the caller awaits the result. A failed query comes back as its
 * error, whereas a query without rows gives zero counts or an empty optional, so the two cases
 * stay apart.
 */
#include "data/repositories/sync_state_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

QCoro::Task<DbResult<qint64>> SyncStateRepository::menuItemCount()
{
    auto job = [](SqliteConnection& c) -> DbResult<qint64> {
        auto rows = c.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(db::itemTable::table));
        if (!rows)
            return rows.error();
        return rows->empty() ? qint64(0) : qint64(rows->front().value(QStringLiteral("n")).toInt());
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<StoredMasterCounts>> SyncStateRepository::masterCounts()
{
    auto job = [](SqliteConnection& c) -> DbResult<StoredMasterCounts> {
        // Both counts are subqueries of one statement, so they describe the same state of the
        // database.
        auto rows = c.query(QStringLiteral("SELECT (SELECT COUNT(*) FROM %1) AS items, (SELECT COUNT(*) FROM %2) AS staff")
                                .arg(QLatin1String(db::itemTable::table), QLatin1String(db::restaurent_List::table)));
        if (!rows)
            return rows.error();
        StoredMasterCounts counts;
        if (!rows->empty()) {
            counts.items = rows->front().value(QStringLiteral("items")).toInt();
            counts.staff = rows->front().value(QStringLiteral("staff")).toInt();
        }
        return counts;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<QString>>> SyncStateRepository::restaurantDetailJson()
{
    namespace R = db::restaurent_Detail;
    auto job = [](SqliteConnection& c) -> DbResult<std::optional<QString>> {
        // SQLite promises no row order by itself; sorting by rowid keeps the chosen row the same
        // from call to call.
        auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                                .arg(QLatin1String(R::jsonRestaurentData), QLatin1String(R::table)));
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<QString>();
        return std::optional<QString>(rows->front().value(QLatin1String(R::jsonRestaurentData)).toString());
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> SyncStateRepository::seedOrderNumbering(QString uuid)
{
    namespace R = db::recordTable;
    const DbValues row({{QString::fromLatin1(R::uuid), uuid}, {QString::fromLatin1(R::posOrderId), 1}});
    // Replace deletes the row with the same key before inserting, so seeding a known uuid again
    // sets its number back to 1 and columns not named here return to their defaults.
    auto job = [row](SqliteConnection& c) -> DbStatus {
        return DbStatus(c.insert(QString::fromLatin1(R::table), row, ConflictAlgorithm::Replace));
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
