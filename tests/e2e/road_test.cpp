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
#include "app_entry.h"
#include "core/config/client_config.h"
#include "core/database/database_helper.h"
#include "core/navigation/route_registry.h"
#include "core/network/app_url.h"
#include "support/tcp_sink.h"
#include "support/temp_home.h"
#include "window/engine_window.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

using namespace tabrune;

namespace {

struct Stand {
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::TcpSink> kitchenPrinter;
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
        qunsetenv(kBackOfficeUrlVariable);
        s.home.reset();
    }

    test::TillDriver driver{stand().window ? stand().window->contentWidget() : nullptr};
    back_office::BackOfficeServer& backOffice() { return *stand().backOffice; }
    test::TcpSink& kitchenPrinter() { return *stand().kitchenPrinter; }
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
    EXPECT_EQ(rows(QStringLiteral("taxDetails")), 2);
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

    // A tab on Table 1: its start dialog, then the order screen.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("Table 1")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.typeInto(QStringLiteral("tabNameField"), QStringLiteral("Road Test")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.typeInto(QStringLiteral("coversField"), QStringLiteral("2")));
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Start"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::orderEntry)) << driver.describe().toStdString();
    if (!builtScreen(routes::orderEntry))
        return;

    // Three items of the sample menu through the item dialog: two breakfasts, then a starter.
    const QList<std::pair<QString, QString>> order{{QString(), QStringLiteral("Bircher Muesli")},
                                                   {QString(), QStringLiteral("Toasted Banana Bread")},
                                                   {QStringLiteral("Starters"), QStringLiteral("Garlic & Herb Flatbread")}};
    for (const auto& [category, item] : order) {
        if (!category.isEmpty()) {
            ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(category); })) << driver.describe().toStdString();
        }
        // A tap while the last item's dialog is still closing opens nothing: tap until this
        // item's dialog is open, then add.
        ASSERT_TRUE(driver.waitFor([&] {
            const QStringList open = driver.labelTexts(QStringLiteral("itemDialogTitle"));
            if (open.isEmpty())
                driver.tapWidget(item);
            else if (open.first().startsWith(item))
                return driver.tapButton(QStringLiteral("Add"));
            return false;
        })) << driver.describe().toStdString();
        ASSERT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("lineTitle")).join(u'|').contains(item); }))
            << item.toStdString() << " not in the cart: " << driver.labelTexts(QStringLiteral("lineTitle")).join(u'|').toStdString();
    }
    EXPECT_EQ(driver.labelTexts(QStringLiteral("lineTitle")).size(), 3);

    // "Place Order": the order is saved, the screen goes back to the floor.
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Place Order")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();

    // The kitchen ticket reaches the kitchen printer with the three items.
    ASSERT_TRUE(driver.waitFor(
        [&] {
            const QByteArray bytes = kitchenPrinter().allBytes();
            // Item names are printed large: a long one wraps onto a second line.
            return bytes.contains("Bircher Muesli") && bytes.contains("Toasted Banana Bread") &&
                   bytes.contains("Garlic & Herb") && bytes.contains("Flatbread");
        },
        60000))
        << kitchenPrinter().allBytes().toStdString() << "\nprint jobs:\n"
        << dump(QStringLiteral("SELECT Status, PrinterIP, PrinterPort, ErrorCode, ErrorMessage FROM PrintJobs")) << "\nlines:\n"
        << dump(QStringLiteral("SELECT itemTitle, isKotPrint, punchAt, printerId FROM OrderItemTable"));
    EXPECT_TRUE(kitchenPrinter().allBytes().contains("Table     1")) << kitchenPrinter().allBytes().toStdString();
    EXPECT_TRUE(kitchenPrinter().allBytes().contains("Customer  Road Test")) << kitchenPrinter().allBytes().toStdString();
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
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Open")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::orderEntry)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("lineTitle")).size() == 3; }))
        << driver.labelTexts(QStringLiteral("lineTitle")).join(u'|').toStdString();
    // The order is loaded as placed once the footer offers "Update Order".
    ASSERT_TRUE(driver.waitFor([&] {
        const QString shown = driver.describe();
        return shown.contains(QStringLiteral("Table No-1")) && shown.contains(QStringLiteral("Update Order"));
    })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapButton(QStringLiteral("Pay")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(QStringLiteral("PaymentScreen"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.tapWidget(QStringLiteral("tender-Cash")); })) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor([&] { return driver.typeInto(QStringLiteral("cashEntry"), QStringLiteral("50")); }))
        << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("Proceed"))) << driver.describe().toStdString();

    // The cash is settled: the change is shown, the drawer opens, the bill prints at the
    // receipt printer, and the closed order goes to the back office.
    ASSERT_TRUE(driver.waitFor([&] { return driver.labelTexts(QStringLiteral("cashChangeText")).contains(QStringLiteral("Return $14.50 to customer")); }))
        << driver.labelTexts(QStringLiteral("cashChangeText")).join(u'|').toStdString() << driver.describe().toStdString();
    ASSERT_TRUE(driver.tapButton(QStringLiteral("OK"))) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitForRoute(routes::home)) << driver.describe().toStdString();
    ASSERT_TRUE(driver.waitFor(
        [&] {
            const QByteArray bytes = kitchenPrinter().allBytes().mid(ticketEnd);
            return bytes.contains("\x1bp030") && bytes.contains("35.50") && bytes.contains("Cash") && bytes.contains("\x1dV0");
        },
        60000))
        << kitchenPrinter().allBytes().mid(ticketEnd).toStdString() << "\nprint jobs:\n"
        << dump(QStringLiteral("SELECT PrintType, Status, ErrorMessage FROM PrintJobs"));
    const QByteArray bill = kitchenPrinter().allBytes().mid(ticketEnd);
    for (const char* item : {"Bircher Muesli", "Toasted Banana Bread", "Garlic & Herb Flatbread"})
        EXPECT_TRUE(bill.contains(item)) << item << " not on the bill:\n" << bill.toStdString();
    EXPECT_TRUE(driver.waitFor([&] { return backOffice().served().count(QStringLiteral("POST /pos/v1/restaurant-employee/sync-order")) >= 2; }, 60000))
        << backOffice().served().join(QStringLiteral(", ")).toStdString();
    // Once the back office has it, the settled order leaves the till's open orders.
    EXPECT_TRUE(driver.waitFor([&] { return rows(QStringLiteral("OrderTable")) == 0; }, 60000))
        << dump(QStringLiteral("SELECT orderId, orderStatus, paymentStatus FROM OrderTable"));
}
