#pragma once
// Removes the orders that were started but never placed (no placed line, no payment, never seen
// by the back office), so their tables stop counting as occupied: at start, before the first
// screen (after a till that failed mid-order), and when the till's window closes, as leaving the
// order screen drops a never-placed order.

#include <QCoro/QCoroTask>

namespace tabrune::order_sync {

class NeverPlacedOrderSweep {
public:
    // The number of never-placed orders removed (0 after an error, which is reported).
    static QCoro::Task<int> run();
    // The same removal when the window closes. Not awaited: its one transaction is queued on the
    // database worker at once and runs while the process ends; should the process end before it
    // commits, nothing of it is kept and the sweep at the next start removes the orders.
    static void runAtClose();
};

}  // namespace tabrune::order_sync
