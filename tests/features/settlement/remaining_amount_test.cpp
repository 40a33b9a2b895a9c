// The amount still due from the stored order (bill, paid rows with an account row's discount,
// the stored discount, the round-off and the tip), its two variants (the discount the state holds
// taken off too; the keypad amount applied as a flat discount), and the Items section's tax and
// surcharge, of which only the run started last is shown.
#include "settlement_fixture.h"

#include "support/async_helpers.h"

using namespace tabrune;
using namespace tabrune::settlement;
using tabrune::payment::Section;

namespace {

class RemainingAmount : public SettlementFixture {
protected:
    void paidRow(const QString& orderId, qint64 seq, const QString& type, double amount, Cells more = {})
    {
        Cells cells{{"seqId", seq},           {"createdAt", qint64(1700000000000 + seq)},
                    {"settlementSection", "Partial"}, {"settlementType", type},
                    {"amount", amount},       {"orderId", orderId},
                    {"paymentStatus", "Success"}, {"cashIn", 0.0},
                    {"cashOut", 0.0}};
        insert("OrderBillSettlement", withOverrides(std::move(cells), std::move(more)));
    }
};

TEST_F(RemainingAmount, TheDueIsTheBillLessWhatIsPaidAndTheDiscountWithTheRoundOffAndTip)
{
    // 50.00 of bill; 20.00 cash, 10.00 to an account that took 2.00 of discount, a stored discount
    // of 5.00 and a round-off of -3 minor units: 50.00 - 32.00 - 5.00 - 0.03.
    order("r1", "Ordered", {{"couponDiscountAmount", 5.0}, {"orderRoundOffAmount", qint64(-3)}});
    line("r1", 1, "A", 45.00, 5.00);
    paidRow("r1", 1, "Cash", 20.00);
    paidRow("r1", 2, "Account", 10.00, {{"accountDiscountAmount", "2.00"}, {"paymentStatus", ""}});
    pc().orderId.set("r1");
    ASSERT_TRUE(QCoro::waitFor(pc().getRemainingAmount("r1")));
    EXPECT_NEAR(pc().remainingAmount.get(), 12.97, 1e-9);
    EXPECT_NEAR(pc().baseRemainingAmount, 12.97, 1e-9);
    EXPECT_DOUBLE_EQ(pc().couponDiscountAmount.get(), 5.0);
    EXPECT_EQ(pc().roundOffCents.get(), -3);
    const PaymentSummary s = pc().paymentSummary.get();
    EXPECT_TRUE(s.belongsTo("r1"));
    EXPECT_NEAR(s.orderTotal, 50.00, 1e-9);
    EXPECT_NEAR(s.totalPaid, 32.00, 1e-9);
    EXPECT_NEAR(s.discount, 5.00, 1e-9);
    EXPECT_NEAR(s.roundOff, -0.03, 1e-9);
    EXPECT_NEAR(s.accountDiscount, 2.00, 1e-9);
    EXPECT_NEAR(s.balanceDue, 12.97, 1e-9);
    EXPECT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.statusLabel(), "PARTIALLY PAID");
}

TEST_F(RemainingAmount, TheTipIsTakenFromTheOrderOnlyOnceSomethingIsPaid)
{
    order("r2", "Ordered", {{"tipAmount", 1.50}});
    line("r2", 1, "A", 10.00, 0.0);
    pc().tipAmount.set(3.00);
    ASSERT_TRUE(QCoro::waitFor(pc().getRemainingAmount("r2")));
    EXPECT_DOUBLE_EQ(pc().tipAmount.get(), 3.00);  // nothing paid: the screen's tip stays
    EXPECT_NEAR(pc().remainingAmount.get(), 13.00, 1e-9);
    paidRow("r2", 1, "Cash", 4.00);
    ASSERT_TRUE(QCoro::waitFor(pc().getRemainingAmount("r2")));
    EXPECT_DOUBLE_EQ(pc().tipAmount.get(), 1.50);
    EXPECT_NEAR(pc().remainingAmount.get(), 7.50, 1e-9);
    EXPECT_DOUBLE_EQ(pc().paymentSummary.get().tip, 1.50);
}

