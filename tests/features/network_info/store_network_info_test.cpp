/*
 * Checks the network information tab at two levels. The first two tests fill a NetworkSnapshot by
 * hand and compare the words and tones that free functions such as printersStat and tillRows make
 * of it, with no widgets involved. The NetworkTab tests build the real StoreNetworkInfo widget
 * over a database, a printer health worker, a display watch and a till discovery service, then
 * read the result back from named child widgets. Those services refresh the tab asynchronously, so
 * the tests poll with waitUntil before they compare, and the helpers look at visible widgets
 * because rebuilt ones can linger hidden.
 */
#include "core/network/network_fixture.h"

#include "core/database/database_helper.h"
#include "core/network/network_gate.h"
#include "data/repositories/printer_health_repository.h"
#include "features/kds/kds_scan.h"
#include "features/cart/menu_list_controller.h"
#include "features/network_info/network_info_model.h"
#include "features/network_info/store_network_info.h"
#include "features/print_queue/printer_health.h"
#include "features/till_sync/till_discovery.h"
#include "support/scripted_http_server.h"
#include "support/tcp_sink.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>
#include "support/stored_printers.h"

using namespace tabrune;
using namespace tabrune::network_info;

namespace {

using records::print::PrinterHealth;
using records::print::PrinterModel;
using till_sync::NearbyTill;
using till_sync::TillRole;

// A null name leaves the model's name unset, which is a different case from the empty name used
// further down. The address goes in as a std::string because the field also takes other kinds of
// value, such as the number 9100 in the odd printer test.
PrinterModel printer(const char* id, const char* name, const QString& ip)
{
    PrinterModel p;
    p.id = QString::fromLatin1(id);
    if (name)
        p.name = QString::fromLatin1(name);
    p.defaultPrinter = false;
    p.ipAddress = ip.toStdString();
    return p;
}

// With the defaults this is a result without a duration, without failures and with the error code
// left unset, so a call names just what its case is about.
PrinterHealth health(const char* id, bool online, std::optional<qint64> duration = std::nullopt, int failures = 0,
                     const char* code = nullptr)
{
    PrinterHealth h;
    h.printerId = QString::fromLatin1(id);
    h.online = online;
    h.lastCheckedAt = 1000;
    h.lastConnectionDurationMs = duration;
    h.consecutiveFailureCount = failures;
    if (code)
        h.lastErrorCode = QString::fromLatin1(code);
    return h;
}

NearbyTill till(const char* id, const char* name, bool online, std::optional<bool> direct = std::nullopt,
                std::optional<LinkQuality> quality = std::nullopt, std::optional<qint64> latency = std::nullopt)
{
    NearbyTill t;
    t.deviceId = QString::fromLatin1(id);
    t.name = QString::fromLatin1(name);
    t.ip = QStringLiteral("192.168.1.") + QString::number(t.deviceId.size() + 20);
    t.online = online;
    t.onlineDirect = direct;
    t.linkQuality = quality;
    t.latencyMs = latency;
    return t;
}

TEST(NetworkInfoWords, ConnectionGradingsAndCards)
{
    // Server and LAN gradings, with the latency text.
    struct Grade {
        // Quality and latency are separate inputs: a row can have a latency and still show no
        // milliseconds, as the "No internet" and the dash rows do with 40 ms.
        std::optional<LinkQuality> quality;
        std::optional<qint64> ms;
        Toned shown;
    } grades[] = {
        {link_quality::forLatency(299), 299, {"Good \u00b7 299 ms", Tone::good}},
        {link_quality::forLatency(300), 300, {"A little slow \u00b7 300 ms", Tone::warn}},
        {link_quality::forLatency(999), 999, {"A little slow \u00b7 999 ms", Tone::warn}},
        {link_quality::forLatency(1000), 1000, {"Slow \u00b7 1.0 s", Tone::bad}},
        {LinkQuality::noInternet, 40, {"No internet", Tone::bad}},
        {LinkQuality::switchedOff, std::nullopt, {"Offline (switched)", Tone::neutral}},
        {std::nullopt, 40, {"\u2014", Tone::neutral}},  // a till of an older version
    };
    // The expected text is printed on a failure, since the loop alone would not tell which grading
    // broke.
    for (const Grade& g : grades)
        EXPECT_EQ(connection(g.quality, g.ms), g.shown) << g.shown.text.toStdString();
    // The LAN has tighter limits than the server: 100 ms is already a little slow here, while the
    // server grading still calls 299 ms good. The values sit on the edges, 99 against 100, and at
    // 500 where slow has begun.
    EXPECT_EQ(lanLatency(99), (Toned{"Good \u00b7 99 ms", Tone::good}));
    EXPECT_EQ(lanLatency(100), (Toned{"A little slow \u00b7 100 ms", Tone::warn}));
    EXPECT_EQ(lanLatency(500), (Toned{"Slow \u00b7 500 ms", Tone::bad}));

    // Switched Offline by hand.
    NetworkSnapshot s;
    // The same snapshot is changed step by step from here to the end of the test, so each
    // expectation depends on the fields set before it.
    s.hasGate = true;
    s.manualOnline = false;
    s.quality = LinkQuality::switchedOff;
    // A latency is present on purpose: the card must say that the till is switched off and not
    // show the 120 ms.
    s.latencyMs = 120;
    s.linkType = QStringLiteral("Wi-Fi");
    EXPECT_EQ(networkStat(s), (StatCard{"Network", "Offline (switched)", "Wi-Fi", Tone::neutral}));
    // Offline by hand means the server is not in use, so its card does not report it as
    // unreachable even though serverReachable has not been set.
    EXPECT_EQ(serverStat(s).value, "Not used (Offline)");
    EXPECT_EQ(tillRows(s).front().status, (Toned{"Offline", Tone::neutral}));
    s.autoOffline = true;  // offline only by the automatic switch: the server is still in use
    EXPECT_EQ(serverStat(s), (StatCard{"Server", "Unreachable", {}, Tone::warn}));
    s.serverReachable = true;
    EXPECT_EQ(serverStat(s).value, "Reachable");

    // Waiting to upload.
    EXPECT_EQ(waitingStat(s), (StatCard{"Waiting to upload", "\u2014", {}, Tone::good}));
    s.waitingOrders = 1;
    EXPECT_EQ(waitingStat(s), (StatCard{"Waiting to upload", "1 order", {}, Tone::warn}));
    s.waitingOrders = 0;
    EXPECT_EQ(waitingStat(s), (StatCard{"Waiting to upload", "0 orders", {}, Tone::good}));

    // Printers: two online and "Kitchen" offline, then all offline; a nameless busy one.
    s.printers = {printer("a", "Front", "10.0.0.1"), printer("b", "Bar", "10.0.0.2"), printer("c", "Kitchen", "10.0.0.3")};
    // The durations lie on either side of the LAN limit, 99 and 100 ms, so the rows below show
    // that printers are graded by the LAN limits and not by the server's.
    s.printerHealth = QHash<QString, PrinterHealth>{{"a", health("a", true, 99)},
                                                    {"b", health("b", true, 100)},
                                                    {"c", health("c", false, std::nullopt, 3, "E_CONNECT_TIMEOUT")}};
    // With some printers still online the card names the one that is offline and warns.
    EXPECT_EQ(printersStat(s), (StatCard{"Printers", "2 of 3 online", "Kitchen offline", Tone::warn}));
    const auto rows = printerRows(s);
    EXPECT_EQ(rows[0].connection, (Toned{"Good \u00b7 99 ms", Tone::good}));
    EXPECT_EQ(rows[1].connection, (Toned{"A little slow \u00b7 100 ms", Tone::warn}));
    EXPECT_EQ(rows[2].status, (Toned{"Offline", Tone::bad}));
    EXPECT_EQ(rows[2].connection, (Toned{"Offline", Tone::bad}));
    (*s.printerHealth)["a"] = health("a", false, std::nullopt, 5, "E_HOST_UNREACHABLE");
    (*s.printerHealth)["b"] = health("b", false, std::nullopt, 5, "E_HOST_UNREACHABLE");
    // With none online the card gives the number offline in place of names, and the tone goes from
    // warning to bad.
    EXPECT_EQ(printersStat(s), (StatCard{"Printers", "0 of 3 online", "3 offline", Tone::bad}));
    s.printers = {printer("x", nullptr, "10.0.0.9"), printer("y", "Y", "10.0.0.8")};
    // Printer x refused its first connection and is worded as in use, not as offline. Printer y
    // has no entry in the hash and counts as not checked yet. Neither is known to be offline, so
    // the tone stays neutral although 0 of 2 are online.
    s.printerHealth = QHash<QString, PrinterHealth>{{"x", health("x", false, std::nullopt, 1, "E_CONNECT_REFUSED")}};
    EXPECT_EQ(printersStat(s), (StatCard{"Printers", "0 of 2 online", " in use \u00b7 1 not checked yet", Tone::neutral}));
    s.checkingPrinters = true;
    EXPECT_EQ(printersStat(s).value, "Checking\u2026");
    // checkingPrinters is still true here: an empty printer list takes precedence over a running
    // check.
    s.printers.clear();
    EXPECT_EQ(printersStat(s).value, "None set up");

    // Kitchen displays: one never probed while the check runs, then failed.
    s.kdsDevices = {QStringLiteral("192.168.1.40")};
    // The display has no entry in kdsResults yet, so while the check runs the card has nothing to
    // count and says that it is checking.
    s.kdsChecking = true;
    EXPECT_EQ(kdsStat(s).value, "Checking\u2026");
    s.kdsChecking = false;
    // Results are keyed by the display's address, so this key has to match the entry in kdsDevices
    // exactly.
    s.kdsResults[QStringLiteral("192.168.1.40")] = kds::KdsCheck{false, std::nullopt};
    EXPECT_EQ(kdsStat(s), (StatCard{"KDS", "0 of 1 reachable", "192.168.1.40 not reachable", Tone::bad}));
    EXPECT_EQ(kdsRows(s).front().connection, (Toned{"Offline", Tone::bad}));
    EXPECT_EQ(kdsRows(s).front().name, "KDS 40");
}

TEST(NetworkInfoWords, TheMasterBannerAndTheTillRows)
{
    NetworkSnapshot s;
    s.deviceName = QStringLiteral("Front");
    s.serverDeviceId = QStringLiteral("me");
    s.allowsDirect = true;
    s.quality = LinkQuality::good;
    s.latencyMs = 80;
    // No master id is set at this point, and the banner says so whatever the till's own connection
    // is.
    EXPECT_EQ(masterBanner(s).title, "No Master POS assigned");
    auto rows = tillRows(s);
    ASSERT_EQ(rows.size(), 1u);  // the tab adds "No other tills found on this Wi-Fi."
    EXPECT_EQ(rows[0].role, "Till");
    EXPECT_EQ(rows[0].connection.text, "Good \u00b7 80 ms");

    // A slave whose master was not discovered: the master's row follows this till's.
    s.role = TillRole::slave;
    s.masterDeviceId = QStringLiteral("m1");
    s.masterDeviceName = QStringLiteral("Bar Till");
    NearbyTill remembered = till("m1", "Bar Till", true, true, LinkQuality::good, 30);
    // The remembered sighting is the source of the master's address and last reading while the
    // master is absent from the discovered tills.
    s.lastSeenById[QStringLiteral("m1")] = remembered;
    // Two of these three give no row of their own: "me" is this till, which already has the first
    // row, and the nameless one has an empty id. That leaves this till, the remembered master and
    // Patio, three rows.
    s.tills = {till("me", "Front", true), till("", "Nameless", true), till("t2", "Patio", true, false, std::nullopt)};
    rows = tillRows(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].name, "Bar Till");
    EXPECT_EQ(rows[1].status, (Toned{"Unreachable", Tone::warn}));
    // The old reading is still shown, but in a neutral tone: 30 ms would be good if it were
    // current, and the master is not reachable now.
    EXPECT_EQ(rows[1].connection, (Toned{"Good \u00b7 30 ms", Tone::neutral}));
    EXPECT_TRUE(rows[1].dim);
    EXPECT_EQ(rows[1].address, remembered.ip);
    // Online-direct false with online true counts as offline.
    EXPECT_EQ(rows[2].status, (Toned{"Connected \u00b7 Offline", Tone::warn}));
    EXPECT_EQ(rows[2].role, "Slave");
    EXPECT_EQ(rows[2].connection.text, "\u2014");
    EXPECT_EQ(masterBanner(s).chip, "Unreachable");

