/*
 * Exercises NetworkGate against a scripted back office on a clock that the tests move by hand. A
 * test lets a gate finish its start-up probe, then changes the HEAD answers, the clock or the
 * published link state and reads the outcome from the gate's properties or its static questions,
 * which speak for the registered gate. Delays, time-outs and retries run on the test clock, so a
 * request has to arrive before the clock is advanced.
 */
#include "network_fixture.h"

#include "core/network/connectivity_events.h"
#include "core/network/connectivity_service.h"
#include "support/connectivity_answer.h"

using namespace tabrune;
using namespace tabrune::test;

class NetworkGateTest : public NetworkFixture {
protected:
    // Returns a gate with its first measurement behind it. The wait after init() covers a probe
    // that is still running; without it the start-up HEADs would mix with the ones a test counts.
    NetworkGate* startGate(ConnectivityService* connectivity = nullptr)
    {
        NetworkGate* g = registerGate(connectivity);
        QCoro::waitFor(g->init());
        EXPECT_TRUE(waitUntil([&] { return g->measured() && !g->probing(); }));  // the start-up probe
        return g;
    }
    // A probe adds two when the host answers and one when its first HEAD times out, so tests
    // compare this with an earlier count.
    int heads() const { return backOffice.count("HEAD", "/"); }
    // Runs one probe whose two HEADs are answered after `first` and `second` ms.
    void probeWith(NetworkGate* gate, qint64 first, qint64 second)
    {
        backOffice.answerOnce("HEAD", "/", ScriptedResponse::text(200, {}).after(first));
        backOffice.answerOnce("HEAD", "/", ScriptedResponse::text(200, {}).after(second));
        const int before = heads();
        auto probe = start(gate->probe());
        ASSERT_TRUE(backOffice.server().waitForRequests(backOffice.requests().size() + 1));
        clock.advance(first);
        ASSERT_TRUE(waitUntil([&] { return heads() == before + 2; }));
        clock.advance(second);
        ASSERT_TRUE(waitUntil([&] { return probe.done(); }));
        EXPECT_TRUE(probe.result());
    }
    // The platform's view of the link, as the start builds it (outlives the fixture's gate).
    std::unique_ptr<ConnectivityService> connectivity;
};

// With no gate registered, questions answer "allowed", measurements are unknown, and reports and
// watch calls do nothing.
TEST_F(NetworkGateTest, WithoutAGateEverythingIsAllowed)
{
    EXPECT_TRUE(NetworkGate::allows());
    EXPECT_TRUE(NetworkGate::allowsDirect());
    EXPECT_TRUE(QCoro::waitFor(NetworkGate::check()));
    EXPECT_TRUE(QCoro::waitFor(NetworkGate::checkDirect()));
    EXPECT_TRUE(QCoro::waitFor(NetworkGate::checkInternet()));
    EXPECT_FALSE(NetworkGate::currentLatencyMs().has_value());
    EXPECT_EQ(NetworkGate::currentLinkQuality(), LinkQuality::unknown);
    NetworkGate::reportSuccess();
    NetworkGate::reportFailure();
    NetworkGate::beginWatching();
    NetworkGate::endWatching();
    QCoro::waitFor(NetworkGate::refreshNow());
    const int v = QCoro::waitFor(NetworkGate::ignoringSwitch<int>([]() -> QCoro::Task<int> { co_return 7; }));
    EXPECT_EQ(v, 7);
    EXPECT_EQ(clock.pendingTimers(), 0);  // a probe in flight would hold its time-out on the clock
    EXPECT_TRUE(backOffice.requests().isEmpty());
}

