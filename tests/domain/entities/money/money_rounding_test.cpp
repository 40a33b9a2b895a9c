// Money rounding: one helper; ties go away from zero, never to the even digit; each named mode
// has one result.
#include "domain/entities/money/decimal_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace money_rounding_test {

using namespace tabrune::money;

TEST(MoneyRounding, EachModeHasOneResultForTextAndScaledAlike)
{
    struct Case {
        double value;
        const char* decimal;  // Rounding::decimal, two places
        const char* binary;   // Rounding::binary, two places
    };
    const Case cases[] = {
        {2.675, "2.68", "2.67"},    // stored slightly below 2.675
        {-2.675, "-2.68", "-2.67"},
        {1.005, "1.01", "1.00"},    // stored slightly below 1.005
        {0.045, "0.05", "0.04"},    // stored slightly below 0.045
        {0.125, "0.13", "0.13"},    // exact tie: away from zero, not to even
        {-0.125, "-0.13", "-0.13"},
        {0.005, "0.01", "0.01"},    // stored slightly above 0.005
        {-12.345, "-12.35", "-12.35"},  // stored slightly beyond -12.345
        {12.5, "12.50", "12.50"},
        {7, "7.00", "7.00"},
        {-0.001, "0.00", "0.00"},   // no minus on zero
        {99.995, "100.00", "100.00"},  // carry through every digit
        {1000000, "1000000.00", "1000000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed(c.value, 2, Rounding::decimal), QLatin1String(c.decimal)) << c.value;
        EXPECT_EQ(fixed(c.value, 2, Rounding::binary), QLatin1String(c.binary)) << c.value;
        // The scaled whole number carries the same digits as the text of the same mode.
        for (const Rounding mode : {Rounding::decimal, Rounding::binary}) {
            const QString text = fixed(c.value, 2, mode);
            EXPECT_EQ(scaled(c.value, 100, mode), QString(text).remove(QLatin1Char('.')).toLongLong())
                << c.value << " mode " << static_cast<int>(mode);
        }
    }
    EXPECT_EQ(fixed(1e21, 2, Rounding::binary), QStringLiteral("1000000000000000000000.00"));
    EXPECT_EQ(fixed(87.5, 1, Rounding::decimal), QStringLiteral("87.5"));
    EXPECT_EQ(fixed(0.05, 1, Rounding::decimal), QStringLiteral("0.1"));
    EXPECT_EQ(fixed(100, 0, Rounding::decimal), QStringLiteral("100"));
    for (const Rounding mode : {Rounding::decimal, Rounding::binary}) {
        EXPECT_EQ(fixed(std::nan(""), 2, mode), QStringLiteral("0.00"));
        EXPECT_EQ(fixed(-std::numeric_limits<double>::infinity(), 2, mode), QStringLiteral("0.00"));
    }
}

TEST(MoneyRounding, ScaledByOtherMultipliers)
{
    struct Case {
        double value;
        qint64 multiplier;
        qint64 expected;
    };
    const Case cases[] = {
        {12.345, 100, 1235},   // the binary product is 1234.4999999999998
        {19.99, 100, 1999},
        {0.5, 1, 1},
        {-0.5, 1, -1},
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
        EXPECT_EQ(scaled(c.value, c.multiplier, Rounding::decimal), c.expected) << c.value << " x " << c.multiplier;
    EXPECT_EQ(scaled(2.675, 1000, Rounding::binary), 2675);  // a third place shows the stored value's 4..9
    EXPECT_EQ(scaled(2.675, 100, Rounding::binary), 267);
}

TEST(MoneyRounding, ArithmeticRecipesFollowTheirSteps)
{
    struct Case {
        double value;
        const char* nudged;   // (value + 0.000000001) x 100, rounded
        const char* product;  // value x 100 as a double, rounded
    };
    const Case cases[] = {
        {1.005, "1.01", "1.00"},   // the nudge lifts a decimal half stored low
        {2.675, "2.68", "2.68"},   // the product comes out as exactly 267.5
        {1.115, "1.12", "1.12"},   // stored below 1.115, but the product is exactly 111.5
        {-0.005, "0.00", "-0.01"}, // the nudge pulls a negative half towards zero, with no minus
        {12.344, "12.34", "12.34"},
        {-2.5, "-2.50", "-2.50"},
        {0.125, "0.13", "0.13"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed(c.value, 2, Rounding::nudged), QLatin1String(c.nudged)) << c.value;
        EXPECT_EQ(fixed(c.value, 2, Rounding::product), QLatin1String(c.product)) << c.value;
        for (const Rounding mode : {Rounding::nudged, Rounding::product}) {
            const QString text = fixed(c.value, 2, mode);
            EXPECT_EQ(scaled(c.value, 100, mode), QString(text).remove(QLatin1Char('.')).toLongLong()) << c.value;
            EXPECT_DOUBLE_EQ(rounded(c.value, 2, mode), text.toDouble()) << c.value;
        }
    }
    EXPECT_FALSE(std::signbit(rounded(-0.001, 2, Rounding::nudged)));
    EXPECT_EQ(rounded(std::nan(""), 2, Rounding::nudged), 0.0);
    EXPECT_EQ(scaled(1e300, 100, Rounding::product), std::numeric_limits<qint64>::max());
    EXPECT_DOUBLE_EQ(rounded(2.675, 2, Rounding::decimal), 2.68);
    EXPECT_DOUBLE_EQ(rounded(2.675, 2, Rounding::binary), 2.67);
}

// The short road of `fixed` and `scaled` must give exactly what the digit-string path gives,
// at the edges of its range as much as for ordinary amounts.
TEST(MoneyRounding, ShortRoadEqualsTheDigitStringPath)
{
    std::vector<double> values = {
        0.0, -0.0, 2.675, -2.675, 1.005, 0.045, 0.125, -0.125, 0.005, -12.345, 99.995, 0.5, -0.5, 1.5, 2.5,
        0.49999999999999994, 4503599627370495.5, 4503599627370496.0, 9007199254740993.0, 123456789.125,
        1e-20, -1e-20, 5e-324, 2.2250738585072014e-308, 1e15 + 0.5, 92233720368547.75, 92233720368547.76,
        9.2233720368547758e18, 9.2233720368547748e18, -9.2233720368547758e18, 1e19, -1e19, 1e21, 1e300,
        1.7976931348623157e308, -1.7976931348623157e308, 0.015, 0.025, 1.115, 8.345, 1.45, 3.0e-7, 0.625, -0.375, 10.125, 0.0049999999999999992, 0.0050000000000000001,
        11258999068426.235, 11258999068426.24, 112589990684262.5,
        std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // Amounts across the magnitudes a till meets, from a fixed seed.
    unsigned long long seed = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const double cents = static_cast<double>(seed >> 40) / 1000.0;
        const double scale = std::pow(10.0, static_cast<int>((seed >> 8) % 12) - 4);
        values.push_back(((seed & 1) ? -1.0 : 1.0) * cents * scale);
    }
    const qint64 multipliers[] = {1, 10, 100, 1000, 1000000, 1000000000000000000LL, std::numeric_limits<qint64>::max(),
                                  -100, 0};
    for (const double v : values) {
        for (const Rounding mode : {Rounding::decimal, Rounding::binary, Rounding::nudged, Rounding::product}) {
            for (int decimals : {-1, 0, 1, 2, 3, 4, 8, 18, 19})
                EXPECT_EQ(fixed(v, decimals, mode), exact::fixed(v, decimals, mode))
                    << v << " places " << decimals << " mode " << static_cast<int>(mode);
            for (const qint64 m : multipliers)
                EXPECT_EQ(scaled(v, m, mode), exact::scaled(v, m, mode))
                    << v << " times " << m << " mode " << static_cast<int>(mode);
        }
        // The rounded double of the binary mode is the one its digits read back as.
        for (int decimals : {0, 1, 2, 3, 4, 8})
            if (std::isfinite(v)) {
                const double viaText = exact::fixed(v, decimals, Rounding::binary).toDouble();
                EXPECT_EQ(rounded(v, decimals, Rounding::binary), viaText == 0.0 ? 0.0 : viaText) << v << " places " << decimals;
            }
    }
}

// A cut drops the places beyond the last kept one of the decimal the amount stands for: the
// double products of these amounts with 100 (28.999999999999996 for 0.29) and their plain
// truncation lose a minor unit; the cut keeps every one, at both subdivisions, on every road.
TEST(MoneyRounding, ACutKeepsEveryMinorUnitOfTheAmount)
{
    struct Case {
        double amount;
        qint64 hundredths;
        qint64 thousandths;
    };
    const Case cases[] = {{0.29, 29, 290}, {1.13, 113, 1130}, {4.35, 435, 4350}, {0.57, 57, 570}, {2.01, 201, 2010}};
    bool plainTruncationLoses = false;
    for (const auto& c : cases) {
        EXPECT_EQ(scaled(c.amount, 100, Rounding::cut), c.hundredths) << c.amount;
        EXPECT_EQ(scaled(c.amount, 1000, Rounding::cut), c.thousandths) << c.amount;
        EXPECT_EQ(exact::scaled(c.amount, 100, Rounding::cut), c.hundredths) << c.amount;
        EXPECT_EQ(exact::scaled(c.amount, 1000, Rounding::cut), c.thousandths) << c.amount;
        EXPECT_DOUBLE_EQ(rounded(c.amount, 2, Rounding::cut), c.amount) << c.amount;
        EXPECT_DOUBLE_EQ(rounded(c.amount, 3, Rounding::cut), c.amount) << c.amount;
        EXPECT_EQ(fixed(c.amount, 2, Rounding::cut), fixed(c.amount, 2, Rounding::decimal)) << c.amount;
        EXPECT_EQ(exact::fixed(c.amount, 3, Rounding::cut), fixed(c.amount, 3, Rounding::decimal)) << c.amount;
        plainTruncationLoses = plainTruncationLoses || qint64(std::trunc(c.amount * 100.0)) != c.hundredths;
    }
    EXPECT_TRUE(plainTruncationLoses);  // the table holds amounts the double product cuts short
    // Beyond the kept places the figure is dropped, toward zero, never rounded.
    EXPECT_EQ(fixed(0.299, 2, Rounding::cut), QStringLiteral("0.29"));
    EXPECT_EQ(fixed(-1.239, 2, Rounding::cut), QStringLiteral("-1.23"));
    EXPECT_EQ(exact::fixed(-1.239, 2, Rounding::cut), QStringLiteral("-1.23"));
    EXPECT_EQ(fixed(-0.001, 2, Rounding::cut), QStringLiteral("0.00"));
    EXPECT_EQ(scaled(249.5, 1, Rounding::cut), 249);
    EXPECT_EQ(scaled(-249.5, 1, Rounding::cut), -249);
}

}  // namespace money_rounding_test
