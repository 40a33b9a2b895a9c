/*
 * Drives the store info screen as a real widget inside a shown window, with its data coming from
 * plain fixture fields instead of a back office. The service lambdas read those fields when they
 * are called, so a test changes a field and then chooses a tab to have the screen ask again.
 * Widgets are found by object name and text, and results that arrive through coroutines or the
 * network are waited for before they are checked. Writes of the settings are recorded in order,
 * and one flag decides whether they succeed.
 */
#include "core/network/network_fixture.h"

#include "core/network/network_gate.h"
#include "features/auth/login_controller.h"
#include "features/access/drawer_access.h"
#include "features/store_info/store_info_screen.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"
#include "support/login_slot.h"
#include "support/scripted_http_server.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace tabrune;

namespace {

using records::Json;
using records::catalog::SurchargeModel;
using records::venue::RestaurentDetailModel;

// The lambdas capture this fixture, so a field changed after the screen was opened still reaches
// it at the next call. Nothing has to be installed again for a new answer.
class StoreInfo : public NetworkFixture {
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        window.resize(1280, 800);
        window.show();
        services.employeeFullName = [this] { return employeeName; };
        services.tillName = [] { return QStringLiteral("Front Till"); };
        services.tillNameLabel = [this] { return captain ? QStringLiteral("Captain Till:-") : QStringLiteral("Cashier Till:-"); };
        services.restaurantDetail = [this] { return detail; };
        services.surcharges = [this]() -> QCoro::Task<std::vector<SurchargeModel>> { co_return surcharges; };
        // The reader counts its calls in reads. The writer records the value before it answers and
        // leaves cashUpRequired as it was, so a later read still gives the stored true, even after
        // a write that succeeded.
        services.cashUpRequired = {[this]() -> QCoro::Task<bool> { ++reads; co_return cashUpRequired; },
                                   [this](bool v) -> QCoro::Task<bool> { writes << v; co_return writeWorks; }};
        // This reader answers true and is not counted. Its writer shares the writes list with the
        // cash-up switch, so a test that looks at one switch after the other clears the list in
        // between.
        services.autoApproveAccounts = {[this]() -> QCoro::Task<bool> { co_return true; },
                                        [this](bool v) -> QCoro::Task<bool> { writes << v; co_return writeWorks; }};
    }
    void TearDown() override
    {
        // The staff list lives outside this fixture and would otherwise keep the employee that a
        // test put in it.
        test::logins().current().employees.set({});
        NetworkFixture::TearDown();
    }
    // Makes "ann" the signed-in employee with the given rights. The argument is pasted in as raw
    // JSON, so it must be a complete array: ["logs"] gives a record that ends in "drawerAccess":
    // ["logs"]}.
    void employee(const char* rights)
    {
        employees = {RestaurentEmployeList::fromJson(
            Json::parse(std::string(R"({"uuid": "ann", "firstName": "Ann", "drawerAccess": )") + rights + "}"))};
        // The session names the employee before the list is published, so that whoever reacts to
        // the new list can already find the matching record.
        Session::instance().employeeUuid = QStringLiteral("ann");
        test::logins().current().employees.set(employees);
    }
    // Collects the texts of all labels below the widget, however deeply nested. Labels without
    // text are left out, so a picture label adds no empty entry.
    QStringList labelsIn(QWidget* w)
    {
        QStringList out;
        for (auto* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                out << l->text();
        return out;
    }
    StoreInfoScreen* open()
    {
        // The window is the parent, but a test may hold the screen in a unique_ptr: deleting a
        // child first takes it out of its parent, so it is not deleted twice. A screen that is
        // held by a bare pointer goes with the window.
        auto* screen = new StoreInfoScreen(services, &window);
        // The window has no layout to stretch its child, so the size is copied by hand. A test
        // that resizes the window later must resize the screen too.
        screen->resize(window.size());
        screen->show();
        return screen;
    }

    QWidget window;
    StoreInfoServices services;
    QList<RestaurentEmployeList> employees;
    QString employeeName = QStringLiteral("Ann Lee");
    bool captain = false;
    // Empty means that there is no store record at all, which differs from a record whose fields
    // are empty.
    std::optional<RestaurentDetailModel> detail;
    std::vector<SurchargeModel> surcharges;
    bool cashUpRequired = true;
    bool writeWorks = true;
    int reads = 0;
    // The values both switches tried to save, oldest first, including those that were refused.
    QList<bool> writes;
};

TEST_F(StoreInfo, ThePercentAndAllDayCellsOfASurcharge)
{
    EXPECT_EQ(surchargePercentLabel(std::nullopt), "-");
    EXPECT_EQ(surchargePercentLabel(0.0), "-");
    // Whole numbers lose their decimals and others get two: 15.0 becomes "15%", while 12.5 becomes
    // "12.50%". A missing percentage and a zero both give the dash.
    EXPECT_EQ(surchargePercentLabel(7.25), "7.25%");
    EXPECT_EQ(surchargePercentLabel(15.0), "15%");
    EXPECT_EQ(surchargePercentLabel(12.5), "12.50%");
    SurchargeModel s;
    s.availableAllDay = false;
    s.endTimeStamp = 1000;
    EXPECT_TRUE(surchargeAllDay(s));  // no start time
    // With a start of 10 and an end of 1000 there is a real span, so the false flag now counts.
    // With the end alone it did not.
    s.startTimeStamp = 10;
    EXPECT_FALSE(surchargeAllDay(s));
}

TEST_F(StoreInfo, TheEmployeeTabShowsWhatTheStoreHasAndTheRightsOfTheTill)
{
    detail = RestaurentDetailModel::fromJson(
        Json::parse(R"({"restaurantTitle": "Harbour Kitchen", "restaurantOwnerDetail": {"email": "owner@harbourkitchen.example"}})"));
    employeeName.clear();
    services.logins = &test::logins();  // the sign-in controller of this start, whose staff list the tab follows
    std::unique_ptr<StoreInfoScreen> screen(open());
    EXPECT_EQ(screen->selected(), StoreInfoTab::employee);
    QStringList shown = labelsIn(screen->tabView());
    EXPECT_TRUE(shown.contains("Harbour Kitchen"));
    EXPECT_TRUE(shown.contains("Email: owner@harbourkitchen.example"));
    // The record has an email but no phone number, so no line for one may appear. Joining the
    // labels lets one search cover them all.
    EXPECT_FALSE(shown.join('|').contains("Mobile"));
    EXPECT_TRUE(shown.contains("Employee Name:- No employee found"));
    EXPECT_TRUE(shown.contains("Cashier Till:- Front Till"));
    EXPECT_EQ(screen->tabView()->findChildren<QFrame*>(QStringLiteral("permission-chip")).size(), 0);  // no employee record
    // The staff list arrives while the tab is shown: the permissions follow at once.
    employee(R"(["logs"])");
    EXPECT_FALSE(screen->tabView()->findChildren<QFrame*>(QStringLiteral("permission-chip")).isEmpty());

    employee(R"(["logs", "refund"])");
    // The till and the captain flag change while the tab is already built. Leaving the tab and
    // coming back makes it ask for its texts and rights again.
    Session::instance().tillDevice = QStringLiteral("nosettlement");
    captain = true;
    screen->findChild<QPushButton*>(QStringLiteral("store-info-tab-settings"))->click();
    screen->findChild<QPushButton*>(QStringLiteral("store-info-tab-employee"))->click();
    QStringList chips;
    QStringList allowed;
    for (auto* chip : screen->tabView()->findChildren<QFrame*>(QStringLiteral("permission-chip"))) {
        // The last label of a chip carries its name. Whether the right is held is read from the
        // "allowed" property, not from the text.
        const QString text = chip->findChildren<QLabel*>().last()->text();
        chips << text;
        if (chip->property("allowed").toBool())
            allowed << text;
    }
    // Comparing lists also fixes the order. Rights that are not held still get a chip: seven are
    // shown and only two of them are allowed.
    EXPECT_EQ(chips, (QStringList{"Logs", "Reservation", "Logout", "Refund", "Delete Order", label(ActionPermission::discount), "Void Item"}));
    EXPECT_EQ(allowed, (QStringList{"Logs", "Refund"}));
    EXPECT_TRUE(labelsIn(screen->tabView()).contains("Captain Till:- Front Till"));
}

// The store's icon: empty while it loads, then the picture; an address that answers nothing
// usable shows the grey "image not supported" picture. No icon address, no icon.
TEST_F(StoreInfo, TheStoresIconShowsOnceLoadedAndAFailedOneIsGrey)
{
    // An 8 by 8 picture is encoded in memory, so the test needs no image file. The buffer writes
    // into png and has to be open before the image is saved to it.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    red.save(&out, "PNG");
    test::ScriptedHttpServer pictures;
    pictures.on("GET", "/icon.png", test::ScriptedResponse{200, {{"Content-Type", "image/png"}}, png});
    pictures.on("GET", "/missing.png", test::ScriptedResponse::json(404, "{}"));
    for (const auto& [path, state] : {std::pair{"/icon.png", "shown"}, std::pair{"/missing.png", "failed"}}) {
        detail = RestaurentDetailModel{};
        detail->iconImageUrl = pictures.baseUrl() + QString::fromLatin1(path);
        std::unique_ptr<StoreInfoScreen> screen(open());
        auto* icon = screen->tabView()->findChild<QLabel*>(QStringLiteral("store-icon"));
        ASSERT_NE(icon, nullptr) << path;
        // The label has its full 80 by 80 size before the 8 by 8 picture arrives, so the layout
        // does not jump when it does.
        EXPECT_EQ(icon->size(), QSize(80, 80));
        ASSERT_TRUE(test::waitUntil([&] { return icon->property("state").toString() == QLatin1String(state); })) << path;
        // This holds for the failed address as well, where the pixmap is the grey picture.
        EXPECT_FALSE(icon->pixmap().isNull()) << path;
    }
    detail = RestaurentDetailModel{};
    std::unique_ptr<StoreInfoScreen> plain(open());
    EXPECT_EQ(plain->tabView()->findChild<QLabel*>(QStringLiteral("store-icon")), nullptr);
}

TEST_F(StoreInfo, SurchargesAreListedOrSaidToBeNone)
{
    std::unique_ptr<StoreInfoScreen> screen(open());
    screen->findChild<QPushButton*>(QStringLiteral("store-info-tab-holidaySurcharge"))->click();
    // The list comes from a coroutine, so the tab's content is waited for rather than expected
    // right after the click.
    ASSERT_TRUE(test::waitUntil([&] { return screen->tabView()->findChild<QLabel*>(QStringLiteral("no-surcharge")) != nullptr; }));

    SurchargeModel christmas;
    christmas.title = QStringLiteral("Christmas Day");
    christmas.percentage = 15.0;
    christmas.availableAllDay = true;
    SurchargeModel late;
    late.percentage = 0.0;
    surcharges = {christmas, late};
    // The tab was filled while the list was empty. Going to another tab and back makes it fetch
    // the two new entries.
    screen->findChild<QPushButton*>(QStringLiteral("store-info-tab-employee"))->click();
    screen->findChild<QPushButton*>(QStringLiteral("store-info-tab-holidaySurcharge"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->tabView()->findChildren<QFrame*>(QStringLiteral("surcharge-row")).size() == 2; }));
    const QStringList shown = labelsIn(screen->tabView());
    EXPECT_TRUE(shown.contains("15%"));
    EXPECT_TRUE(shown.contains("-"));  // no title, and a percentage of 0
    EXPECT_TRUE(shown.contains("N/A"));