TEST_F(NetworkGateTest, TheFasterOfTwoHeadsSetsTheLatencyBand)
{
    NetworkGate* gate = startGate();
    EXPECT_TRUE(gate->isOpen.get());
    struct Case {
        qint64 first, second, latency;
        LinkQuality quality;
    };
    // The bands are good below 300 ms, littleSlow from 300 to 999 and slow from 1000, judged by
    // the smaller time: 1200 and 250 give 250, so good. The last case takes 4000 + 999 = 4999 ms
    // in all, just under the 5000 ms time-out.
    const Case cases[] = {
        {100, 200, 100, LinkQuality::good},        {1200, 250, 250, LinkQuality::good},
        {299, 400, 299, LinkQuality::good},        {300, 999, 300, LinkQuality::littleSlow},
        {500, 700, 500, LinkQuality::littleSlow},  {1000, 1000, 1000, LinkQuality::slow},
        {4000, 999, 999, LinkQuality::littleSlow},
    };
    for (const auto& c : cases) {
        probeWith(gate, c.first, c.second);
        EXPECT_EQ(gate->latencyMs.get().value_or(-1), c.latency) << c.first << "/" << c.second;
        EXPECT_EQ(gate->linkQuality.get(), c.quality) << c.first << "/" << c.second;
        EXPECT_EQ(NetworkGate::currentLatencyMs().value_or(-1), c.latency);
    }
}

TEST_F(NetworkGateTest, AnyStatusIsReachableATimeOutIsNotAndRetriesBackOff)
{
    backOffice.answer("HEAD", "/", ScriptedResponse::text(503, {}));
    NetworkGate* gate = startGate();
    EXPECT_TRUE(gate->serverReachable.get());
    EXPECT_TRUE(gate->isOpen.get());

    // A stalled answer never arrives, so the time-out alone ends the probe, and after one HEAD:
    // the second is not sent.
    backOffice.answer("HEAD", "/", ScriptedResponse::stalled());
    QList<qint64> arrivals;
    QObject::connect(&backOffice.server(), &ScriptedHttpServer::requestReceived, &backOffice.server(),
                     [&](const RecordedRequest& r) {
                         if (r.method == "HEAD")
                             arrivals << clock.nowMs();
                     });
    const qint64 t0 = clock.nowMs();
    auto probe = start(gate->probe());
    ASSERT_TRUE(waitUntil([&] { return arrivals.size() == 1; }));
    // Stopping 1 ms short pins the time-out to exactly 5000 ms.
    clock.advance(4999);
    EXPECT_FALSE(probe.done());
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return probe.done(); }));
    EXPECT_FALSE(probe.result());
    EXPECT_FALSE(gate->serverReachable.get());
    EXPECT_FALSE(gate->isOpen.get());
    EXPECT_FALSE(gate->latencyMs.get().has_value());
    EXPECT_EQ(gate->linkQuality.get(), LinkQuality::noInternet);
    EXPECT_EQ(gate->lastCheckedAt.get().value_or(0), t0 + 5000);
    EXPECT_FALSE(NetworkGate::allowsDirect());

    // Each round jumps to the next due timer, which is the retry, since the minute's measurement
    // lies beyond t0 + 50000. The first probe was arrival 1, so round i waits for arrival i + 2
    // before it lets another 5000 ms run out.
    for (int i = 0; i < 3; ++i) {
        clock.advance(clock.nextDueMs() - clock.nowMs());  // the retry fires and its probe times out
        ASSERT_TRUE(waitUntil([&] { return arrivals.size() == i + 2; }));
        clock.advance(5000);
        ASSERT_TRUE(waitUntil([&] { return !gate->probing(); }));  // the timed-out probe has landed
    }
    // Retries after 5 s, then 10 s, then 20 s.
    EXPECT_EQ(arrivals, (QList<qint64>{t0, t0 + 10000, t0 + 25000, t0 + 50000}));

    // Once measured, asking about the internet answers from memory.
    EXPECT_FALSE(QCoro::waitFor(NetworkGate::checkInternet()));
    // The host answers again: the next probe (the minute's measurement, before the 40 s
    // retry) opens the gate.
    backOffice.answer("HEAD", "/", ScriptedResponse::text(200, {}));
    // The last probe timed out at t0 + 55000, so this reaches t0 + 60000, well before the retry
    // due at t0 + 95000.
    clock.advance(5000);
    ASSERT_TRUE(waitUntil([&] { return gate->isOpen.get(); }));
    EXPECT_TRUE(QCoro::waitFor(NetworkGate::checkInternet()));
}

