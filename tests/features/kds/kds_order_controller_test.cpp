// The lines kitchen displays report back: kept per order in arrival order, bounded, reached
// from the till's real kitchen-display port, and shown with their reachability and count.

#include "core/di/container.h"
#include "core/network/http_exchange.h"
#include "features/kds/kds_order_controller.h"
#include "features/kds/kds_widgets.h"
#include "features/till_sync/pos_receiver.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::kds;
using namespace tabrune::test;
using json = nlohmann::ordered_json;

namespace {

// Most tests drive a KdsOrderController directly: addOrder fills three maps sharing the order id
// as key (lines, till order ids, tokens), and deleteOrder, clearAllOrders or the bounds empty them
// again. The checks read the maps back together, because an order that leaves one map must leave
// the others too. One test fills the controller through a PosReceiver instead, where follow() has
// to come before the first post. The last test needs no controller: it takes a probe result
// through state, label and colour to the indicator widget.
KdsOrderController::Line line(const char* title)
{
    KdsOrderController::Line l;
    l.title = QString::fromLatin1(title);
    return l;
}

TEST(KdsOrderControllerTest, LinesOfOneOrderStayInArrivalOrderAndAnEmptyTokenKeepsTheEarlierOne)
{
    KdsOrderController c;
    int notified = 0;
    // Only orderLines is counted, so 3 means one notification per addOrder, the repeated line
    // included, and none for registering the listener.
    c.orderLines.listen(&c, [&](const auto&) { ++notified; });
    c.addOrder(QStringLiteral("5012"), line("Soup"), QStringLiteral("L-7"), QStringLiteral("12"));
    c.addOrder(QStringLiteral("5012"), line("Soup"), QStringLiteral("L-7"), QString());  // twice: held twice
    c.addOrder(QStringLiteral("5013"), line("Pie"), QStringLiteral("L-8"), QString());
    EXPECT_EQ(notified, 3);
    ASSERT_EQ(c.orderLines.get().at(QStringLiteral("5012")).size(), 2u);
    EXPECT_EQ(c.orderTokens.get().at(QStringLiteral("5012")), QStringLiteral("12"));
    // Order 5013 came with an empty token and had no earlier one, so it gets no entry at all
    // rather than an empty one.
    EXPECT_FALSE(c.orderTokens.get().count(QStringLiteral("5013")));
    c.deleteOrder(QStringLiteral("5012"));
    EXPECT_FALSE(c.orderLines.get().count(QStringLiteral("5012")));
    EXPECT_FALSE(c.orderPosIds.get().count(QStringLiteral("5012")));
    EXPECT_FALSE(c.orderTokens.get().count(QStringLiteral("5012")));
    // Order 5013 is still held here, so the clearing has something to remove.
    c.clearAllOrders();
    EXPECT_TRUE(c.orderLines.get().empty());
    EXPECT_TRUE(c.orderPosIds.get().empty());
}

TEST(KdsOrderControllerTest, TheListIsBoundedInOrdersAndInLinesPerOrder)
{
    KdsOrderController c;
    for (std::size_t i = 0; i < KdsOrderController::kMaxOrders + 5; ++i)
        c.addOrder(QString::number(i), line("x"), QStringLiteral("L"), QStringLiteral("t"));
    EXPECT_EQ(c.orderLines.get().size(), KdsOrderController::kMaxOrders);
    EXPECT_FALSE(c.orderLines.get().count(QStringLiteral("4")));  // the first five went first
    EXPECT_TRUE(c.orderLines.get().count(QStringLiteral("5")));
    // Each order brought a token, so a token left behind by a dropped order would push this size
    // over the bound.
    EXPECT_EQ(c.orderTokens.get().size(), KdsOrderController::kMaxOrders);
    // With kMaxLinesPerOrder + 3 lines added, the three oldest go. The last index,
    // kMaxLinesPerOrder + 2, carries the title that must survive at the back.
    for (std::size_t i = 0; i < KdsOrderController::kMaxLinesPerOrder + 3; ++i)
        c.addOrder(QStringLiteral("big"), line(i == KdsOrderController::kMaxLinesPerOrder + 2 ? "last" : "x"), QStringLiteral("L"), {});
    const auto& lines = c.orderLines.get().at(QStringLiteral("big"));
    EXPECT_EQ(lines.size(), KdsOrderController::kMaxLinesPerOrder);
    EXPECT_EQ(lines.back().title.value_or(QString()), QStringLiteral("last"));
}

TEST(KdsOrderControllerTest, TheListIsBoundedInBytesAndTheNewestLineAlwaysStays)
{
    KdsOrderController c;
    // 65,536 characters take 128 KiB as UTF-16, so 150 such titles come to 18.75 MiB. The number
    // appended to each title tells which lines survived.
    const QString big(64 * 1024, QLatin1Char('t'));
    auto bigLine = [&](int n) {
        KdsOrderController::Line l;
        l.title = big + QString::number(n);
        return l;
    };
    // Many orders of one large line each: the oldest orders go.
    for (int i = 0; i < 150; ++i) {
        c.addOrder(QString::number(i), bigLine(i), QStringLiteral("L"), {});
        // Checked after each add, so the bound has to hold all along and not just at the end.
        ASSERT_LE(c.keptBytes(), KdsOrderController::kMaxBytes) << i;
    }
    EXPECT_LT(c.orderLines.get().size(), 150u);
    EXPECT_TRUE(c.orderLines.get().count(QStringLiteral("149")));
    EXPECT_FALSE(c.orderLines.get().count(QStringLiteral("0")));
    // Orders dropped for their weight must take their till order ids with them.
    EXPECT_EQ(c.orderPosIds.get().size(), c.orderLines.get().size());
    // One order of many large lines: alone over the bound, its oldest lines go.
    c.clearAllOrders();
    EXPECT_EQ(c.keptBytes(), 0u);
    // All lines share one order here, so dropping whole orders would lose the newest line as well;
    // the order has to shrink from its front.
    for (int i = 0; i < 100; ++i) {
        c.addOrder(QStringLiteral("one"), bigLine(i), QStringLiteral("L"), {});
        ASSERT_LE(c.keptBytes(), KdsOrderController::kMaxBytes) << i;
    }
    const auto& lines = c.orderLines.get().at(QStringLiteral("one"));
    EXPECT_LT(lines.size(), 100u);
    EXPECT_EQ(lines.back().title.value_or(QString()), big + QStringLiteral("99"));
    // Deleting gives its weight back.
    c.deleteOrder(QStringLiteral("one"));
    EXPECT_EQ(c.keptBytes(), 0u);
}

TEST(KdsOrderControllerTest, ADisplaysPostToTheTillReachesTheListAndAMessageWithoutALineDoesNot)
{
    ManualClock clock;
    clock.install();
    till_sync::PosReceiver till;
    // Port 0 lets the system choose free ports, which is why the URL is built from kdsPort() after
    // the start.
    ASSERT_TRUE(till.startServer(QHostAddress::LocalHost, 0, 0));
    KdsOrderController c;
    c.follow(till.receivedOrders);
    QNetworkAccessManager net;
    const QString url = QStringLiteral("http://127.0.0.1:%1/receive-data").arg(till.kdsPort());
    // The line travels as a JSON string inside the JSON body. The second body's string does not
    // parse and the third names no order, so only the first yields a line.
    const QByteArray bodies[] = {
        R"({"orderId":"S-1","posId":"L-7","itemDetailsJson":"{\"title\":\"Chowder\",\"bumped\":true}","tokenNumber":"12"})",
        R"({"orderId":"S-1","posId":"L-7","itemDetailsJson":"not a line"})",
        R"({"posId":"L-9","itemDetailsJson":"{\"title\":\"Pie\"}"})",
    };
    for (const QByteArray& body : bodies) {
        auto posted = start(httpExchange(net, "POST", url, {{"Content-Type", "application/json"}}, body, 5000));
        ASSERT_TRUE(waitUntil([&] { return posted.done(); }));
        // The answer is 200 even for the two bodies that yield no line, so the status does not
        // tell whether the list took anything.
        EXPECT_EQ(posted.result().status, 200);
    }
    ASSERT_EQ(c.orderLines.get().size(), 1u);
    const auto& lines = c.orderLines.get().at(QStringLiteral("S-1"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].title.value_or(QString()), QStringLiteral("Chowder"));
    EXPECT_TRUE(lines[0].bumped.value_or(false));
    EXPECT_EQ(c.orderPosIds.get().at(QStringLiteral("S-1")), QStringLiteral("L-7"));
    c.clearAllOrders();
    EXPECT_TRUE(c.orderLines.get().empty());
}

