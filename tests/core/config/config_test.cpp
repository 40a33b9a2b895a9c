/*
 * Checks the texts shown to the user and the values that follow from the chosen edition. The first
 * two tests call AppString's functions and compare finished wording, so a changed sentence has to
 * be changed here too. The last applies a KelvorConfig and then reads AppUrl, AppString and
 * Constant, comparing mostly with what the configuration itself answers.
 */
#include "core/config/app_string.h"
#include "core/config/client_config.h"
#include "core/config/constant.h"
#include "core/network/app_url.h"

#include <gtest/gtest.h>

using namespace tabrune;

TEST(AppStringTexts, CountsTakeThePluralExceptForExactlyOne)
{
    struct Case {
        QString actual;
        const char* expected;
    };
    // Zero takes the plural like the larger counts, so a rule of "more than one" would fail here.
    const Case cases[] = {
        {AppString::outboxStateRetrying(0), "Retrying (0 attempts)"},
        {AppString::outboxStateRetrying(1), "Retrying (1 attempt)"},
        {AppString::networkWaitingOrders(1), "1 order"},
        {AppString::networkWaitingOrders(0), "0 orders"},
        {AppString::accountChargedOrders(1), "1 charged order"},
        {AppString::accountChargedOrders(3), "3 charged orders"},
        {AppString::reportTotal(1), "Total \u00b7 1 account"},
        {AppString::reportTotal(2), "Total \u00b7 2 accounts"},
        {AppString::reportPaymentsInPeriod(0), "0 payments in period"},
        {AppString::reportOrders(1), "1 order"},
        {AppString::statementPreviewCount(1), "1 transaction in this period. The ticket on the right is exactly what prints."},
        {AppString::itemUnitsPaid(2, 5), "2 of 5 paid"},
        {AppString::outboxUploadingProgress(3, 10), "Uploading 3 / 10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

// A name made only of spaces counts as empty, and spaces around a real name are cut: " Dash " ends
// the sentence as "Dash.".
TEST(AppStringTexts, OptionalNamesAreLeftOutWhenEmpty)
{
    EXPECT_EQ(AppString::noMenuAssignedToProvider(QStringLiteral("   ")),
              QStringLiteral("No menu is assigned to this delivery provider."));
    EXPECT_EQ(AppString::noMenuAssignedToProvider(QStringLiteral(" Dash ")), QStringLiteral("No menu is assigned to Dash."));
    EXPECT_EQ(AppString::networkStatusTillCounts(4, 2, {}), QStringLiteral("4 sent \u00b7 2 received"));
    EXPECT_EQ(AppString::networkStatusTillCounts(4, 2, QStringLiteral("Bar")),
              QStringLiteral("4 sent \u00b7 2 received (last from Bar)"));
    // Only the beginning of the sentence is fixed; what follows may change without failing.
    EXPECT_TRUE(AppString::autoOfflineNoInternet({}).startsWith(
        QStringLiteral("This till is connected to a network, but it has no internet, so it was switched Offline.")));
    EXPECT_TRUE(AppString::autoOfflineNoInternet(QStringLiteral("Shop")).startsWith(
        QStringLiteral("This till is connected to Shop, but the Shop has no internet")));
}

TEST(ClientConfiguration, AppliesTheBuiltEditionEverywhere)
{
    KelvorConfig config;
    applyClientConfig(config);
    EXPECT_FALSE(AppUrl::baseLive.isEmpty());
    EXPECT_FALSE(AppUrl::baseLive.endsWith(QLatin1Char('/')));
    // Holds only while the back-office variable is unset, since an accepted override replaces this
    // base.
    EXPECT_EQ(AppUrl::BASE1, config.panelUrl());
    // The word becomes a folder name in the asset paths below, and Linux file names tell upper
    // from lower case.
    EXPECT_EQ(config.clientWord(), config.clientWord().toLower());
    EXPECT_EQ(AppString::dbName, config.clientWord() + QStringLiteral("Pos.db"));
    EXPECT_EQ(Constant::appTypeValue, QStringLiteral("PosApp"));
    EXPECT_EQ(Constant::addIcon(), QStringLiteral("assets/images/") + config.clientWord() + QStringLiteral("/svg/add.svg"));
    EXPECT_EQ(Constant::deviceImg(), QStringLiteral("assets/images/") + config.clientWord() + QStringLiteral("/png/deviceImg.png"));
    EXPECT_EQ(AppString::doneAnimationString(), QStringLiteral("assets/images/") + config.clientWord() + QStringLiteral("/gif/done.gif"));
    // The tabs are read by position, so reordering them breaks these checks even when labels and
    // icons stay right; index 6 needs at least seven entries.
    const auto tabs = Constant::paymentType();
    EXPECT_EQ(tabs[0].label, QStringLiteral("Split"));
    EXPECT_EQ(tabs[5].icon, Constant::DiscountIcon());
    EXPECT_EQ(tabs[6].icon, Constant::partialIcon());
}
