// The net tax of an order and the tax of a tip.
#include "shared/pricing/net_gst.h"

#include "data/repositories/repository_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tabrune::DbRow;
using tabrune::DbValue;
using tabrune::NetGst;

// Halves go up, not away from zero, so -0.005 becomes 0 while 1.005 becomes 1.01, although its
// double lies just below the half. Values that are not finite give 0.
TEST(NetGst, Round2PushesDecimalHalvesUp)
{
    struct Case { double in; double out; };
    for (const Case& c : {Case{1.005, 1.01}, Case{2.675, 2.68}, Case{-0.005, 0.0}, Case{12.344, 12.34},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0.0}, Case{INFINITY, 0.0}})
        EXPECT_DOUBLE_EQ(NetGst::round2(c.in), c.out) << c.in;
    // Comparing doubles treats -0.0 and 0.0 as equal, so the sign needs its own check; otherwise
    // an amount could be shown as "-0.00".
    EXPECT_FALSE(std::signbit(NetGst::round2(-0.001)));
}

TEST(NetGst, ComputeTakesDiscountsOffAtTheEffectiveRate)
{
    struct Case { double account, withTax, discount, beforeTax, surcharge, tax, tip; std::optional<double> rate; double out; };
    // In the first row 15 on 100 is a rate of 15 %; 115 less 10 leaves 105, and the tax within it
    // is 105 x 15 / 115 = 13.70. The tip of 11.50 in the second row holds another 1.50. In the
    // third the account discount comes off and the surcharge goes on: 112 x 15 / 115 = 14.61.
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
    // Rounding must survive the way there and back: 10.01 x 1.15 = 11.5115 becomes 11.51, and
    // 11.51 / 1.15 = 10.0087 becomes 10.01 again.
    EXPECT_DOUBLE_EQ(NetGst::tipWithGst(15.0, 10.01), 11.51);
    EXPECT_DOUBLE_EQ(NetGst::tipEnteredOf(15.0, 11.51), 10.01);
    EXPECT_DOUBLE_EQ(NetGst::tipGst(15.0, 11.50), 1.50);
    // Without a rate the tip is only rounded to cents, and it holds no tax. A negative tip counts
    // as none.
    EXPECT_DOUBLE_EQ(NetGst::tipWithGst(std::nullopt, 10.004), 10.0);
    EXPECT_DOUBLE_EQ(NetGst::tipEnteredOf(std::nullopt, 10.006), 10.01);
    EXPECT_DOUBLE_EQ(NetGst::tipGst(std::nullopt, 11.50), 0.0);
    EXPECT_DOUBLE_EQ(NetGst::tipGst(0.0, 11.50), 0.0);
    EXPECT_DOUBLE_EQ(NetGst::tipWithGst(15.0, -1.0), 0.0);
}

TEST(NetGst, AccountDiscountsCountOnlyPositiveReadableValues)
{
    std::vector<DbRow> rows;
    // Numbers and numeric text add up, 2.5 + 1.5 = 4.0. Unreadable, negative and null values add
    // nothing; the -3.0 must not reduce the sum to 1.0.
    for (DbValue v : {DbValue(2.5), DbValue("1.5"), DbValue("abc"), DbValue(-3.0), DbValue()})
        rows.push_back(DbRow({{QStringLiteral("accountDiscountAmount"), v}}));
    EXPECT_DOUBLE_EQ(NetGst::accountDiscountOf(rows), 4.0);
}

namespace {

using Json = nlohmann::ordered_json;

// A past order's account discount: the till's own settlements of the first id that holds one,
// else the back office's Account entries in minor units.
class PastOrderAccountDiscount : public tabrune::testing::RepositoryTest {
protected:
    // Adds one settlement row; calling it again for the same order adds another, as with a split
    // bill. The amount is fixed at 10 because only the discount matters here.
    void settlement(const char* orderId, const char* type, double accountDiscount)
    {
        exec(QStringLiteral("INSERT INTO OrderBillSettlement (orderId, settlementType, amount, accountDiscountAmount) "
                            "VALUES (?, ?, 10, ?)"),
             {QString::fromLatin1(orderId), QString::fromLatin1(type), accountDiscount});
    }
    // Runs the asynchronous lookup to its end on the fixture's database. The subdivision is used
    // for the list only, as stored rows are in major units already.
    double forHistory(std::vector<std::optional<QString>> ids, Json list, int subdivision = 100)
    {
        return tabrune::testing::await(NetGst::forHistory(helper(), std::move(ids), std::move(list), subdivision));
    }
};

}  // namespace

TEST_F(PastOrderAccountDiscount, TheTillsOwnSettlementsComeFirstAndOnlyExactAccountEntriesOfTheListCount)
{
    // L-1 holds 2.0 + 1.5 = 3.50 in two rows. L-2 has a row but no discount, so it must not stop
    // the search for a later id or for the list.
    settlement("L-1", "Account", 2.0);
    settlement("L-1", "Account", 1.5);
    settlement("L-2", "Cash", 0.0);
    // Only the first and fifth entries count: 900 + 350 = 1250 minor units, 12.50 at 100 to the
    // unit and 1.25 at 1000. The type must match exactly, so "account" is left out, as are the
    // Cash entry, the negative value and the bare string.
    const Json list = Json::array({Json{{"settlementType", "Account"}, {"accountDiscountAmount", 900}},
                                   Json{{"settlementType", "account"}, {"accountDiscountAmount", 100}},
                                   Json{{"settlementType", "Cash"}, {"accountDiscountAmount", "40"}},
                                   Json{{"settlementType", "Account"}, {"accountDiscountAmount", "-50"}},
                                   Json{{"settlementType", "Account"}, {"accountDiscountAmount", "350"}}, Json("Account")});
    struct Case { std::vector<std::optional<QString>> ids; Json list; int subdivision; double out; const char* what; };
    // Null and empty ids are passed over, and the list is used only once no id yields a discount.
    // A subdivision of 0 falls back to 100, and an object in place of the list gives 0.
    const Case cases[] = {
        {{QStringLiteral("L-1")}, list, 100, 3.50, "the till's own rows, the list unread"},
        {{std::nullopt, QString(), QStringLiteral("L-2"), QStringLiteral("L-1")}, list, 100, 3.50, "first id with a discount"},
        {{QStringLiteral("L-2")}, list, 100, 12.50, "Account entries only, positive ones"},
        {{QStringLiteral("none")}, list, 0, 12.50, "no subdivision counts hundredths"},
        {{QStringLiteral("none")}, list, 1000, 1.25, "thousandths"},
        {{}, Json::array({Json{{"settlementType", "Account"}, {"accountDiscountAmount", 350}}}), 100, 3.50, "no ids"},
        {{}, Json{{"settlementType", "Account"}}, 100, 0.0, "not a list"},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(forHistory(c.ids, c.list, c.subdivision), c.out) << c.what;
    // An empty order id yields a plain 0, not a failed lookup, so value() can be read here too.
    EXPECT_DOUBLE_EQ(tabrune::testing::await(NetGst::accountDiscountFor(helper(), QString())).value(), 0.0);
    EXPECT_DOUBLE_EQ(tabrune::testing::await(NetGst::accountDiscountFor(helper(), QStringLiteral("L-1"))).value(), 3.5);
}
