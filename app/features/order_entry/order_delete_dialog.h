#pragma once
// The delete-order confirmation of the order screen: the screens kit's "Delete Order" box with
// its optional cancellation note, "Cancel" and "OK". On "OK" the tickets of orders that received
// moved lines print first, then the order is cancelled (status log "orderDelete" with the note,
// then the cancel through the cart's order sync: the order-deleted kitchen ticket, the order
// marked cancelled and uploaded), and the order screen gives way to the home screen. While the
// deletion runs both buttons are disabled; a failure says "Failed to delete order. Please try
// again." and leaves the box open.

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
