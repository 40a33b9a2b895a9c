#include "data/data_fixture.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "core/network/app_url.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_registry.h"
#include "features/auth/login_controller.h"
#include "features/cashup/cash_up_screen.h"
#include "features/cashup/day_session.h"
#include "features/cashup/cash_up_settings.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_sync/outbox_up_sync.h"
#include "features/store_data_sync/sync_controller.h"
#include "features/store_data_sync/sync_screen.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/text_builders.h"
#include "support/cash_up_objects.h"
#include "support/navigator_window.h"
#include "tools/back_office/http_client.h"
#include "support/login_slot.h"
#include "support/installed_cart.h"
#include "support/local_back_office.h"
#include "full_disk.h"
#include "shared/ui/toasts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

// The till signed in with the local back office serving the sample restaurant, a screen shown,
// and the cash-up as the start order builds it.
class CashUpWithBackOffice : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
        test::LocalBackOffice office;
        ASSERT_NO_FATAL_FAILURE(test::startLocalBackOffice(dir.filePath(QStringLiteral("bo.db")), office));
        employee = QString::fromStdString(office.restaurant.employees[0]["uuid"].get<std::string>());
        local = std::move(office.server);
        token = office.token;
        AppUrl::baseLive = local->baseUrl();
        signIn(token);
        MenuListController& menu = tabrune::test::cart();
        menu.employeeUuid.set(employee);
        menu.employeeName.set(QStringLiteral("Maya Chen"));
        menu.unitSubdivision.set(100);
        window = test::navigatorWindow(navigator);
        navigator->push(new QWidget, QStringLiteral("PaymentScreen"));
        window->resize(1280, 720);
        window->show();
        cash = std::make_unique<test::CashUpObjects>();
    }
    void TearDown() override
    {
        cash->settle();
        window.reset();
        QApplication::processEvents();
        cash->settle();
        // A screen's back-office call still on its way resumes the controller when it is
        // answered: the controller stays until every call has its answer.
        test::waitUntil([] { return AttemptLoop::running() == 0; }, 5000);
        cash.reset();
        local.reset();
        MenuListController& menu = tabrune::test::cart();
        menu.employeeUuid.set({});
        menu.employeeName.set({});
        DataFixture::TearDown();
    }

    // The employee's days as the back office keeps them.
    Json backOfficeDays()
    {
        const auto reply = test::httpCall("POST", local->baseUrl() + QStringLiteral("/pos/v1/restaurant-employee/employee-cashup-list/") + employee,
                                          {}, token.toUtf8());
        return reply.packet();
    }
    qint64 count(const char* where)
    {
        auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT COUNT(*) FROM CashUPTable WHERE %1").arg(QLatin1String(where))));
        return rows.ok() && !rows->empty() ? rows->front().cells().front().second.toInt() : -1;
    }
    // The opening time of the till's first stored day.
    qint64 firstDayOpenedAt()
    {
        auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT dayOpeningAt FROM CashUPTable ORDER BY id")));
        return rows.ok() && !rows->empty() ? rows->front().cells().front().second.toString().toLongLong() : 0;
    }
    bool openByHand(double balance)
    {
        auto opened = test::start(cash->controller->openDayByHand(navigator->top(), balance));
        EXPECT_TRUE(test::waitUntil([&] { return opened.done(); }, 10000));
        return opened.done() && opened.result();
    }
    // The sync screen's up-sync with this cash-up's days; the failure's text when it stops.
    QString upSync()
    {
        QString failure;
        auto task = [](QString* out, cashup::CashUpDaySync* days) -> QCoro::Task<> {
            try {
                order_sync::OutboxUpSync upload({}, [days] { return days; });
                SyncController state;
                co_await upload.run(nullptr, state);
            } catch (const std::exception& e) {
                *out = QString::fromUtf8(e.what());
            }
        };
        auto started = test::start(task(&failure, &cash->controller->daySync()));
        EXPECT_TRUE(test::waitUntil([&] { return started.done(); }, 20000));
        return failure;
    }
    void push()
    {
        auto pushed = test::start(cash->controller->daySync().pushPending());
        ASSERT_TRUE(test::waitUntil([&] { return pushed.done(); }, 10000));
    }

    QTemporaryDir dir;
    std::unique_ptr<back_office::BackOfficeServer> local;
    QString employee;
    QString token;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    std::unique_ptr<test::CashUpObjects> cash;
};

}  // namespace

TEST_F(CashUpWithBackOffice, ADayOpenedAndClosedOfflineReachesTheBackOfficeOnceWhenOnline)
{
    cash->online = false;
    ASSERT_TRUE(openByHand(120.0));
    EXPECT_EQ(count("dayClosing = 'false' AND syncPending = '1'"), 1);
    EXPECT_EQ(backOfficeDays().size(), 0u);

    cash->online = true;
    push();
    ASSERT_EQ(backOfficeDays().size(), 1u);
    EXPECT_EQ(backOfficeDays()[0]["dayOpeningBalance"], 120.0);
    // The day names its employee by id; the back office keeps whose day it is for its tickets.
    EXPECT_EQ(backOfficeDays()[0]["employeeDetail"]["parentTitle"], "Maya Chen");
    EXPECT_EQ(count("dayClosing = 'false' AND syncPending IS NULL"), 1);
    push();  // nothing waits: nothing more is sent
    EXPECT_EQ(backOfficeDays().size(), 1u);

    // Closed offline, then pushed: the same day, now closed; the local row goes.
    cash->online = false;
    ASSERT_TRUE(QCoro::waitFor(cash->controller->data().markDayClosedBySystem(0.5, 0.05, 1.0, clock.nowMs())).ok());
    cash->online = true;
    push();
    const Json days = backOfficeDays();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]["dayClosing"], true);
    EXPECT_EQ(days[0]["remark"], "Auto closed by system");
    EXPECT_EQ(days[0]["employeeDetail"]["parentTitle"], "Maya Chen");
    EXPECT_EQ(count("1"), 0);
}

TEST_F(CashUpWithBackOffice, AnOnlineOpeningAndClosingGoThroughTheBackOffice)
{
    cash->online = true;
    ASSERT_TRUE(openByHand(80.0));
    EXPECT_EQ(count("dayClosing = 'false' AND syncPending IS NULL"), 1);
    ASSERT_EQ(backOfficeDays().size(), 1u);
    // A second opening is refused by both sides: still the one open day, with its float.
    EXPECT_TRUE(openByHand(10.0));
    EXPECT_EQ(count("dayClosing = 'false' AND dayOpeningBalance = 80.0"), 1);
    EXPECT_EQ(backOfficeDays().size(), 1u);
    // The refused opening left no row in the cash-up log: only the one that opened the day.
    auto opened = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT LogType, NewBalance FROM CashUpLogs ORDER BY Id")));
    ASSERT_TRUE(opened.ok());
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_EQ(opened->front().value(QStringLiteral("LogType")).toString(), QStringLiteral("MANUAL_OPEN_DAY"));
    EXPECT_DOUBLE_EQ(opened->front().value(QStringLiteral("NewBalance")).toDouble(0), 80.0);

    // Another employee signed in closes it: the log names who opened the day, and the drawer's
    // figure stands in for a counted one the body does not carry.
    tabrune::test::cart().employeeName.set(QStringLiteral("Sam Lee"));
    auto closing = test::start(cash->controller->empDayClosing(
        Json{{"remark", "end of day"}, {"closingBalanceMatched", true}, {"dayClosingBalance", "92.50"}}, navigator->top(), employee));
    ASSERT_TRUE(test::waitUntil([&] { return closing.done(); }, 10000));
    EXPECT_TRUE(closing.result());
    EXPECT_EQ(count("1"), 0);
    auto closeLog = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT EmployeeName, NewBalance, Remark FROM CashUpLogs WHERE LogType = 'MANUAL_CLOSE_DAY'")));
    ASSERT_TRUE(closeLog.ok() && closeLog->size() == 1u);
    EXPECT_EQ(closeLog->front().value(QStringLiteral("EmployeeName")).toString(), QStringLiteral("Maya Chen"));
    EXPECT_DOUBLE_EQ(closeLog->front().value(QStringLiteral("NewBalance")).toDouble(0), 92.5);
    EXPECT_EQ(closeLog->front().value(QStringLiteral("Remark")).toString(), QStringLiteral("end of day"));
    const Json days = backOfficeDays();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]["dayClosing"], true);
    EXPECT_EQ(days[0]["remark"], "end of day");
}