TEST_F(NetworkGateTest, SwitchedOfflineRefusesWithoutProbingUnlessTheSwitchIsIgnored)
{
    // Both calls to /pay need a token; without one they would end with 401 and say nothing about
    // the switch.
    signIn();
    NetworkGate* gate = startGate();
    QCoro::waitFor(gate->setManualOnline(false));
    const int before = heads();
    EXPECT_FALSE(NetworkGate::allowsDirect());
    EXPECT_FALSE(NetworkGate::allows());
    EXPECT_FALSE(QCoro::waitFor(NetworkGate::checkDirect()));
    EXPECT_EQ(gate->linkQuality.get(), LinkQuality::switchedOff);
    EXPECT_FALSE(NetworkGate::currentLatencyMs().has_value());
    EXPECT_FALSE(gate->probing());
    EXPECT_EQ(heads(), before);

    // A card payment runs with the switch ignored and reaches the back office.
    backOffice.answer("POST", "/pay", BackOfficeStandIn::envelope(nlohmann::ordered_json::object(), 0, "paid"));
    bool allowedInside = false;
    const ApiResponse paid = QCoro::waitFor(NetworkGate::ignoringSwitch<ApiResponse>([&]() -> QCoro::Task<ApiResponse> {
        allowedInside = NetworkGate::allowsDirect();
        return NetworkingManager::callAPIJson(QStringLiteral("post"), url("/pay"), QStringLiteral("{}"));
    }));
    EXPECT_TRUE(allowedInside);
    EXPECT_TRUE(paid.status) << paid.message.toStdString();
    EXPECT_FALSE(NetworkGate::switchIgnored());
    // Outside the scope the switch holds again.
    EXPECT_EQ(QCoro::waitFor(NetworkingManager::callAPIJson(QStringLiteral("post"), url("/pay"), QStringLiteral("{}"))).statusCode, -2);
    EXPECT_EQ(backOffice.count("POST", "/pay"), 1);
}

TEST_F(NetworkGateTest, TheStoredSwitchIsReadAtStart)
{
    QSettings* prefs = SharedPref::preferences();
    // Stored before the gate exists, because init() reads them. Off together with the automatic
    // mark is a state in which the gate still probes, or startGate() would not see it measured.
    prefs->setValue(QStringLiteral("network_manual_online"), false);
    prefs->setValue(QStringLiteral("network_auto_switch"), true);
    prefs->setValue(QStringLiteral("network_auto_offline"), true);
    NetworkGate* gate = startGate();
    EXPECT_FALSE(gate->manualOnline.get());
    EXPECT_TRUE(gate->autoSwitch.get());
    EXPECT_TRUE(gate->autoOffline.get());
    // The host answers the start-up probe, yet the gate stays closed: turning the switch back on
    // is left to the onInternetBack hook, and none is set here.
    EXPECT_FALSE(gate->isOpen.get());
    EXPECT_NE(gate->linkQuality.get(), LinkQuality::switchedOff);  // automatic: shows the network's state

    QCoro::waitFor(gate->setManualOnline(true));  // by hand: clears the automatic mark
    EXPECT_FALSE(prefs->value(QStringLiteral("network_auto_offline")).toBool());
    EXPECT_TRUE(prefs->value(QStringLiteral("network_manual_online")).toBool());
    QCoro::waitFor(gate->setAutoSwitch(false));
    EXPECT_FALSE(prefs->value(QStringLiteral("network_auto_switch")).toBool());
}

