#pragma once
// The process-wide services the start order fills, set back between the entry's tests: the entry
// with a loopback edition of the till (its back office is the test's stand-in), the reconnect
// catch-up, the realtime events, the order down-sync queue (the reset's link goes with the entry's services).

#include "start/app_entry.h"
#include "data/reset/app_reset_service.h"
#include "data/sync/realtime_event_service.h"
#include "data/sync/reconnect_catch_up.h"
#include "support/loopback_edition.h"

#include <memory>

namespace tabrune::test {

// Before a test: a fresh entry whose back office is at `backOfficeBase`.
inline void freshEntryServices(const QString& backOfficeBase)
{
    AppEntry::instance().resetForTests();
    AppEntry::instance().setClientConfig(std::make_shared<LoopbackEdition>(backOfficeBase));
    ReconnectCatchUp::resetForTests();
    AppEntry::instance().realtimeEvents().resetForTests();
}

// After a test, once its view has gone.
inline void endEntryServices()
{
    AppEntry::instance().resetForTests();
    AppEntry::instance().setClientConfig(nullptr);
    ReconnectCatchUp::resetForTests();
    AppEntry::instance().realtimeEvents().resetForTests();
}

}  // namespace tabrune::test