TEST_F(CashUpWithBackOffice, APushWaitsWhileNoScreenIsShownAndStopsAtTheFirstRefusal)
{
    cash->online = false;
    ASSERT_TRUE(openByHand(50.0));
    window.reset();  // no screen is shown
    QApplication::processEvents();
    cash->online = true;
    push();
    EXPECT_EQ(count("syncPending = '1'"), 1);
    EXPECT_EQ(backOfficeDays().size(), 0u);
}

TEST_F(CashUpWithBackOffice, TheSyncScreensUpSyncSendsTheWaitingDaysAndNeverHidesOnesLeft)
{
    cash->online = false;
    ASSERT_TRUE(openByHand(75.0));
    cash->online = true;
    window.reset();  // no screen is shown: the day cannot go up and the up-sync says so
    QApplication::processEvents();
    EXPECT_EQ(upSync(), "1 cash-up day(s) could not be uploaded");
    EXPECT_EQ(backOfficeDays().size(), 0u);

    window = test::navigatorWindow(navigator);
    navigator->push(new QWidget, QStringLiteral("SyncScreen"));
    window->show();
    EXPECT_EQ(upSync(), QString());
    ASSERT_EQ(backOfficeDays().size(), 1u);
    EXPECT_EQ(backOfficeDays()[0]["dayOpeningBalance"], 75.0);
    EXPECT_EQ(count("syncPending = '1'"), 0);
}

TEST_F(CashUpWithBackOffice, TheGateBlocksUntilTheDayIsOpenedFromTheCashUpPage)
{
    cashup::CashUpRequiredSetting::setRequired(true);
    cash->online = false;
    cash->registerScreen();
    QWidget* screen = navigator->top();
    auto first = test::start(cash->gate->check(screen, false));
    ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(window.get()) != nullptr; }));
    DialogRoute* dialog = DialogRoute::topmost(window.get());
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    auto* title = dialog->findChild<TextBox*>(QStringLiteral("dialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Cash Up Day Not Open"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Open the day in Cash Up before taking payment.")));
    QStringList buttons;
    QAbstractButton* openCashUp = nullptr;
    for (auto* b : dialog->findChildren<QAbstractButton*>()) {
        buttons << b->text();
        if (b->text() == QLatin1String("Open Cash Up"))
            openCashUp = b;
    }
    EXPECT_FALSE(buttons.contains(QStringLiteral("Cancel")));
    ASSERT_NE(openCashUp, nullptr) << buttons.join('|').toStdString();
    openCashUp->click();
    ASSERT_TRUE(test::waitUntil([&] { return first.done(); }));
    EXPECT_EQ(first.result(), cashup::CashUpGateResult::blocked);
    ASSERT_EQ(navigator->top()->objectName(), QStringLiteral("CashUpScreen"));

    auto* page = qobject_cast<cashup::CashUpScreen*>(navigator->top());
    ASSERT_NE(page, nullptr);
    QPushButton* open = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto* b : page->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Day Opening") && b->isVisible())
                open = b;
        return open != nullptr;
    }));
    open->click();
    ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(window.get()) != nullptr; }));
    DialogRoute* opening = DialogRoute::topmost(window.get());
    auto* balance = opening->findChild<QLineEdit*>(QStringLiteral("openingBalance"));
    ASSERT_NE(balance, nullptr);
    balance->setText(QStringLiteral("75.50"));
    for (auto* b : opening->findChildren<QAbstractButton*>())
        if (b->text() == QLatin1String("Ok"))
            b->click();
    ASSERT_TRUE(test::waitUntil([&] { return count("dayClosing = 'false'") == 1; }));
    EXPECT_EQ(QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT dayOpeningBalance FROM CashUPTable")))
                  ->front()
                  .cells()
                  .front()
                  .second,
              DbValue(75.5));

    auto second = test::start(cash->gate->check(screen, false));
    ASSERT_TRUE(test::waitUntil([&] { return second.done(); }));
    EXPECT_EQ(second.result(), cashup::CashUpGateResult::dayOpen);
}

TEST_F(CashUpWithBackOffice, WithoutTheRequirementTheCashierMayGoOnOncePerScreen)
{
    cashup::CashUpRequiredSetting::setRequired(false);
    QWidget* screen = navigator->top();
    auto first = test::start(cash->gate->check(screen, false));
    ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(window.get()) != nullptr; }));
    QAbstractButton* cancel = nullptr;
    for (auto* b : DialogRoute::topmost(window.get())->findChildren<QAbstractButton*>())
        if (b->text() == QLatin1String("Cancel"))
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(test::waitUntil([&] { return first.done(); }));
    EXPECT_EQ(first.result(), cashup::CashUpGateResult::dismissed);
    auto again = test::start(cash->gate->check(screen, true));
    ASSERT_TRUE(test::waitUntil([&] { return again.done(); }));
    EXPECT_EQ(again.result(), cashup::CashUpGateResult::dismissed);
    EXPECT_EQ(DialogRoute::topmost(window.get()), nullptr);
}

TEST_F(CashUpWithBackOffice, ACaptainTillIsNeverGatedAndTheSettingIsOnUntilSwitchedOff)
{
    EXPECT_TRUE(cashup::CashUpRequiredSetting::isRequired());
    tabrune::test::cart().tillDeviceType.set(QStringLiteral("NoSettlement"));
    auto captain = test::start(cash->gate->check(navigator->top(), false));
    ASSERT_TRUE(test::waitUntil([&] { return captain.done(); }));
    EXPECT_EQ(captain.result(), cashup::CashUpGateResult::dayOpen);
    EXPECT_EQ(DialogRoute::topmost(window.get()), nullptr);
    // The type in another letter case is gated like any till's.
    for (const char* type : {"nosettlement", "NOSETTLEMENT"}) {
        tabrune::test::cart().tillDeviceType.set(QString::fromLatin1(type));
        auto gated = test::start(cash->gate->check(navigator->top(), false));
        ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(window.get()) != nullptr; })) << type;
        DialogRoute::topmost(window.get())->closeWith(false);
        ASSERT_TRUE(test::waitUntil([&] { return gated.done(); })) << type;
        EXPECT_EQ(gated.result(), cashup::CashUpGateResult::blocked) << type;
    }
    tabrune::test::cart().tillDeviceType.set({});
}

