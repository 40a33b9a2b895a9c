#pragma once
// At start, before the first screen: removes the orders that were started but never placed (no
// placed line, no payment, never seen by the back office), so their tables stop counting as
// occupied after the till was closed or failed mid-order.

#include <QCoro/QCoroTask>

namespace tabrune::order_sync {

class NeverPlacedOrderSweep {
public:
    // The number of never-placed orders found (0 after an error, which is reported).
    static QCoro::Task<int> run();
};

}  // namespace tabrune::order_sync
