// The road a restaurant takes on a fresh till, end to end: the local back office serves the
// sample restaurant on a loopback port, the till's real module runs in the host's window
// (offscreen) with TABRUNE_BACK_OFFICE_URL pointing at it, and the driver goes through the
// screens as staff would. The road goes as far as the screens of this build reach: a screen that
// is still a placeholder ends it there (the test says where), so each area that lands extends it.
// The sample restaurant's two printers point at a TCP sink on a loopback address of its own,
// listening on the printers' fixed port: the kitchen ticket of the order arrives there, and
// after the cash payment the drawer kick and the bill.

#include "till_driver.h"

#include "back_office/back_office_server.h"
#include "start/app_entry.h"
#include "start/app_services.h"
#include "features/remote_print/remote_print_poller.h"
#include "features/till_sync/master_pos.h"
#include "core/config/client_config.h"
#include "core/database/database_helper.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_registry.h"
#include "core/network/app_url.h"
#include "features/order_entry/order_entry_widgets.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"
#include "support/card_terminal_fakes.h"
#include "support/tcp_sink.h"
#include "support/temp_home.h"
#include "window/engine_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <vector>

using namespace tabrune;
using back_office::Json;

namespace {

struct Stand {
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::TcpSink> kitchenPrinter;
    std::unique_ptr<test::FakeWindcaveTerminal> cardTerminal;
    QTemporaryDir backOfficeFolder;
    std::unique_ptr<back_office::BackOfficeServer> backOffice;
    std::unique_ptr<host::EngineWindow> window;
};

Stand& stand()
{
    static Stand s;
    return s;
}

// Whether the road goes on to `route`: its real screen is in this build.
bool builtScreen(const QString& route)
{
    if (RouteRegistry::has(route))
        return true;
    std::cout << "[road] ends at " << route.toStdString() << ": that screen is not in this build yet\n";
    ::testing::Test::RecordProperty("roadEndsAt", route.toStdString());
    return false;
}

// The rows of a query as text, for failure messages.
std::string dump(const QString& sql)
{
    auto read = QCoro::waitFor(DatabaseHelper::instance().rawQuery(sql, {}));
    if (!read.ok())
        return read.error().message.toStdString();
    QStringList lines;
    for (const DbRow& row : *read) {
        QStringList cells;
        for (const auto& [name, value] : row.cells())
            cells << name + QLatin1Char('=') + value.toVariant().toString();
        lines << cells.join(QStringLiteral(", "));
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

qint64 rows(const QString& table)
{
    auto read = QCoro::waitFor(DatabaseHelper::instance().query(table));
    return read.ok() ? static_cast<qint64>(read->size()) : -1;
}

// One line of an order as staff enter it, and what it prints: its block (its own line and the
// indented lines under it, spaces run together) on the kitchen ticket and on the bill.
struct CartItem {
    QString category;          // the menu tab to open first
    QString title;             // the item's tile
    QStringList choices;       // sizes and options, by their titles, tapped in this order
    QString ticketTitle;       // how its line starts on the tickets (a long title wraps)
    QStringList kitchenBlock;
    QStringList billBlock;
};

// The dine-in order: a breakfast with a required choice (eggs) and an extra, a coffee in a size
// with a milk, a beer in a size. Every item's price includes GST at 10 %.
QList<CartItem> dineInOrder()
{
    return {
        {QStringLiteral("Breakfast"), QStringLiteral("Smashed Avocado on Sourdough"),
         {QStringLiteral("Fried"), QStringLiteral("Halloumi")}, QStringLiteral("Smashed Avocado"),
         {QStringLiteral("1 Smashed Avocado on"), QStringLiteral("Sourdough"), QStringLiteral("ADD-ONS"),
          QStringLiteral("ADD FRIED"), QStringLiteral("ADD HALLOUMI")},
         // 19.50 + Fried 0.00 + Halloumi 5.00
         {QStringLiteral("1 Smashed Avocado on Sourdough 24.50"), QStringLiteral("+ Fried"), QStringLiteral("+ Halloumi")}},
        {QStringLiteral("Drinks"), QStringLiteral("Flat White"), {QStringLiteral("Large"), QStringLiteral("Oat")},
         QStringLiteral("Flat White"),
         {QStringLiteral("1 Flat White"), QStringLiteral("Size: Large"), QStringLiteral("ADD-ONS"), QStringLiteral("ADD OAT")},
         // 4.80 + Large 0.80 + Oat 0.80
         {QStringLiteral("1 Flat White 6.40"), QStringLiteral("Size: Large"), QStringLiteral("+ Oat")}},
        {QStringLiteral("Drinks"), QStringLiteral("Harbour Pale Ale"), {QStringLiteral("Schooner")},
         QStringLiteral("Harbour Pale Ale"), {QStringLiteral("1 Harbour Pale Ale"), QStringLiteral("Size: Schooner")},
         // 10.00 + Schooner 0.00
         {QStringLiteral("1 Harbour Pale Ale 10.00"), QStringLiteral("Size: Schooner")}},
    };
}

// The takeaway: a coffee in a size with an extra, and a breakfast without choices.
QList<CartItem> takeawayOrder()
{
    return {
        {QStringLiteral("Drinks"), QStringLiteral("Cappuccino"), {QStringLiteral("Regular"), QStringLiteral("Extra shot")},
         QStringLiteral("Cappuccino"),
         {QStringLiteral("1 Cappuccino"), QStringLiteral("Size: Regular"), QStringLiteral("ADD-ONS"),
          QStringLiteral("ADD FULL CREAM"), QStringLiteral("ADD EXTRA SHOT")},
         // 4.80 + Regular 0.00 + Full cream 0.00 (the milk unless another is chosen) + Extra shot 0.60
         {QStringLiteral("1 Cappuccino 5.40"), QStringLiteral("Size: Regular"), QStringLiteral("+ Full cream"),
          QStringLiteral("+ Extra shot")}},
        {QStringLiteral("Breakfast"), QStringLiteral("Toasted Banana Bread"), {}, QStringLiteral("Toasted Banana"),
         {QStringLiteral("1 Toasted Banana Bread")}, {QStringLiteral("1 Toasted Banana Bread 9.50")}},
    };
}

std::string text(const QList<QStringList>& tickets)
{
    QStringList out;
    for (const QStringList& ticket : tickets)
        out << ticket.join(QLatin1Char('\n')) << QStringLiteral("---- cut ----");
    return out.join(QLatin1Char('\n')).toStdString();
}

// What the first line of `ticket` matching `pattern` holds in its first capture, "(no such line)"
// when no line matches.
std::string captured(const QStringList& ticket, const char* pattern)
{
    return test::capture(ticket, QString::fromLatin1(pattern)).value_or(QStringLiteral("(no such line)")).toStdString();
}

bool ticketHas(const QStringList& ticket, const QString& text)
{
    for (const QString& line : ticket)
        if (line.contains(text))
            return true;
    return false;
}

// The customer bills among `tickets`: those with a TOTAL line that are not a payment's own receipt.
QList<QStringList> billsIn(const QList<QStringList>& tickets)
{
    QList<QStringList> bills;
    for (const QStringList& ticket : test::ticketsWith(tickets, QStringLiteral("TOTAL")))
        if (!ticketHas(ticket, QStringLiteral("PAYMENT RECEIPT")))
            bills << ticket;
    return bills;
}

// An item's block on a ticket: the first line holding `title` and the indented lines under it,
// each with its runs of spaces made one.
QStringList itemBlock(const QStringList& ticket, const QString& title)
{
    QStringList block;
    for (const QString& line : ticket) {
        if (block.isEmpty()) {
            if (line.contains(title))
                block << line.simplified();
            continue;
        }
        if (line.trimmed().isEmpty() || !line.startsWith(QLatin1Char(' ')))
            break;
        block << line.simplified();
    }
    return block;
}

// A block's lines as one text, " | " between them.
std::string lines(const QStringList& block) { return block.join(QStringLiteral(" | ")).toStdString(); }
std::string block(const QStringList& ticket, const QString& title) { return lines(itemBlock(ticket, title)); }

class Road : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Stand& s = stand();
        s.home = std::make_unique<test::TempHome>();
        QString error;
        auto restaurant = back_office::RestaurantData::load(QStringLiteral(TABRUNE_SAMPLE_RESTAURANT_DIR), &error);
        ASSERT_TRUE(restaurant) << error.toStdString();
        // The printers, at their fixed port, on a loopback address of the sink's own.
        s.kitchenPrinter = std::make_unique<test::TcpSink>();
        ASSERT_TRUE(s.kitchenPrinter->listenOnOwnLoopback(9100)) << "no loopback address free for the printer sink";
        for (auto& printer : restaurant->lists.at("printer-list"))
            printer["ipAddress"] = s.kitchenPrinter->address().toStdString();
        // The tills' card terminal: a Windcave stand-in on loopback that approves every purchase.
        s.cardTerminal = std::make_unique<test::FakeWindcaveTerminal>();
        for (auto& device : restaurant->devices)
            device["posPaymentDeviceMap"] = Json::parse(
                QStringLiteral(R"({"WindCave":[{"serialNumber":"WC-ROAD-1","paymentGateway":"WindCave","deviceName":"Counter",)"
                               R"("id":"dev-road","otherPaymentOptionMap":{"User":"till","WindCaveKey":"k1","Url":"%1",)"
                               R"("CurrencyCode":"AUD","Station":"ST1"}}]})")
                    .arg(s.cardTerminal->url())
                    .toStdString());
        s.backOffice = std::make_unique<back_office::BackOfficeServer>(std::move(*restaurant));
        ASSERT_TRUE(s.backOffice->start(s.backOfficeFolder.filePath(QStringLiteral("back_office.db"))))
            << s.backOffice->errorString().toStdString();
        qputenv(kBackOfficeUrlVariable, s.backOffice->baseUrl().toUtf8());

        auto project = host::makeEngineProject(QStringLiteral("/nonexistent"), {});
        project.applicationModule = QStringLiteral(TABRUNE_TEST_APP_MODULE);
        s.window = std::make_unique<host::EngineWindow>(project);
        QSignalSpy shown(s.window.get(), &host::EngineWindow::firstFrameShown);
        ASSERT_TRUE(s.window->openWindow(QStringLiteral("Kelvor POS"), QPoint(10, 10), QSize(1280, 720)));
        ASSERT_TRUE(shown.wait(10000));
    }
    static void TearDownTestSuite()
    {
        Stand& s = stand();
        s.window.reset();
        s.backOffice.reset();
        s.kitchenPrinter.reset();
        s.cardTerminal.reset();
        qunsetenv(kBackOfficeUrlVariable);
        s.home.reset();
    }

    test::TillDriver driver{stand().window ? stand().window->contentWidget() : nullptr};

    // The visible chip (a size or an option of the item dialog) titled `title`.
    static QAbstractButton* chip(const QString& title)
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* b = qobject_cast<QAbstractButton*>(w);
                b && b->isVisible() && b->isCheckable() && b->accessibleName() == title)
                return b;
        return nullptr;
    }

    // Adds the item through its dialog: opens it (tapping its tile until the dialog is open: a
    // tap while the last dialog is still closing opens nothing), chooses each size and option
    // until the dialog shows it chosen, then "Add", until the cart shows one more line of it.
    ::testing::AssertionResult addToCart(const CartItem& item)
    {
        const auto linesOfItem = [&] {
            return driver.labelTexts(QStringLiteral("lineTitle")).filter(item.ticketTitle).size();  // a long title is cut short
        };
        const qsizetype lines = linesOfItem();
        if (!item.category.isEmpty() && !driver.waitFor([&] { return driver.tapWidget(item.category); }))
            return ::testing::AssertionFailure() << "no menu tab " << item.category.toStdString() << ": "
                                                 << driver.describe().toStdString();
        if (!driver.waitFor([&] {
                const QStringList open = driver.labelTexts(QStringLiteral("itemDialogTitle"));
                if (open.isEmpty())
                    driver.tapWidget(item.title);
                return !open.isEmpty() && open.first().startsWith(item.title);
            }))
            return ::testing::AssertionFailure() << "the dialog of " << item.title.toStdString()
                                                 << " does not open: " << driver.describe().toStdString();
        for (const QString& choice : item.choices) {
            bool tapped = false;
            if (!driver.waitFor([&] {
                    QAbstractButton* c = chip(choice);
                    if (c && c->isChecked())
                        return true;
                    if (c && !tapped) {
                        QTest::mouseClick(c, Qt::LeftButton);
                        tapped = true;
                    }
                    return false;
                }))
                return ::testing::AssertionFailure() << item.title.toStdString() << ": " << choice.toStdString()
                                                     << " cannot be chosen: " << driver.describe().toStdString();
        }
        if (!driver.tapButton(QStringLiteral("Add")))
            return ::testing::AssertionFailure() << item.title.toStdString() << ": no Add: " << driver.describe().toStdString();
        if (!driver.waitFor([&] { return linesOfItem() == lines + 1; }))
            return ::testing::AssertionFailure()
                   << item.title.toStdString() << " not in the cart: "
                   << driver.labelTexts(QStringLiteral("lineTitle")).join(u'|').toStdString() << " "
                   << driver.labelTexts(QStringLiteral("itemDialogTitle")).join(u'|').toStdString() << " "
                   << driver.describe().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The cart's totals box as the screen shows it: Item Total (before GST), GST, Total Bill.
    QStringList shownTotals() const
    {
        auto* box = driver.screen() ? driver.screen()->findChild<order_entry::TotalsBox*>() : nullptr;
        if (!box)
            return {};
        return {box->valueOf(QStringLiteral("Item Total")), box->valueOf(QStringLiteral("GST")),
                box->valueOf(QStringLiteral("Total Bill"))};
    }

    struct Payment {
        bool done = false;
        QString change;  // the change the till shows after the payment
    };
    // On the payment screen: cash of `amount`, "Proceed", the change shown, "OK", back home.
    Payment payCash(const QString& amount)
    {
        Payment paid;
        if (!driver.waitForRoute(QStringLiteral("PaymentScreen")) ||
            !driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tender-Cash")); }))
            return paid;
        // Before the first sale the trading day is opened: the payment asks for it, Cash Up opens it
        // with the restaurant's float, and the tender is tapped again.
        bool cashEntryShown = false;
        if (!driver.waitFor([&] {
                cashEntryShown = driver.typeInto(QStringLiteral("cashEntry"), amount);
                return cashEntryShown || driver.tapButton(QStringLiteral("Open Cash Up"));
            }))
            return paid;
        if (!cashEntryShown) {
            if (!driver.openDayFromCashUp())
                return paid;
            dayOpenedAtTheGate = true;
            // Back on the payment screen it asks about the day again: a tap meanwhile goes nowhere.
            if (!driver.waitFor([&] {
                    if (driver.typeInto(QStringLiteral("cashEntry"), amount))
                        return true;
                    driver.tapWidget(QStringLiteral("tender-Cash"));
                    return false;
                }))
                return paid;
        }
        if (!driver.tapButton(QStringLiteral("Proceed")))
            return paid;
        if (!driver.waitFor([&] { return !driver.labelTexts(QStringLiteral("cashChangeText")).isEmpty(); }))
            return paid;
        paid.change = driver.labelTexts(QStringLiteral("cashChangeText")).first();
        paid.done = driver.tapButton(QStringLiteral("OK")) && driver.waitForRoute(routes::home);
        return paid;
    }

    // The order of this type the back office stored last, null when it has none.
    Json storedOrder(const QString& orderType)
    {
        auto orders = QCoro::waitFor(backOffice().store().allOrders());
        Json found;
        if (orders.ok())
            for (const Json& order : *orders)
                if (order.value("orderType", Json()) == orderType.toStdString())
                    found = order;
        return found;
    }
    // From home, through the drawer: the order history, opened on `orderId`, the newest order the
    // back office keeps.
    ::testing::AssertionResult historyOpensOn(const QString& orderId)
    {
        if (!driver.tapWidget(QStringLiteral("Menu")) ||
            !driver.waitFor([&] { return driver.tapWidget(QStringLiteral("drawer-entry-History")); }) ||
            !driver.waitForRoute(QStringLiteral("OrderHistory")))
            return ::testing::AssertionFailure() << "no order history: " << driver.describe().toStdString();
        if (!driver.waitFor([&] { return driver.labelTexts(QStringLiteral("history-detail-number")) == QStringList{orderId}; }, 30000))
            return ::testing::AssertionFailure() << driver.labelTexts(QStringLiteral("history-detail-number")).join(u'|').toStdString()
                                                 << " instead of " << orderId.toStdString();
        return ::testing::AssertionSuccess();
    }
    // From home: a takeaway of `takeawayOrder()`, "Pay", the payment screen showing its 14.90.
    ::testing::AssertionResult takeawayAtThePaymentScreen()
    {
        if (!driver.waitFor([&] { return driver.tapWidget(QStringLiteral("takeawayOrder")); }) ||
            !driver.waitForRoute(routes::orderEntry))
            return ::testing::AssertionFailure() << "no takeaway order: " << driver.describe().toStdString();
        for (const CartItem& item : takeawayOrder())
            if (::testing::AssertionResult added = addToCart(item); !added)
                return added;
        if (!driver.waitFor([&] { return driver.tapButton(QStringLiteral("Pay")); }) || !driver.waitForRoute(QStringLiteral("PaymentScreen")))
            return ::testing::AssertionFailure() << "no payment screen: " << driver.describe().toStdString();
        // A tap on a section or a tender waits for the order's balance to be loaded.
        if (!driver.waitFor([&] { return driver.labelTexts(QStringLiteral("balanceAmount")) == QStringList{QStringLiteral("$14.90")}; }))
            return ::testing::AssertionFailure() << driver.labelTexts(QStringLiteral("balanceAmount")).join(u'|').toStdString();
        return ::testing::AssertionSuccess();
    }
    back_office::BackOfficeServer& backOffice() { return *stand().backOffice; }
    bool dayOpenedAtTheGate = false;
    test::TcpSink& kitchenPrinter() { return *stand().kitchenPrinter; }
    test::FakeWindcaveTerminal& cardTerminal() { return *stand().cardTerminal; }
};

}  // namespace

