#pragma once
// Spreads an order's discount over its lines (`OrderItemTable.itemDiscount`) and, inside each
// line, over the line's tax rows (`ItemTaxTable.taxDiscountAmount`), so the bill, the cart and
// the order upload can show the discount per line and per tax. Lines weigh by their amount
// ("itemPrice", the amount of the whole quantity); the last line in scope takes what is left, so the shares add up to
// the discount exactly. A spread is one transaction.

#include "core/database/database_helper.h"
#include "data/repositories/order_store_support.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tabrune::data {

// Which lines an order's coupon applies to.
enum class CouponScope { wholeBill, items, categories, unsupported };

class DiscountDistributionRepository {
public:
    explicit DiscountDistributionRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Writes each line's share of `totalDiscount` and the shares of its taxes. With a coupon for
    // items or categories only the eligible lines take part (all lines when none is eligible).
    // A discount of 0 or below writes 0 on the lines and clears their tax discounts.
    QCoro::Task<DbStatus> distributeDiscountToItems(QString orderId, double totalDiscount);
    // `itemDiscount` = 0 on every line of the order (voided ones too) and 0.0 on their taxes.
    QCoro::Task<DbStatus> clearItemDiscounts(QString orderId);
    // True when a line that is not voided holds a share above 0.
    QCoro::Task<DbResult<bool>> hasStoredItemDiscounts(QString orderId);
    // The coupon view of the order's lines that are not voided: itemId, itemUuid,
    // itemTotalPrice, parentCategoryId and subCategoryId (missing categories from the menu item).
    QCoro::Task<DbResult<DbRows>> orderItemsForCoupon(QString orderId);
    // The coupon row the order names, or none.
    QCoro::Task<DbResult<std::optional<DbRow>>> couponForOrder(QString orderId);

    // `total` split by `weights` (each share rounded to cents, the last taking the rest, no
    // share below 0 or pushing the sum past the total). Weights must sum above 0.
    static std::vector<double> splitByWeight(const std::vector<double>& weights, double total);

    // The coupon rules the spread needs: the scope a coupon row gives, and whether a line row
    // (itemUuid, parentCategoryId, subCategoryId) falls under it.
    static CouponScope couponScope(const DbRow& coupon);
    static bool isItemEligible(const DbRow& coupon, const DbRow& line);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
