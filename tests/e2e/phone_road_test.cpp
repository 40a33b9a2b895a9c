// The road on a waiter's phone: the same fresh till, but on a phone-sized screen, so every screen
// opens in its phone layout. From the phone home screen's order-kind menu a takeaway is started,
// its customer form checked out empty, two items added, the cart paid in cash, and the bill
// printed with the totals worked out by hand; the till then goes back to the phone home.
//
// The layout follows the screen, not the window: this suite runs in its own CTest entry whose
// offscreen screen is 400 by 860 (e2e_phone); on any larger screen it is skipped.

#include "till_driver.h"

#include "back_office/back_office_server.h"
#include "core/config/client_config.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "features/order_entry/order_entry_widgets.h"
#include "shared/ui/toasts.h"
#include "support/tcp_sink.h"
#include "support/temp_home.h"
#include "window/engine_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tabrune;

namespace {

struct PhoneStand {
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::TcpSink> printer;
    QTemporaryDir backOfficeFolder;
    std::unique_ptr<back_office::BackOfficeServer> backOffice;
    std::unique_ptr<host::EngineWindow> window;
};

PhoneStand& phoneStand()
{
    static PhoneStand s;
    return s;
}

bool phoneScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && layoutForSize(screen->size()) == LayoutKind::Phone;
}

class PhoneRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!phoneScreen())
            return;
        PhoneStand& s = phoneStand();
        s.home = std::make_unique<test::TempHome>();
        QString error;
        auto restaurant = back_office::RestaurantData::load(QStringLiteral(TABRUNE_SAMPLE_RESTAURANT_DIR), &error);
        ASSERT_TRUE(restaurant) << error.toStdString();
        s.printer = std::make_unique<test::TcpSink>();
        ASSERT_TRUE(s.printer->listenOnOwnLoopback(9100)) << "no loopback address free for the printer sink";
        for (auto& printer : restaurant->lists.at("printer-list"))
            printer["ipAddress"] = s.printer->address().toStdString();
        s.backOffice = std::make_unique<back_office::BackOfficeServer>(std::move(*restaurant));
        ASSERT_TRUE(s.backOffice->start(s.backOfficeFolder.filePath(QStringLiteral("back_office.db"))))
            << s.backOffice->errorString().toStdString();
        qputenv(kBackOfficeUrlVariable, s.backOffice->baseUrl().toUtf8());
        auto project = host::makeEngineProject(QStringLiteral("/nonexistent"), {});
        project.applicationModule = QStringLiteral(TABRUNE_TEST_APP_MODULE);
        s.window = std::make_unique<host::EngineWindow>(project);
        QSignalSpy shown(s.window.get(), &host::EngineWindow::firstFrameShown);
        ASSERT_TRUE(s.window->openWindow(QStringLiteral("Kelvor POS"), QPoint(0, 0), QSize(400, 860)));
        ASSERT_TRUE(shown.wait(10000));
    }
    static void TearDownTestSuite()
    {
        PhoneStand& s = phoneStand();
        s.window.reset();
        s.backOffice.reset();
        s.printer.reset();
        qunsetenv(kBackOfficeUrlVariable);
        s.home.reset();
    }
    void SetUp() override
    {
        if (!phoneScreen())
            GTEST_SKIP() << "the phone road runs on a phone-sized screen (CTest entry e2e_phone)";
    }

    test::TillDriver driver{phoneStand().window ? phoneStand().window->contentWidget() : nullptr};

    // The item's dialog: open it from its tile (again while a closing dialog swallows the tap),
    // tap each choice, "Add"; the cart bar then counts one line more.
    ::testing::AssertionResult addItem(const QString& category, const QString& title, const QStringList& choices, int linesAfter)
    {
        if (!driver.waitFor([&] { return driver.tapWidget(category); }))
            return ::testing::AssertionFailure() << "no menu tab " << category.toStdString() << ": " << driver.describe().toStdString();
        if (!driver.waitFor([&] {
                const QStringList open = driver.labelTexts(QStringLiteral("itemDialogTitle"));
                if (open.isEmpty())
                    driver.tapWidget(title);
                return !open.isEmpty() && open.first().startsWith(title);
            }))
            return ::testing::AssertionFailure() << title.toStdString() << " does not open: " << driver.describe().toStdString();
        for (const QString& choice : choices) {
            bool tapped = false;
            if (!driver.waitFor([&] {
                    for (QWidget* w : QApplication::allWidgets())
                        if (auto* b = qobject_cast<QAbstractButton*>(w);
                            b && b->isVisible() && b->isCheckable() && b->accessibleName() == choice) {
                            if (b->isChecked())
                                return true;
                            if (!tapped) {
                                QTest::mouseClick(b, Qt::LeftButton);
                                tapped = true;
                            }
                        }
                    return false;
                }))
                return ::testing::AssertionFailure() << choice.toStdString() << " cannot be chosen: " << driver.describe().toStdString();
        }
        if (!driver.tapButton(QStringLiteral("Add")))
            return ::testing::AssertionFailure() << "no Add: " << driver.describe().toStdString();
        // The "Add to Cart" bar's badge counts the lines.
        const QString count = QString::number(linesAfter);
        if (!driver.waitFor([&] { return driver.labelTexts(QStringLiteral("cartCount")) == QStringList{count}; }))
            return ::testing::AssertionFailure() << "the cart bar's badge does not read " << count.toStdString() << ": "
                                                 << driver.labelTexts(QStringLiteral("cartCount")).join(QStringLiteral(", ")).toStdString();
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

// Worked by hand (prices include GST at 10 %):
//   Cappuccino 4.80 + Regular 0.00 + Full cream 0.00 + Extra shot 0.60 = 5.40
//   Toasted Banana Bread                                                 = 9.50
//   Total 14.90 (no round-off), GST 14.90 / 11 = 1.3545 -> 1.35, before GST 13.55;
//   cash 20.00 gives 5.10 change.
TEST_F(PhoneRoad, ATakeawayFromThePhoneHomeIsPaidInCashAndItsBillPrinted)
{
    // The sign-in screens (in whichever layout the start picks), then the phone home.
    const auto either = [&](const QString& tablet, const QString& phone, int ms = 20000) {
        return driver.waitFor([&] { return driver.route() == tablet || driver.route() == phone; }, ms);
    };
    ASSERT_TRUE(either(routes::brandCode, routes::brandCodeMobile, 30000)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.typeInto(QStringLiteral("brandCodeField"), QStringLiteral("HARBOUR"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Proceed"))) << driver.describe().toStdString();
    ASSERT_TRUE(either(routes::login, routes::loginMobile)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.typeInto(QStringLiteral("userNameField"), QStringLiteral("demo@harbourkitchen.example")));
    ASSERT_TRUE(driver.typeInto(QStringLiteral("passwordField"), QStringLiteral("harbour-demo")));
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Login"))) << driver.describe().toStdString();
    ASSERT_TRUE(either(routes::deviceChoice, routes::deviceChoiceMobile)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapText(QStringLiteral("Front Counter till")); })) << driver.describe().toStdString();
    ASSERT_TRUE(either(routes::welcome, routes::welcomeMobile, 120000)) << driver.describe().toStdString();
    for (int card : {1, 2, 3}) {
        const QString name = QStringLiteral("Picture card %1").arg(card);
        ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(name); })) << driver.describe().toStdString();
    }
    ASSERT_TRUE(driver.waitForRoute(routes::homeMobile)) << driver.describe().toStdString();

    // The header's ⋮: "Takeaway Order", an empty customer form, "Checkout". Until the home has
    // read its floors the till answers "Please create default table": the menu is tried again.
    QStringList seen;  // what the till said meanwhile
    QElapsedTimer sinceTry;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            for (const QString& toast : ToastHost::visibleToasts(ToastHost::window()))
                if (!seen.contains(toast))
                    seen << toast;
            if (driver.tapButton(QStringLiteral("Checkout")))
                return true;
            QMenu* menu = driver.screen() ? driver.screen()->findChild<QMenu*>(QStringLiteral("orderKindPopup")) : nullptr;
            if (menu && menu->isVisible()) {
                for (QAction* action : menu->actions())
                    if (action->text() == QLatin1String("Takeaway Order")) {
                        action->trigger();
                        menu->close();
                        sinceTry.start();
                    }
                return false;
            }
            if (!sinceTry.isValid() || sinceTry.elapsed() > 2000) {
                driver.tapWidget(QStringLiteral("orderKindMenu"));
                sinceTry.start();
            }
            return false;
        },
        60000))
        << driver.describe().toStdString() << " " << seen.join(u'|').toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::orderEntryMobile)) << driver.describe().toStdString();

    const ::testing::AssertionResult coffee = addItem(QStringLiteral("Drinks"), QStringLiteral("Cappuccino"),
                                                      {QStringLiteral("Regular"), QStringLiteral("Extra shot")}, 1);
    ASSERT_TRUE(coffee);
    const ::testing::AssertionResult bread = addItem(QStringLiteral("Breakfast"), QStringLiteral("Toasted Banana Bread"), {}, 2);
    ASSERT_TRUE(bread);
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("addToCart"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CartMobileScreen"))) << driver.describe().toStdString();
    EXPECT_TRUE(driver.waitFor([&] {
        auto* box = driver.screen() ? driver.screen()->findChild<order_entry::TotalsBox*>() : nullptr;
        return box && box->valueOf(QStringLiteral("Total Bill")) == QLatin1String("$14.90") &&
               box->valueOf(QStringLiteral("GST")) == QLatin1String("$1.35");
    })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Pay")); })) << driver.describe().toStdString();

    // Cash 20.00; the trading day is opened first when the payment asks for it.
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("PaymentScreen"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tender-Cash")); })) << driver.describe().toStdString();
    bool cashEntryShown = false;
    ASSERT_TRUE(driver.waitFor([&] {
        cashEntryShown = driver.typeInto(QStringLiteral("cashEntry"), QStringLiteral("20"));
        return cashEntryShown || driver.tapButton(QStringLiteral("Open Cash Up"));
    })) << driver.describe().toStdString();
    if (!cashEntryShown) {
        ASSERT_TRUE(driver.openDayFromCashUp()) << driver.describe().toStdString();
        // Back on the payment screen it asks about the day again: a tap meanwhile goes nowhere.
        ASSERT_TRUE(driver.waitFor([&] {
            if (driver.typeInto(QStringLiteral("cashEntry"), QStringLiteral("20")))
                return true;
            driver.tapWidget(QStringLiteral("tender-Cash"));
            return false;
        }))
            << driver.describe().toStdString();
    }
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Proceed"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return !driver.labelTexts(QStringLiteral("cashChangeText")).isEmpty(); }))
        << driver.describe().toStdString();
    EXPECT_EQ(driver.labelTexts(QStringLiteral("cashChangeText")).first().toStdString(), "Return $5.10 to customer");
    ASSERT_TRUE(driver.tapButton(QStringLiteral("OK"))) << driver.describe().toStdString();
    // A phone-sized till goes back to the phone home.
    ASSERT_TRUE(driver.waitForRoute(routes::homeMobile)) << driver.describe().toStdString();

    // The bill, as printed.
    test::TcpSink& printer = *phoneStand().printer;
    ASSERT_TRUE(driver.waitFor(
        [&] { return !test::ticketsWith(test::printedTickets(printer.allBytes()), QStringLiteral("TOTAL")).isEmpty(); }, 60000));
    const QList<QStringList> bills = test::ticketsWith(test::printedTickets(printer.allBytes()), QStringLiteral("TOTAL"));
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(test::capture(bills.front(), QStringLiteral("^TOTAL +(\\S+)$")).value_or(QString()).toStdString(), "$14.90");
    EXPECT_EQ(test::capture(bills.front(), QStringLiteral("^GST Amount +(\\S+)$")).value_or(QString()).toStdString(), "1.35");
}
