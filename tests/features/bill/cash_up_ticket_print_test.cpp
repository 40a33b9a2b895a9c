// The cash-up ticket of a closed day, queued by the Cash Up screen's print action, at a
// loopback printer: the bytes are golden, and the figures on it are worked out by hand.
#include "data/repositories/repository_fixtures.h"
#include "features/cashup/cash_up_ticket.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "shared/print/print_text.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"
#include "support/tcp_sink.h"
#include "support/temp_home.h"

#include "golden.h"

#include <ctime>

namespace tabrune::testing {
namespace cash_up_ticket_print_test {

using namespace kitchen;

class CashUpTicketPrint : public RepositoryTest {
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        tzset();
        RepositoryTest::SetUp();
        clock.install();
        ASSERT_TRUE(sink.listen());
        queue = std::make_unique<PrintQueueManager>(helper(), &notice);
        queue->requester = [] { return PrintRequester{"pos-1", "dev-1", "Front", "emp-1", "Maya Chen", "4.0.9+75"}; };
        queue->printerPort = sink.port();
        worker = std::make_unique<PrintQueueWorker>(helper(), PrintWorkerConfig{}, &notice);
        queue->kickWorker = [this] { worker->kick(); };
        test::start(worker->start());
    }
    void TearDown() override
    {
        worker->stop();
        EXPECT_TRUE(test::waitUntil([this] { return worker->activeLanes() == 0; }));
    }

    test::TempHome home;
    test::ManualClock clock{1'765'000'000'000};
    test::TcpSink sink;
    PrintFailureToast notice{[](const QString&) {}, [] { return true; }};
    std::unique_ptr<PrintQueueManager> queue;
    std::unique_ptr<PrintQueueWorker> worker;
};

TEST_F(CashUpTicketPrint, TheLoopbackPrinterReceivesTheGoldenCashUpTicket)
{
    insertRow("PrinterTable", values({{"id", "p-1"}, {"name", "Counter"}, {"defaultPrinter", 1}, {"ipAddress", "127.0.0.1"}}));
    // The day, worked out by hand: a float of 200.00; cash sales 40.90 + 14.90 = 55.80, no
    // cash-out; the drawer counted 2 × 100 + 1 × 50 + 1 × 5 + 1 × 0.50 + 3 × 0.10 = 255.80, so
    // 55.80 taken beyond the float; cards 24.00 recorded, 23.50 counted on the Eftpos; expected
    // 55.80 + 24.00 = 79.80, counted 55.80 + 23.50 = 79.30: 0.50 short.
    const nlohmann::ordered_json j = {
        {"uuid", "DAY-1765000000000-1"},
        {"employeeDetail", {{"parentUuid", "704b2595"}, {"parentTitle", "Maya Chen"}}},
        {"dayOpeningAtTimeStamp", 1'764'950'400'000},
        {"dayClosingAtTimeStamp", 1'764'990'000'000},
        {"dayOpening", true},
        {"dayClosing", true},
        {"dayOpeningBalance", 200.0},
        {"tillDrawerCashCount", {{"100.0", 2}, {"50.0", 1}, {"20.0", 0}, {"10.0", 0}, {"5.0", 1}, {"2.0", 0}, {"1.0", 0},
                                 {"0.5", 1}, {"0.2", 0}, {"0.1", 3}}},
        {"totalCashCount", 255.8},
        {"cashSaleCount", 55.8},
        {"cashOut", 0.0},
        {"actualCashOut", 0.0},
        {"cashOrderRoundOffAmount", 0.0},
        {"posCashTakeCount", 55.8},
        {"actualCashTakeCount", 55.8},
        {"cardSaleCount", 24.0},
        {"eftPosCount", 23.5},
        {"posCardTakeCount", 24.0},
        {"actualCardTakeCount", 23.5},
        {"posCashupSummaryCount", 79.8},
        {"actualCashupSummaryCount", 79.3},
        {"closingBalanceMatched", false},
        {"remark", "Eftpos slip missing"}};
    const auto day = records::cashup::CashUpListModel::fromJson(j);
    cashup::CashUpTicketBuilder tickets(*queue, [] { return QStringLiteral("Harbour Kitchen"); });
    const bill::BillPrintResult result = await(tickets.printCashUp(day));
    ASSERT_EQ(result.status, bill::BillPrintStatus::queued) << result.message.toStdString();
    ASSERT_TRUE(result.jobId);
    const QString id = *result.jobId;
    ASSERT_TRUE(test::waitUntil([&] { return scalar("SELECT Status FROM PrintJobs WHERE JobId = ?", {id}).toString() == "PRINTED"; }));
    const DbValue stored = scalar("SELECT Payload FROM PrintJobs WHERE JobId = ?", {id});
    const QByteArray bytes = stored.blob().value_or(stored.toString().toUtf8());
    ASSERT_TRUE(test::waitUntil([&] { return sink.connections().contains(bytes); }));
    expectGolden(QStringLiteral("cash_up_day"), bytes, id);
    // What the manager reads: the drawer as counted, what was expected and the signed difference.
    const QString text = PrintText::decodeCp437(bytes);
    for (const char* figure : {"Maya Chen", "255.80", "79.80", "79.30", "-0.50"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(figure))) << figure << "\n" << text.toStdString();
}

}  // namespace cash_up_ticket_print_test
}  // namespace tabrune::testing
