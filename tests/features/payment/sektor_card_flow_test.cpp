// The payment screen's Sektor flow against a fake terminal over HTTPS on loopback, recording
// into the real settlement store: approved, declined, cancelled, silent (the 180 s poll limit on
// the ManualClock), an approval after an accepted cancel, a retry after an unknown outcome that
// asks the earlier session first, the signature question once, cash-out, and a recording that
// fails.
#include "features/card_terminal/sektor_fake_terminal.h"
#include "features/settlement/settlement_fixture.h"

#include "features/card_terminal/sektor_payment_service.h"
#include "features/lock/idle_lock_service.h"
#include "features/payment/sektor_card_entry.h"
#include "features/payment/sektor_card_flow.h"
#include "features/card_payment_log/payment_log_service.h"

using namespace tabrune;
using namespace tabrune::payment;
using tabrune::card_terminal::sektor::SectorPaymentService;
using tabrune::card_terminal::sektor::SektorTrust;
using tabrune::test::TestTlsIdentity;
using Json = nlohmann::ordered_json;

namespace {

// Runs a real SektorCardFlow against the fake terminal and reads the result back from the
// settlement table, the payment log, the toasts and the close requests. A test scripts the
// terminal's answers first, then begin() starts the flow, and reach() or driveUntil() moves it
// along by alternating a short real wait with a jump of the manual clock. Recording goes through
// the screen's own ports on pc(), while the signature question, the toasts and the success display
// are replaced by recorders. TearDown ends a flow that is still running before the base fixture
// goes.
class SektorCardFlowTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        // The cache is cleared through a static call, so it belongs to no single service object.
        // Clearing it before and after a test keeps a merchant id learned from one fake terminal
        // out of the next test.
        SectorPaymentService::forgetAllCachedMerchantIds();
        order("s1", "Ordered");
        // 10.00 plus 2.50 tax makes the 12.50 that request() asks for, so the two must change
        // together.
        line("s1", 1, "L1", 10.00, 2.50);
        openForPayment("s1");
    }
    void TearDown() override
    {
        // Tests of the static helpers create no flow, and one test releases its own, so there may
        // be nothing to end here.
        if (flow) {
            flow->dialogClosed();
            // Let a flow that still follows its session end by its own limit: the terminal goes
            // away and the till's clock runs past the poll limit, each query ending by its time-out.
            terminal.server.shutDown();
            // The bound turns a flow that refuses to end into a failed expectation below instead
            // of a hanging run. Each round gives the network and database 15 ms of real time
            // before the clock jumps by one call time-out.
            for (int i = 0; i < 100 && flow->isRunning(); ++i) {
                tabrune::test::waitUntil([] { return false; }, 15);
                clock.advance(SectorPaymentService::kShortCallTimeoutMs);
            }
            EXPECT_FALSE(flow->isRunning());
        }
        // The flow's ports were built on pc() and call back into this fixture, so it is released
        // before the base class tears down.
        flow.reset();
        SectorPaymentService::forgetAllCachedMerchantIds();
        SettlementFixture::TearDown();
    }

    // A card purchase of the whole order. With cash-out, cashIn starts as purchase plus cash:
    // request(20.0) gives 12.50 + 20.00 = 32.50. Without it cashIn starts at 0, and the terminal's
    // surcharge is added when the tender is recorded.
    SektorPaymentRequest request(double cashOut = 0.0)
    {
        SektorPaymentRequest r;
        r.ip = terminal.ip();
        r.portText = QString::number(terminal.port());
        r.amountDue = 12.50;
        r.cashOut = cashOut;
        r.cashIn = cashOut > 0 ? 12.50 + cashOut : 0.0;
        r.orderId = QStringLiteral("s1");
        r.section = Section::remainder;
        return r;
    }

    // Starts from the ports the payment screen uses, so the recording is the real one, and swaps
    // the callbacks that would need a user or a window. The lambdas capture this, so a flow must
    // not call them after the fixture is gone.
    SektorFlowPorts ports()
    {
        SektorFlowPorts p = screenPorts(nullptr, pc());
        // Every signature is accepted; the list shows how often the flow asked and with which
        // image text.
        p.askSignature = [this](QString image) -> QCoro::Task<bool> {
            signatureImages << image;
            co_return true;
        };
        p.toast = [this](const QString& m) { toasts << m; };
        p.showSuccess = [this] {
            successShown = true;
            // Counted at the moment of the call, because a count taken after the flow has finished
            // could not show which came first, the stored tender or the success display.
            successRowsAtShow = settlementCount();
        };
        return p;
    }

    // Replaces the flow member, so a test that runs two flows must keep its own pointer to the
    // first. The fake terminal's certificate is passed as the trust for the HTTPS connection.
    void begin(SektorPaymentRequest r, std::optional<SektorFlowPorts> custom = std::nullopt)
    {
        flow = SektorCardFlow::create(std::move(r), custom ? *custom : ports(), SektorTrust{{TestTlsIdentity::terminal().certificate()}});
        QObject::connect(flow.get(), &SektorCardFlow::closeRequested, [this] { ++closeRequests; });
        // A fatal assertion in a helper leaves just the helper; the test goes on and fails at its
        // next reach().
        ASSERT_TRUE(flow->start());
    }

    // One round: lets the network and the database answer, then moves the clock 250 ms.
    void step()
    {
        // The condition is never true, so this spends the 15 ms letting pending work run. Sockets
        // and the database need real time, while the flow's polling follows the manual clock.
        tabrune::test::waitUntil([] { return false; }, 15);
        clock.advance(250);
    }
    // The default 1200 rounds of 250 ms are 300 s on the till's clock, enough to pass the 180 s
    // poll limit, so a test can also wait for a time-out. The check after the loop counts the
    // effect of the last step.
    bool driveUntil(const std::function<bool()>& done, int rounds = 1200)
    {
        for (int i = 0; i < rounds; ++i) {
            if (done())
                return true;
            step();
        }
        return done();
    }
    bool reach(SektorStage stage) { return driveUntil([&] { return flow->stage.get() == stage; }); }

    qint64 settlementCount() { return scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 's1'").toInt(-1); }
    QString logStatus(const QString& txnId)
    {
        // Log rows may still be waiting to be written, so the log is drained before its status is
        // read.
        QCoro::waitFor(paymentLog.drain());
        return scalar("SELECT Status FROM PaymentTransactionLogs WHERE TxnId = ?", {txnId}).toString();
    }

    // Declared before the flow, so it is destroyed after it.
    SektorFakeTerminal terminal;
    std::shared_ptr<SektorCardFlow> flow;
    QStringList toasts;
    QStringList signatureImages;
    bool successShown = false;
    // Stays -1 until the success shows, which keeps "not shown" apart from "shown with no row
    // stored".
    qint64 successRowsAtShow = -1;
    int closeRequests = 0;
};

