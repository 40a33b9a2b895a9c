/*
 * Records received events in the local database and supplies them to the shared log-upload
 * mechanism. FirebaseEventLog writes and reads rows directly, while EventLogSource is the adapter
 * through which the upload service purges, fetches, marks and counts them. The service combines
 * that source with the settings built by member(), and the worker owns the service. Repository
 * failures become error reports when recording, reading recent events or purging, and exceptions
 * in the other source methods.
 */
#include "features/event_log/event_log_sync.h"

#include "core/errors/app_errors.h"
#include "core/network/app_url.h"
#include "core/session/session.h"

#include <QDebug>

#include <stdexcept>

namespace tabrune::eventlog {

namespace {

// The event type is taken by value because the caller's string may be gone before the write
// finishes.
QCoro::Task<> recordNow(QString eventType)
{
    auto done = co_await data::EventLogRepository().record(std::move(eventType), Clock::instance().nowMs());
    if (!done)
        AppErrors::report(done.error().message, {}, QStringLiteral("FirebaseEventLog.record"), ErrorSeverity::recoverable);
}

class EventLogSource final : public logupload::LogUploadSource {
public:
    explicit EventLogSource(DatabaseHelper& helper) : repo_(helper) {}

    QCoro::Task<int> purge() override
    {
        // A failed purge is reported and counts as zero rows, so old rows that could not be
        // removed do not raise an exception here.
        auto purged = co_await repo_.purgeOldSynced(Clock::instance().nowMs());
        if (!purged) {
            AppErrors::report(purged.error().message, {}, QStringLiteral("FirebaseEventLog.purgeOldSynced"),
                              ErrorSeverity::recoverable);
            co_return 0;
        }
        if (*purged > 0)
            qDebug().noquote() << QStringLiteral("🔥 Firebase Log: purged %1 synced row(s) past 24h").arg(*purged);
        co_return static_cast<int>(*purged);
    }

    QCoro::Task<logupload::LogBatch> nextBatch() override
    {
        auto due = co_await repo_.pendingRows();
        if (!due)
            throw std::runtime_error(due.error().message.toStdString());
        // The till's id and name come from the session while the batch is built, not from the time
        // of the event, so rows recorded before a change of name carry the new one.
        const Session& session = Session::instance();
        co_return logupload::batchOf(
            std::move(*due), [&session](const data::FirebaseEventEntry& e) { return e.toJson(session.serverDeviceId, session.deviceName); },
            false);
    }

    // Only the ids passed in are marked; the batch itself is not consulted, so its other rows stay
    // pending.
    QCoro::Task<qint64> markUploaded(const logupload::LogBatch&, QStringList ids) override
    {
        auto marked = co_await repo_.markSynced(std::move(ids), Clock::instance().nowMs());
        if (!marked)
            throw std::runtime_error(marked.error().message.toStdString());
        qDebug().noquote() << QStringLiteral("🔥 Firebase Log: %1 row(s) marked SYNCED").arg(*marked);
        co_return *marked;
    }

    QCoro::Task<qint64> pendingCount() override
    {
        auto held = co_await repo_.pendingCount();
        if (!held)
            throw std::runtime_error(held.error().message.toStdString());
        co_return *held;
    }

private:
    data::EventLogRepository repo_;
};

}  // namespace

// The returned task is dropped on purpose: a QCoro task starts at once and carries on without
// being awaited, and recordNow reports a failed write itself.
void FirebaseEventLog::record(const QString& eventType) { recordNow(eventType); }

QCoro::Task<std::vector<data::FirebaseEventEntry>> FirebaseEventLog::recent()
{
    auto rows = co_await data::EventLogRepository().recent(Clock::instance().nowMs());
    if (!rows) {
        AppErrors::report(rows.error().message, {}, QStringLiteral("FirebaseEventLog.recent"), ErrorSeverity::recoverable);
        co_return std::vector<data::FirebaseEventEntry>{};
    }
    co_return std::move(*rows);
}

const QString FirebaseEventLogSyncService::kSummaryLabel = QStringLiteral("Firebase log sync");

logupload::LogUploadMember FirebaseEventLogSyncService::member()
{
    logupload::LogUploadMember m;
    m.tag = QStringLiteral("[FIREBASELOGSYNC]");
    m.typeStem = QStringLiteral("FirebaseEventLogSync");
    m.disabledText = QStringLiteral("DISABLED — no endpoint");
    m.endpointMissing = QStringLiteral("Firebase log endpoint not set");
    m.marksSynced = true;
    m.errorTag = QStringLiteral("FirebaseEventLogSync");
    m.endpoint = &AppUrl::syncFirebaseEventLogs;
    m.acknowledgement = {"acceptedLogIds", "logId"};
    m.batchesPerPass = 5;
    m.summaryLabel = kSummaryLabel;  // an uploading pass prints its summary
    return m;
}

// member() has to be static, because it is called to build the base class's arguments before this
// object exists.
FirebaseEventLogSyncService::FirebaseEventLogSyncService(DatabaseHelper& helper)
    : LogUploadService(member(), std::make_unique<EventLogSource>(helper))
{
}

FirebaseEventLogSyncWorker::FirebaseEventLogSyncWorker(DatabaseHelper& helper, logupload::SyncReach reach)
    : LogUploadWorker(std::make_unique<FirebaseEventLogSyncService>(helper), {}, std::move(reach))
{
}

QCoro::Task<logupload::LogUploadResult> FirebaseEventLogSyncWorker::flushBeforeLogout(FirebaseEventLogSyncWorker* running)
{
    if (running)
        co_return co_await running->service().flushAll();
    // This service lives in the coroutine's frame, so the flush must be awaited here; handing back
    // its task unawaited would destroy the service while it is still in use.
    FirebaseEventLogSyncService service(DatabaseHelper::instance());
    co_return co_await service.flushAll();
}

}  // namespace tabrune::eventlog