// Day records from the back office with figures no day can hold: each is taken as none, and the
// rest of the record is kept.
// Every money figure of the back office's day record is held to the menu's bounds: one beyond
// them refuses the whole record (nothing of it stored, staff told), one within them is taken as
// it is, negative too.
TEST_F(CashUpWithBackOffice, DayRecordFiguresOutOfBoundsAreRefusedAndNegativeOnesTakenAsTheyAre)
{
    struct Case {
        const char* name;
        const char* key;
        Json value;
        std::optional<double> storedCash;  // none: refused, no row stored
    };
    const Case cases[] = {{"a sound figure", "cashSaleCount", 12345, 123.45},
                          {"negative", "cashSaleCount", -500, -5.0},
                          {"1e+300", "cashSaleCount", 1e300, std::nullopt},
                          {"1e+15", "cashSaleCount", 1e15, std::nullopt},
                          {"1e+15 as text", "cashSaleCount", "1e15", std::nullopt},
                          {"missing", "cashSaleCount", nullptr, 0.0},
                          {"a numeric text", "cashSaleCount", "250", 2.5},
                          {"a card count of 1e+15", "cardSaleCount", 1e15, std::nullopt},
                          {"a tip of -1e+15", "cashTipCount", -1e15, std::nullopt},
                          {"an opening balance of 1e+12", "dayOpeningBalance", 1e12, std::nullopt},
                          {"a sales total of 1e+15", "saleTotalMap", Json{{"Cash", 1e15}}, std::nullopt},
                          {"a settlement mode count of 1e+15", "cashupSettlementModeCount", Json{{"voucher", 1e15}},
                           std::nullopt}};
    AppUrl::baseLive = backOffice.baseUrl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyDatabase();
        Json day = {{"employeeDetail", {{"parentUuid", employee.toStdString()}, {"parentTitle", "Maya"}}},
                    {"dayOpening", true},
                    {"dayOpeningAtTimeStamp", 1'760'000'000'000LL},
                    {"dayOpeningBalance", 100},
                    {"dayClosing", false},
                    {"cashSaleCount", 0},
                    {"cardSaleCount", 200}};
        day[c.key] = c.value;
        backOffice.answer("GET", QByteArray("/pos/v1/restaurant-employee/day-opening-closing-detail/") + employee.toUtf8(),
                          test::BackOfficeStandIn::envelope(day));
        auto loaded = test::start(cash->controller->empDayOpeningClosingDetail(navigator->top(), employee,
                                                                                QStringLiteral("insert"), QString()));
        ASSERT_TRUE(test::waitUntil([&] { return loaded.done(); }, 10000));
        auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT cashSaleCount, cardSaleCount FROM CashUPTable")));
        ASSERT_TRUE(rows.ok());
        if (!c.storedCash) {
            EXPECT_EQ(loaded.result(), cashup::DayLoad::outOfBounds);
            EXPECT_TRUE(rows->empty());
            EXPECT_TRUE(test::waitUntil([&] {
                const QStringList shown = ToastHost::visibleToasts(window.get());
                return std::any_of(shown.begin(), shown.end(), [](const QString& t) { return t.contains(QStringLiteral("cannot be right")); });
            }));
            continue;
        }
        EXPECT_EQ(loaded.result(), cashup::DayLoad::taken);
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ(rows->front().value(QStringLiteral("cashSaleCount")), DbValue(*c.storedCash));
        EXPECT_EQ(rows->front().value(QStringLiteral("cardSaleCount")), DbValue(2.0));
        EXPECT_DOUBLE_EQ(cash->controller->activeCashUp.get().cashSaleCount.value_or(-1), *c.storedCash);
    }
}

// A closing while an offline opening still waits for upload: the opening goes first, then the
// closing, and the back office holds the one day, closed.
TEST_F(CashUpWithBackOffice, AClosingWhileTheOpeningWaitsSendsTheOpeningFirst)
{
    cash->online = false;
    ASSERT_TRUE(openByHand(60.0));
    cash->online = true;
    auto closing = test::start(cash->controller->empDayClosing(Json{{"remark", "closed"}}, navigator->top(), employee));
    ASSERT_TRUE(test::waitUntil([&] { return closing.done(); }, 10000));
    EXPECT_TRUE(closing.result());
    const Json days = backOfficeDays();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]["dayClosing"], true);
    EXPECT_EQ(days[0]["dayOpeningBalance"], 60.0);
    EXPECT_EQ(count("1"), 0);
}

// A day already open on the back office (opened on another till, or before this till's data was
// emptied) is taken up by an opening here instead of a second day.
TEST_F(CashUpWithBackOffice, ADayOpenOnTheBackOfficeIsTakenUpByTheOpening)
{
    const auto opened = test::httpCall("POST", local->baseUrl() + QStringLiteral("/pos/v1/restaurant-employee/day-opening/") + employee,
                                       QByteArray("{\"dayOpeningBalance\": 40}"), token.toUtf8());
    ASSERT_EQ(opened.json.value("errorCode", -1), 0);
    cash->online = true;
    EXPECT_TRUE(openByHand(90.0));
    EXPECT_EQ(count("dayClosing = 'false' AND dayOpeningBalance = 40.0 AND syncPending IS NULL"), 1);
    EXPECT_EQ(backOfficeDays().size(), 1u);
}

namespace {

// The Cash Up screen on top of the navigator, loaded.
cashup::CashUpScreen* showScreen(test::CashUpObjects& cash, Navigator* navigator)
{
    auto* screen = cash.makeScreen();
    bool loaded = false;
    const auto heard = QObject::connect(screen, &cashup::CashUpScreen::loaded, screen, [&loaded] { loaded = true; });
    navigator->push(screen, QString::fromLatin1(cashup::CashUpScreen::kRoute));
    EXPECT_TRUE(test::waitUntil([&] { return loaded; }, 15000));
    QObject::disconnect(heard);
    return screen;
}

// "Day Closing" with `counts` typed per denomination, then "Confirm"; whether the closing was taken.
bool closeWithCounts(cashup::CashUpScreen* screen, const std::map<int, QString>& counts, const QString& note,
                     Navigator* navigator)
{
    auto started = test::start(screen->startClosing());
    if (!test::waitUntil([&] { return started.done(); }, 10000) || !started.result())
        return false;
    cashup::ClosingScreen* wizard = started.result();
    EXPECT_EQ(navigator->top(), wizard);
    for (const auto& [index, text] : counts)
        wizard->countField(index)->setText(text);
    if (auto* field = wizard->findChild<QLineEdit*>(QStringLiteral("closingNote")))
        field->setText(note);
    std::optional<bool> taken;
    const auto heard =
        QObject::connect(screen, &cashup::CashUpScreen::closingFinished, screen, [&taken](bool t) { taken = t; });
    for (auto* b : wizard->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Confirm"))
            b->click();
    EXPECT_TRUE(test::waitUntil([&] { return taken.has_value(); }, 15000));
    QObject::disconnect(heard);
    return taken.value_or(false);
}

}  // namespace

TEST_F(CashUpWithBackOffice, AClosingCountedOfflineIsKeptWithItsCountsAndSyncsLater)
{
    cash->online = false;
    ASSERT_TRUE(openByHand(100.0));
    auto* screen = showScreen(*cash, navigator);
    // 1 × 100 and 5 × 1: 105 in the drawer, 5 taken over the float of 100 with nothing sold.
    ASSERT_TRUE(closeWithCounts(screen, {{0, QStringLiteral("1")}, {6, QStringLiteral("5")}}, QStringLiteral("five over"), navigator));
    EXPECT_EQ(navigator->top(), screen);
    auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral(
        "SELECT dayClosing, syncPending, totalCashCount, actualCashTakeCount, posCashTakeCount, remark, closingBalanceMatched, "
        "tillDrawerCashCount FROM CashUPTable")));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    const DbRow& row = rows->front();
    EXPECT_EQ(row.value(QStringLiteral("dayClosing")).toString(), QStringLiteral("true"));
    EXPECT_EQ(row.value(QStringLiteral("syncPending")).toString(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("totalCashCount")).toDouble(0), 105.0);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("actualCashTakeCount")).toDouble(0), 5.0);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("posCashTakeCount")).toDouble(-1), 0.0);
    EXPECT_EQ(row.value(QStringLiteral("remark")).toString(), QStringLiteral("five over"));
    EXPECT_EQ(row.value(QStringLiteral("closingBalanceMatched")).toString(), QStringLiteral("false"));
    EXPECT_TRUE(row.value(QStringLiteral("tillDrawerCashCount")).toString().startsWith(QStringLiteral("{100.0: 1, 50.0: 0")));
    ASSERT_EQ(screen->days().size(), 1);
    EXPECT_TRUE(screen->days()[0].dayClosing.value_or(false));
    EXPECT_DOUBLE_EQ(screen->days()[0].actualCashupSummaryCount.value_or(0), 5.0);

    // A second closing finds no open day: one closing, nothing lost.
    EXPECT_FALSE(closeWithCounts(screen, {{0, QStringLiteral("1")}}, {}, navigator));
    EXPECT_EQ(count("dayClosing = 'true'"), 1);
    navigator->pop();  // the wizard left open with its counts

    // Printing with no printer configured keeps the ticket for later and says so.
    auto printed = test::start(screen->printDay(screen->days()[0]));
    ASSERT_TRUE(test::waitUntil([&] { return printed.done(); }, 10000));
    EXPECT_EQ(printed.result().status, bill::BillPrintStatus::noPrinter);

    // Back online, the kept closing reaches the back office with the counted figures.
    cash->online = true;
    push();
    const Json days = backOfficeDays();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]["dayClosing"], true);
    EXPECT_EQ(days[0]["actualCashupSummaryCount"], 5.0);
    EXPECT_EQ(count("1 = 1"), 0);
}

