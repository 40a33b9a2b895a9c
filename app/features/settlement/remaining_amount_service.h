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

// What a recomputation does besides setting the amount due and the summary.
struct RemainingAmountFlags {
    // Afterwards the keypad amount is applied as a flat discount against the new amount due.
    bool applyCalcAmountAsFlatDiscount = false;
    // The keypad text is emptied first.
    bool clearCalcInput = false;
    // The discount the payment state holds (not yet stored on the order) is taken off as well.
    bool subtractCouponDiscountFromRemaining = false;
};

class RemainingAmountService {
public:
    explicit RemainingAmountService(payment::PaymentState& controller) : pc_(controller) {}

    // Sets the controller's remaining amount, round-off, tip (only when something was paid) and
    // summary; `stampDiscountToObs`: the state's discount amount becomes the stored one. False
    // when the order could not be read (reported).
    QCoro::Task<bool> getRemainingAmount(QString orderId, bool stampDiscountToObs = true,
                                         RemainingAmountFlags flags = RemainingAmountFlags());
    // The amount due again with the keypad text emptied, then the keypad amount applied as a
    // flat discount (the discount panel's apply).
    QCoro::Task<bool> getRemainingAmount1(QString orderId);
    // The amount due again less the discount the state holds (the order screen's pay and save,
    // a refused coupon while a discount is shown).
    QCoro::Task<bool> getRemainingAmount2(QString orderId);
    // Replaces the summary only; the balance is the controller's current remaining amount.
    QCoro::Task<> refreshPaymentSummary(QString orderId);
    // The same from the order's state as a tender's transaction read it (no read of its own).
    void publishSummary(const QString& orderId, const OrderPayState& state);

private:
    payment::PaymentState& pc_;
};

}  // namespace tabrune::settlement