TEST_F(SektorCardFlowTest, AnApprovedPaymentIsRecordedOnceAndOnlyThenShownAsSuccessful)
{
    // The first three answers leave the payment open and the fourth completes it. The last two
    // numbers of the transaction, 50 and 5, are cents and together make the surcharge of 0.55
    // checked below.
    terminal.queries = {SektorFakeTerminal::status(4), SektorFakeTerminal::status(5), SektorFakeTerminal::status(7),
                        SektorFakeTerminal::completed(SektorFakeTerminal::transaction(true, "APPROVED", 1255, 50, 5))};
    begin(request());
    const QString txn = flow->txnReferenceId();
    ASSERT_TRUE(reach(SektorStage::recorded)) << flow->statusLine.get().toStdString();
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(successShown);
    EXPECT_EQ(successRowsAtShow, 1);  // the tender was stored before the success showed
    EXPECT_DOUBLE_EQ(flow->cardSurchargeAmount(), 0.55);
    const DbRows rows = this->rows("SELECT * FROM OrderBillSettlement WHERE orderId = 's1'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("settlementType").toString(), "Card");
    EXPECT_EQ(rows[0].value("paymentTransactionId").toString(), txn);
    // Without cash-out the request's cashIn is 0, so the surcharge alone remains: 0 + 0.55.
    EXPECT_DOUBLE_EQ(rows[0].value("cashIn").toDouble(), 0.55);
    EXPECT_EQ(terminal.count("transaction"), 1);
    EXPECT_EQ(logStatus(txn), "APPROVED");
    // No hold on the idle lock may remain after the payment, or the till would stay kept from
    // locking.
    EXPECT_EQ(idleLock.holdCount(), 0);
}

TEST_F(SektorCardFlowTest, ADeclineLeavesTheDialogFailedWithRetryAndRecordsNothing)
{
    terminal.queries = {SektorFakeTerminal::status(4), SektorFakeTerminal::completed(SektorFakeTerminal::transaction(false, "INSUFFICIENT FUNDS"))};
    begin(request());
    ASSERT_TRUE(reach(SektorStage::failed));
    EXPECT_EQ(flow->statusLine.get(), "Payment Declined: INSUFFICIENT FUNDS");
    EXPECT_TRUE(flow->hasFailed.get());
    // A decline is a definite answer, so no session is left whose outcome a retry would have to
    // ask for first.
    EXPECT_FALSE(flow->uncertainSessionId().has_value());
    EXPECT_EQ(settlementCount(), 0);
    EXPECT_FALSE(successShown);
    EXPECT_EQ(logStatus(flow->txnReferenceId()), "DECLINED");
}

// Calls static helpers alone, so no flow is started. An empty message for status 2 gives the
// general text, while status 9 shows the terminal's own words. For status 7 the second argument
// decides between polling after 250 ms and after 1000 ms.
TEST_F(SektorCardFlowTest, StatusLinesFollowTheTerminal)
{
    EXPECT_EQ(SektorCardFlow::statusTextFor(2, QString()), "Processing payment...");
    EXPECT_EQ(SektorCardFlow::statusTextFor(9, QStringLiteral("Busy")), "Busy");
    EXPECT_EQ(SektorCardFlow::statusTextFor(4, QString()), "Waiting for card...\nPlease present card on terminal");
    EXPECT_EQ(SektorCardFlow::intervalFor(11, false), 250);
    EXPECT_EQ(SektorCardFlow::intervalFor(7, true), 250);
    EXPECT_EQ(SektorCardFlow::intervalFor(7, false), 1000);
    EXPECT_EQ(SectorPaymentService::portFrom(QString()), 5643);
}

TEST_F(SektorCardFlowTest, TheSignatureIsAskedOnceAndTheApprovalFollows)
{
    // Status 11 comes twice, first with an image and then without one; the repeat must not raise
    // the question again.
    terminal.queries = {SektorFakeTerminal::status(10), Json{{"Status", 11}, {"DigitalSig", "aGVsbG8="}}, SektorFakeTerminal::status(11),
                        SektorFakeTerminal::status(7), SektorFakeTerminal::completed(SektorFakeTerminal::transaction(true, "APPROVED"))};
    begin(request());
    ASSERT_TRUE(reach(SektorStage::recorded));
    EXPECT_EQ(signatureImages, QStringList{QStringLiteral("aGVsbG8=")});
    const auto decisions = terminal.requestsOf(QStringLiteral("approvesignature"));
    ASSERT_EQ(decisions.size(), 1);
    // The "1" follows from the port above answering true.
    EXPECT_EQ(decisions[0].body, R"({"Approval":"1"})");
    EXPECT_EQ(settlementCount(), 1);
}

TEST_F(SektorCardFlowTest, AnApprovalAfterAnAcceptedCancelIsStillRecorded)
{
    terminal.queries = {SektorFakeTerminal::status(4)};
    begin(request());
    ASSERT_TRUE(reach(SektorStage::polling));
    // Two queries have reached the terminal, so the cancel lands in the middle of a followed
    // session and not before it.
    ASSERT_TRUE(driveUntil([&] { return terminal.count("querytransaction") >= 2; }));
    flow->cancel();
    ASSERT_TRUE(reach(SektorStage::cancelled));
    EXPECT_EQ(closeRequests, 1);
    // Closing the dialog must not stop the flow: it goes on asking about the cancelled session,
    // and so meets the approval scripted next.
    flow->dialogClosed();
    // The terminal had already taken the card.
    terminal.queries = {SektorFakeTerminal::completed(SektorFakeTerminal::transaction(true, "APPROVED"))};
    ASSERT_TRUE(reach(SektorStage::recorded)) << int(flow->stage.get()) << " " << flow->statusLine.get().toStdString() << " "
                                              << terminal.operations().join(",").toStdString() << " " << toasts.join("|").toStdString();
    EXPECT_EQ(settlementCount(), 1);
    EXPECT_TRUE(toasts.contains("The terminal approved the payment before the cancel took effect — it has been recorded"));
    EXPECT_EQ(logStatus(flow->txnReferenceId()), "APPROVED");
}

TEST_F(SektorCardFlowTest, ACancelledPaymentThatTheTerminalEndsRecordsNothing)
{
    terminal.queries = {SektorFakeTerminal::status(4)};
    begin(request());
    ASSERT_TRUE(reach(SektorStage::polling));
    flow->cancel();
    ASSERT_TRUE(reach(SektorStage::cancelled));
    terminal.queries = {SektorFakeTerminal::completed(SektorFakeTerminal::transaction(false, "CANCELLED"))};
    flow->dialogClosed();
    // The cancelled stage is not yet the end. The flow runs until the terminal reports how the
    // session finished, and moves to closed when no money was taken.
    ASSERT_TRUE(driveUntil([&] { return !flow->isRunning(); }));
    EXPECT_EQ(flow->stage.get(), SektorStage::closed);
    EXPECT_EQ(settlementCount(), 0);
}

TEST_F(SektorCardFlowTest, ARefusedCancelKeepsTheDialog)
{
    terminal.queries = {SektorFakeTerminal::status(4)};
    terminal.cancelSuccess = QStringLiteral("0");
    begin(request());
    ASSERT_TRUE(reach(SektorStage::polling));
    flow->cancel();
    // A refused cancel does not change the stage, so the toast is what the test can wait for. The
    // flow is still polling when the test ends, and TearDown brings it to its limit.
    ASSERT_TRUE(driveUntil([&] { return toasts.contains("Terminal is processing — the payment cannot be cancelled now"); }));
    EXPECT_FALSE(flow->isCancelled.get());
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(SektorCardFlowTest, ASilentTerminalTimesOutAndTheRetryFindsTheEarlierApproval)
{
    // The purchase itself is accepted and just the queries go unanswered, so the card may have
    // been charged without the till knowing.
    terminal.silent.insert(QStringLiteral("querytransaction"));
    begin(request());
    const QString firstTxn = flow->txnReferenceId();
    ASSERT_TRUE(reach(SektorStage::failed));
    EXPECT_EQ(flow->statusLine.get(), "Transaction timed out");
    ASSERT_TRUE(flow->uncertainSessionId().has_value());
    EXPECT_EQ(settlementCount(), 0);
    EXPECT_EQ(logStatus(firstTxn), "TIMEOUT");

    // The terminal answers again: the earlier session was approved after all.
    terminal.silent.clear();
    terminal.queries = {SektorFakeTerminal::completed(SektorFakeTerminal::transaction(true, "APPROVED"))};
    flow->retry();
    ASSERT_TRUE(reach(SektorStage::recorded));
    EXPECT_EQ(terminal.count("transaction"), 1);  // no second charge was started
    EXPECT_EQ(settlementCount(), 1);
    // The recorded tender carries the first correlation id, and the same log row turns from
    // TIMEOUT to APPROVED.
    EXPECT_EQ(rows("SELECT paymentTransactionId FROM OrderBillSettlement WHERE orderId = 's1'")[0].value("paymentTransactionId").toString(),
              firstTxn);
    EXPECT_EQ(logStatus(firstTxn), "APPROVED");
}

TEST_F(SektorCardFlowTest, ARetryStartsANewPurchaseOnlyOnceTheEarlierOneIsKnownNotToHaveCharged)
{
    terminal.silent.insert(QStringLiteral("querytransaction"));
    begin(request());
    const QString firstTxn = flow->txnReferenceId();
    ASSERT_TRUE(reach(SektorStage::failed));

    // Still silent: the outcome stays unknown and nothing new is started.
    flow->retry();
    // The flow is already failed before retry(), so this wait relies on retry() clearing that
    // state before it returns; otherwise it would end at once on the earlier failure.
    ASSERT_TRUE(driveUntil([&] { return flow->hasFailed.get() && flow->stage.get() == SektorStage::failed; }));
    EXPECT_TRUE(flow->statusLine.get().startsWith("Connection Failed: the earlier payment's outcome is unknown"));
    EXPECT_EQ(terminal.count("transaction"), 1);

    // Declined there: a new purchase with a new correlation id.
    terminal.silent.clear();
    // The first answer settles the earlier session as declined; the other two belong to the new
    // purchase it makes possible.
    terminal.queries = {SektorFakeTerminal::completed(SektorFakeTerminal::transaction(false, "DECLINED")), SektorFakeTerminal::status(4),
                        SektorFakeTerminal::completed(SektorFakeTerminal::transaction(true, "APPROVED"))};
    flow->retry();
    ASSERT_TRUE(reach(SektorStage::recorded));
    EXPECT_EQ(terminal.count("transaction"), 2);
    EXPECT_NE(flow->txnReferenceId(), firstTxn);
    EXPECT_EQ(rows("SELECT paymentTransactionId FROM OrderBillSettlement WHERE orderId = 's1'")[0].value("paymentTransactionId").toString(),
              flow->txnReferenceId());
}

TEST_F(SektorCardFlowTest, ACashOutRunsOneSynchronousPurchaseWithTheSurchargeInCashIn)
{
    // With cash-out the reply to the purchase request already carries the outcome, so no query is
    // scripted and none may be counted.
    terminal.syncTransaction = SektorFakeTerminal::transaction(true, "APPROVED", 3255, 50, 5);
    begin(request(20.0));
    ASSERT_TRUE(reach(SektorStage::recorded));
    const auto posts = terminal.requestsOf(QStringLiteral("transaction"));
    ASSERT_EQ(posts.size(), 1);
    // Amounts go out in cents with the cash kept apart from the purchase: 12.50 as 1250 and 20.00
    // as 2000.
    EXPECT_TRUE(posts[0].body.contains(R"("TxnType":"PC","Amount":1250,"AmtCash":2000)"));
    EXPECT_EQ(terminal.count("querytransaction"), 0);
    const DbRows rows = this->rows("SELECT * FROM OrderBillSettlement WHERE orderId = 's1'");
    ASSERT_EQ(rows.size(), 1u);
    // 12.50 purchase + 20.00 cash + 0.55 surcharge = 33.05.
    EXPECT_DOUBLE_EQ(rows[0].value("cashIn").toDouble(), 33.05);
    EXPECT_DOUBLE_EQ(rows[0].value("cashOut").toDouble(), 20.0);
}

TEST_F(SektorCardFlowTest, AnApprovalThatCannotBeStoredIsReportedLoggedAndLeftForRecovery)
{
    terminal.queries = {SektorFakeTerminal::completed(SektorFakeTerminal::transaction(true, "APPROVED"))};
    SektorFlowPorts p = ports();
    p.record = [](SektorRecordRequest) -> QCoro::Task<SektorRecordOutcome> {
        // The co_return after the throw is not reached, but it makes the lambda a coroutine, so
        // the exception travels in the task and appears where the flow awaits it.
        throw std::runtime_error("disk full");
        co_return SektorRecordOutcome{};
    };
    begin(request(), p);
    ASSERT_TRUE(reach(SektorStage::recordFailed));
    EXPECT_TRUE(toasts.contains("Payment approved on terminal but failed to save: disk full"));
    EXPECT_FALSE(successShown);
    const QString txn = flow->txnReferenceId();
    EXPECT_EQ(logStatus(txn), "APPROVED");  // recovery books approved rows without a settlement
    const QString steps = scalar("SELECT Steps FROM PaymentTransactionLogs WHERE TxnId = ?", {txn}).toString();
    EXPECT_TRUE(steps.contains("Terminal APPROVED but the POS failed to save the payment: disk full"));
}

TEST_F(SektorCardFlowTest, TwoApprovalsArrivingTogetherAreBothRecorded)
{
    // Two part payments on two terminals' flows approved at once: the second recording waits for
    // the first instead of being dropped.
    pc().paymentIndex.set(Section::partial);
    terminal.syncTransaction = SektorFakeTerminal::transaction(true, "APPROVED", 500);
    // The cash-out of 1.00 selects the synchronous purchase, so each flow has its approval from
    // one reply and the two recordings can meet. cashIn is 5.00 + 1.00 = 6.00.
    SektorPaymentRequest r = request(1.0);
    r.amountDue = 5.00;
    r.cashIn = 6.00;
    r.section = Section::partial;
    begin(r);
    // Keeps the first flow alive and within reach when the second begin() replaces the member.
    auto first = flow;
    begin(r);
    ASSERT_TRUE(driveUntil([&] { return first->stage.get() == SektorStage::recorded && flow->stage.get() == SektorStage::recorded; }));
    EXPECT_EQ(settlementCount(), 2);
    // 12.50 - 2 x 5.00 = 2.50: the cash handed out does not reduce the balance.
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 2.50);
    // TearDown closes just the flow held by the member, so this one is told here.
    first->dialogClosed();
}

TEST_F(SektorCardFlowTest, NoTerminalAddressStopsBeforeAnythingIsSent)
{
    SektorPaymentRequest r = request();
    r.ip.clear();
    // Built directly because begin() asserts that start() succeeds, and here it must return false.
    flow = SektorCardFlow::create(r, ports(), SektorTrust{});
    EXPECT_FALSE(flow->start());
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Sektor terminal IP not configured")});
    EXPECT_TRUE(terminal.server.requests().isEmpty());
    QCoro::waitFor(paymentLog.drain());
    // No terminal session exists, so the attempt is logged under an id with the LOCAL- prefix and
    // the reason it stopped.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PaymentTransactionLogs WHERE TxnId LIKE 'LOCAL-%' AND FailureReason = ?",
                     {QStringLiteral("Sektor terminal IP not configured on this device")})
                  .toInt(),
              1);
    flow.reset();
}

