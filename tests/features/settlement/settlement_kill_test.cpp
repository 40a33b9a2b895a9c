// A till killed between writing a cash tender and closing its order loses nothing and, once
// restarted, closes the order with the payment present once. The till is this test executable
// run again as a child process; it stops itself with SIGKILL right after the tender's commit, when
// the tender's cash round-off is taken into the balance.
#include "settlement_fixture.h"

#include "features/settlement/order_settlement_service.h"

#include "support/child_run.h"

#include <csignal>

using namespace tabrune;
using namespace tabrune::settlement;

namespace {

constexpr const char* kChildFolder = "TABRUNE_SETTLEMENT_CHILD_DB";
constexpr const char* kChildUrl = "TABRUNE_SETTLEMENT_CHILD_URL";
constexpr const char* kChildStep = "TABRUNE_SETTLEMENT_CHILD_STEP";

// The child: the till whose database is in the parent's folder. Step "tender" takes the cash
// and dies after the commit; step "reopen" opens the order's payment as the screen does.
class SettlementChild : public ChildTillFixture {
protected:
    void SetUp() override
    {
        startChildTill(kChildFolder, kChildUrl);
        printQueue = std::make_unique<kitchen::PrintQueueManager>(DatabaseHelper::instance());
        payments = preparePaymentTill({windcave, adyen}, std::make_shared<FakeBillPrinter>(), nullptr, *printQueue);
    }
    card_terminal::WindcavePaymentService windcave;
    card_terminal::AdyenTerminalClient adyen;
    // The till's print queue, built on the child's database once it is open.
    std::unique_ptr<kitchen::PrintQueueManager> printQueue;
    std::unique_ptr<payment::PaymentController> payments;
};

TEST_F(SettlementChild, DISABLED_RunsOneStep)
{
    if (qEnvironmentVariableIsEmpty(kChildFolder))
        GTEST_SKIP();
    payment::PaymentController& pc = *payments;
    pc.orderId.set("order-k");
    ASSERT_TRUE(QCoro::waitFor(pc.remaining().getRemainingAmount("order-k")));
    if (qEnvironmentVariable(kChildStep) == QLatin1String("tender")) {
        // The cash round-off joins the balance right after the tender's commit: the till stops there.
        QObject watching;
        pc.roundOffCents.listen(&watching, [](qint64) { ::raise(SIGKILL); });
        DispatchArgs args;
        args.cashIn = 20.0;
        args.cashOut = 7.70;
        args.tapToken = "tap-k";
        QCoro::waitFor(pc.dispatch().runPaymentDispatch("Cash", args));
        FAIL() << "the till should have stopped after the tender's commit";
    }
    // What the payment screen does when it opens: a fully paid order left open is closed.
    const bool healed = QCoro::waitFor(pc.settlement().healUnsettledPaidOrder("order-k"));
    (void)healed;
}

class SettlementKill : public SettlementFixture {
protected:
    int runChild(const QString& step)
    {
        return tabrune::test::runTestInChild(QStringLiteral("SettlementChild.DISABLED_RunsOneStep"),
                                             {{QString::fromLatin1(kChildFolder), dataTestDatabaseFolder()},
                                              {QString::fromLatin1(kChildUrl), backOffice.baseUrl()},
                                              {QString::fromLatin1(kChildStep), step}});
    }
};

TEST_F(SettlementKill, APaymentCutOffBeforeItsSettlementIsPresentOnceAfterRestart)
{
    order("order-k", "Ordered");
    line("order-k", 1, "K1", 10.00, 2.34);

    EXPECT_EQ(runChild("tender"), -9);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'order-k'").toInt(), 1);
    // The tender and the order's totals landed together; the order is still open.
    EXPECT_EQ(scalar("SELECT orderRoundOffAmount FROM OrderTable WHERE orderId = 'order-k'").toInt(), -4);
    EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'order-k'").toString(), "Ordered");

    EXPECT_EQ(runChild("reopen"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'order-k'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'order-k'").toString(), "Delivered");
    EXPECT_EQ(scalar("SELECT paymentStatus FROM OrderTable WHERE orderId = 'order-k'").toString(), "Completed");

    EXPECT_EQ(runChild("reopen"), 0);  // nothing left to heal
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'order-k'").toInt(), 1);
    // The payment is in the status log once: the order was ready, then delivered.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(orderStatus, ',') FROM (SELECT orderStatus FROM OrderStatusLogTable "
                     "WHERE orderId = 'order-k' ORDER BY sequenceNumber)").toString(),
              QStringLiteral("Ready,Delivered"));
}

}  // namespace
