// Print requests of the back office: the local back office issues them, this till's poll fetches
// them, the handler checks and prints them at a loopback printer, and every request is answered.
// A repeated request id prints once, also after a restart; a malformed or unknown request is
// refused with its reason.

#include "data/data_fixture.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "core/network/app_url.h"
#include "data/repositories/printer_health_repository.h"
#include "data/repositories/remote_print_repository.h"
#include "data/sync/realtime_messages.h"
#include "features/bill/print_controller.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "features/remote_print/push_print_handler.h"
#include "features/remote_print/remote_print_poller.h"
#include "support/connectivity_answer.h"
#include "support/tcp_sink.h"
#include "tools/back_office/http_client.h"
#include "support/installed_cart_source.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/stored_printers.h"
#include "support/local_back_office.h"
#include "support/report_capture.h"
#include "support/log_capture.h"

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

TEST(PushPrintMessageTest, SequenceNumbersReadAlikeInEveryForm)
{
    const struct {
        Json value;
        QStringList expected;
    } cases[] = {
        {Json::array({1, 3}), {"1", "3"}},
        {Json("[1, 3]"), {"1", "3"}},
        {Json("1, 3"), {"1", "3"}},
        {Json(" [\"1\", \"line-7\"] "), {"1", "line-7"}},
        {Json("[1, 3"), {"1", "3"}},  // not JSON: read as a comma-separated text
        {Json::array({" 2 ", "", nullptr}), {"2"}},
        {Json(""), {}},
        {Json(), {}},
        {Json::array(), {}},
        {Json(4), {"4"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PushPrintMessage::parseItemSequenceNumbers(c.value), c.expected) << c.value.dump();

    const auto parsed = PushPrintMessage::tryParse(
        Json{{"message", "PrintKot"}, {"orderId", " BO-1 "}, {"deviceId", "pos-dev-3"}, {"requestId", "PR-9"}});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->orderId, "BO-1");
    EXPECT_EQ(parsed->requestId, "PR-9");
    EXPECT_FALSE(PushPrintMessage::tryParse(Json{{"message", "PrintKot"}, {"orderId", "  "}}));
    EXPECT_FALSE(PushPrintMessage::tryParse(Json{{"message", "PrintSomething"}, {"orderId", "BO-1"}}));
    EXPECT_FALSE(PushPrintMessage::tryParse(Json{{"message", "PrintBot"}, {"orderId", "BO-1"}})->isAddressedTo("pos-dev-3"));
}

class RemotePrint : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
        signInFully();
        test::LocalBackOffice office;
        ASSERT_NO_FATAL_FAILURE(test::startLocalBackOffice(dir.filePath(QStringLiteral("bo.db")), office));
        local = std::move(office.server);
        token = office.token;
        AppUrl::baseLive = local->baseUrl();
        signIn(token);

        ASSERT_TRUE(printer.listenOnOwnLoopback(9100));
        records::print::PrinterModel kitchen;
        kitchen.id = QStringLiteral("p1");
        kitchen.name = QStringLiteral("Kitchen");
        kitchen.defaultPrinter = true;
        kitchen.ipAddress = printer.address().toStdString();
        ASSERT_TRUE(test::storePrintersAsSynced(DatabaseHelper::instance(), {kitchen}).ok());
    }

    void TearDown() override
    {
        local.reset();
        DataFixture::TearDown();
    }

    // An order kept by the back office: three lines, the third punched a minute after the others;
    // `extra` adds or replaces keys of the order.
    QString storeServerOrder(const Json& extra = Json::object())
    {
        auto line = [](const char* localId, const char* title, qint64 punch, const char* printerId) {
            return Json{{"localItemId", localId}, {"itemId", std::string("item-") + localId}, {"title", title},
                        {"quantity", 2}, {"orderPunchTimeStamp", punch}, {"printerId", printerId},
                        {"deleteFlag", "false"}, {"pack", false}};
        };
        const Json order = {{"localOrderId", "L-REMOTE"}, {"posOrderId", "41"}, {"orderType", "TakeAway"},
                            {"orderStatus", "Pending"}, {"createdAtTimestamp", 1'765'000'000'000},
                            {"itemRequestList", Json::array({line("a", "Flat White", 1'765'000'000'000, "p1"),
                                                             line("b", "Lamb Shank", 1'765'000'000'000, ""),
                                                             line("c", "Pavlova", 1'765'000'060'000, "")})}};
        Json sent = order;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            sent[it.key()] = it.value();
        const auto stored = test::httpCall("POST", local->baseUrl() + QStringLiteral("/pos/v1/restaurant-employee/sync-order"),
                                           QByteArray::fromStdString(sent.dump()), token.toUtf8());
        EXPECT_EQ(stored.status, 200);
        return QString::fromStdString(stored.packet().value("orderId", ""));
    }

    QString issue(const Json& request)
    {
        const auto issued = test::httpCall("POST", local->baseUrl() + QStringLiteral("/office/print-request"),
                                           QByteArray::fromStdString(request.dump()));
        EXPECT_EQ(issued.status, 200) << issued.body.toStdString();
        return QString::fromStdString(issued.packet().value("requestId", ""));
    }

    // The answers the back office kept, by request id.
    std::map<QString, Json> answers()
    {
        std::map<QString, Json> out;
        const auto bodies = QCoro::waitFor(local->store().uploadBodies(QStringLiteral("print-request-answer")));
        EXPECT_TRUE(bodies.ok());
        for (const QString& body : *bodies) {
            const Json answer = Json::parse(body.toStdString());
            out[QString::fromStdString(answer["requestId"].get<std::string>())] = answer;
        }
        return out;
    }

    qint64 kotJobs()
    {
        auto n = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT COUNT(*) AS n FROM PrintJobs WHERE ActionType = 'ONLINE_KOT'")));
        return n.ok() && !n->empty() ? n->front().value(QStringLiteral("n")).toInt() : -1;
    }

    // A till as the start builds it: the handler on the till's queue, the poll around it.
    struct Till {
        explicit Till(kitchen::PrintQueueManager& queue)
            : handler(DatabaseHelper::instance(), queue, tabrune::test::installedCartSource()), poller(handler)
        {
        }
        // The till's connectivity plug-in: on the shop's Wi-Fi.
        test::ConnectivityAnswer link{QStringList{"wifi"}};
        remote_print::PushPrintHandler handler;
        remote_print::RemotePrintPoller poller;
    };

    QTemporaryDir dir;
    std::unique_ptr<back_office::BackOfficeServer> local;
    QString token;
    test::TcpSink printer;
};

