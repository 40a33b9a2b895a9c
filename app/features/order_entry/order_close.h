#pragma once
// The close routine of the till's order screen after its own checks: the clean-up of the
// order (unplaced lines removed, a never-placed order dropped), the tickets of orders that took
// moved lines and of voids, the void sync (only after a placed line was voided on this visit),
// and the order handed to the outbox. False when the screen stays: every line left is voided
// and the delete-order confirmation takes over.

#include "features/order_entry/order_entry_services.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace tabrune::order_entry {

QCoro::Task<bool> closeOrderRoutine(QWidget* screen, OrderEntryServices* services);

}  // namespace tabrune::order_entry
