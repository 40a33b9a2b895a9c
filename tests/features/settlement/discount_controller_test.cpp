// Discounts and coupons on a stored order: flat amounts from percentages at the edges, coupons
// under their rules (minimum, maximum, scope, the amount due), removal back to the exact bill,
// the refusals once a tender exists, the coupon cards and the remembered percentage.
#include "features/settlement/settlement_fixture.h"

#include "features/settlement/applied_discount_percent_store.h"
#include "features/settlement/discount_controller.h"

using namespace tabrune;
using settlement::AppliedDiscountPercentStore;

namespace {

// The tests read a discount in three places that must agree: the amounts the payment state shows,
// the total stored in OrderTable, and the shares stored per line in OrderItemTable.
class DiscountControllerTest : public SettlementFixture {
protected:
    // An order of 80.00 (two lines, 10.00 of tax) opened for payment.
    void eighty(const QString& id = "d1")
    {
        order(id, "Ordered");
        line(id, 1, id + "a", 40.00, 5.00);
        line(id, 2, id + "b", 30.00, 5.00);
        openForPayment(id);
        // A failed ASSERT in a void helper returns from the helper alone, so the calling test
        // would still run on. The amount is checked here because the expected values in the tests
        // are worked out from 80.00: 40 + 5 + 30 + 5.
        ASSERT_DOUBLE_EQ(pc().remainingAmount.get(), 80.00);
    }
    // A min or max of 0 means no limit: a coupon of 50.00 added with max 0 still takes its full
    // 50.00 off a bill of 80.00. Mind the order of the two, min before max, as both are plain
    // doubles.
    void addCoupon(const QString& uuid, const QString& title, const QString& type, double value, double min = 0, double max = 0,
                   const QString& on = "Order", const QString& uuids = "[]", const QString& code = "CODE")
    {
        insert("couponTable", {{"uuid", uuid}, {"title", title}, {"discountType", type}, {"discountValue", value},
                               {"minOrderValue", min}, {"maxDiscountAmount", max}, {"discountOn", on},
                               {"applicableOnUuids", uuids}, {"couponCode", code}, {"availabilityList", "[]"}});
    }
    // The coupon must have been added first, as front() needs at least one row.
    DbRow couponRow(const QString& uuid) { return rows("SELECT * FROM couponTable WHERE uuid = ?", {uuid}).front(); }
    double stored(const char* column, const QString& id = "d1")
    {
        // A placeholder can bind a value but not a column name, so the column is put into the SQL
        // text and the order id is bound.
        return scalar(QStringLiteral("SELECT %1 FROM OrderTable WHERE orderId = ?").arg(QLatin1String(column)), {id}).toDouble();
    }
    // Adds up the discount shares of the order's lines and rounds to whole cents, so that sums of
    // binary fractions can be compared exactly, as in 800 for 8.00.
    long lineShareCents(const QString& id = "d1")
    {
        return std::lround(scalar("SELECT SUM(itemDiscount) FROM OrderItemTable WHERE orderId = ?", {id}).toDouble() * 100);
    }
};

TEST_F(DiscountControllerTest, PercentagesAtTheEdgesAndAmountsAboveTheBill)
{
    eighty();
    struct Case {
        double percent;
        QString notice;  // empty: stored
        double left;
    };
    // With 80.00 due, 101 percent is 80.80 and is refused, 100 percent is exactly the amount due
    // and is accepted, and 12.5 percent is 10.00, leaving 70.00.
    const std::vector<Case> cases = {
        {0, "Discount value is not available", 80.00},
        {-5, "Discount value is not available", 80.00},
        {101, "Flat discount cannot be greater than Cart Bill Total", 80.00},
        {100, "", 0.00},
        {12.5, "", 70.00},
    };
    auto& discounts = pc().discounts();
    for (const Case& c : cases) {
        notices.clear();
        const double due = pc().remainingAmount.get();
        // The controller is given an amount, not a percentage, so the conversion happens here
        // against the amount due at that moment.
        const double amount = due * c.percent / 100.0;
        const bool ok = QCoro::waitFor(discounts.applyDiscount(amount, due));
        EXPECT_EQ(ok, c.notice.isEmpty()) << c.percent;
        // A refusal gives exactly one notice. What an accepted discount may announce is left
        // unchecked.
        if (!c.notice.isEmpty()) {
            EXPECT_EQ(notices, QStringList{c.notice}) << c.percent;
        }
        EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), c.left) << c.percent;
        // The line shares must add up to the whole discount, 1000 cents for 12.5 percent, and to 0
        // after a refusal.
        EXPECT_EQ(lineShareCents(), std::lround((80.00 - c.left) * 100)) << c.percent;
        EXPECT_DOUBLE_EQ(stored("couponDiscountAmount"), 80.00 - c.left) << c.percent;
        // Back to the bill before the next case.
        if (ok) {
            ASSERT_TRUE(QCoro::waitFor(discounts.clearDiscountCoupon()));
            EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 80.00);
            EXPECT_EQ(lineShareCents(), 0);
        }
    }
    // A typed amount one cent above the amount due.
    notices.clear();
    EXPECT_FALSE(QCoro::waitFor(discounts.applyDiscount(80.01, 80.00)));
    EXPECT_EQ(notices, QStringList{"Flat discount cannot be greater than Cart Bill Total"});
}

