// Finding kitchen displays on loopback: the check that tells a display of this restaurant from a
// till or another restaurant's display, a sweep of the 127.0.0.* hosts that finds the fake
// display, and the reachability watch driven by the till's clock.

#include "features/kds/kds_scan.h"
#include "features/cart/menu_list_controller.h"
#include "features/till_sync/till_sync_key.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"
#include "support/scripted_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::kds;
using namespace tabrune::test;

namespace {

class KdsScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.install();
    }
    void TearDown() override
    {
        KdsScan::port = 28082;
    }
    void ownRestaurant(const QString& uuid)
    {
        RestaurentDetailModel detail;
        detail.uuid = uuid;
        cart.restaurantDetail.set(detail);
    }
    MenuListController cart;  // the cart and menu controller, as the start builds it
    // This till's address in the scans: loopback, so nothing is swept outside it.
    static std::optional<QString> loopback() { return QStringLiteral("127.0.0.1"); }
    ManualClock clock;
};

TEST_F(KdsScanTest, TheCheckTakesDisplaysOfThisRestaurantOnly)
{
    ownRestaurant(QStringLiteral("rest-1"));
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool isKds;
    };
    const Case cases[] = {
        {"display", 200, R"({"status":"KDS_DEVICE","restaurantUuid":"rest-1"})", true},
        {"display without a uuid", 200, R"({"status":"KDS_DEVICE"})", true},
        {"another till", 200, R"({"status":"KDS_DEVICE","type":"POS","restaurantUuid":"rest-1"})", false},
        {"another restaurant", 200, R"({"status":"KDS_DEVICE","restaurantUuid":"rest-2"})", false},
        {"no marker", 200, R"({"status":"OK"})", false},
        {"error", 500, R"({"status":"KDS_DEVICE"})", false},
        {"not JSON", 200, "KDS_DEVICE", false},
        {"too deep", 200, QByteArray(100, '[') + "\"KDS_DEVICE\"" + QByteArray(100, ']'), false},
    };
    for (const Case& c : cases) {
        ScriptedHttpServer host;
        host.on("GET", "/kds-check", ScriptedResponse::json(c.status, c.body));
        KdsScan::port = host.port();
        KdsScan scan(cart, &loopback);
        auto checked = start(scan.checkIfKDSDevice(QStringLiteral("127.0.0.1")));
        ASSERT_TRUE(waitUntil([&] { return checked.done(); })) << c.name;
        EXPECT_EQ(checked.result(), c.isKds) << c.name;
    }
}

