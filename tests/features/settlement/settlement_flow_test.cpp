// A sale from the first tender to the settled order the back office receives: the settlement
// rows, the order's state, the bill and the drawer, repeats told by the tap's token, and the
// refusals of worthless or unreadable amounts.
#include "settlement_fixture.h"

#include "data/repositories/order_outbox_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/settlement/order_settlement_service.h"
#include "features/settlement/settlement_store.h"

using namespace tabrune;
using namespace tabrune::settlement;
using tabrune::payment::Section;

namespace {

// Each test stores an order and its lines, opens it for payment, sends tenders through the
// dispatch or the settlement, and then compares the database rows with the published state and the
// staff messages. The two helpers query the tables directly, so their checks do not rest on what
// the payment controller holds in memory. Order matters: the order and its line are stored before
// the opening, which reads the balance from them, and a test that wants another section or balance
// sets it after that opening.
class SettlementFlow : public SettlementFixture {
protected:
    // The -1 is the fallback for a count that cannot be read as a number, so such a failure is not
    // mistaken for the zero rows that the refusal tests expect.
    qint64 settlementRows(const QString& orderId)
    {
        return scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = ?", {orderId}).toInt(-1);
    }
    // A column name cannot be a bound parameter, so it is pasted into the SQL while the id stays
    // bound; pass column literals here. The value comes back as text, so numeric checks convert it
    // again.
    QString orderValue(const QString& orderId, const QString& column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM OrderTable WHERE orderId = ?").arg(column), {orderId}).toString();
    }
};

TEST_F(SettlementFlow, ACashSaleIsRoundedSettledPrintedAndUploadedOnce)
{
    order("o1", "Ordered");
    line("o1", 1, "L1", 10.00, 2.34);  // bill 12.34
    openForPayment("o1");
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 12.34);

    // The change is handed in, not worked out by the helper: 12.34 is rounded to 12.30, and 20.00
    // less 12.30 gives 7.70.
    const RecordResult result = tender("Cash", 20.0, 7.70, "tap-1");
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_TRUE(result.cleared);

    const DbRows rows = this->rows("SELECT * FROM OrderBillSettlement WHERE orderId = 'o1'");
    ASSERT_EQ(rows.size(), 1u);
    const DbRow& r = rows.front();
    EXPECT_EQ(r.value("seqId").toInt(), 1);
    EXPECT_EQ(r.value("settlementType").toString(), "Cash");
    EXPECT_EQ(r.value("settlementSection").toString(), "Remainder");
    EXPECT_DOUBLE_EQ(r.value("amount").toDouble(), 12.30);  // rounded to 10 c, a final 4 down
    EXPECT_DOUBLE_EQ(r.value("cashIn").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(r.value("cashOut").toDouble(), 7.70);
    EXPECT_EQ(r.value("paymentStatus").toString(), "Success");
    EXPECT_TRUE(r.value("paymentTransactionId").isNull());

    EXPECT_EQ(orderValue("o1", "orderStatus"), "Delivered");
    EXPECT_EQ(orderValue("o1", "paymentStatus"), "Completed");
    // The round-off is stored in minor units: 12.30 less 12.34 is -0.04, hence -4. The order total
    // keeps the unrounded 12.34, so the amount paid and the total agree only when the round-off is
    // counted in.
    EXPECT_EQ(orderValue("o1", "orderRoundOffAmount").toInt(), -4);
    EXPECT_EQ(orderValue("o1", "paymentType"), "Cash");
    EXPECT_DOUBLE_EQ(orderValue("o1", "orderTotal").toDouble(), 12.34);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderStatusLogTable WHERE orderId = 'o1' AND orderStatus = 'Delivered'").toInt(), 1);
    // The fake printer notes each bill as order id, slash, payment mode. Comparing the whole list
    // also proves that the bill was printed once.
    EXPECT_EQ(printer->bills, QStringList{"o1/Cash"});
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 0.0);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(" | ").toStdString();