TEST_F(DiscountControllerTest, CouponRulesInMinorUnitsWithTheStoresCurrency)
{
    eighty();
    // Against the bill of 80.00, "ten" gives 8.00, "ten-max" would give 8.00 but is held at 5.00,
    // and "min" misses its minimum by one cent.
    addCoupon("ten", "Happy Hour", "PercentageDiscount", 10);
    addCoupon("ten-max", "Capped", "PercentageDiscount", 10, 0, 5);
    addCoupon("min", "Big spender", "FlatDiscount", 5, 80.01);
    addCoupon("flat50", "Fifty", "FlatDiscount", 50, 0, 0, "Order", "[]", " welcome 50 ");
    auto& discounts = pc().discounts();

    ASSERT_TRUE(QCoro::waitFor(discounts.applyCoupon(couponRow("ten"))));
    EXPECT_DOUBLE_EQ(pc().couponDiscountAmount.get(), 8.00);
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 72.00);
    EXPECT_EQ(scalar("SELECT couponCodeUuid FROM OrderTable WHERE orderId = 'd1'").toString(), "ten");
    EXPECT_EQ(lineShareCents(), 800);
    // Removal has to restore the full 80.00 and empty the line shares, or the next coupon would be
    // worked out from a reduced bill.
    ASSERT_TRUE(QCoro::waitFor(discounts.removeCoupon1()));
    // The list has not been cleared since the coupon was applied, so just the latest notice is
    // compared.
    EXPECT_EQ(notices.last(), "Happy Hour Coupon Removed");
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 80.00);
    EXPECT_EQ(lineShareCents(), 0);
    EXPECT_EQ(scalar("SELECT couponCodeUuid FROM OrderTable WHERE orderId = 'd1'").toString(), "");

    ASSERT_TRUE(QCoro::waitFor(discounts.applyCoupon(couponRow("ten-max"))));
    EXPECT_DOUBLE_EQ(pc().couponDiscountAmount.get(), 5.00);
    ASSERT_TRUE(QCoro::waitFor(discounts.removeCoupon1()));

    // Cleared so that the list compared below holds the refusal alone.
    notices.clear();
    EXPECT_FALSE(QCoro::waitFor(discounts.applyCoupon(couponRow("min"))));
    EXPECT_EQ(notices, QStringList{"Minimum order value should be €80.01 to apply this coupon."});
    EXPECT_DOUBLE_EQ(stored("couponDiscountAmount"), 0.0);

    // The code is stored as the coupon has it, spaces and case untouched.
    ASSERT_TRUE(QCoro::waitFor(discounts.applyCoupon(couponRow("flat50"))));
    EXPECT_EQ(scalar("SELECT couponCode FROM OrderTable WHERE orderId = 'd1'").toString(), " welcome 50 ");
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 30.00);
}

