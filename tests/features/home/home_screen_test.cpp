/*
 * Drives a whole home screen in a window: table tiles, the order list, the header, dialogs and the
 * bell. The fixture stores floors in the database, builds the screen from the controllers it
 * holds, and puts a bare widget in place of the order entry that counts how often it is opened.
 * Tests tap widgets and then wait, since dialogs and reloads finish later through the event loop;
 * refresh() reloads tables and orders by hand. The cart, the login and the route factories outlive
 * a test, so values left there reach the next one unless they are set again.
 */
#include "features/tables/tables_fixture.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/access/drawer_access.h"
#include "features/auth/login_controller.h"
#include "features/home/home_screen.h"
#include "features/home/table_actions.h"
#include "features/till_sync/pos_receiver.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"
#include "support/home_services_for.h"
#include "support/navigator_window.h"
#include "support/login_slot.h"
#include "support/manual_clock.h"
#include "support/installed_cart.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

// The database helpers and the table controller come from the base; this adds the window, the
// screen and ways to find what is on it. The screen is built by hand with its start-up turned off,
// so a test sees what refresh() or its own calls loaded.
class Home : public TablesFixture {
protected:
    void SetUp() override
    {
        TablesFixture::SetUp();
        // The route's widget carries the route name as its object name, which is how the tests
        // recognise the order entry on top. The lambda holds this fixture, so TearDown has to take
        // it out again.
        RouteRegistry::setFactory(routes::orderEntry, [this] {
            ++orderScreens;
            auto* w = new QWidget;
            w->setObjectName(routes::orderEntry);
            return w;
        });
        records::venue::RestaurentDetailModel detail;
        // Dine-in must be on for a tap on a table to start a tab.
        detail.dineIn = true;
        tabrune::test::cart().restaurantDetail.set(detail);
        tabrune::test::cart().setListView(false);  // the view a test before chose stays in the cart
        // Three free tables side by side, the third one round.
        storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "1", 20, 20), table("t2", "2", 200, 20),
                                                                      table("t3", "3", 380, 20, "RoundTable")}))}));
        // Fills in navigator, which is null until here.
        window = tabrune::test::navigatorWindow(navigator);
        window->resize(1280, 720);
        window->show();
        // Screens take the window's size as they are built: wait until the window has it.
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return window->width() == 1280; }));
        // With startOnShow off, showing the screen does not run its start-up; the tests that need
        // it call startUp() or callApi() themselves.
        screen = new HomeScreen(HomeScreen::Options{.phone = false, .startOnShow = false},
                                test::homeServicesFor(controller, requests, customers));
        navigator->push(screen, routes::home);
        refresh();
    }
    void TearDown() override
    {
        // Takes the navigator and the screens with it; the two raw pointers dangle from here on.
        // It goes before the base's teardown, while the controllers the screens use still exist.
        window.reset();
        RouteRegistry::setFactory(routes::orderEntry, nullptr);
        TablesFixture::TearDown();
    }

    // Tables first, then their orders, each waited for to its end; the event round afterwards lets
    // the screen redraw.
    void refresh()
    {
        auto& tables = controller;
        (void)QCoro::waitFor(tables.getTableListData(false));
        (void)QCoro::waitFor(tables.printAllOrders());
        QCoreApplication::processEvents();
    }
    // Null for a number that has no tile. Ask again after a reload, as the canvas may have built
    // new tiles.
    TableTile* tile(const QString& number) { return screen->canvas()->tileFor(number); }
    // Keyed by the text on the tile, so tables with equal text would fall together into one entry.
    QMap<QString, bool> tiles()
    {
        QMap<QString, bool> out;
        for (TableTile* t : screen->canvas()->tiles())
            out[t->text()] = t->occupied();
        return out;
    }
    QWidget* dialog() { return DialogRoute::topmost(window.get()); }
    // The widgets of a name the list shows now (rebuilt ones wait hidden for deletion).
    template <class W>
    QList<W*> shown(const QString& name)
    {
        // Visibility is asked relative to the list: a hidden card is skipped even though it is
        // still a child, and the state of the window above does not matter.
        QList<W*> out;
        for (W* w : screen->listView()->findChildren<W*>(name))
            if (w->isVisibleTo(screen->listView()))
                out << w;
        return out;
    }
    // The text must match exactly. Null if no visible button has it, but the widget searched in
    // must exist.
    QAbstractButton* button(QWidget* in, const QString& text)
    {
        for (auto* b : in->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    CustomerController customers;  // the order's customer form, as the start builds it
    // The services stand before the window in the class, so destruction in reverse order would
    // also take the window first.
    CustomerRequestService requests;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    HomeScreen* screen = nullptr;
    // Counts how often the route factory ran in this test, not how many order entries are open
    // now.
    int orderScreens = 0;
};

}  // namespace

TEST_F(Home, StartAnOrderOnATableThenSwitchItAndBothTilesChange)
{
    ASSERT_EQ(tiles(), (QMap<QString, bool>{{QStringLiteral("1"), false}, {QStringLiteral("2"), false}, {QStringLiteral("3"), false}}));
    // The dialog comes up later, so each tap here is followed by a wait on what it should bring.
    QTest::mouseClick(tile(QStringLiteral("1")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QLineEdit*>(QStringLiteral("tabNameField"))->setText(QStringLiteral("Window seat"));
    dialog()->findChild<QLineEdit*>(QStringLiteral("coversField"))->setText(QStringLiteral("4"));
    dialog()->findChild<QLineEdit*>(QStringLiteral("tableInstructionField"))->setText(QStringLiteral("By the window"));
    dialog()->findChild<QLineEdit*>(QStringLiteral("specialInstructionField"))->setText(QStringLiteral("Nut allergy"));
    auto& menu = tabrune::test::cart();
    menu.cartSurchargeTotal.set(2.5);  // left from the order before
    QTest::mouseClick(button(dialog(), QStringLiteral("OK")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top() && navigator->top()->objectName() == routes::orderEntry; }));
    EXPECT_EQ(menu.tableInstruction.get(), QStringLiteral("By the window"));
    EXPECT_EQ(menu.cookingInstruction.get(), QStringLiteral("Nut allergy"));
    // Starting a tab must clear the surcharge of the order before, or it would carry over.
    EXPECT_EQ(menu.cartSurchargeTotal.get(), 0.0);
    // The cart ties the tab to the table by its uuid t1, not by the number 1 on the tile.
    EXPECT_EQ(menu.tableUuid.get(), QStringLiteral("t1"));
    EXPECT_EQ(menu.orderType.get(), QStringLiteral("DineIn"));
    EXPECT_EQ(menu.customerName.get(), QStringLiteral("Window seat"));
    EXPECT_EQ(menu.covers.get(), QStringLiteral("4"));
    // The order entry here is a bare widget that stores nothing, so the test writes the order row
    // itself under the id the cart was given.
    const QString orderId = menu.orderId.get();
    ASSERT_FALSE(orderId.isEmpty());

    // The order entry stores the order, then closes: the home screen reloads.
    insertOrder(orderId, QStringLiteral("t1"), QStringLiteral("Preparing"));
    // No refresh() follows: closing the order entry alone has to make the screen reload.
    navigator->pop();
    // Waits for the tile and for the list of open orders, as both must have caught up before the
    // tile is tapped again.
    ASSERT_TRUE(test::waitUntil([&] {
        return tile(QStringLiteral("1")) && tile(QStringLiteral("1"))->occupied()
               && controller.openOrders.get().size() == 1;
    }));
    EXPECT_FALSE(screen->navigating());

    // An occupied table lists its orders; the order moves to table 2.
    const int depth = navigator->depth();
    QTest::mouseClick(tile(QStringLiteral("1")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && button(dialog(), QStringLiteral("Switch Table")); }));
    QTest::mouseClick(button(dialog(), QStringLiteral("Switch Table")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QWidget*>(QStringLiteral("switchTableDialog")); }));
    QAbstractButton* two = button(dialog(), QStringLiteral("2"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(button(dialog(), QStringLiteral("1")), nullptr);  // never the order's own table
    QTest::mouseClick(two, Qt::LeftButton);
    // Choosing the table is not enough; the move has to be confirmed.
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && button(dialog(), QStringLiteral("Yes")); }));
    QTest::mouseClick(button(dialog(), QStringLiteral("Yes")), Qt::LeftButton);
    // tile() is asked anew in each round, since the reload may replace the tile.
    ASSERT_TRUE(test::waitUntil([&] { return tile(QStringLiteral("2")) && tile(QStringLiteral("2"))->occupied(); }));
    EXPECT_EQ(tiles(), (QMap<QString, bool>{{QStringLiteral("1"), false}, {QStringLiteral("2"), true}, {QStringLiteral("3"), false}}));
    // The stored row is checked too: the tiles alone could show a move that was never saved.
    EXPECT_EQ(cell(QStringLiteral("SELECT tableUuid FROM OrderTable WHERE orderId = ?"), {orderId}).toString(),
              QStringLiteral("t2"));
    EXPECT_EQ(navigator->depth(), depth);  // no new home screen on the stack
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(Home, OneOrderEntryAtATime)
{
    // startTab() is true when it opened the order entry. The second call comes while the first
    // entry is still open and is refused without building another, so the count stays at 1.
    EXPECT_TRUE(screen->startTab(tile(QStringLiteral("3"))->table(),
                                 QString(), QStringLiteral("x")));
    EXPECT_FALSE(screen->startTab(tile(QStringLiteral("2"))->table(), QString(), QString()));
    EXPECT_EQ(orderScreens, 1);
    EXPECT_EQ(tabrune::test::cart().covers.get(), QString());  // letters give no covers
    navigator->pop();
    // navigating() is waited for after the pop: while it holds, the next startTab() would be
    // refused as above.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->navigating(); }));
    EXPECT_TRUE(screen->startTab(tile(QStringLiteral("2"))->table(), QString(), QString()));
    EXPECT_EQ(orderScreens, 2);
}

