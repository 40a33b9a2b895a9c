#pragma once
// The joining of the order screens to the areas around them, done once at start-up by the
// entry: the cart's neighbours (tax split, order sync, kitchen tickets, payment), the order
// screen's hooks (item, edit, move, misc and tab dialogs, the customer dialog, save and pay,
// the close routine with the outbox, the delete-order confirmation, the floors), what the
// move dialog does after a line moved, and which orders the open screens show (the outbox
// leaves them alone; the closed-elsewhere dialog opens only for them).
//
// Two joins are left to other areas, each a named slot here:
//   - the payment screen: `OrderScreenWiring::openPaymentScreen` (order id, undo-settlement
//     flag); while it is empty, Pay ends after the kitchen ticket and the upload with the
//     toast "Payment is not available on this till yet".
//   - the kitchen display link: `CartPorts.kitchenDisplay`, set by the LAN area's own block.

#include <QString>

#include <functional>

namespace tabrune::payment {
class PaymentController;
}

namespace tabrune {

class MenuListController;

struct OrderScreenWiring {
    // Opens the payment screen of the order (filled by the payment area).
    std::function<void(const QString& orderId, const QString& undoSettlement)> openPaymentScreen;
    // Follow-ups of moved lines (kitchen displays, uploads) still running.
    int moveFollowUpsRunning = 0;

    static OrderScreenWiring& instance();
};

// Sets the cart's ports on `controller` where they are still empty (the kitchen display port
// is left as it is).
void wireCartPorts(MenuListController& controller, payment::PaymentController& payments);
// Fills the order-entry hooks, the move follow-up and the closed-elsewhere side (the register
// of the orders the screens on the navigation stack show, kept on every push, pop and
// replacement, and the dialog); idempotent.
void wireOrderScreens(payment::PaymentController& payments);

}  // namespace tabrune
