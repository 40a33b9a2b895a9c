#pragma once
// The delete-order confirmation, one box for every screen that offers the deletion (the order
// screen, the home screen's order cards and the phone's order panel): its title in bold with an
// optional cancellation note ("Enter Cancellation Note (Optional)"), "Cancel" and "OK"; a tap
// outside or the back key closes it. On "OK" the tickets of orders that received moved lines
// print first, then the order is cancelled through the cart's order sync (status log
// "orderDelete" with the note, the order marked "CancelByPos" and uploaded, the order-deleted
// kitchen ticket, the outcome's toast). The order screen then gives way to the home screen; the
// home screen takes the order off its list at once and reads its lists again afterwards.
// While the deletion runs both buttons are disabled, "OK" spins and the box cannot be closed; a
// failure says "Failed to delete order. Please try again." and leaves the box open.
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
    // The home screen's tables: the order leaves their open-order list as soon as "OK" is tapped.
    TableController* removeFromList = nullptr;
    // Runs once after a deletion that ran (deleted or not), after the box has gone. Empty: the
    // order screen gives way to the home screen after a successful deletion.
    std::function<void(bool deleted)> afterDelete;
};

// Whether the signed-in employee may delete orders (fail closed).
bool mayDeleteOrders();
// The refusal shown to staff without the right.
QString deleteRefusedText();

// Opens the confirmation over `screen` for `orderId` (nothing for an empty id, nor without the
// delete-order right: the refusal is shown instead); the note is typed into `cart`'s cancel note.
DialogRoute* showDeleteOrderConfirmation(QWidget* screen, MenuListController& cart, const QString& orderId,
                                         DeleteOrderOptions options = {});
// What "OK" of the box `route` runs, through `cart`'s order sync; true when the order was deleted
// (the box then closes and the home screen follows). Refuses without the delete-order right.
QCoro::Task<bool> runOrderDeletion(QPointer<DialogRoute> route, MenuListController* cart, QString orderId,
                                   DeleteOrderOptions options = {});

}  // namespace tabrune::order_entry
