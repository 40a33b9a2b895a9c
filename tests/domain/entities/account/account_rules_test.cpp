// The account rules: what is due and held in advance, the account discount, the credit check to
// the cent, and the status rules with the back office's states and hold.
#include "domain/entities/account/account_rules.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace account_rules_test {

using namespace tabrune::accounts;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(AccountRules, DueAdvanceAndDiscount)
{
    struct Case {
        double owed, due, advance;
    };
    const Case cases[] = {{0, 0, 0}, {-12.5, 0, 12.5}, {12.5, 12.5, 0}, {2.675, 2.67, 0}, {kNaN, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owed);
        EXPECT_DOUBLE_EQ(AccountCredit::due(c.owed), c.due);
        EXPECT_DOUBLE_EQ(AccountCredit::advance(c.owed), c.advance);
    }
    EXPECT_DOUBLE_EQ(AccountCredit::chargeFor(50, 10), 45);
    EXPECT_DOUBLE_EQ(AccountCredit::chargeFor(50, 150), 0);
    EXPECT_DOUBLE_EQ(AccountCredit::discountFor(19.99, 12.5), 2.5);
    EXPECT_DOUBLE_EQ(AccountCredit::available(100, 30.1), 69.9);
}

TEST(AccountRules, ACreditCheckIsMadeInWholeCents)
{
    struct Case {
        double owed, amount, limit;
        bool allowed;
    };
    const Case cases[] = {
        {30.10, 69.90, 100, true},   // exactly the available credit
        {30.10, 69.91, 100, false},  // one cent more
        {0, 0.1 + 0.2, 0.3, true},   // binary noise does not count
        {-20, 120, 100, true},       // an advance adds to the credit
        {0, -1, 100, false},         // no negative charge
        {0, kNaN, 100, false},
        {0, 0.01, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.owed << " + " << c.amount << " on " << c.limit);
        EXPECT_EQ(AccountCredit::canCharge(c.owed, c.amount, c.limit), c.allowed);
    }
}

TEST(AccountRules, StatusAfterABalanceChange)
{
    struct Case {
        std::optional<QString> status;
        double owed, limit;
        bool adminHold;
        const char* expected;
    };
    const Case cases[] = {
        {QStringLiteral("ACTIVE"), 100, 100, false, "HOLD"},     // equal counts as reached
        {QStringLiteral("HOLD"), 99.994, 100, false, "ACTIVE"},  // rounded first
        {QStringLiteral("ACTIVE"), 0, 0, false, "HOLD"},         // a limit of 0 holds
        {QStringLiteral("HOLD"), 0, 500, true, "HOLD"},
        {QStringLiteral("HOLD"), 0, 500, false, "ACTIVE"},
        {QStringLiteral("SUSPENDED"), 1000, 10, false, "SUSPENDED"},
        {QStringLiteral("PENDING"), 0, 100, false, "PENDING"},
        {std::nullopt, 5, 100, false, "ACTIVE"},
        {QStringLiteral("odd"), 200, 100, false, "HOLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(AccountStatus::afterBalance(c.status, c.owed, c.limit, c.adminHold), QString::fromLatin1(c.expected));
    }
}

TEST(AccountRules, AdminHoldOnPullAndItsStoredForm)
{
    EXPECT_TRUE(AccountStatus::adminHoldOnPull(QStringLiteral("HOLD"), false, 500, 20));
    EXPECT_FALSE(AccountStatus::adminHoldOnPull(QStringLiteral("HOLD"), false, 500, 600));
    EXPECT_TRUE(AccountStatus::adminHoldOnPull(QStringLiteral("HOLD"), true, 500, 600));
    EXPECT_FALSE(AccountStatus::adminHoldOnPull(QStringLiteral("ACTIVE"), true, 500, 20));
    EXPECT_TRUE(AccountStatus::adminHoldOnPull(QStringLiteral("HOLD"), true, kNaN, 20));

    EXPECT_TRUE(AccountStatus::isAdminHold(tabrune::DbValue(QStringLiteral("true"))));
    EXPECT_FALSE(AccountStatus::isAdminHold(tabrune::DbValue(QStringLiteral("TRUE"))));
    EXPECT_FALSE(AccountStatus::isAdminHold(tabrune::DbValue(QStringLiteral("1"))));
    EXPECT_FALSE(AccountStatus::isAdminHold(tabrune::DbValue(qint64(1))));
    EXPECT_FALSE(AccountStatus::isAdminHold(tabrune::DbValue()));
    EXPECT_TRUE(AccountStatus::isAdminHold(nlohmann::ordered_json(true)));
    EXPECT_FALSE(AccountStatus::isAdminHold(nlohmann::ordered_json(1)));

    EXPECT_TRUE(AccountStatus::isAdminOwned(QStringLiteral("SUSPENDED")));
    EXPECT_FALSE(AccountStatus::isAdminOwned(QStringLiteral("pending")));
    EXPECT_FALSE(AccountStatus::isAdminOwned(std::nullopt));
}

TEST(AccountRules, MinorUnitsBothWays)
{
    EXPECT_EQ(toMinorUnits(12.5, 100), 1250);
    EXPECT_EQ(toMinorUnits(12.35, 100), 1235);
    EXPECT_EQ(toMinorUnits(3.5, 0), 350);
    EXPECT_EQ(toMinorUnits(kNaN, 100), 0);
    EXPECT_DOUBLE_EQ(fromMinorUnits(1250, 100), 12.5);
    EXPECT_DOUBLE_EQ(fromMinorUnits(7, 0), 7);
}

}  // namespace account_rules_test
