#pragma once
// What falls on the units ticked on the Items section: their price, and their share of their
// lines' tax and surcharge as the order stores them. The selection can change faster than the
// order is read: each recomputation takes a generation number, and only the one started last
// publishes its result.

#include <QCoro/QCoroTask>

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::settlement {

class PaymentCartTotalsService {
public:
    explicit PaymentCartTotalsService(payment::PaymentState& controller) : pc_(controller) {}

    // Sets the state's selected tax and surcharge (each 0 below a minor unit), unless a later
    // run started while this one read the order.
    QCoro::Task<> recomputeSelectedTaxAndSurcharge();
    // The price of the ticked units (their share of each live line's item price).
    double getItemTotalCartAmount() const;

private:
    payment::PaymentState& pc_;
    int generation_ = 0;
};

}  // namespace tabrune::settlement