TEST_F(NetworkGateTest, AutomaticSwitchingGoesOfflineAndComesBack)
{
    NetworkGate* gate = startGate();
    QCoro::waitFor(gate->setAutoSwitch(true));
    QList<AutoOfflineReason> lost;
    int back = 0;
    int opened = 0;
    // The gate reports the loss and the hook throws the switch. The second argument marks the
    // change as automatic, which keeps linkQuality at noInternet instead of switchedOff and lets
    // the gate go on probing. QCoro tasks start at once, so the call runs without being awaited.
    gate->onInternetLost = [&](AutoOfflineReason reason) {
        lost << reason;
        gate->setManualOnline(false, true);
    };
    gate->onInternetBack = [&] {
        ++back;
        gate->setManualOnline(true, true);
    };
    // Set after startGate(), so the opening at start-up is not counted and the one return makes it
    // 1.
    gate->onOpened = [&] { ++opened; };

    backOffice.answer("HEAD", "/", ScriptedResponse::stalled());
    auto probe = start(gate->probe());
    ASSERT_TRUE(backOffice.server().waitForRequests(backOffice.requests().size() + 1));
    clock.advance(5000);
    ASSERT_TRUE(waitUntil([&] { return !lost.isEmpty(); }));
    EXPECT_EQ(lost, QList<AutoOfflineReason>{AutoOfflineReason::noInternet});
    EXPECT_FALSE(gate->manualOnline.get());
    EXPECT_TRUE(gate->autoOffline.get());
    EXPECT_EQ(gate->linkQuality.get(), LinkQuality::noInternet);

    // The retry armed when the probe failed comes after 5 s; while automatically Offline
    // further retries come every 2 s with a 3 s time-out.
    EXPECT_EQ(clock.nextDueMs() - clock.nowMs(), 5000);
    // Counted from the loss, the retry goes out at 5 s and times out at 8 s, and the one after it,
    // at 10 s, finds the host answering.
    clock.advance(5000);
    ASSERT_TRUE(backOffice.server().waitForRequests(backOffice.requests().size() + 1));
    clock.advance(3000);  // still stalled: times out after 3 s
    ASSERT_TRUE(waitUntil([&] { return !gate->probing(); }));
    EXPECT_EQ(back, 0);
    backOffice.answer("HEAD", "/", ScriptedResponse::text(200, {}));
    clock.advance(2000);
    ASSERT_TRUE(waitUntil([&] { return back == 1; }));
    ASSERT_TRUE(waitUntil([&] { return gate->isOpen.get(); }));
    EXPECT_TRUE(gate->manualOnline.get());
    EXPECT_FALSE(gate->autoOffline.get());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(lost.size(), 1);

    // Open and staying open: no further onOpened.
    NetworkGate::reportSuccess();
    EXPECT_EQ(opened, 1);
}

TEST_F(NetworkGateTest, WithoutAutomaticSwitchingNoHookRuns)
{
    NetworkGate* gate = startGate();
    int hooks = 0;
    gate->onInternetLost = [&](AutoOfflineReason) { ++hooks; };
    gate->onInternetBack = [&] { ++hooks; };
    backOffice.answer("HEAD", "/", ScriptedResponse::stalled());
    auto probe = start(gate->probe());
    ASSERT_TRUE(backOffice.server().waitForRequests(backOffice.requests().size() + 1));
    clock.advance(5000);
    ASSERT_TRUE(waitUntil([&] { return probe.done(); }));
    // The hook would follow a pending loss notice; none is pending.
    EXPECT_FALSE(gate->internetLossPending());
    EXPECT_EQ(hooks, 0);
    EXPECT_TRUE(gate->manualOnline.get());
}

TEST_F(NetworkGateTest, LosingConnectivityClosesAtOnceRegainingProbes)
{
    connectivity = std::make_unique<ConnectivityService>();
    connectivity->init();
    NetworkGate* gate = startGate(connectivity.get());
    const int before = heads();
    ConnectivityEvents::instance().publish(QStringList{QStringLiteral("none")});
    // Read straight after publish(), with no wait: the gate closes within the call itself, where a
    // silent host would first have to time out.
    EXPECT_FALSE(gate->hasNetwork.get());
    EXPECT_FALSE(gate->isOpen.get());
    EXPECT_EQ(gate->linkQuality.get(), LinkQuality::noNetwork);
    EXPECT_EQ(gate->lostReason(), AutoOfflineReason::noNetwork);
    EXPECT_FALSE(QCoro::waitFor(NetworkGate::checkInternet()));
    EXPECT_FALSE(gate->probing());
    EXPECT_EQ(heads(), before);

    ConnectivityEvents::instance().publish(QStringList{QStringLiteral("wifi")});
    ASSERT_TRUE(waitUntil([&] { return heads() > before && gate->isOpen.get(); }));
    EXPECT_TRUE(gate->hasNetwork.get());
}

