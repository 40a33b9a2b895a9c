// The kitchen-display send log: what one attempt against a real loopback display writes (after
// the answer, never before), which skipped sends are worth a row, the order's identifiers, the
// purge of uploaded rows, and the pages the log screen reads.

#include "data/repositories/repository_fixtures.h"

#include "core/di/container.h"
#include "core/session/session.h"
#include "features/kds/kds_display_port.h"
#include "features/kds_log/kds_log_controller.h"
#include "features/kds_log/kds_send_log.h"
#include "features/logs/kds_log_widgets.h"
#include "features/cart/menu_list_controller.h"
#include "support/async_helpers.h"
#include "support/closed_port.h"
#include "support/manual_clock.h"
#include "support/signed_in_staff.h"
#include "support/scripted_http_server.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTcpServer>

#include <nlohmann/json.hpp>

namespace {

using namespace tabrune;
using namespace tabrune::kdslog;
using tabrune::test::ScriptedHttpServer;
using tabrune::test::ScriptedResponse;
using Json = nlohmann::ordered_json;
using tabrune::testing::await;

using test::closedPort;

// The fixture joins a test database, a manual clock, a signed-in employee and a menu controller
// around one KdsSendLog, which writes the KdsLogs table. Rows get there through a KdsDisplayPort
// posting to loopback servers, or straight through recordAttempt and recordNotSent. The early
// tests read them back with SQL; the later ones go up through page(), KdsLogController and
// KdsLogScreen. Time stands still unless a test moves the clock, so durations, ages and time-outs
// are exact. Restaurant settings and the list of displays come from the menu controller, which
// tests change between calls.
class KdsSendLogTest : public tabrune::testing::RepositoryTest {
protected:
    // The clock starts here, and tests place their rows relative to it, so each row's age is known
    // to the millisecond.
    static constexpr qint64 kStart = 1'767'260'260'000;

    void SetUp() override
    {
        // The base fixture goes first because helper(), used below to build the log, comes from
        // it.
        RepositoryTest::SetUp();
        clock.install();
        tabrune::testing::signInStaff({.employeeUuid = QStringLiteral("emp-7"), .firstName = QStringLiteral("Ana"), .lastName = QStringLiteral("Ruiz"),
                              .deviceName = QStringLiteral("Front Till"), .posDeviceId = QStringLiteral("pos-1")});
        log = std::make_unique<KdsSendLog>(helper(), nullptr);
        // The lambda reads the member when it is called. The menu is still null at this point and
        // is created on the next line, and the log sees it all the same.
        log->menu = [this] { return menu.get(); };
        menu = std::make_unique<MenuListController>();
        // This is a copy; the changes reach the controller only through the set() below.
        auto detail = menu->restaurantDetail.get();
        detail.uuid = QStringLiteral("rest-1");
        detail.kds = true;
        menu->restaurantDetail.set(detail);
        menu->kdsDevices.set({QStringLiteral("127.0.0.1")});
    }

    void TearDown() override
    {
        // The log goes before the menu because its callback hands out a pointer to it. The session
        // is one object for the whole process, so the sign-in has to be undone for the next test.
        log.reset();
        menu.reset();
        Session::instance().resetForTests();
    }

    // The default condition 1 is true for each row, so count() counts the whole table.
    qint64 count(const QString& where = QStringLiteral("1")) { return scalar(QStringLiteral("SELECT COUNT(*) FROM KdsLogs WHERE ") + where).toInt(); }

    // Expects exactly one match. A method that returns a value cannot use ASSERT, so on no match
    // it hands back an empty row, and the caller's checks fail instead of reading the front of an
    // empty list.
    DbRow only(const QString& where)
    {
        const DbRows found = rows(QStringLiteral("SELECT * FROM KdsLogs WHERE ") + where);
        EXPECT_EQ(found.size(), 1u) << where.toStdString();
        return found.empty() ? DbRow{} : found.front();
    }

    // Stores the order a log row takes its identifiers from: sno "42" and till "Front" become
    // PosOrderId "Front-42", orderId1 becomes BackendOrderId, and the token number becomes
    // TokenNo.
    void order(const QString& id, const QString& sno, const QString& till, const QString& table)
    {
        exec(QStringLiteral("INSERT INTO OrderTable (orderId, orderId1, sno, tillName, tableUuid, tokenNumber) VALUES (?, ?, ?, ?, ?, ?)"),
             {id, QStringLiteral("BO-9"), sno, till, table, QStringLiteral("T12")});
    }

