// Two tills of one restaurant in one process on loopback: till A's real LAN server with its
// inbox, till B's sync service pushing to it and pulling from it; the master side of the
// relay against a late back office; the master gone and back.

#include "core/di/container.h"
#include "core/network/app_url.h"
#include "core/network/network_gate.h"
#include "core/network/networking_manager.h"
#include "core/json/bounded_json.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/master_relay.h"
#include "features/till_sync/pos_receiver.h"
#include "features/till_sync/till_sync_service.h"
#include "lan_fixture.h"
#include "support/report_capture.h"
#include "two_till_wiring.h"
#include "memory_store.h"
#include "support/async_helpers.h"
#include "support/scripted_http_server.h"
#include "support/tcp_sink.h"

#include <map>

using namespace tabrune;
using namespace tabrune::till_sync;
using namespace tabrune::test;
using json = nlohmann::ordered_json;

namespace {

json order(const char* id, const char* status = "Placed")
{
    return {{"localOrderId", id}, {"orderStatus", status}, {"itemRequestList", json::array({{{"itemName", "Soup"}}})}};
}

class TwoTillsTest : public LanTest, protected TwoTillWiring {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        wireTills(storeA, storeB);
    }
    void TearDown() override
    {
        MasterPos::unwatch();
        MasterPos::clear();
        resetContainer();
        linkedDiscovery.reset();
        LanTest::TearDown();
    }

    void noteTillA() { noteAsSeenByAnotherTill(*discovery, tillA); }

    MemoryStore storeA, storeB;
};

TEST_F(TwoTillsTest, AnOrderOpenedOnOneTillAppearsOnTheOther)
{
    noteTillA();  // till A reports itself offline: it gets pushes
    QStringList updated;
    QObject::connect(inboxA, &TillSyncInbox::orderUpdated, inboxA, [&](const QString& id) { updated << id; });
    storeB.put(QStringLiteral("L-100"), order("L-100"));
    auto pushed = start(serviceB->orderChanged(QStringLiteral("L-100")));
    ASSERT_TRUE(pumpUntil([&] { return pushed.done() && storeA.orders.count(QStringLiteral("L-100")); }));
    EXPECT_EQ(pushed.result(), 1);
    EXPECT_EQ(serviceB->sentToTills.get(), 1);
    EXPECT_EQ(updated, QStringList{QStringLiteral("L-100")});
    EXPECT_EQ(storeA.orders[QStringLiteral("L-100")]["itemRequestList"][0]["itemName"], "Soup");
}

