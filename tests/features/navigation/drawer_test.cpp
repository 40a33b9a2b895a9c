/*
 * Exercises the navigation drawer and the Online/Offline switch as live widgets in a test window,
 * with service callbacks replaced by lambdas that feed in state or record calls. Who is signed in
 * and what kind of till this is come from the shared session and login list, so tests fill those
 * in before asking for entries or opening a drawer. Results often arrive through the event loop; a
 * click or a changed observable is therefore followed by a polling wait before the outcome is
 * checked. The later tests turn to the switch, its confirmation dialog and the automatic notices,
 * which stay up until they are closed.
 */
#include "core/network/network_fixture.h"

#include "core/network/network_gate.h"
#include "features/auth/login_controller.h"
#include "features/navigation/drawer.h"
#include "features/navigation/network_mode_toggle.h"
#include "shared/ui/dialog_route.h"
#include "support/login_slot.h"
#include "support/navigator_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

using namespace tabrune;

namespace {

using records::Json;

// Gives the tests a shown window with a full-size child widget to open drawers and dialogs over.
// The child belongs to the window through Qt parenting, so the raw pointer needs no delete.
class DrawerTest : public NetworkFixture {
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        window.resize(1280, 800);
        window.show();
        // A child created after its parent is shown stays hidden until it is shown itself, and no
        // layout sizes it, hence the explicit resize and show.
        screen = new QWidget(&window);
        screen->resize(window.size());
        screen->show();
    }
    void TearDown() override
    {
        // The list is held by the current login and not by the fixture, so it has to be emptied
        // here or this test's employee would stay behind in it.
        test::logins().current().employees.set({});
        NetworkFixture::TearDown();
    }
    // Signs in one employee. The rights are spliced into the JSON as they stand, so they must be a
    // valid JSON value and not null: an array such as ["logs"], or a string that carries its own
    // quotes.
    void employee(const char* rights)
    {
        employees = {RestaurentEmployeList::fromJson(
            Json::parse(std::string(R"({"uuid": "ann", "firstName": "Ann", "drawerAccess": )") + rights + "}"))};
        // Has to match the uuid in the JSON above, which ties the session to that employee's
        // rights.
        Session::instance().employeeUuid = QStringLiteral("ann");
        test::logins().current().employees.set(employees);
    }
    // Keeps the order of the entries, so comparing the result checks their sequence as well as
    // which ones are there.
    static QStringList labels(const QList<DrawerEntry>& entries)
    {
        QStringList out;
        for (DrawerEntry e : entries)
            out << QString::fromLatin1(drawerInfo(e).label);
        return out;
    }
    DialogRoute* topDialog() { return DialogRoute::topmost(&window); }

    QList<RestaurentEmployeList> employees;
    QWidget window;
    QWidget* screen = nullptr;
};

// Eleven rights. With the four entries that need none (Home, Sync Device, Lock Device, Store Info)
// they make up the fifteen of the full drawer.
const char* kAllRights = R"(["onlineOrder","inventory","customerRequest","history","tableBuilder","account","printersAndKds","logs","cashUp","reservation","logout"])";

