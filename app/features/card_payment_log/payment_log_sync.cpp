/*
 * Adapts the payment log to the shared log-upload mechanism. A source object hands due rows over
 * as JSON batches and carries the acknowledged ids back to the log service, while a member
 * description supplies endpoint, limits and labels. The log service returns database errors as
 * results; the source rethrows them, because its own return types have no place for an error.
 */
#include "features/card_payment_log/payment_log_sync.h"

#include "core/network/app_url.h"

#include <stdexcept>
#include <vector>

namespace tabrune::paymentlog {

namespace {

using Rows = std::vector<PaymentTransactionLog>;

// The payment log as a log of the upload mechanism.
class PaymentLogSource final : public logupload::LogUploadSource {
public:
    explicit PaymentLogSource(PaymentLogService& log) : log_(log) {}

    QCoro::Task<int> purge() override { co_return static_cast<int>(co_await log_.purgeOldSynced()); }

    QCoro::Task<logupload::LogBatch> nextBatch() override
    {
        auto due = co_await log_.pending();
        if (!due)
            throw std::runtime_error(due.error().message.toStdString());
        // The rows are moved into the batch together with their JSON, because markUploaded needs
        // them again as they were read.
        co_return logupload::batchOf(std::move(*due), [](const PaymentTransactionLog& row) { return row.toJson(); });
    }

    QCoro::Task<qint64> markUploaded(const logupload::LogBatch& batch, QStringList ids) override
    {
        // The cast throws std::bad_any_cast unless the batch holds exactly a Rows value. The batch
        // is const, so the rows are copied before they are passed on.
        Rows sent = std::any_cast<const Rows&>(batch.rows);
        auto done = co_await log_.markSynced(std::move(sent), std::move(ids));
        if (!done)
            throw std::runtime_error(done.error().message.toStdString());
        co_return *done;
    }

private:
    PaymentLogService& log_;
};

}  // namespace

const QString PaymentLogSyncService::kSummaryLabel = QStringLiteral("payment log sync");

logupload::LogUploadMember PaymentLogSyncService::member()
{
    logupload::LogUploadMember m;
    m.tag = QStringLiteral("[PAYMENTLOGSYNC]");
    m.errorTag = QStringLiteral("PaymentLogSync");
    m.endpoint = &AppUrl::syncPaymentGatewayLogs;
    m.acknowledgement = {"acceptedLogIds", "logId"};
    m.batchesPerPass = kBatchesPerRun;
    m.batchesPerFlush = kBatchesPerFlush;
    // What the start line and the reports say: the log's own batch and retention, its results by
    // their summary ("payment log sync: 45 row(s) uploaded") and its rows marked SYNCED.
    m.batchSize = PaymentLogService::kPendingBatch;
    // 86,400,000 ms / 3,600,000 gives 24 hours; a retention that is not a whole number of hours
    // would be cut down.
    m.retentionHours = int(PaymentLogService::kPurgeAfterMs / 3'600'000);
    m.summaryLabel = kSummaryLabel;
    m.typeStem = QStringLiteral("PaymentLogSync");
    m.marksSynced = true;
    return m;
}

PaymentLogSyncService::PaymentLogSyncService(PaymentLogService& log)
    : LogUploadService(member(), std::make_unique<PaymentLogSource>(log))
{
}

PaymentLogSyncWorker::PaymentLogSyncWorker(PaymentLogService& log, logupload::SyncReach reach)
    : LogUploadWorker(std::make_unique<PaymentLogSyncService>(log),
                      logupload::LogUploadTiming{.intervalMs = kIntervalMs, .permanentPauseMs = kRejectedWaitMs}, std::move(reach))
{
}

QCoro::Task<logupload::LogUploadResult> PaymentLogSyncWorker::flushBeforeLogout(PaymentLogSyncWorker* running)
{
    if (running)
        co_return co_await running->service().flushAll();
    // Both objects live in this coroutine's frame until the flush ends. The log comes first
    // because the service's source keeps a reference to it.
    PaymentLogService log(DatabaseHelper::instance());
    PaymentLogSyncService service(log);
    co_return co_await service.flushAll();
}

}  // namespace tabrune::paymentlog
