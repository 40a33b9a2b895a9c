/*
 * Stores cash-up log entries, hands out the ones still to be uploaded, and ages out the uploaded
 * ones. An entry is written with the status it already carries; the pending query reads those
 * marked PENDING in batches, and once they are acknowledged their log ids come back to be switched
 * to SYNCED, which is what makes them eligible for the purge. The two status texts below tie these
 * steps together, so the insert side must write the same spelling. Paging for the screen reads
 * rows of either status.
 */
#include "data/repositories/cash_up_log_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/log_rows.h"

#include <algorithm>

namespace tabrune::data {

namespace {

using records::logs::CashUpLog;
namespace cul = db::CashUpLogs;
const QString kCashUpLogPending = QStringLiteral("PENDING");
const QString kCashUpLogSynced = QStringLiteral("SYNCED");

// The entries of the rows that read; a row that cannot be read is set aside (left off the screen).
DbResult<std::vector<CashUpLog>> cashUpLogRows(SqliteConnection& c, const QString& sql, const DbArgs& args)
{
    auto rows = c.query(sql, args);
    // A failed query fails the whole read, whereas a single unreadable row merely drops out of the
    // result.
    if (!rows)
        return rows.error();
    return readableLogRows<CashUpLog>(*rows, &CashUpLog::fromMap, cul::LogId, QStringLiteral("CashUpLogRepository.rows"));
}

}  // namespace

QCoro::Task<DbStatus> CashUpLogRepository::insert(CashUpLog log)
{
    auto job = [log](SqliteConnection& c) -> DbStatus {
        DbRow row = log.toMap();
        return DbStatus(c.insert(QString::fromLatin1(cul::table), row));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<CashUpLog>>> CashUpLogRepository::pending()
{
    auto job = [](SqliteConnection& c) {
        // A pending row that cannot be read is set aside, and the rows after it still go up.
        return firstReadableLogRows<CashUpLog>(c,
                    QStringLiteral("SELECT * FROM CashUpLogs WHERE SyncStatus = ? "
                                   "ORDER BY CAST(CreatedAt AS INTEGER) ASC, Id ASC LIMIT ? OFFSET ?"),
                    {kCashUpLogPending}, qint64(kBatch), &CashUpLog::fromMap, cul::LogId,
                    QStringLiteral("CashUpLogRepository.pending"));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CashUpLogRepository::pendingCount()
{
    auto job = [](SqliteConnection& c) -> DbResult<qint64> {
        // Counts by status without reading the entries, so it also includes pending rows that
        // pending() sets aside and can exceed what that returns.
        auto rows = c.query(QStringLiteral("SELECT COUNT(*) n FROM CashUpLogs WHERE SyncStatus = ?"), {kCashUpLogPending});
        if (!rows)
            return rows.error();
        return rows->empty() || rows->front().isEmpty() ? qint64(0) : rows->front().cells().front().second.toInt(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CashUpLogRepository::markSynced(QStringList logIds, qint64 nowMs)
{
    auto job = [logIds, nowMs](SqliteConnection& c) -> DbResult<qint64> {
        qint64 marked = 0;
        for (const QString& id : logIds) {
            DbValues values;
            values.set(QString::fromLatin1(cul::SyncStatus), DbValue(kCashUpLogSynced));
            values.set(QString::fromLatin1(cul::SyncedAt), DbValue(QString::number(nowMs)));
            // Requiring PENDING keeps the first SyncedAt when an id is acknowledged twice. For ids
            // A, A, B, with one row each and B already synced, the updates change 1, 0 and 0 rows,
            // so the answer is 1.
            auto n = c.update(QString::fromLatin1(cul::table), values, QStringLiteral("LogId = ? AND SyncStatus = ?"),
                              {id, kCashUpLogPending});
            if (!n)
                return n.error();
            marked += *n;
        }
        return marked;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CashUpLogRepository::purgeOldSynced(qint64 nowMs)
{
    auto job = [nowMs](SqliteConnection& c) {
        // Age is taken from CreatedAt, not SyncedAt: a row written 30 hours ago and acknowledged a
        // moment ago goes at the next purge. With nowMs 100000000 the limit is 13600000, and a row
        // written exactly then stays.
        return c.execute(QStringLiteral("DELETE FROM CashUpLogs WHERE SyncStatus = ? AND CAST(CreatedAt AS INTEGER) < ?"),
                         {kCashUpLogSynced, nowMs - kRetentionMs});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<CashUpLog>>> CashUpLogRepository::recent(std::optional<records::logs::CashUpLogType> type,
                                                                         int offset)
{
    // No type leaves this empty, which selects the unfiltered query below.
    const std::optional<QString> wire = type ? std::optional<QString>(records::wireText(*type)) : std::nullopt;
    auto job = [wire, offset](SqliteConnection& c) {
        // The offset counts stored rows, including unreadable ones left out of the answer, so a
        // page may hold fewer than 100 entries although more follow. A negative offset reads from
        // the first row.
        if (wire)
            return cashUpLogRows(c,
                        QStringLiteral("SELECT * FROM CashUpLogs WHERE LogType = ? "
                                       "ORDER BY CAST(CreatedAt AS INTEGER) DESC, Id DESC LIMIT ? OFFSET ?"),
                        {*wire, qint64(kPageSize), qint64(std::max(offset, 0))});
        return cashUpLogRows(c, QStringLiteral("SELECT * FROM CashUpLogs ORDER BY CAST(CreatedAt AS INTEGER) DESC, Id DESC LIMIT ? OFFSET ?"),
                    {qint64(kPageSize), qint64(std::max(offset, 0))});
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
