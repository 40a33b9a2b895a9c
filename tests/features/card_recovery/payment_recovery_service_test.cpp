#include "recovery_fixture.h"

#include "data/repositories/db_jobs.h"
#include "features/card_terminal/card_transaction_service.h"
#include "features/card_terminal/terminal_settings.h"
#include "features/order_sync/cart_order_sync.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

namespace {

struct VerdictCase {
    const char* name;
    TerminalVerdict verdict;
    const char* status;    // the log row's Status afterwards
    const char* recovery;  // its RecoveryStatus
    const char* reason;    // its RecoveryFailureReason ("" none)
    int attempts;
    double settled;        // the Card settlement written (0: none)
};

TEST_F(PaymentRecoveryTest, EachVerdictOfTheTerminalIsActedOnOnce)
{
    const std::vector<VerdictCase> cases = {
        {"approved", approvedFor(23.0), "APPROVED", "RECOVERED", "", 0, 23.0},
        {"approved with cash-out", approvedFor(43.0, 20.0), "APPROVED", "RECOVERED", "", 0, 23.0},
        {"declined", TerminalVerdict::of(TerminalVerdictKind::declined), "DECLINED", "RECOVERY_FAILED", "TERMINAL_DECLINED", 0, 0},
        {"cancelled", TerminalVerdict::of(TerminalVerdictKind::cancelled), "CANCELLED", "RECOVERY_FAILED", "TERMINAL_CANCELLED", 0, 0},
        {"still in progress", TerminalVerdict::of(TerminalVerdictKind::inProgress), "IN_PROGRESS", "PENDING_RECOVERY", "", 0, 0},
        {"no answer", TerminalVerdict::of(TerminalVerdictKind::unknown), "IN_PROGRESS", "PENDING_RECOVERY", "", 1, 0},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        startAgain();
        notices.clear();
        windcave = FakeTerminal{};
        windcave.verdicts = {c.verdict};
        stranded(kTxn, "IN_PROGRESS");
        runCycle();
        ASSERT_EQ(windcave.asked.size(), 1u);
        EXPECT_EQ(windcave.asked[0].terminalId, "10.0.0.7:5643");  // the terminal the payment used
        EXPECT_EQ(logCell(kTxn, "Status").toString(), c.status);
        EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), c.recovery);
        EXPECT_EQ(logCell(kTxn, "RecoveryFailureReason").toString(), c.reason);
        EXPECT_EQ(logCell(kTxn, "RecoveryAttempts").toInt(), c.attempts);
        const DbRows settled = cardSettlements();
        if (c.settled == 0) {
            EXPECT_TRUE(settled.empty());
            EXPECT_EQ(logCell(kTxn, "SettlementLinked").toInt(), 0);
            continue;
        }
        ASSERT_EQ(settled.size(), 1u);
        EXPECT_EQ(settled[0].value("settlementType").toString(), "Card");
        EXPECT_EQ(settled[0].value("settlementSection").toString(), "Remainder");
        EXPECT_DOUBLE_EQ(settled[0].value("amount").toDouble(), c.settled);
        EXPECT_EQ(settled[0].value("paymentTransactionId").toString(), kTxn);
        EXPECT_EQ(settled[0].value("paymentStatus").toString(), "Success");
        EXPECT_EQ(settled[0].value("seqId").toInt(), 1);
        EXPECT_EQ(logCell(kTxn, "SettlementLinked").toInt(), 1);
        EXPECT_EQ(logCell(kTxn, "AuthCode").toString(), "AUTH77");
        EXPECT_DOUBLE_EQ(logCell(kTxn, "Amount").toDouble(), c.settled);
        // Fully paid now: the order is closed and on its way to the back office.
        EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'order-r'").toString(), "Delivered");
        EXPECT_EQ(scalar("SELECT paymentStatus FROM OrderTable WHERE orderId = 'order-r'").toString(), "Completed");
        EXPECT_EQ(notices, QStringList{QStringLiteral("Card payment of €23.00 recovered for Order #order-r")});
        // Recovered rows are never picked up again.
        runCycle();
        EXPECT_EQ(windcave.asked.size(), 1u);
        EXPECT_EQ(cardSettlements().size(), 1u);
    }
}

