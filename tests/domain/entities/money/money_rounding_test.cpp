// Money rounding: ties go away from zero, never to the even digit.
#include "domain/entities/money/decimal_rounding.h"

#include <gtest/gtest.h>

using namespace tabrune::money;

TEST(ExactFixed, RoundsTheBinaryValueWithTiesAwayFromZero)
{
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0.125, "0.13"},      // exact tie: away from zero, not to even
        {-0.125, "-0.13"},
        {0.005, "0.01"},      // stored slightly above 0.005
        {12.5, "12.50"},
        {7, "7.00"},
        {1000000, "1000000.00"},
        {2.675, "2.67"},      // stored slightly below 2.675
        {0.045, "0.04"},      // stored slightly below 0.045
        {-0.001, "0.00"},     // no minus on zero
        {99.995, "100.00"},   // carry through every digit (stored slightly above)
        {1e21, "1000000000000000000000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exactFixed(c.value, 2), QLatin1String(c.expected)) << c.value;
}

TEST(DecimalFixed, RoundsTheShortestDecimalText)
{
    EXPECT_EQ(decimalFixed(1.005, 2), QStringLiteral("1.01"));
    EXPECT_EQ(decimalFixed(-12.345, 2), QStringLiteral("-12.35"));
    EXPECT_EQ(decimalFixed(100, 2), QStringLiteral("100.00"));
    EXPECT_EQ(decimalFixed(87.5, 1), QStringLiteral("87.5"));
    EXPECT_EQ(decimalFixed(0.05, 1), QStringLiteral("0.1"));
    EXPECT_EQ(decimalFixed(std::nan(""), 2), QStringLiteral("0.00"));
}

TEST(ScaledHalfAwayFromZero, MultipliesTheDecimalValue)
{
    struct Case {
        double value;
        qint64 multiplier;
        qint64 expected;
    };
    const Case cases[] = {
        {12.345, 100, 1235},   // binary product is 1234.4999999999998
        {-12.345, 100, -1235},
        {19.99, 100, 1999},
        {0.5, 1, 1},
        {-0.5, 1, -1},
        {0.125, 100, 13},
        {1.005, 100, 101},
        {50, 100, 5000},
        {75.5, 100, 7550},
        {0.004, 100, 0},
        {1e-30, 100, 0},
        {12.345, 1000, 12345},
        {1e300, 100, std::numeric_limits<qint64>::max()},
        {-1e300, 100, std::numeric_limits<qint64>::min()},
        {std::numeric_limits<double>::infinity(), 100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledHalfAwayFromZero(c.value, c.multiplier), c.expected) << c.value << " x " << c.multiplier;
}
