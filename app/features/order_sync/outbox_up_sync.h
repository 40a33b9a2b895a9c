#pragma once
// The sync screen's upload before it replaces the store's data: one forced outbox cycle (holds
// ignored), the logs, then the cash-up days still waiting. When finished orders or days are still
// waiting afterwards, the run fails with how many, so the sync stops (or asks) before anything the
// back office has not received could be lost.

#include "features/order_sync/up_sync_logs.h"
#include "features/store_data_sync/up_sync.h"

#include <QSet>
#include <QString>

#include <functional>

namespace tabrune::cashup {
class CashUpDaySync;
}

namespace tabrune::accounts {
class AccountLogSyncService;
class AccountSyncService;
}

namespace tabrune::order_sync {

class OrderSyncWorker;

class OutboxUpSync : public UpSync {
public:
    // `foreignCustomers` gives the uuids of customers and addresses taken from other tills,
    // which the customer upload leaves to the till that has them (none without it).
    // `cashUpDays` gives the day upload of the running start (none: no days are sent);
    // `accounts` sends the customer accounts' local changes and `accountLog` their log (none:
    // they are not sent here); the other logs go through the uploads in `logUploads`; `outbox` is
    // the till's outbox worker, whose cycles upload the orders (none: a worker of its own for this run).
    explicit OutboxUpSync(std::function<QSet<QString>()> foreignCustomers = {},
                          std::function<cashup::CashUpDaySync*()> cashUpDays = {}, accounts::AccountSyncService* accounts = nullptr,
                          accounts::AccountLogSyncService* accountLog = nullptr, RunningLogUploads logUploads = {},
                          OrderSyncWorker* outbox = nullptr)
        : foreignCustomers_(std::move(foreignCustomers)), cashUpDays_(std::move(cashUpDays)), accounts_(accounts),
          accountLog_(accountLog), logUploads_(logUploads), outbox_(outbox)
    {
    }
    QCoro::Task<> run(QWidget* context, SyncController& controller) override;

private:
    // Sends the waiting days; how many still wait afterwards.
    QCoro::Task<int> pushCashUpDays(SyncController& controller);

    std::function<QSet<QString>()> foreignCustomers_;
    std::function<cashup::CashUpDaySync*()> cashUpDays_;
    accounts::AccountSyncService* accounts_ = nullptr;
    accounts::AccountLogSyncService* accountLog_ = nullptr;
    RunningLogUploads logUploads_;
    OrderSyncWorker* outbox_ = nullptr;
};

}  // namespace tabrune::order_sync