    // `n` rows of one device, one a minute apart, newest last; every third not sent.
    void many(int n, qint64 startMs)
    {
        for (int i = 0; i < n; ++i) {
            const bool skipped = i % 3 == 2;
            const qint64 at = startMs + i * 60'000LL;
            // recordNotSent takes no time, so the clock must stand at the row's minute before the
            // call. After the loop it stays at the newest row's time.
            clock.setNow(at);
            if (skipped)
                await(log->recordNotSent(KdsLogAction::cartPay, KdsLogMessage::newItems, QStringLiteral("L-%1").arg(i),
                                         KdsLogReason::noKdsFound));
            else
                await(log->recordAttempt({KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, QStringLiteral("L-%1").arg(i)},
                                         QStringLiteral("10.0.0.%1").arg(1 + i % 2), 28082, Json{{"posId", i}}, at, at + 40,
                                         std::nullopt, std::nullopt, 200));
        }
    }

    test::ManualClock clock{kStart};
    std::unique_ptr<MenuListController> menu;
    std::unique_ptr<KdsSendLog> log;
};

TEST_F(KdsSendLogTest, EachAttemptAgainstTwoDisplaysIsWrittenWithWhatTheDisplayAnswered)
{
    // Stored before any send, since the rows checked below carry this order's identifiers.
    order(QStringLiteral("L-7"), QStringLiteral("42"), QStringLiteral("Front"), QStringLiteral("default"));
    ScriptedHttpServer taking;
    taking.on("POST", "/receive-data", ScriptedResponse::json(200, R"({"status":"success"})"));
    ScriptedHttpServer refusing;
    refusing.on("POST", "/receive-data", ScriptedResponse::json(500, R"({"status":"error","message":"bump queue full"})"));
    kds::KdsDisplayPort port(*log);
    // The message holds awkward input on purpose: an ingredient name in quotes, a blank one, a
    // deleted line without a quantity whose flag is the text "true", and a list entry that is a
    // bare number.
    const Json message{{"tableTitle", "Table 4"},
                       {"itemRequestList",
                        Json::array({{{"localItemId", "I1"}, {"title", "Soup"}, {"quantity", 2},
                                      {"removeItemIngredientList", Json::array({"\"Onion\"", " "})},
                                      {"itemCustomizations", Json::array({{{"customizationOptions", Json::array({{{"title", "Large"}}})}}})}},
                                     {{"localItemId", "I2"}, {"title", "Tea"}, {"deleteFlag", "true"}}, 7})}};
    const cartport::KdsSendContext context{KdsLogAction::cartPay, KdsLogMessage::newItems, QStringLiteral("L-7")};
    // One display accepts, one answers 500, and nothing listens at the third address, which gives
    // the three outcomes a row can record here.
    const QString addresses[] = {QStringLiteral("127.0.0.1:%1").arg(taking.port()), QStringLiteral("127.0.0.1:%1").arg(refusing.port()),
                                 QStringLiteral("127.0.0.1:%1").arg(closedPort())};
    for (const QString& address : addresses) {
        auto sent = test::start(port.postToDevice(address, message, context));
        ASSERT_TRUE(test::waitUntil([&] { return sent.done(); }));
    }
    // The end of a send is not taken as proof that its row is stored, so the rows are awaited on
    // their own.
    ASSERT_TRUE(test::waitUntil([&] { return count() == 3; }));

    const DbRow ok = only(QStringLiteral("KdsPort = %1").arg(taking.port()));
    EXPECT_EQ(ok.value("Status").toString(), "SENT");
    EXPECT_EQ(ok.value("KdsIp").toString(), "127.0.0.1");
    EXPECT_EQ(ok.value("HttpStatusCode").toInt(), 200);
    EXPECT_TRUE(ok.value("ErrorCode").isNull());
    EXPECT_TRUE(ok.value("ErrorMessage").isNull());
    EXPECT_EQ(ok.value("ActionType").toString(), "CART_PAY");
    EXPECT_EQ(ok.value("MessageType").toString(), "NEW_ITEMS");
    EXPECT_EQ(ok.value("PosOrderId").toString(), "Front-42");
    EXPECT_EQ(ok.value("BackendOrderId").toString(), "BO-9");
    // The order's table is "default", which is logged as no table.
    EXPECT_TRUE(ok.value("TableId").isNull());
    EXPECT_EQ(ok.value("TokenNo").toString(), "T12");
    EXPECT_EQ(ok.value("TableName").toString(), "Table 4");
    EXPECT_EQ(ok.value("RestaurantId").toString(), "rest-1");
    // This is the length of the menu's display list, one entry from SetUp, and not the three
    // addresses posted to.
    EXPECT_EQ(ok.value("KdsDevicesFound").toInt(), 1);
    EXPECT_EQ(ok.value("EmployeeName").toString(), "Ana Ruiz");
    // The list has three entries, but the bare 7 is not an item and is not counted.
    EXPECT_EQ(ok.value("ItemCount").toInt(), 2);
    const Json items = Json::parse(ok.value("Items").toString().toStdString());
    // The quotes around Onion are stripped, the blank ingredient is left out, and the chosen
    // option follows the removals.
    EXPECT_EQ(items[0]["customizations"], "No Onion, Large");
    EXPECT_EQ(items[0]["quantity"], 2);
    EXPECT_EQ(items[1]["voided"], true);
    EXPECT_EQ(items[1]["quantity"], 0);
    // The size is in UTF-8 bytes, which differs from the character count once a text goes beyond
    // ASCII.
    EXPECT_EQ(ok.value("PayloadSize").toInt(), ok.value("Payload").toString().toUtf8().size());

    const DbRow refused = only(QStringLiteral("KdsPort = %1").arg(refusing.port()));
    EXPECT_EQ(refused.value("Status").toString(), "FAILED");
    EXPECT_EQ(refused.value("ErrorCode").toString(), "HTTP_ERROR");
    EXPECT_EQ(refused.value("HttpStatusCode").toInt(), 500);
    // The display's own explanation has to survive in the row, beside the general code.
    EXPECT_TRUE(refused.value("ErrorMessage").toString().contains("bump queue full"));

    // No answer means no HTTP status. That null separates this failure from the display that
    // answered 500.
    const DbRow silent = only(QStringLiteral("Status = 'FAILED' AND HttpStatusCode IS NULL"));
    EXPECT_EQ(silent.value("ErrorCode").toString(), "CONNECTION_FAILED");
    EXPECT_FALSE(silent.value("ErrorMessage").toString().isEmpty());
}

// Lines whose item the admin keeps away from the displays leave the message before any display
// sees it. For new items they are logged once as not sent and marked handled; an update or a
// cancel drops them silently; a message of nothing but such lines is not sent at all.
TEST_F(KdsSendLogTest, LinesTheAdminKeepsAwayFromTheDisplaysAreDroppedLoggedAndMarked)
{
    // Only '1' excludes an item; '0' and an empty value both let it through.
    exec(QStringLiteral("INSERT INTO itemTable (uuid, isKDSExclude) VALUES ('drink', '1'), ('soup', '0'), ('tea', '')"));
    exec(QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, itemUuid, isKotSend) VALUES "
                        "('L-7', 'I1', 'soup', ''), ('L-7', 'I2', 'drink', ''), ('L-7', 'I3', 'tea', ''), ('L-7', 'I4', 'drink', '')"));
    auto line = [](const char* id, const char* title) { return Json{{"localItemId", id}, {"title", title}}; };
    // I4 is an excluded drink of the same order but is left out of this message, to show later
    // that marking goes by line and not by item. The bare 7 must pass through in its place.
    const Json message{{"posId", "L-7"},
                       {"itemRequestList", Json::array({line("I1", "Soup"), line("I2", "Cola"), line("I3", "Tea"), 7})}};
    kds::KdsDisplayPort port(*log);
    auto sentFlag = [this](const char* id) {
        return scalar(QStringLiteral("SELECT isKotSend FROM OrderItemTable WHERE localItemId = ?"), {QString::fromLatin1(id)}).toString();
    };

    // An update drops the line, writes nothing and marks nothing.
    const cartport::KdsSendContext update{KdsLogAction::cartPlaceOrder, KdsLogMessage::orderUpdate, QStringLiteral("L-7")};
    // The result is the message to send, or nothing when no line is left for a display.
    const auto updated = await(port.withoutKdsExcluded(message, update));
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ((*updated)["itemRequestList"], Json::array({line("I1", "Soup"), line("I3", "Tea"), 7}));
    // The same line is dropped as for new items; the message type in the context alone decides
    // that no row is written and no flag set.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(sentFlag("I2"), "");

    // New items: the same lines go, the dropped one is logged and marked; the caller's message stays whole.
    const cartport::KdsSendContext placed{KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, QStringLiteral("L-7")};
    // The first call changed neither the message nor the flags, so the same message can be
    // filtered again under the other context.
    const auto kept = await(port.withoutKdsExcluded(message, placed));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ((*kept)["itemRequestList"], Json::array({line("I1", "Soup"), line("I3", "Tea"), 7}));
    EXPECT_EQ((*kept)["posId"], "L-7");
    // The filter works on a copy: all four entries are still in the caller's message.
    EXPECT_EQ(message["itemRequestList"].size(), 4u);
    const DbRow row = only(QStringLiteral("ErrorCode = 'EXCLUDED_BY_ADMIN'"));
    EXPECT_EQ(row.value("Status").toString(), "NOT_SENT");
    EXPECT_EQ(row.value("Remarks").toString(), "Excluded by admin");
    // The row counts the dropped line only, not the whole message.
    EXPECT_EQ(row.value("ItemCount").toInt(), 1);
    EXPECT_EQ(sentFlag("I2"), "true");
    EXPECT_EQ(sentFlag("I1"), "");
    EXPECT_EQ(sentFlag("I4"), "");  // not in the message

    // Nothing but excluded lines: nothing to send. No line list, or an empty one: sent as it is.
    EXPECT_FALSE(await(port.withoutKdsExcluded(Json{{"itemRequestList", Json::array({line("I4", "Cola")})}}, placed)).has_value());
    // The line is marked handled even though the call returned nothing to send.
    EXPECT_EQ(sentFlag("I4"), "true");
    // Both messages come back unchanged, so an empty result means that exclusion removed the
    // lines, not that there were none to begin with.
    for (const Json& plain : {Json{{"posId", "L-7"}}, Json{{"itemRequestList", Json::array()}}})
        EXPECT_EQ(await(port.withoutKdsExcluded(plain, placed)), std::optional<Json>(plain));
}