    // The master found and reachable, reporting itself online.
    s.tills.push_back(till("m1", "Bar Till", true, true, LinkQuality::littleSlow, 400));
    // This has to follow the push_back, since it takes the last till of the list as the master.
    s.masterTill = s.tills.back();
    s.masterReachable = true;
    rows = tillRows(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].role, "Master");
    EXPECT_EQ(rows[2].status, (Toned{"Connected", Tone::good}));
    const MasterBanner banner = masterBanner(s);
    EXPECT_EQ(banner.title, "Master POS: Bar Till");
    EXPECT_EQ(banner.chip, "Connected");
    EXPECT_EQ(banner.tone, Tone::good);
    // Changes the master's own record and not the entry in the list of tills; the banner goes by
    // this record.
    s.masterTill->onlineDirect = false;
    EXPECT_EQ(masterBanner(s).chip, "Connected \u00b7 Offline");

    // With nothing sent or received there is no line at all, rather than one full of zeros.
    EXPECT_EQ(sharedLine(s), "");
    s.sentToTills = 3;
    s.receivedFromTills = 2;
    s.lastSender = QStringLiteral("Bar Till");
    EXPECT_EQ(sharedLine(s), "Shared with tills: 3 sent · 2 received (last from Bar Till)");
}

// The tab in a signed-in till: real printers, displays and a discovery service on loopback.
class NetworkTab : public NetworkFixture {
protected:
    // The base fixture comes first, because the directory and the gate used here are set up
    // through it. The database has to be open before the health worker is built on it.
    void SetUp() override
    {
        NetworkFixture::SetUp();
        db = std::make_unique<DatabaseHelper>(dir.filePath(QStringLiteral("tab.db")));
        ASSERT_TRUE(QCoro::waitFor(db->database()).ok());
        gate = registerGate();
        health = std::make_unique<kitchen::PrinterHealthWorker>(*db);
        // Answers that a LAN is there whatever the machine has, so that the loopback printers are
        // checked on a computer without a network too.
        health->service().lanAvailable = []() -> QCoro::Task<bool> { co_return true; };
        till_sync::TillDiscoveryInputs inputs;
        // With no address of its own and no hosts from the sweep, discovery finds no tills by
        // itself. The tills in these tests come in through noteTill.
        inputs.ownAddress = [] { return std::optional<QString>(); };
        inputs.sweepHosts = [](const QString&) { return std::vector<LanHost>{}; };
        discovery = std::make_unique<till_sync::TillDiscoveryService>(inputs);
        // The window must be shown, since the helpers below skip widgets that are not visible, and
        // a child of a hidden window is not.
        window.resize(1280, 800);
        window.show();
    }
    // The tab goes first because it was given raw pointers to the health worker and the discovery
    // service. If a test has already deleted it, the QPointer is null and this delete does
    // nothing. The port is static and would otherwise carry over into the next test.
    void TearDown() override
    {
        delete tab;
        health.reset();
        discovery.reset();
        cart.kdsDevices.set({});
        kds::KdsScan::port = 28082;
        NetworkFixture::TearDown();
    }
    // Hands the tab plain pointers to what the fixture owns, so the tab must not outlive them. The
    // names, ids and addresses are fixed answers, which makes "Front Till" the row of this till.
    NetworkInfoSources sources()
    {
        NetworkInfoSources s;
        s.gate = gate;
        s.mode.gate = gate;
        s.discovery = discovery.get();
        s.printerHealth = health.get();
        s.kdsHealth = &kdsHealth;
        s.deviceName = [] { return QStringLiteral("Front Till"); };
        s.serverDeviceId = [] { return QStringLiteral("me"); };
        DatabaseHelper* helper = db.get();
        // The read reports a failure as a value, and this turns it into an exception carrying the
        // same message. The refresh test relies on that to see the reason in the tab's failure
        // line.
        s.printers = [helper]() -> QCoro::Task<std::vector<PrinterModel>> {
            auto read = co_await data::PrinterRepository(*helper).getPrinters();
            if (!read)
                throw std::runtime_error(read.error().message.toStdString());
            co_return *read;
        };
        s.myAddress = [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); };
        return s;
    }
    // The window is the parent, and the tab is kept in a QPointer so that a test can delete it
    // early.
    StoreNetworkInfo* open(QSize size = QSize(1280, 800))
    {
        tab = new StoreNetworkInfo(sources(), &window);
        tab->resize(size);
        tab->show();
        return tab;
    }
    QString card(const QString& title)
    {
        for (auto* frame : tab->findChildren<QFrame*>(QStringLiteral("network-stat")))
            if (frame->property("title").toString() == title && frame->isVisible()) {
                QStringList words;
                for (auto* l : frame->findChildren<QLabel*>())
                    words << l->text();
                return words.join(QLatin1Char('|'));
            }
        return {};
    }
    // Returns a list and not a single text, so a device shown twice or not at all fails the
    // comparison instead of passing on its first row.
    QStringList statusOf(const QString& device)
    {
        QStringList out;
        for (auto* row : tab->findChildren<QFrame*>(QStringLiteral("device-row")))
            if (row->property("device").toString() == device && row->isVisible())
                out << row->findChild<QWidget*>(QStringLiteral("device-status"))->findChild<QLabel*>()->text();
        return out;
    }
    // The one shown of a name (a rebuild leaves the old widgets hidden until they are deleted).
    template <class W>
    W* shown(const QString& name)
    {
        for (auto* w : tab->findChildren<W*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    int rowCount()
    {
        int n = 0;
        for (auto* row : tab->findChildren<QFrame*>(QStringLiteral("device-row")))
            n += row->isVisible() ? 1 : 0;
        return n;
    }

    std::unique_ptr<DatabaseHelper> db;
    NetworkGate* gate = nullptr;
    std::unique_ptr<kitchen::PrinterHealthWorker> health;
    // Must stay above kdsHealth, which is built from it: members are built in the order of their
    // declaration and destroyed in reverse.
    MenuListController cart;               // the cart and menu controller, as the start builds it
    kds::KdsHealth kdsHealth{cart};  // the till's watch over the displays, as the start builds it
    std::unique_ptr<till_sync::TillDiscoveryService> discovery;
    QWidget window;
    QPointer<StoreNetworkInfo> tab;
};

TEST_F(NetworkTab, ShowsLoopbackPrintersAndDisplaysWatchesWhileOpenAndARefreshThatFailsSaysWhy)
{
    // A printer answering on its port, one whose address refuses, a display answering and one
    // that is not there.
    test::TcpSink front;
    ASSERT_TRUE(front.listenOnOwnLoopback(kitchen::PrinterHealthService::kPort));
    ASSERT_TRUE(test::storePrintersAsSynced(*db,
                                   {printer("p1", "Front", front.address()), printer("p2", "Bar", QStringLiteral("127.0.0.1"))})
                    .ok());
    QCoro::waitFor(health->start());
    test::ScriptedHttpServer display;
    display.on("GET", "/kds-check", test::ScriptedResponse::json(200, R"({"status":"KDS_DEVICE"})"));
    // The display checks go to this static port, so it must point at the scripted server before
    // the tab opens and starts its watch.
    kds::KdsScan::port = display.port();
    cart.kdsDevices.set({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.3")});
    kdsHealth.results.set({});

    open();
    // Opening the tab adds one watcher to the gate, the printer health and the display watch; the
    // end of the test checks that each is given back.
    EXPECT_EQ(gate->watcherCount(), 1);
    EXPECT_EQ(health->watchers(), 1);
    EXPECT_EQ(kdsHealth.watchers(), 1);
    // Waits for the counts and not for the cards themselves: a card that still says it is checking
    // has no " of 2 " in it.
    ASSERT_TRUE(test::waitUntil([&] {
        return card("Printers").contains(QStringLiteral(" of 2 online")) && card("KDS").contains(QStringLiteral(" of 2 reachable"));
    }, 10000)) << card("Printers").toStdString() << " / " << card("KDS").toStdString();
    EXPECT_EQ(statusOf("Front"), QStringList{"Online"});
    EXPECT_EQ(card("KDS"), "KDS|1 of 2 reachable|127.0.0.3 not reachable");
    EXPECT_EQ(statusOf("KDS 1"), QStringList{"Reachable"});
    EXPECT_EQ(statusOf("KDS 3"), QStringList{"Not reachable"});
    EXPECT_EQ(statusOf("Front Till").size(), 1);  // this till
    EXPECT_NE(tab->findChild<QLabel*>(QStringLiteral("device-empty")), nullptr);  // no other tills

    // A till appears on the LAN: the tab follows by itself.
    discovery->noteTill(till("t2", "Patio", true, true, LinkQuality::good, 12));
    ASSERT_TRUE(test::waitUntil([&] { return statusOf("Patio") == QStringList{"Online"}; }));

    // Refresh with the printer table gone: it says why, the printers shown stay, and the tab
    // can refresh again.
    ASSERT_TRUE(QCoro::waitFor(db->execute(QStringLiteral("DROP TABLE PrinterTable"), {})).ok());
    auto* button = shown<QPushButton>(QStringLiteral("network-refresh"));
    ASSERT_NE(button, nullptr);
    button->click();
    // Checked right after the click without running events: the refresh must mark itself as
    // running before it first waits, or a second click could start another.
    EXPECT_TRUE(tab->refreshing());
    // While it runs the button is disabled and shows a small progress circle instead of its icon.
    QPushButton* running = nullptr;
    // Finds the button by its progress circle, as an older button of the same name may still
    // exist. isHidden asks whether the widget itself was hidden, not whether it is on the screen.
    for (auto* b : tab->findChildren<QPushButton*>(QStringLiteral("network-refresh")))
        if (!b->isHidden() && b->findChild<QWidget*>(QStringLiteral("network-refresh-progress")))
            running = b;
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(running->isEnabled());
    EXPECT_TRUE(running->icon().isNull());
    EXPECT_EQ(running->text(), QStringLiteral("Refresh"));
    QCoro::waitFor(tab->refresh());  // a second request while one runs is ignored
    ASSERT_TRUE(test::waitUntil([&] { return !tab->refreshing(); }, 15000));
    EXPECT_TRUE(tab->refreshFailure().startsWith(QStringLiteral("Refresh could not check ")));
    // Looks for the printers' part anywhere in the message, which leaves room for other parts that
    // could not be checked.
    EXPECT_TRUE(tab->refreshFailure().contains(QStringLiteral("the printers: "))) << tab->refreshFailure().toStdString();
    // The label and the button are looked up again in each round, because a rebuild can replace
    // them between two polls.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* line = shown<QLabel>(QStringLiteral("network-refresh-failure"));
        auto* again = shown<QPushButton>(QStringLiteral("network-refresh"));
        return line && line->isVisible() && line->text() == tab->refreshFailure() && again && again->isEnabled();
    }));
    EXPECT_EQ(statusOf("Front").size(), 1);

    // Closing the tab ends its watching.
    delete tab;
    EXPECT_EQ(gate->watcherCount(), 0);
    EXPECT_EQ(health->watchers(), 0);
    EXPECT_EQ(kdsHealth.watchers(), 0);
}

