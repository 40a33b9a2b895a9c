#pragma once
// The start-up step of the till exchange, for the application entry: registers the discovery
// service, the inbox and the sync service (over the order store given), restores and watches
// the master till, and installs the master relay as the back-office client's relay.

#include "features/till_sync/till_sync_service.h"

namespace tabrune::till_sync {

void startTillSync(TillOrderStore& store);

}  // namespace tabrune::till_sync