TEST_F(PaymentRecoveryTest, ATerminalThatNeverAnswersIsGivenUpAfterTenTries)
{
    stranded(kTxn, "TIMEOUT");
    for (int i = 0; i < 11; ++i)
        runCycle();
    EXPECT_EQ(windcave.asked.size(), 10u);
    EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), "RECOVERY_FAILED");
    EXPECT_EQ(logCell(kTxn, "RecoveryFailureReason").toString(), "TERMINAL_UNREACHABLE");
    EXPECT_EQ(logCell(kTxn, "RecoveryAttempts").toInt(), 10);
    EXPECT_EQ(logCell(kTxn, "Status").toString(), "TIMEOUT");
}

TEST_F(PaymentRecoveryTest, AChargeFoundAfterTheOrderWasPaidIsFlaggedForStaff)
{
    exec("UPDATE OrderTable SET paymentStatus = 'Completed' WHERE orderId = 'order-r'");
    windcave.verdicts = {approvedFor(23.0)};
    stranded(kTxn, "TIMEOUT");
    runCycle();
    EXPECT_TRUE(cardSettlements().empty());
    EXPECT_EQ(logCell(kTxn, "Status").toString(), "APPROVED");
    EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), "RECOVERY_FAILED");
    EXPECT_EQ(logCell(kTxn, "RecoveryFailureReason").toString(), PaymentRecoveryService::kPossibleDoubleCharge);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("double charge")) << notices[0].toStdString();
    EXPECT_TRUE(notices[0].contains("€23.00")) << notices[0].toStdString();
}

TEST_F(PaymentRecoveryTest, AnOrderPaidInFullByOtherTendersIsAlsoFlagged)
{
    insert("OrderBillSettlement", {{"orderId", kOrder}, {"seqId", qint64(1)}, {"settlementType", "Cash"},
                                   {"settlementSection", "Remainder"}, {"amount", 23.0}, {"paymentStatus", "Success"},
                                   {"createdAt", qint64(1)}});
    windcave.verdicts = {approvedFor(23.0)};
    stranded(kTxn, "IN_PROGRESS");
    runCycle();
    EXPECT_EQ(cardSettlements().size(), 1u);
    EXPECT_EQ(logCell(kTxn, "RecoveryFailureReason").toString(), PaymentRecoveryService::kPossibleDoubleCharge);
}

TEST_F(PaymentRecoveryTest, ASettlementAlreadyCarryingTheTransactionIsLinkedWithoutAskingTheTerminal)
{
    insert("OrderBillSettlement", {{"orderId", kOrder}, {"seqId", qint64(1)}, {"settlementType", "Card"},
                                   {"settlementSection", "Remainder"}, {"amount", 23.0}, {"paymentStatus", "Success"},
                                   {"paymentTransactionId", kTxn}, {"createdAt", qint64(1)}});
    stranded(kTxn, "APPROVED");
    runCycle();
    EXPECT_TRUE(windcave.asked.empty());
    EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), "RECOVERED");
    EXPECT_EQ(logCell(kTxn, "SettlementLinked").toInt(), 1);
    EXPECT_EQ(cardSettlements().size(), 1u);
}

TEST_F(PaymentRecoveryTest, AGatewayWithoutAQueryIsNeverTakenAsDeclined)
{
    stranded("ADY-1", "IN_PROGRESS", "ADYEN");
    stranded("ADY-2", "APPROVED", "ADYEN", kOrder, 23.0);
    runCycle();
    EXPECT_EQ(logCell("ADY-1", "Status").toString(), "IN_PROGRESS");
    EXPECT_EQ(logCell("ADY-1", "RecoveryStatus").toString(), "PENDING_RECOVERY");
    EXPECT_EQ(logCell("ADY-1", "RecoveryAttempts").toInt(), 1);
    EXPECT_EQ(logCell("ADY-2", "RecoveryStatus").toString(), "RECOVERED");
    ASSERT_EQ(cardSettlements().size(), 1u);
    EXPECT_DOUBLE_EQ(cardSettlements()[0].value("amount").toDouble(), 23.0);
}

