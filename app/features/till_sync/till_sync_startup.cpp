#include "features/till_sync/till_sync_startup.h"

#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "core/network/networking_manager.h"
#include "data/reset/app_reset_service.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/master_relay.h"
#include "features/till_sync/till_sync_memos.h"
#include "features/customer/customer_sync_service.h"

namespace tabrune::till_sync {

void startMasterRelay()
{
    try {
        Container& c = Container::instance();
        if (c.find<TillDiscoveryService>())
            return;
        c.put(std::make_unique<TillDiscoveryService>(masterTillDiscoveryInputs()));
        MasterPos::load();
        MasterPos::watch();
        NetworkingManager::setRelay(std::make_shared<MasterRelay>());
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("main.startMasterRelay"), ErrorSeverity::recoverable);
    }
}

void startTillSync(TillOrderStore& store, std::function<void()> clearDisplayLines)
{
    try {
        startMasterRelay();
        // Logout and full reset: the discovered tills and the master are forgotten, cursors
        // start again from 0 and the displays' lines go; a full
        // reset also forgets the memos.
        AppResetService::hooks().resetTillSync = [clearDisplayLines](bool clearMemos) -> QCoro::Task<> {
            if (auto* discovery = TillDiscoveryService::instance())
                discovery->reset();
            if (auto* service = TillSyncService::instance())
                service->reset();
            MasterPos::clear();
            if (clearDisplayLines)
                clearDisplayLines();
            if (clearMemos) {
                FinishedOrdersMemo::clear();
                ForeignCustomersMemo::clear();
            }
            co_return;
        };
        Container& c = Container::instance();
        if (c.find<TillSyncInbox>())
            return;
        auto* inbox = c.put(std::make_unique<TillSyncInbox>(store));
        c.put(std::make_unique<TillSyncService>(store, *inbox));
        // The customer upload leaves customers taken from other tills to the till that has them.
        CustomerSyncService::foreignUuids = []() -> QCoro::Task<QSet<QString>> { co_return ForeignCustomersMemo::uuids(); };
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("main.startTillSync"), ErrorSeverity::recoverable);
    }
}

}  // namespace tabrune::till_sync
