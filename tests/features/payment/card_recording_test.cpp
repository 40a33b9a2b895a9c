// Recording an approved card tender: on the order the payment began on, the card surcharge kept
// through every recalculation of the totals, and a second recording queued behind the first.
#include "features/settlement/settlement_fixture.h"

#include "data/repositories/db_jobs.h"
#include "features/order_sync/cart_order_sync.h"
#include "features/payment/card_recording.h"
#include "features/accounts/voucher_controller.h"
#include "features/settlement/account_transaction_service.h"

using namespace tabrune;
using namespace tabrune::payment;

namespace {

// Builds card approvals by hand, passes them to recordCardTender, and checks the result in three
// places: the returned CardRecordOutcome, the controller's remainingAmount and the rows in the
// database. The order tests seed an order and its line first and only then call openForPayment,
// since the amount left to pay comes from those rows. The request carries its own order id, so a
// test can record onto an order other than the open one. An empty order id, together with the
// controller's account mode, sends the money to a customer account's ledger instead.
class CardRecordingTest : public SettlementFixture {
protected:
    CardRecordRequest card(const QString& orderId, double amount, const QString& ref, double surcharge = 0.0,
                           int section = Section::remainder)
    {
        // cashIn equals amountDue, so a request built here pays its amount exactly, with nothing
        // over. Tests that must leave a balance pass Section::partial, because the default section
        // is the remainder.
        CardRecordRequest r;
        r.orderId = orderId;
        r.section = section;
        r.amountDue = amount;
        r.cashIn = amount;
        r.surchargeAmount = surcharge;
        r.txnReference = ref;
        return r;
    }
    void recalc(const QString& orderId)
    {
        // The order id is captured by value, so the job does not depend on the caller's string. A
        // failed ASSERT here ends only this helper; the calling test runs on and fails at its own
        // checks.
        auto job = [orderId](SqliteConnection& c) { return order_sync::recalcOrderTotals(c, orderId); };
        ASSERT_TRUE(QCoro::waitFor(data::runTransaction(DatabaseHelper::instance(), job)).ok());
    }
    double orderValue(const QString& orderId, const char* column)
    {
        // A column name cannot be bound as an SQL parameter, so it is spliced into the text and
        // must be a literal from the test. The order id is bound.
        return scalar(QStringLiteral("SELECT %1 FROM OrderTable WHERE orderId = ?").arg(QLatin1String(column)), {orderId}).toDouble();
    }
};

TEST_F(CardRecordingTest, TheCardSurchargeOfARecordedPaymentSurvivesEveryRecalculation)
{
    order("k1", "Ordered");
    // Without a card fee the total is 10.00 + 2.50 + 1.00 = 13.50, of which 1.00 is surcharge.
    line("k1", 1, "L1", 10.00, 2.50, {{"itemSurchargeAmount", 1.00}});
    openForPayment("k1");
    // Part of the bill by card, with a 0.30 card fee: the order stays open.
    const CardRecordOutcome recorded = QCoro::waitFor(recordCardTender(pc(), card("k1", 5.00, "TXN-S1", 0.30, Section::partial)));
    ASSERT_TRUE(recorded.recorded) << recorded.error.toStdString();
    // 1.00 from the line plus 0.30 from the card; the total rises by the same 0.30, from 13.50 to
    // 13.80.
    EXPECT_NEAR(orderValue("k1", "orderSurchargeAmount"), 1.30, 1e-9);
    EXPECT_NEAR(orderValue("k1", "orderTotal"), 13.80, 1e-9);
    // A line changes and the totals are summed again: the card fee stays.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("UPDATE OrderItemTable SET itemPrice = 11.00 WHERE orderId = 'k1'")))
                    .ok());
    // Run twice to show that the result is stable. Summing the lines alone would drop the
    // surcharge to 1.00, and adding the fee to the stored sum each time would take it past 1.30.
    recalc("k1");
    recalc("k1");
    EXPECT_NEAR(orderValue("k1", "orderSurchargeAmount"), 1.30, 1e-9);
    // Only the item price moved, by 1.00, so 13.80 becomes 14.80.
    EXPECT_NEAR(orderValue("k1", "orderTotal"), 14.80, 1e-9);
    EXPECT_NEAR(scalar("SELECT cardSurchargeAmount FROM OrderBillSettlement WHERE orderId = 'k1'").toDouble(), 0.30, 1e-9);
}

TEST_F(CardRecordingTest, ASecondRecordingWhileOneRunsIsQueuedNotDropped)
{
    order("k1", "Ordered");
    line("k1", 1, "L1", 20.00, 0.0);
    openForPayment("k1");
    // Neither recording is awaited here, so the second starts while the first is still running.
    // Their references differ, so the second is not taken for a repeat of the first.
    auto first = test::start(recordCardTender(pc(), card("k1", 8.00, "TXN-Q1", 0.0, Section::partial)));
    auto second = test::start(recordCardTender(pc(), card("k1", 5.00, "TXN-Q2", 0.0, Section::partial)));
    EXPECT_TRUE(cardRecordingBusy());
    // The predicate is never true, so each round spends its whole short wait letting events run,
    // then moves the test clock on by 100. The limit of 200 rounds makes a stuck recording fail at
    // the assertion below instead of hanging the test.
    for (int i = 0; i < 200 && !(first.done() && second.done()); ++i) {
        test::waitUntil([] { return false; }, 5);
        clock.advance(100);
    }
    ASSERT_TRUE(first.done() && second.done());
    EXPECT_TRUE(first.result().recorded);
    EXPECT_TRUE(second.result().recorded);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'k1' AND settlementType = 'Card'").toInt(), 2);
    // Both amounts came off the open order: 20.00 - 8.00 - 5.00 = 7.00.
    EXPECT_NEAR(pc().remainingAmount.get(), 7.00, 0.001);
    EXPECT_FALSE(cardRecordingBusy());
}