TEST_F(Road, FromAFreshTillThroughTheKitchenToAPaidAndPrintedBill)
{
    // A fresh till opens on the brand-code screen, talking to the local back office.
    ASSERT_TRUE(driver.waitForRoute(routes::brandCode, 30000)) << driver.describe().toStdString();
    EXPECT_EQ(AppUrl::baseLive, backOffice().baseUrl());
    // The network gate's reachability probe reached it.
    EXPECT_TRUE(driver.waitFor([&] { return backOffice().served().contains(QStringLiteral("HEAD /")); }))
        << backOffice().served().join(QStringLiteral(", ")).toStdString();
    if (!builtScreen(routes::brandCode))
        return;

    // Brand code, then the account's sign-in.
    ASSERT_TRUE(driver.typeInto(QStringLiteral("brandCodeField"), QStringLiteral("HARBOUR"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Proceed"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::login)) << driver.describe().toStdString();
    if (!builtScreen(routes::login))
        return;
    ASSERT_TRUE(driver.typeInto(QStringLiteral("userNameField"), QStringLiteral("demo@harbourkitchen.example")));
    ASSERT_TRUE(driver.typeInto(QStringLiteral("passwordField"), QStringLiteral("harbour-demo")));
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Login"))) << driver.describe().toStdString();

    // The device choice: this till becomes the Front Counter.
    ASSERT_TRUE(driver.waitForRoute(routes::deviceChoice)) << driver.describe().toStdString();
    if (!builtScreen(routes::deviceChoice))
        return;
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapText(QStringLiteral("Front Counter till")); }))
        << driver.describe().toStdString();

    // The first sync stores the sample store, then the employee sign-in opens.
    ASSERT_TRUE(driver.waitFor([&] { return driver.route().startsWith(routes::firstSync); }))
        << driver.describe().toStdString();
    const QString frontCounter = QString::fromStdString(
        back_office::RestaurantData::load(QStringLiteral(TABRUNE_SAMPLE_RESTAURANT_DIR), nullptr)->devices.at(0)["key"].get<std::string>());
    EXPECT_TRUE(backOffice().served().contains(QStringLiteral("PUT /pos/v1/restaurant-employee/update-device-id/") + frontCounter))
        << backOffice().served().join(QStringLiteral(", ")).toStdString();
    if (!builtScreen(driver.route()))
        return;
    ASSERT_TRUE(driver.waitForRoute(routes::welcome, 120000)) << driver.describe().toStdString();
    EXPECT_EQ(rows(QStringLiteral("itemTable")), 60);
    EXPECT_EQ(rows(QStringLiteral("categoryTable")), 8);
    EXPECT_EQ(rows(QStringLiteral("taxDetails")), 1);
    EXPECT_EQ(rows(QStringLiteral("PrinterTable")), 2);
    EXPECT_EQ(rows(QStringLiteral("restaurent_List")), 1);
    if (!builtScreen(routes::welcome))
        return;

    // The manager's lock cards: Red Circle, Blue Square, Green Triangle.
    // (The cards show once their pictures are downloaded.)
    for (int card : {1, 2, 3}) {
        const QString name = QStringLiteral("Picture card %1").arg(card);
        ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(name); })) << driver.describe().toStdString();
    }
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();

    // The home screen draws the sample restaurant's Dining Room with its tables.
    ASSERT_TRUE(driver.waitFor([&] { return driver.describe().contains(QStringLiteral("Dining Room")); }))
        << driver.describe().toStdString();

    // The main menu: the drawer over the floor, and the store's information from it.
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Menu"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("drawer-entry-Store Info")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("store-info"))) << driver.describe().toStdString();
    // The employee tab names who signed in with the lock cards.
    EXPECT_TRUE(driver.waitFor([&] {
        return driver.labelTexts(QStringLiteral("employee-name")) == QStringList{QStringLiteral("Employee Name:- Maya Chen")};
    })) << driver.labelTexts(QStringLiteral("employee-name")).join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("store-info-close"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();

    // A tab on Table 1: its start dialog, then the order screen.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("Table 1")); })) << driver.describe().toStdString();
    // The tab name sits behind the dialog's "Enter Mobile No. and Tab Name" switch.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("customerSwitch")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.typeInto(QStringLiteral("tabNameField"), QStringLiteral("Road Test")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.typeInto(QStringLiteral("coversField"), QStringLiteral("2")));
    ASSERT_TRUE(driver.tapButton(QStringLiteral("OK"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::orderEntry)) << driver.describe().toStdString();
    if (!builtScreen(routes::orderEntry))
        return;

    // The dine-in order: a breakfast with two options, a coffee in a size with an option, and a
    // beer in a size, each through its item dialog.
    // The hand-worked dine-in sale. Menu prices include GST at 10 %; a line's GST is its amount
    // less that amount divided by 1.1 and rounded to the cent:
    //   Smashed Avocado on Sourdough 19.50 + Eggs: Fried 0.00 + Add a side: Halloumi 5.00 = 24.50,
    //     GST 24.50 - 22.27 (24.50 / 1.1 = 22.2727) = 2.23
    //   Flat White 4.80 + Size: Large 0.80 + Milk: Oat 0.80                              =  6.40,
    //     GST  6.40 -  5.82 ( 6.40 / 1.1 =  5.8182) = 0.58
    //   Harbour Pale Ale 10.00 + Size: Schooner 0.00                                      = 10.00,
    //     GST 10.00 -  9.09 (10.00 / 1.1 =  9.0909) = 0.91
    //   Total 24.50 + 6.40 + 10.00 = 40.90 (whole ten cents: the cash needs no round-off);
    //   GST 2.23 + 0.58 + 0.91 = 3.72 (and 40.90 / 11 = 3.718 rounds to 3.72 as well);
    //   before GST 40.90 - 3.72 = 37.18. Cash 50.00 gives 50.00 - 40.90 = 9.10 change.
    for (const CartItem& item : dineInOrder()) {
        const ::testing::AssertionResult added = addToCart(item);
        ASSERT_TRUE(added);
    }
    EXPECT_EQ(driver.labelTexts(QStringLiteral("lineTitle")).size(), 3);
    // The screen agrees with the bill below: 37.18 before GST, GST 3.72, 40.90 in all.
    EXPECT_TRUE(driver.waitFor([&] {
        return shownTotals() == QStringList{QStringLiteral("$37.18"), QStringLiteral("$3.72"), QStringLiteral("$40.90")};
    })) << shownTotals().join(QStringLiteral(", ")).toStdString();

    // "Place Order": the order is saved, the screen goes back to the floor.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Place Order")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();

    // The kitchen tickets: the kitchen's (the breakfast) and the bar's (the drinks), each line
    // with its size and options under it.
    ASSERT_TRUE(driver.waitFor(
        [&] {
            const auto tickets = test::printedTickets(kitchenPrinter().allBytes());
            return !test::ticketsWith(tickets, QStringLiteral("Smashed Avocado")).isEmpty() &&
                   !test::ticketsWith(tickets, QStringLiteral("Flat White")).isEmpty() &&
                   !test::ticketsWith(tickets, QStringLiteral("Harbour Pale Ale")).isEmpty();
        },
        60000))
        << kitchenPrinter().allBytes().toStdString() << "\nprint jobs:\n"
        << dump(QStringLiteral("SELECT Status, PrinterIP, PrinterPort, ErrorCode, ErrorMessage FROM PrintJobs")) << "\nlines:\n"
        << dump(QStringLiteral("SELECT itemTitle, isKotPrint, punchAt, printerId FROM OrderItemTable"));
    const QList<QStringList> kitchenTickets = test::printedTickets(kitchenPrinter().allBytes());
    for (const CartItem& item : dineInOrder()) {
        const QList<QStringList> found = test::ticketsWith(kitchenTickets, item.ticketTitle);
        ASSERT_EQ(found.size(), 1) << item.title.toStdString() << " is not on one kitchen ticket:\n" << text(kitchenTickets);
        EXPECT_EQ(block(found.front(), item.ticketTitle), lines(item.kitchenBlock)) << text(found);
        EXPECT_TRUE(found.front().contains(QStringLiteral("Table     1"))) << text(found);
        EXPECT_TRUE(found.front().contains(QStringLiteral("Customer  Road Test"))) << text(found);
    }
    EXPECT_TRUE(kitchenPrinter().allBytes().endsWith("\x1dV0")) << "the ticket ends with its cut";
    const qsizetype ticketEnd = kitchenPrinter().allBytes().size();

    // The order is uploaded to the back office.
    ASSERT_TRUE(driver.waitFor(
        [&] { return backOffice().served().contains(QStringLiteral("POST /pos/v1/restaurant-employee/sync-order")); }, 60000))
        << backOffice().served().join(QStringLiteral(", ")).toStdString();

    // Table 1 again, drawn as taken: its order opens, and Pay leads to the payment screen.
    auto takenTable = [](const QString& name) -> QWidget* {
        for (QWidget* w : QApplication::allWidgets())
            if (w->isVisible() && w->accessibleName() == name && w->accessibleDescription() == QStringLiteral("Occupied"))
                return w;
        return nullptr;
    };
    ASSERT_TRUE(driver.waitFor([&] { return takenTable(QStringLiteral("Table 1")) != nullptr; })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Table 1")));
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("Open order")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::orderEntry)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("lineTitle")).size() == 3; }))
        << driver.labelTexts(QStringLiteral("lineTitle")).join(u'|').toStdString();
    // The order is loaded as placed once the footer offers "Update Order".
    ASSERT_TRUE(driver.waitFor([&] {
        const QString shown = driver.describe();
        return shown.contains(QStringLiteral("Table No-1")) && shown.contains(QStringLiteral("Update Order"));
    })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Pay")); })) << driver.describe().toStdString();
    const Payment paid = payCash(QStringLiteral("50"));
    ASSERT_TRUE(paid.done) << paid.change.toStdString() << ' ' << driver.describe().toStdString();
    // The trading day was opened at the first tender, through the back office, which keeps it open.
    EXPECT_TRUE(dayOpenedAtTheGate);
    const auto days = QCoro::waitFor(backOffice().store().days(QString()));
    ASSERT_TRUE(days.ok());
    ASSERT_EQ(days->size(), 1u);
    EXPECT_EQ((*days)[0].value("dayClosing", true), false);

    EXPECT_EQ(paid.change.toStdString(), "Return $9.10 to customer");

    // The bill prints at the receipt printer after the payment, with the drawer kick.
    ASSERT_TRUE(driver.waitFor(
        [&] {
            const QByteArray bytes = kitchenPrinter().allBytes().mid(ticketEnd);
            return bytes.contains("\x1bp030") && !test::ticketsWith(test::printedTickets(bytes), QStringLiteral("TOTAL")).isEmpty();
        },
        60000))
        << kitchenPrinter().allBytes().mid(ticketEnd).toStdString() << "\nprint jobs:\n"
        << dump(QStringLiteral("SELECT PrintType, Status, ErrorMessage FROM PrintJobs"));
    const QList<QStringList> bills =
        test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(ticketEnd)), QStringLiteral("TOTAL"));
    ASSERT_EQ(bills.size(), 1) << text(bills);
    const QStringList& bill = bills.front();
    for (const CartItem& item : dineInOrder())
        EXPECT_EQ(block(bill, item.ticketTitle), lines(item.billBlock)) << text(bills);
    EXPECT_EQ(captured(bill, "^Total \\(Inclusive GST\\) +(\\S+)$"), "40.90") << text(bills);
    EXPECT_EQ(captured(bill, "^TOTAL +(\\S+)$"), "$40.90") << text(bills);
    EXPECT_EQ(captured(bill, "^GST Amount +(\\S+)$"), "3.72") << text(bills);
    EXPECT_EQ(captured(bill, "^Payment Mode +(\\S+)$"), "Cash") << text(bills);
    for (const char* row : {"Surcharge", "Card Surcharge", "Discount", "Voluntary Tip", "Round"})
        EXPECT_FALSE(ticketHas(bill, QString::fromLatin1(row))) << row << " on the bill:\n" << text(bills);
    // The kitchen got each line once: the upload, the back office's copies of the order and the
    // payment sent none of them to the kitchen again.
    const QList<QStringList> afterKitchen = test::printedTickets(kitchenPrinter().allBytes().mid(ticketEnd));
    for (const CartItem& item : dineInOrder())
        for (const QStringList& ticket : test::ticketsWith(afterKitchen, item.ticketTitle))
            EXPECT_TRUE(ticketHas(ticket, QStringLiteral("TOTAL"))) << item.title.toStdString() << " went to the kitchen again:\n"
                                                                    << text(afterKitchen);

    // The back office stores the settled order with the same amounts (in cents).
    EXPECT_TRUE(driver.waitFor([&] { return backOffice().served().count(QStringLiteral("POST /pos/v1/restaurant-employee/sync-order")) >= 2; }, 60000))
        << backOffice().served().join(QStringLiteral(", ")).toStdString();
    Json stored;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            stored = storedOrder(QStringLiteral("DineIn"));
            return stored.is_object() && stored.value("paymentStatus", Json()) == "Completed";
        },
        60000))
        << stored.dump(1);
    EXPECT_EQ(stored["tabName"], "Road Test");
    EXPECT_EQ(stored["orderSubTotal"], 3718);
    EXPECT_EQ(stored["orderTaxTotal"], 372);
    EXPECT_EQ(stored["orderTotal"], 4090);
    EXPECT_EQ(stored["orderRoundOffAmount"], 0);
    ASSERT_EQ(stored["orderTaxes"].size(), 1u) << stored["orderTaxes"].dump(1);
    EXPECT_EQ(stored["orderTaxes"][0]["taxTitle"], "GST 10%");
    EXPECT_EQ(stored["orderTaxes"][0]["taxAmount"], 372);
    struct StoredLine {
        int total, tax;
        std::string size;
        std::vector<std::string> options;
    };
    const std::map<std::string, StoredLine> storedLines = {
        {"Smashed Avocado on Sourdough", {2450, 223, "", {"Fried", "Halloumi"}}},
        {"Flat White", {640, 58, "Large", {"Oat"}}},
        {"Harbour Pale Ale", {1000, 91, "Schooner", {}}}};
    ASSERT_EQ(stored["itemRequestList"].size(), 3u);
    for (const Json& line : stored["itemRequestList"]) {
        const StoredLine& expected = storedLines.at(line["title"].get<std::string>());
        EXPECT_EQ(line["itemTotalPrice"], expected.total) << line["title"];
        EXPECT_EQ(line["itemTotalTax"], expected.tax) << line["title"];
        // A line without a variation carries "itemVariationRef": null.
        const Json variation = line.value("itemVariationRef", Json());
        EXPECT_EQ(variation.is_object() ? variation.value("title", "") : std::string(), expected.size) << line["title"];
        std::vector<std::string> options;
        for (const Json& group : line["itemCustomizations"])
            for (const Json& option : group["customizationOptions"])
                options.push_back(option["title"].get<std::string>());
        EXPECT_EQ(options, expected.options) << line["title"];
    }
    qint64 settled = 0;
    for (const Json& settlement : stored["orderBillSettlementList"])
        settled += settlement.value("amount", 0LL);
    EXPECT_EQ(settled, 4090) << stored["orderBillSettlementList"].dump(1);
    // Once the back office has it, the settled order leaves the till's open orders.
    EXPECT_TRUE(driver.waitFor([&] { return rows(QStringLiteral("OrderTable")) == 0; }, 60000))
        << dump(QStringLiteral("SELECT orderId, orderStatus, paymentStatus FROM OrderTable"));
}

