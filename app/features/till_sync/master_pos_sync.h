#pragma once
// The data sync's look at the store's master till: with this till's device known to the back
// office, the device check names the store's master till, which this till adopts once the sync's
// data is stored (a failed sync changes nothing, a check that is refused keeps the master it had).
// It runs in the sync's first stage and beside the menu of a menu-only refresh; its own failures
// are reported and never stop the sync.

#include "features/store_data_sync/down_sync.h"

namespace tabrune::till_sync {

sync::DownSyncStep fetchMasterPosStep();

}  // namespace tabrune::till_sync