TEST_F(KdsSendLogTest, ARowIsWrittenOnlyOnceTheDisplayHasAnsweredOrTimedOut)
{
    ScriptedHttpServer slow;
    // The answer is held back for 30 seconds of the manual clock, longer than the port waits, so
    // the time-out comes first.
    slow.on("POST", "/receive-data", ScriptedResponse::json(200, "{}").after(30'000));
    kds::KdsDisplayPort port(*log);
    auto sent = test::start(port.postToDevice(QStringLiteral("127.0.0.1:%1").arg(slow.port()), Json{{"posId", "L-8"}},
                                              {KdsLogAction::itemVoid, KdsLogMessage::orderUpdate, QStringLiteral("L-8")}));
    // Waiting until the request has arrived makes the next check meaningful: the send is under way
    // and still has no row.
    ASSERT_TRUE(test::waitUntil([&] { return slow.count("POST", "/receive-data") == 1; }));
    EXPECT_EQ(count(), 0);
    // The clock moves by exactly the time-out, so DurationMs below can be compared for equality.
    clock.advance(kds::KdsDisplayPort::kTimeoutMs);
    ASSERT_TRUE(test::waitUntil([&] { return sent.done() && count() == 1; }));
    const DbRow row = only(QStringLiteral("1"));
    EXPECT_EQ(row.value("ErrorCode").toString(), "TIMEOUT");
    EXPECT_TRUE(row.value("HttpStatusCode").isNull());
    EXPECT_EQ(row.value("DurationMs").toInt(), kds::KdsDisplayPort::kTimeoutMs);
}

TEST_F(KdsSendLogTest, OnlySkippedSendsWorthARowAreWritten)
{
    // Each case pairs a reason with the settings it is reported under: whether the restaurant uses
    // kitchen displays and how many are known. The same reason can be worth a row under one
    // setting and not under another.
    struct Case {
        KdsLogReason reason;
        std::optional<QString> detail;
        bool usesKds;
        int devices;
        bool written;
    };
    // Three of the eight are written: an order not found here while displays are in use, displays
    // switched off although one is known, and displays in use with none found. Routine skips, such
    // as no unprinted items or an order without items, leave no row.
    const Case cases[] = {
        {KdsLogReason::noUnprintedItems, std::nullopt, true, 1, false},
        {KdsLogReason::nothingToSend, QStringLiteral("Order has no items"), true, 1, false},
        {KdsLogReason::nothingToSend, KdsSendLog::kNotFoundHere, true, 1, true},
        {KdsLogReason::nothingToSend, KdsSendLog::kNotFoundHere, false, 1, false},
        {KdsLogReason::kdsDisabled, std::nullopt, false, 1, true},
        {KdsLogReason::kdsDisabled, std::nullopt, true, 0, false},
        {KdsLogReason::noKdsFound, std::nullopt, true, 0, true},
        {KdsLogReason::autoKotOff, std::nullopt, false, 2, false},
    };
    int expected = 0;
    for (const Case& c : cases) {
        auto detail = menu->restaurantDetail.get();
        detail.kds = c.usesKds;
        menu->restaurantDetail.set(detail);
        QStringList devices;
        for (int i = 0; i < c.devices; ++i)
            devices << QStringLiteral("10.0.0.%1").arg(i + 1);
        menu->kdsDevices.set(devices);
        await(log->recordNotSent(KdsLogAction::settlement, KdsLogMessage::newItems, QStringLiteral("L-1"), c.reason, c.detail));
        // The expected count runs along with the cases, so a wrong row shows up at the case that
        // caused it.
        expected += c.written ? 1 : 0;
        EXPECT_EQ(count(), expected) << cartport::wireOf(c.reason).toStdString();
    }
    // Without a display there is no address, port or payload, so these stay null, while the
    // duration is 0.
    const DbRow row = only(QStringLiteral("ErrorCode = 'NO_KDS_FOUND'"));
    EXPECT_EQ(row.value("Status").toString(), "NOT_SENT");
    EXPECT_TRUE(row.value("KdsIp").isNull());
    EXPECT_TRUE(row.value("KdsPort").isNull());
    EXPECT_TRUE(row.value("Payload").isNull());
    EXPECT_EQ(row.value("DurationMs").toInt(), 0);
    // Without a menu controller nothing skipped is written at all.
    log->menu = [] { return static_cast<MenuListController*>(nullptr); };
    // The last case left displays switched off and two known, where this reason would earn a row.
    // Only the absent menu controller keeps it out.
    await(log->recordNotSent(KdsLogAction::settlement, KdsLogMessage::newItems, QStringLiteral("L-1"), KdsLogReason::kdsDisabled));
    EXPECT_EQ(count(), expected);
}

TEST_F(KdsSendLogTest, LongErrorsAreCutAndOldUploadedRowsGoWhilePendingOnesStay)
{
    const cartport::KdsSendContext context{KdsLogAction::cartPay, KdsLogMessage::newItems, QStringLiteral("L-1")};
    // These lengths sit on either side of the limit: 512 characters are kept whole and 513 lose
    // one, so both rows end at 512.
    for (const int length : {512, 513}) {
        await(log->recordAttempt(context, QStringLiteral("10.0.0.1"), 28082, Json::object(), kStart, kStart + 5,
                                 QString(length, QLatin1Char('x')), KdsLogReason::httpError, 500));
    }
    EXPECT_EQ(scalar("SELECT MAX(LENGTH(ErrorMessage)) FROM KdsLogs").toInt(), 512);
    EXPECT_EQ(count("LENGTH(ErrorMessage) = 512"), 2);
    // A synced row 48 h and 1 ms old goes with the next insert; a pending one of any age stays.
    exec(QStringLiteral("UPDATE KdsLogs SET SyncStatus = 'SYNCED' WHERE Id = 1"));
    // Both rows were written at the same clock time and are now equally old, so only their sync
    // status decides which one goes.
    clock.setNow(kStart + KdsSendLog::kRetentionMs + 1);
    await(log->recordAttempt(context, QStringLiteral("10.0.0.1"), 28082, Json::object(), clock.nowMs(), clock.nowMs(),
                             std::nullopt, std::nullopt, 200));
    EXPECT_EQ(count("Id = 1"), 0);
    EXPECT_EQ(count("Id = 2"), 1);
    // What remains is the pending row and the one just inserted.
    EXPECT_EQ(count(), 2);
}

TEST_F(KdsSendLogTest, PagesAreNewestFirstContinuedByKeyWithFilters)
{
    // The 45 rows end exactly at kStart, the time the extra row below also gets. That makes the
    // tie the paging order has to settle by Id.
    many(45, kStart - 44 * 60'000LL);
    // Two rows of the same time: the next page continues with the lower Id.
    await(log->recordAttempt({KdsLogAction::cartPay, KdsLogMessage::newItems, QStringLiteral("L-x")}, QStringLiteral("10.0.0.9"),
                             28082, Json::object(), kStart, kStart, std::nullopt, std::nullopt, 200));
    struct Case {
        KdsLogFilter filter;
        int total;
    };
    KdsLogFilter sent;
    sent.status = KdsLogStatusFilter::sent;
    KdsLogFilter notSent;
    notSent.status = KdsLogStatusFilter::notSent;
    KdsLogFilter device;
    device.kdsIp = QStringLiteral("10.0.0.9");
    KdsLogFilter recent;
    // The bound is inclusive: the ten rows from nine minutes ago up to now, plus L-x, make 11.
    recent.sinceMs = kStart - 9 * 60'000LL;
    KdsLogFilter byOrder;
    byOrder.search = QStringLiteral("  L-4");  // none of these orders is stored: nothing matches
    KdsLogFilter action;
    action.action = KdsLogAction::cartPay;
    // Of the 46 rows, the 15 skipped ones use cartPay, as L-x does, hence 16 for the action. The
    // other 30 and L-x were sent, hence 31.
    const Case cases[] = {{{}, 46}, {sent, 31}, {notSent, 15}, {device, 1}, {recent, 11}, {byOrder, 0}, {action, 16}};
    for (const Case& c : cases) {
        std::vector<KdsLogEntry> all;
        std::optional<KdsLogEntry> after;
        // 46 rows need three pages of 20, 20 and 6. The cap of ten keeps a cursor that never
        // advances from looping forever.
        for (int pageNo = 0; pageNo < 10; ++pageNo) {
            const KdsLogPage page = await(log->page(c.filter, 20, after));
            all.insert(all.end(), page.entries.begin(), page.entries.end());
            // hasMore must be exact on each page, including the first page of a filter that
            // matches nothing.
            EXPECT_EQ(page.hasMore, static_cast<int>(all.size()) < c.total);
            if (!page.hasMore)
                break;
            // The cursor is the last entry itself, not an offset. A row repeated or missed at a
            // page break would show in the total or in the order check below.
            after = page.entries.back();
        }
        ASSERT_EQ(static_cast<int>(all.size()), c.total);
        for (std::size_t i = 1; i < all.size(); ++i) {
            // Newest first, and at equal times the higher Id first. The order is strict, so a
            // duplicate entry fails too.
            const bool newerFirst = all[i - 1].createdAtMs > all[i].createdAtMs ||
                                    (all[i - 1].createdAtMs == all[i].createdAtMs && all[i - 1].id > all[i].id);
            EXPECT_TRUE(newerFirst);
        }
    }
    // Each address appears once, in order; skipped sends have no address and add nothing.
    EXPECT_EQ(await(log->kdsIps()), (QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.9"}));
    const KdsDeviceStats stats = await(log->statsFor(QStringLiteral("10.0.0.1")));
    // Of the 23 even indexes from 0 to 44, eight are skipped sends (2, 8, 14 and so on up to 44),
    // which leaves 15.
    EXPECT_EQ(stats.sentCount, 15);
    EXPECT_EQ(stats.failedCount, 0);
    EXPECT_EQ(stats.successRate(), 1.0);
    const KdsDeviceStats none = await(log->statsFor(QStringLiteral("10.9.9.9")));
    EXPECT_EQ(none.sentCount + none.failedCount, 0);
    // With no attempts there is no rate, rather than a 0 that would read as total failure.
    EXPECT_FALSE(none.successRate().has_value());
    EXPECT_FALSE(none.lastEntry.has_value());
}

TEST_F(KdsSendLogTest, TheControllerReloadsOnlyOnAChangeAndPagesOnDemand)
{
    many(25, kStart - 24 * 60'000LL);
    KdsLogController c(*log);
    EXPECT_FALSE(c.isFiltered());
    // A new controller counts as loading before load() is called, so a screen does not take the
    // empty list for a result.
    EXPECT_TRUE(c.loading.get());
    await(c.load());
    EXPECT_EQ(c.entries.get().size(), 20u);
    EXPECT_TRUE(c.hasMore.get());
    await(c.loadMore());
    EXPECT_EQ(c.entries.get().size(), 25u);
    EXPECT_FALSE(c.hasMore.get());
    // Nothing is left after the second page, so another call neither adds nor repeats rows.
    await(c.loadMore());
    EXPECT_EQ(c.entries.get().size(), 25u);
    // Blanks around the same search reload nothing; another status does.
    int reloads = 0;
    QObject watcher;
    // Only the change to true is counted, which makes one count per reload.
    c.loading.listen(&watcher, [&](bool now) { reloads += now ? 1 : 0; });
    // The blanks are trimmed to the empty search already in force, and the status below is the
    // current one as well.
    await(c.setSearch(QStringLiteral("   ")));
    await(c.setStatus(KdsLogStatusFilter::all));
    EXPECT_EQ(reloads, 0);
    await(c.setStatus(KdsLogStatusFilter::notSent));
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(c.isFiltered());
    // Indexes 2, 5, 8 and so on up to 23 are the skipped sends among 25 rows: eight.
    EXPECT_EQ(c.entries.get().size(), 8u);
    await(c.setTimeRange(HistoryTimeRange::all));
    await(c.clearFilters());
    EXPECT_FALSE(c.isFiltered());
    // The status, the time range and the clearing make three. Clearing resets both filters in a
    // single reload.
    EXPECT_EQ(reloads, 3);
}

TEST_F(KdsSendLogTest, TheLogTabListsTheLastHourAndSearchesAfterAPause)
{
    {
        // This screen lives in its own block, so it is gone before the rows are inserted and the
        // next screen starts fresh.
        logs::KdsLogScreen empty(*log);
        ASSERT_TRUE(test::waitUntil([&] { return !empty.controller().loading.get(); }));
        EXPECT_EQ(empty.emptyText(), "No KDS log entries yet.");
        EXPECT_FALSE(empty.findChild<QPushButton*>(QStringLiteral("kds-clear"))->isEnabled());
    }
    // Both ends of the hour count: rows 0 to 60 minutes old are shown and the nine older ones are
    // not.
    many(70, kStart - 69 * 60'000LL);  // one a minute: 61 within the last hour
    logs::KdsLogScreen screen(*log);
    // Until the first page is in, the reload button is a spinner and cannot be pressed.
    auto* reload = screen.findChild<QToolButton*>(QStringLiteral("kds-log-reload"));
    auto* reloading = screen.findChild<QWidget*>(QStringLiteral("kds-log-reload-spinner"));
    ASSERT_NE(reload, nullptr);
    ASSERT_NE(reloading, nullptr);
    // Nothing has been awaited since the screen was built, so its first load is still running.
    EXPECT_FALSE(reloading->isHidden());
    EXPECT_TRUE(reload->text().isEmpty());
    EXPECT_FALSE(reload->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !screen.controller().loading.get(); }));
    EXPECT_TRUE(reloading->isHidden());
    EXPECT_TRUE(reload->isEnabled());
    EXPECT_EQ(screen.rows().size(), 20);
    EXPECT_EQ(screen.footerText(), QStringLiteral("Load More  ▾"));
    // A copy, so it stays valid when the controller replaces its entries. Each row widget carries
    // its entry's logId in its object name.
    const KdsLogEntry newest = screen.controller().entries.get().front();
    EXPECT_EQ(screen.rows().front()->objectName(), QStringLiteral("kds-log-row-") + newest.logId);
    // Each further page adds its own rows: the rows already shown stay as they were built.
    const QList<QWidget*> firstPage = screen.rows();
    // The list grows from 20 to 40, 60 and 61, so three further pages are enough.
    for (int i = 0; i < 3 && screen.controller().hasMore.get(); ++i) {
        auto more = screen.controller().loadMore();
        // The call has already run up to its first wait, so the spinner must be visible before the
        // task is awaited.
        if (i == 0) {
            auto* spinner = screen.findChild<QWidget*>(QStringLiteral("kds-log-loading-more"));
            EXPECT_TRUE(spinner && !spinner->isHidden()) << "a small spinner ends the list while a page loads";
        }
        await(std::move(more));
    }
    EXPECT_EQ(screen.rows().size(), 61);
    // These are widget pointers, so equality means the very same objects and not rebuilt ones with
    // equal texts.
    EXPECT_EQ(screen.rows().mid(0, 20), firstPage);
    EXPECT_EQ(screen.footerText(), QStringLiteral("61 entries"));
    // "All (48 h)" counts as a filter and shows every row.
    auto* time = screen.findChild<QComboBox*>(QStringLiteral("kds-date-filter"));
    ASSERT_NE(time, nullptr);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex, so the test emits it
    // for the first entry itself.
    Q_EMIT time->activated(0);
    // Loading is already false before the choice takes effect; without the second condition the
    // wait could end too early.
    ASSERT_TRUE(test::waitUntil([&] { return !screen.controller().loading.get() && screen.controller().isFiltered(); }));
    EXPECT_TRUE(screen.findChild<QPushButton*>(QStringLiteral("kds-clear"))->isEnabled());
    // Typing waits 350 ms of the till's clock before it searches.
    screen.typeSearch(QStringLiteral("no such order"));
    // One millisecond before the pause ends nothing is searched yet; the last millisecond sets it
    // off.
    clock.advance(logs::KdsLogScreen::kSearchPauseMs - 1);
    EXPECT_TRUE(screen.controller().search.get().isEmpty());
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.controller().loading.get() && screen.controller().entries.get().empty(); }));
    EXPECT_EQ(screen.emptyText(), "No KDS log entries match these filters.");
    // The clear icon shows while a search is applied and clears it; spaces alone apply none.
    EXPECT_TRUE(screen.clearSearchAction()->isVisible());
    screen.clearSearchAction()->trigger();
    // Clearing takes effect at once: the clock has not moved since the click.
    EXPECT_TRUE(screen.controller().search.get().isEmpty());
    EXPECT_TRUE(screen.findChild<QLineEdit*>(QStringLiteral("kds-order-search"))->text().isEmpty());
    EXPECT_FALSE(screen.clearSearchAction()->isVisible());
    screen.typeSearch(QStringLiteral("   "));
    clock.advance(logs::KdsLogScreen::kSearchPauseMs);
    EXPECT_FALSE(screen.clearSearchAction()->isVisible());
    // Each drop-down shows its label in its frame.
    for (const auto& [box, label] : {std::pair{"kds-filter", "KDS"}, std::pair{"kds-date-filter", "Time"}}) {
        auto* caption = screen.findChild<QLabel*>(QString::fromLatin1(box) + QStringLiteral("-label"));
        ASSERT_NE(caption, nullptr) << box;
        EXPECT_EQ(caption->text(), QString::fromLatin1(label));
    }
}

// A row is as tall as its lines: on a phone a failed send's card has a fourth line with the
// reason, and no line of any card is cut or runs past its row; the rows follow each other evenly.
TEST_F(KdsSendLogTest, EachRowHoldsItsLinesWholeAndTheRowsFollowEvenly)
{
    // One sent row, one refused with a status and one timed out without any cover the card forms.
    // All lie seconds before kStart, inside the hour the screen shows at first.
    await(log->recordAttempt({KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, QStringLiteral("L-1")}, QStringLiteral("10.0.0.1"),
                             28082, Json{{"posId", 1}}, kStart - 3000, kStart - 2960, std::nullopt, std::nullopt, 200));
    await(log->recordAttempt({KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, QStringLiteral("L-2")}, QStringLiteral("10.0.0.2"),
                             28082, Json{{"posId", 2}}, kStart - 2000, kStart - 1870, QStringLiteral("bump queue full"),
                             KdsLogReason::httpError, 500));
    await(log->recordAttempt({KdsLogAction::itemVoid, KdsLogMessage::orderUpdate, QStringLiteral("L-3")}, QStringLiteral("10.0.0.2"),
                             28082, Json{{"posId", 3}}, kStart - 1000, kStart, QStringLiteral("Operation timed out"),
                             KdsLogReason::timeout, std::nullopt));
    for (const int width : {400, 1200}) {
        SCOPED_TRACE(width);
        logs::KdsLogScreen screen(*log);
        screen.resize(width, 800);
        screen.show();
        ASSERT_TRUE(test::waitUntil([&] { return !screen.controller().loading.get(); }));
        // Layout requests are delivered as events, and one pass can post further ones, so several
        // run before positions are read.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QList<QWidget*> rows = screen.rows();
        ASSERT_EQ(rows.size(), 3);
        for (QWidget* row : rows) {
            for (QLabel* label : row->findChildren<QLabel*>()) {
                // Labels that a layout hides keep meaningless geometry, and empty ones have no
                // text to cut.
                if (!label->isVisibleTo(row) || label->text().isEmpty())
                    continue;
                // Labels may sit deeper inside the row, so their corner is mapped to the row's
                // coordinates before the comparison.
                const QRect inRow(label->mapTo(row, QPoint(0, 0)), label->size());
                EXPECT_TRUE(row->rect().contains(inRow)) << label->text().toStdString();
                // A wrapping label's height depends on the width it was given; the others need
                // their minimum hint.
                const int needed = label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->minimumSizeHint().height();
                // A label with a fixed maximum height is not asked to exceed it.
                EXPECT_GE(label->height(), std::min(needed, label->maximumHeight())) << label->text().toStdString();
            }
        }
        for (int i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i]->y() - rows[i - 1]->geometry().bottom(), rows[1]->y() - rows[0]->geometry().bottom()) << i;
    }
}

// On a phone the chip rows wrap inside the screen and the search has a line of its own, so the
// drop-downs keep room for their texts; a tablet keeps the search beside them.
TEST_F(KdsSendLogTest, OnAPhoneTheChipsWrapAndTheSearchTakesALineOfItsOwn)
{
    // The flag is also the expected result below: a comparison that holds on the phone must fail
    // on the tablet.
    for (const auto& [width, phone] : {std::pair{400, true}, std::pair{1200, false}}) {
        SCOPED_TRACE(width);
        logs::KdsLogScreen screen(*log);
        screen.resize(width, 800);
        screen.show();
        ASSERT_TRUE(test::waitUntil([&] { return !screen.controller().loading.get(); }));
        QCoreApplication::processEvents();
        auto* first = screen.findChild<QPushButton*>(QStringLiteral("kds-action-chip-0"));
        // Chips are numbered from 0, so the one numbered kKdsLogActionCount is the last, and there
        // is one chip more than there are actions.
        auto* last = screen.findChild<QPushButton*>(QStringLiteral("kds-action-chip-%1").arg(cartport::kKdsLogActionCount));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(last, nullptr);
        const QRect lastOnScreen(last->mapTo(&screen, QPoint(0, 0)), last->size());
        EXPECT_LE(lastOnScreen.right(), width) << "the last action chip lies outside the screen";
        // Lying lower than the first chip means that the row has wrapped.
        EXPECT_EQ(last->mapTo(&screen, QPoint(0, 0)).y() > first->mapTo(&screen, QPoint(0, 0)).y(), phone);
        auto* search = screen.findChild<QLineEdit*>(QStringLiteral("kds-order-search"));
        auto* time = screen.findChild<QWidget*>(QStringLiteral("kds-date-filter-frame"));
        ASSERT_NE(time, nullptr);
        // Above the time drop-down on a phone means a line of its own; on a tablet the search is
        // not above it.
        EXPECT_EQ(search->mapTo(&screen, QPoint(0, 0)).y() < time->mapTo(&screen, QPoint(0, 0)).y(), phone);
        auto* box = screen.findChild<QComboBox*>(QStringLiteral("kds-date-filter"));
        // The box must fit its text with 16 pixels to spare, which a search field squeezed into
        // the same line could take away.
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(QStringLiteral("Last 1 Hour")) + 16);
    }
}

}  // namespace