TEST_F(KdsScanTest, ASweepFindsTheDisplayAndAnEmptyScanKeepsTheList)
{
    ownRestaurant(QStringLiteral("rest-1"));
    auto display = std::make_unique<ScriptedHttpServer>();
    display->on("GET", "/kds-check", ScriptedResponse::json(200, R"({"status":"KDS_DEVICE","restaurantUuid":"rest-1"})"));
    KdsScan::port = display->port();
    cart.kdsDevices.set({QStringLiteral("10.0.0.9")});
    KdsScan scan(cart, &loopback);
    auto scanned = start(scan.getLocalIP());
    // Loopback hosts refuse at once: no connection waits for its time-out.
    ASSERT_TRUE(waitUntil([&] { return scanned.done(); }, 20000));
    EXPECT_EQ(scan.localIp, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(cart.kdsDevices.get(), QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(scan.kdsDevices.get(), QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_FALSE(scan.scanning.get());

    // The display is gone: the next scan finds nothing and the list stays.
    display.reset();
    KdsScan again(cart, &loopback);
    auto rescanned = start(again.getLocalIP());
    ASSERT_TRUE(waitUntil([&] { return rescanned.done(); }, 20000));
    EXPECT_EQ(cart.kdsDevices.get(), QStringList{QStringLiteral("127.0.0.1")});
}

TEST_F(KdsScanTest, NoAddressMeansNoScan)
{
    KdsScan scan(cart, [] { return std::optional<QString>(); });
    auto scanned = start(scan.getLocalIP());
    ASSERT_TRUE(waitUntil([&] { return scanned.done(); }));
    EXPECT_EQ(scan.localIp, QStringLiteral("No IP"));
    EXPECT_EQ(scan.networkStatus, QStringLiteral("Not Connected"));
    EXPECT_TRUE(cart.kdsDevices.get().isEmpty()) << "nothing was scanned into the cart";
}

TEST_F(KdsScanTest, TheWiFiAddressAndItsNameComeFirst)
{
    // Loopback as the Wi-Fi address, so the sweep stays on this machine.
    const till_sync::LanAddress::WifiLinkSource wifi(
        [] { return std::optional(till_sync::LanAddress::WifiLink{QStringLiteral("127.0.0.1"), QStringLiteral("Kitchen WiFi")}); });
    KdsScan scan(cart);
    auto scanned = start(scan.getLocalIP());
    ASSERT_TRUE(waitUntil([&] { return scanned.done(); }, 20000));
    EXPECT_EQ(scan.localIp, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(scan.networkStatus, QStringLiteral("Connected to Kitchen WiFi"));
}

TEST_F(KdsScanTest, ReachabilityIsProbedEveryTenSecondsWhileAScreenWatches)
{
    ScriptedHttpServer up;
    up.on("GET", "/kds-check", ScriptedResponse::json(200, R"({"status":"KDS_DEVICE"})"));
    ScriptedHttpServer odd;
    odd.on("GET", "/kds-check", ScriptedResponse::json(200, R"({"status":"READY"})"));
    KdsHealth health(cart);

    // No display known: a run changes nothing.
    auto none = start(health.checkAll());
    ASSERT_TRUE(waitUntil([&] { return none.done(); }));
    EXPECT_FALSE(health.lastCheckedAt.get().has_value());
    EXPECT_FALSE(health.isChecking.get());

    // Displays named with their ports (the fakes listen on their own).
    const QString a = QStringLiteral("127.0.0.1");
    cart.kdsDevices.set({a});
    KdsScan::port = up.port();
    health.beginWatching();
    health.beginWatching();
    EXPECT_EQ(up.count("GET", "/kds-check"), 0);  // no run at once
    clock.advance(KdsHealth::kPeriodMs);
    ASSERT_TRUE(waitUntil([&] { return health.lastCheckedAt.get().has_value(); }));
    EXPECT_TRUE(health.results.get().at(a).isReachable);
    EXPECT_EQ(up.count("GET", "/kds-check"), 1);

    // The display answers without the marker: not reachable at the next tick.
    KdsScan::port = odd.port();
    const qint64 first = *health.lastCheckedAt.get();
    ASSERT_TRUE(drainPosted());
    clock.advance(KdsHealth::kPeriodMs);
    ASSERT_TRUE(waitUntil([&] { return health.lastCheckedAt.get() != first; }));
    EXPECT_FALSE(health.results.get().at(a).isReachable);

    // Two screens watched: the ticks stop only after both left; a third leave changes nothing.
    health.endWatching();
    ASSERT_TRUE(drainPosted());
    EXPECT_GT(clock.pendingTimers(), 0);
    health.endWatching();
    health.endWatching();
    EXPECT_EQ(health.watchers(), 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// The probes of one run go out together and each display's answer shows as it comes: one that
// answers at once shows reachable while a slower one before it in the list is still asked.
TEST_F(KdsScanTest, EachDisplaysAnswerShowsAsItComes)
{
    QTcpServer displays;  // both displays, answering when the test says
    ASSERT_TRUE(displays.listen(QHostAddress::AnyIPv4));
    KdsScan::port = displays.serverPort();
    const QString slow = QStringLiteral("127.0.0.1");
    const QString quick = QStringLiteral("127.0.0.2");
    cart.kdsDevices.set({slow, quick});
    KdsHealth health(cart);
    auto run = start(health.checkAll());
    std::map<QString, QTcpSocket*> asked;
    ASSERT_TRUE(waitUntil([&] {
        while (displays.hasPendingConnections()) {
            QTcpSocket* socket = displays.nextPendingConnection();
            asked[socket->localAddress().toString()] = socket;
        }
        return asked.size() == 2 && asked[slow]->bytesAvailable() > 0 && asked[quick]->bytesAvailable() > 0;
    }));
    const QByteArray body = R"({"status":"KDS_DEVICE"})";
    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
    asked[quick]->write(answer);
    ASSERT_TRUE(waitUntil([&] { return health.results.get().count(quick) == 1; }));
    EXPECT_TRUE(health.results.get().at(quick).isReachable);
    EXPECT_EQ(health.results.get().count(slow), 0u);
    EXPECT_TRUE(health.isChecking.get());
    EXPECT_FALSE(health.lastCheckedAt.get().has_value());
    asked[slow]->write(answer);
    ASSERT_TRUE(waitUntil([&] { return run.done(); }));
    EXPECT_TRUE(health.results.get().at(slow).isReachable);
    EXPECT_TRUE(health.lastCheckedAt.get().has_value());
    EXPECT_FALSE(health.isChecking.get());
}

// The start builds a new watch at each start: a run still waiting for a display when its watch
// goes ends at the answer without touching what is gone.
TEST_F(KdsScanTest, ARunOutlivesItsWatchWithoutTouchingIt)
{
    QTcpServer silent;  // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    KdsScan::port = silent.serverPort();
    cart.kdsDevices.set({QStringLiteral("127.0.0.1")});
    auto health = std::make_unique<KdsHealth>(cart);
    health->beginWatching();
    auto run = start(health->checkAll());
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    EXPECT_TRUE(health->isChecking.get());
    health.reset();
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(KdsDeviceProbe::kTimeoutMs);  // the probe's time-out, on the till's clock
        return run.done();
    }));
}

// The scan started by a screen runs on after it, maybe after the session's cart: an answer that
// comes once the cart is gone is weighed without reading it.
TEST_F(KdsScanTest, ACheckWhoseCartEndsWhileItWaitsFinishesWithoutTouchingIt)
{
    QTcpServer display;  // answers only when the test says
    ASSERT_TRUE(display.listen(QHostAddress::LocalHost));
    KdsScan::port = display.serverPort();
    auto session = std::make_unique<MenuListController>();
    RestaurentDetailModel detail;
    detail.uuid = QStringLiteral("rest-1");
    session->restaurantDetail.set(detail);
    KdsScan scan(*session, &loopback);
    auto checked = start(scan.checkIfKDSDevice(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(waitUntil([&] { return display.hasPendingConnections(); }));
    QTcpSocket* socket = display.nextPendingConnection();
    ASSERT_TRUE(waitUntil([&] { return socket->bytesAvailable() > 0; }));
    session.reset();
    const QByteArray body = R"({"status":"KDS_DEVICE","restaurantUuid":"rest-1"})";
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    ASSERT_TRUE(waitUntil([&] { return checked.done(); }));
    EXPECT_TRUE(checked.result());
}

}  // namespace