TEST_F(CardRecordingTest, AnApprovalForAnotherOrderLandsThereAndLeavesTheOpenOrderAlone)
{
    order("k1", "Ordered");
    line("k1", 1, "L1", 10.00, 0.0);
    order("k2", "Ordered");
    line("k2", 2, "L2", 30.00, 0.0);
    // k2 is the open order, while the request below names k1 and covers its full 10.00.
    openForPayment("k2");
    const CardRecordOutcome recorded = QCoro::waitFor(recordCardTender(pc(), card("k1", 10.00, "TXN-O1")));
    ASSERT_TRUE(recorded.recorded) << recorded.error.toStdString();
    EXPECT_FALSE(recorded.onOpenOrder);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'k1'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'k2'").toInt(), 0);
    // Still the whole of k2; had the approval been taken off the open order, 20.00 would be left.
    EXPECT_NEAR(pc().remainingAmount.get(), 30.00, 0.001);
    // The first order was paid in full: it is closed.
    EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'k1'").toString(), QStringLiteral("Delivered"));
    // The same transaction again (recovery got there first, or a repeat): never a second row.
    const CardRecordOutcome again = QCoro::waitFor(recordCardTender(pc(), card("k1", 10.00, "TXN-O1")));
    // A repeat is reported as recorded, not as an error, so the row count is what shows that
    // nothing was added.
    EXPECT_TRUE(again.recorded);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'k1'").toInt(), 1);
}

// A card payment into a customer account (the payment screen's account mode): the approval is a
// payment in the account's ledger, no order gets a settlement, and the recovery of interrupted
// card payments counts the transaction as settled.
TEST_F(CardRecordingTest, AnAccountPaymentByCardGoesToTheLedgerAndIsNeverRecoveredOntoAnOrder)
{
    // No ticket builder is given, and the recording must succeed without one.
    settlement::installAccountTenders(pc(), nullptr);
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("accountTable"),
                                   DbValues({{QStringLiteral("localAccountId"), QStringLiteral("acc-c")},
                                             {QStringLiteral("name"), QStringLiteral("Harbour Rowing Club")},
                                             {QStringLiteral("accountLimit"), 100.0},
                                             {QStringLiteral("usedLimit"), 40.0},
                                             {QStringLiteral("accountStatus"), QStringLiteral("ACTIVE")}})))
                    .ok());
    // The ledger needs a charge matching the account's usedLimit of 40.0. LESS rows raise what is
    // owed and ADD rows lower it.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("accountTransactionTable"),
                                   DbValues({{QStringLiteral("localAccountId"), QStringLiteral("acc-c")},
                                             {QStringLiteral("localAccountTransactionId"), QStringLiteral("charge-c")},
                                             {QStringLiteral("transactionType"), QStringLiteral("LESS")},
                                             {QStringLiteral("transactionAmount"), 40.0}})))
                    .ok());
    // TxnId must equal the reference passed to card() below, as that ties the log to the payment.
    // SettlementLinked starts at 0 so that the final check sees it change.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("PaymentTransactionLogs"),
                                   DbValues({{QStringLiteral("LogId"), QStringLiteral("log-c")},
                                             {QStringLiteral("TxnId"), QStringLiteral("TXN-A1")},
                                             {QStringLiteral("Gateway"), QStringLiteral("WINDCAVE")},
                                             {QStringLiteral("Operation"), QStringLiteral("PURCHASE")},
                                             {QStringLiteral("Status"), QStringLiteral("APPROVED")},
                                             {QStringLiteral("StartedAt"), QStringLiteral("1700000000000")},
                                             {QStringLiteral("UpdatedAt"), QStringLiteral("1700000000000")},
                                             {QStringLiteral("SyncStatus"), QStringLiteral("PENDING")},
                                             {QStringLiteral("SettlementLinked"), 0}})))
                    .ok());
    // This state has to be in place before the recording: the request names no order, so the
    // account is known only from the selection held here.
    pc().accounts().selectedAccountId.set(QStringLiteral("acc-c"));
    pc().insertOrderLogs(true);
    pc().accountMode.set(true);
    pc().orderId.set(QString());
    pc().remainingAmount.set(40.0);
    pc().paymentIndex.set(Section::partial);

    const CardRecordOutcome paid = QCoro::waitFor(recordCardTender(pc(), card(QString(), 15.00, "TXN-A1", 0.0, Section::partial)));
    ASSERT_TRUE(paid.recorded) << paid.error.toStdString();
    EXPECT_NEAR(paid.remainingAfter, 25.00, 0.001);
    EXPECT_EQ(scalar("SELECT paymentType FROM accountTransactionTable WHERE transactionType = 'ADD'").toString(), "Card");
    EXPECT_DOUBLE_EQ(scalar("SELECT transactionAmount FROM accountTransactionTable WHERE transactionType = 'ADD'").toDouble(), 15.00);
    // The stored balance moves with the ledger: 40.00 charged less 15.00 paid leaves 25.00, the
    // same figure as remainingAfter.
    EXPECT_DOUBLE_EQ(scalar("SELECT usedLimit FROM accountTable WHERE localAccountId = 'acc-c'").toDouble(), 25.00);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement").toInt(), 0);
    EXPECT_EQ(scalar("SELECT SettlementLinked FROM PaymentTransactionLogs WHERE TxnId = 'TXN-A1'").toInt(), 1);
}

}  // namespace
