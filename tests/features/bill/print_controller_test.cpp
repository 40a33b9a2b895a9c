#include "core/di/container.h"
#include "data/repositories/repository_fixtures.h"
#include "features/bill/print_controller.h"
#include "features/print_queue/print_failure_notice.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"
#include "support/installed_cart_source.h"

namespace tabrune::testing {
namespace {

using namespace kitchen;
using namespace records::print;

constexpr qint64 kControllerNow = 1'765'000'000'000;

class PrintControllerTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        clock.install();
        Container::instance().reset();
        queue = std::make_unique<PrintQueueManager>(helper(), &notice);
        queue->kickWorker = [] {};
        queue->requester = [] { return PrintRequester{"pos-1", "dev-1", "Front", "emp-1", "Maya Chen", "4.0.9+75"}; };
        controller = std::make_unique<PrintController>(helper(), *queue, tabrune::test::installedCartSource());
        controller->kitchenTickets().contextSource = [this] { return context; };
        controller->bills().settings = [] {
            bill::BillSettings s;
            s.currencySymbol = QStringLiteral("$");
            return s;
        };
        context.staffName = "Maya Chen";
        context.tillName = "Front";
        context.showPaymentStamp = false;
        context.kotEnabled = true;
        context.autoPrintKot = true;
        insertRow("PrinterTable", values({{"id", "p1"}, {"name", "Kitchen"}, {"defaultPrinter", 1}, {"ipAddress", "127.0.0.1"}}));
        insertRow("OrderTable", values({{"orderId", "order-1"}, {"sno", 42}, {"tillName", "Front"}, {"orderType", "TakeAway"},
                                        {"orderId1", "A-42"}, {"orderBillPrintCount", 0}}));
        soup = newUuid();
        insertRow("OrderItemTable", values({{"localItemId", soup}, {"orderId", "order-1"}, {"itemUuid", "item-soup"},
                                            {"itemTitle", "Soup"}, {"quantity", 1}, {"itemTotalPrice", "8.5"},
                                            {"pack", "true"}, {"deleteFlag", "false"}}));
    }
    void TearDown() override
    {
        Container::instance().reset();
        RepositoryTest::TearDown();
    }
    DbRow job(const QString& id) { return rows("SELECT * FROM PrintJobs WHERE JobId = ?", {id}).front(); }

    test::ManualClock clock{kControllerNow};
    // The till's print notices, shown nowhere.
    PrintFailureToast notice{[](const QString&) {}};
    std::unique_ptr<PrintQueueManager> queue;
    std::unique_ptr<PrintController> controller;
    KitchenContext context;
    QString soup;
};

TEST_F(PrintControllerTest, AControllerMadeWhereUsedQueuesTheDrawerJobAndEncodesTheKick)
{
    PrintController first(helper(), *queue, tabrune::test::installedCartSource());
    EXPECT_FALSE(first.receiptKey.isEmpty());

    const bill::BillPrintResult drawer = await(controller->requestCashDrawer());
    ASSERT_EQ(drawer.status, bill::BillPrintStatus::queued) << drawer.message.toStdString();
    const DbRow stored = job(*drawer.jobId);
    EXPECT_EQ(*stored.value("Payload").blob(), QByteArray("\x1b\x70\x30\x33\x30", 5));
    EXPECT_EQ(stored.value("PrintType").toString(), "DRAWER");
    EXPECT_EQ(Container::instance().find<PrintController>(), nullptr);  // none is registered by type

    PayloadRecorder recorder("job-1");
    first.openCashDrawer(recorder);
    EXPECT_EQ(recorder.bytes(), QByteArray("\x1b\x70\x30\x33\x30", 5));
    EXPECT_EQ(recorder.ticketCount(), 1);
}

TEST_F(PrintControllerTest, KitchenRequestsReachTheKitchenTicketService)
{
    EXPECT_TRUE(await(controller->checkNonPrintedItemExistForKot("order-1")));
    const KitchenTicketOutcome sent = await(controller->printKOT("order-1"));
    ASSERT_TRUE(sent.queued) << sent.error.toStdString();
    EXPECT_EQ(sent.markedLineIds, QStringList{soup});

    const KitchenTicketOutcome again = await(controller->rePrintKOT("order-1", PrintAction::settlementDuplicateKot, kControllerNow));
    ASSERT_EQ(again.jobIds.size(), 1);
    EXPECT_TRUE(job(again.jobIds.front()).value("Payload").blob()->contains("DUPLICATE KOT"));

    EXPECT_TRUE(await(controller->updateKotData({soup})));
    EXPECT_FALSE(await(controller->checkNonPrintedItemExistForKot("order-1")));
    EXPECT_TRUE(await(controller->getIsKotSend(soup)).has_value());

    clock.advance(1000);
    EXPECT_TRUE(await(controller->printOrderDeletedKot("order-1")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PrintJobs WHERE ActionType = 'ORDER_DELETE'").toInt(), 1);
    EXPECT_FALSE(await(controller->printOrderDeletedKot("no-such-order")));
}

TEST_F(PrintControllerTest, BillRequestsKeepTheirPrintAction)
{
    const bill::BillPrintResult live = await(controller->printBILL("Cash", PrintAction::settlementPay, "order-1"));
    ASSERT_EQ(live.status, bill::BillPrintStatus::queued) << live.message.toStdString();
    EXPECT_EQ(job(*live.jobId).value("ActionType").toString(), "SETTLEMENT_PAY");

    records::orderdetail::OrderDetailModel past;
    past.localOrderId = QStringLiteral("order-1");
    const bill::BillPrintResult old = await(controller->printOldLiveBILL(past, "order-1", "Cash"));
    ASSERT_EQ(old.status, bill::BillPrintStatus::queued) << old.message.toStdString();
    EXPECT_EQ(job(*old.jobId).value("ActionType").toString(), "HISTORY_BOT");

    const bill::BillOrderInfo info = await(controller->resolveLiveBillOrderInfo("order-1"));
    EXPECT_EQ(info.orderNumber, "A-42");
    EXPECT_EQ(info.tillSerial, "Front-42");
}

TEST_F(PrintControllerTest, SignatureReceiptPassesEveryValueOn)
{
    SignatureReceiptDetails details;
    details.accountType = "CREDIT";
    details.cardType = "VISA";
    details.maskedCardNo = "****1234";
    details.authCode = "A1B2";
    details.referenceNo = "R-77";
    const bill::BillPrintResult slip = await(controller->printSignatureTransactionReceipt("$", "order-1", 25.5, details));
    ASSERT_EQ(slip.status, bill::BillPrintStatus::queued) << slip.message.toStdString();
    const DbRow stored = job(*slip.jobId);
    const QByteArray payload = *stored.value("Payload").blob();
    for (const char* expected : {"CREDIT", "VISA", "****1234", "A1B2", "R-77", "$ 25.50"})
        EXPECT_TRUE(payload.contains(expected)) << expected;
    EXPECT_EQ(stored.value("OrderId").toString(), "order-1");
    EXPECT_EQ(stored.value("PrintType").toString(), "BOT");
}

}  // namespace
}  // namespace tabrune::testing