// A store that prints its cash-ups by itself gets the closed day's ticket as the closing ends
// (here with no printer set up, which the till says); with the setting off nothing is printed.
TEST_F(CashUpWithBackOffice, AClosingPrintsTheClosedDayOnlyWhenTheStorePrintsCashUpsByItself)
{
    cash->online = false;
    MenuListController& menu = tabrune::test::cart();
    const auto before = menu.restaurantDetail.get();
    for (const bool autoPrint : {false, true}) {
        auto detail = before;
        detail.autoPrintCashUp = autoPrint;
        menu.restaurantDetail.set(detail);
        ASSERT_TRUE(openByHand(100.0));
        auto* screen = showScreen(*cash, navigator);
        ASSERT_TRUE(closeWithCounts(screen, {{0, QStringLiteral("1")}}, {}, navigator));
        const QStringList toasts = ToastHost::visibleToasts(window.get());
        const bool printed = std::any_of(toasts.begin(), toasts.end(),
                                         [](const QString& t) { return t.startsWith(QStringLiteral("No printer configured")); });
        EXPECT_EQ(printed, autoPrint) << toasts.join(QStringLiteral(" | ")).toStdString();
        navigator->pop();
    }
    menu.restaurantDetail.set(before);
}

// The Cash Up screen given a day record whose cash count no day has: the till's own figures
// stand (its own open day and float), and staff are told why.
TEST_F(CashUpWithBackOffice, TheCashUpScreenShowsTheTillsOwnFiguresWhenTheBackOfficesCannotBeRight)
{
    cash->online = false;
    ASSERT_TRUE(openByHand(200.0));
    AppUrl::baseLive = backOffice.baseUrl();
    cash->online = true;
    const Json day = {{"employeeDetail", {{"parentUuid", employee.toStdString()}, {"parentTitle", "Maya"}}},
                      {"dayOpening", true},
                      {"dayOpeningAtTimeStamp", 1'760'000'000'000LL},
                      {"dayOpeningBalance", 999},
                      {"dayClosing", false},
                      {"cashSaleCount", 1e15},
                      {"saleTotalMap", {{"Cash", 1e15}}}};
    backOffice.answer("GET", QByteArray("/pos/v1/restaurant-employee/day-opening-closing-detail/") + employee.toUtf8(),
                      test::BackOfficeStandIn::envelope(day));
    auto* screen = showScreen(*cash, navigator);
    const records::cashup::CashUpModel shown = cash->controller->activeCashUp.get();
    EXPECT_DOUBLE_EQ(shown.dayOpeningBalance.value_or(0), 200.0);
    EXPECT_DOUBLE_EQ(shown.cashSaleCount.value_or(-1), 0.0);
    EXPECT_EQ(shown.dayOpeningAtTimeStamp.value_or(0), firstDayOpenedAt());
    ASSERT_EQ(screen->days().size(), 1);
    EXPECT_DOUBLE_EQ(screen->days()[0].dayOpeningBalance.value_or(0), 200.0);
    EXPECT_EQ(count("1 = 1"), 1);  // the back office's record was not stored over the till's day
    const QStringList toasts = ToastHost::visibleToasts(window.get());
    EXPECT_TRUE(std::any_of(toasts.begin(), toasts.end(), [](const QString& t) {
        return t.contains(QStringLiteral("cannot be right")) && t.contains(QStringLiteral("cash sale count"));
    })) << toasts.join(QStringLiteral(" | ")).toStdString();
}

// "Confirm" while the till's disk is full: the closing is stored on the till before it goes up,
// so the back office closes nothing the till could not keep; staff are told in the till's words.
// With space freed and the till started again, the day is open on both sides, and closes on both.
TEST_F(CashUpWithBackOffice, AFullDiskAtConfirmClosesTheDayOnNeitherSideAndBothOnceFreed)
{
    cash->online = true;
    {
        test::FullDisk disk;  // the till's database opens again through it
        ASSERT_TRUE(openByHand(50.0));
        auto* screen = showScreen(*cash, navigator);
        disk.fill();
        EXPECT_FALSE(closeWithCounts(screen, {{1, QStringLiteral("1")}}, {}, navigator));
        disk.fill(false);
        EXPECT_GT(test::FullDisk::refusedWrites(), 0);
        const QStringList toasts = ToastHost::visibleToasts(window.get());
        EXPECT_TRUE(std::any_of(toasts.begin(), toasts.end(), [](const QString& t) {
            return t.contains(QStringLiteral("The till's storage is full"));
        })) << toasts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(std::none_of(toasts.begin(), toasts.end(), [](const QString& t) {
            return t.contains(QStringLiteral("database or disk is full"));
        })) << toasts.join(QStringLiteral(" | ")).toStdString();
        const Json days = backOfficeDays();
        ASSERT_EQ(days.size(), 1u);
        EXPECT_EQ(days[0]["dayClosing"], false) << "closed at the back office, open on the till";
        while (navigator->depth() > 1)
            navigator->pop();
        cash->settle();
    }
    // Started again, with space: the day is open here and there.
    cash.reset();
    cash = std::make_unique<test::CashUpObjects>();
    cash->online = true;
    EXPECT_EQ(count("dayClosing = 'false'"), 1);
    EXPECT_EQ(count("dayClosing = 'true'"), 0);
    ASSERT_EQ(backOfficeDays().size(), 1u);
    EXPECT_EQ(backOfficeDays()[0]["dayClosing"], false);
    auto* again = showScreen(*cash, navigator);
    EXPECT_TRUE(closeWithCounts(again, {{1, QStringLiteral("1")}}, {}, navigator));
    ASSERT_EQ(backOfficeDays().size(), 1u);
    EXPECT_EQ(backOfficeDays()[0]["dayClosing"], true);
    EXPECT_EQ(backOfficeDays()[0]["tillDrawerCashCount"]["50.0"], 1);
    EXPECT_EQ(count("dayClosing = 'false'"), 0);
}

// A closing the back office refuses while it holds the day open puts the till's day back as it
// was; one it refuses because it closed the day already (an earlier closing whose answer was
// lost) closes the till's day too, with the back office's record standing.
TEST_F(CashUpWithBackOffice, AClosingTheBackOfficeRefusesLeavesBothSidesAgreeing)
{
    cash->online = true;
    ASSERT_TRUE(openByHand(50.0));
    auto* screen = showScreen(*cash, navigator);
    const auto before = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT * FROM CashUPTable")));
    ASSERT_TRUE(before.ok());
    // Refused for another reason: the day is open at the back office, and here as it was.
    const QString closing = QStringLiteral("/pos/v1/restaurant-employee/day-closing/") + employee;
    AppUrl::baseLive = backOffice.baseUrl();
    backOffice.answer("POST", closing.toUtf8(), test::BackOfficeStandIn::envelope(Json::object(), 400, "Closing refused"));
    const Json open = {{"employeeDetail", {{"parentUuid", employee.toStdString()}, {"parentTitle", "Maya"}}},
                       {"dayOpening", true},
                       {"dayOpeningAtTimeStamp", firstDayOpenedAt()},
                       {"dayClosing", false}};
    backOffice.answer("GET", QByteArray("/pos/v1/restaurant-employee/day-opening-closing-detail/") + employee.toUtf8(),
                      test::BackOfficeStandIn::envelope(open));
    EXPECT_FALSE(closeWithCounts(screen, {{1, QStringLiteral("1")}}, {}, navigator));
    const auto after = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT * FROM CashUPTable")));
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(*after, *before);
    navigator->pop();  // the wizard, still open with its counts

    // The real back office closed the day already: the till's closes too, and goes (its record stands).
    AppUrl::baseLive = local->baseUrl();
    const auto closed = test::httpCall("POST", local->baseUrl() + closing, QByteArray("{\"remark\": \"elsewhere\"}"), token.toUtf8());
    ASSERT_EQ(closed.json.value("errorCode", -1), 0);
    EXPECT_TRUE(closeWithCounts(screen, {{1, QStringLiteral("1")}}, {}, navigator));
    EXPECT_EQ(count("1 = 1"), 0);
    const Json days = backOfficeDays();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]["dayClosing"], true);
    EXPECT_EQ(days[0]["remark"], "elsewhere");
}

