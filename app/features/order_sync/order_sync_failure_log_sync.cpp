#include "features/order_sync/order_sync_failure_log_sync.h"

#include "core/errors/app_errors.h"
#include "core/network/app_url.h"
#include "data/repositories/order_sync_failure_log_repository.h"
#include "data/sync/order_sync_failure_log_service.h"

#include <QDebug>

#include <stdexcept>
#include <vector>

namespace tabrune::order_sync {

namespace {

using records::logs::OrderSyncFailureLog;
using Rows = std::vector<OrderSyncFailureLog>;

class OrderSyncFailureLogSource final : public logupload::LogUploadSource {
public:
    explicit OrderSyncFailureLogSource(DatabaseHelper& helper) : log_(helper) {}

    QCoro::Task<int> purge() override
    {
        auto purging = log_.purgeExpired();
        co_return co_await std::move(purging);
    }

    QCoro::Task<logupload::LogBatch> nextBatch() override
    {
        auto reading = log_.pendingUpload();
        auto due = co_await std::move(reading);
        if (!due)
            throw std::runtime_error(due.error().message.toStdString());
        co_return logupload::batchOf(std::move(*due), [](const OrderSyncFailureLog& row) {
            OrderSyncFailureLog sent = row;
            if (sent.orderSnapshot)
                sent.orderSnapshot = data::withoutPersonalData(*sent.orderSnapshot);
            return sent.toJson();
        });
    }

    QCoro::Task<qint64> markUploaded(const logupload::LogBatch& batch, QStringList ids) override
    {
        Rows sent = std::any_cast<const Rows&>(batch.rows);
        auto marking = log_.markUploaded(std::move(sent), std::move(ids));
        auto done = co_await std::move(marking);
        if (!done)
            throw std::runtime_error(done.error().message.toStdString());
        co_return *done;
    }

private:
    data::OrderSyncFailureLogService log_;
};

}  // namespace

logupload::LogUploadMember OrderSyncFailureLogSyncService::member()
{
    logupload::LogUploadMember m;
    m.tag = QStringLiteral("[ORDERSYNCLOG]");
    m.typeStem = QStringLiteral("OrderSyncFailureLogSync");
    m.endpointMissing = QStringLiteral("order-sync log endpoint not set");
    m.errorTag = QStringLiteral("OrderSyncFailureLogSync");
    m.endpoint = &AppUrl::syncOrderSyncFailureLogs;
    m.acknowledgement = {"acceptedLogIds", "logId"};
    m.batchesPerPass = 5;
    return m;
}

OrderSyncFailureLogSyncService::OrderSyncFailureLogSyncService(DatabaseHelper& helper)
    : LogUploadService(member(), std::make_unique<OrderSyncFailureLogSource>(helper))
{
}

OrderSyncFailureLogSyncWorker::OrderSyncFailureLogSyncWorker(DatabaseHelper& helper, logupload::SyncReach reach)
    : LogUploadWorker(std::make_unique<OrderSyncFailureLogSyncService>(helper), {}, std::move(reach))
{
}

}  // namespace tabrune::order_sync