TEST_F(Home, WithoutDineInATableTapOpensNothing)
{
    // A default-built detail has dine-in off.
    tabrune::test::cart().restaurantDetail.set(records::venue::RestaurentDetailModel{});
    QTest::mouseClick(tile(QStringLiteral("1")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    // A dialog does open, but it is not the one that starts a tab.
    EXPECT_EQ(dialog()->findChild<QWidget*>(QStringLiteral("tabInfoDialog")), nullptr);
    EXPECT_EQ(orderScreens, 0);
}

TEST_F(Home, OutsidePlatformOrdersGetTheirOwnSectionAndOpenWithTheirProvider)
{
    records::venue::RestaurentDetailModel detail;
    detail.dineIn = true;
    detail.posAllowedThirdPartyDeliveryProvider = true;
    tabrune::test::cart().restaurantDetail.set(detail);
    auto& tables = controller;
    // Set straight into the controller, without the database. Blanks alone are no provider name,
    // so p1 is the one platform order of the three.
    tables.openOrders.set({
        QVariantMap{{QStringLiteral("orderId"), QStringLiteral("p1")},
                    {QStringLiteral("deliveryProvider"), QStringLiteral("FoodRunner")},
                    {QStringLiteral("orderType"), QStringLiteral("HomeDelivery")}},
        QVariantMap{{QStringLiteral("orderId"), QStringLiteral("p2")}, {QStringLiteral("deliveryProvider"), QStringLiteral("  ")}},
        QVariantMap{},  // a row missing every field
    });
    screen->setListView(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(HomeScreen::thirdPartyOrders(tables.openOrders.get()).size(), 1);
    QStringList headers;
    // The fold arrows and spare blanks are taken off the header text, so the comparison holds
    // whether a section is open or folded.
    for (auto* b : screen->listView()->findChildren<QPushButton*>(QStringLiteral("sectionHeader")))
        headers << b->text().remove(QStringLiteral("▴")).remove(QStringLiteral("▾")).simplified();
    EXPECT_TRUE(headers.contains(QStringLiteral("Orders by Type (3)"))) << headers.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(headers.contains(QStringLiteral("Orders by Third Party (1)"))) << headers.join(QLatin1Char(',')).toStdString();
    // 3 cards by type plus 1 by platform: p1 stands in both sections.
    EXPECT_EQ(shown<QPushButton>(QStringLiteral("orderCard")).size(), 4);

    const OrderRows rows = tables.openOrders.get();  // the reload after the order entry closes replaces the list
    const bool opened = QCoro::waitFor(screen->openOrder(rows[0]));
    EXPECT_TRUE(opened);
    auto& menu = tabrune::test::cart();
    EXPECT_EQ(menu.thirdPartyProviderName.get(), QStringLiteral("FoodRunner"));
    EXPECT_EQ(menu.thirdPartyProviderUuid.get(), QStringLiteral("FoodRunner"));  // no stored provider: the name
    EXPECT_EQ(menu.orderType.get(), QStringLiteral("HomeDelivery"));
    navigator->pop();
    // The first order entry must be let go before another order can open.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->navigating(); }));
    EXPECT_TRUE(QCoro::waitFor(screen->openOrder(rows[1])));
    EXPECT_TRUE(menu.thirdPartyProviderName.get().isEmpty());  // a platform menu left over is cleared
}

TEST_F(Home, TheFloorIsACanvasOf1400By1000ThatCutsOffWhatLiesOutsideIt)
{
    // 500 tables, some far outside the floor, overlapping, with 200-character names.
    Json list = Json::array();
    // x lies between -500 and 2499 and y between -300 and 1699, so tiles stand beyond all four
    // edges. Where i is a multiple of 7 the name is 200 letters and the number; the others are
    // called by their number alone.
    for (int i = 0; i < 500; ++i)
        list.push_back(table("b" + std::to_string(i), i % 7 == 0 ? std::string(200, 'N') + std::to_string(i) : std::to_string(i),
                             (i * 37) % 3000 - 500, (i * 53) % 2000 - 300, i % 2 ? "SquareTable" : "RoundTable"));
    storeFloors(Json::array({floor("f-main", "Main", list)}));
    refresh();
    // The canvas keeps its size whatever the plan holds.
    EXPECT_EQ(screen->canvas()->size(), QSize(1400, 1000));
    const auto tiles = screen->canvas()->tiles();
    ASSERT_EQ(tiles.size(), 500);
    // Each tile where the plan puts it, none moved or shrunk into the canvas.
    for (TableTile* t : tiles)
        EXPECT_EQ(t->geometry(), tables::tileGeometry(t->table()).rect.toRect()) << t->text().toStdString();
    // Table 55 has a short name, as 55 is no multiple of 7, and stands at x = 2035 - 500 = 1535,
    // past the canvas width of 1400.
    EXPECT_TRUE(tile(QStringLiteral("55")) && tile(QStringLiteral("55"))->x() >= 1400);  // (2035 - 500, ...): off the canvas
    // Drawing the long names does not fail.
    QImage image(screen->canvas()->size(), QImage::Format_ARGB32);
    screen->canvas()->render(&image);
    EXPECT_FALSE(image.isNull());
}

// The whole tile is drawn at its scale: an occupied square table scaled twice as high has a
// top band of 40 in the occupied colour (20 before scaling), and a round one 2 wide sides.
TEST_F(Home, ATileDrawsItsBorderAtItsScale)
{
    Json big = table("t1", "1", 100, 100);
    big["scaleX"] = 1.0;
    big["scaleY"] = 2.0;
    storeFloors(Json::array({floor("f-main", "Main", Json::array({big}))}));
    insertOrder(QStringLiteral("o1"), QStringLiteral("t1"), QStringLiteral("Ordered"));
    refresh();
    TableTile* t = tile(QStringLiteral("1"));
    ASSERT_TRUE(t && t->occupied());
    // The plain square is 100 by 100; the scales 1 and 2 make it 100 by 200.
    ASSERT_EQ(t->size(), QSize(100, 200));
    QImage image(t->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; the fill keeps them from passing for something drawn.
    image.fill(Qt::transparent);
    t->render(&image);
    const QColor occupied = QColor::fromRgba(0xFF00B877);
    // y = 30 tells the scales apart: it lies inside a band of 40 but below one of 20. y = 45 is
    // past the band, and y = 198 falls in the bottom edge, which covers 196 to 199.
    EXPECT_EQ(image.pixelColor(50, 30), occupied) << "the band is 40 high at scale 2";
    EXPECT_EQ(image.pixelColor(50, 45), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 198), occupied) << "the bottom edge is 2, scaled to 4";
}

// The chips of a table stand over the tiles: a neighbour placed across them does not hide them.
TEST_F(Home, RequestChipsAreDrawnOverANeighbouringTile)
{
    // Table 1 covers y from 100 to 199 and table 2 begins at 180, so they overlap where the strip
    // of table 1 lies.
    storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "1", 100, 100), table("t2", "2", 100, 180)}))}));
    // A pending request goes in through the service the screen was built with; rebuild() then
    // draws its chip.
    ASSERT_TRUE(QCoro::waitFor(requests.apply(Json{{"requestId", "r1"}, {"tableId", "t1"}, {"tableNumber", "1"},
                                                  {"requestType", "CleanTable"}, {"requestStatus", "Pending"}}))
                    .ok());
    refresh();
    screen->rebuild();
    ASSERT_EQ(screen->canvas()->chipStrips().size(), 1);
    // Worked out for table 1: x = 100 + 6, width = 100 - 2 * 6, and y = 100 + 100 - 6 - 24 = 170.
    const RequestChipStrip* strip = screen->canvas()->chipStrips().front();
    // The strip of the 100 by 100 square at (100, 100): 88 wide, 24 high, 6 above its bottom.
    EXPECT_EQ(strip->geometry(), QRect(106, 170, 88, 24));
    // Taps and long presses on the chips pass through to the tile beneath.
    EXPECT_TRUE(strip->testAttribute(Qt::WA_TransparentForMouseEvents));
    QImage image(screen->canvas()->size(), QImage::Format_ARGB32);
    screen->canvas()->render(&image);
    // Table 2 starts at 180, across the strip's lower part; the chip's colour shows there.
    int chipPixels = 0;
    // Rows 182 to 193 are those the strip, 170 to 193, shares with table 2, less the first two of
    // the tile.
    for (int y = 182; y < 194; ++y)
        for (int x = strip->x(); x < strip->x() + strip->width(); ++x)
            chipPixels += image.pixelColor(x, y) == QColor::fromRgba(0xFFA7F0D2) ? 1 : 0;
    // Exact matches of the chip colour are counted; pixels of an icon or text drawn on the chip do
    // not match, so a small number is enough as proof.
    EXPECT_GT(chipPixels, 20);
}

