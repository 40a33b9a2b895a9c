// The print queue's single jobs by kind: where each goes and what its row records of who asked
// for it and for which store.
#include "data/repositories/repository_fixtures.h"
#include "features/print_queue/print_queue_manager.h"

namespace tabrune::testing {
namespace {

using namespace kitchen;
using namespace records::print;

class PrintQueueManagerTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        exec("INSERT INTO PrinterTable (id, name, ipAddress, defaultPrinter) VALUES ('bar', 'Bar', '10.0.0.8', 0), "
             "('front', 'Front', '10.0.0.9', 1)");
        queue = std::make_unique<PrintQueueManager>(helper(), nullptr, QStringLiteral("4.0.0+1"), [] {
            return QueueRestaurant{QStringLiteral("harbour-kitchen"), false};
        });
        queue->billPrinterId = [] { return QStringLiteral("bar"); };
    }
    DbRow job(const QString& id) { return rows("SELECT * FROM PrintJobs WHERE JobId = ?", {id}).front(); }

    static void ticket(PayloadRecorder& recorder) { recorder.printTicket(QByteArray("ticket")); }
    std::unique_ptr<PrintQueueManager> queue;
};

// The drawer and the cash-up print on the default printer, the account tickets and receipts on
// the bill printer; every job names the running start's store, and an account ticket, which no
// screen action asks for, records no action.
TEST_F(PrintQueueManagerTest, EachKindOfTicketGoesToItsPrinterForTheRunningStore)
{
    struct Case {
        const char* kind;
        std::function<EnqueueResult()> enqueue;
        const char* printer;
        const char* encoder;
        const char* printType;
        const char* action;  // empty: none
    };
    const std::vector<Case> cases{
        {"drawer", [&] { return await(queue->enqueueDrawer(&ticket, PrintAction::settlementOpenDrawer)); }, "front", "openCashDrawer",
         "DRAWER", "SETTLEMENT_OPEN_DRAWER"},
        {"cash-up", [&] { return await(queue->enqueueCashUp(&ticket)); }, "front", "printCashUpFunction", "CASHUP", "CASHUP"},
        {"account", [&] { return await(queue->enqueueAccountTicket(&ticket, QStringLiteral("account_summary"))); }, "bar",
         "account_summary", "BOT", ""},
        {"receipt", [&] { return await(queue->enqueuePaymentReceipt(&ticket, QStringLiteral("o1"), QStringLiteral("T-7"))); }, "bar",
         "partial_payment_receipt", "BOT", "SETTLEMENT_PAYMENT_RECEIPT"},
        {"signature", [&] { return await(queue->enqueueSignatureTransactionReceipt(&ticket, QStringLiteral("o1"))); }, "bar",
         "signature_transaction_receipt", "BOT", "SETTLEMENT_PAY"},
    };
    for (const Case& c : cases) {
        const EnqueueResult stored = c.enqueue();
        ASSERT_EQ(stored.queued.size(), 1) << c.kind;
        const DbRow row = job(stored.queued.front());
        EXPECT_EQ(row.value("PrinterId").toString(), c.printer) << c.kind;
        EXPECT_EQ(row.value("EncoderName").toString(), c.encoder) << c.kind;
        EXPECT_EQ(row.value("PrintType").toString(), c.printType) << c.kind;
        EXPECT_EQ(row.value("RestaurantId").toString(), "harbour-kitchen") << c.kind;
        if (*c.action)
            EXPECT_EQ(row.value("ActionType").toString(), c.action) << c.kind;
        else
            EXPECT_TRUE(row.value("ActionType").isNull()) << c.kind;
    }
}

// A kitchen ticket whose bytes cannot be made is stored as failed and leaves its lines owed to
// the kitchen; the lines of a ticket that is queued count as sent in the same write.
TEST_F(PrintQueueManagerTest, AKitchenTicketThatCannotBeEncodedLeavesItsLinesOwed)
{
    exec("INSERT INTO OrderItemTable (localItemId, orderId, isKotPrint) VALUES ('line-ok', 'order-e', 'false'), "
         "('line-bad', 'order-e', 'false')");
    queue->kickWorker = [] {};
    const struct {
        const char* what;
        KotEncoder encode;
        const char* line;
        const char* status;
        const char* marked;
    } cases[] = {
        {"encoded", [](const KotEncodeInput&) { return QByteArray("ticket"); }, "line-ok", "QUEUED", "true"},
        {"encode fails", [](const KotEncodeInput&) -> QByteArray { throw std::runtime_error("no bytes"); }, "line-bad",
         "FAILED", "false"},
    };
    for (const auto& c : cases) {
        KotBatch batch;
        batch.orderId = "order-e";
        batch.suppressDuplicates = false;
        batch.marksLinesPrinted = true;
        batch.encode = c.encode;
        PreparedTicket t;
        t.receipt = std::make_shared<ReceiptWidget>("Maya", "", false, QStringList{"1 x Tea\n"}, "9", 0, 0, 0, "",
                                                    QStringList{}, "", "", "", "", "k", "", "",
                                                    ReceiptWidget::TaxWiseTotal{}, "");
        t.printerId = "front";
        t.ipAddress = "10.0.0.9";
        t.localItemIds = {QString::fromLatin1(c.line)};
        batch.tickets = {t};
        const EnqueueResult stored = await(queue->enqueueKotTickets(batch));
        const QStringList ids = stored.jobIds();
        ASSERT_EQ(ids.size(), 1) << c.what;
        EXPECT_EQ(job(ids.front()).value("Status").toString(), c.status) << c.what;
        EXPECT_EQ(scalar("SELECT isKotPrint FROM OrderItemTable WHERE localItemId = ?", {c.line}).toString(), c.marked)
            << c.what;
    }
}

}  // namespace
}  // namespace tabrune::testing
