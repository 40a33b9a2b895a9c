/*
 * Keeps the pending-menu flag in step between the observable and the settings store. Both public
 * setters go through setMenuSyncPending, while restoring sets only the observable, since the value
 * has just come from the store.
 */
#include "features/store_data_sync/sync_controller.h"

#include "core/settings/shared_pref.h"

#include <QDebug>

namespace tabrune {

std::unique_ptr<SyncController> SyncController::restored()
{
    auto created = std::make_unique<SyncController>();
    // A QCoro task starts running when it is called, so the read goes on without being awaited,
    // and the flag may still be false when the caller receives the controller.
    auto restoring = created->restoreMenuSyncPending();  // not awaited
    Q_UNUSED(restoring);
    return created;
}

QCoro::Task<> SyncController::restoreMenuSyncPending()
{
    auto reading = SharedPref::getSharedData(SharedPref::menuSyncPending());
    const auto stored = co_await std::move(reading);
    if (!stored.ok()) {
        qDebug().noquote() << QStringLiteral("Could not restore menu-sync-pending flag: ") + stored.result.error;
        co_return;
    }
    menuSyncPending.set(stored.value);
}

QCoro::Task<> SyncController::markMenuSyncPending() { co_await setMenuSyncPending(true); }

QCoro::Task<> SyncController::clearMenuSyncPending()
{
    if (!menuSyncPending.get())
        co_return;
    co_await setMenuSyncPending(false);
}

QCoro::Task<> SyncController::setMenuSyncPending(bool pending)
{
    menuSyncPending.set(pending);
    auto writing = SharedPref::setSharedData(SharedPref::menuSyncPending(), pending);
    const PrefResult written = co_await std::move(writing);
    if (!written.ok)
        qDebug().noquote() << QStringLiteral("Could not persist menu-sync-pending flag: ") + written.error;
}

}  // namespace tabrune