TEST_F(Home, AHeldTableOpensItsRequestMenuAndIsLetGoWhileTheMenuTakesTheMouse)
{
    TableTile* held = tile(QStringLiteral("1"));
    ASSERT_TRUE(held);
    // Set up before the press, so the signal cannot be missed.
    QSignalSpy pressed(held, &TableTile::longPressed);
    // Pressed and not released: the long press is reported while the button stays down.
    QTest::mousePress(held, Qt::LeftButton, {}, held->rect().center());
    EXPECT_TRUE(held->isDown());
    ASSERT_TRUE(test::waitUntil([&] { return pressed.count() == 1; }));
    // Drawn as let go at once: the menu holds the mouse and the tile never sees the release.
    EXPECT_FALSE(held->isDown());
    // The menu may open a little after the signal, so it is waited for on its own.
    ASSERT_TRUE(test::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget()->objectName(), QStringLiteral("raiseRequestMenu"));
    // An open popup takes the mouse and keyboard, so it is closed before the test goes on.
    QApplication::activePopupWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(held->isDown());
    EXPECT_EQ(dialog(), nullptr);  // a held table opens no tab
    EXPECT_EQ(orderScreens, 0);
}

TEST_F(Home, APlatformOrderAsksForTheProviderThenOpensOnTheDefaultTableWithItsMenu)
{
    // A hidden "default" floor holds the quick-order table.
    storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "1", 20, 20)})),
                             floor("f-def", "Default Floor", Json::array({table("t-def", " Default ", 0, 0)}))}));
    refresh();
    // A usable provider needs this chain: provider p1 names menu m1, and m1 lists item i1, which
    // exists.
    for (const char* sql : {"INSERT INTO itemTable (uuid, title) VALUES ('i1', 'Soup')",
                            "INSERT INTO DeliveryProviderMenuItemTable (menuId, itemUuid, categoryTitle) VALUES ('m1', 'i1', 'Mains')",
                            "INSERT INTO DeliveryProviderTable (uuid, title, availabilityList, menuId) VALUES "
                            "('p1', 'FoodRunner', '[\"TakeAway\"]', 'm1')"})
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QString::fromUtf8(sql), {})).ok());
    auto& menu = tabrune::test::cart();
    records::venue::RestaurentDetailModel detail;
    detail.dineIn = true;
    detail.posAllowedThirdPartyDeliveryProvider = true;
    menu.restaurantDetail.set(detail);
    // No provider rows: no button.
    menu.deliveryProviders.set({});
    // rebuild() is called by hand, so that a missing button is not just one not yet drawn.
    screen->rebuild();
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("thirdPartyOrder")), nullptr);
    menu.deliveryProviders.set({QVariantMap{{QStringLiteral("uuid"), QStringLiteral("p1")},
                                            {QStringLiteral("title"), QStringLiteral("FoodRunner")},
                                            {QStringLiteral("availabilityList"), QStringLiteral("[\"TakeAway\"]")}}});
    screen->rebuild();
    QPushButton* start = nullptr;
    // The button is looked up anew in each round and left in start for the tap below.
    ASSERT_TRUE(test::waitUntil([&] {
        start = screen->findChild<QPushButton*>(QStringLiteral("thirdPartyOrder"));
        return start && start->isVisible();
    }));
    // Kept to see that the platform order gets an order id of its own.
    const QString before = menu.orderId.get();
    QTest::mouseClick(start, Qt::LeftButton);
    // Waits for the pill to be usable and not merely there, as a tap on a greyed pill chooses
    // nothing.
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && button(dialog(), QStringLiteral("FoodRunner"))
                                             && button(dialog(), QStringLiteral("FoodRunner"))->property("usable").toBool(); }));
    QTest::mouseClick(button(dialog(), QStringLiteral("FoodRunner")), Qt::LeftButton);
    // One order type is on offer, so there is no second question: the tap leads straight to the
    // order entry.
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top() && navigator->top()->objectName() == routes::orderEntry; }));
    EXPECT_EQ(orderScreens, 1);
    EXPECT_NE(menu.orderId.get(), before);
    EXPECT_EQ(menu.thirdPartyProviderUuid.get(), QStringLiteral("p1"));
    EXPECT_EQ(menu.thirdPartyProviderName.get(), QStringLiteral("FoodRunner"));
    EXPECT_EQ(menu.orderType.get(), QStringLiteral("TakeAway"));
    // The table called " Default " is found in spite of its blanks and capital letter.
    EXPECT_EQ(menu.defaultTableUuid.get(), QStringLiteral("t-def"));
    // The uuids of the items on the provider's menu, here i1 alone.
    EXPECT_EQ(menu.thirdPartyItemUuids.get(), QSet<QString>{QStringLiteral("i1")});
    EXPECT_TRUE(menu.tableTitle.get().isEmpty());
}

