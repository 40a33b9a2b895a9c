/*
 * Takes events through two states in FirebaseEventLogs: record appends them as PENDING,
 * pendingRows hands out the oldest, and markSynced turns the acknowledged ones to SYNCED. The
 * purge helper is shared by record, recent and purgeOldSynced, so old acknowledged rows also go
 * during ordinary use. The clock comes from the caller as nowMs, in milliseconds like
 * kRetentionMs.
 */
#include "data/repositories/event_log_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"

#include <QUuid>

namespace tabrune::data {

namespace {

namespace ev = db::FirebaseEventLogs;
const QString kEventPending = QStringLiteral("PENDING");
const QString kEventSynced = QStringLiteral("SYNCED");

// The bound is strict: with nowMs 100000000 the cutoff is 13600000, and a row received exactly
// then stays. The SyncStatus test is what protects events still waiting for upload, however old
// they are.
DbResult<qint64> purge(SqliteConnection& c, qint64 nowMs)
{
    return c.execute(QStringLiteral("DELETE FROM FirebaseEventLogs WHERE SyncStatus = ? AND ReceivedAt < ?"),
                     {kEventSynced, nowMs - EventLogRepository::kRetentionMs});
}

// The query must return the columns that fromMap reads, which is why its callers select every
// column.
DbResult<std::vector<FirebaseEventEntry>> entries(SqliteConnection& c, const QString& sql, const DbArgs& args)
{
    auto rows = c.query(sql, args);
    if (!rows)
        return rows.error();
    std::vector<FirebaseEventEntry> out;
    out.reserve(rows->size());
    for (const DbRow& row : *rows)
        out.push_back(FirebaseEventEntry::fromMap(row));
    return out;
}

}  // namespace

FirebaseEventEntry FirebaseEventEntry::fromMap(const DbRow& row)
{
    FirebaseEventEntry e;
    e.logId = row.value(QString::fromLatin1(ev::LogId)).toString();
    e.eventType = row.value(QString::fromLatin1(ev::EventType)).toString();
    bool ok = false;
    // Parsed from the text form, so a missing or non-numeric time gives 0 instead of failing the
    // whole list.
    const qint64 at = row.value(QString::fromLatin1(ev::ReceivedAt)).toString().toLongLong(&ok);
    e.receivedAtMs = ok ? at : 0;
    // Any other status, a missing one included, reads as not synced.
    e.synced = row.value(QString::fromLatin1(ev::SyncStatus)).toString() == kEventSynced;
    return e;
}

nlohmann::ordered_json FirebaseEventEntry::toJson(const QString& deviceId, const QString& deviceName) const
{
    // The ordered type writes keys in the order they are set here; a plain json object would sort
    // them by name.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["logId"] = logId.toStdString();
    j["eventType"] = eventType.toStdString();
    j["receivedAtTimeStamp"] = static_cast<std::int64_t>(receivedAtMs);
    j["deviceId"] = deviceId.toStdString();
    j["deviceName"] = deviceName.toStdString();
    return j;
}

QCoro::Task<DbStatus> EventLogRepository::record(QString eventType, qint64 nowMs)
{
    // A blank type reports success but writes nothing and skips the purge too.
    const QString type = eventType.trimmed();
    if (type.isEmpty())
        co_return DbStatus();
    // This id, not the table's own Id, is what markSynced matches on.
    const QString logId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto job = [type, logId, nowMs](SqliteConnection& c) -> DbStatus {
        DbValues row;
        row.set(QString::fromLatin1(ev::LogId), DbValue(logId));
        row.set(QString::fromLatin1(ev::EventType), DbValue(type));
        row.set(QString::fromLatin1(ev::ReceivedAt), DbValue(nowMs));
        row.set(QString::fromLatin1(ev::SyncStatus), DbValue(kEventPending));
        auto inserted = c.insert(QString::fromLatin1(ev::table), row);
        if (!inserted)
            return inserted.error();
        // A failed purge fails the job as well, so the new event is kept only when both steps
        // succeed.
        auto purged = purge(c, nowMs);
        if (!purged)
            return purged.error();
        return DbStatus();
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<FirebaseEventEntry>>> EventLogRepository::recent(qint64 nowMs)
{
    auto job = [nowMs](SqliteConnection& c) -> DbResult<std::vector<FirebaseEventEntry>> {
        auto purged = purge(c, nowMs);
        if (!purged)
            return purged.error();
        // The time filter still matters after the purge, because PENDING rows older than the
        // cutoff survive it; they are left out here but still come from pendingRows. Id settles
        // the order of events with the same millisecond.
        return entries(c,
                       QStringLiteral("SELECT * FROM FirebaseEventLogs WHERE ReceivedAt >= ? "
                                      "ORDER BY ReceivedAt DESC, Id DESC LIMIT ?"),
                       {nowMs - kRetentionMs, qint64(kRecentLimit)});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<FirebaseEventEntry>>> EventLogRepository::pendingRows()
{
    auto job = [](SqliteConnection& c) {
        // Reading does not change the status, so a second call before markSynced returns the same
        // rows again.
        return entries(c,
                       QStringLiteral("SELECT * FROM FirebaseEventLogs WHERE SyncStatus = ? "
                                      "ORDER BY ReceivedAt ASC, Id ASC LIMIT ?"),
                       {kEventPending, qint64(kBatch)});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> EventLogRepository::pendingCount()
{
    auto job = [](SqliteConnection& c) -> DbResult<qint64> {
        auto rows = c.query(QStringLiteral("SELECT COUNT(*) c FROM FirebaseEventLogs WHERE SyncStatus = ?"), {kEventPending});
        if (!rows)
            return rows.error();
        return rows->empty() || rows->front().isEmpty() ? qint64(0) : rows->front().cells().front().second.toInt(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> EventLogRepository::markSynced(QStringList logIds, qint64 nowMs)
{
    auto job = [logIds, nowMs](SqliteConnection& c) -> DbResult<qint64> {
        qint64 marked = 0;
        for (const QString& id : logIds) {
            DbValues values;
            values.set(QString::fromLatin1(ev::SyncStatus), DbValue(kEventSynced));
            values.set(QString::fromLatin1(ev::SyncedAt), DbValue(QString::number(nowMs)));
            // Testing for PENDING makes repeats harmless: for the ids a, a, b with b already
            // SYNCED, the result is 1, and b keeps its first SyncedAt.
            auto n = c.update(QString::fromLatin1(ev::table), values, QStringLiteral("LogId = ? AND SyncStatus = ?"),
                              {id, kEventPending});
            if (!n)
                return n.error();
            marked += *n;
        }
        return marked;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> EventLogRepository::purgeOldSynced(qint64 nowMs)
{
    auto job = [nowMs](SqliteConnection& c) { return purge(c, nowMs); };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
