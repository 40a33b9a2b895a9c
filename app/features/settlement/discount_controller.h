#pragma once
// Puts a coupon or a flat discount on the order the payment screen settles, and takes it off
// again, keeping three things in step: the payment state's discount fields (what the screen
// shows), the order's coupon columns and stored totals, and the discount's spread over the
// order's lines. Each write of the order lands in one transaction (the columns, the spread and
// the totals together) and is refused once the order has any settlement row; after each the
// amount due is computed again from the stored order, so a removal restores it exactly.
//
// Also builds the coupon panel's cards (every stored coupon judged against the order) and loads
// the complimentary heads. All messages go through the state's notice.

#include "core/database/db_value.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::settlement {

class DiscountController {
public:
    explicit DiscountController(payment::PaymentState& state) : pc_(state) {}

    // Applies `coupon` (a couponTable row). `adjusted`: the amount due no longer equals the
    // bill (a tip, a round-off): the saving is checked against the amount due and refused with
    // "Coupon is not applicable." when larger; otherwise a saving above the amount due takes
    // exactly what is left. Answers whether the coupon was stored.
    QCoro::Task<bool> applyCoupon(DbRow coupon, bool adjusted = false);
    QCoro::Task<bool> applyCoupon11(DbRow coupon) { return applyCoupon(std::move(coupon), true); }
    // Applies a flat discount of `amount` against `amountDue`. Answers whether it was stored.
    QCoro::Task<bool> applyDiscount(double amount, double amountDue);
    // Takes the coupon or discount off the order. `forceClear`: also a discount restored from
    // storage, refused after a settlement; `quickRevert`: in memory only, back to the amount due
    // before the coupon (the first step of applying another).
    QCoro::Task<bool> clearCoupon(bool forceClear = false, bool quickRevert = false);
    QCoro::Task<bool> removeCoupon1() { return clearCoupon(true, false); }
    QCoro::Task<bool> removeCoupon2() { return clearCoupon(false, true); }
    // Writes the order's coupon columns from the state (refused once the order has a
    // settlement: the state goes back to what the order stores), then reloads the cart and the
    // amount due. Answers whether it was stored.
    QCoro::Task<bool> updateCouponDetails(QString orderId);
    // The payment screen's removal of a discount or coupon ("… Discount Removed" /
    // "… Coupon Removed"); refused with "Cannot remove discount after payment has been made".
    QCoro::Task<bool> clearDiscountCoupon();
    // True, with "Discount already applied for this order!", when the stored order carries a
    // discount.
    QCoro::Task<bool> hasOrderDiscount(QString orderId);
    // Whether the order has any settlement row.
    QCoro::Task<bool> hasAnySettlement(QString orderId);
    // Copies the order's stored discount into the state (opening the payment screen).
    QCoro::Task<> restoreFromOrder(QString orderId);
    // Rebuilds `couponCards` and `availableCoupons`.
    QCoro::Task<> refreshCouponCards();
    // Loads `complementaryHeads`.
    QCoro::Task<> fetchHeads();

private:
    QString openOrderId() const;
    QCoro::Task<> recompute(QString orderId);
    QCoro::Task<> recomputeWithHeldDiscount(QString orderId);
    void clearFields();

    payment::PaymentState& pc_;
};

}  // namespace tabrune::settlement