TEST_F(Home, ClosingTheProviderDialogChangesNothing)
{
    auto& menu = tabrune::test::cart();
    storeFloors(Json::array({floor("f-def", "default", Json::array({table("t-def", "default", 0, 0)}))}));
    refresh();
    // No order types and no stored menu: the dialog opens all the same, and it is closed without a
    // choice.
    menu.deliveryProviders.set({QVariantMap{{QStringLiteral("uuid"), QStringLiteral("p1")}, {QStringLiteral("title"), QStringLiteral("X")}}});
    const QString before = menu.orderId.get();
    // The flow waits inside the dialog, so it is kept running here and waited for after the
    // dismissal; waiting at once would never end.
    auto flow = screen->thirdPartyOrderTap();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    DialogRoute::topmost(window.get())->dismiss();
    QCoro::waitFor(std::move(flow));
    EXPECT_EQ(menu.orderId.get(), before);
    EXPECT_EQ(orderScreens, 0);
    // Without a default table the dialog does not even open.
    storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "1")}))}));
    refresh();
    // Can be waited for directly: without a default table no dialog holds it up.
    QCoro::waitFor(screen->thirdPartyOrderTap());
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(Home, TheHeaderFitsTheNarrowestTillWindowWithItsTitleCutCleanly)
{
    records::venue::RestaurentDetailModel detail;
    detail.dineIn = true;
    detail.qsr = true;
    detail.takeaway = true;
    detail.delivery = true;
    tabrune::test::cart().tillName.set(QStringLiteral("Front Counter"));
    tabrune::test::cart().restaurantDetail.set(detail);
    // As the till's window: the screen never sizes it.
    window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // From wide to narrow, so the header has to give way step by step; the title is the part that
    // may be shortened.
    for (const QSize& size : {QSize(1280, 720), QSize(900, 700), QSize(600, 700)}) {
        window->resize(size);
        // One round of events may not be enough for the resize, the layout and the shortened title
        // to follow one another.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        // Checked first, as the rest means little if the window did not take the size.
        ASSERT_EQ(window->size(), size) << at;
        auto* header = screen->findChild<QWidget*>(QStringLiteral("homeHeader"));
        auto* title = screen->findChild<QLabel*>(QStringLiteral("homeTitle"));
        ASSERT_NE(header, nullptr);
        ASSERT_NE(title, nullptr);
        // The tooltip keeps the full title when the label shows a shortened one.
        const QString whole = title->toolTip();
        EXPECT_TRUE(whole.startsWith(QStringLiteral("Tabrune  (Cashier Till:- Front Counter"))) << whole.toStdString();
        // The whole title, or as much of it as fits followed by "…": never a word cut off bare.
        EXPECT_TRUE(title->text() == whole || title->text().endsWith(QString::fromUtf8("…"))) << at << " " << title->text().toStdString();
        // Measured with the label's own font, so a title one pixel too wide for the label fails
        // here.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width()) << at;
        // Every control of the header lies inside it.
        for (auto* b : header->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(header)) {
                EXPECT_TRUE(header->rect().contains(b->geometry())) << at << " " << b->objectName().toStdString();
            }
    }
}

TEST_F(Home, TheBellCountsTheLinesKitchenDisplaysReported)
{
    // The received lines outlive a test, so leftovers are cleared first and the badge is brought
    // up to date.
    auto& received = test::receivedDisplayLines();
    received.clear();
    screen->refreshBell();
    auto* badge = screen->findChild<QLabel*>(QStringLiteral("statusBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    // Three orders with two lines each make 6. The two lines of an order are alike, so they are
    // counted as received and not merged.
    for (int order = 0; order < 3; ++order)
        for (int line = 0; line < 2; ++line)
            received.add(Json{{"orderId", "s" + std::to_string(order)}, {"posId", "o" + std::to_string(order)},
                              {"itemDetailsJson", R"({"localItemId":"l","bumped":true})"}});
    // No refreshBell() here: the badge has to follow the incoming lines by itself.
    ASSERT_TRUE(test::waitUntil([&] { return badge->isVisible(); }));
    EXPECT_EQ(badge->text(), QStringLiteral("6"));
    received.clear();
    screen->refreshBell();
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(Home, OrderCardsShowTheRowAndTheDeleteBadgeOnlyWithTheRight)
{
    auto& tables = controller;
    // The rights belong to the employee whose uuid the session holds, so the entries below use it.
    const QString me = Session::instance().employeeUuid;
    // Signed in without the delete right.
    test::logins().current().employees.set(QList<records::staff::RestaurentEmployeList>{
        records::staff::RestaurentEmployeList::fromJson(Json{{"uuid", me.toStdString()}, {"drawerAccess", Json::array({"refund"})}})});
    QVariantMap row{{QStringLiteral("orderId"), QStringLiteral("o1")}, {QStringLiteral("sno"), 123456},
                    {QStringLiteral("tillName"), QStringLiteral("Front Counter 1")}, {QStringLiteral("orderType"), QStringLiteral("DineIn")},
                    {QStringLiteral("customerName"), QString(200, QLatin1Char('N'))}};
    tables.openOrders.set({row});
    screen->setListView(true);
    QCoreApplication::processEvents();
    auto cards = shown<QPushButton>(QStringLiteral("orderCard"));
    ASSERT_EQ(cards.size(), 1);
    // Built as in the cell tests: eight characters of the till name, "..", and the 6 left of
    // 123456 after its first five digits.
    EXPECT_EQ(cards[0]->findChild<QLabel*>(QStringLiteral("cardTill"))->text(), QStringLiteral("Front Co..-6"));
    // A 200-character name stays on its line inside the card.
    auto* name = cards[0]->findChild<QLabel*>(QStringLiteral("cardCustomer"));
    // A name label that asks for more than the card's width would stretch or overrun it.
    EXPECT_LE(name->sizeHint().width(), cards[0]->width());
    EXPECT_EQ(cards[0]->findChild<QPushButton*>(QStringLiteral("cardDelete")), nullptr);  // this employee may not delete

    test::logins().current().employees.set(QList<records::staff::RestaurentEmployeList>{
        records::staff::RestaurentEmployeList::fromJson(
            Json{{"uuid", me.toStdString()}, {"drawerAccess", Json::array({"deleteOrder"})}})});
    // The rebuild makes the cards anew under the changed right, and they are fetched again because
    // the earlier ones are no longer those on show.
    screen->rebuild();
    QCoreApplication::processEvents();
    cards = shown<QPushButton>(QStringLiteral("orderCard"));
    ASSERT_EQ(cards.size(), 1);
    auto* del = cards[0]->findChild<QPushButton*>(QStringLiteral("cardDelete"));
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QWidget*>(QStringLiteral("deleteOrderDialog")); }));
    EXPECT_EQ(orderScreens, 0);  // the badge does not open the order
    // The login's employee list outlives the test and is emptied for the next one.
    test::logins().current().employees.set({});
}