TEST_F(NetworkTab, FiftyTillsOddPrintersAndANarrowScreenShowWhatTheyCan)
{
    for (int i = 0; i < 50; ++i) {
        // Every second till is online and every third has a slow link, while the latency of -5 is
        // a value no real measurement gives. The empty id and name are filled in below.
        NearbyTill t = till("", "", i % 2 == 0, std::nullopt, i % 3 == 0 ? std::optional(LinkQuality::slow) : std::nullopt, -5);
        // Each till needs an id of its own: one with an empty id gets no row, as the row test
        // above shows.
        t.deviceId = QStringLiteral("till-%1").arg(i);
        t.name = i == 7 ? QString(400, QLatin1Char('W')) : QStringLiteral("Till %1").arg(i);
        t.ip = QStringLiteral("10.0.%1.%2").arg(i / 200).arg(i % 200 + 1);
        discovery->noteTill(t);
    }
    PrinterModel odd;
    odd.id = QStringLiteral("odd");
    odd.name = QStringLiteral("");
    odd.ipAddress = 9100;  // a number where an address belongs, and an empty name
    ASSERT_TRUE(test::storePrintersAsSynced(*db, {odd}).ok());
    open(QSize(400, 860));
    // Fifty rows take a few seconds to build on a busy machine.
    ASSERT_TRUE(test::waitUntil([&] { return rowCount() == 52; }, 30000)) << rowCount();
    EXPECT_EQ(statusOf("Till 0"), QStringList{"Online"});
    EXPECT_EQ(statusOf("Till 1"), QStringList{"Offline"});
    // Below 720 wide the cards stand one above the other.
    QList<QFrame*> cards;
    for (auto* f : tab->findChildren<QFrame*>(QStringLiteral("network-stat")))
        if (f->isVisible())
            cards << f;
    ASSERT_EQ(cards.size(), 5);
    // Both positions are mapped to the tab, since a widget's own position is relative to its
    // direct parent.
    EXPECT_LT(cards[0]->mapTo(tab, QPoint()).y(), cards[1]->mapTo(tab, QPoint()).y());
    EXPECT_EQ(cards[0]->mapTo(tab, QPoint()).x(), cards[1]->mapTo(tab, QPoint()).x());
    // The device table keeps its columns and scrolls sideways: squeezed into the phone's width
    // its type chips read "TIL" and "PRI".
    int chips = 0;
    for (auto* chip : tab->findChildren<QLabel*>(QStringLiteral("type-chip")))
        if (chip->isVisibleTo(tab)) {
            ++chips;
            // A chip must have at least the width its text takes in its own font, or letters are
            // cut off.
            EXPECT_GE(chip->contentsRect().width(), chip->fontMetrics().horizontalAdvance(chip->text())) << chip->text().toStdString();
        }
    // Without this the loop above would also pass with no chip found.
    EXPECT_GT(chips, 0);
    // At 720 they stand side by side.
    tab->resize(720, 800);
    // The layout follows the resize later, and the cards may be rebuilt, so they are collected
    // afresh in each round.
    ASSERT_TRUE(test::waitUntil([&] {
        QList<QFrame*> now;
        for (auto* f : tab->findChildren<QFrame*>(QStringLiteral("network-stat")))
            if (f->isVisible())
                now << f;
        return now.size() == 5 && now[0]->mapTo(tab, QPoint()).y() == now[1]->mapTo(tab, QPoint()).y();
    }));
}

TEST_F(NetworkTab, WithoutAGateTheTabIsEmpty)
{
    NetworkInfoSources none;
    tab = new StoreNetworkInfo(none, &window);
    tab->show();
    EXPECT_TRUE(tab->findChildren<QFrame*>(QStringLiteral("network-stat")).isEmpty());
    // The fixture's gate exists but was not handed to this tab, so it must not have gained a
    // watcher.
    EXPECT_EQ(gate->watcherCount(), 0);
}

}  // namespace
