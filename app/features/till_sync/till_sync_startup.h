#pragma once
// The start-up steps of the LAN side, for the application entry.
//
// `startMasterRelay` registers the discovery service, restores and watches the master till and
// installs the master relay as the back-office client's relay; it runs once, a second call does
// nothing. The inbox and the sync service over the till's order store are the LAN entry's
// (`LanServices`).

#include "features/till_sync/till_sync_service.h"

#include <functional>

namespace tabrune::till_sync {

void startMasterRelay();
// Logout and full reset: the discovered tills and the master are forgotten, the cursors of
// `tills` (none: no exchange yet) start again from 0 and the displays' lines go
// (`clearDisplayLines`); with `clearMemos` (a full reset) the memos too. The start gives it to
// the reset's link.
QCoro::Task<> resetTillSync(TillSyncService* tills, bool clearMemos, std::function<void()> clearDisplayLines);

}  // namespace tabrune::till_sync
