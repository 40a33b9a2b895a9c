#pragma once
// The cart's sums (`CartTotalsService`) and the per-line amounts the item dialogs use
// (`CartMathService`). Both hold only their controller. Every sum is the order's one totals
// function (`money::orderTotalsOf`, domain/entities/money/order_totals.h) over the lines'
// stored amounts ("itemPrice", see cart_line.h), in whole cents, so a total stays exact to the
// cent however many lines the cart has.

#include "features/cart/cart_line.h"

#include <optional>

namespace tabrune {

class MenuListController;

// The sums of a list of cart lines; voided lines add nothing.
struct CartTotals {
    double itemTotal = 0.0;       // the lines' amounts before tax
    double surchargeTotal = 0.0;  // the lines' surcharges
    double taxTotal = 0.0;        // as given (the order's line taxes)
    double billTotal = 0.0;       // tax rounded to cents + item total + surcharge total

    bool operator==(const CartTotals&) const = default;
};

// Item and surcharge totals of `lines`, with the given tax total.
CartTotals computeCartTotals(const RowMaps& lines, double taxTotal);
// The bill of an order: the tax total rounded to cents, plus the item total, plus the surcharge.
double billTotalOf(double taxTotal, double itemTotal, double surchargeTotal);

class CartTotalsService {
public:
    explicit CartTotalsService(MenuListController& owner) : owner_(owner) {}
    // The item total of `cartItems`: the sum of the live lines' amounts.
    double getItemTotalCartAmount() const;
    // The same item total. (Both names stay for their callers; there is one definition.)
    double calculateItemTotalCartAmount() const;
    // The surcharge total of `cartItems`; also stored in `cartSurchargeTotal`.
    double calculateSurchargeAmount();
    // All sums of `cartItems` with `cartTaxTotal`; stores `billTotal`.
    CartTotals recompute();

private:
    MenuListController& owner_;
};

class CartMathService {
public:
    explicit CartMathService(MenuListController& owner) : owner_(owner) {}
    // The time-window surcharge of a line amount for `quantity` units (1 when none). The id of
    // the surcharge that applied goes into `holidaySurchargeId`; when none of the store's
    // surcharges applies any more the stored id is cleared, so a stale id is never uploaded.
    double calculateSurcharge(double amount, std::optional<qint64> quantity = std::nullopt);
    // Stores the amount in `amountWithSurchargeTax` and returns it unchanged.
    double calculateAmountWithSurchargeTax(double amount);
    // Adds the amount to `customizationPrice` (kept to the cent) and returns it unchanged.
    double assignAmountWithSurchargeTax(double amount);

private:
    MenuListController& owner_;
};

}  // namespace tabrune