TEST_F(DiscountControllerTest, ACouponNeverTakesMoreThanIsLeftAndTheAdjustedFormRefusesIt)
{
    order("d2", "Ordered");
    line("d2", 1, "x", 26.09, 3.91);  // 30.00
    openForPayment("d2");
    addCoupon("flat50", "Fifty", "FlatDiscount", 50);
    auto& discounts = pc().discounts();
    // A coupon of 50.00 on a bill of 30.00 is accepted but cut to 30.00, so the amount due ends at
    // zero and not below.
    ASSERT_TRUE(QCoro::waitFor(discounts.applyCoupon(couponRow("flat50"))));
    EXPECT_DOUBLE_EQ(pc().couponDiscountAmount.get(), 30.00);
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 0.0);
    EXPECT_EQ(lineShareCents("d2"), 3000);
    ASSERT_TRUE(QCoro::waitFor(discounts.removeCoupon1()));

    notices.clear();
    // The same coupon through this form is refused instead of cut, and the order keeps its 30.00
    // due with no discount stored.
    EXPECT_FALSE(QCoro::waitFor(discounts.applyCoupon11(couponRow("flat50"))));
    EXPECT_EQ(notices, QStringList{"Coupon is not applicable."});
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 30.00);
    EXPECT_DOUBLE_EQ(stored("couponDiscountAmount", "d2"), 0.0);
}

TEST_F(DiscountControllerTest, AfterATenderTheDiscountIsFrozen)
{
    eighty();
    auto& discounts = pc().discounts();
    // 80.00 less 8.00 leaves 72.00, and the partial tender of 10.00 below brings that to 62.00,
    // the amount due passed to the last applyDiscount.
    ASSERT_TRUE(QCoro::waitFor(discounts.applyDiscount(8.0, 80.0)));
    typeOnKeypad("10");
    pc().paymentIndex.set(tabrune::payment::Section::partial);
    ASSERT_FALSE(tender("Cash", 10.0, 0.0, "t1").rows.empty());
    pc().paymentIndex.set(tabrune::payment::Section::remainder);
    notices.clear();
    EXPECT_FALSE(QCoro::waitFor(discounts.clearDiscountCoupon()));
    EXPECT_FALSE(QCoro::waitFor(discounts.removeCoupon1()));
    EXPECT_FALSE(QCoro::waitFor(discounts.applyDiscount(4.0, 62.0)));
    // Both ways of removing share one text, while applying a new amount has its own.
    EXPECT_EQ(notices, (QStringList{"Cannot remove discount after payment has been made",
                                    "Cannot remove discount after payment has been made",
                                    "Cannot change discount after payment has been made"}));
    EXPECT_DOUBLE_EQ(stored("couponDiscountAmount"), 8.0);
    EXPECT_EQ(lineShareCents(), 800);
    EXPECT_TRUE(QCoro::waitFor(discounts.hasOrderDiscount("d1")));
}

TEST_F(DiscountControllerTest, CardsListUsableCouponsBySavingAndTheOthersByTitle)
{
    eighty();
    addCoupon("five", "Five", "FlatDiscount", 5);
    addCoupon("eight", "Eight", "FlatDiscount", 8);
    // Two coupons that cannot be used, for different reasons: a minimum of 100.00 over a bill of
    // 80.00, and a discount type of "None".
    addCoupon("beta", "beta", "FlatDiscount", 5, 100);
    addCoupon("alpha", "Alpha", "None", 5);
    QCoro::waitFor(pc().discounts().refreshCouponCards());
    QStringList order;
    // A usable card carries no reason and shows its saving, while the others show why they are
    // refused.
    for (const auto& card : pc().couponCards.get())
        order << card.title() + "=" + card.reason.value_or(QString::number(card.amount, 'f', 2));
    // Alpha comes before beta although it was added after it, so the refused cards follow the
    // title and not the order of insertion.
    EXPECT_EQ(order, (QStringList{"Eight=8.00", "Five=5.00", "Alpha=This coupon cannot be applied",
                                  "beta=Minimum order €100.00"}));
    // Four cards are shown, but this list counts two, as many as there are usable coupons.
    EXPECT_EQ(pc().availableCoupons.size(), 2u);
}