TEST_F(RemotePrint, ARequestFromTheBackOfficePrintsItsLinesOnceAndIsAnswered)
{
    const QString orderId = storeServerOrder();
    ASSERT_FALSE(orderId.isEmpty());
    const QString kot = issue({{"message", "PrintKot"}, {"orderId", orderId.toStdString()}, {"deviceId", "pos-dev-3"},
                               {"itemSequenceNumberList", "1,3"}});
    // What a broken back office might send: no order, an unknown order, no id at all.
    local->offerPrintRequest(Json{{"requestId", "bad-shape"}, {"message", "PrintKot"}, {"deviceId", "pos-dev-3"}});
    local->offerPrintRequest(Json{{"requestId", "bad-order"}, {"message", "PrintKot"}, {"orderId", "BO-404"},
                                  {"deviceId", "pos-dev-3"}, {"itemSequenceNumberList", Json::array({1})}});
    local->offerPrintRequest(Json{{"message", "PrintKot"}, {"orderId", orderId.toStdString()}, {"deviceId", "pos-dev-3"}})
        ;  // an id is added by the back office: refused below as a request with no matching lines
    // A request far larger than any real one.
    local->offerPrintRequest(Json{{"requestId", "huge"}, {"message", "PrintKot"}, {"orderId", orderId.toStdString()},
                                  {"deviceId", "pos-dev-3"}, {"itemSequenceNumberList", std::string(200'000, '1')}});
    // Another till's request is not offered to this one.
    issue({{"message", "PrintKot"}, {"orderId", orderId.toStdString()}, {"deviceId", "pos-dev-9"}});

    kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    {
        Till till(queue);
        EXPECT_EQ(QCoro::waitFor(till.poller.pollOnce()), 5);
    }
    // Two batches (the lines' two punch times), each on the kitchen printer.
    EXPECT_EQ(kotJobs(), 2);
    auto kept = answers();
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept["huge"]["reason"], "Print request too large");
    EXPECT_EQ(kept[kot]["status"], "PRINTED");
    EXPECT_EQ(kept["bad-shape"]["status"], "REFUSED");
    EXPECT_NE(kept["bad-shape"]["reason"].get<std::string>().find("Malformed"), std::string::npos);
    EXPECT_EQ(kept["bad-order"]["status"], "REFUSED");
    EXPECT_NE(kept["bad-order"]["reason"].get<std::string>().find("does not know order BO-404"), std::string::npos);
    EXPECT_EQ(local->pendingPrintRequests().size(), 1u);  // pos-dev-9's

    kitchen::PrintQueueWorker worker(DatabaseHelper::instance(), {}, nullptr);
    test::start(worker.start());
    ASSERT_TRUE(test::waitUntil([&] {
        const QByteArray bytes = printer.allBytes();
        return bytes.contains("Flat White") && bytes.contains("Pavlova");
    }));
    EXPECT_FALSE(printer.allBytes().contains("Lamb Shank"));  // line 2 was not asked for
    worker.stop();

    // The same request delivered again, by a till started afresh: answered, not printed.
    local->offerPrintRequest(Json{{"requestId", kot.toStdString()}, {"message", "PrintKot"}, {"orderId", orderId.toStdString()},
                                  {"deviceId", "pos-dev-3"}, {"itemSequenceNumberList", "1,3"}});
    {
        Till restarted(queue);
        EXPECT_EQ(QCoro::waitFor(restarted.poller.pollOnce()), 1);
    }
    EXPECT_EQ(kotJobs(), 2);
    const auto bodies = QCoro::waitFor(local->store().uploadBodies(QStringLiteral("print-request-answer")));
    const Json again = Json::parse(bodies->back().toStdString());
    EXPECT_EQ(again["requestId"], kot.toStdString());
    EXPECT_EQ(again["status"], "PRINTED");
    EXPECT_EQ(again["repeated"], true);
    const auto record = QCoro::waitFor(data::RemotePrintRepository().find(kot));
    ASSERT_TRUE(record.ok() && *record);
    EXPECT_EQ((*record)->outcome, "PRINTED");
}

TEST_F(RemotePrint, TheHandlerRefusesWhatItCannotPrint)
{
    const QString orderId = storeServerOrder();
    kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    Till till(queue);
    const struct {
        const char* what;
        QMessage message;
        QString reason;
    } cases[] = {
        {"unknown type", {"PrintMenu", orderId, {"1"}, "r-1"}, "Unknown messageType"},
        {"no lines chosen", {"PrintKot", orderId, {}, "r-2"}, "No matching items"},
        {"a position past the end", {"PrintKot", orderId, {"9"}, "r-3"}, "No matching items"},
        {"no order id", {"PrintKot", " ", {"1"}, "r-4"}, "without an order id"},
    };
    for (const auto& c : cases) {
        const auto outcome = QCoro::waitFor(till.handler.handle("rest-1", c.message));
        EXPECT_FALSE(outcome.printed) << c.what;
        EXPECT_TRUE(outcome.reason.contains(c.reason)) << c.what << ": " << outcome.reason.toStdString();
    }
    // On mobile data a printer on the shop network is out of reach: nothing prints.
    const auto moveTo = [](const QString& address) {
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("UPDATE PrinterTable SET ipAddress = ?"),
                                                                      {address}))
                        .ok());
    };
    moveTo(QStringLiteral("192.168.1.50"));
    till.link.answer(QStringList{"mobile"});
    const auto mobile = QCoro::waitFor(till.handler.handle("rest-1", QMessage{"PrintKot", orderId, {"2"}, "r-6"}));
    EXPECT_TRUE(mobile.reason.contains("not on the shop network"));
    EXPECT_EQ(kotJobs(), 0);
    // A printer on this machine (a loopback address) needs no network.
    moveTo(printer.address());
    till.link.answer(QStringList{"none"});
    const auto here = QCoro::waitFor(till.handler.handle("rest-1", QMessage{"PrintKot", orderId, {"2"}, "r-9"}));
    EXPECT_TRUE(here.printed) << here.reason.toStdString();
    EXPECT_EQ(kotJobs(), 1);
}

