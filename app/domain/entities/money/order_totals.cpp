/*
 * Both cent forms run through the unit-taking loop with `amountCents` as the conversion, so the
 * adding rule exists once.
 */
#include "domain/entities/money/order_totals.h"

#include "domain/entities/money/decimal_rounding.h"

namespace tabrune::money {

qint64 amountCents(double amount) { return scaled(amount, 100, Rounding::decimal); }

OrderTotals orderTotalsIn(const std::vector<LineAmounts>& lines, const ToUnits& units)
{
    OrderTotals totals;
    for (const LineAmounts& line : lines) {
        if (line.voided)
            continue;
        // Converted before adding: three lines of 0.335 give 34 + 34 + 34 = 102, where 1.005
        // converted once gives 101.
        totals.itemCents += units(line.amount);
        totals.surchargeCents += units(line.surcharge);
        totals.taxCents += units(line.tax);
    }
    return totals;
}

OrderTotals orderTotalsIn(const std::vector<LineAmounts>& lines, double taxTotal, const ToUnits& units)
{
    OrderTotals totals = orderTotalsIn(lines, units);
    // Replaces the tax summed from the lines, so line taxes that are set don't count twice.
    totals.taxCents = units(taxTotal);
    return totals;
}

OrderTotals orderTotalsOf(const std::vector<LineAmounts>& lines) { return orderTotalsIn(lines, amountCents); }

OrderTotals orderTotalsOf(const std::vector<LineAmounts>& lines, double taxTotal)
{
    return orderTotalsIn(lines, taxTotal, amountCents);
}

}  // namespace tabrune::money