TEST_F(PaymentRecoveryTest, ARecoveryCutShortIsTakenUpAtTheNextStartAndStillSettlesOnce)
{
    windcave.verdicts = {approvedFor(23.0)};
    stranded(kTxn, "IN_PROGRESS");
    // A till stopped after the settlement's commit, before the row was marked recovered.
    insert("OrderBillSettlement", {{"orderId", kOrder}, {"seqId", qint64(1)}, {"settlementType", "Card"},
                                   {"settlementSection", "Remainder"}, {"amount", 23.0}, {"paymentStatus", "Success"},
                                   {"paymentTransactionId", kTxn}, {"createdAt", qint64(1)}});
    exec("UPDATE PaymentTransactionLogs SET RecoveryStatus = 'RECOVERING'");
    runCycle();
    EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), "RECOVERED");
    EXPECT_EQ(cardSettlements().size(), 1u);
}

TEST_F(PaymentRecoveryTest, TheSurchargeJoinsTheOrderAndMissingOrdersWaitForTheirOrder)
{
    line(kOrder, 2, "L2", 10.0, 0.0);  // 10.00 still due after the card: the order stays open
    windcave.verdicts = {approvedFor(24.0, std::nullopt, 1.0)};
    stranded(kTxn, "ERROR");
    stranded("TXN-LOST", "ERROR", "WINDCAVE", "order-gone");
    stranded("TXN-NOID", "ERROR", "WINDCAVE", "");
    runCycle();
    EXPECT_DOUBLE_EQ(scalar("SELECT orderSurchargeAmount FROM OrderTable WHERE orderId = 'order-r'").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(logCell(kTxn, "SurchargeAmount").toDouble(), 1.0);
    ASSERT_EQ(cardSettlements().size(), 1u);
    // The next recalculation of the totals (a line edited, a tender recorded) keeps the card fee.
    const double total = scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'order-r'").toDouble();
    auto recalc = [](SqliteConnection& c) { return order_sync::recalcOrderTotals(c, QStringLiteral("order-r")); };
    ASSERT_TRUE(QCoro::waitFor(data::runTransaction(DatabaseHelper::instance(), recalc)).ok());
    EXPECT_DOUBLE_EQ(scalar("SELECT orderSurchargeAmount FROM OrderTable WHERE orderId = 'order-r'").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'order-r'").toDouble(), total);
    EXPECT_EQ(logCell("TXN-LOST", "RecoveryFailureReason").toString(), "ORDER_NOT_FOUND");
    EXPECT_EQ(logCell("TXN-NOID", "RecoveryFailureReason").toString(), "NO_ORDER_ID");
    EXPECT_EQ(windcave.asked.size(), 1u);
    runCycle();  // the missing order is looked for again; the one without an id is closed
    EXPECT_EQ(logCell("TXN-LOST", "RecoveryStatus").toString(), "RECOVERY_FAILED");
}

// A purchase the last run of the till left behind belongs to no flow of this run: it is asked
// about at the first cycle, before staff can take the order's payment again. One touched in
// this run waits its quiet time, since a payment screen may still be working on it.
TEST_F(PaymentRecoveryTest, APurchaseLeftByTheLastRunIsAskedAboutAtOnce)
{
    windcave.verdicts = {approvedFor(23.0), TerminalVerdict::of(TerminalVerdictKind::declined)};
    stranded(kTxn, "IN_PROGRESS");
    exec(QStringLiteral("UPDATE PaymentTransactionLogs SET UpdatedAt = '%1'").arg(clock.nowMs() - 5'000));  // just before the kill
    runCycle();
    EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), "RECOVERED");
    EXPECT_EQ(cardSettlements().size(), 1u);

    clock.advance(1'000);
    stranded("TXN-NOW", "TIMEOUT");
    exec(QStringLiteral("UPDATE PaymentTransactionLogs SET UpdatedAt = '%1' WHERE TxnId = 'TXN-NOW'").arg(clock.nowMs()));
    clock.advance(1'000);
    runCycle();
    EXPECT_EQ(windcave.asked.size(), 1u);
    EXPECT_EQ(logCell("TXN-NOW", "RecoveryStatus").toString(), "NOT_APPLICABLE");
    clock.advance(30'000);
    runCycle();
    EXPECT_EQ(windcave.asked.size(), 2u);
    EXPECT_EQ(logCell("TXN-NOW", "RecoveryFailureReason").toString(), "TERMINAL_DECLINED");
}

// Staff take another tender on an order whose card payment the till lost track of (it stopped
// while the terminal worked): the terminal is asked first, even while the back office is
// away, and nothing is taken until it has told. A charge it confirms is recorded, and the
// tender waits for staff to see the new balance.
TEST_F(PaymentRecoveryTest, AnotherTenderOnAnOrderWithAnInterruptedCardPaymentWaitsForTheTerminal)
{
    struct Case {
        const char* name;
        std::vector<TerminalVerdict> verdicts;
        std::optional<QString> refusal;  // of the first cash tap (none: it is taken)
        double cardSettled;               // the card settlement written (0: none)
    };
    const std::vector<Case> cases = {
        {"approved in full", {approvedFor(23.0)}, settlement::InterruptedCardCheck::kRecoveredMessage, 23.0},
        {"approved for part of the bill", {approvedFor(13.0)}, settlement::InterruptedCardCheck::kRecoveredMessage, 13.0},
        {"declined", {TerminalVerdict::of(TerminalVerdictKind::declined)}, std::nullopt, 0},
        {"still in progress", {TerminalVerdict::of(TerminalVerdictKind::inProgress)},
         settlement::InterruptedCardCheck::kUnknownMessage, 0},
        {"no answer", {TerminalVerdict::of(TerminalVerdictKind::unknown)}, settlement::InterruptedCardCheck::kUnknownMessage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAgain();
        windcave = FakeTerminal{};
        makeService();
        service->reachable = []() -> QCoro::Task<bool> { co_return false; };  // the back office is away
        pc().interruptedCards = service->interruptedCardCheck();              // as the start connects it
        windcave.verdicts = c.verdicts;
        stranded(kTxn, "IN_PROGRESS", "WINDCAVE", kOrder, c.cardSettled > 0 ? c.cardSettled : 23.0);
        exec(QStringLiteral("UPDATE PaymentTransactionLogs SET UpdatedAt = '%1'").arg(clock.nowMs() - 2'000));  // no quiet time
        stranded("TXN-OTHER", "IN_PROGRESS", "WINDCAVE", "order-other");  // another order's: never asked here
        openForPayment(kOrder);
        EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 23.0);
        notices.clear();

        const settlement::RecordResult first = tender("Cash", 23.0, 0.0, "tap-1");
        ASSERT_EQ(windcave.asked.size(), 1u);
        EXPECT_EQ(windcave.asked[0].txnId, kTxn);
        const double cash = scalar("SELECT IFNULL(SUM(amount), 0) FROM OrderBillSettlement WHERE orderId = 'order-r' "
                                   "AND settlementType = 'Cash'").toDouble();
        const DbRows cards = rows("SELECT amount FROM OrderBillSettlement WHERE orderId = 'order-r' AND settlementType = 'Card'");
        if (c.refusal) {
            EXPECT_TRUE(first.rows.empty());
            EXPECT_EQ(first.refusal, *c.refusal);
            EXPECT_TRUE(notices.contains(*c.refusal)) << notices.join(" | ").toStdString();
            EXPECT_DOUBLE_EQ(cash, 0.0);
        } else {
            EXPECT_EQ(first.rows.size(), 1u);
            EXPECT_DOUBLE_EQ(cash, 23.0);
        }
        if (c.cardSettled == 0) {
            EXPECT_TRUE(cards.empty());
            continue;
        }
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_DOUBLE_EQ(cards[0].value("amount").toDouble(), c.cardSettled);
        // The screen shows what is left; a tender of it is taken, and the order is paid exactly.
        EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 23.0 - c.cardSettled);
        if (23.0 - c.cardSettled < 0.10)
            continue;
        const settlement::RecordResult second = tender("Cash", 23.0 - c.cardSettled, 0.0, "tap-2");
        EXPECT_EQ(second.rows.size(), 1u) << second.refusal.toStdString();
        EXPECT_EQ(windcave.asked.size(), 1u);  // settled: not asked again
        EXPECT_DOUBLE_EQ(scalar("SELECT SUM(amount) FROM OrderBillSettlement WHERE orderId = 'order-r'").toDouble(), 23.0);
    }
}

// A card start the back office refused never reached a terminal: the refusal stays in the
// payment log as evidence, but it holds up no other tender and no recovery asks the terminal
// about it. A start whose id was issued is still followed (the purchase may have gone out).
TEST_F(PaymentRecoveryTest, ACardStartRefusedBeforeTheTerminalHoldsUpNoTenderAndIsNeverRecovered)
{
    struct Case {
        const char* name;
        ScriptedResponse answer;  // of the back office to the reservation
        bool held;                // the cash tender waits for the terminal
    };
    const std::vector<Case> cases = {
        {"refused with 500", ScriptedResponse::json(500, R"({"message": "down"})"), false},
        {"200 without an id", tabrune::test::BackOfficeStandIn::envelope(Json(17)), false},
        {"issued", tabrune::test::BackOfficeStandIn::envelope(Json("TXN-ISSUED")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAgain();
        windcave = FakeTerminal{};
        makeService();
        pc().interruptedCards = service->interruptedCardCheck();  // as the start connects it
        backOffice.answer("POST", "/pos/v1/restaurant-employee/generate-transaction-id", c.answer);
        const Json body{{"orderId", kOrder}, {"transactionAmount", 23.0}, {"deviceName", "WC-1"}};
        // The purchase an issued id starts goes to no terminal here: the log keeps only the reservation.
        QCoro::waitFor(card_terminal::CardTransactionService::getCardTransactionId(
            nullptr, body, pc().card, pc().gateway, QStringLiteral("Sektor"), {}, 23.0));
        QCoro::waitFor(paymentLog.drain());
        exec(QStringLiteral("UPDATE PaymentTransactionLogs SET Gateway = 'WINDCAVE', StartedAt = '%1', UpdatedAt = '%2'")
                 .arg(clock.nowMs() - 600'000)
                 .arg(clock.nowMs() - 60'000));
        ASSERT_EQ(scalar("SELECT COUNT(*) FROM PaymentTransactionLogs WHERE OrderId = 'order-r'").toInt(), 1);
        openForPayment(kOrder);
        const settlement::RecordResult cash = tender("Cash", 23.0, 0.0, QStringLiteral("tap-") + QString::fromLatin1(c.name));
        if (c.held) {
            EXPECT_TRUE(cash.rows.empty());
            EXPECT_EQ(windcave.asked.size(), 1u);
            continue;
        }
        EXPECT_EQ(cash.rows.size(), 1u) << cash.refusal.toStdString();
        EXPECT_FALSE(notices.contains(settlement::InterruptedCardCheck::kUnknownMessage));
        runCycle();
        EXPECT_TRUE(windcave.asked.empty());
        EXPECT_EQ(scalar("SELECT RecoveryStatus FROM PaymentTransactionLogs").toString(), "NOT_APPLICABLE");
    }
}

// A terminal that stays silent holds the tender up to the recovery's ten tries, no longer: the
// tenth failed ask closes the payment as unreachable and the tender is taken.
TEST_F(PaymentRecoveryTest, ASilentTerminalHoldsATenderUpOnlyUntilItIsGivenUp)
{
    pc().interruptedCards = service->interruptedCardCheck();
    stranded(kTxn, "TIMEOUT");
    exec("UPDATE PaymentTransactionLogs SET RecoveryAttempts = 8, RecoveryStatus = 'PENDING_RECOVERY'");
    openForPayment(kOrder);
    EXPECT_TRUE(tender("Cash", 23.0, 0.0, "tap-1").rows.empty());
    EXPECT_EQ(tender("Cash", 23.0, 0.0, "tap-1").rows.size(), 1u);  // the refused tap's token is still free
    EXPECT_EQ(windcave.asked.size(), 2u);
    EXPECT_EQ(logCell(kTxn, "RecoveryFailureReason").toString(), "TERMINAL_UNREACHABLE");
    // Once the service is gone, nothing is asked and tenders go through.
    service.reset();
    order("order-2", "Ordered");
    line("order-2", 2, "L2", 20.0, 3.0);
    stranded("TXN-2", "TIMEOUT", "WINDCAVE", "order-2");
    openForPayment("order-2");
    EXPECT_EQ(tender("Cash", 23.0, 0.0, "tap-3").rows.size(), 1u);
}

TEST_F(PaymentRecoveryTest, NothingHappensWhileTheBackOfficeCannotBeReached)
{
    service->reachable = []() -> QCoro::Task<bool> { co_return false; };
    stranded(kTxn, "TIMEOUT");
    runCycle();
    EXPECT_TRUE(windcave.asked.empty());
    EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), "NOT_APPLICABLE");
}

TEST_F(PaymentRecoveryTest, TheTimerRunsACycleEveryMinuteUntilStopped)
{
    stranded(kTxn, "TIMEOUT");
    service->start();
    ASSERT_TRUE(test::waitUntil([&] { return !service->isRunning(); }));
    EXPECT_EQ(windcave.asked.size(), 1u);
    clock.advance(PaymentRecoveryService::kIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return windcave.asked.size() == 2 && !service->isRunning(); }));
    service->stop();
    clock.advance(PaymentRecoveryService::kIntervalMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(windcave.asked.size(), 2u);
}

}  // namespace

namespace {

// A terminal that takes the query and answers "approved" only once `answer` is finished; the
// stranded payment's recovery is started and has asked it.
class HeldTerminalTest : public PaymentRecoveryTest {
protected:
    void startAskingAHeldTerminal()
    {
        answer->start();
        service->setTerminalQuery(PaymentGateway::windcave, [held = answer, this](PaymentTransactionLog) -> QCoro::Task<TerminalVerdict> {
            ++asked;
            QFuture<void> later = held->future();
            co_await later;
            co_return approvedFor(23.0);
        });
        stranded(kTxn, "IN_PROGRESS");
        service->start();
        ASSERT_TRUE(test::waitUntil([&] { return asked == 1; }));
    }

    std::shared_ptr<QPromise<void>> answer = std::make_shared<QPromise<void>>();
    int asked = 0;
};

TEST_F(HeldTerminalTest, ATerminalThatNeverAnswersCountsAsNoAnswerAfterFifteenSeconds)
{
    startAskingAHeldTerminal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(service->isRunning());
    clock.advance(PaymentRecoveryService::kQueryTimeoutMs - 1);
    EXPECT_TRUE(service->isRunning());
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return !service->isRunning(); }));
    service->stop();
    EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), "PENDING_RECOVERY");
    EXPECT_EQ(logCell(kTxn, "RecoveryAttempts").toInt(), 1);
    EXPECT_TRUE(cardSettlements().empty());
    answer->finish();  // a late answer changes nothing
    QCoreApplication::processEvents();
    EXPECT_TRUE(cardSettlements().empty());
}

TEST_F(HeldTerminalTest, AServiceGoneWhileTheTerminalThinksWritesNothingMoreAndTheNextStartSettlesOnce)
{
    startAskingAHeldTerminal();
    // The till closes while the terminal is asked; its answer comes after the service is gone.
    service.reset();
    answer->finish();
    ASSERT_TRUE(test::drainPosted());
    ASSERT_TRUE(test::drainPosted());
    EXPECT_TRUE(cardSettlements().empty());
    EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), "RECOVERING");

    windcave.verdicts = {approvedFor(23.0)};
    makeService();
    runCycle();
    EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), "RECOVERED");
    ASSERT_EQ(cardSettlements().size(), 1u);
    EXPECT_DOUBLE_EQ(cardSettlements()[0].value("amount").toDouble(), 23.0);
}

}  // namespace