TEST_F(CashUpWithBackOffice, AnOnlineClosingSendsTheCountsAndTheRemarkAsEntered)
{
    cash->online = true;
    ASSERT_TRUE(openByHand(50.0));
    auto* screen = showScreen(*cash, navigator);
    // 1 × 50 in the drawer: exactly the float, nothing sold: matched.
    ASSERT_TRUE(closeWithCounts(screen, {{1, QStringLiteral("1")}}, {}, navigator));
    EXPECT_EQ(navigator->top(), screen);
    const Json days = backOfficeDays();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]["dayClosing"], true);
    EXPECT_EQ(days[0]["tillDrawerCashCount"]["50.0"], 1);
    EXPECT_EQ(days[0]["closingBalanceMatched"], true);
    EXPECT_EQ(days[0]["remark"], "");
    EXPECT_EQ(count("dayClosing = 'false'"), 0);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->days().isEmpty(); }, 10000));
    EXPECT_TRUE(screen->days()[0].dayClosing.value_or(false));
}

namespace {

// The signed-in employee with these rights.
void grant(std::initializer_list<const char*> rights)
{
    Session& session = Session::instance();
    if (session.employeeUuid.isEmpty())
        QCoro::waitFor(session.setEmployeeUuid(QStringLiteral("emp-rights")));
    records::staff::RestaurentEmployeList me;
    me.uuid = session.employeeUuid;
    Json granted = Json::array();
    for (const char* right : rights)
        granted.push_back(right);
    me.drawerAccess = granted;
    test::logins().current().employees.set(QList<records::staff::RestaurentEmployeList>{me});
}

QStringList logTypes()
{
    auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT LogType FROM CashUpLogs ORDER BY Id")));
    QStringList types;
    if (rows.ok())
        for (const DbRow& row : *rows)
            types << row.value(QStringLiteral("LogType")).toString();
    return types;
}

// "Confirm" of a wizard; whether the screen took it.
bool confirm(cashup::CashUpScreen* screen, cashup::ClosingScreen* wizard)
{
    std::optional<bool> taken;
    const auto heard =
        QObject::connect(screen, &cashup::CashUpScreen::closingFinished, screen, [&taken](bool t) { taken = t; });
    for (auto* b : wizard->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Confirm"))
            b->click();
    EXPECT_TRUE(test::waitUntil([&] { return taken.has_value(); }, 15000));
    QObject::disconnect(heard);
    return taken.value_or(false);
}

}  // namespace

TEST_F(CashUpWithBackOffice, WhoeverWorksTheScreenCorrectsAClosedDayAndLeavesItsLogRows)
{
    cash->online = true;
    ASSERT_TRUE(openByHand(50.0));
    auto* screen = showScreen(*cash, navigator);
    ASSERT_TRUE(closeWithCounts(screen, {{1, QStringLiteral("1")}}, {}, navigator));
    ASSERT_TRUE(test::waitUntil([&] { return !screen->days().isEmpty(); }, 10000));
    const records::cashup::CashUpListModel day = *records::cashup::CashUpListModel::tryFromJson(backOfficeDays()[0]);
    ASSERT_TRUE(day.dayClosing.value_or(false));
    EXPECT_EQ(logTypes(), (QStringList{"MANUAL_OPEN_DAY", "MANUAL_CLOSE_DAY"}));

    // No right of the employee beyond the screen itself is asked: the list offers the correction
    // and the wizard opens on the day's own count; a five found makes 5 over.
    grant({"cashUp"});
    EXPECT_TRUE(screen->canEditCashUp(day));
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QToolButton*>(QStringLiteral("editDay-0")) != nullptr; }, 5000));
    auto started = test::start(screen->startEditClosing(day));
    ASSERT_TRUE(test::waitUntil([&] { return started.done(); }, 5000));
    cashup::ClosingScreen* wizard = started.result();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(navigator->top(), wizard);
    // The correction has a title of its own.
    ASSERT_NE(wizard->findChild<QLabel*>(QStringLiteral("closingTitle")), nullptr);
    EXPECT_EQ(wizard->findChild<QLabel*>(QStringLiteral("closingTitle"))->text(), QStringLiteral("Edit Day Closing"));
    EXPECT_EQ(wizard->countField(1)->text(), QStringLiteral("1"));
    EXPECT_EQ(wizard->countField(4)->text(), QString());
    wizard->countField(4)->setText(QStringLiteral("1"));
    wizard->findChild<QLineEdit*>(QStringLiteral("closingNote"))->setText(QStringLiteral("found a fiver"));
    ASSERT_TRUE(confirm(screen, wizard));
    EXPECT_EQ(navigator->top(), screen);
    Json days = backOfficeDays();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]["actualCashTakeCount"], 5.0);
    EXPECT_EQ(days[0]["tillDrawerCashCount"]["5.0"], 1);
    EXPECT_EQ(days[0]["remark"], "found a fiver");
    EXPECT_EQ(days[0]["closingBalanceMatched"], false);
    EXPECT_EQ(days[0]["dayOpeningAtTimeStamp"], *day.dayOpeningAtTimeStamp);
    // Online, a day the till holds no row of is only sent.
    EXPECT_EQ(count("1 = 1"), 0);
    EXPECT_EQ(logTypes(), (QStringList{"MANUAL_OPEN_DAY", "MANUAL_CLOSE_DAY", "EDIT_DAY_CLOSING"}));
    auto detail = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT Detail, Remark, CashUpUuid FROM CashUpLogs WHERE LogType = 'EDIT_DAY_CLOSING'")));
    ASSERT_TRUE(detail.ok());
    const Json changes = Json::parse(detail->front().value(QStringLiteral("Detail")).toString().toStdString());
    EXPECT_EQ(changes["actualCashTakeCount"]["from"], 0.0);
    EXPECT_EQ(changes["actualCashTakeCount"]["to"], 5.0);
    EXPECT_EQ(changes["remark"]["to"], "found a fiver");
    EXPECT_EQ(detail->front().value(QStringLiteral("CashUpUuid")).toString(), day.uuid.value_or(QString()));

    // Offline: the correction is kept on the till, marked for upload, and reaches the back office later.
    cash->online = false;
    days = backOfficeDays();
    auto listed = records::cashup::CashUpListModel::tryFromJson(days[0]);
    ASSERT_TRUE(listed);
    auto again = test::start(screen->startEditClosing(*listed));
    ASSERT_TRUE(test::waitUntil([&] { return again.done(); }, 5000));
    ASSERT_NE(again.result(), nullptr);
    EXPECT_EQ(again.result()->countField(4)->text(), QStringLiteral("1"));
    again.result()->findChild<QLineEdit*>(QStringLiteral("closingNote"))->setText(QStringLiteral("second look"));
    ASSERT_TRUE(confirm(screen, again.result()));
    EXPECT_EQ(count("syncPending = '1' AND dayClosing = 'true' AND remark = 'second look'"), 1);
    cash->online = true;
    push();
    days = backOfficeDays();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]["remark"], "second look");
    EXPECT_EQ(count("1 = 1"), 0);
}