// The deletion box asks each screen's own question: the till's cards say whether items remain,
// the phone asks "Delete Order".
TEST_F(Home, TheDeleteBoxAsksTheQuestionOfTheScreenItOpensOn)
{
    const QString me = Session::instance().employeeUuid;
    test::logins().current().employees.set(QList<records::staff::RestaurentEmployeList>{
        records::staff::RestaurentEmployeList::fromJson(
            Json{{"uuid", me.toStdString()}, {"drawerAccess", Json::array({"deleteOrder"})}})});
    // Built here but pushed at its own case; until then the till's screen stays on top for the
    // other three.
    HomeScreen* phone = new HomeScreen(HomeScreen::Options{.phone = true, .startOnShow = false},
                                       test::homeServicesFor(controller, requests, customers));
    // The phone's case has to stay last, as its push covers the till's screen. An empty QVariant
    // stands for a row without a total.
    const struct {
        HomeScreen* on;
        QVariant total;
        QString title;
    } cases[] = {
        {screen, QVariant(), QStringLiteral("Delete this order? No items available.")},
        {screen, 0.004, QStringLiteral("Delete this order? No items available.")},
        {screen, 12.5, QStringLiteral("Delete this order? Items still available.")},
        {phone, 0.0, QStringLiteral("Delete Order")},
    };
    for (const auto& c : cases) {
        // Looking at the top first keeps the same screen from being pushed twice.
        if (c.on == phone && navigator->top() != phone)
            navigator->push(phone, routes::home);  // the navigator owns it from here
        QVariantMap row{{QStringLiteral("orderId"), QStringLiteral("o1")}, {QStringLiteral("orderType"), QStringLiteral("DineIn")}};
        if (c.total.isValid())
            row.insert(QStringLiteral("orderTotal"), c.total);
        // The box is what is checked, so the test goes on without waiting for the deletion to be
        // answered.
        c.on->actions().deleteOrder(row);
        ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QWidget*>(QStringLiteral("deleteOrderDialog")); }));
        auto* title = dialog()->findChild<TextBox*>(QStringLiteral("boxTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.title) << c.total.toString().toStdString();
        DialogRoute::topmost(window.get())->dismiss();
        // The box must be gone before the next case, or the wait above would find the old one.
        ASSERT_TRUE(test::waitUntil([&] { return dialog() == nullptr; }));
    }
    test::logins().current().employees.set({});
}

TEST_F(Home, ListViewWithoutOrdersSaysSoAndShowsOccupiedTablesByFloor)
{
    screen->setListView(true);
    screen->rebuild();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown<QLabel>(QStringLiteral("noPendingOrders")).size(), 1);
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("ordersByTable")).isEmpty());

    // An order on table 2 makes that table occupied; the two free tables get no tile in the list.
    insertOrder(QStringLiteral("o1"), QStringLiteral("t2"), QStringLiteral("Preparing"));
    refresh();
    screen->rebuild();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("noPendingOrders")).isEmpty());
    EXPECT_EQ(shown<QLabel>(QStringLiteral("ordersByTable")).size(), 1);
    const auto busy = shown<QPushButton>(QStringLiteral("busyTableTile"));
    ASSERT_EQ(busy.size(), 1);
    EXPECT_EQ(busy[0]->text(), QStringLiteral("2"));
    // A tile in the list opens the same dialog of orders as an occupied tile on the floor.
    QTest::mouseClick(busy[0], Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QWidget*>(QStringLiteral("tableOrdersDialog")); }));
}

TEST_F(Home, TheStartDialogRefusesNoCoversAndAStaleOccupiedMarkOpensNothing)
{
    QTest::mouseClick(tile(QStringLiteral("1")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QLineEdit*>(QStringLiteral("coversField")); }));
    auto* covers = dialog()->findChild<QLineEdit*>(QStringLiteral("coversField"));
    // The field starts at 1; zero is refused and leaves the dialog open, with no order entry
    // built.
    EXPECT_EQ(covers->text(), QStringLiteral("1"));
    covers->setText(QStringLiteral("0"));
    QTest::mouseClick(button(dialog(), QStringLiteral("OK")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(orderScreens, 0);
    ASSERT_NE(dialog(), nullptr);  // still open
    DialogRoute::topmost(window.get())->dismiss();
    QCoreApplication::processEvents();

    // Table 2 drawn occupied while its order has gone meanwhile: no dialog, the floor reloads.
    insertOrder(QStringLiteral("o1"), QStringLiteral("t2"), QStringLiteral("Preparing"));
    refresh();
    ASSERT_TRUE(tile(QStringLiteral("2"))->occupied());
    auto& tables = controller;
    // The list and the row are changed without a refresh(), so the drawn tile alone still says
    // occupied.
    tables.openOrders.set({});
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("UPDATE OrderTable SET orderStatus = 'Delivered' WHERE orderId = 'o1'"), {}))
                    .ok());
    // The cart starts afresh: an order id of the time of the tap and no lines.
    test::ManualClock clock(1'765'000'000'123);
    clock.install();
    auto& menu = tabrune::test::cart();
    // The id and the cart line below must both be replaced by the tap, although no dialog opens.
    menu.orderId.set(QStringLiteral("previous"));
    menu.cartItems.set({QVariantMap{{QStringLiteral("itemTitle"), QStringLiteral("Soup")}}});
    QTest::mouseClick(tile(QStringLiteral("2")), Qt::LeftButton);
    // The tap itself sets off the reload that frees the tile.
    ASSERT_TRUE(test::waitUntil([&] { return tile(QStringLiteral("2")) && !tile(QStringLiteral("2"))->occupied(); }));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(menu.orderId.get(), QStringLiteral("1765000000123"));
    EXPECT_TRUE(menu.cartItems.get().isEmpty());
}

