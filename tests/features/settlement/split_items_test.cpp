// Equal split shares and single units of the order's lines, worked in whole minor units: the
// shares and units always add up to the bill exactly, the first paid share freezes the amount per
// share, the stored share count comes back when the screen opens again, and Split and Item
// tenders record what they paid (the units per line) once.
#include "settlement_fixture.h"

#include "domain/entities/money/decimal_rounding.h"
#include "features/settlement/tender_line.h"

using namespace tabrune;
using namespace tabrune::settlement;
using tabrune::payment::Section;

namespace {

class SplitItems : public SettlementFixture {
protected:
    // Ticks exactly the shares of `indexes`.
    void tick(std::initializer_list<int> indexes)
    {
        QList<bool> checks(payment::PaymentState::kMaxSplitShares, false);
        for (int i : indexes)
            checks[i] = true;
        pc().splitShareChecks.set(checks);
        pc().splitSelectedCount.set(static_cast<int>(indexes.size()));
    }
    QStringList chips()
    {
        QStringList out;
        for (int i = 0; i < pc().splitChipCount(); ++i)
            out << money::fixed(pc().splitChipAmount(i), 2, money::Rounding::decimal);
        return out;
    }
    double paidSum(const QString& orderId)
    {
        return scalar("SELECT SUM(amount) FROM OrderBillSettlement WHERE orderId = ?", {orderId}).toDouble();
    }
    QString orderStatusOf(const QString& orderId)
    {
        return scalar("SELECT orderStatus FROM OrderTable WHERE orderId = ?", {orderId}).toString();
    }
    void loadCart(const QString& orderId)
    {
        ASSERT_TRUE(QCoro::waitFor(pc().loadPaymentCart(orderId)).ok());
        ASSERT_TRUE(QCoro::waitFor(pc().loadPaidItemIds(orderId)).ok());
    }
};

TEST_F(SplitItems, EqualSharesAddUpToTheBalanceWithTheLastTakingTheRest)
{
    struct Case {
        double balance;
        int shares;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {100.00, 3, {"33.33", "33.33", "33.34"}},
        {10.00, 3, {"3.33", "3.33", "3.34"}},
        {0.01, 3, {"0.00", "0.00", "0.01"}},
        {100.00, 1, {"100.00"}},
        {100.00, 0, {"100.00"}},   // no shares: one share of the whole balance
        {100.00, -4, {"100.00"}},
        {12.35, 2, {"6.17", "6.18"}},
    };
    for (const Case& c : cases) {
        pc().unlockSplitBasis();
        pc().remainingAmount.set(c.balance);
        pc().splitSharesLeft.set(c.shares);
        EXPECT_EQ(chips(), c.expected) << c.balance << " in " << c.shares;
        qint64 sum = 0;
        for (int i = 0; i < pc().splitChipCount(); ++i)
            sum += qRound64(pc().splitChipAmount(i) * 100);
        EXPECT_EQ(sum, qRound64(c.balance * 100)) << c.balance << " in " << c.shares;
    }
    // A thousand shares of 100.00: 999 of 0.10 and the last takes 0.10 as well.
    pc().remainingAmount.set(100.00);
    pc().splitSharesLeft.set(1000);
    EXPECT_EQ(pc().splitPerShareCents(), 10);
    EXPECT_DOUBLE_EQ(pc().splitChipAmount(999), 0.10);
}

TEST_F(SplitItems, TheTickedSharesMakeTheTenderAndTheLastTickCannotGo)
{
    pc().remainingAmount.set(100.00);
    pc().splitSharesLeft.set(3);
    tick({0, 2});
    EXPECT_DOUBLE_EQ(pc().splitSelectedTotal(), 66.67);
    EXPECT_DOUBLE_EQ(pc().splitTenderPerRecord(), 33.335);
    tick({});
    EXPECT_DOUBLE_EQ(pc().splitSelectedTotal(), 33.33);  // nothing ticked: share 1
    pc().selectAmount();
    pc().splitSelectedCount.set(1);
    pc().toggleSplitShare(0);  // the only ticked share stays
    EXPECT_TRUE(pc().splitShareChecks.get()[0]);
    pc().toggleSplitShare(1);
    EXPECT_EQ(pc().splitSelectedCount.get(), 2);
    pc().toggleSplitShare(100);  // beyond the hundred ticks: nothing
    EXPECT_EQ(pc().splitSelectedCount.get(), 2);
}

TEST_F(SplitItems, ACashShareThenACardShareSettleTheOrderExactly)
{
    order("sp1", "Ordered");
    line("sp1", 1, "L1", 86.96, 13.04);  // 100.00
    openForPayment("sp1");
    pc().paymentIndex.set(Section::split);
    pc().splitSharesLeft.set(3);
    EXPECT_EQ(chips(), (QStringList{"33.33", "33.33", "33.34"}));

    // Share 1 in cash: 33.33 is taken as 33.30, the 0.03 going to the round-off.
    const RecordResult cash = tender("Cash", 40.0, 6.70, "tap-sp1-1");
    ASSERT_EQ(cash.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(cash.rows.front().value("amount").toDouble(), 33.30);
    EXPECT_EQ(cash.rows.front().value("settlementSection").toString(), "Split");
    EXPECT_EQ(pc().splitSharesLeft.get(), 2);
    EXPECT_TRUE(pc().isSplitBasisLocked());
    EXPECT_EQ(scalar("SELECT splitCount FROM OrderTable WHERE orderId = 'sp1'").toInt(), 3);
    // The frozen share stays 33.33 and the last takes what is left of 66.67.
    EXPECT_NEAR(pc().remainingAmount.get(), 66.67, 1e-9);
    EXPECT_EQ(chips(), (QStringList{"33.33", "33.34"}));

    // Both shares left at once on a card: two rows that add up to the balance, and the order closes.
    tick({0, 1});
    TenderRequest card;
    card.orderId = "sp1";
    card.paymentType = "Card";
    card.amount = pc().splitSelectedTotal();
    card.isCardFlow = true;
    card.tapToken = "card:sp1";
    const RecordResult paid = QCoro::waitFor(pc().paymentRecord().updatePaymentRecord(card));
    ASSERT_EQ(paid.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(paid.rows[0].value("amount").toDouble(), 33.33);
    EXPECT_DOUBLE_EQ(paid.rows[1].value("amount").toDouble(), 33.34);
    EXPECT_TRUE(paid.cleared);
    EXPECT_NEAR(paidSum("sp1"), 99.97, 1e-9);
    EXPECT_EQ(scalar("SELECT orderRoundOffAmount FROM OrderTable WHERE orderId = 'sp1'").toInt(), -3);
    EXPECT_EQ(orderStatusOf("sp1"), "Delivered");
}

TEST_F(SplitItems, TheStoredShareCountComesBackWithThePaidSharesLeftOut)
{
    order("sp2", "Ordered");
    line("sp2", 1, "L1", 30.00, 0.0);
    struct Case {
        int left;
        int paid;
        int stored;
    };
    for (const Case& c : std::vector<Case>{{1, 0, 0}, {3, 1, 4}, {1, 2, 3}, {-2, 0, 0}}) {
        exec("DELETE FROM OrderBillSettlement WHERE orderId = 'sp2'");
        for (int i = 0; i < c.paid; ++i)
            insert("OrderBillSettlement", {{"orderId", "sp2"}, {"seqId", qint64(i + 1)}, {"amount", 10.0},
                                           {"settlementSection", "Split"}, {"paymentStatus", "SUCCESS"},
                                           {"settlementType", "Cash"}});
        pc().splitSharesLeft.set(c.left);
        QCoro::waitFor(pc().persistSplitCount("sp2"));
        EXPECT_EQ(scalar("SELECT splitCount FROM OrderTable WHERE orderId = 'sp2'").toInt(), c.stored) << c.left << "/" << c.paid;
    }
    // Opened again with 4 stored and 2 paid: 2 shares left, share 1 ticked.
    for (int i = 0; i < 2; ++i)
        insert("OrderBillSettlement", {{"orderId", "sp2"}, {"seqId", qint64(i + 1)}, {"amount", 10.0},
                                       {"settlementSection", "Split"}, {"paymentStatus", "Success"}, {"settlementType", "Cash"}});
    exec("UPDATE OrderTable SET splitCount = 4 WHERE orderId = 'sp2'");
    pc().insertOrderLogs(false);
    QCoro::waitFor(pc().restoreSplitCount("sp2"));
    EXPECT_EQ(pc().splitSharesLeft.get(), 2);
    EXPECT_TRUE(pc().splitShareChecks.get()[0]);
    EXPECT_FALSE(pc().isSplitBasisLocked());
}

// The split's count is kept when its last shares clear the bill too: the shares paid, none left.
TEST_F(SplitItems, TheSharesThatClearTheBillAreStoredAsTheSplitsCount)
{
    order("sp3", "Ordered");
    line("sp3", 1, "L1", 17.39, 2.61);  // 20.00
    openForPayment("sp3");
    pc().paymentIndex.set(Section::split);
    pc().splitSharesLeft.set(2);  // chosen, never stored
    tick({0, 1});
    TenderRequest card;
    card.orderId = "sp3";
    card.paymentType = "Card";
    card.amount = pc().splitSelectedTotal();
    card.isCardFlow = true;
    card.tapToken = "card:sp3";
    const RecordResult paid = QCoro::waitFor(pc().paymentRecord().updatePaymentRecord(card));
    ASSERT_TRUE(paid.cleared);
    EXPECT_EQ(scalar("SELECT splitCount FROM OrderTable WHERE orderId = 'sp3'").toInt(), 2);
}

// Shares paid on another till that leave this till's count as it is (the other till changed the
// split and paid a share) free the basis all the same: the shares follow what is due now.
TEST_F(SplitItems, RestoringTheCountFreesTheBasisEvenWhenTheCountStays)
{
    order("sp4", "Ordered");
    line("sp4", 1, "L1", 90.00, 0.0);
    for (int i = 0; i < 2; ++i)
        insert("OrderBillSettlement", {{"orderId", "sp4"}, {"seqId", qint64(i + 1)}, {"amount", 30.0},
                                       {"settlementSection", "Split"}, {"paymentStatus", "Success"}, {"settlementType", "Card"}});
    exec("UPDATE OrderTable SET splitCount = 4 WHERE orderId = 'sp4'");
    pc().remainingAmount.set(90.0);
    pc().splitSharesLeft.set(3);
    pc().lockSplitBasisIfNeeded();  // 90.00 in 3, frozen by this till's first share
    pc().splitSharesLeft.set(2);
    pc().remainingAmount.set(30.0);
    QCoro::waitFor(pc().restoreSplitCount("sp4"));
    EXPECT_EQ(pc().splitSharesLeft.get(), 2);
    EXPECT_FALSE(pc().isSplitBasisLocked());
    EXPECT_EQ(chips(), (QStringList{"15.00", "15.00"}));
}

TEST_F(SplitItems, AUnitPortionTableSharesEveryAmountToTheCent)
{
    struct Case {
        int paid, selected, quantity;
        double amount, expected;
    };
    const std::vector<Case> cases{
        {0, 1, 3, 10.00, 3.33}, {1, 1, 3, 10.00, 3.33}, {2, 1, 3, 10.00, 3.34}, {0, 3, 3, 10.00, 10.00},
        {0, 2, 3, 10.00, 6.66}, {1, 2, 3, 10.00, 6.67}, {3, 1, 3, 10.00, 0.0},  {0, 5, 3, 10.00, 10.00},
        {0, 1, 0, 4.50, 4.50},  {-1, 2, 2, 5.00, 2.50}, {0, 0, 2, 5.00, 0.0},   {0, 1, 7, 1.00, 0.14},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ItemQuantityShare::portion(c.paid, c.selected, c.quantity, c.amount), c.expected)
            << c.paid << "+" << c.selected << " of " << c.quantity;
}

TEST_F(SplitItems, UnitsOfALineAreClampedToWhatIsLeftToPay)
{
    order("it1", "Ordered");
    line("it1", 1, "L1", 9.00, 1.00, {{"quantity", qint64(3)}, {"itemTotalPrice", "10.00"}});
    line("it1", 5, "L5", 5.00, 0.0, {{"quantity", qint64(4)}});
    insert("OrderBillSettlement", {{"orderId", "it1"}, {"seqId", qint64(1)}, {"amount", 3.33}, {"settlementSection", "Item"},
                                   {"paymentStatus", "Success"}, {"settlementType", "Cash"}, {"localOrderItemIds", "L1,L5"},
                                   {"localOrderItemQuantities", R"([{"localOrderItemId":"L1","quantity":1}])"}});
    openForPayment("it1");
    loadCart("it1");
    EXPECT_EQ(pc().lineQuantity("missing"), 1);
    // L5 was listed without units: paid whole, whatever its quantity.
    EXPECT_EQ(pc().paidItemIds.get(), QStringList{"L5"});
    EXPECT_EQ(pc().paidUnitsOf("L1"), 1);

    QCoro::waitFor(pc().toggleItemChecked("L1", "L1"));
    EXPECT_EQ(pc().selectedUnitsOf("L1"), 2);
    QCoro::waitFor(pc().setSelectedItemUnits("L1", 5));  // more units than it has
    EXPECT_EQ(pc().selectedUnitsOf("L1"), 2);
    QCoro::waitFor(pc().setSelectedItemUnits("L1", 0));
    EXPECT_EQ(pc().selectedUnitsOf("L1"), 1);
    QCoro::waitFor(pc().setSelectedItemUnits("L1", -7));
    EXPECT_EQ(pc().selectedUnitsOf("L1"), 1);
    // One unit of 9.00 + 1.00 tax with one paid before: 3.00 + 0.33.
    EXPECT_DOUBLE_EQ(pc().getItemTotalCartAmount(), 3.00);
    EXPECT_DOUBLE_EQ(pc().selectedTaxAmount.get(), 0.33);
    EXPECT_DOUBLE_EQ(pc().selectedItemsTotal(), 3.33);
    QCoro::waitFor(pc().setSelectedItemUnits("L5", 1));  // a paid line cannot be selected
    EXPECT_EQ(pc().selectedUnitsOf("L5"), 0);
}

TEST_F(SplitItems, TheQuantityOfALineCountsWholeUnitsAndAtLeastOne)
{
    struct Case {
        QVariant quantity;
        int units;
    };
    const std::vector<Case> cases{{QVariant(2.5), 2}, {QVariant(QStringLiteral("2.5")), 1}, {QVariant(0), 1},
                                  {QVariant(-3), 1},  {QVariant(QStringLiteral(" 4 ")), 4}, {QVariant(), 1},
                                  {QVariant(QStringLiteral("lots")), 1}, {QVariant(7LL), 7}};
    for (const Case& c : cases) {
        pc().paymentCartList.set({});  // a line that compares equal would not replace the last one
        pc().paymentCartList.set({QVariantMap{{"localItemId", "Q"}, {"quantity", c.quantity}, {"deleteFlag", "false"}}});
        EXPECT_EQ(pc().lineQuantity("Q"), c.units) << c.quantity.toString().toStdString();
    }
    // A voided line is no line: it counts one unit.
    pc().paymentCartList.set({QVariantMap{{"localItemId", "Q"}, {"quantity", 5}, {"deleteFlag", "true"}}});
    EXPECT_EQ(pc().lineQuantity("Q"), 1);
}

TEST_F(SplitItems, ALineOfThreePaidAUnitAtATimeTakesTheBillExactlyAndRecordsItsUnits)
{
    order("it2", "Ordered");
    line("it2", 1, "L1", 9.00, 1.00, {{"quantity", qint64(3)}});
    openForPayment("it2");
    loadCart("it2");
    pc().paymentIndex.set(Section::items);
    QStringList amounts;
    for (int unit = 0; unit < 3; ++unit) {
        QCoro::waitFor(pc().toggleItemChecked("L1", "L1"));
        QCoro::waitFor(pc().setSelectedItemUnits("L1", 1));
        TenderRequest r;
        r.orderId = "it2";
        r.paymentType = "Other";
        r.otherSettlementType = QStringLiteral("Voucher");
        r.amount = pc().selectedItemsTotal();
        r.tapToken = QStringLiteral("unit-%1").arg(unit);
        const RecordResult result = QCoro::waitFor(pc().paymentRecord().updatePaymentRecord(r));
        ASSERT_EQ(result.rows.size(), 1u) << unit;
        amounts << money::fixed(result.rows.front().value("amount").toDouble(), 2, money::Rounding::decimal);
        EXPECT_EQ(ItemQuantityShare::parse(result.rows.front().value("localOrderItemQuantities").toString()),
                  (QMap<QString, int>{{"L1", 1}}));
        EXPECT_TRUE(pc().checkedItemIds.get().isEmpty());
    }
    EXPECT_EQ(amounts, (QStringList{"3.33", "3.33", "3.34"}));
    EXPECT_NEAR(paidSum("it2"), 10.00, 1e-9);
    EXPECT_EQ(pc().paidItemIds.get(), QStringList{"L1"});
    EXPECT_EQ(orderStatusOf("it2"), "Delivered");
    // Read back as another till would: all three units paid.
    pc().paidUnits.set({});
    loadCart("it2");
    EXPECT_EQ(pc().paidUnitsOf("L1"), 3);
}

TEST_F(SplitItems, AnItemTenderWithNothingSelectedOrAboveTheBalanceIsRefused)
{
    order("it3", "Ordered");
    line("it3", 1, "L1", 10.00, 0.0);
    openForPayment("it3");
    loadCart("it3");
    pc().paymentIndex.set(Section::items);
    notices.clear();
    EXPECT_TRUE(tender("Cash", 10.0, 0.0, "tap-it3-1").rows.empty());
    EXPECT_TRUE(notices.contains("Items are not selected"));
    QCoro::waitFor(pc().toggleItemChecked("L1", "L1"));
    pc().remainingAmount.set(5.00);
    EXPECT_TRUE(tender("Cash", 10.0, 0.0, "tap-it3-2").rows.empty());
    EXPECT_TRUE(notices.contains("Items total bill cannot be greater Order total bill"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'it3'").toInt(), 0);
}

TEST_F(SplitItems, AZeroPricedLineLeftUnpaidKeepsTheBillOpenUntilItsZeroTender)
{
    order("it4", "Ordered");
    line("it4", 1, "L1", 10.00, 0.0);
    line("it4", 2, "L2", 0.00, 0.0);
    openForPayment("it4");
    loadCart("it4");
    pc().paymentIndex.set(Section::items);
    const auto payLine = [&](const QString& id) {
        QCoro::waitFor(pc().toggleItemChecked(id, id));
        TenderRequest r;
        r.orderId = "it4";
        r.paymentType = "Other";
        r.otherSettlementType = QStringLiteral("Voucher");
        r.amount = pc().selectedItemsTotal();
        r.tapToken = "tap-it4-" + id;
        return QCoro::waitFor(pc().paymentRecord().updatePaymentRecord(r));
    };
    const RecordResult first = payLine("L1");
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_FALSE(first.cleared);
    EXPECT_NE(orderStatusOf("it4"), "Delivered");
    const RecordResult zero = payLine("L2");
    ASSERT_EQ(zero.rows.size(), 1u);
    EXPECT_TRUE(zero.cleared);
    EXPECT_EQ(orderStatusOf("it4"), "Delivered");
}

}  // namespace

// The complimentary tender on the Split and Items sections gives away what the section covers:
// the ticked shares as one tender of as many rows, or the ticked units of the lines; an items
// total above what is due by more than a cent is refused and nothing is written.
TEST_F(SplitItems, AComplimentaryTenderGivesAwayTheTickedSharesOrUnits)
{
    order("cs1", "Ordered");
    line("cs1", 1, "L1", 86.96, 13.04);  // 100.00
    openForPayment("cs1");
    pc().paymentIndex.set(Section::split);
    pc().splitSharesLeft.set(3);
    tick({0, 1});
    const RecordResult shares = QCoro::waitFor(pc().dispatch().complementaryTap("Staff meal", "birthday"));
    ASSERT_EQ(shares.rows.size(), 2u);
    for (const DbRow& row : shares.rows) {
        EXPECT_EQ(row.value("settlementType").toString(), "Complementary");
        EXPECT_EQ(row.value("settlementSection").toString(), "Split");
        EXPECT_EQ(row.value("complementaryHead").toString(), "Staff meal");
        EXPECT_EQ(row.value("complementaryNote").toString(), "birthday");
    }
    EXPECT_NEAR(paidSum("cs1"), 66.66, 0.011);
    EXPECT_EQ(orderStatusOf("cs1"), "Ordered");

    order("ci1", "Ordered");
    line("ci1", 2, "I1", 9.00, 1.00, {{"quantity", qint64(2)}});
    line("ci1", 3, "I2", 5.00, 0.0);
    openForPayment("ci1");
    loadCart("ci1");
    pc().paymentIndex.set(Section::items);
    QCoro::waitFor(pc().toggleItemChecked("I1", "I1"));
    QCoro::waitFor(pc().setSelectedItemUnits("I1", 1));
    pc().remainingAmount.set(4.98);  // another till took a payment meanwhile
    notices.clear();
    EXPECT_TRUE(QCoro::waitFor(pc().dispatch().complementaryTap("Staff meal", "")).rows.empty());
    EXPECT_TRUE(notices.contains("Items total bill cannot be greater Order total bill"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'ci1'").toInt(), 0);

    pc().remainingAmount.set(15.00);
    const RecordResult unit = QCoro::waitFor(pc().dispatch().complementaryTap("Staff meal", ""));
    ASSERT_EQ(unit.rows.size(), 1u);
    EXPECT_EQ(unit.rows.front().value("settlementSection").toString(), "Item");
    EXPECT_DOUBLE_EQ(unit.rows.front().value("amount").toDouble(), 5.00);
    EXPECT_EQ(ItemQuantityShare::parse(unit.rows.front().value("localOrderItemQuantities").toString()),
              (QMap<QString, int>{{"I1", 1}}));
    EXPECT_EQ(pc().paidUnitsOf("I1"), 1);
}