TEST_F(CashUpWithBackOffice, BackOnlineTheScreenKeepsTheTillsFiguresWhileOfflineWorkUploads)
{
    // The upload workers' cycles, as the start passes them to the screen.
    QPointer<QObject> watching;
    std::function<void()> cycleEnded;
    cash->watchUploads = [&](QObject* context, std::function<void()> onCycle) {
        watching = context;
        cycleEnded = std::move(onCycle);
    };
    cash->online = false;
    ASSERT_TRUE(openByHand(100.0));  // kept on the till, waiting to upload
    auto* screen = showScreen(*cash, navigator);
    EXPECT_EQ(screen->online(), false);

    // The link returns with the day still waiting: the till's own figures stay.
    cash->online = true;
    screen->gateChanged(true);
    EXPECT_TRUE(screen->waitingForUploads());
    cash->settle();
    auto loaded = std::make_shared<bool>(false);
    QObject::connect(screen, &cashup::CashUpScreen::loaded, screen, [loaded] { *loaded = true; });
    auto reload = test::start(screen->callApi());
    ASSERT_TRUE(test::waitUntil([&] { return reload.done(); }, 10000));
    EXPECT_EQ(screen->online(), false);
    EXPECT_TRUE(screen->waitingForUploads());

    // Two minutes without the count falling: the back office's figures.
    clock.advance(119'000);
    cash->settle();
    EXPECT_TRUE(screen->waitingForUploads());
    *loaded = false;
    clock.advance(1'000);
    EXPECT_FALSE(screen->waitingForUploads());
    ASSERT_TRUE(test::waitUntil([&] { return *loaded; }, 10000));
    EXPECT_EQ(screen->online(), true);

    // The link goes and comes back with the day still waiting; once an upload cycle has taken it,
    // the back office's figures come at once, not at the next look at the count.
    screen->gateChanged(false);
    cash->settle();
    screen->gateChanged(true);
    cash->settle();
    EXPECT_TRUE(screen->waitingForUploads());
    ASSERT_TRUE(watching);
    push();
    *loaded = false;
    cycleEnded();
    cash->settle();
    EXPECT_FALSE(screen->waitingForUploads());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watching);  // the wait's watchers went with it
    ASSERT_TRUE(test::waitUntil([&] { return *loaded; }, 10000));

    // The link goes and comes back once the day has reached the back office: server figures at once.
    screen->gateChanged(false);
    EXPECT_FALSE(screen->waitingForUploads());
    cash->settle();
    push();
    *loaded = false;
    screen->gateChanged(true);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->waitingForUploads(); }, 10000));
    // The reload the link started ends before the controller goes with the test.
    ASSERT_TRUE(test::waitUntil([&] { return *loaded; }, 10000));
    cash->settle();
}

// The day shows before its round-off and tips are read: while the screen still reads them,
// "Day Closing" cannot be tapped and no wizard opens with figures missing.
TEST_F(CashUpWithBackOffice, DayClosingWaitsUntilTheDaysFiguresAreRead)
{
    cash->online = true;
    ASSERT_TRUE(openByHand(50.0));
    // The button of the latest build of the day's column (one taken away is hidden at once).
    auto closingButtonOf = [](QWidget* screen) -> QPushButton* {
        QPushButton* found = nullptr;
        for (auto* b : screen->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Day Closing") && !(b->isHidden() && b->testAttribute(Qt::WA_WState_ExplicitShowHide)))
                found = b;
        return found;
    };
    {
        // Just made, on the day the controller read before: nothing can be closed until the
        // screen's own read has begun (a tap there had opened the closing on the older figures).
        std::unique_ptr<cashup::CashUpScreen> made(cash->makeScreen());
        ASSERT_NE(closingButtonOf(made.get()), nullptr);
        EXPECT_FALSE(closingButtonOf(made.get())->isEnabled());
        auto early = test::start(made->startClosing());
        ASSERT_TRUE(early.done());
        EXPECT_EQ(early.result(), nullptr);
        bool loaded = false;
        QObject::connect(made.get(), &cashup::CashUpScreen::loaded, made.get(), [&loaded] { loaded = true; });
        ASSERT_TRUE(test::waitUntil([&] { return loaded; }, 15000));
    }
    auto* screen = showScreen(*cash, navigator);
    auto closingButton = [&] { return closingButtonOf(screen); };
    ASSERT_NE(closingButton(), nullptr);
    EXPECT_TRUE(closingButton()->isEnabled());

    auto reload = test::start(screen->callApi());  // suspended at its first read
    ASSERT_FALSE(reload.done());
    ASSERT_NE(closingButton(), nullptr);
    EXPECT_FALSE(closingButton()->isEnabled());
    auto early = test::start(screen->startClosing());
    ASSERT_TRUE(test::waitUntil([&] { return early.done(); }, 10000));
    EXPECT_EQ(early.result(), nullptr);
    EXPECT_EQ(navigator->top(), screen);

    ASSERT_TRUE(test::waitUntil([&] { return reload.done(); }, 10000));
    ASSERT_NE(closingButton(), nullptr);
    EXPECT_TRUE(closingButton()->isEnabled());
    auto later = test::start(screen->startClosing());
    ASSERT_TRUE(test::waitUntil([&] { return later.done(); }, 10000));
    EXPECT_NE(later.result(), nullptr);
    cash->settle();
}

// The open day's float corrected from 200 to 250 on the Cash Up screen, with the back office
// reachable (it refuses a second opening and takes the day's own record) or not: the screen,
// the closing and the back office's day hold the one float 250, the accepted closing leaves no
// copy of the day on the till (no "Sync Device"), and the list shows the closed day.
TEST_F(CashUpWithBackOffice, AFloatCorrectionIsTheDaysOneFloatAndTheClosingClearsTheDay)
{
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        emptyDatabase();
        cash->online = true;
        if (!backOfficeDays().empty()) {
            // The previous round's day stays in the back office's list: a new employee day is opened.
            ASSERT_TRUE(backOfficeDays()[0]["dayClosing"] == true);
        }
        ASSERT_TRUE(openByHand(200.0));
        cash->online = online;
        auto* screen = showScreen(*cash, navigator);
        auto corrected = test::start(screen->submitOpening(QStringLiteral("250"), true));
        ASSERT_TRUE(test::waitUntil([&] { return corrected.done(); }, 15000));
        EXPECT_TRUE(corrected.result());
        EXPECT_DOUBLE_EQ(cash->controller->activeCashUp.get().dayOpeningBalance.value_or(0), 250.0);
        EXPECT_EQ(count("dayClosing = 'false' AND dayOpeningBalance = 250.0"), 1);
        EXPECT_EQ(count(online ? "syncPending = '1' OR editedAt IS NOT NULL" : "syncPending = '1'"), online ? 0 : 1);
        const Json before = backOfficeDays();
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before[0]["dayOpeningBalance"], online ? 250.0 : 200.0);

        // Back online for the closing: the waiting float goes up first; 2 × 100 + 1 × 50 + 2 × 2
        // = 254 counted, 4 over the float of 250 with nothing sold.
        cash->online = true;
        bool reloaded = false;
        const auto heard = QObject::connect(screen, &cashup::CashUpScreen::loaded, screen, [&reloaded] { reloaded = true; });
        auto reloading = test::start(screen->callApi());
        ASSERT_TRUE(test::waitUntil([&] { return reloading.done() && reloaded; }, 15000));
        QObject::disconnect(heard);
        EXPECT_DOUBLE_EQ(cash->controller->activeCashUp.get().dayOpeningBalance.value_or(0), 250.0);
        ASSERT_TRUE(closeWithCounts(screen, {{0, QStringLiteral("2")}, {1, QStringLiteral("1")}, {5, QStringLiteral("2")}}, {},
                                    navigator));
        EXPECT_FALSE(cash->controller->syncRequired.get());
        EXPECT_EQ(count("1 = 1"), 0);
        const Json days = backOfficeDays();
        ASSERT_FALSE(days.empty());
        EXPECT_EQ(days[0]["dayClosing"], true);
        EXPECT_EQ(days[0]["dayOpeningBalance"], 250.0);
        EXPECT_EQ(days[0]["actualCashTakeCount"], 4.0);
        ASSERT_TRUE(test::waitUntil([&] { return !screen->days().isEmpty() && screen->days()[0].dayClosing.value_or(false); },
                                    10000));
        EXPECT_DOUBLE_EQ(screen->days()[0].dayOpeningBalance.value_or(0), 250.0);
        navigator->pop();
        cash->settle();
    }
}