TEST_F(SektorCardFlowTest, TheCardTerminalIsTheOneDeviceOfTheFirstGateway)
{
    const auto sektor = chooseCardTerminal(QStringLiteral(
        R"({"Sektor":[{"serialNumber":"PAX1","paymentGateway":"Sektor","deviceName":"Till PAX","otherPaymentOptionMap":{"Ip":"10.0.0.5","Port":"x"}}]})"));
    ASSERT_TRUE(sektor.has_value());
    EXPECT_EQ(sektor->gateway, "Sektor");
    EXPECT_EQ(sektor->ip, "10.0.0.5");
    // "x" is not a number, so the port falls back to the same 5643 that an empty port gives.
    EXPECT_EQ(SectorPaymentService::portFrom(sektor->port), 5643);
    // With two devices under the gateway nothing is chosen, rather than the first one. Broken JSON
    // and an empty setting also give no terminal.
    EXPECT_FALSE(chooseCardTerminal(QStringLiteral(
                     R"({"Sektor":[{"serialNumber":"A","deviceName":"a"},{"serialNumber":"B","deviceName":"b"}]})"))
                     .has_value());
    EXPECT_FALSE(chooseCardTerminal(QStringLiteral("{not json")).has_value());
    EXPECT_FALSE(chooseCardTerminal(QString()).has_value());
}

}  // namespace