    // On a phone the table is wider than the window and scrolls sideways to its last column; it
    // was cut at the edge with no way to reach "Surcharge".
    window.resize(400, 860);
    screen->resize(window.size());
    // The viewport is still as wide as the large window until the new size has been laid out.
    // Measuring earlier would test the old geometry.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* table = screen->tabView()->findChild<QScrollArea*>();
        return table && table->viewport()->width() < 400;
    }));
    test::drainPosted();
    auto* table = screen->tabView()->findChild<QScrollArea*>();
    QScrollBar* sideways = table->horizontalScrollBar();
    EXPECT_TRUE(sideways->isVisible());
    // The viewport's width plus the furthest scroll position is how far the user can see. With a
    // viewport of 380 and a table of 900, the bar must reach at least 520.
    EXPECT_GE(table->viewport()->width() + sideways->maximum(), table->widget()->minimumSizeHint().width());

    // Every row's columns stand under the heading's, also on the phone, and a surcharge that
    // applies now (all day, no date) carries the "On" pill after its name.
    const auto columnsOf = [](QFrame* band) {
        QList<int> starts;
        for (int i = 0; band->layout() && i < band->layout()->count(); ++i)
            starts << band->layout()->itemAt(i)->geometry().x();
        return starts;
    };
    QFrame* heading = screen->tabView()->findChild<QFrame*>(QStringLiteral("surcharge-heading"));
    ASSERT_NE(heading, nullptr);
    // A band without a layout gives an empty list, and two empty lists would compare equal below.
    // The fixed count of six rules that out.
    ASSERT_EQ(columnsOf(heading).size(), 6);
    for (QFrame* band : screen->tabView()->findChildren<QFrame*>(QStringLiteral("surcharge-row")))
        EXPECT_EQ(columnsOf(band), columnsOf(heading));
    // The first entry applies by its flag. The second has no start time, which is enough to count
    // as all day.
    EXPECT_EQ(screen->tabView()->findChildren<QLabel*>(QStringLiteral("surcharge-on")).size(), 2);  // both apply all day
}

