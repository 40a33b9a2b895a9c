#pragma once
// The delete-order confirmation of the order screen: "Delete this order?" in bold with an
// optional cancellation note ("Enter Cancellation Note (Optional)"), "Cancel" and "OK"; a tap
// outside or the back key closes it. On "OK" the tickets of orders that received moved lines
// print first, then the order is cancelled through the cart's order sync (status log
// "orderDelete" with the note, the order marked "CancelByPos" and uploaded, the order-deleted
// kitchen ticket, the outcome's toast), and the order screen gives way to the home screen.
// While the deletion runs both buttons are disabled, "OK" spins and the box cannot be closed; a
// failure says "Failed to delete order. Please try again." and leaves the box open.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tabrune {
class DialogRoute;
}

namespace tabrune::order_entry {

// Opens the confirmation over `screen` for `orderId` (nothing for an empty id).
DialogRoute* showDeleteOrderConfirmation(QWidget* screen, const QString& orderId);
// What "OK" of the box `route` runs; true when the order was deleted (the box then closes and
// the home screen follows).
QCoro::Task<bool> runOrderDeletion(QPointer<DialogRoute> route, QString orderId);

}  // namespace tabrune::order_entry