// A day the back office took the closing of while the till still keeps its copy (waiting for an
// upload): the copy keeps the closing's counts, so the list, the offline screen and the ticket
// show the day as closed, not zeros.
TEST_F(CashUpWithBackOffice, AClosedDayKeptOnTheTillListsAndPrintsItsCounts)
{
    cash->online = false;
    ASSERT_TRUE(openByHand(200.0));
    const Json body = {{"tillDrawerCashCount", {{"100.0", 2}, {"50.0", 1}, {"0.5", 1}}},
                       {"cashSaleCount", 37.5},
                       {"posCashTakeCount", 37.5},
                       {"actualCashTakeCount", 50.5},
                       {"actualCashOut", 0},
                       {"posCashupSummaryCount", 37.5},
                       {"actualCashupSummaryCount", 50.5},
                       {"dayClosingBalance", 250.5},
                       {"dayClosingBalanceExpected", 237.5},
                       {"closingBalanceMatched", false},
                       {"remark", "counted"}};
    ASSERT_TRUE(QCoro::waitFor(cash->controller->data().markDayClosedLocally(body, clock.nowMs())).ok());
    const auto days = QCoro::waitFor(cash->controller->getCashUpByEmployeeUuid());
    ASSERT_EQ(days.size(), 1);
    const auto& day = days[0];
    EXPECT_TRUE(day.dayClosing.value_or(false));
    EXPECT_DOUBLE_EQ(day.totalCashCount.value_or(0), 250.5);
    EXPECT_DOUBLE_EQ(day.dayClosingBalance.value_or(0), 250.5);
    EXPECT_DOUBLE_EQ(day.dayClosingBalanceExpected.value_or(0), 237.5);
    EXPECT_DOUBLE_EQ(day.posCashupSummaryCount.value_or(0), 37.5);
    EXPECT_DOUBLE_EQ(day.actualCashupSummaryCount.value_or(0), 50.5);
    EXPECT_DOUBLE_EQ(day.cashSaleCount.value_or(0), 37.5);
    const QByteArray ticket = cashup::CashUpTicketBuilder::printCashUpFunction(day, QStringLiteral("Harbour Kitchen"), {});
    EXPECT_TRUE(ticket.contains("250.50")) << ticket.toStdString();  // the drawer as counted
    EXPECT_TRUE(ticket.contains("237.50")) << ticket.toStdString();  // the float and the cash sales
}

TEST_F(CashUpWithBackOffice, TheDayListsFigureColumnsShareTheWidthAsTenToFourteen)
{
    cash->online = false;
    ASSERT_TRUE(openByHand(50.0));
    window->resize(1280, 720);
    auto* screen = showScreen(*cash, navigator);
    auto* list = screen->findChild<QTableWidget*>(QStringLiteral("cashUpDays"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return list->isVisible() && list->columnWidth(0) > 0; }, 5000));
    QCoreApplication::processEvents();
    const int room = list->viewport()->width() - 85;
    EXPECT_EQ(list->columnWidth(5), 85);
    // 10 : 14 : 14 : 14 : 14 of the room beside the action column, to a pixel of rounding.
    EXPECT_NEAR(list->columnWidth(0), room * 10 / 66, 1);
    for (int c = 1; c < 5; ++c)
        EXPECT_NEAR(list->columnWidth(c), room * 14 / 66, 2) << "column " << c;
    int sum = 0;
    for (int c = 0; c < 6; ++c)
        sum += list->columnWidth(c);
    EXPECT_EQ(sum, list->viewport()->width());
}

// A closing counted by staff hands back the day it closed as the till recorded it (the day the
// Cash Up screen prints by itself), whether the back office took it or the till kept it.
TEST_F(CashUpWithBackOffice, AClosingHandsBackTheDayItClosedWithItsCounts)
{
    const struct {
        const char* name;
        bool online;
    } cases[] = {{"through the back office", true}, {"kept on the till", false}};
    for (const auto& c : cases) {
        emptyDatabase();
        cash->online = c.online;
        ASSERT_TRUE(openByHand(100.0)) << c.name;
        const qint64 openedAt = firstDayOpenedAt();
        cashup::CashUpController& controller = *cash->controller;
        auto loaded = test::start(controller.loadLocalDay());
        ASSERT_TRUE(test::waitUntil([&] { return loaded.done(); }, 10000)) << c.name;
        // 1 × 100 and 5 × 1: 105 in the drawer, 5 over the float of 100 with nothing sold.
        cashup::ClosingInputs inputs;
        inputs.day = controller.activeCashUp.get();
        inputs.counts[0] = QStringLiteral("1");
        inputs.counts[6] = QStringLiteral("5");
        cashup::ClosingExtras extras;
        extras.remark = QStringLiteral("five over");
        auto closing = test::start(controller.closeCountedDay(navigator->top(), inputs, cashup::closingTotals(inputs), extras));
        ASSERT_TRUE(test::waitUntil([&] { return closing.done(); }, 15000)) << c.name;
        const cashup::ClosedDay done = closing.result();
        EXPECT_TRUE(done.closed) << c.name;
        EXPECT_EQ(done.keptHere, !c.online) << c.name;
        ASSERT_TRUE(done.day.has_value()) << c.name;
        EXPECT_TRUE(done.day->dayClosing.value_or(false)) << c.name;
        EXPECT_EQ(done.day->dayOpeningAtTimeStamp.value_or(0), openedAt) << c.name;
        EXPECT_DOUBLE_EQ(done.day->dayOpeningBalance.value_or(0), 100.0) << c.name;
        EXPECT_DOUBLE_EQ(done.day->actualCashupSummaryCount.value_or(0), 5.0) << c.name;
        EXPECT_EQ(done.day->remark.value_or(QString()), QStringLiteral("five over")) << c.name;
        // Through the back office the till keeps no closed day; kept here, it waits for the push.
        EXPECT_EQ(count("dayClosing = 'true'"), c.online ? 0 : 1) << c.name;
    }
}

// "Open Cash Up" (and the drawer's "Cash Up") while the back office may be used and orders made
// since the last closed day's opening are still on the till: the sync screen first, in its
// "upload, then Cash Up" form; offline, or with no such orders, the Cash Up screen itself.
TEST_F(CashUpWithBackOffice, OpeningCashUpSyncsFirstWhileAClosedDaysOrdersAreStillOnTheTill)
{
    RouteRegistry::setFactory(SyncScreen::kThenCashUpRoute, [] {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("SyncThenCashUp"));
        return page;
    });
    RouteRegistry::setFactory(QString::fromLatin1(cashup::CashUpScreen::kRoute), [] {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("CashUpPage"));
        return page;
    });
    cash->online = false;
    ASSERT_TRUE(openByHand(100.0));
    ASSERT_TRUE(QCoro::waitFor(cash->controller->data().markDayClosedBySystem(0.0, 0.0, 0.0, clock.nowMs())).ok());
    const qint64 opened = firstDayOpenedAt();
    struct Case {
        const char* name;
        bool online;
        bool orderAfterOpening;
        const char* opens;
    };
    const Case cases[] = {{"online, an order of the closed day still here", true, true, "SyncThenCashUp"},
                          {"offline", false, true, "CashUpPage"},
                          {"online, no order of the closed day", true, false, "CashUpPage"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("DELETE FROM OrderTable")));
        if (c.orderAfterOpening) {
            ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().rawQuery(
                                           QStringLiteral("INSERT INTO OrderTable (orderId, createdAt) VALUES ('o-1', ?)"),
                                           {QString::number(opened + 1000)}))
                            .ok());
        }
        cash->online = c.online;
        QWidget* below = navigator->top();
        auto opening = test::start(cash->gate->openCashUpScreen(below));
        ASSERT_TRUE(test::waitUntil([&] { return opening.done(); }, 10000));
        ASSERT_NE(navigator->top(), below);
        EXPECT_EQ(navigator->top()->objectName(), QString::fromLatin1(c.opens));
        navigator->pop();
    }
}