TEST_F(StoreInfo, ASettingThatCouldNotBeSavedGoesBackAndTheCashUpSwitchNeedsNoRight)
{
    std::unique_ptr<StoreInfoScreen> screen(open());
    screen->findChild<QPushButton*>(QStringLiteral("store-info-tab-settings"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->tabView()->findChild<QCheckBox*>(QStringLiteral("auto-approve-accounts-switch")); }));
    EXPECT_EQ(screen->tabView()->findChild<QCheckBox*>(QStringLiteral("auto-offline-switch")), nullptr);  // no gate: two rows
    auto* approve = screen->tabView()->findChild<QCheckBox*>(QStringLiteral("auto-approve-accounts-switch"));
    auto* cashUp = screen->tabView()->findChild<QCheckBox*>(QStringLiteral("cash-up-required-switch"));
    EXPECT_TRUE(approve->isChecked());
    EXPECT_TRUE(cashUp->isChecked());

    writeWorks = false;
    approve->click();
    // Waiting for the write first proves that the click was acted on. A switch that ignored the
    // click would be checked too and would pass the next line.
    ASSERT_TRUE(test::waitUntil([&] { return !writes.isEmpty(); }));
    EXPECT_TRUE(test::waitUntil([&] { return approve->isChecked(); }));  // back to what is stored

    // An employee without the Cash Up right changes it like the others; a failed write puts it back.
    employee(R"(["orders"])");
    // The list still holds the other switch's refused write, which would end the next wait too
    // early.
    writes.clear();
    cashUp->click();
    ASSERT_TRUE(test::waitUntil([&] { return !writes.isEmpty(); }));
    EXPECT_EQ(writes, QList<bool>{false});
    EXPECT_TRUE(test::waitUntil([&] { return cashUp->isChecked(); }));  // not saved: back to what is stored
    writes.clear();
    writeWorks = true;
    // The failed attempt put the switch back to checked, so this click asks for false once more.
    // This time the write works and the switch stays off.
    cashUp->click();
    ASSERT_TRUE(test::waitUntil([&] { return !writes.isEmpty(); }));
    EXPECT_EQ(writes, QList<bool>{false});
    EXPECT_FALSE(cashUp->isChecked());

    // With a gate the third switch follows it, also when it changes elsewhere.
    NetworkGate gate;
    // The gate goes into the services before a second screen is opened with them. It is declared
    // before that screen and so outlives it.
    services.gate = &gate;
    std::unique_ptr<StoreInfoScreen> again(open());
    // Taken after the screen is open, so the difference below counts only the read caused by
    // choosing the tab.
    const int before = reads;
    again->findChild<QPushButton*>(QStringLiteral("store-info-tab-settings"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return again->tabView()->findChild<QCheckBox*>(QStringLiteral("auto-offline-switch")); }));
    EXPECT_EQ(reads, before + 1);  // read again each time the tab is chosen
    auto* automatic = again->tabView()->findChild<QCheckBox*>(QStringLiteral("auto-offline-switch"));
    EXPECT_FALSE(automatic->isChecked());
    // The change is made on the gate itself, and the switch must show it without a click or a
    // wait.
    gate.autoSwitch.set(true);
    EXPECT_TRUE(automatic->isChecked());
}

// On a phone the four tabs are wider than the window: the chosen one is scrolled into sight,
// where "Network" sat beyond the right edge with "Settings" cut in half.
TEST_F(StoreInfo, OnAPhoneTheChosenTabIsScrolledIntoSight)
{
    // The window is made narrow first because open() copies its size to the screen.
    window.resize(400, 860);
    StoreInfoScreen* screen = open();
    screen->select(StoreInfoTab::network);
    // Layout and scrolling are finished by queued events, and one pass can queue more, so the loop
    // is run a few times before measuring.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    auto* strip = screen->findChild<QScrollArea*>(QStringLiteral("store-info-tabs-scroll"));
    auto* tab = screen->findChild<QPushButton*>(QStringLiteral("store-info-tab-network"));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(tab, nullptr);
    // The tab's place is translated into the strip's visible area. In a view 400 wide, a tab 120
    // wide at x 290 ends at 410 and fails, so a tab that is only partly visible is not enough.
    const QRect shown(tab->mapTo(strip->viewport(), QPoint(0, 0)), tab->size());
    EXPECT_TRUE(strip->viewport()->rect().contains(shown)) << shown.x() << "+" << shown.width() << " in " << strip->viewport()->width();
}

}  // namespace
