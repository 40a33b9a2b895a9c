#include "features/order_sync/outbox_up_sync.h"

#include "data/repositories/order_outbox_repository.h"
#include "core/errors/app_errors.h"
#include "features/accounts/account_sync.h"
#include "features/cashup/cash_up_controller.h"
#include "features/customer/customer_sync_service.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/order_sync/up_sync_logs.h"
#include "features/store_data_sync/sync_controller.h"

#include <QDebug>

#include <stdexcept>

namespace tabrune::order_sync {

QCoro::Task<> OutboxUpSync::run(QWidget* context, SyncController& controller)
{
    (void)context;  // the worker's uploads show no loader
    // New and changed customers and their addresses first, also those without an order waiting.
    controller.statusText.set(QStringLiteral("UpSyncing data..."));
    const QSet<QString> foreign = foreignCustomers_ ? foreignCustomers_() : QSet<QString>{};
    co_await CustomerSyncService::syncPendingCustomersAndAddresses(foreign, true);
    controller.statusText.set(QStringLiteral("UpSyncing orders & accounts..."));
    // The customer accounts with local changes (an account's failure stays on the account).
    try {
        if (accounts_) {
            auto pushing = accounts_->pushPending();
            const accounts::AccountPushSummary summary = co_await std::move(pushing);
            qDebug().noquote() << QStringLiteral("👤 ") + summary.toString();
        }
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("SyncScreen.pushAccounts"), ErrorSeverity::recoverable);
    }
    OrderSyncWorker* worker = outbox_;
    std::unique_ptr<OrderSyncWorker> own;
    if (!worker) {
        own = std::make_unique<OrderSyncWorker>();
        worker = own.get();
    }
    co_await worker->uploadEveryFinishedOrder();
    co_await flushLogsForUpSync(controller, accountLog_, logUploads_);
    const int daysLeft = co_await pushCashUpDays(controller);
    auto left = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).pendingFinishedOrderIds();
    if (!left)
        throw std::runtime_error(left.error().message.toStdString());
    if (!left->isEmpty() || daysLeft > 0)
        throw UnsentOrdersError(static_cast<int>(left->size()), daysLeft);
}

QCoro::Task<int> OutboxUpSync::pushCashUpDays(SyncController& controller)
{
    // The start may be rebuilt while a step runs: the day upload is asked for again after each.
    cashup::CashUpDaySync* days = cashUpDays_ ? cashUpDays_() : nullptr;
    if (!days)
        co_return 0;
    controller.statusText.set(QStringLiteral("UpSyncing cash up data..."));
    co_await days->pushPending();
    days = cashUpDays_();
    if (!days)
        co_return 0;
    const std::optional<int> left = co_await days->pendingCount();
    if (!left)
        throw std::runtime_error("The cash-up days waiting for the back office could not be read");
    if (*left == 0)
        co_await days->clearTakenDays();
    co_return *left;
}

}  // namespace tabrune::order_sync