    // The back office gets the settled order with its settlement; then its local rows go.
    order_sync::OrderSyncWorker worker;
    // The upload runs when the test drains it, so the checks on local rows have to come before
    // this point: the accepted upload removes both the order and its settlement row.
    QCoro::waitFor(worker.drainToEnd(false));
    const auto sent = backOffice.server().requestsTo("POST", kSyncOrder);
    ASSERT_EQ(sent.size(), 1);
    const Json body = Json::parse(sent.front().body.toStdString());
    ASSERT_EQ(body["orderBillSettlementList"].size(), 1u);
    EXPECT_EQ(body["orderBillSettlementList"][0]["settlementType"], "Cash");
    EXPECT_EQ(settlementRows("o1"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'o1'").toInt(), 0);
}

TEST_F(SettlementFlow, AGenuineSecondTenderOfTheSameAmountIsRecordedARepeatedTapIsNot)
{
    order("o2", "Ordered");
    line("o2", 1, "L1", 17.39, 2.61);  // bill 20.00
    openForPayment("o2");
    pc().paymentIndex.set(Section::partial);

    // The helper clears the keypad before typing, so each round enters 5 and not 55 on top of the
    // amount before it.
    typeOnKeypad("5");
    EXPECT_EQ(tender("Cash", 5.0, 0.0, "tap-a").rows.size(), 1u);
    typeOnKeypad("5");
    EXPECT_EQ(tender("Cash", 5.0, 0.0, "tap-b").rows.size(), 1u);  // same amount, same second: a new tap
    // The amount is typed again so that the keypad holds a valid 5 for the repeat too. The refusal
    // can then come from the token and not from an empty keypad.
    typeOnKeypad("5");
    const RecordResult again = tender("Cash", 5.0, 0.0, "tap-b");  // the same tap delivered twice
    EXPECT_TRUE(again.repeat);
    EXPECT_TRUE(again.rows.empty());

    EXPECT_EQ(settlementRows("o2"), 2);
    // Two tenders of 5.00 count against the bill of 20.00; had the repeated tap been recorded,
    // 5.00 would be left.
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 10.0);
    EXPECT_EQ(orderValue("o2", "orderStatus"), "Ordered");
    EXPECT_TRUE(notices.contains("€10.00 payment left"));
    EXPECT_EQ(pc().paymentSummary.get().lines.size(), 2);
    EXPECT_EQ(pc().paymentSummary.get().statusLabel(), "PARTIALLY PAID");
}

// A part payment leaves the order open, and the back office must still hear of it: the order
// waits in the order outbox from the moment the tender is written (whatever happens to the till
// next) until an upload carrying the tender has been accepted.
TEST_F(SettlementFlow, APartPaymentWaitsInTheOutboxUntilTheBackOfficeHasIt)
{
    // A sequence number other than zero marks the line as already taken by the back office.
    // Without it the order would be pending for its line, and its appearance in the outbox would
    // say nothing about the tender.
    order("o9", "Ordered");
    line("o9", 1, "L1", 17.39, 2.61, {{"itemSequenceNo", qint64(1700000000900)}});  // bill 20.00, acknowledged
    // A failed read records a test failure and gives an empty list. Without that inner check the
    // expectations that the order is absent would pass on a broken query. It is an EXPECT because
    // an ASSERT returns nothing and so cannot stand in a lambda that returns a list.
    auto pendingNow = [] {
        auto ids = QCoro::waitFor(data::OrderOutboxRepository(DatabaseHelper::instance()).pendingOpenOrderIds());
        EXPECT_TRUE(ids.ok());
        return ids.ok() ? *ids : QStringList{};
    };
    ASSERT_FALSE(pendingNow().contains("o9"));
    openForPayment("o9");
    pc().paymentIndex.set(Section::partial);
    typeOnKeypad("5");
    ASSERT_EQ(tender("Cash", 5.0, 0.0, "tap-part").rows.size(), 1u);
    EXPECT_EQ(orderValue("o9", "orderStatus"), "Ordered");
    // No worker has run yet, so the wait comes from the tender itself and not from a failed or
    // half-done upload.
    EXPECT_TRUE(pendingNow().contains("o9"));

    order_sync::OrderSyncWorker worker;
    QCoro::waitFor(worker.drainToEnd(false));
    // The last request is examined because the drain may send more than one; what counts is that
    // the latest copy carries the tender.
    const auto sent = backOffice.server().requestsTo("POST", kSyncOrder);
    ASSERT_FALSE(sent.empty());
    const Json body = Json::parse(sent.back().body.toStdString());
    ASSERT_EQ(body["orderBillSettlementList"].size(), 1u);
    EXPECT_EQ(body["orderBillSettlementList"][0]["settlementType"], "Cash");
    EXPECT_FALSE(pendingNow().contains("o9"));
}

TEST_F(SettlementFlow, PayTappedTwiceWhileTheFirstRunsRecordsOnce)
{
    order("o3", "Ordered");
    line("o3", 1, "L1", 10.00, 0.0);
    openForPayment("o3");
    DispatchArgs args;
    args.cashIn = 10.0;
    args.tapToken = "tap-x";
    // Neither run is awaited until both have begun. Waiting for the first here would settle the
    // order, and the second would then be refused for that reason, leaving the overlap untested.
    auto first = tabrune::test::start(pc().dispatch().runPaymentDispatch("Cash", args));
    args.tapToken = "tap-y";  // even another tap: one tender runs at a time
    auto second = tabrune::test::start(pc().dispatch().runPaymentDispatch("Cash", args));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return first.done() && second.done(); }));
    EXPECT_EQ(settlementRows("o3"), 1);
    EXPECT_EQ(orderValue("o3", "orderStatus"), "Delivered");
}