// Runs after the dine-in road, on the same till: a takeaway paid straight from the cart, whose
// kitchen ticket prints once the payment is taken.
TEST_F(Road, ATakeawayPaidFromTheCartPrintsItsKitchenTicketAfterThePayment)
{
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << "the dine-in road did not end at home: " << driver.describe().toStdString();
    const qsizetype before = kitchenPrinter().allBytes().size();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("takeawayOrder")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::orderEntry)) << driver.describe().toStdString()
                                                        << " (without a default table the till says \"Please create default table\")";
    // The hand-worked takeaway (prices include GST at 10 %, as above):
    //   Cappuccino 4.80 + Size: Regular 0.00 + Milk: Full cream 0.00 + Coffee extras: Extra shot 0.60
    //                                                                         = 5.40, GST 5.40 - 4.91 = 0.49
    //   Toasted Banana Bread 9.50                                             = 9.50, GST 9.50 - 8.64 = 0.86
    //   Total 14.90 (whole ten cents: no round-off), GST 1.35 (14.90 / 11 = 1.3545), before GST 13.55;
    //   cash 20.00 gives 20.00 - 14.90 = 5.10 change.
    for (const CartItem& item : takeawayOrder()) {
        const ::testing::AssertionResult added = addToCart(item);
        ASSERT_TRUE(added);
    }
    // The screen agrees with the bill below: 13.55 before GST, GST 1.35, 14.90 in all.
    EXPECT_TRUE(driver.waitFor([&] {
        return shownTotals() == QStringList{QStringLiteral("$13.55"), QStringLiteral("$1.35"), QStringLiteral("$14.90")};
    })) << shownTotals().join(QStringLiteral(", ")).toStdString();
    // A takeaway is paid before it goes to the kitchen: the cart offers only "Pay".
    EXPECT_TRUE(driver.waitFor([&] {
        return driver.labelTexts(QStringLiteral("kotNote")).contains(QStringLiteral("* KOT will print after payment"));
    })) << driver.labelTexts(QStringLiteral("kotNote")).join(u'|').toStdString();
    EXPECT_FALSE(driver.describe().contains(QStringLiteral("Place Order"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Pay")); })) << driver.describe().toStdString();
    // Nothing reaches the kitchen before the payment.
    EXPECT_TRUE(test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(before)), QStringLiteral("Cappuccino")).isEmpty());
    const Payment paid = payCash(QStringLiteral("20"));
    ASSERT_TRUE(paid.done) << paid.change.toStdString() << ' ' << driver.describe().toStdString();

    EXPECT_EQ(paid.change.toStdString(), "Return $5.10 to customer");

    // After the payment: the bill, and the kitchen ticket of each station, once.
    ASSERT_TRUE(driver.waitFor(
        [&] {
            const auto tickets = test::printedTickets(kitchenPrinter().allBytes().mid(before));
            return !test::ticketsWith(tickets, QStringLiteral("TOTAL")).isEmpty();
        },
        60000))
        << kitchenPrinter().allBytes().mid(before).toStdString();
    const bool kitchenTicketsPrinted = driver.waitFor(
        [&] {
            const auto tickets = test::printedTickets(kitchenPrinter().allBytes().mid(before));
            return !test::ticketsWith(tickets, QStringLiteral("Toasted Banana")).isEmpty() &&
                   test::ticketsWith(tickets, QStringLiteral("Cappuccino")).size() >= 2;  // the bill and the bar's ticket
        },
        30000);
    const QList<QStringList> tickets = test::printedTickets(kitchenPrinter().allBytes().mid(before));
    EXPECT_TRUE(kitchenTicketsPrinted) << "no kitchen ticket after the payment:\n" << text(tickets) << "\nprint jobs:\n"
                                       << dump(QStringLiteral("SELECT PrintType, Status, ErrorMessage FROM PrintJobs"));
    const QList<QStringList> bills = test::ticketsWith(tickets, QStringLiteral("TOTAL"));
    ASSERT_EQ(bills.size(), 1) << text(tickets);
    EXPECT_EQ(captured(bills.front(), "^TOTAL +(\\S+)$"), "$14.90") << text(bills);
    EXPECT_EQ(captured(bills.front(), "^GST Amount +(\\S+)$"), "1.35") << text(bills);
    for (const CartItem& item : takeawayOrder())
        EXPECT_EQ(block(bills.front(), item.ticketTitle), lines(item.billBlock)) << text(bills);
    for (const CartItem& item : takeawayOrder()) {
        QList<QStringList> kots;
        for (const QStringList& ticket : test::ticketsWith(tickets, item.ticketTitle))
            if (!ticketHas(ticket, QStringLiteral("TOTAL")))
                kots << ticket;
        EXPECT_EQ(kots.size(), 1) << item.title.toStdString() << " is not on one kitchen ticket:\n" << text(tickets);
        if (kots.size() == 1) {
            EXPECT_EQ(block(kots.front(), item.ticketTitle), lines(item.kitchenBlock)) << text(kots);
        }
    }

    Json stored;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            stored = storedOrder(QStringLiteral("TakeAway"));
            return stored.is_object() && stored.value("paymentStatus", Json()) == "Completed";
        },
        60000))
        << stored.dump(1);
    EXPECT_EQ(stored["orderSubTotal"], 1355);
    EXPECT_EQ(stored["orderTaxTotal"], 135);
    EXPECT_EQ(stored["orderTotal"], 1490);
    // The back office hears that the lines went to the kitchen.
    for (const Json& line : stored["itemRequestList"])
        EXPECT_EQ(line["isKotPrint"], "true") << line["title"];

    // What asked for each kitchen ticket, as its print job keeps it: the dine-in's "Place Order"
    // saved the order (CART_UPDATE_ORDER); the takeaway's tickets were sent by its payment, which
    // is no cart action, so their jobs keep none.
    auto actions = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT IFNULL(ActionType, 'none') AS action FROM PrintJobs WHERE PrintType = 'KOT' ORDER BY CreatedAt, rowid"), {}));
    ASSERT_TRUE(actions.ok()) << actions.error().message.toStdString();
    QStringList asked;
    for (const DbRow& row : *actions)
        if (const QString action = row.value(QStringLiteral("action")).toVariant().toString(); !asked.contains(action))
            asked << action;
    EXPECT_EQ(asked, (QStringList{QStringLiteral("CART_UPDATE_ORDER"), QStringLiteral("none")}))
        << dump(QStringLiteral("SELECT PrintType, ActionType, Status FROM PrintJobs"));
}

// Runs after the takeaway, on the same till: the takeaway, paid with $20.00 cash for $14.90 and
// kept by the back office, is refunded from the order history. Its one payment is the cash
// payment of 1490 cents, so the refund gives back $14.90; the back office then lists a refund
// of -1490 cents naming that payment, and the dialog shows the payment as refunded.
TEST_F(Road, ATakeawayPaidInCashIsRefundedFromTheOrderHistory)
{
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << "the takeaway road did not end at home: " << driver.describe().toStdString();
    Json stored;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            stored = storedOrder(QStringLiteral("TakeAway"));
            return stored.is_object() && stored.value("paymentStatus", Json()) == "Completed";
        },
        60000))
        << stored.dump(1);
    const QString orderId = QString::fromStdString(stored.value("orderId", ""));
    ASSERT_FALSE(orderId.isEmpty()) << stored.dump(1);

    // The order history, from the drawer, opens on the newest order the back office keeps.
    const ::testing::AssertionResult opened = historyOpensOn(orderId);
    ASSERT_TRUE(opened);

    // Refund, a reason, Process Refund: the cash goes back at once.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("history-refund")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.typeInto(QStringLiteral("refund-reason"), QStringLiteral("Wrong order")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("↩ Process Refund"))) << driver.describe().toStdString();
    // Booked once at the back office; the reloaded detail lists the refund of the one payment, so
    // the dialog no longer offers a refund ("All Refunded", disabled).
    EXPECT_TRUE(driver.waitFor(
        [&] {
            return driver.labelTexts(QStringLiteral("refund-history-type")) == QStringList{QStringLiteral("Cash(Refund)")} &&
                   !driver.describe().contains(QStringLiteral("Process Refund"));
        },
        30000))
        << driver.describe().toStdString();
    EXPECT_EQ(backOffice().served().count(QStringLiteral("POST /pos/v1/restaurant-employee/initiate-refund")), 1);
    EXPECT_EQ(backOffice().served().count(QStringLiteral("POST /pos/v1/restaurant-employee/update-refund-status")), 1);

    ASSERT_TRUE(driver.tapWidget(QStringLiteral("refund-close"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("history-close")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
}

// Runs after the refund, on the same till: the back office asks this till (by the device it is
// bound to) to print the first line of the last takeaway again. Within one poll of the till
// a kitchen ticket with the Cappuccino, and without the banana bread (line 2, not
// asked for), reaches the kitchen printer as a new ticket, not a duplicate, and the back office
// hears that it printed.
TEST_F(Road, TheBackOfficeAsksTheTillToPrintAKitchenTicketAgain)
{
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << "the road before did not end at home: " << driver.describe().toStdString();
    const Json order = storedOrder(QStringLiteral("TakeAway"));
    ASSERT_TRUE(order.is_object() && order.contains("orderId"));
    const auto bindings = QCoro::waitFor(backOffice().store().deviceBindings());
    ASSERT_TRUE(bindings.ok() && !bindings->empty());
    const QString device = bindings->begin()->first;
    const qsizetype before = kitchenPrinter().allBytes().size();
    const QString requestId = backOffice().offerPrintRequest(
        Json{{"message", "PrintKot"}, {"orderId", order["orderId"]}, {"deviceId", device.toStdString()},
             {"itemSequenceNumberList", "1"}});
    // The till's polls, here one after another instead of every 30 s (a poll already running
    // when the request arrived may have missed it).
    AppServices* services = AppEntry::instance().services();
    ASSERT_TRUE(services && services->printRequests && services->printRequests->running());
    std::optional<test::Started<int>> poll;
    Json answer;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            if (!poll || poll->done())
                poll = test::start(services->printRequests->pollOnce());
            const auto bodies = QCoro::waitFor(backOffice().store().uploadBodies(QStringLiteral("print-request-answer")));
            if (bodies.ok())
                for (const QString& body : *bodies) {
                    const Json read = Json::parse(body.toStdString(), nullptr, false);
                    if (read.is_object() && read.value("requestId", std::string()) == requestId.toStdString())
                        answer = read;
                }
            return answer.is_object();
        },
        45000))
        << "no answer to the print request";
    EXPECT_EQ(answer["status"], "PRINTED") << answer.dump();
    ASSERT_TRUE(driver.waitFor(
        [&] {
            return !test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(before)), QStringLiteral("Cappuccino"))
                        .isEmpty();
        },
        30000))
        << kitchenPrinter().allBytes().mid(before).toStdString();
    const QList<QStringList> tickets = test::printedTickets(kitchenPrinter().allBytes().mid(before));
    EXPECT_TRUE(test::ticketsWith(tickets, QStringLiteral("Toasted Banana")).isEmpty()) << text(tickets);
    EXPECT_TRUE(test::ticketsWith(tickets, QStringLiteral("DUPLICATE")).isEmpty()) << text(tickets);
    EXPECT_TRUE(test::ticketsWith(tickets, QStringLiteral("TOTAL")).isEmpty()) << text(tickets);
}

// A takeaway shared by two guests: the bill split in two equal shares, the first paid in cash, the
// second on the card terminal.
TEST_F(Road, ATakeawaySplitInTwoIsPaidHalfInCashAndHalfByCard)
{
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << "the road before did not end at home: " << driver.describe().toStdString();
    const qsizetype before = kitchenPrinter().allBytes().size();
    // Worked by hand: the same takeaway as above, 14.90 (GST 1.35). Split in two: 7.45 and 7.45.
    //   Share 1 in cash: 7.45 is taken to the 10 c below, 7.40 (round-off -0.05); 10.00 gives 2.60.
    //   The balance is then 14.90 - 0.05 - 7.40 = 7.45, the second share, charged to the card.
    //   Paid 7.40 + 7.45 = 14.85 = 14.90 - 0.05: the bill's TOTAL.
    // (The shares grow only once the order's balance is loaded: "+" before that says the bill is 0.)
    const ::testing::AssertionResult atPayment = takeawayAtThePaymentScreen();
    ASSERT_TRUE(atPayment);
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Split")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("splitPlus")); })) << driver.describe().toStdString();
    const auto chips = [&] { return driver.describe(); };
    EXPECT_TRUE(driver.waitFor([&] {
        return driver.labelTexts(QStringLiteral("splitCount")) == QStringList{QStringLiteral("2")};
    })) << chips().toStdString();

    // Share 1 in cash.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tender-Cash")); }));
    ASSERT_TRUE(driver.waitFor([&] { return driver.typeInto(QStringLiteral("cashEntry"), QStringLiteral("10")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Proceed")));
    ASSERT_TRUE(driver.waitFor([&] { return !driver.labelTexts(QStringLiteral("cashChangeText")).isEmpty(); }))
        << driver.describe().toStdString();
    EXPECT_EQ(driver.labelTexts(QStringLiteral("cashChangeText")).first().toStdString(), "Return $2.60 to customer");
    ASSERT_TRUE(driver.tapButton(QStringLiteral("OK")));
    // One share left, of the balance.
    EXPECT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("splitCount")) == QStringList{QStringLiteral("1")}; }))
        << driver.describe().toStdString();
    EXPECT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("balanceAmount")) == QStringList{QStringLiteral("$7.45")}; }))
        << driver.labelTexts(QStringLiteral("balanceAmount")).join(u'|').toStdString();

    // Share 2 on the card: the terminal approves the purchase.
    cardTerminal().purchaseAnswer = test::windcaveRunning(QStringLiteral("PRESENT CARD"), true, {}, QStringLiteral("AMOUNT 7.45"));
    cardTerminal().standing = test::windcaveFinished(true).replace("<AmtA>1250</AmtA>", "<AmtA>745</AmtA>");
    // Card is tapped once the cash share is settled (a tap while a tender settles does nothing).
    QStringList seen;  // what the till said meanwhile (a refusal shows as a passing toast)
    const auto collectTexts = [&seen] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* l = qobject_cast<QLabel*>(w); l && l->isVisible() && !l->text().isEmpty() && !seen.contains(l->text()))
                seen << l->text();
    };
    ASSERT_TRUE(driver.waitFor([&] {
        collectTexts();
        if (driver.tapButton(QStringLiteral("Proceed")))
            return true;
        driver.tapWidget(QStringLiteral("tender-Card"));
        return false;
    })) << driver.describe().toStdString() << ' ' << seen.join(u'|').toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return !driver.labelTexts(QStringLiteral("cardPaymentSuccess")).isEmpty(); }, 60000))
        << driver.describe().toStdString();
    bool chargedTheShare = false;
    for (const auto& r : cardTerminal().server.requestsTo("POST", "/pos"))
        chargedTheShare = chargedTheShare || (r.body.contains("<TxnType>Purchase</TxnType>") && r.body.contains("7.45"));
    EXPECT_TRUE(chargedTheShare);
    ASSERT_TRUE(driver.tapButton(QStringLiteral("OK")));

    // The bill: the two shares, the round-off and the total paid.
    ASSERT_TRUE(driver.waitFor([&] { return !billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(before))).isEmpty(); }, 60000));
    const QList<QStringList> bills = billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(before)));
    ASSERT_EQ(bills.size(), 1) << text(bills);
    EXPECT_EQ(captured(bills.front(), "^TOTAL +(\\S+)$"), "$14.85") << text(bills);
    EXPECT_EQ(captured(bills.front(), "^Round Off +(\\S+)$"), "(-)0.05") << text(bills);

    Json stored;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            stored = storedOrder(QStringLiteral("TakeAway"));
            return stored.is_object() && stored.value("paymentStatus", Json()) == "Completed" &&
                   stored.value("orderBillSettlementList", Json::array()).size() == 2;
        },
        60000))
        << stored.dump(1);
    QStringList tenders;
    for (const Json& row : stored["orderBillSettlementList"])
        tenders << QString::fromStdString(row.value("settlementType", std::string())) + QLatin1Char(' ') +
                       QString::fromStdString(row.value("settlementSection", std::string()));
    EXPECT_EQ(tenders, (QStringList{QStringLiteral("Cash Split"), QStringLiteral("Card Split")})) << stored.dump(1);

    // Each share's own receipt: the first leaves 14.90 - 0.05 - 7.40 = 7.45 due, the second none.
    ASSERT_TRUE(driver.waitFor(
        [&] { return test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(before)), QStringLiteral("PAYMENT RECEIPT")).size() == 2; },
        60000));
    const QList<QStringList> receipts =
        test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(before)), QStringLiteral("PAYMENT RECEIPT"));
    EXPECT_EQ(captured(receipts[0], "^TOTAL PAID +(\\S+)$"), "$7.40") << text(receipts);
    EXPECT_EQ(captured(receipts[0], "^BALANCE DUE +(\\S+)$"), "$7.45") << text(receipts);
    EXPECT_TRUE(ticketHas(receipts[0], QStringLiteral("PARTIALLY PAID"))) << text(receipts);
    EXPECT_EQ(captured(receipts[1], "^TOTAL PAID +(\\S+)$"), "$14.85") << text(receipts);
    EXPECT_EQ(captured(receipts[1], "^BALANCE DUE +(\\S+)$"), "$0.00") << text(receipts);
}