// Cash paid into an account on this till that has not reached the back office yet counts in the
// day's expected cash on the Cash Up screen, as the back office counts it once it is uploaded;
// a payment already synced is the back office's to count, and another till's is not this day's.
TEST_F(CashUpWithBackOffice, CashPaidIntoAnAccountNotYetUploadedCountsInTheExpectedCash)
{
    cash->online = true;
    ASSERT_TRUE(openByHand(200.0));
    const qint64 opened = firstDayOpenedAt();
    const auto pay = [&](const char* id, const char* type, double amount, const char* status, const char* own) {
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().rawQuery(
                                       QStringLiteral("INSERT INTO accountTransactionTable (localAccountTransactionId, localAccountId, "
                                                      "transactionType, paymentType, transactionAmount, createdOn, "
                                                      "createdOnThisDevice, syncStatus) VALUES (?, 'acc-1', 'ADD', ?, ?, ?, ?, ?)"),
                                       {QString::fromLatin1(id), QString::fromLatin1(type), amount, QString::number(opened + 1000),
                                        QString::fromLatin1(own), QString::fromLatin1(status)}))
                        .ok());
    };
    pay("t1", "Cash", 10.0, "PENDING", "true");
    pay("t2", "Card", 4.5, "PENDING", "true");
    pay("t3", "Cash", 7.0, "SYNCED", "true");    // the back office has it
    pay("t4", "Cash", 99.0, "PENDING", "false");  // another till's
    auto* screen = showScreen(*cash, navigator);
    const auto& day = cash->controller->activeCashUp.get();
    EXPECT_DOUBLE_EQ(day.cashAccountAndVoucherSaleCount.value_or(0), 10.0);
    EXPECT_DOUBLE_EQ(day.cardAccountAndVoucherSaleCount.value_or(0), 4.5);
    // 200 float + 10.00 into the account, nothing sold: 210.00 due in the drawer, counted 209.50.
    auto started = test::start(screen->startClosing());
    ASSERT_TRUE(test::waitUntil([&] { return started.done(); }, 10000));
    ASSERT_NE(started.result(), nullptr);
    cashup::ClosingScreen* wizard = started.result();
    wizard->countField(0)->setText(QStringLiteral("2"));
    wizard->countField(6)->setText(QStringLiteral("9"));
    wizard->countField(7)->setText(QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(wizard->totals().posCash, 10.0);
    EXPECT_DOUBLE_EQ(wizard->totals().actualCash, 9.5);
    const QString symbol = tabrune::test::cart().currencySymbol.get();
    EXPECT_EQ(wizard->findChild<QLabel*>(QStringLiteral("cashAccountPos"))->text(), symbol + QStringLiteral("10.00"));
    EXPECT_EQ(wizard->findChild<QLabel*>(QStringLiteral("cashDifference"))->text(), symbol + QStringLiteral("-0.50 short"));
    navigator->pop();
}

// A wizard closed without confirming leaves its drawer count and petty cash with the Cash Up
// screen: the next "Day Closing" starts from them. Once a closing is taken they are gone, so
// the next day's closing never starts from yesterday's drawer.
TEST_F(CashUpWithBackOffice, ADrawerCountOutlivesAClosedWizardUntilTheDayIsClosed)
{
    cash->online = false;
    ASSERT_TRUE(openByHand(100.0));
    auto* screen = showScreen(*cash, navigator);
    const auto openWizard = [&]() -> cashup::ClosingScreen* {
        auto started = test::start(screen->startClosing());
        EXPECT_TRUE(test::waitUntil([&] { return started.done(); }, 10000));
        return started.done() ? started.result() : nullptr;
    };
    cashup::ClosingScreen* first = openWizard();
    ASSERT_TRUE(first);
    first->countField(0)->setText(QStringLiteral("1"));
    first->countField(4)->setText(QStringLiteral("3"));
    first->findChild<QLineEdit*>(QStringLiteral("pettyCash"))->setText(QStringLiteral("2.50"));
    first->findChild<QToolButton*>(QStringLiteral("closingClose"))->click();
    ASSERT_EQ(navigator->top(), screen);

    cashup::ClosingScreen* second = openWizard();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->countField(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(second->countField(4)->text(), QStringLiteral("3"));
    EXPECT_EQ(second->findChild<QLineEdit*>(QStringLiteral("pettyCash"))->text(), QStringLiteral("2.50"));
    EXPECT_DOUBLE_EQ(second->totals().drawerCount, 115.0);
    navigator->pop();

    ASSERT_TRUE(closeWithCounts(screen, {{0, QStringLiteral("1")}}, QStringLiteral("done"), navigator));
    ASSERT_TRUE(openByHand(100.0));
    auto reloaded = test::start(screen->callApi());
    ASSERT_TRUE(test::waitUntil([&] { return reloaded.done(); }, 10000));
    cashup::ClosingScreen* nextDay = openWizard();
    ASSERT_TRUE(nextDay);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(nextDay->countField(i)->text().isEmpty()) << i;
    EXPECT_TRUE(nextDay->findChild<QLineEdit*>(QStringLiteral("pettyCash"))->text().isEmpty());
    navigator->pop();
}

// The print icon says the report was printed only once its ticket is queued for a printer.
TEST_F(CashUpWithBackOffice, ThePrintIconClaimsAPrintOnlyWhenTheTicketIsQueued)
{
    cash->online = false;
    ASSERT_TRUE(openByHand(200.0));
    ASSERT_TRUE(QCoro::waitFor(cash->controller->data().markDayClosedLocally(Json{{"remark", "counted"}}, clock.nowMs())).ok());
    auto* screen = showScreen(*cash, navigator);
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QToolButton*>(QStringLiteral("printDay-0")) != nullptr; }, 5000));
    screen->findChild<QToolButton*>(QStringLiteral("printDay-0"))->click();
    QStringList toasts;
    ASSERT_TRUE(test::waitUntil([&] {
        toasts = ToastHost::visibleToasts(window.get());
        return std::any_of(toasts.begin(), toasts.end(), [](const QString& t) { return t.contains(QStringLiteral("No printer")); });
    }, 5000)) << toasts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(std::none_of(toasts.begin(), toasts.end(),
                             [](const QString& t) { return t == QStringLiteral("CashUp report printed successfully"); }))
        << toasts.join(QStringLiteral(" | ")).toStdString();
}

// Online the automatic opening asks the back office first: a day of today's window it already
// holds (here closed) opens nothing and marks the session as run; an opening it refuses stores
// nothing and the cycle waits for the next day's start.
TEST_F(CashUpWithBackOffice, TheAutomaticCycleTakesTodaysDayFromTheBackOfficeAndStoresNoOpeningItRefuses)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const auto at = [&zone](int h, int m) { return QDateTime(QDate(2026, 1, 10), QTime(h, m), zone).toMSecsSinceEpoch(); };
    clock.setNow(at(12, 0));
    records::venue::RestaurentDetailModel r = tabrune::test::cart().restaurantDetail.get();
    r.cashupForceOpenTimeStamp = at(9, 0);
    r.cashupForceCloseTimeStamp = at(23, 0);
    tabrune::test::cart().restaurantDetail.set(r);
    AppUrl::baseLive = backOffice.baseUrl();
    cash->online = true;
    const QByteArray list = QByteArray("/pos/v1/restaurant-employee/employee-cashup-list/") + employee.toUtf8();
    const QByteArray opening = QByteArray("/pos/v1/restaurant-employee/day-opening/") + employee.toUtf8();
    // One run of the cycle; when its timer is set for.
    const auto runCycle = [this] {
        auto started = test::start(cash->dayCycle->start());
        EXPECT_TRUE(test::waitUntil([&] { return started.done(); }, 10000));
        const auto armed = cash->dayCycle->armedForMs();
        cash->dayCycle->stop();
        return armed;
    };
    const qint64 tomorrowAtNine = at(9, 0) + 86'400'000 + 1000;

    // Nothing of today on the back office, and it refuses the opening.
    backOffice.answer("POST", list, test::BackOfficeStandIn::envelope(Json::array()));
    backOffice.answer("POST", opening, test::BackOfficeStandIn::envelope(Json::object(), 1, "Day already open elsewhere"));
    EXPECT_EQ(runCycle(), tomorrowAtNine);
    EXPECT_EQ(backOffice.server().count("POST", opening), 1);
    EXPECT_EQ(count("1 = 1"), 0);
    EXPECT_EQ(cash->dayCycle->revision.get(), 0);
    EXPECT_EQ(cashup::CashUpDayMarker::lastStartSession(), std::nullopt);

    // The back office holds a closed day opened at 09:05 today: no opening, the session counts as run.
    const Json day = {{"uuid", "DAY-TODAY"},
                      {"dayOpening", true},
                      {"dayOpeningAtTimeStamp", at(9, 5)},
                      {"dayClosing", true},
                      {"dayClosingAtTimeStamp", at(11, 0)}};
    backOffice.answer("POST", list, test::BackOfficeStandIn::envelope(Json::array({day})));
    EXPECT_EQ(runCycle(), tomorrowAtNine);
    EXPECT_EQ(backOffice.server().count("POST", opening), 1);  // not asked again
    EXPECT_EQ(count("1 = 1"), 0);
    EXPECT_EQ(cashup::CashUpDayMarker::lastStartSession(), at(9, 0));
}