TEST_F(DrawerTest, TheEntriesFollowTheRightsTheStoreAndTheTill)
{
    const QStringList always = {"Home", "Sync Device", "Lock Device", "Store Info"};
    const QStringList everything = {"Home", "Online Order", "Inventory", "Customer Request", "History", "Table Builder", "Account",
                                    "Printers & KDS", "Logs", "Cash Up", "Sync Device", "Reservation", "Lock Device", "Store Info", "Logout"};
    // Each row combines rights, till kind and store. For the store, {false, false} takes away
    // Table Builder and Reservation even though the employee has both rights, leaving thirteen
    // entries. The captain row keeps Logs, Reservation and Logout from the eleven rights, plus the
    // four that need none, which makes seven.
    struct Case {
        const char* who;
        const char* rights;  // null: nobody signed in
        bool captain;
        DrawerState store;
        QStringList shown;
    } cases[] = {
        {"nobody signed in: the back office restricts nobody", nullptr, false, {true, true}, everything},
        {"every right", kAllRights, false, {true, true},
         {"Home", "Online Order", "Inventory", "Customer Request", "History", "Table Builder", "Account", "Printers & KDS", "Logs",
          "Cash Up", "Sync Device", "Reservation", "Lock Device", "Store Info", "Logout"}},
        {"a captain till", kAllRights, true, {true, true},
         {"Home", "Logs", "Sync Device", "Reservation", "Lock Device", "Store Info", "Logout"}},
        {"a store without tables or bookings", kAllRights, false, {false, false},
         {"Home", "Online Order", "Inventory", "Customer Request", "History", "Account", "Printers & KDS", "Logs", "Cash Up",
          "Sync Device", "Lock Device", "Store Info", "Logout"}},
        {"a waiter", R"(["history", "logs"])", false, {true, true},
         {"Home", "History", "Logs", "Sync Device", "Lock Device", "Store Info"}},
        {"rights that cannot be read restrict nothing", R"("everything")", false, {true, true}, everything},
        {"no rights at all: nothing but what needs none", "[]", false, {true, true}, always},
    };
    for (const Case& c : cases) {
        // Every row starts with nobody signed in. A row with null rights skips employee(), so
        // without this it would be judged by whatever the row before it left.
        employees.clear();
        test::logins().current().employees.set({});
        Session::instance().employeeUuid.clear();
        if (c.rights)
            employee(c.rights);
        // Set on every pass, so the captain till of one row does not carry over into the next.
        Session::instance().tillDevice = c.captain ? QStringLiteral("NoSettlement") : QString();
        // The store is the sole argument; rights and till kind are picked up from the login and
        // session state prepared above.
        EXPECT_EQ(labels(shownEntries(c.store)), c.shown) << c.who;
    }
}

TEST_F(DrawerTest, TheCustomerRequestBadgeAndTheMarks)
{
    // Covers both edges: zero gives an empty text, 99 is the last count written out, and 100 is
    // the first to be shortened.
    EXPECT_EQ(requestBadge(0), QString());
    EXPECT_EQ(requestBadge(7), "7");
    EXPECT_EQ(requestBadge(99), "99");
    EXPECT_EQ(requestBadge(100), "99+");
    EXPECT_EQ(requestBadge(150), "99+");
    employee(kAllRights);
    DrawerServices services;
    // The third field is what brings up the pending-sync mark, and the fourth is the request
    // count, here 150 and so shown as 99+.
    services.state = [] { return DrawerState{true, true, true, 150}; };
    services.version = QStringLiteral("4.0.9");
    Drawer* drawer = openDrawer(screen, services);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->findChild<QLabel*>(QStringLiteral("drawer-request-badge"))->text(), "99+");
    EXPECT_NE(drawer->findChild<QLabel*>(QStringLiteral("drawer-sync-pending")), nullptr);
    EXPECT_EQ(drawer->findChild<QLabel*>(QStringLiteral("drawer-version"))->text(), "Version: 4.0.9");
    EXPECT_EQ(openDrawer(screen, services), drawer);  // one drawer at a time
    drawer->close();
}

// An open drawer follows what it shows: a customer request that arrives, a store that starts
// taking bookings.
TEST_F(DrawerTest, AnOpenDrawerShowsWhatChangesWhileItIsOpen)
{
    employee(kAllRights);
    Observable<int> requests{0};
    Observable<bool> bookings{false};
    DrawerServices services;
    // Reads the observables afresh on each call, so the change callback has no value to carry.
    // They are captured by reference and must outlive the callbacks.
    services.state = [&] { return DrawerState{true, bookings.get(), false, requests.get()}; };
    // Both observables lead to the same callback. It is copied into each listener because the
    // parameter is gone once this function returns.
    services.follow = [&](QObject* owner, std::function<void()> changed) {
        requests.listen(owner, [changed](const int&) { changed(); });
        bookings.listen(owner, [changed](const bool&) { changed(); });
    };
    Drawer* drawer = openDrawer(screen, services);
    ASSERT_NE(drawer, nullptr);
    // With no requests the badge cannot be found at all, as opposed to being there with an empty
    // text.
    EXPECT_EQ(drawer->findChild<QLabel*>(QStringLiteral("drawer-request-badge")), nullptr);
    EXPECT_FALSE(drawer->entries().contains(DrawerEntry::reservation));
    requests.set(3);
    bookings.set(true);
    // The badge is looked up again on each poll, since it does not exist until the drawer has
    // taken in the change.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* badge = drawer->findChild<QLabel*>(QStringLiteral("drawer-request-badge"));
        return badge && badge->isVisible() && badge->text() == QStringLiteral("3");
    }));
    EXPECT_TRUE(drawer->entries().contains(DrawerEntry::reservation));
    drawer->close();
}

