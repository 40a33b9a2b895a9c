/*
 * Checks that each line amount becomes whole minor units before anything is added, so three lines
 * of 0.1 give exactly 30 cents. The cases go through orderTotalsOf, first with tax taken from the
 * lines and then with one tax sum for the order, and through orderTotalsIn, where the caller
 * supplies the conversion.
 */
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/money/order_totals.h"

#include <gtest/gtest.h>

#include <vector>

namespace order_totals_test {

using namespace tabrune::money;

TEST(OrderTotals, EachLineCountsInWholeCentsAndVoidsAddNothing)
{
    struct Case {
        const char* name;
        std::vector<LineAmounts> lines;
        OrderTotals expected;
    };
    const Case cases[] = {
        {"no lines", {}, {0, 0, 0}},
        {"three times ten cents", {{0.1, 0, 0, false}, {0.1, 0, 0, false}, {0.1, 0, 0, false}}, {30, 0, 0}},
        {"ties away from zero on the decimal", {{1.005, 0.015, 0.125, false}}, {101, 2, 13}},
        {"a voided line", {{10.0, 1.0, 1.0, false}, {50.0, 5.0, 5.0, true}}, {1000, 100, 100}},
        {"a refund line", {{-2.5, 0, -0.25, false}, {5.0, 0, 0.5, false}}, {250, 0, 25}},
    };
    for (const Case& c : cases) {
        const OrderTotals totals = orderTotalsOf(c.lines);
        EXPECT_EQ(totals, c.expected) << c.name;
        EXPECT_EQ(totals.billCents(), c.expected.itemCents + c.expected.surchargeCents + c.expected.taxCents) << c.name;
    }
}

TEST(OrderTotals, AnOrdersTaxSumIsTakenToTheCent)
{
    // The given tax sum 3.724 replaces the line taxes of 99 and becomes 372, so the bill is 3718 +
    // 372 + 50 = 4140 cents.
    const OrderTotals totals = orderTotalsOf({{24.5, 0, 99, false}, {12.68, 0.5, 99, false}}, 3.724);
    EXPECT_EQ(totals.itemCents, 3718);
    EXPECT_EQ(totals.taxCents, 372);
    EXPECT_EQ(totals.surchargeCents, 50);
    EXPECT_DOUBLE_EQ(totals.billTotal(), 41.40);
}

// A document in another minor unit adds its lines by the same rule, each amount converted by its
// own conversion: mills here, and the tax as the order's sum.
TEST(OrderTotals, AnotherMinorUnitAddsEachLineInItsOwnUnits)
{
    const auto mills = [](double amount) { return scaled(amount, 1000, Rounding::decimal); };
    // In mills 1.2345 becomes 1235 and 0.0105 becomes 11, both ties going away from zero; the
    // voided third line adds nothing.
    const std::vector<LineAmounts> lines{{1.2345, 0.0105, 0.5, false}, {2.0, 0.0, 0.25, false}, {9.0, 1.0, 1.0, true}};
    EXPECT_EQ(orderTotalsIn(lines, mills), (OrderTotals{3235, 11, 750}));
    EXPECT_EQ(orderTotalsIn(lines, 0.7504, mills).taxCents, 750);
}

}  // namespace order_totals_test