// Runs after the split takeaway: a takeaway charged whole to a staff member's account from the
// payment screen. Worked by hand: the same takeaway, 14.90; Maya Chen's staff account (limit
// 200.00, nothing owed) takes 10 % off: 1.49, so 13.41 is charged and owed. The bill names the
// account with the discount, the charge and the balance; the till's ledger keeps one charge row.
TEST_F(Road, ATakeawayChargedToAStaffAccountPrintsTheChargeOnItsBill)
{
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << "the road before did not end at home: " << driver.describe().toStdString();
    const qsizetype before = kitchenPrinter().allBytes().size();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("takeawayOrder")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::orderEntry)) << driver.describe().toStdString();
    for (const CartItem& item : takeawayOrder()) {
        const ::testing::AssertionResult added = addToCart(item);
        ASSERT_TRUE(added);
    }
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Pay")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("PaymentScreen"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tender-Account")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("accountTile-hk-acct-0002")); })) << driver.describe().toStdString();
    // The shown row: a pane built again leaves its old rows hidden until their deferred
    // deletion, which this test's event processing does not run.
    const auto footer = [&](const QString& row) {
        if (!driver.screen())
            return QString();
        for (QWidget* w : driver.screen()->findChildren<QWidget*>(QStringLiteral("row-") + row))
            if (w->isVisible())
                if (QLabel* value = w->findChild<QLabel*>(QStringLiteral("value")))
                    return value->text();
        return QString();
    };
    const auto rows = [&] {
        QStringList out{driver.describe()};
        if (QWidget* screen = driver.screen())
            for (QWidget* w : screen->findChildren<QWidget*>())
                if (w->objectName().startsWith(QStringLiteral("row-")) || w->objectName().startsWith(QStringLiteral("accountTile-")))
                    out << w->objectName() + (w->isVisible() ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
        return out.join(QStringLiteral("; ")).toStdString();
    };
    EXPECT_TRUE(driver.waitFor([&] { return footer(QStringLiteral("Charge to Account")) == QStringLiteral("$13.41"); }))
        << rows();
    EXPECT_EQ(footer(QStringLiteral("Account discount")).toStdString(), "$1.49");
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("accountAssign"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Confirm Charge")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home, 60000)) << driver.describe().toStdString();

    ASSERT_TRUE(driver.waitFor([&] { return !billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(before))).isEmpty(); }, 60000));
    const QList<QStringList> bills = billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(before)));
    ASSERT_EQ(bills.size(), 1) << text(bills);
    EXPECT_TRUE(ticketHas(bills.front(), QStringLiteral("CHARGED TO ACCOUNT"))) << text(bills);
    EXPECT_EQ(captured(bills.front(), "^Account +(Maya Chen)$"), "Maya Chen") << text(bills);
    EXPECT_EQ(captured(bills.front(), "^Account discount +(\\S+)$"), "1.49") << text(bills);
    EXPECT_EQ(captured(bills.front(), "^Amount +(\\S+)$"), "13.41") << text(bills);
    EXPECT_EQ(captured(bills.front(), "^Account Balance +(\\S+)$"), "13.41") << text(bills);

    auto ledger = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT transactionType, transactionAmount, discountAmount FROM accountTransactionTable "
                       "WHERE localAccountId = 'hk-acct-0002'"),
        {}));
    ASSERT_TRUE(ledger.ok());
    ASSERT_EQ(ledger->size(), 1u) << dump(QStringLiteral("SELECT * FROM accountTransactionTable"));
    EXPECT_EQ(ledger->front().value("transactionType").toString(), "LESS");
    EXPECT_DOUBLE_EQ(ledger->front().value("transactionAmount").toDouble(), 13.41);
    EXPECT_DOUBLE_EQ(ledger->front().value("discountAmount").toDouble(), 1.49);

    // The back office holds the order with its one "Account" settlement (13.41 after the 1.49
    // discount, in cents) and, once the account is pushed, the ledger row: the day's end below
    // reads the day as the back office counts it.
    Json stored;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            stored = storedOrder(QStringLiteral("TakeAway"));
            const Json list = stored.is_object() ? stored.value("orderBillSettlementList", Json::array()) : Json::array();
            return list.size() == 1 && list[0].value("settlementType", std::string()) == "Account";
        },
        60000))
        << stored.dump(1);
    EXPECT_EQ(stored["orderBillSettlementList"][0].value("amount", Json()), Json(1341)) << stored.dump(1);
    EXPECT_EQ(stored["orderBillSettlementList"][0].value("accountDiscountAmount", Json()), Json(149)) << stored.dump(1);
    const auto pushed = [&] {
        auto sync = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT syncStatus FROM accountTransactionTable WHERE localAccountId = 'hk-acct-0002'"), {}));
        return sync.ok() && sync->size() == 1 && sync->front().value("syncStatus").toString() == QLatin1String("SYNCED");
    };
    EXPECT_TRUE(driver.waitFor(pushed, 60000)) << dump(QStringLiteral("SELECT * FROM accountTransactionTable"));

    // The order history shows the same account discount for it: 1.49, the 10 % off the 14.90.
    const QString orderId = QString::fromStdString(stored.value("orderId", ""));
    ASSERT_FALSE(orderId.isEmpty()) << stored.dump(1);
    const ::testing::AssertionResult opened = historyOpensOn(orderId);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("total-Account discount")) == QStringList{QStringLiteral("$1.49")}; }))
        << driver.labelTexts(QStringLiteral("total-Account discount")).join(u'|').toStdString() << ' ' << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("history-close")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();

    // Once the order has left the till, the account's statement still reprints its bill: the
    // ledger names the order by the till's own id, and the back office's copy prints as a
    // duplicate, the same figures: 14.90 of lines, 1.49 off for the account, 13.41 charged.
    const QString localId = QString::fromStdString(stored.value("localOrderId", ""));
    ASSERT_FALSE(localId.isEmpty()) << stored.dump(1);
    ASSERT_TRUE(driver.waitFor(
        [&] {
            auto left = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
                QStringLiteral("SELECT COUNT(*) c FROM OrderTable WHERE orderId = ?"), DbArgs{DbValue(localId)}));
            return left.ok() && !left->empty() && left->front().value(QStringLiteral("c")).toInt() == 0;
        },
        60000))
        << dump(QStringLiteral("SELECT orderId, orderStatus FROM OrderTable"));
    const qsizetype beforeReprint = kitchenPrinter().allBytes().size();
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Menu"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("drawer-entry-Account")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("AccountsScreen"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("accountTile-hk-acct-0002")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("statementReprint")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return !billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(beforeReprint))).isEmpty(); },
                               60000))
        << driver.describe().toStdString();
    const QList<QStringList> reprints = billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(beforeReprint)));
    ASSERT_EQ(reprints.size(), 1) << text(reprints);
    EXPECT_TRUE(ticketHas(reprints.front(), QStringLiteral("DUPLICATE BILL"))) << text(reprints);
    EXPECT_EQ(captured(reprints.front(), "^Total \\(Inclusive GST\\) +(\\S+)$"), "14.90") << text(reprints);
    EXPECT_EQ(captured(reprints.front(), "^TOTAL +(\\S+)$"), "$13.41") << text(reprints);
    EXPECT_EQ(captured(reprints.front(), "^Payment Mode +(\\S+)$"), "Account") << text(reprints);
    EXPECT_TRUE(ticketHas(reprints.front(), QStringLiteral("CHARGED TO ACCOUNT"))) << text(reprints);
    EXPECT_EQ(captured(reprints.front(), "^Account +(Maya Chen)$"), "Maya Chen") << text(reprints);
    EXPECT_EQ(captured(reprints.front(), "^Account discount +(\\S+)$"), "1.49") << text(reprints);
    EXPECT_EQ(captured(reprints.front(), "^Amount +(\\S+)$"), "13.41") << text(reprints);
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("accountsClose")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
}

// Runs after the staff charge, in the same day: Harbour Rowing Club pays 10.00 in cash off its
// account from the Accounts screen, in the Partial section. Worked by hand: it owed 74.50 (its
// charge of 124.50 less the card payment of 50.00, both of December 2025), so 64.50 is still owed;
// the till's ledger keeps one cash payment row ("ADD", Cash, 10.00), which reaches the back
// office, and the drawer holds 10.00 more: the day's end below expects it as the cash account
// settlement.
TEST_F(Road, CashIsPaidIntoACustomerAccountDuringTheDay)
{
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << "the road before did not end at home: " << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Menu"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("drawer-entry-Account")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("AccountsScreen"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("accountTile-hk-acct-0001")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("accountTakePayment")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("balanceAmount")) == QStringList{QStringLiteral("$74.50")}; }))
        << driver.labelTexts(QStringLiteral("balanceAmount")).join(u'|').toStdString() << ' ' << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Partial")); })) << driver.describe().toStdString();
    for (const char* key : {"key-1", "key-0"})
        ASSERT_TRUE(driver.tapWidget(QString::fromLatin1(key))) << key << ' ' << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tender-Cash")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.typeInto(QStringLiteral("cashEntry"), QStringLiteral("10.00")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Proceed"))) << driver.describe().toStdString();
    const auto payment = [&] {
        return QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT transactionType, transactionAmount, paymentType, syncStatus FROM accountTransactionTable "
                           "WHERE localAccountId = 'hk-acct-0001' AND transactionType = 'ADD' AND paymentType = 'Cash'"),
            {}));
    };
    ASSERT_TRUE(driver.waitFor([&] {
        auto rows = payment();
        if (rows.ok() && rows->size() == 1)
            return true;
        driver.tapButton(QStringLiteral("OK"));
        return false;
    })) << dump(QStringLiteral("SELECT * FROM accountTransactionTable"));
    // The account's payment screen stays open on what is still owed; its close goes back.
    EXPECT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("balanceAmount")) == QStringList{QStringLiteral("$64.50")}; }))
        << driver.labelTexts(QStringLiteral("balanceAmount")).join(u'|').toStdString() << ' ' << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] {
        if (driver.route() == QLatin1String("AccountsScreen"))
            return true;
        driver.tapButton(QStringLiteral("OK"));
        driver.tapWidget(QStringLiteral("paymentClose"));
        return false;
    })) << driver.describe().toStdString();
    auto ledger = payment();
    EXPECT_DOUBLE_EQ(ledger->front().value("transactionAmount").toDouble(), 10.0);
    EXPECT_EQ(ledger->front().value("paymentType").toString(), "Cash");
    auto owed = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT usedLimit FROM accountTable WHERE localAccountId = 'hk-acct-0001'"), {}));
    ASSERT_TRUE(owed.ok() && owed->size() == 1);
    EXPECT_DOUBLE_EQ(owed->front().value("usedLimit").toDouble(), 64.50);
    // The payment reaches the back office before the day's end reads the day there.
    EXPECT_TRUE(driver.waitFor(
        [&] {
            auto rows = payment();
            return rows.ok() && rows->size() == 1 && rows->front().value("syncStatus").toString() == QLatin1String("SYNCED");
        },
        60000))
        << dump(QStringLiteral("SELECT * FROM accountTransactionTable"));
    for (int i = 0; i < 5 && driver.route() != routes::home; ++i)
        driver.navigator()->pop();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
}