TEST_F(TwoTillsTest, ATillThatDoesNotAnswerDelaysNoOtherPushAndACatchUpWaits30Seconds)
{
    // A till that accepts the connection and never answers, listed before till A.
    TcpSink dead;
    ASSERT_TRUE(dead.listen(TcpSink::Mode::Silent));
    NearbyTill deadTill;
    deadTill.ip = QStringLiteral("127.0.0.1");
    deadTill.port = dead.port();
    deadTill.deviceId = QStringLiteral("till-D");
    deadTill.name = QStringLiteral("Back Bar");
    noteAsSeenByAnotherTill(*discovery, deadTill);
    noteTillA();
    storeB.put(QStringLiteral("L-200"), order("L-200"));
    auto pushed = start(serviceB->orderChanged(QStringLiteral("L-200")));
    // Till A has it while the dead till's post still waits for its time-out.
    ASSERT_TRUE(pumpUntil([&] { return storeA.orders.count(QStringLiteral("L-200")) > 0; }));
    pumpUntil([] { return false; }, 300);  // till A's answer arrives
    EXPECT_FALSE(pushed.done());
    clock.advance(TillSyncService::kPushTimeoutMs);
    ASSERT_TRUE(pumpUntil([&] { return pushed.done(); }));
    EXPECT_EQ(pushed.result(), 1);

    auto pulled = start(serviceB->catchUpFrom(deadTill));
    ASSERT_TRUE(pumpUntil([&] { return dead.connectionCount() >= 2; }));
    clock.advance(29'999);
    pumpUntil([] { return false; }, 100);
    EXPECT_FALSE(pulled.done());
    clock.advance(1);
    ASSERT_TRUE(pumpUntil([&] { return pulled.done(); }));
    EXPECT_FALSE(pulled.result());
}

TEST_F(TwoTillsTest, CatchUpFollowsTheOtherTillsOwnSequenceAndAFinishedEntryKeepsAnUnsentPayment)
{
    storeA.put(QStringLiteral("L-1"), order("L-1"));
    storeA.put(QStringLiteral("L-2"), order("L-2"));
    // Till B's clock is far behind till A's: the cursor does not care. (One clock plays both
    // tills here: till A's server is started on it as it now stands, as a till started then.)
    clock.setNow(clock.nowMs() - 3'600'000);
    startA(tillA.port);
    auto first = start(serviceB->catchUpFrom(tillA));
    ASSERT_TRUE(pumpUntil([&] { return first.done(); }));
    EXPECT_TRUE(first.result());
    EXPECT_EQ(storeB.orders.size(), 2u);
    EXPECT_EQ(serviceB->cursorFor(QStringLiteral("till-A")), 2);

    storeA.put(QStringLiteral("L-3"), order("L-3"));
    storeB.orders.clear();
    auto second = start(serviceB->catchUpFrom(tillA));
    ASSERT_TRUE(pumpUntil([&] { return second.done(); }));
    EXPECT_EQ(storeB.orders.size(), 1u);  // only what changed after the cursor
    EXPECT_TRUE(storeB.orders.count(QStringLiteral("L-3")));

    // "Finished elsewhere": the order with a payment not yet sent stays with the finished status,
    // the other goes.
    storeB.put(QStringLiteral("L-4"), order("L-4"));
    storeB.unsentPayment.insert(QStringLiteral("L-3"));
    auto keep = start(inboxB->receiveFinished(json::array({{{"localOrderId", "L-3"}, {"status", "Delivered"}}}),
                                              QStringLiteral("A")));
    auto drop = start(inboxB->receiveFinished(json::array({{{"localOrderId", "L-4"}, {"status", "CancelByPos"}}}),
                                              QStringLiteral("A")));
    ASSERT_TRUE(pumpUntil([&] { return keep.done() && drop.done(); }));
    EXPECT_TRUE(keep.result());
    EXPECT_TRUE(drop.result());
    ASSERT_TRUE(storeB.orders.count(QStringLiteral("L-3")));
    EXPECT_EQ(storeB.orders[QStringLiteral("L-3")]["orderStatus"], "Delivered");
    EXPECT_FALSE(storeB.orders.count(QStringLiteral("L-4")));
    // A kind the inbox does not know is passed over and not counted.
    const int received = inboxB->receivedFromTills.get();
    auto unknown = start(inboxB->receive(QStringLiteral("A"), QStringLiteral("L-4"), QStringLiteral("finished"),
                                         json{{"status", "Delivered"}}));
    ASSERT_TRUE(pumpUntil([&] { return unknown.done(); }));
    EXPECT_TRUE(unknown.result());
    EXPECT_EQ(inboxB->receivedFromTills.get(), received);
}

// One raw request to till A's port, its headers signed for `signedTarget` and `signedBody` by
// whatever key material is installed, sent with `target` and `body`.
QByteArray signedRequest(const QByteArray& method, const QByteArray& signedTarget, const QByteArray& signedBody,
                         const QByteArray& target, const QByteArray& body)
{
    const qsizetype q = signedTarget.indexOf('?');
    QByteArray text = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [n, v] : TillSyncKey::requestHeaders(method, q < 0 ? signedTarget : signedTarget.left(q),
                                                           q < 0 ? QByteArray() : signedTarget.mid(q + 1), signedBody))
        text += n + ": " + v + "\r\n";
    if (!body.isEmpty())
        text += "Content-Type: application/json\r\n";
    return text + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray pushBody(const char* id)
{
    const json body{{"kind", "order"}, {"id", id}, {"from", {{"deviceId", "till-B"}, {"deviceName", "Terrace"}}},
                    {"payload", order(id)}};
    return QByteArray::fromStdString(body.dump());
}

TEST_F(TwoTillsTest, AnOutsiderWithThePublicValuesGetsNothingAndATamperedRequestIsRefused)
{
    storeA.put(QStringLiteral("L-1"), order("L-1"));
    const quint16 port = tillA.port;
    const QByteArray changes = "/pos-sync/changes?since=0";

    // An outsider on the LAN knows the brand code, the brand uuid (the brand lookup answers it
    // without a token) and the restaurant uuid ("/kds-check"), but not the back office's secret.
    const KeyMaterial pub = harbourKey();
    for (const QString& guess : {QString(), pub.brandCode + pub.brandUuid + pub.restaurantUuid}) {
        {
            KeyMaterial m = harbourKey();
            m.lanSecret = guess;
            useKeyMaterial(m);
        }
        const QByteArray readRequest = signedRequest("GET", changes, {}, changes, {});
        const QByteArray writeRequest =
            signedRequest("POST", "/pos-sync/push", pushBody("L-66"), "/pos-sync/push", pushBody("L-66"));
        // Till A (in this process) checks with its own material.
        useKeyMaterial(harbourKey());
        const QByteArray read = rawExchange(port, readRequest);
        const QByteArray write = rawExchange(port, writeRequest);
        EXPECT_EQ(statusOf(read), 403) << guess.toStdString();
        EXPECT_FALSE(read.contains("L-1"));
        EXPECT_EQ(statusOf(write), 403);
    }

    // A till that holds the secret reads the changes.
    const QByteArray genuine = rawExchange(port, signedRequest("GET", changes, {}, changes, {}));
    EXPECT_EQ(statusOf(genuine), 200);
    EXPECT_TRUE(bodyOf(genuine).contains("L-1"));

    // A genuine proof with another query or another body is refused.
    EXPECT_EQ(statusOf(rawExchange(port, signedRequest("GET", "/pos-sync/changes?since=5", {}, changes, {}))), 403);
    const QByteArray tampered = rawExchange(port, signedRequest("POST", "/pos-sync/push", pushBody("L-77"),
                                                                "/pos-sync/push", pushBody("L-78")));
    EXPECT_EQ(statusOf(tampered), 403);
    // The untouched push of the same till is taken.
    const QByteArray pushed = rawExchange(port, signedRequest("POST", "/pos-sync/push", pushBody("L-79"),
                                                              "/pos-sync/push", pushBody("L-79")));
    EXPECT_EQ(statusOf(pushed), 200);
    ASSERT_TRUE(pumpUntil([&] { return storeA.orders.count(QStringLiteral("L-79")) > 0; }));
    EXPECT_FALSE(storeA.orders.count(QStringLiteral("L-66")));
    EXPECT_FALSE(storeA.orders.count(QStringLiteral("L-77")));
    EXPECT_FALSE(storeA.orders.count(QStringLiteral("L-78")));
}

TEST_F(TwoTillsTest, TheMasterCarriesARelayedCallAnsweredLateAndExpiresOneThatWaitedTooLong)
{
    ScriptedHttpServer backOffice;
    AppUrl::baseLive = backOffice.baseUrl() + QStringLiteral("/api");
    backOffice.on("GET", "/api/pos/v1/restaurant-employee/menu",
                  ScriptedResponse::json(200, R"({"errorCode":0,"responsePacket":[]})").after(10'000));
    MasterPos::applyFromPacket({{"masterPosDeviceId", "till-A"}, {"masterPosDeviceName", "Front Counter"}});
    ASSERT_TRUE(MasterPos::isMaster());

    const json envelope{{"method", "GET"},
                        {"url", (AppUrl::baseLive + QStringLiteral("/pos/v1/restaurant-employee/menu")).toStdString()},
                        {"headers", {{"Authorization", "tok-B"}, {"brandcode", "FORGED"}}},
                        {"body", "ignored"}};
    auto first = start(MasterRelay::carry(envelope));
    auto second = start(MasterRelay::carry(envelope));
    ASSERT_TRUE(pumpUntil([&] { return backOffice.count("GET", "/api/pos/v1/restaurant-employee/menu") == 1; }));
    EXPECT_EQ(MasterRelay::queueLength().get(), 2);
    clock.advance(10'000);  // the back office answers late
    ASSERT_TRUE(pumpUntil([&] { return first.done(); }));
    ASSERT_TRUE(first.result().has_value());
    EXPECT_EQ((*first.result())["status"], 200);
    const auto sent = backOffice.requestsTo("GET", "/api/pos/v1/restaurant-employee/menu").front();
    EXPECT_EQ(sent.header("Authorization"), QByteArray("tok-B"));
    EXPECT_EQ(sent.header("brandcode"), QByteArray("HARBOUR"));  // the master's own, not the envelope's
    EXPECT_TRUE(sent.body.isEmpty());
    // The second call waited 10 s behind the first: it is carried too (its late answer is
    // timed from its arrival at the back office).
    ASSERT_TRUE(pumpUntil([&] { return backOffice.count("GET", "/api/pos/v1/restaurant-employee/menu") == 2; }));
    clock.advance(10'000);
    ASSERT_TRUE(pumpUntil([&] { return second.done(); }));
    EXPECT_TRUE(second.result().has_value());
    EXPECT_EQ(MasterRelay::queueLength().get(), 0);

    // A call that waits more than 20 s behind a slow one is answered "cannot relay".
    backOffice.on("GET", "/api/pos/v1/restaurant-employee/menu",
                  ScriptedResponse::json(200, R"({"errorCode":0})").after(22'000));
    auto slow = start(MasterRelay::carry(envelope));
    auto late = start(MasterRelay::carry(envelope));
    ASSERT_TRUE(pumpUntil([&] { return backOffice.count("GET", "/api/pos/v1/restaurant-employee/menu") == 3; }));
    clock.advance(22'000);
    ASSERT_TRUE(pumpUntil([&] { return slow.done() && late.done(); }));
    EXPECT_TRUE(slow.result().has_value());
    EXPECT_FALSE(late.result().has_value());
    EXPECT_EQ(backOffice.count("GET", "/api/pos/v1/restaurant-employee/menu"), 3);
}

TEST_F(TwoTillsTest, TheMasterForwardsABackOfficeEventThatOnlyItsSlavesTake)
{
    // Till A's LAN server belongs to a slave of "till-M"; this process sends as each sender.
    json got;
    int events = 0;
    receiverA->onMasterEvent = [&](const json& e) {
        got = e;
        ++events;
    };
    noteTillA();
    MasterPos::applyFromPacket({{"masterPosDeviceId", "till-M"}, {"masterPosDeviceName", "Bar"}});
    struct Case {
        const char* sender;
        int taken;
    };
    for (const Case c : {Case{"till-M", 1}, Case{"till-X", 0}}) {
        // The request carries its sender's id (taken when it starts); the slave then checks it.
        Session::instance().serverDeviceId = QString::fromLatin1(c.sender);
        auto forwarded = start(TillSyncService::forwardEventToTills(discovery, {{"message", "MenuUpdated"}, {"from", c.sender}}));
        Session::instance().serverDeviceId = QStringLiteral("till-A");
        ASSERT_TRUE(MasterPos::isSlave());
        ASSERT_TRUE(pumpUntil([&] { return forwarded.done(); })) << c.sender;
        EXPECT_EQ(forwarded.result(), c.taken) << c.sender;
    }
    EXPECT_EQ(events, 1);
    EXPECT_EQ(got.value("from", ""), "till-M");

    // An event the slave fails to take is answered 400 and reported under the event route.
    const ReportCapture capture;
    receiverA->onMasterEvent = [](const json&) { throw std::runtime_error("events stopped"); };
    Session::instance().serverDeviceId = QStringLiteral("till-M");
    auto refused = start(TillSyncService::forwardEventToTills(discovery, {{"message", "MenuUpdated"}}));
    Session::instance().serverDeviceId = QStringLiteral("till-A");
    ASSERT_TRUE(pumpUntil([&] { return refused.done(); }));
    EXPECT_EQ(refused.result(), 0);
    QCoreApplication::processEvents();
    QStringList reasons;
    for (const QVariant& r : capture.reports)
        reasons << r.toMap().value(QStringLiteral("reason")).toString();
    EXPECT_TRUE(reasons.contains(QStringLiteral("PosReceiver._handleMasterEvent"))) << reasons.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(reasons.contains(QStringLiteral("LanHttpServer.serve")));
}

// The master "till-M" (this process, online) passes on what the slave "till-S" pushed: an order
// and customers to every other till, accounts only to those that cannot use the back office, and
// nothing back to the till that pushed it.
TEST_F(TwoTillsTest, TheMasterPassesOnASlavesPushToTheOtherTillsOnly)
{
    ASSERT_TRUE(NetworkGate::allows());  // no gate here: this till reaches the back office
    Session::instance().serverDeviceId = QStringLiteral("till-M");
    MasterPos::applyFromPacket({{"masterPosDeviceId", "till-M"}, {"masterPosDeviceName", "Bar"}});
    ASSERT_TRUE(MasterPos::isMaster());
    // Till A shares this process's master role: its own sync service finds no till to pass on to.
    TillSyncService serviceOfA(storeA, *inboxA, nullptr);
    receiverA->tills = &serviceOfA;
    NearbyTill online = tillA;
    online.online = true;  // till A reaches the back office itself
    noteAsSeenByAnotherTill(*discovery, online);
    struct Forward {
        const char* kind;
        json payload;
        const char* sender;
    };
    const Forward forwards[] = {
        {"accounts", json::array({{{"accountId", "acc-1"}}}), "till-S"},  // not for a till that is online
        {"order", order("L-300"), "till-A"},                             // never back to its sender
        {"order", json(), "till-S"},                                     // nothing to pass on
        {"order", order("L-301"), "till-S"},
        {"customers", {{"customers", json::array()}, {"addresses", json::array()}}, "till-S"},
        {"order", order("L-399"), "till-S"},  // the last: once it is in, every earlier post is
    };
    const int before = inboxA->receivedFromTills.get();
    for (const Forward& f : forwards)
        serviceB->forwardFromTill(QString::fromLatin1(f.kind), QStringLiteral("x"), f.payload, QString::fromLatin1(f.sender));
    // Till A stores the last order before the master has read A's answer to it: wait for both.
    ASSERT_TRUE(pumpUntil([&] { return storeA.orders.count(QStringLiteral("L-399")) > 0 && serviceB->sentToTills.get() >= 3; }));
    EXPECT_EQ(inboxA->receivedFromTills.get() - before, 3) << "L-301, the customers and L-399";
    EXPECT_EQ(storeA.orders.count(QStringLiteral("L-301")), 1u);
    EXPECT_EQ(storeA.orders.count(QStringLiteral("L-300")), 0u);
    EXPECT_EQ(serviceB->sentToTills.get(), 3);
    receiverA->tills = serviceA;
}

TEST_F(TwoTillsTest, TheMasterGoneAndBack)
{
    // This process is the slave "till-B"; till A's LAN server answers as the master "till-A".
    receiverA->ownDeviceId = [] { return QStringLiteral("till-A"); };
    Session::instance().serverDeviceId = QStringLiteral("till-B");
    MasterPos::tillPort = tillA.port;
    MasterPos::applyFromPacket({{"masterPosDeviceId", "till-A"}, {"masterPosDeviceName", "Front Counter"}});
    ASSERT_TRUE(MasterPos::isSlave());
    noteTillA();
    MasterPos::watch();  // probes at once, then every 8 s
    ASSERT_TRUE(pumpUntil([] { return MasterPos::masterReachable().get(); }));
    EXPECT_TRUE(MasterPos::masterTill().has_value());

    // The master goes away: two missed probes keep it, the one 24 s after the last answer drops it.
    const quint16 port = tillA.port;
    receiverA.reset();
    for (int tick = 1; tick <= 3; ++tick) {
        const int settled = MasterPos::probesSettled();
        clock.advance(MasterPos::kProbePeriodMs);
        ASSERT_TRUE(pumpUntil([settled] { return MasterPos::probesSettled() > settled; })) << "probe " << tick;
        EXPECT_EQ(MasterPos::masterReachable().get(), tick < 3) << "probe " << tick;
    }
    EXPECT_FALSE(MasterPos::relayAvailable());

    // Back on its address: the next probe finds it.
    receiverA = std::make_unique<PosReceiver>(discovery);
    receiverA->ownDeviceId = [] { return QStringLiteral("till-A"); };
    ASSERT_TRUE(receiverA->startServer(QHostAddress::LocalHost, 0, port));
    clock.advance(MasterPos::kProbePeriodMs);
    EXPECT_TRUE(pumpUntil([] { return MasterPos::masterReachable().get(); }));
}

// The answer for background work follows what it depends on by itself: this till's Online switch
// while it has no master, what the reachable master reports of itself in the discovered list while
// it is a slave, and this till's own road again once the master is gone.
TEST_F(TwoTillsTest, WhetherBackgroundWorkMayReachTheBackOfficeFollowsTheSwitchAndTheMastersReport)
{
    // The till's gate, as the start installs it: on a slave that reaches its master, the master's road.
    auto ownGate = std::make_unique<NetworkGate>([] { return MasterPos::gateRoad(); });
    NetworkGate::install(ownGate.get());
    NetworkingManager::setRelay(std::make_shared<MasterRelay>(discovery));  // as the start installs it
    NetworkGate* gate = ownGate.get();
    MasterPos::watch();
    ASSERT_TRUE(MasterPos::canSyncRx().get());
    QCoro::waitFor(gate->setManualOnline(false));
    EXPECT_FALSE(MasterPos::canSyncRx().get()) << "the switch alone turns it";
    gate->isOpen.set(true);  // the gate opens again (no back office answers here to probe)
    EXPECT_TRUE(MasterPos::canSyncRx().get());

    // A slave whose master answers: the master's own report in the discovered list decides.
    receiverA->ownDeviceId = [] { return QStringLiteral("till-A"); };
    Session::instance().serverDeviceId = QStringLiteral("till-B");
    MasterPos::tillPort = tillA.port;
    noteTillA();
    MasterPos::applyFromPacket({{"masterPosDeviceId", "till-A"}, {"masterPosDeviceName", "Front Counter"}});
    ASSERT_TRUE(pumpUntil([] { return MasterPos::masterReachable().get(); }));
    auto tills = discovery->tills.get();
    for (NearbyTill& till : tills)
        if (till.deviceId == QStringLiteral("till-A"))
            till.online = false;
    discovery->tills.set(tills);
    EXPECT_FALSE(MasterPos::canSyncRx().get()) << "the master reports itself offline";
    // Reads then go straight to the back office, which this till still reaches itself.
    const auto roadOfARead = [] {
        std::function<QCoro::Task<bool>()> read = []() -> QCoro::Task<bool> { co_return RelayPolicy::forcedDirect(); };
        return QCoro::waitFor(MasterRelay::read<bool>(std::move(read)));
    };
    EXPECT_TRUE(MasterRelay::readsGoDirect());
    EXPECT_TRUE(roadOfARead());
    for (NearbyTill& till : tills)
        if (till.deviceId == QStringLiteral("till-A"))
            till.online = true;
    discovery->tills.set(tills);
    EXPECT_TRUE(MasterPos::canSyncRx().get());
    EXPECT_FALSE(MasterRelay::readsGoDirect());
    EXPECT_FALSE(roadOfARead()) << "through the master again";

    MasterPos::unwatch();
    NetworkGate::install(nullptr);
    NetworkingManager::setRelay(nullptr);
}

}  // namespace
