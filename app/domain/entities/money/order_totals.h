#pragma once
// The one home of an order's totals. Every place that sums an order (the cart's footer, the
// stored order row, the bill) adds its live lines through `orderTotalsOf`: each line's amount
// before tax ("itemPrice", its whole quantity), its surcharge and its tax rows, each taken in
// whole cents (ties away from zero, on the decimal the double stands for), so a total stays
// exact to the cent however many lines the order has. The bill is the three sums together.
// A document in another minor unit (the upload in the currency's subdivision, the order detail)
// adds its lines by the same rule through `orderTotalsIn`, with its own conversion of an amount.

#include <QtGlobal>

#include <functional>
#include <vector>

namespace tabrune::money {

// What one line adds to its order.
struct LineAmounts {
    double amount = 0.0;     // before tax, all units
    double surcharge = 0.0;  // the line's surcharge, all units
    double tax = 0.0;        // the sum of the line's tax rows
    bool voided = false;     // a voided line adds nothing
};

// Whole cents, or the whole units `orderTotalsIn` was given (the double forms assume cents).
struct OrderTotals {
    qint64 itemCents = 0;
    qint64 surchargeCents = 0;
    qint64 taxCents = 0;

    qint64 billCents() const { return itemCents + surchargeCents + taxCents; }
    double itemTotal() const { return static_cast<double>(itemCents) / 100.0; }
    double surchargeTotal() const { return static_cast<double>(surchargeCents) / 100.0; }
    double taxTotal() const { return static_cast<double>(taxCents) / 100.0; }
    double billTotal() const { return static_cast<double>(billCents()) / 100.0; }

    bool operator==(const OrderTotals&) const = default;
};

// Whole cents of an amount (ties away from zero, on the decimal the double stands for).
qint64 amountCents(double amount);

// The totals of an order's lines; voided lines add nothing.
OrderTotals orderTotalsOf(const std::vector<LineAmounts>& lines);

// The totals of lines whose tax is known only as the order's sum (`taxTotal`, taken to the cent).
OrderTotals orderTotalsOf(const std::vector<LineAmounts>& lines, double taxTotal);

// An amount in whole minor units of a document's currency.
using ToUnits = std::function<qint64(double)>;

// The same two sums in the units `units` takes each amount to: each live line's amount,
// surcharge and tax (or, with `taxTotal`, the order's tax sum) converted on its own and added.
OrderTotals orderTotalsIn(const std::vector<LineAmounts>& lines, const ToUnits& units);
OrderTotals orderTotalsIn(const std::vector<LineAmounts>& lines, double taxTotal, const ToUnits& units);

}  // namespace tabrune::money
