// Finding the other tills on loopback: scans over a handful of 127.0.0.1 listeners that stand in
// for the subnet, misses, the heartbeat, remembered tills and single-flight scans. Every scan
// takes its hosts from the test; nothing is swept outside loopback.

#include "core/di/container.h"
#include "core/json/bounded_json.h"
#include "core/network/network_gate.h"
#include "core/settings/shared_pref.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/till_discovery.h"
#include "lan_fixture.h"
#include "support/async_helpers.h"
#include "support/scripted_http_server.h"

#include <QSettings>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

using namespace tabrune;
using namespace tabrune::till_sync;
using namespace tabrune::test;

namespace {

// A "/pos-check" answer, signed for the request's nonce unless `sign` is false.
ScriptedResponse posCheck(const RecordedRequest& request, int status, const QByteArray& body, bool sign = true)
{
    // The request's key header carries a nonce, and the answer proves itself by a proof over that
    // nonce and the exact body bytes. A request without a readable nonce gets an unsigned answer
    // even when `sign` is true.
    const QByteArray nonce = TillSyncKey::nonceOf(request.header("x-pos-key"));
    ScriptedResponse r = ScriptedResponse::json(status, body);
    if (sign && !nonce.isEmpty())
        r.headers.append({"x-pos-key", TillSyncKey::answerProof(nonce, body)});
    return r;
}

// A till on loopback whose "/pos-check" answer the test may change.
struct FakeTill {
    // `sign`, `status` and `type` are copied into the handler and stay as constructed. The id,
    // `online`, `latencyMs` and `delayMs` are read through `this` at each request, so a test can
    // change them between two checks. Because the handler holds `this`, the object has to stay
    // where it was built.
    explicit FakeTill(QString id, bool sign = true, int status = 200, QByteArray type = "POS")
        : deviceId(std::move(id))
    {
        server.handle("GET", "/pos-check", [this, sign, status, type](const RecordedRequest& r) {
            nlohmann::ordered_json body{{"type", type.toStdString()},        {"deviceId", deviceId.toStdString()},
                                        {"deviceName", "Till " + deviceId.toStdString()}, {"online", online},
                                        {"onlineDirect", online},           {"linkQuality", "good"}};
            // The key is left out of the body while no latency is set, so it is absent rather than
            // null.
            if (latencyMs)
                body["latencyMs"] = *latencyMs;
            // The proof covers the dumped bytes, so the body has to be complete before it is
            // signed. A field added afterwards would leave the proof matching another body.
            ScriptedResponse answer = posCheck(r, status, QByteArray::fromStdString(body.dump()), sign);
            answer.delayMs = delayMs;
            return std::optional(answer);
        });
    }
    LanHost host() const { return {QStringLiteral("127.0.0.1"), server.port()}; }
    int checks() const { return server.count("GET", "/pos-check"); }

    QString deviceId;
    bool online = false;
    std::optional<qint64> latencyMs;
    qint64 delayMs = 0;
    // Declared last, so it is destroyed first, while the fields its handler reads still exist.
    ScriptedHttpServer server;
};

std::vector<QString> idsOf(const std::vector<NearbyTill>& tills)
{
    std::vector<QString> ids;
    for (const NearbyTill& t : tills)
        ids.push_back(t.deviceId);
    return ids;
}

// Fixture that builds a discovery from inputs the tests steer through plain fields: `hosts` is
// what a sweep may visit, and `prefixes` gains one entry per sweep and so serves as the sweep
// counter. Time moves when a test advances `clock`, which makes beats, timeouts and write delays
// repeatable.
class TillDiscoveryTest : public LanTest {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        resetContainer();
        SharedPref::unload();
        QCoro::waitFor(SharedPref::warmUp(prefsDir.filePath(QStringLiteral("preferences.ini"))));
        build();
    }
    // A fresh discovery as the LAN's services build it (the one before goes first).
    void build()
    {
        // The explicit reset is needed because the assignment below builds its right side first.
        // Without it, the old and the new service would exist side by side for a moment.
        linked.reset();
        linked = std::make_unique<LinkedDiscovery>(inputs());
        // A plain pointer into `linked`: it dangles after `linked.reset()` until the next build().
        discovery = &linked->service;
    }
    // The discovery as the till builds it, with this test's address, hosts and master.
    TillDiscoveryInputs inputs()
    {
        TillDiscoveryInputs in;
        // The callbacks read the fixture's fields when called, so a test may set `masterId`,
        // `isMaster`, `ownAddress` or `hosts` after the service was built.
        in.masterId = [this] { return masterId; };
        in.isMaster = [this] { return isMaster; };
        in.ownAddress = [this] { return ownAddress; };
        in.sweepHosts = [this](const QString& prefix) {
            // Recorded before the hook runs, so the first sweep is pass 1. The hook in turn runs
            // before `hosts` is returned, so it can still change what this very pass will find.
            prefixes.push_back(prefix);
            if (beforePass)
                beforePass(int(prefixes.size()));
            return hosts;
        };
        return in;
    }
    void TearDown() override
    {
        // The port is static and outlives the fixture. Several tests point it at a fake till, so
        // it is put back here, or the next test would start with a port that no longer belongs to
        // anyone.
        MasterPos::tillPort = 28083;
        MasterPos::clear();
        linked.reset();
        resetContainer();
        SharedPref::unload();
        LanTest::TearDown();
    }

