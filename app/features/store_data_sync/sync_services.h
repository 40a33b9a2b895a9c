#pragma once
// What the sync screens receive from the start order when their routes build them.

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

namespace tabrune {

class IdleLockService;
class MenuListController;
class CustomerController;
class ServerOrderStore;
class SyncController;

struct SyncServices {
    // The state of the sync runs the screens show (and the drawer's badge reads); a sync screen
    // needs it.
    SyncController* controller = nullptr;
    // The store the full sync's live-order step hands the orders to; without one (and without
    // the realtime events' order store) the full sync has no live-order stage.
    std::shared_ptr<ServerOrderStore> orderStore;
    // The sync hub's menu button: opens the navigation drawer (nothing without it).
    std::function<void(QWidget* page)> openDrawer;
    // The start's cart and menu controller: a sync reloads what it holds of the store and
    // restarts its open order's serial after a new menu (nothing without it).
    MenuListController* cart = nullptr;
    // The order screens' customer form: the full sync's country codes and token prefixes go into
    // its lists as they are stored (none: they are stored only).
    CustomerController* customers = nullptr;
    // Whether a sync screen starts its run by itself once shown. The till's screens do; the
    // gallery and the tests that only look at a screen turn it off.
    bool startsByItself = true;
    // The till's idle lock, held while a run lasts so that the till does not lock in the middle
    // of a sync (none: nothing held).
    IdleLockService* idleLock = nullptr;
    // Downloads and stores the kinds of request staff can raise at a table; a sync that stored
    // a new menu calls it while its screen is still open (none: the kinds are not fetched).
    std::function<QCoro::Task<>(QWidget* screen)> storeRequestTypes;
};

}  // namespace tabrune