TEST_F(SettlementFlow, WorthlessOrUnreadableAmountsWriteNothing)
{
    order("o4", "Ordered");
    line("o4", 1, "L1", 20.00, 0.0);
    openForPayment("o4");
    pc().paymentIndex.set(Section::partial);

    typeOnKeypad("0.04");  // below the cash step
    EXPECT_TRUE(tender("Cash", 0.04, 0.0, "t1").rows.empty());
    EXPECT_TRUE(notices.contains(QString::fromUtf8(PaymentRecordService::kTenRefusal)));

    // Nothing, zero, and one cent above the 20.00 due. Each case has its own token, so none is
    // turned away as a repeat, and the messages are emptied first so that the comparison shows
    // exactly one message per attempt.
    for (const QString& typed : {QStringLiteral(""), QStringLiteral("0"), QStringLiteral("20.01")}) {
        notices.clear();
        typeOnKeypad(typed);
        EXPECT_TRUE(tender("Cash", 0.0, 0.0, "t-" + typed).rows.empty()) << typed.toStdString();
        EXPECT_EQ(notices, QStringList{"Please enter valid amount"}) << typed.toStdString();
    }
    // A negative amount cannot be typed; one handed in is refused by the record as worthless.
    pc().paymentIndex.set(Section::remainder);
    pc().remainingAmount.set(20.0);
    // This request goes straight to the record, past the dispatch and the keypad, so the refusal
    // tested is the record's own.
    TenderRequest negative;
    negative.orderId = "o4";
    negative.amount = -5.0;
    negative.paymentType = "Cash";
    pc().paymentIndex.set(Section::partial);
    EXPECT_TRUE(QCoro::waitFor(pc().paymentRecord().updatePaymentRecord(negative)).rows.empty());
    EXPECT_EQ(settlementRows("o4"), 0);
    EXPECT_EQ(orderValue("o4", "orderStatus"), "Ordered");
}

