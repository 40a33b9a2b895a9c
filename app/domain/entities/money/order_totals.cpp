#include "domain/entities/money/order_totals.h"

#include "domain/entities/money/decimal_rounding.h"

namespace tabrune::money {

qint64 amountCents(double amount) { return scaled(amount, 100, Rounding::decimal); }

OrderTotals orderTotalsOf(const std::vector<LineAmounts>& lines)
{
    OrderTotals totals;
    for (const LineAmounts& line : lines) {
        if (line.voided)
            continue;
        totals.itemCents += amountCents(line.amount);
        totals.surchargeCents += amountCents(line.surcharge);
        totals.taxCents += amountCents(line.tax);
    }
    return totals;
}

OrderTotals orderTotalsOf(const std::vector<LineAmounts>& lines, double taxTotal)
{
    OrderTotals totals = orderTotalsOf(lines);
    totals.taxCents = amountCents(taxTotal);
    return totals;
}

}  // namespace tabrune::money
