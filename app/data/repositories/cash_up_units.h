#pragma once
// The cash-up's one rule for minor and major units of the currency: the back office's day
// records carry whole minor units, the local day rows hold major units. For the day's figures a
// subdivision of 0, a negative one or none at all counts as 100; the closing's round-off and the
// "Other" tenders read a subdivision of 0 as a currency without minor units (factor 1), as the
// closing wizard reads their amounts. Every conversion goes through the money helper (ties away
// from zero on the decimal the amount stands for).

#include "domain/entities/money/decimal_rounding.h"

#include <cmath>
#include <optional>

namespace tabrune::cashup_units {

inline int subdivision(std::optional<int> s)
{
    return s && *s > 0 ? *s : 100;
}

// The factor of the closing's round-off and of the "Other" tenders: 0 (no minor units) and
// below count as 1, none (the currency not loaded yet) as 100.
inline int unitFactor(std::optional<int> s)
{
    if (!s)
        return 100;
    return *s > 0 ? *s : 1;
}

// The decimals a major amount of this subdivision needs (100 → 2, 1000 → 3, 1 → 0).
inline int places(int s)
{
    int p = 0;
    for (qint64 unit = 1; unit < s && p < 6; unit *= 10)
        ++p;
    return p;
}

// Minor units → major units, rounded to the subdivision's decimals.
inline double toMajor(double minor, std::optional<int> s)
{
    if (!std::isfinite(minor))
        return 0.0;
    const int sub = subdivision(s);
    return money::rounded(minor / sub, places(sub), money::Rounding::decimal);
}

// Major units → whole minor units.
inline qint64 toMinor(double major, std::optional<int> s)
{
    return money::scaled(major, subdivision(s), money::Rounding::decimal);
}

// Major units → minor units with their fraction kept (to a millionth of a minor unit), worked on
// the decimal the amount stands for: 0.29 at 100 gives 29, where the double product gives
// 28.999999999999996 and a cut of it a cent less.
inline double exactMinor(double major, int s)
{
    constexpr qint64 kFraction = 1'000'000;
    return double(money::scaled(major, qint64(s) * kFraction, money::Rounding::decimal)) / double(kFraction);
}

// An amount in major units as the till sends it: rounded to the currency's decimals, so a sum of
// doubles (164.07999999999998) goes as the amount it stands for (164.08).
inline double onWire(double major, std::optional<int> s)
{
    return money::rounded(major, places(subdivision(s)), money::Rounding::decimal);
}

// An amount in major units rounded to two decimals (tips, round-off).
inline double cents(double major)
{
    return money::rounded(major, 2, money::Rounding::decimal);
}

// The back office's round-off of a closed day (minor units) in major units, to the cent.
inline double closingRoundOff(double minor, std::optional<int> s)
{
    return cents(minor / unitFactor(s));
}

}  // namespace tabrune::cashup_units