// The day's end, after every sale of the road above, on the same till: the Cash Up screen's
// float corrected, the closing, the drawer counted, the day closed at the back office and its
// cash-up ticket printed. The day was opened at the first tender with the restaurant's float of
// 200.00; the manager corrects it to 250.00 on the Cash Up screen (the back office refuses a
// second opening and takes the corrected float with the day's own record). Worked by hand from
// the road's payments, all taken by Maya Chen in the day:
//   cash: the dine-in 40.90, the takeaway 14.90 less its cash refund 14.90, the split's cash
//         share 7.40                                    = 40.90 + 14.90 - 14.90 + 7.40 = 48.30
//   card: the split's card share                        =  7.45
//   round-off: the split's -0.05 (the one order paid partly in cash with a round-off)
//   account: the takeaway charged to Maya Chen's staff account, 13.41 after her 10 % off of
//         1.49: an account sale and an account discount (outside the drawer's and the
//         terminal's figures)
//   cash into an account: Harbour Rowing Club's 10.00, the cash account settlement
//   no tips, no cash-out, nothing complimentary, no other tenders.
// So the drawer should hold 250.00 + 48.30 + 10.00 = 308.30. It is counted 2 x 100 + 1 x 50 +
// 2 x 20 + 1 x 10 + 1 x 5 + 1 x 2 + 1 x 1 = 308.00, 0.30 short, and the card terminal's 7.45 is
// entered under Eftpos:
//   cash:   expected 48.30 + 10.00 = 58.30, counted 308.00 - 250.00 = 58.00, 0.30 short
//   card:   expected  7.45, counted  7.45
//   total:  expected 58.30 + 7.45 = 65.75, counted 58.00 + 7.45 = 65.45; counted less expected
//           -0.30: the screen and the ticket both show the shortage with its minus sign, so the
//           closing is not matched.
// The ticket's cash row sets what the drawer should hold, 308.30, beside its count, 308.00;
// its "Cash Payment Received" and "Cash to Bank" are the cash sales, 48.30, the account's 10.00
// under "Account Settlement".
TEST_F(Road, TheDayIsClosedWithItsCountedDrawerAndItsCashUpTicketPrints)
{
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << "the road before did not end at home: " << driver.describe().toStdString();
    const qsizetype before = kitchenPrinter().allBytes().size();
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Menu"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("drawer-entry-Cash Up")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CashUpScreen"))) << driver.describe().toStdString();
    // The open day as the back office reports it: the float and the cash taken so far.
    ASSERT_TRUE(driver.waitFor(
        [&] {
            return driver.labelTexts(QStringLiteral("cashSales")) == QStringList{QStringLiteral("$48.30")} &&
                   driver.labelTexts(QStringLiteral("openingFloat")) == QStringList{QStringLiteral("$200.00")};
        },
        60000))
        << driver.labelTexts(QStringLiteral("cashSales")).join(u'|').toStdString() << ' ' << driver.describe().toStdString();
    // The load ends with the list of days (today's, still open), after the day's round-off.
    const auto daysListed = [&](bool closed) {
        auto* list = driver.screen() ? driver.screen()->findChild<QTableWidget*>(QStringLiteral("cashUpDays")) : nullptr;
        return list && list->rowCount() == 1 && list->item(0, 4) && list->item(0, 4)->text().isEmpty() != closed;
    };
    ASSERT_TRUE(driver.waitFor([&] { return daysListed(false); }, 60000)) << driver.describe().toStdString();

    // The float corrected from 200.00 to 250.00: the screen, the back office's day and the
    // closing below all hold 250.00.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("editOpeningFloat")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.typeInto(QStringLiteral("openingBalance"), QStringLiteral("250.00")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Ok")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor(
        [&] {
            auto open = QCoro::waitFor(backOffice().store().days(QString()));
            return open.ok() && !open->empty() && open->front().value("dayOpeningBalance", 0.0) == 250.0 &&
                   driver.labelTexts(QStringLiteral("openingFloat")) == QStringList{QStringLiteral("$250.00")};
        },
        60000))
        << driver.labelTexts(QStringLiteral("openingFloat")).join(u'|').toStdString() << ' ' << driver.describe().toStdString();
    // The screen reloads after the correction: "Day Closing" waits for the day's figures.
    const auto closingReady = [&] {
        if (!driver.screen())
            return false;
        for (auto* b : driver.screen()->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Day Closing") && b->isVisible() && b->isEnabled())
                return true;
        return false;
    };
    ASSERT_TRUE(driver.waitFor([&] { return daysListed(false) && closingReady(); }, 60000)) << driver.describe().toStdString();
    EXPECT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("cashSales")) == QStringList{QStringLiteral("$48.30")}; },
                               60000));

    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Day Closing")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CashUpClosing"))) << driver.describe().toStdString();
    const std::vector<std::pair<const char*, const char*>> counted = {
        {"count-100.0", "2"}, {"count-50.0", "1"}, {"count-20.0", "2"}, {"count-10.0", "1"}, {"count-5.0", "1"},
        {"count-2.0", "1"},   {"count-1.0", "1"},  {"card-Eftpos", "7.45"}};
    for (const auto& [field, value] : counted)
        ASSERT_TRUE(driver.typeInto(QString::fromLatin1(field), QString::fromLatin1(value))) << field;
    const auto shown = [&](const char* name) { return driver.labelTexts(QString::fromLatin1(name)).join(u'|').toStdString(); };
    EXPECT_EQ(shown("drawerTotal"), "$308.00");
    EXPECT_EQ(shown("lessFloat"), "$250.00");
    EXPECT_EQ(shown("actualCashTake"), "$58.00");
    EXPECT_EQ(shown("cashSalesPos"), "$48.30");
    EXPECT_EQ(shown("cashAccountPos"), "$10.00");
    EXPECT_EQ(shown("cashOutPos"), "$0.00");
    EXPECT_EQ(shown("cashTotalPos"), "$58.30");
    EXPECT_EQ(shown("cashTotalAct"), "$58.00");
    EXPECT_EQ(shown("cashDifference"), "$-0.30 short");
    EXPECT_EQ(shown("accountSale"), "$13.41");
    EXPECT_EQ(shown("badDebt"), "$0.00");
    EXPECT_EQ(shown("accountDiscount"), "$1.49");
    EXPECT_EQ(shown("roundOffPos"), "-0.05");  // information only: two decimals, no currency symbol
    EXPECT_EQ(shown("cardTotalPos"), "$7.45");
    EXPECT_EQ(shown("cardTotalAct"), "$7.45");
    EXPECT_EQ(shown("grandPos"), "$65.75");
    EXPECT_EQ(shown("grandAct"), "$65.45");
    EXPECT_EQ(shown("grandDifference"), "$-0.30 short");
    EXPECT_EQ(shown("closingDifference"), "DIFFERENCE\n$-0.30 short");
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Confirm"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CashUpScreen")))
        << driver.describe().toStdString() << " toasts: " << ToastHost::visibleToasts(ToastHost::window()).join(u'|').toStdString()
        << dump(QStringLiteral("SELECT * FROM CashUPTable"));

    // The back office keeps the closed day with the counts as entered.
    Json closed;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            auto days = QCoro::waitFor(backOffice().store().days(QString()));
            closed = days.ok() && !days->empty() ? days->front() : Json();
            return closed.is_object() && closed.value("dayClosing", false) == true;
        },
        60000))
        << closed.dump(1);
    EXPECT_EQ(closed["cashSaleCount"], 48.3) << closed.dump(1);
    EXPECT_EQ(closed["cardSaleCount"], 7.45);
    EXPECT_EQ(closed["cashOrderRoundOffAmount"], -0.05);
    EXPECT_EQ(closed["posCashTakeCount"], 58.3);
    EXPECT_EQ(closed["actualCashTakeCount"], 58.0);
    EXPECT_EQ(closed["eftPosCount"], 7.45);
    EXPECT_EQ(closed["actualCardTakeCount"], 7.45);
    EXPECT_NEAR(closed.value("posCashupSummaryCount", 0.0), 65.75, 1e-9);
    EXPECT_NEAR(closed.value("actualCashupSummaryCount", 0.0), 65.45, 1e-9);
    EXPECT_EQ(closed["closingBalanceMatched"], false);
    EXPECT_EQ(closed["dayOpeningBalance"], 250.0);
    EXPECT_EQ(closed["cashAccountAndVoucherSaleCount"], 10.0);
    EXPECT_EQ(closed["accountSaleCount"], 13.41);
    EXPECT_EQ(closed["accountDiscountCount"], 1.49);
    EXPECT_EQ(closed["employeeDetail"]["parentTitle"], "Maya Chen");
    const Json drawer = {{"100.0", 2}, {"50.0", 1}, {"20.0", 2}, {"10.0", 1}, {"5.0", 1},
                         {"2.0", 1},   {"1.0", 1},  {"0.5", 0},  {"0.2", 0},  {"0.1", 0}};
    EXPECT_EQ(closed["tillDrawerCashCount"], drawer);

    // The list shows the closed day (its closing time filled); its print icon prints the ticket.
    ASSERT_TRUE(driver.waitFor([&] { return daysListed(true); }, 60000)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("printDay-0")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor(
        [&] {
            return !test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(before)),
                                      QStringLiteral("Register closure summary"))
                        .isEmpty();
        },
        60000))
        << kitchenPrinter().allBytes().mid(before).toStdString() << "\nprint jobs:\n"
        << dump(QStringLiteral("SELECT PrintType, Status, ErrorMessage FROM PrintJobs"));
    const QList<QStringList> tickets =
        test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(before)), QStringLiteral("Register closure summary"));
    ASSERT_EQ(tickets.size(), 1) << text(tickets);
    QStringList printed;
    for (const QString& line : tickets.front())
        printed << line.simplified();
    // Each figure's line, its runs of spaces made one.
    for (const char* line : {"Current User", "Maya Chen", "Outlet Harbour Kitchen",
                             // expected in the drawer: the float and the cash taken; counted: the drawer
                             "Cash 308.30 308.00", "Maya Chen 250.00 Opening float", "Drawer Cash Count 308.00",
                             "Opening Float 250.00", "Difference 58.00", "Cash Payment Received 48.30", "Closing Float 0.00",
                             "Cash to Bank 48.30", "Account Settlement 10.00 10.00", "Less Cash Out 0.00 0.00",
                             "Order Round Off -0.05 -0.05", "Petty Cash 0.00 0.00", "Card Sales 7.45 7.45",
                             // the card paid into accounts: none
                             "Account Settlement 0.00 0.00",
                             "Eftpos 7.45 7.45", "Visa 0.00 0.00", "Account Sale 13.41 13.41", "Bad Debt 0.00 0.00",
                             "Account Discount 1.49 1.49",
                             "Complementary 0.00 0.00",
                             // the totals without sign, then counted less expected with its sign
                             "Total 65.75 65.45", "Difference -0.30"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(line))) << line << " is not on the ticket:\n" << text(tickets);
    // No tips, no other tenders (no "Other" section).
    EXPECT_FALSE(ticketHas(tickets.front(), QStringLiteral("Voluntary Tip"))) << text(tickets);
    EXPECT_FALSE(printed.contains(QStringLiteral("Other"))) << text(tickets);
}


// After the day's end: what the Accounts screen shows of the two accounts charged. Harbour Rowing
// Club's one charge (order 101, 124.50 in December 2025, from the sample back office) was made on
// another till, so its lines come from the back office's copy of the order: a Seafood Platter
// 65.00, two Fish and Chips 48.00 with extra tartare, two Lemon Lime Bitters 11.50, 124.50 in
// all. Maya Chen's charge of today (13.41 after her 1.49 off) was made here: its lines are the
// takeaway's, stored with the charge.
TEST_F(Road, TheAccountsStatementOpensEachChargeToItsOrdersLines)
{
    Navigator* nav = driver.navigator();
    ASSERT_TRUE(nav);
    while (driver.route() != routes::home && nav->depth() > 1)
        nav->pop();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Menu"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("drawer-entry-Account")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("AccountsScreen"))) << driver.describe().toStdString();

    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("accountTile-hk-acct-0001")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("statementRange-All time")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("statementRow-hk0001a1b2c3d4e5f6a7b8c9d0")); }))
        << driver.describe().toStdString();
    EXPECT_TRUE(driver.waitFor([&] {
        return driver.labelTexts(QStringLiteral("statementItem")) ==
               QStringList{QStringLiteral("1 × Seafood Platter"), QStringLiteral("2 × Fish and Chips"), QStringLiteral("2 × Lemon Lime Bitters")};
    }, 30000)) << driver.labelTexts(QStringLiteral("statementItem")).join(u'|').toStdString() << " / "
               << driver.labelTexts(QStringLiteral("statementItemsFailed")).join(u'|').toStdString();
    EXPECT_EQ(driver.labelTexts(QStringLiteral("statementItemAmount")),
              (QStringList{QStringLiteral("$65.00"), QStringLiteral("$48.00"), QStringLiteral("$11.50")}));
    EXPECT_EQ(driver.labelTexts(QStringLiteral("statementOption")), QStringList{QStringLiteral("    + Extra tartare")});
    EXPECT_EQ(driver.labelTexts(QStringLiteral("statementChargedAmount")), QStringList{QStringLiteral("$124.50")});

    ASSERT_TRUE(driver.tapWidget(QStringLiteral("accountTile-hk-acct-0002"))) << driver.describe().toStdString();
    auto ledger = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT localAccountTransactionId FROM accountTransactionTable WHERE localAccountId = 'hk-acct-0002'"), {}));
    ASSERT_TRUE(ledger.ok());
    ASSERT_EQ(ledger->size(), 1u);
    const QString charge = ledger->front().value("localAccountTransactionId").toString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("statementRow-") + charge); })) << driver.describe().toStdString();
    EXPECT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("statementItem")).size() == 2; }))
        << driver.labelTexts(QStringLiteral("statementItem")).join(u'|').toStdString();
    EXPECT_EQ(driver.labelTexts(QStringLiteral("statementItem")),
              (QStringList{QStringLiteral("1 × Cappuccino"), QStringLiteral("1 × Toasted Banana Bread")}));
    EXPECT_EQ(driver.labelTexts(QStringLiteral("statementAccountDiscountAmount")), QStringList{QStringLiteral("$1.49")});
    EXPECT_EQ(driver.labelTexts(QStringLiteral("statementChargedAmount")), QStringList{QStringLiteral("$13.41")});
}

// After the day's end, on the same till: a new day's takeaway, given the "Five off" coupon and paid
// whole by gift voucher through "Other", then looked up in the order history. Worked by hand:
//   the takeaway as above, 14.90 (Cappuccino 5.40 with its size and two options, banana bread
//   9.50), less Five off's 5.00 = 9.90 due;
//   "Other" takes what is due as it is (no cash rounding): 9.90, under the chosen type "Gift
//   voucher"; the bill: Discount 5.00, TOTAL $9.90, Payment Mode Gift voucher; the back office
//   keeps one settlement, Other / Gift voucher, 990 cents.
//   A pre-paid takeaway offers no kitchen ticket before its payment; each line reaches the
//   kitchen once, after it.
//   The history's list shows what each order took: this one $9.90 (its total, the coupon inside
//   it; not 990 less the coupon's value 5 read as cents, $9.85), the split takeaway $14.85 (its
//   total 14.90 with its -0.05 round-off; not $14.90).
//   "Print KOT" from the history reprints the lines with their size and options, as the kitchen
//   got them first.
//   The new day's closing expects 9.90 under the "Gift voucher" settlement mode (key Voucher)
//   and nothing under the customer account's.
TEST_F(Road, ANewDaysTakeawayPaidByGiftVoucherShowsInTheHistoryAsItWasTaken)
{
    // Back home from the Accounts screen.
    for (int i = 0; i < 5 && driver.route() != routes::home; ++i)
        driver.navigator()->pop();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
    const qsizetype before = kitchenPrinter().allBytes().size();
    const ::testing::AssertionResult atPayment = takeawayAtThePaymentScreen();
    ASSERT_TRUE(atPayment);
    const auto balance = [&] { return driver.labelTexts(QStringLiteral("balanceAmount")); };
    // No kitchen ticket is offered before the payment.
    auto* kot = driver.screen()->findChild<QAbstractButton*>(QStringLiteral("printKot"));
    EXPECT_TRUE(!kot || !kot->isVisible()) << driver.describe().toStdString();

    // Five off, from the Coupon section.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Coupon")); })) << driver.describe().toStdString();
    const auto fiveOffApply = [&]() -> QAbstractButton* {
        for (QWidget* card : driver.screen()->findChildren<QWidget*>(QStringLiteral("couponCard"))) {
            if (!card->isVisible())
                continue;
            auto* title = card->findChild<QLabel*>(QStringLiteral("couponTitle"));
            if (title && title->text().startsWith(QStringLiteral("Five off")))
                return card->findChild<QAbstractButton*>(QStringLiteral("couponApply"));
        }
        return nullptr;
    };
    ASSERT_TRUE(driver.waitFor([&] { return fiveOffApply() != nullptr; })) << driver.describe().toStdString();
    QTest::mouseClick(fiveOffApply(), Qt::LeftButton);
    ASSERT_TRUE(driver.waitFor([&] { return balance() == QStringList{QStringLiteral("$9.90")}; })) << balance().join(u'|').toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Remainder")); })) << driver.describe().toStdString();

    // "Other": the new day opens at the gate first, then the payment types.
    const auto chooser = [&]() -> QComboBox* {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* c = qobject_cast<QComboBox*>(w); c && c->isVisible() && c->objectName() == QLatin1String("paymentTypeChooser"))
                return c;
        return nullptr;
    };
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tender-Other")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return chooser() != nullptr || driver.tapButton(QStringLiteral("Open Cash Up")); }))
        << driver.describe().toStdString();
    if (!chooser()) {
        ASSERT_TRUE(driver.openDayFromCashUp()) << driver.describe().toStdString();
        ASSERT_TRUE(driver.waitFor([&] {
            if (chooser())
                return true;
            driver.tapWidget(QStringLiteral("tender-Other"));
            return false;
        })) << driver.describe().toStdString();
    }
    QStringList titles;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<TextBox*>(w); t && t->isVisible() && t->objectName() == QLatin1String("dialogTitle"))
            titles << t->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Amount Due: $9.90"))) << titles.join(u'|').toStdString();
    QComboBox* types = chooser();
    QStringList offered;
    for (int i = 0; i < types->count(); ++i)
        offered << types->itemText(i);
    EXPECT_TRUE(offered.contains(QStringLiteral("Gift voucher")) && offered.contains(QStringLiteral("Customer account")))
        << offered.join(u'|').toStdString();
    types->setCurrentIndex(types->findText(QStringLiteral("Gift voucher")));
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Proceed"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.route() == routes::home || driver.tapButton(QStringLiteral("OK")); }, 60000))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();

    // The bill, and the kitchen ticket of each station once, after the payment.
    ASSERT_TRUE(driver.waitFor([&] { return !billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(before))).isEmpty(); }, 60000))
        << kitchenPrinter().allBytes().mid(before).toStdString();
    const QList<QStringList> bills = billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(before)));
    ASSERT_EQ(bills.size(), 1) << text(bills);
    EXPECT_EQ(captured(bills.front(), "^TOTAL +(\\S+)$"), "$9.90") << text(bills);
    EXPECT_EQ(captured(bills.front(), "^Discount +(\\S+)$"), "5.00") << text(bills);
    EXPECT_EQ(captured(bills.front(), "^Payment Mode +(.+)$"), "Gift voucher") << text(bills);
    const auto kitchenTickets = [&](const CartItem& item) {
        QList<QStringList> kots;
        for (const QStringList& ticket : test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(before)), item.ticketTitle))
            if (!ticketHas(ticket, QStringLiteral("TOTAL")))
                kots << ticket;
        return kots;
    };
    for (const CartItem& item : takeawayOrder()) {
        EXPECT_TRUE(driver.waitFor([&] { return !kitchenTickets(item).isEmpty(); }, 30000)) << item.title.toStdString();
        const QList<QStringList> kots = kitchenTickets(item);
        EXPECT_EQ(kots.size(), 1) << item.title.toStdString() << " is not on one kitchen ticket:\n" << text(kots);
        if (!kots.isEmpty()) {
            EXPECT_EQ(block(kots.front(), item.ticketTitle), lines(item.kitchenBlock)) << text(kots);
        }
    }

    // The back office keeps the gift voucher's settlement.
    Json stored;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            stored = storedOrder(QStringLiteral("TakeAway"));
            return stored.is_object() && stored.value("paymentStatus", Json()) == "Completed" &&
                   stored.value("couponCode", Json()) == "FIVEOFF";
        },
        60000))
        << stored.dump(1);
    ASSERT_EQ(stored["orderBillSettlementList"].size(), 1u) << stored.dump(1);
    const Json& voucher = stored["orderBillSettlementList"][0];
    EXPECT_EQ(voucher["settlementType"], "Other");
    EXPECT_EQ(voucher["otherSettlementType"], "Gift voucher");
    EXPECT_EQ(voucher["amount"], 990);
    const QString orderId = QString::fromStdString(stored.value("orderId", ""));

    // The order history opens on it; the list shows what each order took.
    const ::testing::AssertionResult opened = historyOpensOn(orderId);
    ASSERT_TRUE(opened);
    const auto totals = [&] { return driver.labelTexts(QStringLiteral("history-row-total")); };
    EXPECT_TRUE(driver.waitFor([&] { return totals().contains(QStringLiteral("$9.90")) && totals().contains(QStringLiteral("$14.85")); }))
        << totals().join(u'|').toStdString();
    EXPECT_FALSE(totals().contains(QStringLiteral("$9.85"))) << totals().join(u'|').toStdString();

    // "Print KOT": the batches the kitchen got, all ticked, again with their sizes and options.
    const qsizetype reprintFrom = kitchenPrinter().allBytes().size();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("history-print-kot")); })) << driver.describe().toStdString();
    const auto batchChecks = [&] {
        QList<QCheckBox*> checks;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* c = qobject_cast<QCheckBox*>(w); c && c->isVisible() && c->objectName().startsWith(QLatin1String("kotBatchCheck-")))
                checks << c;
        return checks;
    };
    ASSERT_TRUE(driver.waitFor([&] { return !batchChecks().isEmpty(); }, 30000)) << driver.describe().toStdString();
    for (QCheckBox* c : batchChecks())
        c->setChecked(true);
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("kotReprint-RePrintKOT")); })) << driver.describe().toStdString();
    const auto reprinted = [&] {
        QList<QStringList> kots;
        for (const QStringList& ticket :
             test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(reprintFrom)), QStringLiteral("Cappuccino")))
            if (!ticketHas(ticket, QStringLiteral("TOTAL")))
                kots << ticket;
        return kots;
    };
    ASSERT_TRUE(driver.waitFor([&] { return !reprinted().isEmpty(); }, 60000))
        << kitchenPrinter().allBytes().mid(reprintFrom).toStdString();
    EXPECT_EQ(block(reprinted().front(), QStringLiteral("Cappuccino")), lines(takeawayOrder().front().kitchenBlock))
        << text(reprinted());
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("history-close")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();

    // The new day's closing expects the 9.90 under the gift voucher's settlement mode, as the
    // back office summed the day's "Other" payments by their type.
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Menu"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("drawer-entry-Cash Up")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CashUpScreen"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Day Closing")); }, 60000)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CashUpClosing"))) << driver.describe().toStdString();
    const auto modeField = [&](const char* key) {
        auto* field = driver.screen()->findChild<QLineEdit*>(QStringLiteral("mode-") + QString::fromLatin1(key));
        return field ? field->text().toStdString() : std::string("(none)");
    };
    EXPECT_EQ(modeField("Voucher"), "9.90");
    EXPECT_EQ(modeField("Account"), "0.00");
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("closingClose"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CashUpScreen"))) << driver.describe().toStdString();
    driver.navigator()->pop();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
}

