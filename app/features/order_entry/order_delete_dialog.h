#pragma once
// The delete-order confirmation, one box for every screen that offers the deletion (the order
// screen, the home screen's order cards and the phone's order panel): its title in bold with an
// optional cancellation note ("Enter Cancellation Note (Optional)"), "Cancel" and "OK"; a tap
// outside or the back key closes it. On "OK" the caller's confirmed step runs first (the order
// screen prints the tickets of orders that received moved lines), then the order is cancelled
// through the cart's order sync (status log "orderDelete" with the note, the order-deleted kitchen
// ticket, the order marked "CancelByPos" and uploaded, the outcome's toast). The order screen then
// gives way to the home screen; the home screen takes the order off its list at once and reads
// its lists again afterwards. While the deletion runs both buttons are disabled, "OK" spins and
// the box cannot be closed; a failure says "Failed to delete order. Please try again." and leaves
// the box open, an unexpected error "An error occurred. Please try again.".
//
// Deleting needs the signed-in employee's delete-order right: without it (or with nobody signed
// in) no box opens and "OK" deletes nothing.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tabrune {
class DialogRoute;
class MenuListController;
class TableController;
}

namespace tabrune::order_entry {

struct DeleteOrderOptions {
    QString title = QStringLiteral("Delete this order?");
    // The till's titled question (false: the phone's common "Delete Order" box); the debug trail
    // says which one opened.
    bool titled = true;
    // The home screen's tables: the order leaves their open-order list as soon as "OK" is tapped.
    TableController* removeFromList = nullptr;
    // Runs once "OK" was tapped, before the deletion; its failure does not stop the deletion.
    std::function<QCoro::Task<>()> onConfirmed;
    // Runs once after a deletion that ran (deleted or not), after the box has gone. Empty: the
    // order screen gives way to the home screen after a successful deletion.
    std::function<void(bool deleted)> afterDelete;

    // The order screen's: the tickets of the orders that took lines moved out of the open order
    // print before it goes.
    static DeleteOrderOptions forOrderScreen(MenuListController& cart);
};

// Whether the signed-in employee may delete orders.
bool mayDeleteOrders();
// The refusal shown to staff without the right.
QString deleteRefusedText();

class OrderDeleteService {
public:
    // Opens the confirmation over `screen` for `orderId` (nothing for an empty id, nor without the
    // delete-order right: the refusal is shown instead); the note is typed into `cart`'s cancel note.
    static DialogRoute* showDeleteConfirmation(QWidget* screen, MenuListController& cart, const QString& orderId,
                                               DeleteOrderOptions options = {});
    // What "OK" of the box `route` runs; true when the order was deleted (the box then closes and
    // the home screen follows). Refuses without the delete-order right.
    static QCoro::Task<bool> onYes(QPointer<DialogRoute> route, MenuListController* cart, QString orderId,
                                   DeleteOrderOptions options = {});
    // The deletion itself, through `cart`'s order sync: the status log with the note, the
    // order-deleted kitchen ticket (`printDeletedKot`), the close as "CancelByPos" and, with
    // `showToast`, the outcome's toast. True when the order was closed.
    static QCoro::Task<bool> deleteOrder(MenuListController& cart, QString orderId, QString cancelNote = {},
                                         bool printDeletedKot = true, bool showToast = true);
};

}  // namespace tabrune::order_entry
