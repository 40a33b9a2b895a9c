#pragma once
// Cash is taken in steps of 10 minor units. This decides, in whole minor units, what a cash
// tender charges, how much it moves the order's cash round-off and whether it clears the balance.
// Every money value here is an integer of minor units; amounts in currency units are turned into
// minor units with the money helper (ties away from zero on the decimal the double stands for).

#include <QtGlobal>

namespace tabrune::settlement {

struct CashTenderPlan {
    qint64 charged = 0;   // minor units the tender charges
    qint64 roundOff = 0;  // minor units the rounding adds to the order (negative: rounded down)
    bool clears = false;  // the tender covers the balance

    friend bool operator==(const CashTenderPlan&, const CashTenderPlan&) = default;
};

class CashRoundingService {
public:
    // To the nearest 10: a last digit of 1 to 5 rounds down, 6 to 9 up. Zero and negative
    // values come back unchanged.
    static qint64 roundedCents(qint64 minorUnits);

    // `keepRoundOff`: a part payment keeps its rounding difference in the order's round-off
    // (the Split and Item sections). `balance` and `tender` in minor units.
    static CashTenderPlan planCashTender(bool keepRoundOff, qint64 balance, qint64 tender);

    // Minor units per currency unit; anything below 1 counts as 100.
    static int safeSubdivision(int subdivision) { return subdivision < 1 ? 100 : subdivision; }
    // `amount` in currency units as whole minor units (0 for a value that is not finite).
    static qint64 toMinorUnits(double amount, int subdivision);
    // Minor units back to currency units.
    static double toUnits(qint64 minorUnits, int subdivision)
    {
        return static_cast<double>(minorUnits) / safeSubdivision(subdivision);
    }
};

}  // namespace tabrune::settlement