// The gift voucher's day is closed at the back office: its only payment, the gift voucher's 9.90
// through "Other", counts under the restaurant's cash-up settlement mode "Gift voucher" (the
// modes: Cash, Card, Customer account, Gift voucher); the float of 200.00 is counted back as it
// was. Worked by hand: cash expected 0.00, counted 200.00 - 200.00 = 0.00; settlement 9.90 on both
// sides; total 9.90 against 9.90, matched.
// Then the next day: the payment of a first takeaway asks for it and Cash Up opens it with the
// restaurant's float of 200.00 while the back office is up; that takeaway is paid in cash,
// uploaded and removed from the till. Then the back office goes down, a second takeaway is paid
// in cash, the day is counted and closed on the till alone, and once the back office is back
// "Sync Device" takes the day up. Worked by hand, all by Maya Chen:
//   cash: two takeaways of 14.90 (Cappuccino 5.40, banana bread 9.50), each paid with 20.00,
//         5.10 change: 29.80, the first no longer on the till when the day is closed
//   no card, no account, no other tender, no tips, no cash-out, no round-off (whole five cents)
// So the drawer should hold 200.00 + 29.80 = 229.80. It is counted 2 x 100 + 1 x 20 + 1 x 5 +
// 2 x 2 + 1 x 0.50 + 2 x 0.20 = 229.90, 0.10 over:
//   cash:   expected 29.80, counted 229.90 - 200.00 = 29.90, 0.10 over
//   total:  expected 29.80, counted 29.90, counted less expected +0.10, not matched.
// The ticket of the day as the till keeps it: Cash 229.80 / 229.90, Drawer Cash Count 229.90,
// Difference 29.90, Cash Payment Received and Cash to Bank 29.80, Total 29.80 / 29.90,
// Difference 0.10; the back office stores the same figures once it has the day.
TEST_F(Road, TheNextDayIsClosedWithTheBackOfficeDownAndGoesUpOnceItIsBack)
{
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
    // The back office's orders paid 14.90 in cash.
    const auto cashTakeaways = [&] {
        auto orders = QCoro::waitFor(backOffice().store().allOrders());
        int found = 0;
        if (orders.ok())
            for (const Json& order : *orders)
                for (const Json& s : order.value("orderBillSettlementList", Json::array()))
                    if (s.value("settlementType", std::string()) == "Cash" && s.value("amount", Json()) == Json(1490))
                        ++found;
        return found;
    };
    const int takeawaysBefore = cashTakeaways();

    // The gift voucher's day closed at the back office.
    const auto shown = [&](const char* name) { return driver.labelTexts(QString::fromLatin1(name)).join(u'|').toStdString(); };
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Menu"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("drawer-entry-Cash Up")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CashUpScreen"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("openingFloat")) == QStringList{QStringLiteral("$200.00")}; },
                               60000))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor(
        [&] {
            if (driver.route() == QLatin1String("CashUpClosing"))
                return true;
            driver.tapButton(QStringLiteral("Day Closing"));
            return false;
        },
        60000))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.typeInto(QStringLiteral("count-100.0"), QStringLiteral("2")));
    EXPECT_EQ(shown("cashTotalPos"), "$0.00");
    EXPECT_EQ(shown("cashTotalAct"), "$0.00");
    EXPECT_EQ(shown("modePos-3"), "9.90");
    EXPECT_EQ(shown("modePos-2"), "0.00");
    EXPECT_EQ(shown("settlementTotalPos"), "$9.90");
    EXPECT_EQ(shown("grandPos"), "$9.90");
    EXPECT_EQ(shown("grandAct"), "$9.90");
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Confirm"))) << driver.describe().toStdString();
    Json voucherDay;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            auto days = QCoro::waitFor(backOffice().store().days(QString()));
            voucherDay = Json();
            if (days.ok())
                for (const Json& day : *days)
                    if (day.value("dayOpeningBalance", 0.0) == 200.0 && day.value("dayClosing", false) == true)
                        voucherDay = day;
            return voucherDay.is_object();
        },
        60000))
        << driver.describe().toStdString();
    EXPECT_NEAR(voucherDay.value("posCashupSummaryCount", 0.0), 9.9, 1e-9) << voucherDay.dump(1);
    EXPECT_NEAR(voucherDay.value("actualCashupSummaryCount", 0.0), 9.9, 1e-9);
    EXPECT_EQ(voucherDay["closingBalanceMatched"], true);
    EXPECT_EQ(voucherDay["cashupSettlementModeCount"].value("Gift voucher", 0.0), 9.9) << voucherDay.dump(1);
    const std::string voucherDayUuid = voucherDay.value("uuid", std::string());
    // The screen is back with the day closed in its list (the closing's reload has run).
    ASSERT_TRUE(driver.waitFor(
        [&] {
            auto* list = driver.screen() ? driver.screen()->findChild<QTableWidget*>(QStringLiteral("cashUpDays")) : nullptr;
            return driver.route() == QLatin1String("CashUpScreen") && list && list->rowCount() >= 1 && list->item(0, 4) &&
                   !list->item(0, 4)->text().isEmpty();
        },
        60000))
        << driver.describe().toStdString();
    for (int i = 0; i < 5 && driver.route() != routes::home; ++i)
        driver.navigator()->pop();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();

    // The next day's first takeaway, with the back office up: the back office has it, and the till
    // removes it as it removes every finished order the back office has.
    const auto cashOnTheTill = [] {
        auto read = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT COUNT(*) FROM OrderBillSettlement WHERE settlementType = 'Cash'"), {}));
        return read.ok() && !read->empty() ? read->front().cells().front().second.toInt(-1) : -1;
    };
    const qint64 cashBefore = cashOnTheTill();
    const qsizetype firstBill = kitchenPrinter().allBytes().size();
    const ::testing::AssertionResult firstAtPayment = takeawayAtThePaymentScreen();
    ASSERT_TRUE(firstAtPayment);
    const Payment first = payCash(QStringLiteral("20.00"));
    ASSERT_TRUE(first.done) << driver.describe().toStdString();
    EXPECT_TRUE(first.change.contains(QStringLiteral("5.10"))) << first.change.toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return !billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(firstBill))).isEmpty(); }, 60000))
        << kitchenPrinter().allBytes().mid(firstBill).toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return cashTakeaways() == takeawaysBefore + 1; }, 120000)) << cashTakeaways();
    ASSERT_TRUE(driver.waitFor([&] { return cashOnTheTill() == cashBefore; }, 120000))
        << dump(QStringLiteral("SELECT orderId, settlementType, amount, createdAt FROM OrderBillSettlement"));

    const QString backOfficeUrl = backOffice().baseUrl();
    const quint16 port = quint16(QUrl(backOfficeUrl).port());
    backOffice().stop();
    // The till finds the back office gone (its next call or reachability check), as staff would
    // see it before they open the day on the till alone.
    ASSERT_TRUE(driver.waitFor([] { return !till_sync::MasterPos::canSyncNow(); }, 90000));

    // A second takeaway in cash while the back office is down.
    const qsizetype before = kitchenPrinter().allBytes().size();
    const ::testing::AssertionResult atPayment = takeawayAtThePaymentScreen();
    ASSERT_TRUE(atPayment);
    const Payment paid = payCash(QStringLiteral("20.00"));
    ASSERT_TRUE(paid.done) << driver.describe().toStdString();
    EXPECT_TRUE(paid.change.contains(QStringLiteral("5.10"))) << paid.change.toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return !billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(before))).isEmpty(); }, 60000))
        << kitchenPrinter().allBytes().mid(before).toStdString();

    // Cash Up on the till's own figures.
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Menu"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("drawer-entry-Cash Up")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.route() == QLatin1String("CashUpScreen"); }, 60000)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor(
        [&] {
            return driver.labelTexts(QStringLiteral("cashSales")) == QStringList{QStringLiteral("$29.80")} &&
                   driver.labelTexts(QStringLiteral("openingFloat")) == QStringList{QStringLiteral("$200.00")};
        },
        90000))
        << driver.labelTexts(QStringLiteral("cashSales")).join(u'|').toStdString() << ' '
        << driver.labelTexts(QStringLiteral("openingFloat")).join(u'|').toStdString() << ' ' << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Day Closing")); }, 60000)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CashUpClosing"))) << driver.describe().toStdString();
    const std::vector<std::pair<const char*, const char*>> counted = {
        {"count-100.0", "2"}, {"count-20.0", "1"}, {"count-5.0", "1"}, {"count-2.0", "2"}, {"count-0.5", "1"}, {"count-0.2", "2"}};
    for (const auto& [field, value] : counted)
        ASSERT_TRUE(driver.typeInto(QString::fromLatin1(field), QString::fromLatin1(value))) << field;
    EXPECT_EQ(shown("drawerTotal"), "$229.90");
    EXPECT_EQ(shown("lessFloat"), "$200.00");
    EXPECT_EQ(shown("actualCashTake"), "$29.90");
    EXPECT_EQ(shown("cashSalesPos"), "$29.80")
        << dump(QStringLiteral("SELECT orderId, settlementType, otherSettlementType, amount, createdAt, deviceId FROM OrderBillSettlement"))
        << '\n' << dump(QStringLiteral("SELECT id, dayOpening, dayClosing, dayOpeningAt, syncPending FROM CashUPTable"));
    EXPECT_EQ(shown("cashAccountPos"), "$0.00")
        << dump(QStringLiteral("SELECT transactionType, paymentType, transactionAmount, createdOn, deviceId, createdOnThisDevice FROM accountTransactionTable"));
    EXPECT_EQ(shown("cashOutPos"), "$0.00");
    EXPECT_EQ(shown("cashTotalPos"), "$29.80");
    EXPECT_EQ(shown("cashTotalAct"), "$29.90");
    EXPECT_EQ(shown("cashDifference"), "$0.10 over");
    EXPECT_EQ(shown("cardTotalPos"), "$0.00");
    EXPECT_EQ(shown("settlementTotalPos"), "$0.00");
    EXPECT_EQ(shown("grandPos"), "$29.80");
    EXPECT_EQ(shown("grandAct"), "$29.90");
    EXPECT_EQ(shown("grandDifference"), "$0.10 over");
    EXPECT_EQ(shown("closingDifference"), "DIFFERENCE\n$0.10 over");
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Confirm"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CashUpScreen"), 60000))
        << driver.describe().toStdString() << " toasts: " << ToastHost::visibleToasts(ToastHost::window()).join(u'|').toStdString()
        << dump(QStringLiteral("SELECT * FROM CashUPTable"));

    // The till keeps the closed day for the upload; its list prints it as it was closed.
    const auto closedDays = [&] {
        auto* list = driver.screen() ? driver.screen()->findChild<QTableWidget*>(QStringLiteral("cashUpDays")) : nullptr;
        int closed = 0;
        for (int r = 0; list && r < list->rowCount(); ++r)
            if (list->item(r, 4) && !list->item(r, 4)->text().isEmpty())
                ++closed;
        return closed;
    };
    ASSERT_TRUE(driver.waitFor([&] { return closedDays() >= 1; }, 60000)) << driver.describe().toStdString()
                                                                            << dump(QStringLiteral("SELECT * FROM CashUPTable"));
    auto stored = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT syncPending FROM CashUPTable WHERE dayClosing = 'true'"), {}));
    ASSERT_TRUE(stored.ok() && stored->size() == 1) << dump(QStringLiteral("SELECT * FROM CashUPTable"));
    EXPECT_EQ(stored->front().value("syncPending").toString(), "1");
    const qsizetype ticketFrom = kitchenPrinter().allBytes().size();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("printDay-0")); })) << driver.describe().toStdString();
    const auto closure = [&] {
        return test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(ticketFrom)), QStringLiteral("Register closure summary"));
    };
    ASSERT_TRUE(driver.waitFor([&] { return !closure().isEmpty(); }, 60000)) << kitchenPrinter().allBytes().mid(ticketFrom).toStdString();
    const QList<QStringList> dayTickets = closure();
    QStringList printed;
    for (const QString& line : dayTickets.front())
        printed << line.simplified();
    for (const char* line : {"Maya Chen", "Cash 229.80 229.90", "Maya Chen 200.00 Opening float", "Drawer Cash Count 229.90",
                             "Opening Float 200.00", "Difference 29.90", "Cash Payment Received 29.80", "Cash to Bank 29.80",
                             "Account Settlement 0.00 0.00", "Less Cash Out 0.00 0.00", "Card Sales 0.00 0.00",
                             "Complementary 0.00 0.00", "Total 29.80 29.90", "Difference 0.10"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(line))) << line << " is not on the ticket:\n" << text(dayTickets);

    // The back office back on the same address: the screen asks for the upload first, and the
    // sync screen takes the closed day up.
    ASSERT_TRUE(backOffice().start(stand().backOfficeFolder.filePath(QStringLiteral("back_office.db")), port))
        << backOffice().errorString().toStdString();
    ASSERT_EQ(backOffice().baseUrl(), backOfficeUrl);
    Navigator* nav = driver.navigator();
    const auto closedAtTheBackOffice = [&] {
        auto days = QCoro::waitFor(backOffice().store().days(QString()));
        if (!days.ok())
            return Json();
        for (const Json& day : *days)
            if (day.value("dayOpeningBalance", 0.0) == 200.0 && day.value("dayClosing", false) == true &&
                day.value("uuid", std::string()) != voucherDayUuid)
                return day;
        return Json();
    };
    ASSERT_TRUE(driver.waitFor(
        [&] {
            if (closedAtTheBackOffice().is_object())
                return true;
            // Back on the Cash Up screen (the sync screen returns there): it loads again.
            if (driver.route() != QLatin1String("CashUpScreen") && driver.route() != QLatin1String("SyncScreen") && nav->depth() > 1)
                nav->pop();
            driver.tapButton(QStringLiteral("Sync Device"));
            driver.tapButton(QStringLiteral("Sync Now"));
            return false;
        },
        180000))
        << driver.describe().toStdString() << dump(QStringLiteral("SELECT * FROM CashUPTable"));
    const Json closed = closedAtTheBackOffice();
    EXPECT_EQ(closed["cashSaleCount"], 29.8) << closed.dump(1);
    EXPECT_EQ(closed["posCashTakeCount"], 29.8);
    EXPECT_EQ(closed["actualCashTakeCount"], 29.9);
    EXPECT_EQ(closed["cardSaleCount"], 0.0);
    EXPECT_NEAR(closed.value("posCashupSummaryCount", 0.0), 29.8, 1e-9);
    EXPECT_NEAR(closed.value("actualCashupSummaryCount", 0.0), 29.9, 1e-9);
    EXPECT_EQ(closed["closingBalanceMatched"], false);
    EXPECT_EQ(closed["employeeDetail"]["parentTitle"], "Maya Chen");
    const Json drawer = {{"100.0", 2}, {"50.0", 0}, {"20.0", 1}, {"10.0", 0}, {"5.0", 1},
                         {"2.0", 2},   {"1.0", 0},  {"0.5", 1},  {"0.2", 2},  {"0.1", 0}};
    EXPECT_EQ(closed["tillDrawerCashCount"], drawer);
    // The takeaway paid while it was down reached it too.
    EXPECT_TRUE(driver.waitFor([&] { return cashTakeaways() == takeawaysBefore + 2; }, 120000)) << cashTakeaways();
}

