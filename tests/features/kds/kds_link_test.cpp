// A fake kitchen display on loopback receives the order's JSON (after a failed first try) and
// sends a bump back to the till's kitchen-display port.

#include "core/network/http_exchange.h"
#include "features/kds/kds_link.h"
#include "features/till_sync/pos_receiver.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"
#include "support/scripted_http_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::kds;
using namespace tabrune::test;
using json = nlohmann::ordered_json;

namespace {

bool pumpUntil(const std::function<bool()>& done, int realMs = 5000)
{
    QDeadlineTimer deadline(realMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(KdsLinkTest, TheDisplayGetsTheOrderAndTheMarksFollowItsAnswerOnTheOrderSent)
{
    ManualClock clock;
    clock.install();
    ScriptedHttpServer display;
    display.queue("POST", "/receive-data", ScriptedResponse::json(500, R"({"status":"error"})"));
    display.on("POST", "/receive-data", ScriptedResponse::json(200, R"({"status":"success"})"));
    ScriptedHttpServer deadDisplay;
    deadDisplay.on("POST", "/receive-data", ScriptedResponse::json(503, "{}"));

    const QString a = QStringLiteral("127.0.0.1:%1").arg(display.port());
    const QString b = QStringLiteral("127.0.0.1:%1").arg(deadDisplay.port());
    std::vector<std::pair<QString, QString>> marks;
    KdsLink link(
        [](QString orderId) -> QCoro::Task<std::optional<json>> {
            co_return json{{"posId", orderId.toStdString()}, {"items", json::array({{{"localItemId", "I1"}}})}};
        },
        [a, b] { return QStringList{a, b}; },
        [&marks](QString orderId, QString address) -> QCoro::Task<> {
            marks.emplace_back(orderId, address);
            co_return;
        });

    auto sent = start(link.sendOrder(QStringLiteral("L-7")));
    // Retries wait on the till's clock: whenever a retry pause (shorter than a request's
    // time-out) is the next timer, move the clock to it. Sends run one after another, so no
    // request is in flight during a pause and no time-out is ever reached.
    while (!sent.done()) {
        ASSERT_TRUE(pumpUntil([&] {
            const qint64 due = clock.nextDueMs();
            return sent.done() || (due >= 0 && due - clock.nowMs() < KdsLink::kTimeoutMs);
        }));
        if (!sent.done())
            clock.advance(clock.nextDueMs() - clock.nowMs());
    }
    EXPECT_EQ(sent.result().delivered, QStringList{a});
    EXPECT_EQ(sent.result().failed, QStringList{b});
    EXPECT_EQ(display.count("POST", "/receive-data"), 2);
    EXPECT_EQ(deadDisplay.count("POST", "/receive-data"), KdsLink::kAttempts);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], std::make_pair(QStringLiteral("L-7"), a));
    EXPECT_TRUE(display.requests().back().body.contains("\"posId\":\"L-7\""));

    // The display bumps a line: it posts to the till's kitchen-display port.
    till_sync::PosReceiver till;
    ASSERT_TRUE(till.startServer(QHostAddress::LocalHost, 0, 0));
    json bump;
    till.receivedOrders.onOrderReceived = [&bump](const json& m) { bump = m; };
    QNetworkAccessManager net;
    auto posted = start(httpExchange(net, "POST", QStringLiteral("http://127.0.0.1:%1/receive-data").arg(till.kdsPort()),
                                     {{"Content-Type", "application/json"}},
                                     R"({"orderId":"S-1","posId":"L-7","itemDetailsJson":"{\"localItemId\":\"I1\",\"bumped\":true}","tokenNumber":"12"})",
                                     5000));
    ASSERT_TRUE(pumpUntil([&] { return posted.done(); }));
    EXPECT_EQ(posted.result().status, 200);
    EXPECT_EQ(bump.value("posId", ""), "L-7");
    EXPECT_EQ(till.receivedOrders.orders().size(), 1u);
}

}  // namespace