TEST_F(Home, ATablesOrdersAreAllThatHoldItNewestFirstWithoutTheTillsOwnCancellations)
{
    // The back office cancelled one order: it still holds table 1 and is listed with the others
    // that are not delivered, except the one the till cancelled.
    insertOrder(QStringLiteral("o-admin"), QStringLiteral("t1"), QStringLiteral("CancelByAdmin"), QStringLiteral("1000"),
                QStringLiteral("S-ADMIN"));
    // The fourth argument is the time, the last the server's id. By time alone o-done and o-pos
    // would head the list of table 1, but their states keep both out, and o-other holds table 2.
    insertOrder(QStringLiteral("o-new"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("2000"),
                QStringLiteral("S-NEW"));
    insertOrder(QStringLiteral("o-pos"), QStringLiteral("t1"), QStringLiteral("CancelByPos"), QStringLiteral("3000"),
                QStringLiteral("S-POS"));
    insertOrder(QStringLiteral("o-done"), QStringLiteral("t1"), QStringLiteral("Delivered"), QStringLiteral("4000"),
                QStringLiteral("S-DONE"));
    insertOrder(QStringLiteral("o-other"), QStringLiteral("t2"), QStringLiteral("Preparing"), QStringLiteral("5000"),
                QStringLiteral("S-OTHER"));
    // Covers are text that may have blanks around it: " 3 " is shown as 3, and a blank value
    // counts as unknown.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("UPDATE OrderTable SET covers = CASE orderId WHEN 'o-new' THEN ' 3 ' ELSE ' ' END"), {}))
                    .ok());
    refresh();
    ASSERT_TRUE(tile(QStringLiteral("1"))->occupied());
    tabrune::test::cart().tableTitle.set(QStringLiteral("stale"));
    QTest::mouseClick(tile(QStringLiteral("1")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QWidget*>(QStringLiteral("tableOrdersDialog")); }));
    QStringList shownIds;
    // The first line of a panel names the order; its text is read from the accessible name.
    for (auto* panel : dialog()->findChildren<QWidget*>(QStringLiteral("orderInfoPanel")))
        shownIds << panel->findChildren<QLabel*>(QStringLiteral("panelLine")).value(0)->accessibleName();
    EXPECT_EQ(shownIds, (QStringList{QStringLiteral("POS Order Id: S-NEW"), QStringLiteral("POS Order Id: S-ADMIN")}));
    // Only the order that knows its guests shows them.
    const auto coverCounts = dialog()->findChildren<QLabel*>(QStringLiteral("panelCoverCount"));
    ASSERT_EQ(coverCounts.size(), 1);
    EXPECT_EQ(coverCounts[0]->text(), QStringLiteral("3"));
    auto& menu = tabrune::test::cart();
    EXPECT_EQ(menu.tableTitle.get(), QStringLiteral("1"));

    // Opened from the list: the table's number is the cart's title, no surcharge carried over.
    menu.tableTitle.set(QString());
    menu.cartSurchargeTotal.set(2.5);
    // findChild() gives one match, here the open button of the newest order, o-new.
    QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("panelOpen")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top() && navigator->top()->objectName() == routes::orderEntry; }));
    EXPECT_EQ(menu.orderId.get(), QStringLiteral("o-new"));
    EXPECT_EQ(menu.tableTitle.get(), QStringLiteral("1"));
    EXPECT_EQ(menu.cartSurchargeTotal.get(), 0.0);
}

// A home screen the employee sign-in is pushed over at once (after a sale, when the store goes back
// to the sign-in) starts no day cycle: the home screen the sign-in opens does.
TEST_F(Home, AHomeScreenUnderTheSignInLeavesTheDayCycleToTheNextOne)
{
    int started = 0;
    HomeServices services = test::homeServicesFor(controller, requests, customers);
    // Both screens are given the same services, so one counter sees which of them starts the day
    // cycle.
    services.startDayCycle = [&started] { ++started; };
    auto* under = new HomeScreen(HomeScreen::Options{.phone = false, .startOnShow = false}, services);
    // The mark has to be on the screen before startUp() looks for it.
    under->setProperty(routes::welcomeOnTopProperty, true);
    navigator->push(under, routes::home);
    QCoro::waitFor(under->startUp());
    EXPECT_EQ(started, 0);
    auto* signedIn = new HomeScreen(HomeScreen::Options{.phone = false, .startOnShow = false}, services);
    navigator->push(signedIn, routes::home);
    // The second screen bears no mark; its start raises the count to 1, so the first one added
    // nothing.
    QCoro::waitFor(signedIn->startUp());
    EXPECT_EQ(started, 1);
}

// The start-up hands the stored calling codes and token prefixes to the order forms, the first of
// each chosen; a till without them keeps what the forms hold.
TEST_F(Home, TheStartUpLoadsTheStoredCallingCodesAndTokenPrefixesWithTheFirstChosen)
{
    // Nothing is stored yet, so nothing is loaded, and the second run below must leave the chosen
    // +1 alone.
    QCoro::waitFor(screen->callApi());
    EXPECT_TRUE(customers.tokenPrefixList.get().isEmpty());
    customers.selectedIsdCode.set(QStringLiteral("+1"));
    QCoro::waitFor(screen->callApi());
    EXPECT_EQ(customers.selectedIsdCode.get(), "+1");
    DatabaseHelper& db = DatabaseHelper::instance();
    // The codes and the prefixes are stored as JSON text, a whole list in one row.
    ASSERT_TRUE(QCoro::waitFor(db.insert(QStringLiteral("isdCode"), DbValues({{QStringLiteral("uuid"), QStringLiteral("i")},
                                                                                  {QStringLiteral("isdCodeList"), QStringLiteral(R"(["+64","+61"])")}}))).ok());
    ASSERT_TRUE(QCoro::waitFor(db.insert(QStringLiteral("tokenPrefix"), DbValues({{QStringLiteral("uuid"), QStringLiteral("t")},
                                                                                      {QStringLiteral("tokenPrefixList"), QStringLiteral(R"(["A","B"])")}}))).ok());
    QCoro::waitFor(screen->callApi());
    EXPECT_EQ(customers.isdCodeList.get(), (QStringList{"+64", "+61"}));
    // +1 is given up for the first stored code once there is a list.
    EXPECT_EQ(customers.selectedIsdCode.get(), "+64");
    EXPECT_EQ(customers.tokenPrefixList.get(), (QStringList{"A", "B"}));
    EXPECT_EQ(customers.selectedTokenPrefix.get(), "A");
}

TEST_F(Home, TheToggleSwitchesBetweenTheFloorAndTheListBothWays)
{
    auto* list = screen->findChild<QPushButton*>(QStringLiteral("toggleList"));
    auto* floors = screen->findChild<QPushButton*>(QStringLiteral("toggleTables"));
    ASSERT_TRUE(list && floors);
    QTest::mouseClick(list, Qt::LeftButton);
    EXPECT_TRUE(screen->isListView());
    EXPECT_TRUE(floors->isVisible());  // the way back stays on screen
    QTest::mouseClick(floors, Qt::LeftButton);
    EXPECT_FALSE(screen->isListView());
    // A store without dine-in has no bottom bar.
    records::venue::RestaurentDetailModel detail;
    detail.dineIn = false;
    tabrune::test::cart().restaurantDetail.set(detail);
    // No rebuild(): the screen has to follow the changed store detail by itself.
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
}

