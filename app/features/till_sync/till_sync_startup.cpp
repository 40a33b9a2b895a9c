/*
 * Sets up the master till's relay at the start and clears the exchange's state on a reset. The
 * relay is handed to the networking manager, and the reset has no step that takes it out again.
 */
#include "features/till_sync/till_sync_startup.h"

#include "core/errors/app_errors.h"
#include "core/network/networking_manager.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/master_relay.h"
#include "features/till_sync/till_sync_memos.h"

namespace tabrune::till_sync {

void startMasterRelay(TillDiscoveryService& discovery)
{
    // The first exception ends the steps: when the load throws, no relay is set, and the caller
    // carries on.
    try {
        MasterPos::load();
        MasterPos::watch();
        NetworkingManager::setRelay(std::make_shared<MasterRelay>(&discovery));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("main.startTillSync"), ErrorSeverity::recoverable);
    }
}

QCoro::Task<> resetTillSync(TillDiscoveryService* discovery, TillSyncService* tills, bool clearMemos,
                            std::function<void()> clearDisplayLines)
{
    if (discovery)
        discovery->reset();
    if (tills)
        tills->reset();
    MasterPos::clear();
    if (clearDisplayLines)
        clearDisplayLines();
    if (clearMemos) {
        FinishedOrdersMemo::clear();
        ForeignCustomersMemo::clear();
    }
    co_return;
}

}  // namespace tabrune::till_sync