namespace {

// What each figure of a closing reads: the labels of the closing screen by their names.
std::string shownFigure(const test::TillDriver& driver, const char* name)
{
    return driver.labelTexts(QString::fromLatin1(name)).join(u'|').toStdString();
}

}  // namespace

// A day of discounts, a split and a voucher, closed with its figures worked out by hand. After
// the road above (the back office up again, no day open). Three takeaways of 14.90 (Cappuccino
// 5.40, banana bread 9.50), all by Maya Chen:
//   A: the "Five off" coupon, 9.90 due, paid in cash with 10.00 (9.90 is whole ten cents): change 0.10
//   B: a manual discount of 1.50, 13.40 due, split in two: 6.70 in cash with 10.00 (change 3.30)
//      and 6.70 by card
//   C: 14.90 by gift voucher through "Other"
// The day opens at A's tender with the restaurant's float of 200.00. So:
//   cash 9.90 + 6.70 = 16.60; card 6.70; the gift voucher's settlement mode 14.90; no round-off
//   (both cash amounts whole ten cents), no tips, no accounts, nothing complimentary;
//   discounts 5.00 + 1.50 = 6.50, shown on the summary beside the totals, in none of them.
// The drawer is counted 2 x 100 + 1 x 10 + 1 x 5 + 1 x 1 + 1 x 0.50 + 1 x 0.10 = 216.60, the float
// and the cash taken to the cent, and the card terminal's 6.70 is entered as Eftpos 2.60 and
// Visa 4.10:
//   summary: Cash 16.60 / 16.60, Cards 6.70 / 6.70, CashUp Settlement 14.90 / 14.90,
//            Discounts 6.50 / 6.50, Total 16.60 + 6.70 + 14.90 = 38.20 / 38.20, matched.
// The back office keeps each figure as the decimal it is (6.70, not 2.60 + 4.10 as a double), and
// the day's list shows 38.20 as its summary's POS and actual totals.
TEST_F(Road, ADayOfDiscountsASplitAndAVoucherClosesWithItsFiguresWorkedOutByHand)
{
    for (int i = 0; i < 5 && driver.route() != routes::home; ++i)
        driver.navigator()->pop();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
    const auto balance = [&] { return driver.labelTexts(QStringLiteral("balanceAmount")); };
    const auto storedOrders = [&] {
        auto orders = QCoro::waitFor(backOffice().store().allOrders());
        return orders.ok() ? *orders : std::vector<Json>();
    };
    const size_t ordersBefore = storedOrders().size();
    // Each order's bill prints after its payment; the next order starts once it has.
    qsizetype printedBefore = kitchenPrinter().allBytes().size();
    const auto billPrinted = [&] {
        const bool printed = driver.waitFor(
            [&] { return !billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(printedBefore))).isEmpty(); }, 60000);
        printedBefore = kitchenPrinter().allBytes().size();
        return printed;
    };

    // A: the coupon, then cash.
    ASSERT_TRUE(takeawayAtThePaymentScreen());
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Coupon")); })) << driver.describe().toStdString();
    const auto fiveOffApply = [&]() -> QAbstractButton* {
        for (QWidget* card : driver.screen()->findChildren<QWidget*>(QStringLiteral("couponCard"))) {
            auto* title = card->isVisible() ? card->findChild<QLabel*>(QStringLiteral("couponTitle")) : nullptr;
            if (title && title->text().startsWith(QStringLiteral("Five off")))
                return card->findChild<QAbstractButton*>(QStringLiteral("couponApply"));
        }
        return nullptr;
    };
    ASSERT_TRUE(driver.waitFor([&] { return fiveOffApply() != nullptr; })) << driver.describe().toStdString();
    QTest::mouseClick(fiveOffApply(), Qt::LeftButton);
    ASSERT_TRUE(driver.waitFor([&] { return balance() == QStringList{QStringLiteral("$9.90")}; })) << balance().join(u'|').toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Remainder")); })) << driver.describe().toStdString();
    const Payment a = payCash(QStringLiteral("10.00"));
    ASSERT_TRUE(a.done) << driver.describe().toStdString();
    EXPECT_TRUE(a.change.contains(QStringLiteral("0.10"))) << a.change.toStdString();
    ASSERT_TRUE(billPrinted()) << "no bill of A";

    // B: a manual discount of 1.50, then split in two.
    ASSERT_TRUE(takeawayAtThePaymentScreen());
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Discount")); })) << driver.describe().toStdString();
    for (const char* key : {"calcKey-1", "calcKey-point", "calcKey-5", "calcKey-0"})
        ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QString::fromLatin1(key)); })) << key << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("discountButton"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return balance() == QStringList{QStringLiteral("$13.40")}; })) << balance().join(u'|').toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Split")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("splitPlus")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("splitCount")) == QStringList{QStringLiteral("2")}; }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tender-Cash")); }));
    ASSERT_TRUE(driver.waitFor([&] { return driver.typeInto(QStringLiteral("cashEntry"), QStringLiteral("10")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Proceed")));
    ASSERT_TRUE(driver.waitFor([&] { return !driver.labelTexts(QStringLiteral("cashChangeText")).isEmpty(); }))
        << driver.describe().toStdString();
    EXPECT_EQ(driver.labelTexts(QStringLiteral("cashChangeText")).first().toStdString(), "Return $3.30 to customer");
    ASSERT_TRUE(driver.tapButton(QStringLiteral("OK")));
    EXPECT_TRUE(driver.waitFor([&] { return balance() == QStringList{QStringLiteral("$6.70")}; })) << balance().join(u'|').toStdString();
    cardTerminal().purchaseAnswer = test::windcaveRunning(QStringLiteral("PRESENT CARD"), true, {}, QStringLiteral("AMOUNT 6.70"));
    cardTerminal().standing = test::windcaveFinished(true).replace("<AmtA>1250</AmtA>", "<AmtA>670</AmtA>");
    ASSERT_TRUE(driver.waitFor([&] {
        if (driver.tapButton(QStringLiteral("Proceed")))
            return true;
        driver.tapWidget(QStringLiteral("tender-Card"));
        return false;
    })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return !driver.labelTexts(QStringLiteral("cardPaymentSuccess")).isEmpty(); }, 60000))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("OK")));
    ASSERT_TRUE(driver.waitFor([&] { return driver.route() == routes::home || driver.tapButton(QStringLiteral("OK")); }, 60000))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
    ASSERT_TRUE(billPrinted()) << "no bill of B";

    // C: the gift voucher through "Other".
    ASSERT_TRUE(takeawayAtThePaymentScreen());
    const auto chooser = [&]() -> QComboBox* {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* c = qobject_cast<QComboBox*>(w); c && c->isVisible() && c->objectName() == QLatin1String("paymentTypeChooser"))
                return c;
        return nullptr;
    };
    ASSERT_TRUE(driver.waitFor([&] {
        if (chooser())
            return true;
        driver.tapWidget(QStringLiteral("tender-Other"));
        return false;
    })) << driver.describe().toStdString();
    chooser()->setCurrentIndex(chooser()->findText(QStringLiteral("Gift voucher")));
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Proceed"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.route() == routes::home || driver.tapButton(QStringLiteral("OK")); }, 60000))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
    ASSERT_TRUE(billPrinted()) << "no bill of C";

    // The three orders at the back office, with their discounts: the coupon's code with its 5.00,
    // the manual discount without a code.
    std::vector<Json> day;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            const std::vector<Json> orders = storedOrders();
            day.clear();
            for (size_t i = ordersBefore; i < orders.size(); ++i)
                if (orders[i].value("paymentStatus", Json()) == "Completed")
                    day.push_back(orders[i]);
            return day.size() == 3;
        },
        120000))
        << storedOrders().size() - ordersBefore;
    std::map<qint64, std::string> codes;  // discount → its coupon code
    for (const Json& order : day)
        if (order.value("couponDiscountAmount", Json(0)).get<qint64>() > 0)
            codes[order["couponDiscountAmount"].get<qint64>()] = order.value("couponCode", Json("")).is_string()
                                                                     ? order.value("couponCode", std::string())
                                                                     : std::string();
    EXPECT_EQ(codes[500], "FIVEOFF");
    EXPECT_EQ(codes[150], "");

    // The closing.
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Menu"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("drawer-entry-Cash Up")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("CashUpScreen"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor(
        [&] {
            return driver.labelTexts(QStringLiteral("cashSales")) == QStringList{QStringLiteral("$16.60")} &&
                   driver.labelTexts(QStringLiteral("openingFloat")) == QStringList{QStringLiteral("$200.00")};
        },
        120000))
        << driver.labelTexts(QStringLiteral("cashSales")).join(u'|').toStdString() << ' ' << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor(
        [&] {
            if (driver.route() == QLatin1String("CashUpClosing"))
                return true;
            driver.tapButton(QStringLiteral("Day Closing"));
            return false;
        },
        60000))
        << driver.describe().toStdString();
    const std::vector<std::pair<const char*, const char*>> counted = {
        {"count-100.0", "2"}, {"count-10.0", "1"}, {"count-5.0", "1"}, {"count-1.0", "1"},
        {"count-0.5", "1"},   {"count-0.1", "1"},  {"card-Eftpos", "2.60"}, {"card-Visa", "4.10"}};
    for (const auto& [field, value] : counted)
        ASSERT_TRUE(driver.typeInto(QString::fromLatin1(field), QString::fromLatin1(value))) << field;
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"drawerTotal", "$216.60"},     {"actualCashTake", "$16.60"},  {"cashSalesPos", "$16.60"},
             {"cashTotalPos", "$16.60"},     {"cashTotalAct", "$16.60"},    {"cardTotalPos", "$6.70"},
             {"cardTotalAct", "$6.70"},      {"settlementTotalPos", "$14.90"}, {"sumCashPos", "$16.60"},
             {"sumCashAct", "$16.60"},       {"sumCardPos", "$6.70"},       {"sumCardAct", "$6.70"},
             {"sumModePos", "$14.90"},       {"sumModeAct", "$14.90"},      {"sumDiscountPos", "$6.50"},
             {"sumDiscountAct", "$6.50"},    {"grandPos", "$38.20"},        {"grandAct", "$38.20"}})
        EXPECT_EQ(shownFigure(driver, name), value) << name;
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Confirm"))) << driver.describe().toStdString();
    Json closed;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            auto days = QCoro::waitFor(backOffice().store().days(QString()));
            closed = Json();
            if (days.ok())
                for (const Json& d : *days)
                    if (d.value("dayClosing", false) == true && d.value("cardSaleCount", Json()) == Json(6.7))
                        closed = d;
            return closed.is_object();
        },
        120000))
        << driver.describe().toStdString();
    EXPECT_EQ(closed["cashSaleCount"], 16.6) << closed.dump(1);
    EXPECT_EQ(closed["posCashTakeCount"], 16.6);
    EXPECT_EQ(closed["actualCashTakeCount"], 16.6);
    EXPECT_EQ(closed["eftPosCount"], 2.6);
    EXPECT_EQ(closed["visaCount"], 4.1);
    EXPECT_EQ(closed["actualCardTakeCount"], 6.7);
    EXPECT_EQ(closed["posCashupSummaryCount"], 38.2);
    EXPECT_EQ(closed["actualCashupSummaryCount"], 38.2);
    EXPECT_EQ(closed["closingBalanceMatched"], true);
    EXPECT_EQ(closed["cashupSettlementModeCount"].value("Gift voucher", 0.0), 14.9) << closed.dump(1);
    // The list of days: its summary's totals of all the day's tenders.
    ASSERT_TRUE(driver.waitFor(
        [&] {
            auto* list = driver.screen() ? driver.screen()->findChild<QTableWidget*>(QStringLiteral("cashUpDays")) : nullptr;
            return driver.route() == QLatin1String("CashUpScreen") && list && list->rowCount() >= 1 && list->item(0, 4) &&
                   !list->item(0, 4)->text().isEmpty() && list->item(0, 3) && list->item(0, 3)->text() == QLatin1String("38.20") &&
                   list->item(0, 2)->text() == QLatin1String("38.20");
        },
        60000))
        << driver.describe().toStdString();
    for (int i = 0; i < 5 && driver.route() != routes::home; ++i)
        driver.navigator()->pop();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
}