// The view chosen last is the cart's: the next home screen (after a sale, a table switch) opens
// on it, the switch marks it and the floor tabs follow it; an empty list shows its picture.
TEST_F(Home, TheViewChosenLastOpensTheNextHomeScreenAndAnEmptyListShowsItsPicture)
{
    auto& menu = tabrune::test::cart();
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("toggleList")), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The cart keeps the view three ways, as index, flag and text, and the switch moves them
    // together.
    EXPECT_EQ(menu.homeViewIndex.get(), 1);
    EXPECT_TRUE(menu.isListView.get());
    EXPECT_EQ(menu.homeViewMode.get(), QStringLiteral("List"));
    // A picture counts if it is not hidden within the list and really holds an image. The screen
    // is an argument because several home screens come to stand on the stack.
    auto pictureShown = [](HomeScreen* on) {
        QLabel* picture = nullptr;
        for (auto* p : on->listView()->findChildren<QLabel*>(QStringLiteral("noPendingPicture")))
            if (p->isVisibleTo(on->listView()))
                picture = p;
        return picture && !picture->pixmap().isNull();
    };
    EXPECT_TRUE(pictureShown(screen));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("noPendingOrders")).size(), 1);

    auto* again = new HomeScreen(HomeScreen::Options{.phone = false, .startOnShow = false},
                                 test::homeServicesFor(controller, requests, customers));
    navigator->push(again, routes::home);
    QCoreApplication::processEvents();
    EXPECT_TRUE(again->isListView()) << "the view chosen last";
    for (auto* tab : again->findChildren<QPushButton*>(QStringLiteral("floorTab")))
        EXPECT_FALSE(tab->isVisible()) << "the floor tabs belong to the floor view";
    EXPECT_TRUE(pictureShown(again));
    // Back to the floor, which leaves the mode text at "Tables" for the last part.
    QTest::mouseClick(again->findChild<QPushButton*>(QStringLiteral("toggleTables")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(again->isListView());
    EXPECT_EQ(menu.homeViewMode.get(), QStringLiteral("Tables"));

    // A store without dine-in opens on the list, its switch's text still "Tables": no picture.
    menu.homeViewIndex.set(1);
    // Index and flag say list while the text keeps "Tables": the screen opens on the list all the
    // same, but the picture stays away.
    menu.isListView.set(true);
    auto* third = new HomeScreen(HomeScreen::Options{.phone = false, .startOnShow = false},
                                 test::homeServicesFor(controller, requests, customers));
    navigator->push(third, routes::home);
    QCoreApplication::processEvents();
    EXPECT_TRUE(third->isListView());
    EXPECT_FALSE(pictureShown(third));
}

// The bell follows the kitchen lines both ways: a message in, and an order the order-status
// drawer took away, each redraw the badge without a tap.
TEST_F(Home, TheBellFollowsTheKitchenLinesAsTheyComeAndGo)
{
    // Takes the place of the received display lines, so the count can be set at will and both
    // hooks look at the same value.
    Observable<int> lines{0};
    HomeServices services = test::homeServicesFor(controller, requests, customers);
    services.kdsLineCount = [&lines] { return lines.get(); };
    services.watchKdsLines = [&lines](QObject* owner, std::function<void()> changed) {
        // The new value is dropped here; the screen is told that something changed and gets the
        // number from kdsLineCount.
        lines.listen(owner, [changed](const int&) { changed(); });
    };
    auto* bellScreen = new HomeScreen(HomeScreen::Options{.phone = false, .startOnShow = false}, services);
    navigator->push(bellScreen, routes::home);
    QCoreApplication::processEvents();
    auto* badge = bellScreen->findChild<QLabel*>(QStringLiteral("statusBadge"));
    ASSERT_NE(badge, nullptr);
    // No event round before the checks: set() has to redraw the badge before it returns.
    lines.set(6);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("6"));
    lines.set(0);
    EXPECT_FALSE(badge->isVisible());
}

// A takeaway started without a default table says so and opens nothing, but leaves the cart a
// takeaway without the platform chosen before.
TEST_F(Home, ATakeawayWithoutADefaultTableSaysSoAndDropsThePlatform)
{
    auto& menu = tabrune::test::cart();
    // A copy is changed and set back whole, which is what tells the screen of the change.
    auto detail = menu.restaurantDetail.get();
    detail.takeaway = true;
    menu.restaurantDetail.set(detail);
    menu.thirdPartyProviderName.set(QStringLiteral("Menulog"));
    menu.thirdPartyProviderUuid.set(QStringLiteral("p-1"));
    QCoreApplication::processEvents();
    auto* takeaway = screen->findChild<QPushButton*>(QStringLiteral("takeawayOrder"));
    ASSERT_NE(takeaway, nullptr);
    QTest::mouseClick(takeaway, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Either window may show the toast, the test's own or the one ToastHost names.
    EXPECT_TRUE(ToastHost::visibleToasts(window.get()).contains(QStringLiteral("Please create default table")) ||
                ToastHost::visibleToasts(ToastHost::window()).contains(QStringLiteral("Please create default table")));
    EXPECT_EQ(orderScreens, 0);
    // The cart is already a takeaway without a platform although no table was found, so these
    // changes do not hang on the table.
    EXPECT_EQ(menu.orderType.get(), QStringLiteral("TakeAway"));
    EXPECT_TRUE(menu.thirdPartyProviderName.get().isEmpty());
    EXPECT_TRUE(menu.thirdPartyProviderUuid.get().isEmpty());
}

// "Third Party Order" stands in the header once the store's providers are loaded, and goes with
// them.
TEST_F(Home, ThePlatformOrderButtonFollowsTheProviderRows)
{
    auto& menu = tabrune::test::cart();
    auto detail = menu.restaurantDetail.get();
    detail.posAllowedThirdPartyDeliveryProvider = true;
    menu.restaurantDetail.set(detail);
    menu.deliveryProviders.set({});
    QCoreApplication::processEvents();
    // Hides the fixture's button() within this test. A button out of use may still be a child of
    // the screen, so hidden ones are skipped.
    auto button = [&] {
        for (auto* b : screen->findChildren<QPushButton*>(QStringLiteral("thirdPartyOrder")))
            if (!b->isHidden())
                return b;
        // The cast gives both returns the type QPushButton*, which the lambda needs to deduce its
        // result.
        return static_cast<QPushButton*>(nullptr);
    };
    EXPECT_EQ(button(), nullptr);
    // Setting the rows is enough; the event round gives the header time to follow.
    menu.deliveryProviders.set({QVariantMap{{QStringLiteral("uuid"), QStringLiteral("p-1")},
                                            {QStringLiteral("title"), QStringLiteral("Menulog")}}});
    QCoreApplication::processEvents();
    EXPECT_NE(button(), nullptr);
    menu.deliveryProviders.set({});
    QCoreApplication::processEvents();
    EXPECT_EQ(button(), nullptr);
}

// A tab started with a mobile number gives a customer found before that number and the calling
// code chosen in the dialog.
TEST_F(Home, ANewTabGivesTheFoundCustomerItsTypedNumberAndCallingCode)
{
    QTest::mouseClick(tile(QStringLiteral("1")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QLineEdit*>(QStringLiteral("coversField")); }));
    // Found under another number and code than those entered below, so the test shows which of the
    // two wins.
    records::customer::CustomerModel found;
    found.firstName = QStringLiteral("Kim");
    found.mobile = QStringLiteral("0211111111");
    found.isdCode = QStringLiteral("+64");
    customers.foundCustomer.set(found);
    customers.isdCodeList.set({QStringLiteral("+64"), QStringLiteral("+61")});
    customers.selectedIsdCode.set(QStringLiteral("+61"));
    // The typed number lives in the customer controller, so it is filled in there and not through
    // a widget of the dialog.
    customers.mobileField.setText(QStringLiteral("0412345678"));
    QTest::mouseClick(button(dialog(), QStringLiteral("OK")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return orderScreens == 1; }));
    // Checked before the customer is read, as it may be empty.
    ASSERT_TRUE(customers.foundCustomer.get());
    EXPECT_EQ(customers.foundCustomer.get()->mobile, QStringLiteral("0412345678"));
    EXPECT_EQ(customers.foundCustomer.get()->isdCode, QStringLiteral("+61"));
    // The name found stays as it was; number and code are replaced.
    EXPECT_EQ(customers.foundCustomer.get()->firstName, QStringLiteral("Kim"));
    EXPECT_EQ(tabrune::test::cart().mobileNumber.get(), QStringLiteral("0412345678"));
}