// A line naming a printer this till does not have: its ticket is recorded as skipped (no
// address), the other lines of the request print.
TEST_F(RemotePrint, ALineOnAPrinterThisTillLacksIsSkippedAndTheRestPrint)
{
    const QString orderId = storeServerOrder();
    kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    Till till(queue);
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("UPDATE PrinterTable SET id = 'p2'"))).ok());
    const auto outcome = QCoro::waitFor(till.handler.handle("rest-1", QMessage{"PrintKot", orderId, {"a", "b"}, "r-7"}));
    EXPECT_TRUE(outcome.printed) << outcome.reason.toStdString();
    const auto jobs = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT PrinterId, Status FROM PrintJobs WHERE ActionType = 'ONLINE_KOT' ORDER BY PrinterId")));
    ASSERT_TRUE(jobs.ok());
    std::map<QString, QString> status;
    for (const DbRow& job : *jobs)
        status[job.value(QStringLiteral("PrinterId")).toString()] = job.value(QStringLiteral("Status")).toString();
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status["p1"], "SKIPPED");
    EXPECT_NE(status["p2"], "SKIPPED");
}

// A bill request prints the back office's record of the order as the history bill, whether or
// not this till holds the order.
TEST_F(RemotePrint, ABillRequestPrintsTheDownloadedOrderAsTheHistoryBill)
{
    const QString orderId = storeServerOrder();
    kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    Till till(queue);
    const auto outcome = QCoro::waitFor(till.handler.handle("rest-1", QMessage{"PrintBot", orderId, {}, "r-8"}));
    EXPECT_TRUE(outcome.printed) << outcome.reason.toStdString();
    const auto jobs = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT EncoderName, OrderId FROM PrintJobs WHERE ActionType = 'ONLINE_BOT'")));
    ASSERT_TRUE(jobs.ok());
    ASSERT_EQ(jobs->size(), 1u);
    EXPECT_EQ(jobs->front().value(QStringLiteral("EncoderName")).toString(), "printHistoryBillFunction");
    EXPECT_EQ(jobs->front().value(QStringLiteral("OrderId")).toString(), orderId);
}

