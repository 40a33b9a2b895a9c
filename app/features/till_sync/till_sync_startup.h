#pragma once
// The start-up steps of the LAN side, for the application entry.
//
// `startMasterRelay` registers the discovery service, restores and watches the master till and
// installs the master relay as the back-office client's relay. `startTillSync` does the same
// and registers the inbox and the sync service over the order store given; on a logout or a
// full reset it also runs `clearDisplayLines` (the kitchen displays' lines go). Both run once; a
// second call does nothing.

#include "features/till_sync/till_sync_service.h"

#include <functional>

namespace tabrune::till_sync {

void startMasterRelay();
void startTillSync(TillOrderStore& store);
// Logout and full reset: the discovered tills and the master are forgotten, cursors start
// again from 0 and the displays' lines go (`clearDisplayLines`); with `clearMemos` (a full reset) the memos too.
// The start gives it to the reset's link.
QCoro::Task<> resetTillSync(bool clearMemos, std::function<void()> clearDisplayLines);

}  // namespace tabrune::till_sync
