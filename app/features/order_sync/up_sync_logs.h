#pragma once
// The log flushes of the up-sync: before a logout, a cash-up or a full sync the till uploads
// every pending row of its logs at once, one log after the other, each with its status text.
// A log that fails is reported and the up-sync goes on; the order-sync failure log is left to
// its own worker.

#include <QCoro/QCoroTask>

namespace tabrune {
class SyncController;
}

namespace tabrune::accounts {
class AccountLogSyncService;
}

namespace tabrune::order_sync {

// `accountLog`: the account log's upload (none: the account log is left to its worker).
QCoro::Task<> flushLogsForUpSync(SyncController& controller, accounts::AccountLogSyncService* accountLog = nullptr);

}  // namespace tabrune::order_sync
