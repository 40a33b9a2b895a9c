#pragma once
// The start-up steps of the LAN side, for the application entry.
//
// `startMasterRelay` restores and watches the master till and installs the master relay over
// `discovery` as the back-office client's relay; the LAN entry runs it once, when the master
// till's rule has been linked to the discovery. The discovery, the inbox and the sync service
// over the till's order store are the LAN entry's (`LanServices`).

#include "features/till_sync/till_sync_service.h"

#include <functional>

namespace tabrune::till_sync {

void startMasterRelay(TillDiscoveryService& discovery);
// Logout and full reset: the tills `discovery` found and the master are forgotten, the cursors of
// `tills` (none: no exchange yet) start again from 0 and the displays' lines go
// (`clearDisplayLines`); with `clearMemos` (a full reset) the memos too. The start gives it to
// the reset's link.
QCoro::Task<> resetTillSync(TillDiscoveryService* discovery, TillSyncService* tills, bool clearMemos, std::function<void()> clearDisplayLines);

}  // namespace tabrune::till_sync