// The dine-in order shared by cash and card, with a discount and a tip, on Table 2: its kitchen
// tickets, its paid bill, the order history's detail, the bill printed again and its kitchen
// tickets printed again from the history. Runs after the day above was taken up; its payment
// opens the next day at the gate. Worked by hand (menu prices include GST at 10 %; a line's GST
// is its price less the price / 1.1 to the cent):
//   Margherita, Regular 10" 22.00 + Olives 2.00  = 24.00, GST 24.00 - 21.82 = 2.18
//   Prawn Linguine                                 33.00, GST 33.00 - 30.00 = 3.00
//   Sweet Potato Fries                             11.00, GST 11.00 - 10.00 = 1.00
//   Flat White, Large, Oat 4.80 + 0.80 + 0.80 =     6.40, GST  6.40 -  5.82 = 0.58
//   items 74.40, GST 6.76, before GST 67.64
//   $5.00 off: 69.40, which holds 69.40 - 69.40 / 1.1 = 69.40 - 63.09 = 6.31 of GST (the till's
//     rate, 6.76 / 67.64, gives the same cent: 69.40 / 1.09994 = 63.09)
//   a $5.00 tip with its 15 % tax: 5.75, which holds 5.75 - 5.00 = 0.75 of GST
//   to pay 69.40 + 5.75 = 75.15; GST 6.31 + 0.75 = 7.06
//   split in two: 37.57 and 37.58; the first in cash, 37.57 to the 10 c above: 37.60 (round-off
//     +0.03), paid with 40.00, 2.40 change; the balance 75.15 + 0.03 - 37.60 = 37.58 by card
//   the bill's TOTAL 75.15 + 0.03 = 75.18, paid 37.60 + 37.58.
// The paid bill, the history's detail and the bill printed again all state GST 7.06 (the tip's
// tax in), the total 75.18 and the payment mode "Cash, Card"; the detail's rows add up:
// 74.40 + 5.75 - 5.00 + 0.03 = 75.18.
TEST_F(Road, ADineInOrderSplitBetweenCashAndCardPrintsOneTaxAndModeOnItsBillAndItsReprint)
{
    for (int i = 0; i < 5 && driver.route() != routes::home; ++i)
        driver.navigator()->pop();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << "the road before did not end at home: " << driver.describe().toStdString();
    const qsizetype before = kitchenPrinter().allBytes().size();

    // A tab on Table 2 and its four lines.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("Table 2")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("OK")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::orderEntry)) << driver.describe().toStdString();
    const QList<CartItem> order = {
        // (the topping is chosen once the size has brought the pizza's options)
        {QStringLiteral("Pizza"), QStringLiteral("Margherita"), {QStringLiteral("Regular 10\""), QStringLiteral("Olives")},
         QStringLiteral("Margherita"),
         {QStringLiteral("1 Margherita"), QStringLiteral("Size: Regular 10\""), QStringLiteral("ADD-ONS"), QStringLiteral("ADD OLIVES")},
         {QStringLiteral("1 Margherita 24.00"), QStringLiteral("Size: Regular 10\""), QStringLiteral("+ Olives")}},
        {QStringLiteral("Mains"), QStringLiteral("Prawn Linguine"), {}, QStringLiteral("Prawn Linguine"),
         {QStringLiteral("1 Prawn Linguine")}, {QStringLiteral("1 Prawn Linguine 33.00")}},
        {QStringLiteral("Sides"), QStringLiteral("Sweet Potato Fries"), {}, QStringLiteral("Sweet Potato Fries"),
         {QStringLiteral("1 Sweet Potato Fries")}, {QStringLiteral("1 Sweet Potato Fries 11.00")}},
        {QStringLiteral("Drinks"), QStringLiteral("Flat White"), {QStringLiteral("Large"), QStringLiteral("Oat")},
         QStringLiteral("Flat White"),
         {QStringLiteral("1 Flat White"), QStringLiteral("Size: Large"), QStringLiteral("ADD-ONS"), QStringLiteral("ADD OAT")},
         {QStringLiteral("1 Flat White 6.40"), QStringLiteral("Size: Large"), QStringLiteral("+ Oat")}},
    };
    for (const CartItem& item : order) {
        const ::testing::AssertionResult added = addToCart(item);
        ASSERT_TRUE(added);
    }
    EXPECT_TRUE(driver.waitFor([&] {
        return shownTotals() == QStringList{QStringLiteral("$67.64"), QStringLiteral("$6.76"), QStringLiteral("$74.40")};
    })) << shownTotals().join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Place Order")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
    // Each station's kitchen ticket names the table.
    ASSERT_TRUE(driver.waitFor(
        [&] {
            const auto tickets = test::printedTickets(kitchenPrinter().allBytes().mid(before));
            return !test::ticketsWith(tickets, QStringLiteral("Prawn Linguine")).isEmpty() &&
                   !test::ticketsWith(tickets, QStringLiteral("Flat White")).isEmpty();
        },
        60000))
        << kitchenPrinter().allBytes().mid(before).toStdString();
    for (const QStringList& ticket : test::printedTickets(kitchenPrinter().allBytes().mid(before)))
        EXPECT_TRUE(ticket.contains(QStringLiteral("Table     2"))) << ticket.join(u'\n').toStdString();
    const qsizetype billFrom = kitchenPrinter().allBytes().size();

    // Table 2 again: Pay.
    auto takenTable = [](const QString& name) -> QWidget* {
        for (QWidget* w : QApplication::allWidgets())
            if (w->isVisible() && w->accessibleName() == name && w->accessibleDescription() == QStringLiteral("Occupied"))
                return w;
        return nullptr;
    };
    ASSERT_TRUE(driver.waitFor([&] { return takenTable(QStringLiteral("Table 2")) != nullptr; })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("Table 2")));
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("Open order")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::orderEntry)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.describe().contains(QStringLiteral("Update Order")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Pay")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("PaymentScreen"))) << driver.describe().toStdString();
    // The day before was closed: the screen asks for the next one as it opens.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Open Cash Up")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.openDayFromCashUp()) << driver.describe().toStdString();
    const auto balance = [&] { return driver.labelTexts(QStringLiteral("balanceAmount")); };
    ASSERT_TRUE(driver.waitFor([&] { return balance() == QStringList{QStringLiteral("$74.40")}; })) << balance().join(u'|').toStdString();

    // $5.00 off, by amount.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Discount")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("calcKey-5")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("calcDisplay")).contains(QStringLiteral("$5.00")); }))
        << driver.labelTexts(QStringLiteral("calcDisplay")).join(u'|').toStdString();
    ASSERT_TRUE(driver.tapWidget(QStringLiteral("discountButton"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return balance() == QStringList{QStringLiteral("$69.40")}; })) << balance().join(u'|').toStdString();
    // A $5.00 tip: 5.75 with its tax.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Remainder")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tender-Tip")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tipPreset-5")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tipSave")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return balance() == QStringList{QStringLiteral("$75.15")}; })) << balance().join(u'|').toStdString();

    // Split in two; the first share in cash.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("section-Split")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("splitPlus")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("splitCount")) == QStringList{QStringLiteral("2")}; }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tender-Cash")); }));
    ASSERT_TRUE(driver.waitFor([&] { return driver.typeInto(QStringLiteral("cashEntry"), QStringLiteral("40")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Proceed")));
    ASSERT_TRUE(driver.waitFor([&] { return !driver.labelTexts(QStringLiteral("cashChangeText")).isEmpty(); }))
        << driver.describe().toStdString();
    EXPECT_EQ(driver.labelTexts(QStringLiteral("cashChangeText")).first().toStdString(), "Return $2.40 to customer");
    ASSERT_TRUE(driver.tapButton(QStringLiteral("OK")));
    EXPECT_TRUE(driver.waitFor([&] { return balance() == QStringList{QStringLiteral("$37.58")}; })) << balance().join(u'|').toStdString();

    // The balance on the card.
    cardTerminal().purchaseAnswer = test::windcaveRunning(QStringLiteral("PRESENT CARD"), true, {}, QStringLiteral("AMOUNT 37.58"));
    cardTerminal().standing = test::windcaveFinished(true).replace("<AmtA>1250</AmtA>", "<AmtA>3758</AmtA>");
    ASSERT_TRUE(driver.waitFor([&] {
        if (driver.tapButton(QStringLiteral("Proceed")))
            return true;
        driver.tapWidget(QStringLiteral("tender-Card"));
        return false;
    })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return !driver.labelTexts(QStringLiteral("cardPaymentSuccess")).isEmpty(); }, 60000))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("OK")));
    ASSERT_TRUE(driver.waitForRoute(routes::home, 60000)) << driver.describe().toStdString();

    // The paid bill.
    const auto billsFrom = [&](qsizetype from) { return billsIn(test::printedTickets(kitchenPrinter().allBytes().mid(from))); };
    ASSERT_TRUE(driver.waitFor([&] { return !billsFrom(billFrom).isEmpty(); }, 60000)) << kitchenPrinter().allBytes().mid(billFrom).toStdString();
    const QList<QStringList> bills = billsFrom(billFrom);
    ASSERT_EQ(bills.size(), 1) << text(bills);
    const QStringList& bill = bills.front();
    for (const CartItem& item : order)
        EXPECT_EQ(block(bill, item.ticketTitle), lines(item.billBlock)) << text(bills);
    EXPECT_EQ(captured(bill, "^Total \\(Inclusive GST\\) +(\\S+)$"), "74.40") << text(bills);
    EXPECT_EQ(captured(bill, "^Discount +(\\S+)$"), "5.00") << text(bills);
    EXPECT_EQ(captured(bill, "^Voluntary Tip +(\\S+)$"), "5.75") << text(bills);
    EXPECT_EQ(captured(bill, "^Round Off +(\\S+)$"), "(+)0.03") << text(bills);
    EXPECT_EQ(captured(bill, "^TOTAL +(\\S+)$"), "$75.18") << text(bills);
    EXPECT_EQ(captured(bill, "^GST Amount +(\\S+)$"), "7.06") << text(bills);
    EXPECT_EQ(captured(bill, "^Payment Mode +(.+)$"), "Cash, Card") << text(bills);

    // The back office keeps it with the same figures, in cents.
    Json stored;
    ASSERT_TRUE(driver.waitFor(
        [&] {
            stored = storedOrder(QStringLiteral("DineIn"));
            return stored.is_object() && stored.value("paymentStatus", Json()) == "Completed" &&
                   stored.value("orderBillSettlementList", Json::array()).size() == 2 && stored.value("tipAmount", Json()) == 575;
        },
        60000))
        << stored.dump(1);
    EXPECT_EQ(stored["orderSubTotal"], 6764);
    EXPECT_EQ(stored["couponDiscountAmount"], 500);
    EXPECT_EQ(stored["orderTaxTotal"], 706);
    EXPECT_EQ(stored["orderTotal"], 7515);
    EXPECT_EQ(stored["orderRoundOffAmount"], 3);
    EXPECT_EQ(stored["tableDetail"]["parentTitle"], "2") << stored["tableDetail"].dump();
    QStringList tenders;
    for (const Json& row : stored["orderBillSettlementList"])
        tenders << QString::fromStdString(row.value("settlementType", std::string())) + QLatin1Char(' ') +
                       QString::number(row.value("amount", 0));
    EXPECT_EQ(tenders, (QStringList{QStringLiteral("Cash 3760"), QStringLiteral("Card 3758")})) << stored.dump(1);
    const QString orderId = QString::fromStdString(stored.value("orderId", ""));

    // The order history opens on it: its totals add up, with the bill's GST and payment mode.
    const ::testing::AssertionResult opened = historyOpensOn(orderId);
    ASSERT_TRUE(opened);
    const auto row = [&](const char* name) {
        return driver.labelTexts(QStringLiteral("total-") + QString::fromLatin1(name)).join(u'|').toStdString();
    };
    EXPECT_TRUE(driver.waitFor([&] { return row("Total Bill") == "$75.18"; })) << row("Total Bill");
    EXPECT_EQ(row("Item Total (incl. GST)"), "$74.40");
    EXPECT_EQ(row("Voluntary Tip"), "$5.75");
    EXPECT_EQ(row("Discount"), "$5.00");
    EXPECT_EQ(row("Round Off"), "$0.03");
    EXPECT_EQ(row("GST included"), "$7.06");
    EXPECT_EQ(row("Payment Mode"), "Cash, Card");

    // "Print Bill": the bill again, a duplicate, with the same tax, total and payment mode.
    const qsizetype reprintFrom = kitchenPrinter().allBytes().size();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("history-print-bill")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return !billsFrom(reprintFrom).isEmpty(); }, 60000))
        << kitchenPrinter().allBytes().mid(reprintFrom).toStdString();
    const QStringList reprint = billsFrom(reprintFrom).front();
    EXPECT_TRUE(ticketHas(reprint, QStringLiteral("DUPLICATE BILL"))) << reprint.join(u'\n').toStdString();
    for (const CartItem& item : order)
        EXPECT_EQ(block(reprint, item.ticketTitle), lines(item.billBlock)) << reprint.join(u'\n').toStdString();
    EXPECT_EQ(captured(reprint, "^Total \\(Inclusive GST\\) +(\\S+)$"), "74.40") << reprint.join(u'\n').toStdString();
    EXPECT_EQ(captured(reprint, "^TOTAL +(\\S+)$"), "$75.18") << reprint.join(u'\n').toStdString();
    EXPECT_EQ(captured(reprint, "^GST Amount +(\\S+)$"), "7.06") << reprint.join(u'\n').toStdString();
    EXPECT_EQ(captured(reprint, "^Payment Mode +(.+)$"), "Cash, Card") << reprint.join(u'\n').toStdString();
    // Both name who took the order and who settled it: the reprint from the back office's copy too.
    EXPECT_FALSE(captured(bill, "^Captain +(.+)$").empty()) << text(bills);
    EXPECT_EQ(captured(reprint, "^Captain +(.+)$"), captured(bill, "^Captain +(.+)$")) << reprint.join(u'\n').toStdString();
    EXPECT_EQ(captured(reprint, "^Cashier +(.+)$"), captured(bill, "^Cashier +(.+)$")) << reprint.join(u'\n').toStdString();

    // "Print KOT": the batch again, each station's ticket naming the table.
    const qsizetype kotFrom = kitchenPrinter().allBytes().size();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("history-print-kot")); })) << driver.describe().toStdString();
    const auto batchChecks = [&] {
        QList<QCheckBox*> checks;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* c = qobject_cast<QCheckBox*>(w); c && c->isVisible() && c->objectName().startsWith(QLatin1String("kotBatchCheck-")))
                checks << c;
        return checks;
    };
    ASSERT_TRUE(driver.waitFor([&] { return !batchChecks().isEmpty(); }, 30000)) << driver.describe().toStdString();
    for (QCheckBox* c : batchChecks())
        c->setChecked(true);
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("kotReprint-RePrintKOT")); })) << driver.describe().toStdString();
    const auto reprintedKots = [&] { return test::ticketsWith(test::printedTickets(kitchenPrinter().allBytes().mid(kotFrom)), QStringLiteral("DUPLICATE KOT")); };
    ASSERT_TRUE(driver.waitFor([&] { return reprintedKots().size() >= 2; }, 60000)) << kitchenPrinter().allBytes().mid(kotFrom).toStdString();
    for (const QStringList& ticket : reprintedKots())
        EXPECT_TRUE(ticket.contains(QStringLiteral("Table     2"))) << ticket.join(u'\n').toStdString();

    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("history-close")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
}

namespace {

// The numbers of `value` that are not whole and have more decimals than the currency's two
// (6.699999999999999 where 2.60 + 4.10 was meant), each with its path.
void moneyWithNoise(const Json& value, const std::string& path, std::vector<std::string>& out)
{
    if (value.is_object()) {
        for (const auto& [key, item] : value.items())
            moneyWithNoise(item, path + "." + key, out);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            moneyWithNoise(value[i], path + "[" + std::to_string(i) + "]", out);
    } else if (value.is_number_float()) {
        const std::string text = value.dump();
        const auto point = text.find('.');
        if (point != std::string::npos && text.find_first_of("eE") == std::string::npos && text.size() - point - 1 > 2)
            out.push_back(path + " = " + text);
    }
}

}  // namespace

// Every money figure the till sent the back office over the road's days is whole minor units (the
// orders' settlements, the account ledgers) or a decimal of the currency's two places (the days'
// openings, closings and pushed records, the card transactions): none carries the noise of a
// double sum.
TEST_F(Road, EveryMoneyFigureTheTillSentIsWholeMinorUnitsOrTwoDecimals)
{
    std::vector<std::string> noisy;
    int bodies = 0;
    for (const char* kind : {"settlement:day-opening", "settlement:day-closing", "day-open-close", "order", "account",
                             "settlement:transaction-id", "settlement:card-transaction"}) {
        auto sent = QCoro::waitFor(backOffice().store().uploadBodies(QString::fromLatin1(kind)));
        ASSERT_TRUE(sent.ok()) << kind;
        for (const QString& body : *sent) {
            const Json parsed = Json::parse(body.toStdString(), nullptr, false);
            if (parsed.is_discarded())
                continue;
            ++bodies;
            moneyWithNoise(parsed, kind, noisy);
        }
    }
    EXPECT_GT(bodies, 10);
    EXPECT_TRUE(noisy.empty()) << [&] {
        std::string all;
        for (const std::string& n : noisy)
            all += n + "\n";
        return all;
    }();
}