// What is checked is the absence of one message. Zero and -0.01 are not small positive amounts
// lost to rounding, unlike the 0.04 refused in the partial section, so the cash step message would
// mislead the staff. The result is discarded because the outcome of the tender is not asserted.
TEST_F(SettlementFlow, AnItemTenderOfZeroOrLessIsNotRefusedAsBelowTheCashStep)
{
    order("o10", "Ordered");
    line("o10", 1, "L1", 10.00, 0.0);
    openForPayment("o10");
    pc().paymentIndex.set(Section::items);
    for (const double amount : {0.0, -0.01}) {
        notices.clear();
        TenderRequest request;
        request.orderId = "o10";
        request.amount = amount;
        request.paymentType = "Cash";
        (void)QCoro::waitFor(pc().paymentRecord().updatePaymentRecord(request));
        EXPECT_FALSE(notices.contains(QString::fromUtf8(PaymentRecordService::kTenRefusal))) << amount;
    }
}

TEST_F(SettlementFlow, AComplimentaryTenderNeedsABalanceStillDue)
{
    order("o12", "Ordered");
    line("o12", 1, "L1", 10.00, 0.0);
    openForPayment("o12");
    pc().paymentIndex.set(Section::remainder);
    // The order still has an unpaid line of 10.00, so the zero set here by hand is what leaves the
    // complimentary tender without a balance to cover.
    pc().remainingAmount.set(0.0);
    EXPECT_TRUE(QCoro::waitFor(pc().dispatch().complementaryTap("Staff meal", "")).rows.empty());
    EXPECT_EQ(settlementRows("o12"), 0);
    EXPECT_EQ(orderValue("o12", "orderStatus"), "Ordered");
}

TEST_F(SettlementFlow, AnItemsTotalACentOverTheBalanceIsChargedAsTheBalance)
{
    order("o13", "Ordered");
    line("o13", 1, "L1", 20.01, 0.0);
    openForPayment("o13");
    // The cart has to be loaded before the toggle, which ticks one of its lines.
    ASSERT_TRUE(QCoro::waitFor(pc().loadPaymentCart("o13")).ok());
    pc().paymentIndex.set(Section::items);
    QCoro::waitFor(pc().toggleItemChecked("L1", "L1"));
    // The balance is lowered after the tick, which leaves the ticked line at 20.01 against 20.00
    // due. The extra cent is dropped and the tender accepted, whereas 20.01 typed on the keypad
    // against 20.00 is refused.
    pc().remainingAmount.set(20.00);
    pc().selectedPaymentLabel = QStringLiteral("Voucher");
    const RecordResult recorded = tender("Other", 0.0, 0.0, "t-o13");
    ASSERT_EQ(recorded.rows.size(), 1u);
    EXPECT_EQ(money::fixed(recorded.rows.front().value("amount").toDouble(), 2, money::Rounding::decimal), "20.00");
    // The stored sum is held to a tiny tolerance because the check before it rounds to two
    // decimals and would let a smaller difference through.
    EXPECT_NEAR(scalar("SELECT SUM(amount) FROM OrderBillSettlement WHERE orderId = 'o13'").toDouble(), 20.00, 1e-9);
}

