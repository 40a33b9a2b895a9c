/*
 * Feeds the account log into the shared log upload. AccountLogSource turns the account log service
 * into the source that mechanism asks for batches, marks and counts, and member() describes the
 * endpoint, the acknowledgement and the texts. The service joins the two, and the worker adds the
 * timing and an upload that can be awaited before a logout.
 */
#include "features/accounts/account_log_sync.h"

#include "core/network/app_url.h"

#include <stdexcept>
#include <vector>

namespace tabrune::accounts {

using records::logs::AccountLog;
using Json = nlohmann::ordered_json;

namespace account_log_sync_impl {

using Entries = std::vector<AccountLog>;

class AccountLogSource final : public logupload::LogUploadSource {
public:
    explicit AccountLogSource(data::AccountLogService log) : log_(log) {}

    QCoro::Task<int> purge() override { co_return static_cast<int>(co_await log_.purgeOldSynced()); }

    QCoro::Task<logupload::LogBatch> nextBatch() override
    {
        auto due = co_await log_.pending();
        // Database errors arrive as values and leave here as exceptions, so a failed read can't
        // pass for an empty batch.
        if (!due)
            throw std::runtime_error(due.error().message.toStdString());
        auto multiplier = co_await log_.unitSubdivision();
        if (!multiplier)
            throw std::runtime_error(multiplier.error().message.toStdString());
        // Copied into the lambda, so each entry of the batch is written with the same subdivision.
        const auto unit = *multiplier;
        co_return logupload::batchOf(std::move(*due), [unit](const AccountLog& entry) { return AccountLogSyncService::uploadJson(entry, unit); });
    }

    QCoro::Task<qint64> markUploaded(const logupload::LogBatch&, QStringList ids) override
    {
        // Only the ids passed in are marked; the batch itself isn't consulted, so entries that
        // were sent but not named stay pending.
        auto done = co_await log_.markSynced(std::move(ids));
        if (!done)
            throw std::runtime_error(done.error().message.toStdString());
        co_return *done;
    }

    QCoro::Task<qint64> pendingCount() override
    {
        auto held = co_await log_.pendingCount();
        // -1 stands for a count that could not be read, as distinct from 0 for an empty queue.
        co_return held ? *held : qint64(-1);
    }

private:
    data::AccountLogService log_;
};

}  // namespace account_log_sync_impl

using namespace account_log_sync_impl;

const QString AccountLogSyncService::kSummaryLabel = QStringLiteral("account log sync");

Json AccountLogSyncService::uploadJson(const AccountLog& entry, qint64 multiplier) { return entry.toJson(multiplier); }

logupload::LogUploadMember AccountLogSyncService::member()
{
    logupload::LogUploadMember m;
    m.tag = QStringLiteral("[ACCOUNTLOGSYNC]");
    m.errorTag = QStringLiteral("AccountLogSync");
    m.endpoint = &AppUrl::syncAccountLogs;
    m.acknowledgement = {"acceptedLogIds", "logId"};
    m.batchesPerPass = kBatchesPerRun;
    m.disabledText = QStringLiteral("DISABLED — no endpoint");
    // kSummaryLabel is a static of this file, so no service may be built during another file's
    // static initialisation, when the label may still be empty.
    m.summaryLabel = kSummaryLabel;
    m.typeStem = QStringLiteral("AccountLogSync");
    m.endpointMissing = QStringLiteral("account log endpoint not set");
    // An entry goes from "PENDING" to "SYNCED" when the back office names it; the lines say so.
    m.marksSynced = true;
    return m;
}

AccountLogSyncService::AccountLogSyncService(data::AccountLogService log)
    : LogUploadService(member(), std::make_unique<AccountLogSource>(log))
{
}

AccountLogSyncWorker::AccountLogSyncWorker(AccountLogSyncService& service, logupload::SyncReach reach)
    : LogUploadWorker(service, logupload::LogUploadTiming{}, std::move(reach))
{
}

QCoro::Task<logupload::LogUploadResult> AccountLogSyncWorker::flushBeforeLogout(AccountLogSyncService* service)
{
    // The caller's service has to outlive this await, as only a pointer to it is held.
    if (service)
        co_return co_await service->flushAll();
    // Lives in the coroutine's frame, so it stays valid until flushAll() has finished.
    AccountLogSyncService own{data::AccountLogService(DatabaseHelper::instance())};
    co_return co_await own.flushAll();
}

}  // namespace tabrune::accounts
