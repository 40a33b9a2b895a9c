#include "features/order_sync/order_sync_failure_log_sync.h"

#include "core/errors/app_errors.h"
#include "core/network/app_url.h"
#include "data/repositories/order_sync_failure_log_repository.h"

#include <QDebug>

#include <stdexcept>
#include <vector>

namespace tabrune::order_sync {

namespace {

using records::logs::OrderSyncFailureLog;
using Rows = std::vector<OrderSyncFailureLog>;

class OrderSyncFailureLogSource final : public logupload::LogUploadSource {
public:
    explicit OrderSyncFailureLogSource(DatabaseHelper& helper) : repo_(helper) {}

    QCoro::Task<int> purge() override
    {
        const auto purged = co_await repo_.purgeExpired(Clock::instance().nowMs());
        if (!purged) {
            AppErrors::report(purged.error().message, {}, QStringLiteral("OrderSyncFailureLogService.purgeExpired"),
                              ErrorSeverity::recoverable);
            co_return 0;
        }
        if (*purged > 0)
            qDebug().noquote() << QStringLiteral("🧾 order-sync log: purged %1 row(s) past 24h").arg(*purged);
        co_return static_cast<int>(*purged);
    }

    QCoro::Task<logupload::LogBatch> nextBatch() override
    {
        auto due = co_await repo_.pendingUpload();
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
        auto done = co_await repo_.markUploaded(std::move(sent), std::move(ids), Clock::instance().nowMs());
        if (!done)
            throw std::runtime_error(done.error().message.toStdString());
        if (*done > 0)
            qDebug().noquote() << QStringLiteral("🧾 order-sync log: %1 row(s) marked uploaded").arg(*done);
        co_return *done;
    }

private:
    data::OrderSyncFailureLogRepository repo_;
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
