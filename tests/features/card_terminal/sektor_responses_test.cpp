#include "features/card_terminal/sektor_responses.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tabrune::card_terminal::sektor;

namespace {
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
}  // namespace

// A terminal's fees and surcharge tax that add up beyond the range of cents are held at its
// ends, never wrapped around to an amount of the other sign.
TEST(SektorTransactionResponse, SurchargeOfAmountsBeyondTheRangeIsHeldAtItsEnds)
{
    struct Case {
        Json fees;
        Json tax;
        qint64 surcharge;
    };
    const Case cases[] = {
        {120, 30, 150},
        {kMax, 1, kMax},
        {kMax, kMax, kMax},
        {kMin, -1, kMin},
        {"9223372036854775807", "5", kMax},
        {kMax, -1, kMax - 1},
    };
    for (const Case& c : cases) {
        const Json answer{{"SessionId", "S1"},
                          {"Response", {{"Success", "1"}, {"lAuthorizedTotal", 1250}, {"lServiceFees", c.fees}, {"lSurChargeTax", c.tax}}}};
        const auto t = TransactionResponse::fromJson(answer);
        ASSERT_TRUE(t.has_value()) << answer.dump();
        EXPECT_EQ(t->surchargeCents(), c.surcharge) << answer.dump();

        QueryTransactionResponse query;
        query.status = status::completed;
        query.transaction = t;
        const SektorVerdict verdict = verdictOf(query);
        EXPECT_EQ(verdict.kind, SektorVerdict::Kind::approved);
        EXPECT_EQ(verdict.surchargeAmount, static_cast<double>(c.surcharge) / 100.0) << answer.dump();
    }
}

// Amounts sent as floating-point numbers count only when they are whole and inside the range of
// cents; 1e19 or -1e300 read as no amount instead of an undefined conversion.
TEST(SektorTransactionResponse, FloatingAmountsOutsideTheRangeReadAsNoAmount)
{
    struct Case {
        Json amount;
        qint64 cents;
    };
    const Case cases[] = {
        {1250.0, 1250}, {12.5, 0}, {1e19, 0}, {-1e300, 0}, {-9223372036854775808.0, kMin}, {9223372036854775808.0, 0},
    };
    for (const Case& c : cases) {
        const Json answer{{"SessionId", "S1"}, {"Response", {{"Success", "1"}, {"lAmount", c.amount}}}};
        const auto t = TransactionResponse::fromJson(answer);
        ASSERT_TRUE(t.has_value()) << answer.dump();
        EXPECT_EQ(t->lAmount, c.cents) << answer.dump();
    }
}