    void runScan()
    {
        auto t = start(discovery->scan());
        ASSERT_TRUE(pumpUntil([&] { return t.done(); }));
    }
    // One heartbeat tick of the running service, to its end.
    void tick()
    {
        // The beat starts from the clock but its probes use real loopback sockets, so advancing
        // time is not enough: the helper pumps until the beat has ended, then drains what the beat
        // posted. Checks after tick() therefore see the final state.
        clock.advance(TillDiscoveryService::kBeatPeriodMs);
        ASSERT_TRUE(pumpUntil([&] { return !discovery->beating(); }));
        ASSERT_TRUE(drainPosted());
    }
    QString savedPref() const
    {
        // Reads what was really written to the preferences, which can lag behind savedTills()
        // because writes are held back.
        return SharedPref::preferences()->value(QStringLiteral("till_sync_saved_tills")).toString();
    }

    QTemporaryDir prefsDir;
    std::unique_ptr<LinkedDiscovery> linked;
    TillDiscoveryService* discovery = nullptr;
    std::vector<LanHost> hosts;
    std::vector<QString> prefixes;
    std::function<void(int pass)> beforePass;
    std::optional<QString> ownAddress = QStringLiteral("127.0.0.77");
    QString masterId;
    bool isMaster = false;
};

// One till per reason to be turned away: no proof, a 403, a signed answer of another type, this
// till's own id, a closed port, and this till's own address with its own port. Just till-B passes
// them all.
TEST_F(TillDiscoveryTest, AScanListsOnlyGenuineTillsOfThisRestaurant)
{
    FakeTill genuine(QStringLiteral("till-B"));
    genuine.online = true;
    genuine.latencyMs = 35;
    FakeTill unsignedTill(QStringLiteral("till-U"), false);
    FakeTill otherRestaurant(QStringLiteral("till-X"), false, 403);
    FakeTill notATill(QStringLiteral("kds-1"), true, 200, "KDS");
    FakeTill itself(QStringLiteral("till-A"));  // answers with this till's own device id
    FakeTill atOwnAddress(QStringLiteral("till-O"));
    FakeTill gone(QStringLiteral("till-G"));
    gone.server.shutDown();
    ownAddress = QStringLiteral("127.0.0.1");
    MasterPos::tillPort = atOwnAddress.server.port();  // this till's own address and port
    hosts = {unsignedTill.host(), genuine.host(),  otherRestaurant.host(), notATill.host(),
             itself.host(),       gone.host(),     atOwnAddress.host()};

    runScan();

    ASSERT_EQ(idsOf(discovery->tills.get()), std::vector<QString>{QStringLiteral("till-B")});
    const NearbyTill& b = discovery->tills.get().front();
    EXPECT_EQ(b.name, QStringLiteral("Till till-B"));
    EXPECT_EQ(b.port, genuine.server.port());
    EXPECT_TRUE(b.online);
    EXPECT_EQ(b.onlineDirect, std::optional<bool>(true));
    EXPECT_EQ(b.linkQuality, std::optional<LinkQuality>(LinkQuality::good));
    EXPECT_EQ(b.latencyMs, std::optional<qint64>(35));
    EXPECT_EQ(prefixes, std::vector<QString>{QStringLiteral("127.0.0")});
    // The rejected tills were asked once too: they are turned away by what they answered. The one
    // at the own address is left out before any request, hence its zero below.
    for (const FakeTill* asked : {&genuine, &unsignedTill, &otherRestaurant, &notATill, &itself})
        EXPECT_EQ(asked->checks(), 1) << asked->deviceId.toStdString();
    EXPECT_EQ(atOwnAddress.checks(), 0);
    EXPECT_FALSE(discovery->scanning.get());
    // The clock stood still during the scan, so the time of its end can be compared exactly.
    EXPECT_EQ(discovery->lastScanAt.get(), std::optional<qint64>(clock.nowMs()));
    ASSERT_EQ(discovery->savedTills().size(), 1u);
    EXPECT_EQ(discovery->savedTills().front().deviceId, QStringLiteral("till-B"));
}