TEST(KdsReachabilityTest, ThreeStatesFromTheLatestProbe)
{
    // A default KdsCheck counts as not reachable, while an address missing from the map, such as
    // "never", is still being checked.
    const std::map<QString, KdsCheck> results{{QStringLiteral("a"), KdsCheck{true, 5}}, {QStringLiteral("b"), KdsCheck{}}};
    struct Case {
        const char* address;
        KdsReachability state;
        const char* label;
        QRgb color;
    };
    for (const Case& c : {Case{"a", KdsReachability::reachable, "Reachable", 0xFF2E7D32},
                          Case{"b", KdsReachability::unreachable, "Not reachable", 0xFFC62828},
                          Case{"never", KdsReachability::checking, "Checking…", 0xFF757575}}) {
        const KdsReachability r = reachabilityOf(QString::fromLatin1(c.address), results);
        EXPECT_EQ(r, c.state) << c.address;
        // The label holds an ellipsis, which Latin-1 cannot express, so it is read as UTF-8.
        EXPECT_EQ(reachabilityLabel(r), QString::fromUtf8(c.label));
        EXPECT_EQ(reachabilityColor(r).rgba(), c.color);
        KdsDeviceStatusIndicator indicator(r);
        indicator.show();
        indicator.resize(indicator.sizeHint());
        EXPECT_EQ(indicator.labelText(), QString::fromUtf8(c.label));
        indicator.resize(60, indicator.height());  // a narrow place cuts the label
        EXPECT_TRUE(indicator.labelText().endsWith(QChar(0x2026))) << c.address;
    }
}

}  // namespace
