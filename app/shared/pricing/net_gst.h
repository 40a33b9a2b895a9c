#pragma once
// How much goods-and-services tax an order's payable amount contains once discounts are taken
// off, how much tax a tip contains or must carry, and the two-decimal rounding of these figures.
// Money is in currency units; rates are percentages (15 means 15 %). Pure functions.

#include "core/database/db_value.h"

#include <optional>
#include <vector>

namespace tabrune {

struct NetGst {
    // Two decimals, halves away from zero, with a tiny nudge so that decimal halves stored
    // slightly low by a double still round up (1.005 gives 1.01); not-a-number gives 0.
    static double round2(double x);

    // The net tax of what the customer pays for goods and surcharge, at the order's effective
    // rate, plus the tax contained in the tip.
    static double compute(double accountDiscount, double itemsTotalWithTax, double discount, double itemsTotalBeforeTax,
                          double surchargeTotal, double taxTotal, double tipAmount = 0.0,
                          std::optional<double> tipPercentage = std::nullopt);

    static double tipGst(std::optional<double> rate, double tipWithTax);
    static double tipEnteredOf(std::optional<double> rate, double tipWithTax);
    static double tipWithGst(std::optional<double> rate, double tipBeforeTax);

    // The sum of the positive `accountDiscountAmount` values of settlement rows.
    static double accountDiscountOf(const std::vector<DbRow>& settlements);
};

}  // namespace tabrune
