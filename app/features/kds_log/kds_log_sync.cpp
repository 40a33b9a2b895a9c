/*
 * Connects the send log to the shared log upload. The source hands out pending rows with their ids
 * and marks the ids it is given as synced, while `member` supplies the names, limits and
 * acknowledgement keys of this log. The worker owns a service built on both, and the flush before
 * a logout goes through that service or through a temporary one.
 */
#include "features/kds_log/kds_log_sync.h"

#include "core/database/database_helper.h"
#include "core/network/app_url.h"

#include <nlohmann/json.hpp>

namespace tabrune::kdslog {

namespace {

// The send log as a log of the upload mechanism.
class KdsLogSource final : public logupload::LogUploadSource {
public:
    explicit KdsLogSource(KdsSendLog log) : log_(std::move(log)) {}

    QCoro::Task<int> purge() override { co_return co_await log_.purgeOldSynced(); }

    QCoro::Task<logupload::LogBatch> nextBatch() override
    {
        const std::vector<Json> rows = co_await log_.pendingUploadRows();
        logupload::LogBatch batch;
        for (const Json& row : rows) {
            batch.logs.push_back(row);
            // `ids` stays parallel to `logs`: a row without a text id adds an empty entry, so
            // index i means the same row in both lists.
            batch.ids << (row["logId"].is_string() ? QString::fromStdString(row["logId"].get<std::string>()) : QString());
        }
        co_return batch;
    }

    // Only the ids passed in are marked; the batch itself is not consulted.
    QCoro::Task<qint64> markUploaded(const logupload::LogBatch&, QStringList ids) override
    {
        co_return co_await log_.markSynced(std::move(ids));
    }

private:
    KdsSendLog log_;
};

}  // namespace

const QString KdsLogSyncService::kSummaryLabel = QStringLiteral("KDS log sync");

logupload::LogUploadMember KdsLogSyncService::member()
{
    logupload::LogUploadMember m;
    m.tag = QStringLiteral("[KDSLOGSYNC]");
    m.errorTag = QStringLiteral("KdsLogSync");
    m.endpoint = &AppUrl::syncKdsLogs;
    m.sendsTimeStamp = true;
    m.acknowledgement = {"acceptedLogIds", "logId"};
    m.batchesPerPass = kBatchesPerRun;
    m.batchesPerFlush = kBatchesPerFlush;
    // What the start line and the reports say: the batch and the retention of the send log.
    m.batchSize = KdsSendLog::kUploadBatch;
    // Whole hours, the remainder dropped: 172,800,000 ms would give 48.
    m.retentionHours = int(KdsSendLog::kRetentionMs / 3'600'000);
    m.disabledText = QStringLiteral("DISABLED — no endpoint");
    m.summaryLabel = kSummaryLabel;
    m.typeStem = QStringLiteral("KdsLogSync");
    m.endpointMissing = QStringLiteral("KDS log endpoint not set");
    m.marksSynced = true;
    return m;
}

// `member` is static, so it can run before the base class is constructed.
KdsLogSyncService::KdsLogSyncService(KdsSendLog log) : LogUploadService(member(), std::make_unique<KdsLogSource>(std::move(log))) {}

KdsLogSyncWorker::KdsLogSyncWorker(DatabaseHelper& helper, std::function<const MenuListController*()> cart,
                                   logupload::SyncReach reach)
    : LogUploadWorker(std::make_unique<KdsLogSyncService>(KdsSendLog(helper, std::move(cart))), logupload::LogUploadTiming{}, std::move(reach))
{
}

QCoro::Task<logupload::LogUploadResult> KdsLogSyncWorker::flushBeforeLogout(KdsLogSyncWorker* running)
{
    // The running worker must stay alive until the flush has ended, because its own service does
    // the work.
    if (running)
        co_return co_await running->service().flushAll();
    // The service lives in this coroutine's frame and so lasts until `flushAll` has finished.
    KdsLogSyncService service{KdsSendLog(DatabaseHelper::instance(), {})};  // no start: the plain invoice numbers
    co_return co_await service.flushAll();
}

}  // namespace tabrune::kdslog