TEST_F(RemainingAmount, TheHeldDiscountIsTakenOffOnlyByTheSecondFormAndNeitherVariantStampsIt)
{
    order("r3", "Ordered", {{"couponDiscountAmount", 2.0}});
    line("r3", 1, "A", 20.00, 0.0);
    struct Case {
        const char* form;
        double held;
        double due;
        double summaryDiscount;
        double heldAfter;
    };
    const std::vector<Case> cases{
        {"plain", 4.0, 18.0, 2.0, 2.0},        // the stored discount replaces the held one
        {"unstamped", 4.0, 18.0, 2.0, 4.0},    // the held one is left alone
        {"held off", 4.0, 14.0, 6.0, 4.0},     // the held one is taken off as well
        {"held off", 0.0, 18.0, 2.0, 0.0},
    };
    for (const Case& c : cases) {
        pc().couponDiscountAmount.set(c.held);
        const std::string form = c.form;
        bool read = false;
        if (form == "plain")
            read = QCoro::waitFor(pc().getRemainingAmount("r3"));
        else if (form == "unstamped")
            read = QCoro::waitFor(pc().getRemainingAmount("r3", false));
        else
            read = QCoro::waitFor(pc().getRemainingAmount2("r3"));
        ASSERT_TRUE(read) << form;
        EXPECT_NEAR(pc().remainingAmount.get(), c.due, 1e-9) << form << " " << c.held;
        EXPECT_NEAR(pc().paymentSummary.get().balanceDue, c.due, 1e-9) << form;
        EXPECT_NEAR(pc().paymentSummary.get().discount, c.summaryDiscount, 1e-9) << form;
        EXPECT_DOUBLE_EQ(pc().couponDiscountAmount.get(), c.heldAfter) << form;
    }
}

TEST_F(RemainingAmount, TheFirstFormEmptiesTheKeypadAndAppliesItsAmountAsAFlatDiscount)
{
    order("r4", "Ordered");
    line("r4", 1, "A", 30.00, 0.0);
    openForPayment("r4");
    typeOnKeypad("7.5");
    pc().calcAmount.set(7.5);
    ASSERT_TRUE(QCoro::waitFor(pc().getRemainingAmount1("r4")));
    EXPECT_TRUE(pc().calcInput.isEmpty());
    EXPECT_TRUE(pc().discountApplied.get());
    EXPECT_EQ(pc().discountType, "FlatDiscount");
    EXPECT_DOUBLE_EQ(pc().couponDiscountAmount.get(), 7.5);
    EXPECT_NEAR(pc().remainingAmount.get(), 22.50, 1e-9);
    EXPECT_DOUBLE_EQ(scalar("SELECT couponDiscountAmount FROM OrderTable WHERE orderId = 'r4'").toDouble(), 7.5);

    // Above what is due it is refused, and the keypad text is gone all the same.
    order("r5", "Ordered");
    line("r5", 2, "B", 5.00, 0.0);
    openForPayment("r5");
    typeOnKeypad("9");
    pc().calcAmount.set(9.0);
    notices.clear();
    ASSERT_TRUE(QCoro::waitFor(pc().getRemainingAmount1("r5")));
    EXPECT_TRUE(pc().calcInput.isEmpty());
    EXPECT_EQ(notices, QStringList{"Flat discount cannot be greater than Cart Bill Total"});
    EXPECT_NEAR(pc().remainingAmount.get(), 5.00, 1e-9);
    EXPECT_DOUBLE_EQ(scalar("SELECT couponDiscountAmount FROM OrderTable WHERE orderId = 'r5'").toDouble(), 0.0);
}

TEST_F(RemainingAmount, OnlyTheSelectionChangedLastShowsItsTaxAndSurcharge)
{
    order("r6", "Ordered");
    line("r6", 1, "A", 10.00, 1.00, {{"itemSurchargeAmount", 0.50}});
    line("r6", 2, "B", 20.00, 3.00, {{"itemSurchargeAmount", 2.00}});
    line("r6", 3, "C", 5.00, 0.40, {{"deleteFlag", "true"}});
    openForPayment("r6");
    ASSERT_TRUE(QCoro::waitFor(pc().loadPaymentCart("r6")).ok());
    pc().paymentIndex.set(Section::items);
    auto lineOf = [&](const QString& id) {
        for (const QVariantMap& l : pc().paymentCartList.get())
            if (l.value("localItemId").toString() == id)
                return l;
        return QVariantMap();
    };
    QList<double> taxesShown;
    QObject context;
    pc().selectedTaxAmount.listen(&context, [&](const double& t) { taxesShown << t; });

    // A is ticked and its run reads the order; B and the voided C are ticked too before it
    // answers. The first run would show A's tax alone.
    pc().checkedItemIds.set({"A"});
    pc().selectedItems.set({lineOf("A")});
    auto first = tabrune::test::start(pc().recomputeSelectedTaxAndSurcharge());
    pc().checkedItemIds.set({"A", "B", "C"});
    pc().selectedItems.set({lineOf("A"), lineOf("B"), lineOf("C")});
    QCoro::waitFor(pc().recomputeSelectedTaxAndSurcharge());
    tabrune::test::waitUntil([&] { return first.done(); }, 30000);
    EXPECT_DOUBLE_EQ(pc().selectedTaxAmount.get(), 4.00);
    EXPECT_DOUBLE_EQ(pc().selectedSurchargeAmount.get(), 2.50);
    EXPECT_EQ(taxesShown, QList<double>{4.00});  // A's 1.00 alone was never shown
    EXPECT_NEAR(pc().getItemTotalCartAmount(), 30.00, 1e-9);
    EXPECT_NEAR(pc().selectedItemsTotal(), 36.50, 1e-9);
}

}  // namespace