TEST_F(SettlementFlow, AMissingPrinterKeepsTheSaleAndNeverSettlesTwice)
{
    order("o5", "Ordered");
    line("o5", 1, "L1", 8.00, 1.20);  // 9.20
    // The fake printer now answers with a failed outcome instead of noting a bill. The failure
    // must reach the staff as a message while the payment and the delivery stand.
    printer->missing = true;
    openForPayment("o5");
    EXPECT_EQ(tender("Cash", 10.0, 0.80, "tap-o5-1").rows.size(), 1u);
    EXPECT_TRUE(notices.contains("Printer not found"));
    EXPECT_EQ(orderValue("o5", "orderStatus"), "Delivered");
    // The payment is in the status log: the order was ready, then delivered.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(orderStatus, ',') FROM (SELECT orderStatus FROM OrderStatusLogTable "
                     "WHERE orderId = 'o5' ORDER BY sequenceNumber)").toString(),
              QStringLiteral("Ready,Delivered"));

    // Settling the same order again changes nothing.
    notices.clear();
    EXPECT_FALSE(QCoro::waitFor(pc().settlement().markOrderAsDelivered("o5")));
    EXPECT_EQ(notices, QStringList{"Order not found. maybe order already settled"});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderStatusLogTable WHERE orderId = 'o5'").toInt(), 2);
    // And no tender lands on a settled order.
    pc().remainingAmount.set(9.20);
    // The balance was put back to 9.20 and the token is new, so neither a zero balance nor a
    // repeated tap can explain the refusal: what is left is the order's settled state.
    EXPECT_TRUE(tender("Cash", 10.0, 0.80, "tap-o5-2").rows.empty());
    EXPECT_EQ(settlementRows("o5"), 1);
}

TEST_F(SettlementFlow, AnOrderNotShownToBePaidIsClosedAsPendingNeverCompleted)
{
    order("o6", "Ordered");
    line("o6", 1, "L1", 10.00, 0.0);
    // The failed card row carries the full 10.00. If rows were summed without regard to their
    // status, the order would look paid and be closed as Completed.
    insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"createdAt", qint64(1700000000000)}, {"settlementSection", "Remainder"},
                                   {"settlementType", "Card"}, {"amount", 10.0}, {"orderId", "o6"},
                                   {"paymentStatus", "Failure"}, {"cashIn", 0.0}, {"cashOut", 0.0}});
    EXPECT_TRUE(QCoro::waitFor(pc().settlement().markOrderAsDelivered("o6", false)));
    EXPECT_EQ(orderValue("o6", "paymentStatus"), "Pending");

    order("o7", "Ordered");  // nothing paid at all
    line("o7", 2, "L2", 10.00, 0.0);
    EXPECT_TRUE(QCoro::waitFor(pc().settlement().markOrderAsDelivered("o7", false)));
    EXPECT_EQ(orderValue("o7", "paymentStatus"), "Pending");
}

TEST_F(SettlementFlow, AFullyPaidOrderLeftOpenIsClosedOnceWhenItsScreenOpens)
{
    order("o8", "Ordered");
    line("o8", 1, "L1", 10.00, 0.0);
    // The paid row is inserted directly, past the dispatch, which gives an order that is covered
    // in full yet still open, as if the till had stopped between the payment and the close.
    insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"createdAt", qint64(1700000000000)}, {"settlementSection", "Remainder"},
                                   {"settlementType", "Cash"}, {"amount", 10.0}, {"orderId", "o8"},
                                   {"paymentStatus", "Success"}, {"cashIn", 10.0}, {"cashOut", 0.0}});
    openForPayment("o8");
    EXPECT_TRUE(QCoro::waitFor(pc().settlement().healUnsettledPaidOrder("o8")));
    EXPECT_EQ(orderValue("o8", "orderStatus"), "Delivered");
    EXPECT_EQ(orderValue("o8", "paymentStatus"), "Completed");
    // The second call finds the order delivered and reports that it closed nothing, so opening the
    // screen again is harmless to the log.
    EXPECT_FALSE(QCoro::waitFor(pc().settlement().healUnsettledPaidOrder("o8")));
    // The payment is in the status log once, as any paid order's: ready, then delivered.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(orderStatus, ',') FROM (SELECT orderStatus FROM OrderStatusLogTable "
                     "WHERE orderId = 'o8' ORDER BY sequenceNumber)").toString(),
              QStringLiteral("Ready,Delivered"));

    // An order whose log records its delivery already (another till's, merged in) gets no second one.
    order("o8b", "Ordered");
    line("o8b", 2, "L2", 10.00, 0.0);
    insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"createdAt", qint64(1700000000000)}, {"settlementSection", "Remainder"},
                                   {"settlementType", "Cash"}, {"amount", 10.0}, {"orderId", "o8b"},
                                   {"paymentStatus", "Success"}, {"cashIn", 10.0}, {"cashOut", 0.0}});
    // The log starts with a delivery while the order itself is still open. Closing it must change
    // the order and add neither a Ready nor a Delivered entry, so the count stays at one.
    insert("OrderStatusLogTable", {{"orderId", "o8b"}, {"sequenceNumber", qint64(1)}, {"orderStatus", "Delivered"},
                                   {"modifiedAtTimestamp", qint64(1700000000000)}});
    openForPayment("o8b");
    EXPECT_TRUE(QCoro::waitFor(pc().settlement().healUnsettledPaidOrder("o8b")));
    EXPECT_EQ(orderValue("o8b", "orderStatus"), "Delivered");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderStatusLogTable WHERE orderId = 'o8b'").toInt(), 1);
}