TEST_F(TillDiscoveryTest, WithoutKeyOrAddressAScanTouchesNothing)
{
    FakeTill b(QStringLiteral("till-B"));
    hosts = {b.host()};
    int scanningChanges = 0;
    QObject context;
    discovery->scanning.listen(&context, [&](const bool&) { ++scanningChanges; });

    {
        KeyMaterial m = harbourKey();
        // Changes just the login flag of a key that otherwise works, so the refused scan can be
        // put down to that flag.
        m.loggedIn = false;
        useKeyMaterial(m);
    }
    runScan();
    // The key is restored before the address is taken away, so the second scan fails for the
    // address and not again for the key.
    useKeyMaterial(harbourKey());
    ownAddress.reset();
    runScan();

    EXPECT_EQ(b.checks(), 0);
    // No prefix means the host list was not even requested. The two refusals also leave `scanning`
    // and `lastScanAt` untouched, so a refused scan does not look like one that ran and found
    // nothing.
    EXPECT_TRUE(prefixes.empty());
    EXPECT_EQ(scanningChanges, 0);
    EXPECT_FALSE(discovery->lastScanAt.get().has_value());
}

TEST_F(TillDiscoveryTest, ATillMissedByTwoScansInARowIsDropped)
{
    FakeTill b(QStringLiteral("till-B"));
    FakeTill c(QStringLiteral("till-C"));
    hosts = {b.host(), c.host()};
    runScan();
    ASSERT_EQ(discovery->tills.get().size(), 2u);

    c.server.shutDown();
    // Changed between the scans, so seeing it below proves that the record of the till that
    // answered was replaced while the missing one kept its own.
    b.online = true;
    runScan();
    // Missed once: still listed with its old record; the answering till is refreshed.
    EXPECT_EQ(idsOf(discovery->tills.get()), (std::vector<QString>{QStringLiteral("till-B"), QStringLiteral("till-C")}));
    EXPECT_TRUE(discovery->tills.get().front().online);
    EXPECT_EQ(discovery->misses(QStringLiteral("till-C")), 1);

    runScan();
    EXPECT_EQ(idsOf(discovery->tills.get()), std::vector<QString>{QStringLiteral("till-B")});
    // The count goes away with the till. If it stayed at 2, a till that came back would have used
    // up its allowance before its first new miss.
    EXPECT_EQ(discovery->misses(QStringLiteral("till-C")), 0);
    // Its address stays remembered.
    EXPECT_EQ(discovery->savedTills().size(), 2u);
}