TEST_F(DrawerTest, HighlightsTheEntryOfTheScreenItOpenedOverAndNoneOverAnotherScreen)
{
    employee(kAllRights);
    // Tells a highlighted tile by the white background in its style sheet. The prefix
    // "drawer-entry-" is 13 characters long, so mid(13) turns "drawer-entry-Cash Up" into "Cash
    // Up".
    const auto highlighted = [](Drawer* drawer) {
        QStringList out;
        for (auto* tile : drawer->findChildren<QPushButton*>())
            if (tile->objectName().startsWith(QStringLiteral("drawer-entry-")) &&
                tile->styleSheet().contains(QStringLiteral("background: white")))
                out << tile->objectName().mid(13);
        return out;
    };
    const struct {
        std::optional<DrawerEntry> showing;
        QStringList highlighted;
    } cases[] = {
        {DrawerEntry::cashUp, {"Cash Up"}},
        {DrawerEntry::logs, {"Logs"}},
        {DrawerEntry::home, {"Home"}},
        {std::nullopt, {}},  // the order screen, the payment screen: no entry of theirs
    };
    for (const auto& c : cases) {
        DrawerServices services;
        services.state = [showing = c.showing] {
            DrawerState state{true, true, false, 0};
            state.showing = showing;
            return state;
        };
        Drawer* drawer = openDrawer(screen, services);
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(highlighted(drawer), c.highlighted);
        // Opening while a drawer is still open returns that same drawer, so without this the next
        // row would look at the previous row's highlight.
        drawer->close();
    }
}

TEST_F(DrawerTest, AnEntryThatNeedsTheBackOfficeAsksFirstAndOneThatDoesNotRunsOffline)
{
    NetworkGate* gate = registerGate();
    gate->manualOnline.set(false);
    employee(kAllRights);
    QList<DrawerEntry> opened;
    DrawerServices services;
    services.state = [] { return DrawerState{true, true}; };
    services.open = [&](DrawerEntry entry, QWidget*) { opened << entry; };

    // A QPointer becomes null when the drawer is destroyed, so the checks after each click can
    // tell a deleted drawer from an open one.
    QPointer<Drawer> drawer = openDrawer(screen, services);
    // Offline, Logout has to bring up a dialog and leave the open callback uncalled.
    drawer->findChild<QPushButton*>(QStringLiteral("drawer-entry-Logout"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return topDialog() != nullptr; }));
    EXPECT_TRUE(opened.isEmpty());
    topDialog()->dismiss();
    // The condition can't come true, so this just lets events run for a while. An entry opened
    // late, after the dialog was dismissed, would then show up in the checks below.
    test::waitUntil([&] { return false; }, 50);
    ASSERT_TRUE(drawer);  // the drawer stays open; the dialog said why
    EXPECT_TRUE(drawer->isVisible());
    EXPECT_TRUE(opened.isEmpty());

    drawer->findChild<QPushButton*>(QStringLiteral("drawer-entry-Lock Device"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<DrawerEntry>{DrawerEntry::lockDevice});
    EXPECT_TRUE(drawer.isNull() || !drawer->isVisible());  // closed before the entry ran

    gate->manualOnline.set(true);
    // Lock Device closed the earlier drawer, so a new one is needed here. navigateToPage takes an
    // entry by its number and is awaited, so its effect is in place when the list is read.
    drawer = openDrawer(screen, services);
    QCoro::waitFor(drawer->navigateToPage(15));  // outside the table: nothing
    QCoro::waitFor(drawer->navigateToPage(static_cast<int>(DrawerEntry::reservation)));
    EXPECT_EQ(opened.last(), DrawerEntry::reservation);
}

