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
namespace tabrune::cashup {
class CashUpLogSyncWorker;
}
namespace tabrune::eventlog {
class FirebaseEventLogSyncWorker;
}
namespace tabrune::kdslog {
class KdsLogSyncWorker;
}
namespace tabrune::paymentlog {
class PaymentLogSyncWorker;
}

namespace tabrune::kitchen {
class PrintLogSyncWorker;
}

namespace tabrune::order_sync {

// The log uploads the start runs: a log's flush goes through its worker's upload, so that one
// pass runs at a time (none: through an upload of its own).
struct RunningLogUploads {
    kitchen::PrintLogSyncWorker* print = nullptr;
    eventlog::FirebaseEventLogSyncWorker* events = nullptr;
    kdslog::KdsLogSyncWorker* kds = nullptr;
    cashup::CashUpLogSyncWorker* cashUp = nullptr;
    paymentlog::PaymentLogSyncWorker* payments = nullptr;
};

// `accountLog`: the account log's upload (none: the account log is left to its worker).
QCoro::Task<> flushLogsForUpSync(SyncController& controller, accounts::AccountLogSyncService* accountLog = nullptr,
                                 RunningLogUploads running = {});

}  // namespace tabrune::order_sync
