// The net tax of an order and the tax of a tip.
#include "shared/pricing/net_gst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tabrune::DbRow;
using tabrune::DbValue;
using tabrune::NetGst;

TEST(NetGst, Round2PushesDecimalHalvesUp)
{
    struct Case { double in; double out; };
    for (const Case& c : {Case{1.005, 1.01}, Case{2.675, 2.68}, Case{-0.005, 0.0}, Case{12.344, 12.34},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0.0}, Case{INFINITY, 0.0}})
        EXPECT_DOUBLE_EQ(NetGst::round2(c.in), c.out) << c.in;
    EXPECT_FALSE(std::signbit(NetGst::round2(-0.001)));
}

TEST(NetGst, ComputeTakesDiscountsOffAtTheEffectiveRate)
{
    struct Case { double account, withTax, discount, beforeTax, surcharge, tax, tip; std::optional<double> rate; double out; };
    const Case cases[] = {
        {0, 115, 10, 100, 0, 15, 0, std::nullopt, 13.70},
        {0, 115, 10, 100, 0, 15, 11.50, 15.0, 15.20},
        {5, 115, 0, 100, 2, 15, 0, std::nullopt, 14.61},
        {0, 115, 500, 100, 0, 15, 0, std::nullopt, 0.0},     // discount larger than the order
        {0, 115, 500, 100, 0, 15, 11.50, 15.0, 1.50},        // ... leaves only the tip's tax
        {0, 100, 0, 100, 0, 0, 11.50, 15.0, 1.50},           // untaxed lines
        {0, 15, 0, 0, 0, 15, 0, std::nullopt, 0.0},           // net items 0: the rate is 0
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NetGst::compute(c.account, c.withTax, c.discount, c.beforeTax, c.surcharge, c.tax, c.tip, c.rate), c.out)
            << c.withTax << " " << c.discount << " " << c.account;
}

TEST(NetGst, TipsGainAndLoseTheirTax)
{
    EXPECT_DOUBLE_EQ(NetGst::tipWithGst(15.0, 10.0), 11.50);
    EXPECT_DOUBLE_EQ(NetGst::tipEnteredOf(15.0, 11.50), 10.00);
    EXPECT_DOUBLE_EQ(NetGst::tipWithGst(15.0, 10.01), 11.51);
    EXPECT_DOUBLE_EQ(NetGst::tipEnteredOf(15.0, 11.51), 10.01);
    EXPECT_DOUBLE_EQ(NetGst::tipGst(15.0, 11.50), 1.50);
    EXPECT_DOUBLE_EQ(NetGst::tipWithGst(std::nullopt, 10.004), 10.0);
    EXPECT_DOUBLE_EQ(NetGst::tipEnteredOf(std::nullopt, 10.006), 10.01);
    EXPECT_DOUBLE_EQ(NetGst::tipGst(std::nullopt, 11.50), 0.0);
    EXPECT_DOUBLE_EQ(NetGst::tipGst(0.0, 11.50), 0.0);
    EXPECT_DOUBLE_EQ(NetGst::tipWithGst(15.0, -1.0), 0.0);
}

TEST(NetGst, AccountDiscountsCountOnlyPositiveReadableValues)
{
    std::vector<DbRow> rows;
    for (DbValue v : {DbValue(2.5), DbValue("1.5"), DbValue("abc"), DbValue(-3.0), DbValue()})
        rows.push_back(DbRow({{QStringLiteral("accountDiscountAmount"), v}}));
    EXPECT_DOUBLE_EQ(NetGst::accountDiscountOf(rows), 4.0);
}
