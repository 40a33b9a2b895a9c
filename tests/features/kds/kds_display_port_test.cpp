// The cart's kitchen display link against fake displays on loopback: the order's JSON goes to
// "/receive-data", only a 200 counts, the toast sums up a send, and a display's bump comes back
// through the till's kitchen-display port.

#include "core/errors/app_errors.h"
#include "core/network/http_exchange.h"
#include "features/kds/kds_display_port.h"
#include "features/till_sync/pos_receiver.h"
#include "support/async_helpers.h"
#include "support/closed_port.h"
#include "support/manual_clock.h"
#include "support/report_capture.h"
#include "support/scripted_http_server.h"

#include <QNetworkAccessManager>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::kds;
using namespace tabrune::test;
using json = nlohmann::ordered_json;

namespace {

// A loopback port that nothing listens on.
using test::closedPort;

// Sends the same order to four addresses in turn, three that answer with different statuses and
// one where nobody listens. A 201 is a success in HTTP terms but does not count as taken here.
TEST(KdsDisplayPortTest, EachDisplayGetsTheOrderAndOnlyA200CountsAsTaken)
{
    ManualClock clock;
    clock.install();
    ScriptedHttpServer display;
    display.on("POST", "/receive-data", ScriptedResponse::json(200, R"({"status":"success"})"));
    ScriptedHttpServer refusing;
    refusing.on("POST", "/receive-data", ScriptedResponse::json(201, "{}"));
    ScriptedHttpServer broken;
    broken.on("POST", "/receive-data", ScriptedResponse::json(500, R"({"status":"error"})"));

    struct Case {
        QString address;
        int status;
    };
    // A status of 0 stands for no answer at all, which the closed port produces. The report check
    // further down relies on that address being the last entry.
    const Case cases[] = {
        {QStringLiteral("127.0.0.1:%1").arg(display.port()), 200},
        {QStringLiteral("127.0.0.1:%1").arg(refusing.port()), 201},
        {QStringLiteral("127.0.0.1:%1").arg(broken.port()), 500},
        {QStringLiteral("127.0.0.1:%1").arg(closedPort()), 0},
    };
    const ReportCapture capture;
    // The failure count is shared by the whole process, so the test compares it with its earlier
    // value instead of expecting a fixed number.
    const int failuresBefore = AppErrors::failureCount().get();
    KdsDisplayPort port;
    const json message{{"posId", "L-7"}, {"itemRequestList", json::array({{{"localItemId", "I1"}}})}};
    const cartport::KdsSendContext context{cartport::KdsLogAction::cartPay, cartport::KdsLogMessage::newItems,
                                           QStringLiteral("L-7")};
    for (const Case& c : cases) {
        // The task is held in a variable while waitUntil() lets events run; its result may be read
        // only once done() is true.
        auto sent = start(port.postToDevice(c.address, message, context));
        ASSERT_TRUE(waitUntil([&] { return sent.done(); })) << c.address.toStdString();
        EXPECT_EQ(sent.result().address, c.address);
        EXPECT_EQ(sent.result().httpStatus, c.status) << c.address.toStdString();
        EXPECT_EQ(sent.result().ok(), c.status == 200);
    }
    // Only the display that never answered is a failure staff are told of; an answer of another
    // status is the send log's and the toast's.
    QCoreApplication::processEvents();
    ASSERT_EQ(capture.reports.size(), 1);
    const QVariantMap report = capture.reports.front().toMap();
    EXPECT_EQ(report.value(QStringLiteral("reason")).toString(), QStringLiteral("KDSNetworkManager.sendJsonToDevice(%1)").arg(cases[3].address));
    EXPECT_EQ(report.value(QStringLiteral("severity")).toString(), QStringLiteral("ErrorSeverity.critical"));
    EXPECT_EQ(AppErrors::failureCount().get(), failuresBefore + 1);
    const RecordedRequest got = display.requestsTo("POST", "/receive-data").front();
    EXPECT_EQ(got.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(got.header("Accept"), QByteArray("application/json"));
    // The bytes can be compared directly because ordered_json writes keys in the order they were
    // added: "posId" first, then "itemRequestList".
    EXPECT_EQ(got.body, QByteArray(R"({"posId":"L-7","itemRequestList":[{"localItemId":"I1"}]})"));
}

TEST(KdsDisplayPortTest, ADisplayThatNeverAnswersCountsAsNotTakenAfterTheTimeOut)
{
    ManualClock clock;
    clock.install();
    ScriptedHttpServer slow;
    // The answer is due 5000 ms after the limit, so moving the clock by exactly the limit ends the
    // send before any reply is ready.
    slow.on("POST", "/receive-data", ScriptedResponse::json(200, "{}").after(KdsDisplayPort::kTimeoutMs + 5000));
    KdsDisplayPort port;
    auto sent = start(port.postToDevice(QStringLiteral("127.0.0.1:%1").arg(slow.port()), json{{"posId", "L-8"}}, {}));
    // The clock may move only once the request has arrived, so that the send is really waiting for
    // its answer when time jumps.
    ASSERT_TRUE(waitUntil([&] { return slow.count("POST", "/receive-data") == 1; }));
    clock.advance(KdsDisplayPort::kTimeoutMs);
    ASSERT_TRUE(waitUntil([&] { return sent.done(); }));
    // A display that is too slow gives the same 0 as one that cannot be reached, so callers need
    // handle only one kind of silence.
    EXPECT_EQ(sent.result().httpStatus, 0);
}

TEST(KdsDisplayPortTest, TheToastSumsUpOneSend)
{
    using R = cartport::KdsDeviceResult;
    const R ok{QStringLiteral("a"), 200};
    const R failed{QStringLiteral("b"), 500};
    const R silent{QStringLiteral("c"), 0};
    // Only results with status 200 are counted against the total: a failed, an ok and a silent
    // display give 1 of 3. When none took the order the text says so without numbers, and an empty
    // list has a message of its own.
    const std::pair<QList<R>, QString> cases[] = {
        {{}, QStringLiteral("KDS device not found")},
        {{ok}, QStringLiteral("Item send to KDS successfully")},
        {{ok, ok}, QStringLiteral("Item send to KDS successfully")},
        {{ok, failed}, QStringLiteral("Sent to 1 of 2 KDS")},
        {{failed, ok, silent}, QStringLiteral("Sent to 1 of 3 KDS")},
        {{failed, silent}, QStringLiteral("KDS send failed")},
    };
    // A missing text is turned into an empty string, which matches no expected message and so
    // fails the case.
    for (const auto& [results, text] : cases)
        EXPECT_EQ(KdsDisplayPort::sendResultText(results).value_or(QString()), text);
}

// A bare host gets the default display port, while an address with ":4100" keeps its own. The
// tests above depend on this to reach their loopback servers.
TEST(KdsDisplayPortTest, DisplayAddressesTakeTheDisplayPortUnlessTheyNameOne)
{
    EXPECT_EQ(KdsDisplayPort::receiveUrl(QStringLiteral("192.168.1.40")),
              QStringLiteral("http://192.168.1.40:%1/receive-data").arg(KdsDisplayPort::displayPort));
    EXPECT_EQ(KdsDisplayPort::receiveUrl(QStringLiteral("127.0.0.1:4100")), QStringLiteral("http://127.0.0.1:4100/receive-data"));
}

TEST(KdsDisplayPortTest, ADisplaysBumpReachesTheTillsKitchenDisplayPort)
{
    ManualClock clock;
    clock.install();
    till_sync::PosReceiver till;
    // The zeros leave the choice of ports to the system, so the address below has to ask kdsPort()
    // once the server has started.
    ASSERT_TRUE(till.startServer(QHostAddress::LocalHost, 0, 0));
    json bump;
    // The callback copies the message into a local variable held by reference, so it is to be read
    // only after the exchange has finished.
    till.receivedOrders.onOrderReceived = [&bump](const json& m) { bump = m; };
    QNetworkAccessManager net;
    // The item is JSON text within the JSON body, which is why its quotes are escaped. The till
    // has to accept the message in this form and answer 200.
    auto posted = start(httpExchange(net, "POST", QStringLiteral("http://127.0.0.1:%1/receive-data").arg(till.kdsPort()),
                                     {{"Content-Type", "application/json"}},
                                     R"({"orderId":"S-1","posId":"L-7","itemDetailsJson":"{\"localItemId\":\"I1\",\"bumped\":true}","tokenNumber":"12"})",
                                     5000));
    ASSERT_TRUE(waitUntil([&] { return posted.done(); }));
    EXPECT_EQ(posted.result().status, 200);
    // value() falls back to "" if the key is absent, so a message without its till id fails the
    // comparison.
    EXPECT_EQ(bump.value("posId", ""), "L-7");
    EXPECT_EQ(till.receivedOrders.orders().size(), 1u);
}

}  // namespace