TEST_F(TillDiscoveryTest, TheHeartbeatRefreshesTillsAndDropsOneAfterTwoMisses)
{
    FakeTill b(QStringLiteral("till-B"));
    b.latencyMs = 10;
    hosts = {b.host()};
    runScan();
    discovery->start();
    ASSERT_TRUE(discovery->started());

    // Both values change after the scan, so the list can have them from the heartbeat alone. The
    // two checks counted below are one by the scan and one by the beat.
    b.online = true;
    b.latencyMs = 42;
    tick();
    ASSERT_EQ(discovery->tills.get().size(), 1u);
    EXPECT_TRUE(discovery->tills.get().front().online);
    EXPECT_EQ(discovery->tills.get().front().latencyMs, std::optional<qint64>(42));
    EXPECT_EQ(b.checks(), 2);

    // One lost heartbeat keeps the till; the next answer clears the miss.
    b.server.shutDown();
    tick();
    EXPECT_EQ(discovery->tills.get().size(), 1u);
    EXPECT_EQ(discovery->misses(QStringLiteral("till-B")), 1);
    ASSERT_TRUE(b.server.resume());
    tick();
    // Misses count in a row, so an answer sets them back to 0. The till is then dropped after two
    // further lost beats, not after one.
    EXPECT_EQ(discovery->misses(QStringLiteral("till-B")), 0);
    EXPECT_EQ(discovery->tills.get().size(), 1u);

    b.server.shutDown();
    tick();
    tick();
    EXPECT_TRUE(discovery->tills.get().empty());

    // Closed: no more ticks.
    discovery->onClose();
    EXPECT_FALSE(discovery->started());
}

TEST_F(TillDiscoveryTest, AHeartbeatTimesOutOnTheClock)
{
    FakeTill b(QStringLiteral("till-B"));
    hosts = {b.host()};
    runScan();
    discovery->start();
    b.delayMs = 60'000;  // answers long after the probe gave up
    clock.advance(TillDiscoveryService::kBeatPeriodMs);
    // The first request was the scan's, the second is the beat's probe. Waiting for it makes sure
    // the probe is under way before the clock jumps over its timeout.
    ASSERT_TRUE(b.server.waitForRequests(2));
    ASSERT_TRUE(discovery->beating());
    clock.advance(TillDiscoveryService::kProbeTimeoutMs);
    ASSERT_TRUE(pumpUntil([&] { return !discovery->beating(); }));
    EXPECT_EQ(discovery->misses(QStringLiteral("till-B")), 1);
}

TEST_F(TillDiscoveryTest, ASecondScanJoinsTheOneRunning)
{
    FakeTill b(QStringLiteral("till-B"));
    // The answer is held on the test's clock, which does not move until the end, so the first scan
    // surely is still running when the others are asked for.
    b.delayMs = 2000;
    hosts = {b.host()};
    auto first = start(discovery->scan());
    ASSERT_TRUE(b.server.waitForRequests(1));
    auto second = start(discovery->scan());
    discovery->scanNow();
    EXPECT_TRUE(discovery->scanning.get());
    EXPECT_FALSE(first.done());
    EXPECT_FALSE(second.done());

    // The heartbeat waits for the scan.
    QCoro::waitFor(discovery->beat());
    EXPECT_EQ(b.checks(), 1);

    clock.advance(2000);
    ASSERT_TRUE(pumpUntil([&] { return first.done() && second.done(); }));
    EXPECT_EQ(b.checks(), 1);
    // Three calls for a scan made one sweep and one request, and both awaited callers finished
    // with it.
    EXPECT_EQ(prefixes.size(), 1u);
    EXPECT_EQ(discovery->tills.get().size(), 1u);
    EXPECT_FALSE(discovery->scanRunning());

    // runScan() does not advance the clock, so an answer still delayed by 2000 ms would leave it
    // waiting.
    b.delayMs = 0;
    runScan();  // a new scan after the end
    EXPECT_EQ(b.checks(), 2);
}