TEST_F(SettlementFlow, TendersOfLaterIssuesAskTheirSlot)
{
    order("o9", "Ordered");
    line("o9", 1, "L1", 10.00, 0.0);
    openForPayment("o9");
    EXPECT_TRUE(tender("Card", 0, 0, "c1").rows.empty());
    EXPECT_TRUE(notices.contains("Card is not available on this till yet"));
    bool called = false;
    // The slot takes the place of the till's own handling of this label. It writes nothing, so the
    // tender returns no rows even though it was handled; the flag is what proves the call.
    pc().dispatch().setSlot("Pay Later", [&called](QString, DispatchArgs) -> QCoro::Task<> {
        called = true;
        co_return;
    });
    EXPECT_TRUE(tender("Pay Later", 0, 0, "p1").rows.empty());
    EXPECT_TRUE(called);
    // The slot holds a reference to a local variable of this test, so it is removed before that
    // variable goes out of scope.
    pc().dispatch().setSlot("Pay Later", nullptr);
    EXPECT_EQ(settlementRows("o9"), 0);
}

TEST_F(SettlementFlow, PayLaterKeepsTheOrderOpenWithItsTypeStoredAndItsLinesPlaced)
{
    struct Case {
        const char* orderId;
        int section;
        bool stored;
    };
    const Case cases[] = {{"p1", Section::remainder, true}, {"p2", Section::partial, true},
                          {"p3", Section::split, true}, {"p4", Section::items, false}};  // no line ticked
    // The line number keeps growing across the cases instead of starting again, so no two of these
    // orders share a line number or an item id.
    qint64 localLine = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderId);
        order(c.orderId, "Ordered");
        ++localLine;
        line(c.orderId, localLine, QStringLiteral("L%1").arg(localLine), 10.00, 0.0);
        openForPayment(c.orderId);
        pc().paymentIndex.set(c.section);
        pc().remainingAmount.set(10.00);
        // Pay Later returns no rows whether it succeeds or is refused, so the two outcomes have to
        // be told apart by the stored type and the lines' sequence numbers.
        EXPECT_TRUE(tender("Pay Later", 0, 0, QStringLiteral("pl-") + c.orderId).rows.empty());
        EXPECT_EQ(orderValue(c.orderId, "paymentType") == "Pay Later", c.stored);
        // A sequence number of zero means the line is not placed yet. Storing Pay Later leaves no
        // such line; the items case, with nothing ticked, keeps its one.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = ? AND itemSequenceNo = 0", {c.orderId}).toInt(),
                  c.stored ? 0 : 1);
        EXPECT_EQ(settlementRows(c.orderId), 0);
        EXPECT_EQ(orderValue(c.orderId, "orderStatus"), "Ordered");
    }
}

