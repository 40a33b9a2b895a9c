// A till killed (SIGKILL) at any step of a card payment or of its recovery: once restarted,
// recovery leaves the order paid by that card exactly once, or not at all when the terminal
// declined it. The till is this test executable run again as a child process.
#include "recovery_fixture.h"

#include "features/card_payment_log/payment_log_service.h"
#include "features/settlement/settlement_store.h"
#include "support/child_run.h"
#include "support/installed_cart_source.h"

#include <csignal>

namespace {

constexpr const char* kChildFolder = "TABRUNE_RECOVERY_CHILD_DB";
constexpr const char* kChildUrl = "TABRUNE_RECOVERY_CHILD_URL";
constexpr const char* kChildStep = "TABRUNE_RECOVERY_CHILD_STEP";

// The child: the till on the parent's database. Steps "pay-..." run a card payment's durable
// writes and die after the named one; the other steps run a recovery cycle with a terminal
// that approved, and die after the recovery step of that name.
class RecoveryChild : public ChildTillFixture {
protected:
    void SetUp() override
    {
        startChildTill(kChildFolder, kChildUrl);
        printQueue = std::make_unique<tabrune::kitchen::PrintQueueManager>(tabrune::DatabaseHelper::instance());
        payments = preparePaymentTill({windcave, adyen}, std::make_shared<FakeBillPrinter>(), nullptr, *printQueue);
    }
    tabrune::card_terminal::WindcavePaymentService windcave;
    tabrune::card_terminal::AdyenTerminalClient adyen;
    // The till's print queue, built on the child's database once it is open.
    std::unique_ptr<tabrune::kitchen::PrintQueueManager> printQueue;
    std::unique_ptr<tabrune::payment::PaymentController> payments;
};

TEST_F(RecoveryChild, DISABLED_RunsOneStep)
{
    if (qEnvironmentVariableIsEmpty(kChildFolder))
        GTEST_SKIP();
    const QString step = qEnvironmentVariable(kChildStep);
    const auto dieAfter = [&step](const QString& done) {
        if (done == step)
            ::raise(SIGKILL);
    };
    if (step.startsWith(QLatin1String("pay-"))) {
        // The payment log on the till's database, as the start builds it.
        paymentlog::PaymentLogService log(DatabaseHelper::instance());
        QCoro::waitFor(log.log(PaymentLogEvent::request, PaymentGateway::windcave, PaymentLogOperation::purchase,
                               {.amount = 23.0, .correlationId = kTxn, .orderId = kOrder, .terminalId = "10.0.0.7:5643"}));
        dieAfter("pay-request");
        QCoro::waitFor(log.log(PaymentLogEvent::approved, PaymentGateway::windcave, PaymentLogOperation::purchase,
                               {.amount = 23.0, .authCode = "AUTH77", .correlationId = kTxn}));
        dieAfter("pay-approved");
        settlement::TenderWrite tender;
        tender.orderId = kOrder;
        tender.settlementType = "Card";
        tender.settlementSection = "Remainder";
        tender.rowAmounts = {23.0};
        tender.paymentTransactionId = QString(kTxn);
        tender.localOrderItemIds = "[]";
        tender.createdAtMs = clock.nowMs();
        ASSERT_TRUE(QCoro::waitFor(settlement::SettlementStore::recordTender(tender)).ok());
        dieAfter("pay-settled");
        FAIL() << "the till should have stopped";
    }
    PaymentRecoveryService service(nullptr, dieAfter);
    FakeTerminal terminal;
    terminal.verdicts = {approvedFor(23.0)};
    service.setTerminalQuery(PaymentGateway::windcave, terminal.query());
    service.reachable = []() -> QCoro::Task<bool> { co_return true; };
    service.paymentScreenHoldsCard = [] { return false; };
    service.start();
    test::waitUntil([&] { return !service.isRunning(); });
    FAIL() << "the till should have stopped after " << step.toStdString();
}

class RecoveryKill : public PaymentRecoveryTest {};

struct KillCase {
    const char* step;
    TerminalVerdictKind terminal;  // what the terminal says when recovery asks after the restart
    int cardSettlements;
};

TEST_F(RecoveryKill, ACardPaymentIsPaidOnceOrNotAtAllWhereverTheTillStopped)
{
    const std::vector<KillCase> cases = {
        {"pay-request", TerminalVerdictKind::approved, 1},  {"pay-request", TerminalVerdictKind::declined, 0},
        {"pay-approved", TerminalVerdictKind::approved, 1}, {"pay-settled", TerminalVerdictKind::approved, 1},
        {"pending", TerminalVerdictKind::approved, 1},      {"recovering", TerminalVerdictKind::approved, 1},
        {"asked", TerminalVerdictKind::approved, 1},        {"settled", TerminalVerdictKind::approved, 1},
        {"recovered", TerminalVerdictKind::approved, 1},
    };
    const qint64 start = clock.nowMs();
    for (const KillCase& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.terminal == TerminalVerdictKind::declined ? " declined" : ""));
        clock.setNow(start);
        emptyDatabase();
        currency();
        order(kOrder, "Ordered");
        line(kOrder, 1, "L1", 20.0, 3.0);
        const bool duringPayment = QString::fromLatin1(c.step).startsWith(QLatin1String("pay-"));
        if (!duringPayment)
            stranded(kTxn, "IN_PROGRESS");
        ASSERT_EQ(test::runTestInChild(QStringLiteral("RecoveryChild.DISABLED_RunsOneStep"),
                                       {{QString::fromLatin1(kChildFolder), dataTestDatabaseFolder()},
                                        {QString::fromLatin1(kChildUrl), backOffice.baseUrl()},
                                        {QString::fromLatin1(kChildStep), QString::fromLatin1(c.step)}}),
                  -9);
        // The till starts again a minute later.
        clock.advance(60'000);
        windcave = FakeTerminal{};
        windcave.verdicts = {c.terminal == TerminalVerdictKind::approved ? approvedFor(23.0)
                                                                          : TerminalVerdict::of(c.terminal)};
        service = std::make_unique<PaymentRecoveryService>();
        service->cartSource = tabrune::test::installedCartSource();  // as the start hands it in
        service->reachable = []() -> QCoro::Task<bool> { co_return true; };
        service->paymentScreenHoldsCard = [] { return false; };
        service->setTerminalQuery(PaymentGateway::windcave, windcave.query());
        runCycle();
        runCycle();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE paymentTransactionId = ?", {QString(kTxn)}).toInt(),
                  c.cardSettlements);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement").toInt(), c.cardSettlements);
        if (c.cardSettlements == 1) {
            EXPECT_EQ(logCell(kTxn, "SettlementLinked").toInt(), 1);
            // A tender recorded before the stop was linked with it: the recovery leaves it alone.
            const bool recorded = QString::fromLatin1(c.step) == QLatin1String("pay-settled");
            EXPECT_EQ(logCell(kTxn, "RecoveryStatus").toString(), recorded ? "NOT_APPLICABLE" : "RECOVERED");
        } else {
            EXPECT_EQ(logCell(kTxn, "Status").toString(), "DECLINED");
        }
    }
}

}  // namespace