TEST_F(DiscountControllerTest, AReopenedOrderShowsItsRememberedPercentage)
{
    eighty();
    ASSERT_TRUE(QCoro::waitFor(pc().discounts().applyDiscount(8.0, 80.0)));
    // The percentage is kept with the order id and the discount amount, and recall needs both to
    // match.
    AppliedDiscountPercentStore::remember("d1", "10%", 8.0);
    openForPayment("d1");
    QCoro::waitFor(pc().discounts().restoreFromOrder("d1"));
    EXPECT_EQ(pc().discountPreset.get(), "10%");
    EXPECT_TRUE(pc().discountApplied.get());
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 72.0);
    // One cent off: not recalled.
    EXPECT_EQ(AppliedDiscountPercentStore::recall("d1", 8.01), std::nullopt);
    // At most 100 orders, the first remembered goes first; remembering again moves to the end.
    for (int i = 0; i < 100; ++i)
        AppliedDiscountPercentStore::remember(QString("o%1").arg(i), "5%", 1.0);
    // The loop left o0 to o99, having pushed out d1. Remembering o0 again makes o1 the oldest, so
    // adding o100 drops o1 and keeps o0.
    AppliedDiscountPercentStore::remember("o0", "5%", 1.0);
    AppliedDiscountPercentStore::remember("o100", "5%", 1.0);
    EXPECT_EQ(AppliedDiscountPercentStore::recall("d1", 8.0), std::nullopt);
    EXPECT_EQ(AppliedDiscountPercentStore::recall("o1", 1.0), std::nullopt);
    EXPECT_EQ(AppliedDiscountPercentStore::recall("o0", 1.0), QString("5%"));
    AppliedDiscountPercentStore::forget("o0");
    EXPECT_EQ(AppliedDiscountPercentStore::recall("o0", 1.0), std::nullopt);
}

// A percentage discount stored on the order itself (no coupon) comes back as its whole percent;
// a flat one as the percentage remembered for it.
TEST_F(DiscountControllerTest, AStoredPercentageDiscountShowsItsWholePercent)
{
    eighty();
    // Written straight to the table, so restoreFromOrder has nothing but the stored row to work
    // from. The values fit each other: 12.5 percent of 80.00 is 10.00.
    exec("UPDATE OrderTable SET couponCodeUuid = NULL, couponCode = NULL, discountType = 'PercentageDiscount', "
         "discountValue = 12.5, couponDiscountAmount = 10.0 WHERE orderId = 'd1'");
    QCoro::waitFor(pc().discounts().restoreFromOrder("d1"));
    // The half percent is dropped, giving 12% and not 13%, while the amount stays the exact 10.00.
    EXPECT_EQ(pc().discountPreset.get(), "12%");
    EXPECT_FALSE(pc().discountApplied.get());
    EXPECT_DOUBLE_EQ(pc().couponDiscountAmount.get(), 10.0);
    // Now a flat discount of the same amount, with no percentage remembered for it in this test:
    // the preset is empty and the discount counts as applied, the reverse of the percentage case.
    exec("UPDATE OrderTable SET discountType = 'FlatDiscount', discountValue = 10.0 WHERE orderId = 'd1'");
    QCoro::waitFor(pc().discounts().restoreFromOrder("d1"));
    EXPECT_EQ(pc().discountPreset.get(), "");
    EXPECT_TRUE(pc().discountApplied.get());
}

}  // namespace