// A bill request for an order whose detail the till cannot read (a table that is a text, not
// a reference) prints nothing, and the fault is reported as one to hear of, with its reason.
TEST_F(RemotePrint, ABillRequestForAnUnreadableOrderPrintsNothingAndIsReported)
{
    const QString orderId = storeServerOrder(Json{{"tableDetail", "T4"}});
    kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    Till till(queue);
    test::ReportCapture capture;
    const auto outcome = QCoro::waitFor(till.handler.handle("rest-1", QMessage{"PrintBot", orderId, {}, "r-10"}));
    EXPECT_FALSE(outcome.printed);
    EXPECT_TRUE(outcome.reason.contains(QStringLiteral("could not be read"))) << outcome.reason.toStdString();
    const auto jobs = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT JobId FROM PrintJobs WHERE ActionType = 'ONLINE_BOT'")));
    ASSERT_TRUE(jobs.ok());
    EXPECT_TRUE(jobs->empty());
    const auto reported = [&capture] {
        for (const QVariant& r : capture.reports) {
            const QVariantMap m = r.toMap();
            if (m.value(QStringLiteral("reason")).toString() == QLatin1String("PushPrintHandler.handleBotPrint"))
                return m.value(QStringLiteral("severity")).toString() == QLatin1String("ErrorSeverity.recoverable") &&
                       m.value(QStringLiteral("error")).toString().contains(QStringLiteral("tableDetail"));
        }
        return false;
    };
    EXPECT_TRUE(test::waitUntil(reported));
}

}  // namespace

// What the handler writes while it works: the downloaded order, the printers without an
// address, each batch's queue result, and the back office's refusals.
TEST_F(RemotePrint, TheHandlerWritesItsDiagnosticLines)
{
    const QString orderId = storeServerOrder();
    kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    Till till(queue);
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("UPDATE PrinterTable SET id = 'p2'"))).ok());
    test::LogCapture log;
    const auto outcome = QCoro::waitFor(till.handler.handle("rest-1", QMessage{"PrintKot", orderId, {"1", "3"}, "r-d1"}));
    EXPECT_TRUE(outcome.printed) << outcome.reason.toStdString();
    (void)QCoro::waitFor(till.handler.handle("rest-1", QMessage{"PrintKot", "BO-404", {"1"}, "r-d2"}));
    (void)QCoro::waitFor(till.handler.handle("rest-1", QMessage{"PrintBot", "BO-404", {}, "r-d3"}));
    const QString all = log.all();
    const struct {
        const char* what;
        QString text;
    } expected[] = {
        {"the fetch", QStringLiteral("[PUSH_PRINT] Order fetched: ") + orderId + QStringLiteral(" items=3")},
        {"the groups", QStringLiteral("[PUSH_PRINT] punchTime groups: 2 [1765000000000, 1765000060000]")},
        {"a printer the till lacks", QStringLiteral("[PUSH_PRINT] No IP for printer p1 — recording SKIPPED")},
        {"the queue's result", QStringLiteral("[PUSH_PRINT] KOT enqueued for punchTime=1765000000000: EnqueueResult(")},
        {"an unknown order", QStringLiteral("[PUSH_PRINT] API error: ")},
        {"an unknown bill", QStringLiteral("[PUSH_PRINT] History API error: ")},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(all.contains(e.text)) << e.what << ": " << e.text.toStdString();
}