// The item details of a tab: each live line with its state and, under it, the titles of its
// chosen options; the list scrolls inside a dialog of 40 % of the screen each way.
TEST_F(Home, ItemDetailsListTheLinesWithTheirOptionTitlesInAScrollingList)
{
    insertOrder(QStringLiteral("o1"), QStringLiteral("t1"), QStringLiteral("Preparing"));
    auto& db = DatabaseHelper::instance();
    // Burger is live by 'false' and Chips by NULL; Gone is deleted and must not show. itemBumped
    // 'true' reads "Ready", 'false' reads "Pending".
    ASSERT_TRUE(QCoro::waitFor(db.execute(QStringLiteral("INSERT INTO OrderItemTable (itemId, localItemId, orderId, itemTitle, "
                                                         "deleteFlag, itemBumped) VALUES (1, 'A', 'o1', 'Burger', 'false', 'true'), "
                                                         "(2, 'B', 'o1', 'Chips', NULL, 'false'), (3, 'C', 'o1', 'Gone', 'true', '')")))
                    .ok());
    // The first options row of a line counts: Burger's second row, "Ignored", is left out. Entries
    // with an empty title or none are skipped, and the broken JSON of Chips gives no options while
    // the line itself still shows.
    ASSERT_TRUE(QCoro::waitFor(db.execute(QStringLiteral("INSERT INTO ItemCustomizationTable (itemId, localItemId, optionItems) VALUES "
                                                         "(1, 'A', ?), (1, 'A', '[{\"title\":\"Ignored\"}]'), (2, 'B', '[oops')"),
                                          {QStringLiteral(R"([{"title":"Cheese"},{"title":""},{"price":1},{"title":"No onion"}])")}))
                    .ok());
    // Not waited for, since the test has to look at the dialog while it is open.
    auto showing = screen->getOrderItemList(QStringLiteral("o1"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QWidget*>(QStringLiteral("orderItemsDialog")); }));
    QWidget* body = dialog()->findChild<QWidget*>(QStringLiteral("orderItemsDialog"));
    // At 1280 by 720 this is 512 by 288.
    EXPECT_EQ(body->width(), int(window->width() * 0.4));
    EXPECT_EQ(body->height(), int(window->height() * 0.4));
    ASSERT_NE(body->findChild<QScrollArea*>(QStringLiteral("orderItemsList")), nullptr);
    QStringList texts;
    for (QLabel* l : body->findChildren<QLabel*>())
        texts << l->text();
    // Line, state and options, then the next line: the order of the labels is checked along with
    // their text.
    EXPECT_EQ(texts, (QStringList{"Burger", "Ready", "• Cheese", "• No onion", "Chips", "Pending"}));
    DialogRoute::popTop(body);
}

// A table's order on the till: its panel carries the lines (an information icon), open (a forward
// arrow) and the delete badge, and opening it gives the cart that order's own header, never the
// mobile number or table instruction of the tab opened before.
TEST_F(Home, AnOrderPanelOpensTheOrderWithItsOwnHeaderOnly)
{
    insertOrder(QStringLiteral("o-full"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("2000"));
    insertOrder(QStringLiteral("o-zero"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("1000"));
    // The total decides about the information icon: 12.5 for o-full gives one, 0 for o-zero none.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("UPDATE OrderTable SET orderType = 'TakeAway', orderTotal = CASE orderId "
                                                  "WHEN 'o-full' THEN 12.5 ELSE 0 END"),
                                   {}))
                    .ok());
    refresh();
    // The right to delete goes to the employee the session names, so the panels carry the delete
    // badge.
    Session::instance().employeeUuid = QStringLiteral("mgr");
    test::logins().current().employees.set({records::staff::RestaurentEmployeList::fromJson(
        Json{{"uuid", "mgr"}, {"drawerAccess", Json::array({"deleteOrder"})}})});
    auto& menu = tabrune::test::cart();
    // The tab opened before left its header in the cart.
    menu.mobileNumber.set(QStringLiteral("0211234567"));
    menu.tableInstruction.set(QStringLiteral("By the window"));
    menu.serveType.set(QStringLiteral("DineIn"));
    controller.selectedTableUuid.set(QStringLiteral("t-old"));
    QTest::mouseClick(tile(QStringLiteral("1")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QWidget*>(QStringLiteral("tableOrdersDialog")); }));
    // Kept to tell later that the same dialog is back on top after the table choice is closed.
    QWidget* list = dialog();
    const auto panels = list->findChildren<QWidget*>(QStringLiteral("orderInfoPanel"));
    ASSERT_EQ(panels.size(), 2);
    // The panel's buttons are icons, so none may be found by one of these texts.
    for (const QString& text : {QStringLiteral("Open"), QStringLiteral("Items"), QStringLiteral("✕")})
        EXPECT_EQ(button(list, text), nullptr) << text.toStdString();
    EXPECT_EQ(list->findChildren<QPushButton*>(QStringLiteral("panelOpen")).size(), 2);
    EXPECT_EQ(panels[0]->findChildren<QPushButton*>(QStringLiteral("panelInfo")).size(), 1) << "the order with lines";
    EXPECT_EQ(panels[1]->findChildren<QPushButton*>(QStringLiteral("panelInfo")).size(), 0) << "an order worth nothing";
    for (QWidget* panel : panels) {
        auto* badge = panel->findChild<QPushButton*>(QStringLiteral("panelDelete"));
        ASSERT_NE(badge, nullptr);
        EXPECT_FALSE(badge->icon().isNull());
        // Its centre on the panel's upper right corner.
        const QRect card = panel->findChild<QWidget*>(QStringLiteral("orderPanel"))->geometry();
        // QRect::center() rounds to whole pixels, so a difference of up to 2 is let through.
        EXPECT_NEAR(badge->geometry().center().x(), card.right(), 2);
        EXPECT_NEAR(badge->geometry().center().y(), card.top(), 2);
    }
    // "Switch Table" forgets a target chosen before.
    QTest::mouseClick(panels[0]->findChild<QPushButton*>(QStringLiteral("panelSwitch")), Qt::LeftButton);
    // Checked right after the tap with no wait, so the old target is gone before the table choice
    // is used.
    EXPECT_TRUE(controller.selectedTableUuid.get().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QWidget*>(QStringLiteral("switchTableDialog")); }));
    DialogRoute::popTop(window.get());
    ASSERT_TRUE(test::waitUntil([&] { return dialog() == list; }));

    // The panels fetched earlier still stand, because the list dialog was covered and not
    // replaced.
    QTest::mouseClick(panels[0]->findChild<QPushButton*>(QStringLiteral("panelOpen")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top() && navigator->top()->objectName() == routes::orderEntry; }));
    EXPECT_EQ(menu.orderId.get(), QStringLiteral("o-full"));
    EXPECT_TRUE(menu.mobileNumber.get().isEmpty());
    EXPECT_TRUE(menu.tableInstruction.get().isEmpty());
    EXPECT_EQ(menu.orderType.get(), QStringLiteral("TakeAway"));
    // Both types come from the order, which overrides the DineIn left in the cart.
    EXPECT_EQ(menu.serveType.get(), QStringLiteral("TakeAway"));
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->navigating(); }));

    // An order that has them opens with its own.
    OrderRow own{{QStringLiteral("orderId"), QStringLiteral("o-full")},
                 {QStringLiteral("orderType"), QStringLiteral("DineIn")},
                 {QStringLiteral("mobileNumber"), QStringLiteral("0277654321")},
                 {QStringLiteral("tableInstruction"), QStringLiteral("High chair")}};
    // The header is taken from the row handed in: the stored o-full opened above without a number
    // or instruction.
    ASSERT_TRUE(QCoro::waitFor(screen->openOrder(own)));
    EXPECT_EQ(menu.mobileNumber.get(), QStringLiteral("0277654321"));
    EXPECT_EQ(menu.tableInstruction.get(), QStringLiteral("High chair"));
}