TEST_F(DrawerTest, TheAutomaticNoticeSaysWhyAndWhatTheOtherTillsDo)
{
    // The link name is used twice when known ("connected to Wi-Fi, but the Wi-Fi has"); an empty
    // one falls back to "a network" and "it". The role decides the second paragraph: the first
    // noInternet row says other tills' orders wait, the next says they go through the Master POS.
    // Both noNetwork rows end after the first paragraph.
    struct Case {
        AutoOfflineReason reason;
        QString link;
        TillRoleInfo role;
        QString text;
    } cases[] = {
        {AutoOfflineReason::noNetwork, {}, {},
         "This till has no network connection, so it was switched Offline. Orders are saved here and upload when it's back. "
         "It will switch back Online by itself."},
        {AutoOfflineReason::noInternet, QStringLiteral("Wi-Fi"), {true, false, false, false},
         "This till is connected to Wi-Fi, but the Wi-Fi has no internet, so it was switched Offline. Orders are saved here and "
         "upload when the internet is back. It will switch back Online by itself.\n\nOther tills' orders will also wait until this "
         "till is back Online."},
        {AutoOfflineReason::noInternet, QString(), {false, true, true, true},
         "This till is connected to a network, but it has no internet, so it was switched Offline. Orders are saved here and upload "
         "when the internet is back. It will switch back Online by itself.\n\nOrders still go to the server through the Master POS."},
        {AutoOfflineReason::noNetwork, {}, {false, true, false, true},
         "This till has no network connection, so it was switched Offline. Orders are saved here and upload when it's back. "
         "It will switch back Online by itself."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkModeToggle::autoOfflineText(c.reason, c.link, c.role), c.text);
}

TEST_F(DrawerTest, GoingOfflineByHandAsksFirstAndTellsTheBackOfficeOnce)
{
    auto gate = std::make_unique<NetworkGate>();
    QList<bool> reported;
    NetworkModeServices services;
    services.gate = gate.get();
    services.role = [] { return TillRoleInfo{true, false, false, false}; };
    services.reportNetworkMode = [&](bool online) { reported << online; };
    // Declared after the gate and services, so it is destroyed before them. Being on the stack, it
    // also goes before its parent, which then no longer tries to delete it.
    NetworkModeToggle row(true, services, screen);
    row.show();
    auto* box = row.findChild<QCheckBox*>(QStringLiteral("network-mode-switch"));
    ASSERT_TRUE(box->isChecked());

    // The order matters: Cancel leaves the gate Online, so the second pass again starts from a
    // checked switch and can expect the same question. Going offline first would break that.
    for (const char* answer : {"Cancel", "Go Offline"}) {
        box->click();
        ASSERT_TRUE(test::waitUntil([&] { return topDialog() != nullptr; }));
        EXPECT_TRUE(box->isChecked());  // the switch follows the gate, not the tap
        bool found = false;
        for (auto* b : topDialog()->findChildren<QAbstractButton*>())
            if (b->text() == QLatin1String(answer)) {
                b->click();
                found = true;
                // The click may close the dialog and delete its buttons, so the remaining pointers
                // in the list must not be touched.
                break;
            }
        ASSERT_TRUE(found) << answer;
        // The old dialog has to be gone before the next pass, or its wait for a topmost dialog
        // would be met by this one. The short wait after it lets the answer's remaining work run.
        test::waitUntil([&] { return topDialog() == nullptr; });
        test::waitUntil([&] { return false; }, 50);
    }
    EXPECT_FALSE(gate->manualOnline.get());
    EXPECT_FALSE(box->isChecked());
    // A single report over both passes: Cancel sent nothing and Go Offline sent one false.
    EXPECT_EQ(reported, QList<bool>{false});
}

// Once back Online, the switch asks about the menu with its lead-in, after "You're Online";
// a slave whose master answers leaves the menu to its master.
TEST_F(DrawerTest, BackOnlineTheSwitchAsksAboutTheMenuWithItsLeadIn)
{
    auto gate = std::make_unique<NetworkGate>();
    struct Case {
        const char* name;
        TillRoleInfo role;
        QStringList asked;
    } cases[] = {
        {"a till on its own", {}, {QStringLiteral("The internet is back, so this till switched Online again.")}},
        {"a slave whose master answers", {false, true, true, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        NetworkModeServices services;
        services.gate = gate.get();
        services.role = [role = c.role] { return role; };
        // Stands in for the menu question and records its lead-in. A coroutine lambda reaches its
        // captures through the lambda object, so the services holding it must live until the
        // awaited call is done.
        services.showSyncMenuIfNeeded = [&asked](QString leadIn) -> QCoro::Task<bool> {
            asked << leadIn;
            co_return true;
        };
        QCoro::waitFor(NetworkModeToggle::autoSwitchOn(services));
        // Compares the whole list, so a second question in the first case would fail just as one
        // to the slave would.
        EXPECT_EQ(asked, c.asked);
        // Closes what this case left on show, so the next one starts without a dialog.
        NetworkModeToggle::closeAutoDialog();
        test::waitUntil([&] { return topDialog() == nullptr; });
    }
}

// Notices in quick succession: the newest closes the one on show and takes its place; one that
// came between is never shown.
TEST_F(DrawerTest, ANewerAutomaticNoticeReplacesTheOneOnShow)
{
    Navigator* navigator = nullptr;
    auto frame = test::navigatorWindow(navigator);
    frame->resize(1280, 800);
    auto* home = new QWidget;
    navigator->push(home, QStringLiteral("/home"));
    frame->show();
    auto gate = std::make_unique<NetworkGate>();
    NetworkModeServices services;
    services.gate = gate.get();
    // Gives an empty text when there is no dialog or the topmost one is not a notice, so it can be
    // polled before the first notice appears.
    const auto shownText = [&]() -> QString {
        DialogRoute* top = DialogRoute::topmost(frame.get());
        auto* text = top ? top->findChild<QLabel*>(QStringLiteral("network-notice-text")) : nullptr;
        return text ? text->text() : QString();
    };
    NetworkModeToggle::autoSwitchOff(AutoOfflineReason::noNetwork, services);
    // The first notice must be on show before the others are asked for; otherwise nothing would be
    // replaced.
    ASSERT_TRUE(test::waitUntil([&] { return !shownText().isEmpty(); }));
    const QString first = shownText();
    NetworkModeToggle::autoSwitchOff(AutoOfflineReason::noInternet, services);
    // The third call is made with the link set to Cable, and the expected text below is built from
    // the same reason and link.
    gate->linkType.set(QStringLiteral("Cable"));
    NetworkModeToggle::autoSwitchOff(AutoOfflineReason::noInternet, services);
    const QString third = NetworkModeToggle::autoOfflineText(AutoOfflineReason::noInternet, QStringLiteral("Cable"), {});
    ASSERT_TRUE(test::waitUntil([&] { return shownText() == third; })) << shownText().toStdString();
    // Leaves time for the middle notice to turn up late and displace the newest, which the next
    // check would catch.
    test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(shownText(), third) << "the notice between was never shown";
    // Closed dialogs can still be children of the window for a while, so finished ones are left
    // out. The && binds before the ?:, so each route adds 0 or 1.
    int notices = 0;
    for (DialogRoute* route : frame->findChildren<DialogRoute*>())
        notices += !route->isFinished() && route->findChild<QLabel*>(QStringLiteral("network-notice-text")) ? 1 : 0;
    EXPECT_EQ(notices, 1);
    EXPECT_NE(first, third);
    // Closes the last notice while the window and gate it was opened with still exist.
    NetworkModeToggle::closeAutoDialog();
}

}  // namespace
