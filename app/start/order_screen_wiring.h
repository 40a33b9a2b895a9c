#pragma once
// The joining of the order screens to the areas around them, done by the start order: the
// cart's ports (tax split, order sync, kitchen tickets, the payment port), the order
// screen's services (item, edit, move, misc and tab dialogs, the customer dialog, save and pay,
// the close routine with the outbox, the delete-order confirmation, the floors), what follows a
// moved line, and which orders the open screens show (the outbox leaves them alone; the
// closed-elsewhere dialog opens only for them). The kitchen display link
// (`CartPorts.kitchenDisplay`) is the LAN area's (`kitchenDisplayLink`).

#include "features/cart/order_ports.h"
#include "features/order_sync/order_sync_worker.h"

#include <QString>

#include <functional>
#include <memory>

namespace tabrune::payment {
class PaymentController;
}
namespace tabrune::cashup {
class CashUpPaymentGate;
}
namespace tabrune::order_sync {
class ClosedElsewhereNotes;
}
namespace tabrune::kitchen {
class PrintQueueManager;
}
namespace tabrune::till_sync {
class TillSyncService;
}

namespace tabrune {

class MenuListController;
class TableController;

namespace order_entry {
class OrderActionState;
struct OrderEntryServices;
}  // namespace order_entry

// The cart's ports as the start builds them, given to the cart at its construction: the tax
// split, the order sync and the kitchen tickets, the payment port (it clears `orderActions`' busy
// flag and opens the payment screens of `payments` behind the gate `gate` gives, none: no gate)
// and the LAN area's kitchen display link. Kitchen tickets go to `printQueue`, the start's print queue.
CartPorts cartPorts(order_entry::OrderActionState& orderActions, payment::PaymentController& payments,
                    std::function<cashup::CashUpPaymentGate*()> gate,
                    std::shared_ptr<cartport::KitchenDisplayPort> kitchenDisplay,
                    order_sync::ClosedElsewhereNotes& closedElsewhere, kitchen::PrintQueueManager& printQueue);
// Fills the till's functions of the order screen's services; the floors offered are those of
// `tables`.
void joinOrderScreens(order_entry::OrderEntryServices& services, TableController& tables);
// The services' functions, and the closed-elsewhere side (the register of the
// orders the screens on the navigation stack show, kept on every push, pop and replacement, and
// the check of `closedElsewhere` when an order screen comes on top), and the closing screen's
// order queued on `outbox`; idempotent.
void wireOrderScreens(order_entry::OrderEntryServices& services, TableController& tables,
                      order_sync::ClosedElsewhereNotes& closedElsewhere, order_sync::OrderSyncWorker& outbox);
// The notes of orders closed elsewhere as the start builds them: they ask the register which
// orders the screens show, and a note about one of them opens the closed-elsewhere dialog.
std::unique_ptr<order_sync::ClosedElsewhereNotes> makeClosedElsewhereNotes(std::function<MenuListController*()> currentCart = {});

// What the order outbox's worker asks of the order screens: the orders the screens on the
// navigation stack show (left to them), and the kitchen cancel of a cancelled order announced
// before its rows go, by the cart `currentCart` gives at that moment (the start's), with its
// finish told to the other tills through the sync service `tills` gives then (none: not told).
order_sync::OrderSyncWorker::Neighbours orderSyncWorkerNeighbours(std::function<MenuListController*()> currentCart = {},
                                                                  std::function<till_sync::TillSyncService*()> tills = {});

// After a line moved out of the open order: the source's kitchen displays hear of the void, the
// target's of its new line, the target is uploaded and the source syncs its voids (not awaited).
void followUpMovedLine(MenuListController& menu, QString sourceOrderId, QString targetOrderId, bool voidedInSource);
// How many of those follow-ups are still running.
int moveFollowUpsRunning();

}  // namespace tabrune
