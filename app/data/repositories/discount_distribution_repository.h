#pragma once
// Spreads an order's discount over its lines (`OrderItemTable.itemDiscount`) and, inside each
// line, over the line's tax rows (`ItemTaxTable.taxDiscountAmount`), so the bill, the cart and
// the order upload can show the discount per line and per tax. Lines weigh by their amount
// ("itemPrice", the amount of the whole quantity); the last line in scope takes what is left, so the shares add up to
// the discount exactly. A spread is one transaction.

#include "core/database/database_helper.h"
#include "data/repositories/order_store_support.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QStringList>

#include <optional>

namespace tabrune::data {

// The coupon columns of an order: what is taken off the bill and why.
struct OrderDiscount {
    QString couponCodeUuid;  // empty for a flat discount
    QString couponCode;
    QString discountType;    // "PercentageDiscount" or "FlatDiscount"; empty for none
    double discountValue = 0.0;
    double amount = 0.0;     // couponDiscountAmount, currency units
};

enum class DiscountWrite {
    stored,
    settled,  // the order has a settlement row: its discount can no longer change
    missing,  // no such order
};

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

    // Puts `discount` on the order in one transaction: its coupon columns and modifiedAt
    // (`nowMs`), each line's share and its taxes' shares, and the order's stored totals. Refused
    // (nothing written) once the order has any settlement row.
    QCoro::Task<DbResult<DiscountWrite>> storeOrderDiscount(QString orderId, OrderDiscount discount, qint64 nowMs);
    // Takes the discount off in one transaction: empty coupon columns, no line or tax shares, the
    // totals as they were before any discount. Refused once the order has any settlement row.
    QCoro::Task<DbResult<DiscountWrite>> clearOrderDiscount(QString orderId, qint64 nowMs);
    // The order's stored coupon columns; none when there is no such order.
    QCoro::Task<DbResult<std::optional<OrderDiscount>>> orderDiscount(QString orderId);
    // Whether the order has any settlement row, whatever its status.
    QCoro::Task<DbResult<bool>> hasAnySettlement(QString orderId);
    // The order's stored couponDiscountAmount (0 when none or no such order).
    QCoro::Task<DbResult<double>> storedDiscount(QString orderId);
    // The order's stored type (empty when none).
    QCoro::Task<DbResult<QString>> orderType(QString orderId);
    // Every coupon of the restaurant.
    QCoro::Task<DbResult<DbRows>> allCoupons();
    // Titles of the given category and item uuids; a category's title wins over an item's.
    QCoro::Task<DbResult<QHash<QString, QString>>> scopeNames(QStringList uuids);
    // The complimentary heads (columnKey, columnValue, columnLabel) in table order.
    QCoro::Task<DbResult<DbRows>> complementaryHeads();
    // The names of the store's payment types (the "Other" tender's choices), in table order;
    // a row without a name is left out.
    QCoro::Task<DbResult<QStringList>> paymentTypeLabels();

    // `total` split by `weights` (each share rounded to cents, the last taking the rest, no
    // share below 0 or pushing the sum past the total). Weights must sum above 0.
    static std::vector<double> splitByWeight(const std::vector<double>& weights, double total);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