TEST_F(SettlementFlow, ACardSaleWhoseFlowPrintedItsReceiptPrintsNoBill)
{
    struct Case {
        const char* orderId;
        bool receiptPrinted;
        bool anotherTransactionSince;  // the slip was of a card declined before this one
        int bills;
    };
    // A printed receipt replaces the bill, so the first case expects none and the second one. In
    // the third the mark is set and then wiped by the start of another transaction, so the bill is
    // printed after all.
    for (const Case c : {Case{"cr1", true, false, 0}, Case{"cr2", false, false, 1}, Case{"cr3", true, true, 1}}) {
        SCOPED_TRACE(c.orderId);
        printer->bills.clear();
        order(c.orderId, "Ordered");
        openForPayment(c.orderId);
        pc().card.cardReceiptPrinted = c.receiptPrinted;
        if (c.anotherTransactionSince)
            pc().card.clearForTransaction();
        QCoro::waitFor(pc().settlement().finalizeBillCleared(c.orderId, "Card", true));
        EXPECT_EQ(printer->bills.size(), c.bills);
        EXPECT_FALSE(pc().card.cardReceiptPrinted);  // the next order starts unmarked
        EXPECT_EQ(orderValue(c.orderId, "orderStatus"), "Delivered");
    }
}

TEST_F(SettlementFlow, RemainingAmountCountsPaidRowsDiscountRoundOffAndAccountDiscount)
{
    order("o10", "Ordered", {{"couponDiscountAmount", 5.0}, {"orderRoundOffAmount", qint64(-3)}});
    line("o10", 1, "L1", 50.00, 0.0);
    insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"createdAt", "1700000000000"}, {"settlementSection", "Partial"},
                                   {"settlementType", "Cash"}, {"amount", 20.0}, {"orderId", "o10"},
                                   {"paymentStatus", "Success"}, {"cashIn", 20.0}, {"cashOut", 0.0}});
    // This row counts as paid although its status is Pending, unlike a row marked Failure. It
    // covers 12.00: the amount of 10.00 and the account's discount of 2.00.
    insert("OrderBillSettlement", {{"seqId", qint64(2)}, {"createdAt", "1700000000001"}, {"settlementSection", "Remainder"},
                                   {"settlementType", "Account"}, {"amount", 10.0}, {"orderId", "o10"},
                                   {"paymentStatus", "Pending"}, {"cashIn", 0.0}, {"cashOut", 0.0},
                                   {"accountDiscountAmount", 2.0}});
    openForPayment("o10");
    // 50.00 less 32.00 paid, less the discount of 5.00, less 0.03 of round-off leaves 12.97.
    EXPECT_NEAR(pc().remainingAmount.get(), 12.97, 1e-9);
    EXPECT_EQ(pc().paymentSummary.get().lines.size(), 2);
    EXPECT_DOUBLE_EQ(pc().paymentSummary.get().totalPaid, 32.0);
}

}  // namespace

