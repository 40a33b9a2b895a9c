// Pictures of the sync hub and the sync screen: in progress, complete, and failed with its
// retry (with "Continue", and the first sync's without it).
#include "gallery.h"

#include "features/store_data_sync/sync_controller.h"
#include "features/store_data_sync/sync_page.h"
#include "features/store_data_sync/sync_screen.h"
#include "start/entry_screens.h"

namespace tabrune::gallery {
namespace {

void syncScreenIn(Stage& s, bool syncing, const QString& status, const QString& failure, SyncScreenMode mode = {})
{
    static SyncController controller;
    controller.isSyncing.set(syncing);
    controller.statusText.set(status);
    controller.failureText.set(failure);
    SyncServices services;
    services.controller = &controller;
    services.startsByItself = false;
    s.navigator->push(new SyncScreen(mode, services), QStringLiteral("SyncScreen"));
}

TABRUNE_GALLERY("sync-hub", [](Stage& s) {
    if (s.phone())
        s.navigator->push(new SyncMobilePage, QStringLiteral("SyncMobilePage"));
    else
        s.navigator->push(new SyncPage, QStringLiteral("SyncPage"));
});

TABRUNE_GALLERY("sync-screen-in-progress", [](Stage& s) {
    syncScreenIn(s, true, QStringLiteral("Fetching menu & configuration..."), QString());
});

TABRUNE_GALLERY("sync-screen-complete", [](Stage& s) { syncScreenIn(s, false, QStringLiteral("Fetching live orders..."), QString()); });

TABRUNE_GALLERY("sync-screen-failed", [](Stage& s) {
    syncScreenIn(s, false, QStringLiteral("Fetching menu & configuration..."),
                 QStringLiteral("Menu: the back office answered 500 (menu service down)"));
});

// A failed first sync: Retry only, the till has nothing to sell from yet.
TABRUNE_GALLERY("sync-screen-first-sync-failed", [](Stage& s) {
    syncScreenIn(s, false, QStringLiteral("Fetching user & restaurant details..."),
                 QStringLiteral("Restaurent Detail Not Found"), SyncScreenMode{.isFirstSync = true});
});
TABRUNE_GALLERY("dialog-orders-not-uploaded", [](Stage& s) { SyncScreen::openUnsentOrdersDialog(s.screen, 2, true); });
TABRUNE_GALLERY("dialog-orders-and-cash-up-not-uploaded",
                [](Stage& s) { SyncScreen::openUnsentOrdersDialog(s.screen, 2, false, 1); });
// The back office asks for a data update: sync now, or later from the sync hub.
TABRUNE_GALLERY("dialog-sync-device", [](Stage& s) { openMenuUpdatePrompt(s.screen); });

}  // namespace
}  // namespace tabrune::gallery
