#pragma once
// The one controller the sync hub, the navigation drawer, the sync screen and the realtime
// event service share (the start builds it, `AppServices::syncState`, and hands it to them): whether a sync run is in progress and at which stage, how the last run
// ended, and whether a menu update announced by the back office still waits on this till
// (mirrored in the settings key "menuSyncPending", so the drawer's badge survives restarts).

#include "core/reactive/observable.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace tabrune {

class SyncController {
public:
    SyncController() = default;
    SyncController(const SyncController&) = delete;
    SyncController& operator=(const SyncController&) = delete;

    // A new controller that starts reading the stored pending flag at once.
    static std::unique_ptr<SyncController> restored();

    Observable<bool> isSyncing{true};
    Observable<QString> statusText;
    Observable<bool> menuSyncPending{false};
    // Why the last run failed; empty while a run goes on and after one that succeeded. The
    // sync screen shows its failed state with a retry while this is not empty.
    Observable<QString> failureText;

    // Reads the stored flag; a failed read is logged and leaves the flag as it is.
    QCoro::Task<> restoreMenuSyncPending();
    QCoro::Task<> markMenuSyncPending();
    // Writes only when the flag is set.
    QCoro::Task<> clearMenuSyncPending();

private:
    // The observable first, then the settings store: the badge follows at once even when the
    // store fails (the failure is only logged).
    QCoro::Task<> setMenuSyncPending(bool pending);
};

}  // namespace tabrune