namespace {

// The settlement reaches the order upload only through what it was given when it was built.
TEST_F(SettlementFlow, AClosedOrCancelledOrderIsHandedToTheUploadItWasGivenAndARefusedCloseIsNot)
{
    QStringList queued;
    int refreshed = 0;
    OrderUpload upload;
    upload.enqueue = [&queued](const QString& orderId) { queued << orderId; };
    upload.refreshWaiting = [&refreshed] { ++refreshed; };
    // A service of its own is built here, apart from the controller's, so that the two callbacks
    // record what it hands on. They refer to the local list and counter, which are declared first
    // and therefore outlive it.
    OrderSettlementService settle(pc(), upload);

    order("u1", "Ordered");
    line("u1", 1, "L1", 10.00, 0.0);
    EXPECT_TRUE(QCoro::waitFor(settle.markOrderAsDelivered("u1", false)));
    order("u2", "Ordered");
    line("u2", 2, "L2", 10.00, 0.0);
    // Two answers are checked: that the database work succeeded, and that the order was in fact
    // cancelled.
    const DbResult<bool> cancelled = QCoro::waitFor(settle.cancelOrder("u2", QStringLiteral("wrong table"), std::nullopt));
    ASSERT_TRUE(cancelled.ok());
    EXPECT_TRUE(*cancelled);
    // Already finished: nothing to hand on.
    EXPECT_FALSE(QCoro::waitFor(settle.markOrderAsDelivered("u1", false)));
    // The close and the cancellation are each handed on once, in that order. The repeated close of
    // u1 adds neither an entry nor a refresh, so both counts stay at two.
    EXPECT_EQ(queued, (QStringList{"u1", "u2"}));
    EXPECT_EQ(refreshed, 2);
}

// After each tender the payment shows the order as its tender's transaction left it: the summary
// it publishes is the one a fresh read of the order gives (the bill, what the rows cover, each
// row, the round-off and the balance), for a cash tender with its round-off, a part, a split
// share and a tender on an order with a discount.
TEST_F(SettlementFlow, EachTenderShowsTheOrderAsAFreshReadOfItGivesIt)
{
    struct Case {
        const char* name;
        int section;
        int shares;        // split shares (Split only)
        const char* typed;  // the keypad (Partial only)
        double discount;   // the order's stored discount
        double cashIn;
    };
    // The bill of 16.17 is no multiple of the 10 c cash step, so a cash remainder has a round-off
    // to show. Each case exercises another way of choosing the amount: the balance, the keypad, a
    // share, and the balance after a discount.
    const Case cases[] = {
        {"cash remainder rounded", Section::remainder, 0, "", 0.0, 20.0},
        {"cash part", Section::partial, 0, "5", 0.0, 5.0},
        {"first of three split shares", Section::split, 3, "", 0.0, 10.0},
        {"remainder after a discount", Section::remainder, 0, "", 2.0, 20.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("fr%1").arg(++n);
        order(id, "Ordered", {{"couponDiscountAmount", c.discount}});
        line(id, n * 10 + 1, id + "-L1", 10.00, 1.50);
        line(id, n * 10 + 2, id + "-L2", 4.00, 0.67);  // 16.17 in all
        openForPayment(id);
        pc().paymentIndex.set(c.section);
        if (c.section == Section::split)
            pc().splitSharesLeft.set(c.shares);
        if (c.section == Section::partial)
            typeOnKeypad(c.typed);
        ASSERT_EQ(tender("Cash", c.cashIn, 0.0, "tap-" + id).rows.size(), 1u);

        // The summary must be copied before the refresh, which publishes its own reading in the
        // same place. Read afterwards, both sides would be the fresh one and the comparison would
        // prove nothing.
        const PaymentSummary shown = pc().paymentSummary.get();
        QCoro::waitFor(pc().remaining().refreshPaymentSummary(id));
        const PaymentSummary fresh = pc().paymentSummary.get();
        EXPECT_EQ(shown.orderId, id);
        EXPECT_DOUBLE_EQ(shown.orderTotal, fresh.orderTotal);
        // Agreement alone would also hold if both readings were wrong in the same way, so the
        // total is pinned to 16.17, the paid sum must be above zero and exactly one row must be
        // listed.
        EXPECT_DOUBLE_EQ(shown.orderTotal, 16.17);
        EXPECT_DOUBLE_EQ(shown.totalPaid, fresh.totalPaid);
        EXPECT_GT(shown.totalPaid, 0.0);
        EXPECT_EQ(shown.lines.size(), fresh.lines.size());
        EXPECT_EQ(shown.lines.size(), 1);
        EXPECT_DOUBLE_EQ(shown.roundOff, fresh.roundOff);
        EXPECT_DOUBLE_EQ(shown.balanceDue, fresh.balanceDue);
        EXPECT_DOUBLE_EQ(shown.discount, fresh.discount);
        EXPECT_DOUBLE_EQ(shown.accountDiscount, fresh.accountDiscount);
    }
}

}  // namespace
