// Cash rounding in whole minor units: the nearest 10 with a final 5 going down, what a cash
// tender charges and whether it clears the balance.
#include "features/settlement/cash_rounding.h"

#include <gtest/gtest.h>

#include <cmath>

using tabrune::settlement::CashRoundingService;
using tabrune::settlement::CashTenderPlan;

TEST(CashRounding, RoundsToTenWithFiveGoingDown)
{
    const std::vector<std::pair<qint64, qint64>> cases{{1231, 1230}, {1234, 1230}, {1235, 1230}, {1236, 1240},
                                                       {1239, 1240}, {1240, 1240}, {0, 0},       {5, 0},
                                                       {6, 10},      {-7, -7},     {95, 90},     {96, 100}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CashRoundingService::roundedCents(in), out) << in;
}

TEST(CashRounding, PlansWhatATenderChargesAndClears)
{
    struct Case {
        bool keep;
        qint64 balance, tender;
        CashTenderPlan plan;
    };
    const std::vector<Case> cases{
        {false, 1234, 2000, {1230, -4, true}},   // covers the balance: the balance is rounded
        {false, 1236, 1236, {1240, 4, true}},
        {false, 1235, 1235, {1230, -5, true}},   // a final 5 rounds down
        {false, 1230, 5000, {1230, 0, true}},    // the surplus is not charged
        {true, 5000, 1234, {1230, -4, false}},   // Split or Item part payment keeps its round-off
        {false, 5000, 1234, {1230, 0, false}},   // Partial: charged rounded, no round-off
        {false, 5000, 4, {0, 0, false}},         // worthless: the record refuses it
        {false, 5000, 5, {0, 0, false}},
        {false, 5000, 6, {10, 0, false}},
        {false, 0, 500, {500, 0, true}},         // nothing due: nothing rounded
        {false, -300, -20, {0, 0, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CashRoundingService::planCashTender(c.keep, c.balance, c.tender), c.plan)
            << c.keep << " " << c.balance << " " << c.tender;
}

TEST(CashRounding, ConvertsAmountsToMinorUnitsOnTheDecimalValue)
{
    EXPECT_EQ(CashRoundingService::toMinorUnits(12.345, 100), 1235);  // not 1234 from the binary value
    EXPECT_EQ(CashRoundingService::toMinorUnits(1.005, 100), 101);
    EXPECT_EQ(CashRoundingService::toMinorUnits(12.34, 0), 1234);     // a subdivision below 1 counts as 100
    EXPECT_EQ(CashRoundingService::toMinorUnits(std::nan(""), 100), 0);
    EXPECT_EQ(CashRoundingService::toMinorUnits(-2.5, 100), -250);
    EXPECT_EQ(CashRoundingService::toMinorUnits(7.5, 1000), 7500);
}
