#pragma once
// The amount still due on an order, computed from its stored rows: the live lines' bill, less
// what the paid settlement rows cover and the stored discount, plus the cash round-off and the
// tip. Publishes the payment summary with it.

#include <QCoro/QCoroTask>
#include <QString>

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::settlement {

struct OrderPayState;

class RemainingAmountService {
public:
    explicit RemainingAmountService(payment::PaymentState& controller) : pc_(controller) {}

    // Sets the controller's remaining amount, round-off, tip (only when something was paid),
    // discount and summary. False when the order could not be read (reported).
    QCoro::Task<bool> getRemainingAmount(QString orderId);
    // Replaces the summary only; the balance is the controller's current remaining amount.
    QCoro::Task<> refreshPaymentSummary(QString orderId);
    // The same from the order's state as a tender's transaction read it (no read of its own).
    void publishSummary(const QString& orderId, const OrderPayState& state);

private:
    payment::PaymentState& pc_;
};

}  // namespace tabrune::settlement
