/*
 * Pure integer arithmetic on minor units: amounts are converted once by toMinorUnits, and the plan
 * is then worked out without doubles.
 */
#include "features/settlement/cash_rounding.h"

#include "domain/entities/money/decimal_rounding.h"

#include <cmath>

namespace tabrune::settlement {

qint64 CashRoundingService::roundedCents(qint64 a)
{
    if (a <= 0)
        return a;
    const qint64 r = a % 10;
    if (r == 0)
        return a;
    // 1235 has r = 5 and becomes 1230; 1236 has r = 6 and becomes 1240.
    return r <= 5 ? a - r : a + (10 - r);
}

CashTenderPlan CashRoundingService::planCashTender(bool keepRoundOff, qint64 balance, qint64 tender)
{
    // Nothing is due, so the tender is charged unrounded and a negative one counts as 0.
    if (balance <= 0)
        return {tender < 0 ? 0 : tender, 0, true};
    if (tender < balance) {
        // With 1000 due, a tender of 333 charges 330; the round-off is -3 when kept, otherwise 0.
        const qint64 charged = roundedCents(tender);
        return {charged, keepRoundOff ? charged - tender : 0, false};
    }
    // The balance is rounded, not the tender: 1236 due and 2000 given charges 1240 with a
    // round-off of 4, whatever keepRoundOff says.
    const qint64 charged = roundedCents(balance);
    return {charged, charged - balance, true};
}

qint64 CashRoundingService::toMinorUnits(double amount, int subdivision)
{
    if (!std::isfinite(amount) || amount == 0.0)
        return 0;
    return money::scaled(amount, safeSubdivision(subdivision), money::Rounding::decimal);
}

}  // namespace tabrune::settlement
