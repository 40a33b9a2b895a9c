// Spreading an order discount over lines and taxes on a real database file.
#include "order_store_fixtures.h"

#include "data/repositories/discount_distribution_repository.h"

#include <numeric>

namespace tabrune::testing {
namespace {

using data::DiscountDistributionRepository;

// Fixture for the tests that need a database. The Split test below uses plain TEST because it
// calls a static function on bare numbers.
class DiscountDistributionTest : public OrderStoreTest {
protected:
    // Stored shares by itemId, which here is the order the lines were inserted in, so an expected
    // vector lists them as the test wrote them. Voided lines are not filtered out: their untouched
    // value is part of what the tests compare.
    std::vector<double> shares()
    {
        std::vector<double> out;
        for (const DbRow& r : rows("SELECT itemDiscount FROM OrderItemTable ORDER BY itemId"))
            out.push_back(r.value("itemDiscount").toDouble());
        return out;
    }
};

TEST(DiscountSplit, SharesAddUpToTheDiscountExactly)
{
    struct Case {
        std::vector<double> weights;
        double total;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {{10, 20, 30}, 10.0, {1.67, 3.33, 5.00}},
        {{1, 1, 1}, 0.01, {0.0, 0.0, 0.01}},
        {{1, 1, 1}, 0.02, {0.01, 0.01, 0.0}},
        {{1, 1, 0.0001}, 0.01, {0.0, 0.0, 0.01}},
        {{3, 3, 3}, 100.0, {33.33, 33.33, 33.34}},
        {{5}, 2.345, {2.35}},
        {{10, 20}, 0.0, {0.0, 0.0}},
        {{10, 20}, -4.0, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        const auto got = DiscountDistributionRepository::splitByWeight(c.weights, c.total);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << "total " << c.total << " line " << i;
        // Summed in whole cents, since adding doubles such as 33.33 and 33.34 could miss the total
        // by a rounding error.
        long cents = 0;
        for (double s : got) {
            EXPECT_GE(s, 0.0);
            cents += std::lround(s * 100);
        }
        // The 1e-9 lifts a half cent that binary arithmetic may hold slightly too low, so 2.345
        // counts as 235 cents. The floor of 0 covers the negative total, whose shares are all
        // zero.
        EXPECT_EQ(cents, std::max(0L, std::lround(c.total * 100 + (c.total > 0 ? 1e-9 : 0)))) << c.total;
    }
}

// One round trip: spread, read back, clear. The shares have to reach the tax rows as well as the
// lines, and the clear has to take them off both.
TEST_F(DiscountDistributionTest, TenOverTenTwentyThirtyWithTaxes)
{
    localOrder("L1", "S1");
    const qint64 first = localLine("L1", "a", "x", 10.0);
    localLine("L1", "b", "y", 20.0);
    localLine("L1", "c", "z", 30.0);
    localTax(first, 1.0);
    localTax(first, 0.5);
    DiscountDistributionRepository discounts(*helper_);
    ASSERT_TRUE(await(discounts.distributeDiscountToItems("L1", 10.0)).ok());
    // Vector equality is exact, unlike EXPECT_DOUBLE_EQ, so a stored share must be the very double
    // that the literal 1.67 stands for.
    EXPECT_EQ(shares(), (std::vector<double>{1.67, 3.33, 5.0}));
    // Tax part of 1.67 on a 10.00 line with 1.50 of tax: 1.5 / 11.5 × 1.67 = 0.2178 → 0.15 and 0.07.
    const DbRows taxes = rows("SELECT taxDiscountAmount FROM ItemTaxTable ORDER BY taxId");
    ASSERT_EQ(taxes.size(), 2u);
    // The two taxes weigh 1.0 to 0.5, so the first takes two thirds of 0.22, which is 0.1467 and
    // rounds to 0.15. The second gets the remaining 0.07.
    EXPECT_DOUBLE_EQ(taxes[0].value("taxDiscountAmount").toDouble(), 0.15);
    EXPECT_DOUBLE_EQ(taxes[1].value("taxDiscountAmount").toDouble(), 0.07);
    EXPECT_TRUE(await(discounts.hasStoredItemDiscounts("L1")).value());

    ASSERT_TRUE(await(discounts.clearItemDiscounts("L1")).ok());
    EXPECT_EQ(shares(), (std::vector<double>{0, 0, 0}));
    EXPECT_DOUBLE_EQ(scalar("SELECT SUM(taxDiscountAmount) FROM ItemTaxTable").toDouble(), 0.0);
    EXPECT_FALSE(await(discounts.hasStoredItemDiscounts("L1")).value());
}

TEST_F(DiscountDistributionTest, LinesWeighByTheirAmountWhichHoldsTheQuantityAndVoidsStayOut)
{
    localOrder("L1", "S1");
    // "itemPrice" is the amount of the whole quantity: three coffees at 10.00 are stored as 30.00.
    const qint64 three = localLine("L1", "a", "x", 30.0, 3);
    localLine("L1", "b", "y", 30.0, 1);
    const qint64 voided = localLine("L1", "v", "z", 50.0, 1);
    localTax(three, 3.0);
    // The 9 is a marker: if the spread touched the voided line, even only to zero it, the value
    // would change.
    exec("UPDATE OrderItemTable SET deleteFlag = 'true', itemDiscount = 9 WHERE itemId = ?", {voided});
    DiscountDistributionRepository discounts(*helper_);
    ASSERT_TRUE(await(discounts.distributeDiscountToItems("L1", 6.0)).ok());
    EXPECT_EQ(shares(), (std::vector<double>{3.0, 3.0, 9.0}));
    // The tax part of the share weighs the line's tax against the same amount: 3 / 33 × 3.00 = 0.27.
    EXPECT_DOUBLE_EQ(scalar("SELECT taxDiscountAmount FROM ItemTaxTable WHERE itemId = ?", {three}).toDouble(), 0.27);
    EXPECT_FALSE(await(discounts.hasStoredItemDiscounts("other")).value());
    // Weights summing to 0 write nothing.
    exec("UPDATE OrderItemTable SET itemPrice = 0");
    // The call still succeeds and the shares of the 6.00 spread stay in place. Success therefore
    // does not mean that the stored shares match the amount just passed.
    ASSERT_TRUE(await(discounts.distributeDiscountToItems("L1", 4.0)).ok());
    EXPECT_EQ(shares(), (std::vector<double>{3.0, 3.0, 9.0}));
}

// The spread is given only an order and an amount; the coupon that narrows it is looked up from
// the order. Each case changes that coupon and spreads 4.00 over two lines of equal price, so the
// shares show which lines were eligible.
TEST_F(DiscountDistributionTest, CouponScopes)
{
    localOrder("L1", "S1");
    localLine("L1", "a", "burger", 10.0);
    const qint64 soup = localLine("L1", "b", "soup", 10.0);
    // Only the soup has a menu item with a category; the order line itself is given none.
    exec("INSERT INTO itemTable (uuid, parentCategoryUuid) VALUES ('soup', 'starters')");
    struct Case {
        const char* discountOn;
        const char* applicable;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"ItemDiscount", R"(["burger"])", {4.0, 0.0}},
        {"CategoryDiscount", R"(["starters"])", {0.0, 4.0}},  // the category comes from the menu item
        {"ItemDiscount", R"(["nothing"])", {2.0, 2.0}},       // none eligible: all lines
        {"ItemDiscount", "", {2.0, 2.0}},                     // no uuids: whole bill
        {"Order", R"(["burger"])", {2.0, 2.0}},
    };
    DiscountDistributionRepository discounts(*helper_);
    for (const Case& c : cases) {
        exec("DELETE FROM couponTable");
        // The same uuid is used for each case, because it is the one the order resolves to, as the
        // couponForOrder check at the end shows.
        exec("INSERT INTO couponTable (uuid, discountOn, applicableOnUuids) VALUES ('cp-1', ?, ?)",
             {QString::fromLatin1(c.discountOn), QString::fromLatin1(c.applicable)});
        // Starts each case from zeros, so that a 0.0 in the expected shares cannot be confused
        // with a value left by the case before.
        ASSERT_TRUE(await(discounts.clearItemDiscounts("L1")).ok());
        ASSERT_TRUE(await(discounts.distributeDiscountToItems("L1", 4.0)).ok());
        EXPECT_EQ(shares(), c.expected) << c.discountOn << " " << c.applicable;
    }
    const DbRows view = await(discounts.orderItemsForCoupon("L1")).value();
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[1].value("parentCategoryId").toString(), "starters");
    // Upper case here and lower case in the voided-line test: both spellings of the flag take a
    // line out.
    exec("UPDATE OrderItemTable SET deleteFlag = 'TRUE' WHERE itemId = ?", {soup});
    EXPECT_EQ(await(discounts.orderItemsForCoupon("L1")).value().size(), 1u);
    // An empty order id is answered with an empty list, not with an error.
    EXPECT_TRUE(await(discounts.orderItemsForCoupon("")).value().empty());
    EXPECT_EQ(await(discounts.couponForOrder("L1")).value()->value("uuid").toString(), "cp-1");
}

// The trigger refuses the second line only. RAISE(ABORT) undoes just the statement that failed, so
// a share already written to the first line goes back to 0 only if the whole spread is one
// transaction.
TEST_F(DiscountDistributionTest, AFailedSpreadChangesNothing)
{
    localOrder("L1", "S1");
    localLine("L1", "a", "x", 10.0);
    localLine("L1", "b", "y", 20.0);
    exec("CREATE TRIGGER refuse_share BEFORE UPDATE OF itemDiscount ON OrderItemTable WHEN NEW.localItemId = 'b' "
         "BEGIN SELECT RAISE(ABORT, 'no'); END");
    DiscountDistributionRepository discounts(*helper_);
    EXPECT_FALSE(await(discounts.distributeDiscountToItems("L1", 3.0)).ok());
    EXPECT_EQ(shares(), (std::vector<double>{0, 0}));
}

TEST_F(DiscountDistributionTest, ADiscountItsSpreadAndTheTotalsLandTogetherAndComeOffExactly)
{
    localOrder("L1", "S1");
    const qint64 first = localLine("L1", "a", "x", 10.0);
    localLine("L1", "b", "y", 20.0);
    localTax(first, 1.5);
    // This clear removes no discount; it is called so that the totals are computed from the lines:
    // 10 + 20 + 1.50 of tax = 31.50.
    DiscountDistributionRepository discounts(*helper_);
    // The order's totals before any discount (the fixture's order carries none).
    ASSERT_EQ(await(discounts.clearOrderDiscount("L1", 1500)).value(), data::DiscountWrite::stored);
    // The time stamp is left out of the columns on purpose: it differs between the two clears, and
    // the rows are compared whole further down.
    const DbRow before = rows("SELECT orderSubTotal, orderTaxTotal, orderTotal FROM OrderTable WHERE orderId = 'L1'").front();
    EXPECT_DOUBLE_EQ(before.value("orderTotal").toDouble(), 31.5);

    // No coupon is set on it, so the order's coupon uuid must end up empty while the type and the
    // amount are stored.
    data::OrderDiscount flat;
    flat.discountType = "FlatDiscount";
    flat.discountValue = 7.35;
    flat.amount = 7.35;
    ASSERT_EQ(await(discounts.storeOrderDiscount("L1", flat, 2000)).value(), data::DiscountWrite::stored);
    const DbRow after = rows("SELECT * FROM OrderTable WHERE orderId = 'L1'").front();
    EXPECT_EQ(after.value("couponCodeUuid").toString(), "");
    EXPECT_EQ(after.value("discountType").toString(), "FlatDiscount");
    EXPECT_DOUBLE_EQ(after.value("couponDiscountAmount").toDouble(), 7.35);
    EXPECT_EQ(after.value("modifiedAt").toString(), "2000");
    // 31.50 less 7.35.
    EXPECT_DOUBLE_EQ(after.value("orderTotal").toDouble(), 24.15);
    // The shares add up to the discount to the cent.
    const std::vector<double> spread = shares();
    EXPECT_EQ(std::lround((spread[0] + spread[1]) * 100), 735);

    ASSERT_EQ(await(discounts.clearOrderDiscount("L1", 3000)).value(), data::DiscountWrite::stored);
    const DbRow cleared = rows("SELECT orderSubTotal, orderTaxTotal, orderTotal FROM OrderTable WHERE orderId = 'L1'").front();
    EXPECT_EQ(cleared, before);
    EXPECT_EQ(shares(), (std::vector<double>{0, 0}));
    EXPECT_DOUBLE_EQ(scalar("SELECT SUM(taxDiscountAmount) FROM ItemTaxTable").toDouble(), 0.0);
    EXPECT_EQ(scalar("SELECT couponCode FROM OrderTable WHERE orderId = 'L1'").toString(), "");
    // An unknown order is an answer, not a failure: the result is ok and holds `missing`.
    EXPECT_EQ(await(discounts.storeOrderDiscount("nope", flat, 2000)).value(), data::DiscountWrite::missing);
}

// Two ways for a discount to stay as it was. A database error makes the result fail, while a
// settlement gives an ok result holding `settled`, so callers have to look at both.
TEST_F(DiscountDistributionTest, AnOrderWithASettlementKeepsItsDiscountAndAFailedWriteChangesNothing)
{
    // The 5.0 is the discount the order already carries; the checks below expect it to survive
    // each refused write.
    localOrder("L1", "S1", 5.0);
    localLine("L1", "a", "x", 10.0);
    DiscountDistributionRepository discounts(*helper_);
    data::OrderDiscount flat;
    flat.discountType = "FlatDiscount";
    flat.amount = 2.0;
    // A spread that fails half way leaves the columns and the shares as they were.
    exec("CREATE TRIGGER refuse_share BEFORE UPDATE OF itemDiscount ON OrderItemTable WHEN NEW.itemDiscount > 0 "
         "BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_FALSE(await(discounts.storeOrderDiscount("L1", flat, 2000)).ok());
    EXPECT_DOUBLE_EQ(scalar("SELECT couponDiscountAmount FROM OrderTable").toDouble(), 5.0);
    EXPECT_EQ(scalar("SELECT modifiedAt FROM OrderTable").toString(), "1000");
    // Has to go before the next part, where the settlement alone must be the reason for the
    // refusal.
    exec("DROP TRIGGER refuse_share");

    // A failed payment counts too: the existence of a settlement row blocks the change, whatever
    // its status.
    exec("INSERT INTO OrderBillSettlement (orderId, seqId, settlementType, amount, paymentStatus) "
         "VALUES ('L1', 1, 'Cash', 1.0, 'Failed')");
    EXPECT_TRUE(await(discounts.hasAnySettlement("L1")).value());
    EXPECT_EQ(await(discounts.storeOrderDiscount("L1", flat, 2000)).value(), data::DiscountWrite::settled);
    EXPECT_EQ(await(discounts.clearOrderDiscount("L1", 2000)).value(), data::DiscountWrite::settled);
    EXPECT_DOUBLE_EQ(scalar("SELECT couponDiscountAmount FROM OrderTable").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(await(discounts.storedDiscount("L1")).value(), 5.0);
    EXPECT_EQ(await(discounts.orderType("L1")).value(), "DineIn");
}

// A uuid known to both tables takes the category's title. One whose title is empty is left out of
// the map, and repeated or empty uuids in the request do no harm.
TEST_F(DiscountDistributionTest, ScopeNamesPreferTheCategoryTitle)
{
    exec("INSERT INTO categoryTable (uuid, title) VALUES ('same', 'Starters'), ('c2', '')");
    exec("INSERT INTO itemTable (uuid, title) VALUES ('same', 'Soup'), ('i1', 'Burger')");
    DiscountDistributionRepository discounts(*helper_);
    const QHash<QString, QString> names = await(discounts.scopeNames({"same", "i1", "c2", "same", ""})).value();
    EXPECT_EQ(names.value("same"), "Starters");
    EXPECT_EQ(names.value("i1"), "Burger");
    EXPECT_FALSE(names.contains("c2"));
    EXPECT_TRUE(await(discounts.scopeNames({})).value().isEmpty());
}

}  // namespace
}  // namespace tabrune::testing
