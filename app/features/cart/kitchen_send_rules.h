#pragma once
// When the open order's new lines go to the kitchen by themselves, and what the kitchen display
// send log is told of a send that did not happen: shared by the order's placement and the cart's
// order actions, so both decide and log alike.

#include "features/cart/cart_line.h"
#include "features/cart/order_ports.h"

namespace tabrune {
class MenuListController;
}

namespace tabrune::kitchensend {

// Kitchen tickets are on and print by themselves.
bool autoKotOn(const MenuListController& cart);
// Logs the send of `items` as not made, with its reason (nothing without a kitchen display port).
void recordNotSent(MenuListController& cart, cartport::KdsLogAction action, cartport::KdsLogMessage message,
                   const QString& orderId, cartport::KdsLogReason reason, RowMaps items, QString detail = {});
// The cart lines the send log lists: the lines not yet sent to the displays, and the voided
// ones (a void the kitchen must still hear of).
RowMaps unsentLines(const RowMaps& lines);

}  // namespace tabrune::kitchensend