TEST_F(NetworkGateTest, WatchingScreensMeasureMoreOften)
{
    NetworkGate* gate = startGate();
    ASSERT_TRUE(waitUntil([&] { return heads() == 2; }));
    // An end without a begin leaves the count at 0; at -1 the next beginWatching() would only
    // bring it back to 0.
    NetworkGate::endWatching();
    EXPECT_EQ(gate->watcherCount(), 0);

    NetworkGate::beginWatching();
    EXPECT_EQ(gate->watcherCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return heads() == 4; }));  // probes at once
    // Two HEADs a probe: 2 after the start, 4 from the probe at once, 6 after the 10 s interval of
    // a watched gate.
    clock.advance(10000);
    ASSERT_TRUE(waitUntil([&] { return heads() == 6; }));
    NetworkGate::endWatching();
    clock.advance(10000);
    EXPECT_FALSE(gate->probing());  // a probe started by the watch would still be in flight or counted
    EXPECT_EQ(heads(), 6);
    // 60 s have now passed since the watch ended, so the ordinary measurement has come round and
    // adds its two.
    clock.advance(50000);
    ASSERT_TRUE(waitUntil([&] { return heads() == 8; }));
}

// A till whose only link is loopback: a back office on this machine is reached all the same, one
// elsewhere is not (and the gate says there is no network).
TEST_F(NetworkGateTest, ABackOfficeOnThisMachineNeedsNoLinkBesideLoopback)
{
    ConnectivityAnswer onlyLoopback(QStringList{QStringLiteral("none")});
    {
        // This gate is not told that the back office is local, so a missing link counts as no
        // network and no HEAD is sent. The inner scope destroys it before the fixture's gate is
        // registered.
        NetworkGate elsewhere;
        QCoro::waitFor(elsewhere.init());
        EXPECT_FALSE(elsewhere.hasNetwork.get());
        EXPECT_FALSE(elsewhere.isOpen.get());
    }
    EXPECT_EQ(heads(), 0);
    EXPECT_TRUE(AppUrl::apiOnThisMachine());  // the stand-in listens on 127.0.0.1
    connectivity = std::make_unique<ConnectivityService>();
    connectivity->init();
    NetworkGate* gate = registerGate(connectivity.get());
    // Must come before init(), which already judges the link and starts the first probe.
    // startGate() calls init() itself, so it cannot be used here.
    gate->setBackOfficeOnThisMachine(AppUrl::apiOnThisMachine());
    QCoro::waitFor(gate->init());
    ASSERT_TRUE(waitUntil([&] { return gate->measured() && !gate->probing(); }));
    EXPECT_TRUE(gate->hasNetwork.get());
    EXPECT_TRUE(gate->isOpen.get());
    EXPECT_GT(heads(), 0);
    EXPECT_TRUE(QCoro::waitFor(NetworkGate::checkDirect()));
    ConnectivityEvents::instance().publish(QStringList{QStringLiteral("none")});
    EXPECT_TRUE(gate->hasNetwork.get());
    EXPECT_TRUE(gate->isOpen.get());
}

TEST(AppUrlHosts, OnlyThisMachinesNamesAreLoopback)
{
    for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.8.9.10", "::1"})
        EXPECT_TRUE(AppUrl::isLoopbackHost(QString::fromLatin1(host))) << host;
    // A name that merely begins with localhost is no match, nor is the first address after the 127
    // block; private network addresses belong to other machines.
    for (const char* host : {"", "api.example.com", "10.0.0.5", "192.168.1.20", "localhost.example.com", "128.0.0.1"})
        EXPECT_FALSE(AppUrl::isLoopbackHost(QString::fromLatin1(host))) << host;
}