TEST_F(TillDiscoveryTest, ASlaveSweepsAgainOnlyWhenItsMasterWasNotFound)
{
    struct Case {
        const char* name;
        const char* masterId;
        // In the first row the master is down as well, but with no master id there is no second
        // pass and so nothing brings it up: one pass, not listed.
        bool masterUpAtFirst;
        int passes;
        bool masterListed;
    };
    const Case cases[] = {
        {"not a slave", "", false, 1, false},
        {"master answered the first pass", "till-M", true, 1, true},
        {"master came up for the second pass", "till-M", false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the tills of the case before. Clearing `prefixes` next makes the pass numbers
        // start at 1 again, which the hook relies on.
        discovery->reset();
        prefixes.clear();
        FakeTill other(QStringLiteral("till-B"));
        FakeTill master(QStringLiteral("till-M"));
        if (!c.masterUpAtFirst)
            master.server.shutDown();
        hosts = {other.host(), master.host()};
        masterId = QString::fromLatin1(c.masterId);
        // The master comes up after the first pass has missed it and before the second gets its
        // hosts, so finding it takes both passes.
        beforePass = [&master](int pass) {
            if (pass == 2)
                master.server.resume();
        };
        runScan();
        EXPECT_EQ(int(prefixes.size()), c.passes);
        EXPECT_EQ(discovery->find(QStringLiteral("till-M")).has_value(), c.masterListed);
        EXPECT_EQ(other.checks(), 1);  // an address that opened is not swept again
        // The hook refers to `master`, which ends with this round of the loop, so it must not
        // remain for a later scan.
        beforePass = nullptr;
    }
}

TEST_F(TillDiscoveryTest, GoingOfflineOrOnlineScansAndTheLongTimerScansOnlyOffline)
{
    auto ownGate = std::make_unique<NetworkGate>();  // the till's gate, as the start installs it
    // Installed before start(), so the changes made to this gate below are the ones the service
    // reacts to.
    NetworkGate::install(ownGate.get());
    NetworkGate* gate = ownGate.get();
    discovery->start();
    discovery->start();  // a second start does nothing
    EXPECT_TRUE(prefixes.empty());  // no scan at start

    gate->isOpen.set(false);
    // Waiting for the scan to end matters as much as the count: a trigger during a running scan
    // would join it and add no sweep of its own.
    ASSERT_TRUE(pumpUntil([&] { return prefixes.size() == 1 && !discovery->scanRunning(); }));
    clock.advance(TillDiscoveryService::kScanPeriodMs);
    ASSERT_TRUE(pumpUntil([&] { return prefixes.size() == 2 && !discovery->scanRunning(); }));

    gate->isOpen.set(true);
    ASSERT_TRUE(pumpUntil([&] { return prefixes.size() == 3 && !discovery->scanRunning(); }));
    clock.advance(TillDiscoveryService::kScanPeriodMs);
    // Gives a scan that was wrongly set off by the timer the chance to show up before the count is
    // compared.
    ASSERT_TRUE(drainPosted());
    EXPECT_EQ(prefixes.size(), 3u);
    // The gate is a local and goes with the test body, while the discovery lives until TearDown,
    // so the service is closed first.
    discovery->onClose();
}

TEST_F(TillDiscoveryTest, RememberedTillsAreLoadedPrunedAndRecheckedOnTheMasterOnly)
{
    FakeTill b(QStringLiteral("till-B"));
    // A remembered till is stored with its address and time but no port, so a re-check goes to the
    // common till port, which has to be the fake's.
    MasterPos::tillPort = b.server.port();
    const qint64 now = clock.nowMs();
    // One good record and three that must fall out: one a single millisecond past the keeping
    // time, one without an address, and one whose time is not a number. None of them may spoil the
    // good one.
    const nlohmann::ordered_json stored{
        {"till-B", {{"ip", "127.0.0.1"}, {"at", now - 1000}}},
        {"too-old", {{"ip", "127.0.0.1"}, {"at", now - TillDiscoveryService::kSavedKeptForMs - 1}}},
        {"no-ip", {{"at", now}}},
        {"bad-at", {{"ip", "127.0.0.1"}, {"at", "yesterday"}}},
    };
    SharedPref::preferences()->setValue(QStringLiteral("till_sync_saved_tills"), QString::fromStdString(stored.dump()));

    for (const bool isMaster : {false, true}) {
        SCOPED_TRACE(isMaster ? "master" : "slave");
        linked.reset();
        resetContainer();
        // The loop variable hides the field of the same name, and the service reads the field.
        this->isMaster = isMaster;
        build();
        discovery->start();
        // start() does not promise the loaded list at once, so the test pumps until the one good
        // record is there.
        ASSERT_TRUE(pumpUntil([&] { return discovery->savedTills().size() == 1; }));
        EXPECT_EQ(discovery->savedTills().front().deviceId, QStringLiteral("till-B"));
        // From here the count covers the coming tick alone, whatever was asked in the round
        // before.
        b.server.clearRecords();
        tick();
        // The master re-checks the saved address, then the heartbeat probes the till it found.
        EXPECT_EQ(b.checks(), isMaster ? 2 : 0);
        EXPECT_EQ(discovery->find(QStringLiteral("till-B")).has_value(), isMaster);
    }

    // Listed now: a listed till is not re-checked at its saved address, only heartbeaten.
    b.server.clearRecords();
    tick();
    EXPECT_EQ(b.checks(), 1);
}

TEST_F(TillDiscoveryTest, TheMasterRechecksAMissingSavedTillAtMostEvery30Seconds)
{
    FakeTill b(QStringLiteral("till-B"), true, 403);  // answers, but never as a till of ours
    MasterPos::tillPort = b.server.port();
    NearbyTill known;
    known.ip = QStringLiteral("127.0.0.1");
    known.port = b.server.port();
    known.deviceId = QStringLiteral("till-B");
    discovery->noteTill(known);
    // noteTill() both lists and remembers a till. Emptying the list leaves the remembered address,
    // which is the state in which a master re-checks.
    discovery->tills.set({});  // remembered, not listed
    isMaster = true;
    discovery->start();

    tick();  // probes the saved address
    EXPECT_EQ(b.checks(), 1);
    // Beats come every 8 s, so these three fall 8, 16 and 24 s after the first probe, all below 30
    // s. The next, at 32 s, is the first that may probe again.
    tick();  // 8 s later: too soon
    tick();
    tick();
    EXPECT_EQ(b.checks(), 1);
    tick();  // 32 s after the first
    EXPECT_EQ(b.checks(), 2);
}

TEST_F(TillDiscoveryTest, ASlaveThatMissesItsMasterScansAtMostEvery2MinutesAndFindsItMoved)
{
    FakeTill moved(QStringLiteral("till-M"));
    // The same device id at two ports stands for one till that moved. The discovery knows the old
    // port, and `hosts` holds the new one alone, so a scan is the way to find it.
    FakeTill oldPlace(QStringLiteral("till-M"));
    NearbyTill known;
    known.ip = QStringLiteral("127.0.0.1");
    known.port = oldPlace.server.port();
    known.deviceId = QStringLiteral("till-M");
    discovery->noteTill(known);
    oldPlace.server.shutDown();
    hosts = {moved.host()};
    MasterPos::applyFromPacket({{"masterPosDeviceId", "till-M"}, {"masterPosDeviceName", "Bar"}});
    ASSERT_TRUE(MasterPos::isSlave());

    auto probe = start(MasterPos::probeMaster());
    ASSERT_TRUE(pumpUntil([&] { return probe.done(); }));
    // The fixture's `masterId` is empty here, so a scan makes no second pass and each entry in
    // `prefixes` stands for one scan.
    EXPECT_EQ(prefixes.size(), 1u);
    EXPECT_TRUE(MasterPos::masterReachable().get());
    EXPECT_EQ(MasterPos::masterTill()->port, moved.server.port());

    // Missed again within two minutes: no second scan; after them: one.
    moved.server.shutDown();
    // The first two probes come 0 and 8 s after the scan and must not start another. The third
    // wait is a whole rescan period by itself, so it lies past the limit and brings the second
    // scan.
    for (const qint64 wait : {qint64(0), TillDiscoveryService::kBeatPeriodMs, MasterPos::kRescanEveryMs}) {
        clock.advance(wait);
        auto again = start(MasterPos::probeMaster());
        ASSERT_TRUE(pumpUntil([&] { return again.done(); }));
    }
    EXPECT_EQ(prefixes.size(), 2u);
}

TEST_F(TillDiscoveryTest, RememberingKeepsTwentyTillsWritesOnAMoveAndResetForgets)
{
    auto tillAt = [](int n, const QString& ip) {
        NearbyTill t;
        t.ip = ip;
        t.deviceId = QStringLiteral("till-%1").arg(n);
        return t;
    };
    for (int n = 1; n <= 21; ++n) {
        discovery->noteTill(tillAt(n, QStringLiteral("10.0.0.%1").arg(n)));
        // Gives each record its own time, so which one is the oldest, and goes when the 21st
        // arrives, is certain.
        clock.advance(1000);
    }
    clock.advance(TillDiscoveryService::kSaveAtMostEveryMs);  // the write due a minute after the first
    ASSERT_TRUE(drainPosted());
    ASSERT_EQ(discovery->savedTills().size(), TillDiscoveryService::kMaxSaved);
    EXPECT_EQ(discovery->savedTills().front().deviceId, QStringLiteral("till-2"));  // the oldest went
    const JsonReadResult stored = readBoundedJson(savedPref().toUtf8(), JsonLimits{});
    ASSERT_TRUE(stored && stored->is_object());
    // The held-back write saves the list as it is when it runs, not as it was when the write was
    // put off: till-21, noted 20 s after the first, is in it and till-1 is not.
    EXPECT_EQ(stored->size(), 20u);
    EXPECT_FALSE(stored->contains("till-1"));
    EXPECT_EQ((*stored)["till-21"]["ip"], "10.0.0.21");

    // The same till again within the hour: nothing written; at a new address: noted at once and
    // written a minute after the last write, once however often it moves meanwhile.
    const qint64 firstAt = discovery->savedTills().back().at;
    discovery->noteTill(tillAt(21, QStringLiteral("10.0.0.21")));
    EXPECT_EQ(discovery->savedTills().back().at, firstAt);
    // Uses up the pause since the last write, so the move to .98 is written without delay and
    // starts a new pause.
    clock.advance(TillDiscoveryService::kSaveAtMostEveryMs);
    discovery->noteTill(tillAt(21, QStringLiteral("10.0.0.98")));
    ASSERT_TRUE(drainPosted());
    EXPECT_TRUE(savedPref().contains(QStringLiteral("10.0.0.98")));
    discovery->noteTill(tillAt(21, QStringLiteral("10.0.0.97")));
    discovery->noteTill(tillAt(21, QStringLiteral("10.0.0.99")));
    ASSERT_TRUE(drainPosted());
    EXPECT_EQ(discovery->savedTills().back().ip, QStringLiteral("10.0.0.99"));
    EXPECT_TRUE(savedPref().contains(QStringLiteral("10.0.0.98")));
    // Stops 1 ms short of the full pause to pin the limit: .99 is known in memory but not yet
    // saved. The next millisecond writes it, and .97 is never seen in the preferences.
    clock.advance(TillDiscoveryService::kSaveAtMostEveryMs - 1);
    ASSERT_TRUE(drainPosted());
    EXPECT_FALSE(savedPref().contains(QStringLiteral("10.0.0.99")));
    clock.advance(1);
    ASSERT_TRUE(drainPosted());
    EXPECT_TRUE(savedPref().contains(QStringLiteral("10.0.0.99")));
    // The list holds the record once, replaced in place.
    EXPECT_EQ(discovery->tills.get().back().ip, QStringLiteral("10.0.0.99"));

    discovery->reset();
    ASSERT_TRUE(drainPosted());
    EXPECT_TRUE(discovery->tills.get().empty());
    EXPECT_TRUE(discovery->savedTills().empty());
    EXPECT_TRUE(discovery->lastSeenById.empty());
    // The key itself has to be gone, not just emptied, so that a later start finds nothing to
    // load.
    EXPECT_FALSE(SharedPref::preferences()->contains(QStringLiteral("till_sync_saved_tills")));
}

TEST_F(TillDiscoveryTest, NotingATillIgnoresItselfAndRefreshesInPlace)
{
    NearbyTill self;
    self.ip = QStringLiteral("10.0.0.5");
    self.deviceId = QStringLiteral("till-A");  // this till
    discovery->noteTill(self);
    EXPECT_TRUE(discovery->tills.get().empty());

    NearbyTill b;
    b.ip = QStringLiteral("10.0.0.6");
    b.deviceId = QStringLiteral("till-B");
    NearbyTill c = b;
    c.ip = QStringLiteral("10.0.0.7");
    c.deviceId = QStringLiteral("till-C");
    discovery->noteTill(b);
    discovery->noteTill(c);
    // Counted from here on, so the two notifications for the new tills are left out.
    int notifications = 0;
    QObject context;
    discovery->tills.listen(&context, [&](const auto&) { ++notifications; });
    b.online = true;
    discovery->noteTill(b);
    discovery->noteTill(b);  // unchanged: still a notification, at the next mark
    // The change to online was told at once and the identical repeat was put off, which makes 1
    // now and 2 once the period has passed.
    EXPECT_EQ(notifications, 1);
    clock.advance(TillDiscoveryService::kTellRenewalsEveryMs);
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(idsOf(discovery->tills.get()), (std::vector<QString>{QStringLiteral("till-B"), QStringLiteral("till-C")}));
    EXPECT_TRUE(discovery->tills.get().front().online);
    EXPECT_EQ(discovery->lastSeenById.at(QStringLiteral("till-B")).online, true);
}

TEST_F(TillDiscoveryTest, ATillThatCallsManyTimesASecondIsToldToTheListenersOnceASecondAndAChangeAtOnce)
{
    NearbyTill b;
    b.ip = QStringLiteral("10.0.0.6");
    b.deviceId = QStringLiteral("till-B");
    b.provenAtMs = 0;
    int told = 0;
    QObject context;
    discovery->tills.listen(&context, [&](const auto&) { ++told; });
    discovery->noteTill(b);  // a new till: told at once
    EXPECT_EQ(told, 1);

    // A hundred requests of that till within the second: each proof kept at once, the listeners
    // told once, at the end of the second after the last notification.
    for (qint64 at = 1; at <= 100; ++at) {
        b.provenAtMs = at;
        discovery->noteTill(b);
        clock.advance(5);
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(discovery->find(QStringLiteral("till-B"))->provenAtMs, 100);
    clock.advance(TillDiscoveryService::kTellRenewalsEveryMs - 500 - 1);
    EXPECT_EQ(told, 1);
    clock.advance(1);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(discovery->tills.get().front().provenAtMs, 100);
    clock.advance(TillDiscoveryService::kTellRenewalsEveryMs * 3);
    EXPECT_EQ(told, 2);  // nothing untold is left

    struct Case {
        const char* name;
        std::function<void(NearbyTill&)> change;
    };
    const Case changes[] = {
        {"goes offline", [](NearbyTill& t) { t.online = !t.online; }},
        {"moves", [](NearbyTill& t) { t.ip = QStringLiteral("10.0.0.9"); }},
        {"is renamed", [](NearbyTill& t) { t.name = QStringLiteral("Bar"); }},
        {"reports its latency", [](NearbyTill& t) { t.latencyMs = 40; }},
        {"reports its link", [](NearbyTill& t) { t.linkQuality = LinkQuality::good; }},
    };
    for (const Case& c : changes) {
        // A renewal just after a notification waits for the mark; a change comes at once and
        // carries it.
        for (int i = 0; i < 2; ++i) {
            b.provenAtMs = *b.provenAtMs + 1;
            discovery->noteTill(b);
        }
        const int before = told;
        // `b` keeps the changes of the earlier cases, so each case differs from the listed record
        // in its own field and the proof time alone.
        c.change(b);
        discovery->noteTill(b);
        EXPECT_EQ(told, before + 1) << c.name;
        clock.advance(TillDiscoveryService::kTellRenewalsEveryMs);
        EXPECT_EQ(told, before + 1) << c.name << ": the renewal was told with the change";
        // A till is recognised by its device id, so even the one that moved to another address
        // remains a single entry.
        EXPECT_EQ(discovery->tills.get().size(), 1u) << c.name;
    }
    // A renewal long after the last notification is told at once.
    clock.advance(TillDiscoveryService::kTellRenewalsEveryMs);
    const int before = told;
    b.provenAtMs = *b.provenAtMs + 1;
    discovery->noteTill(b);
    EXPECT_EQ(told, before + 1);
}

}  // namespace
