#include "features/tables/tables_fixture.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/home/home_screen.h"
#include "features/menu/menu_list_controller.h"
#include "shared/ui/dialog_route.h"
#include "support/async_helpers.h"

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

class Home : public TablesFixture {
protected:
    void SetUp() override
    {
        TablesFixture::SetUp();
        RouteRegistry::setFactory(routes::orderEntry, [this] {
            ++orderScreens;
            auto* w = new QWidget;
            w->setObjectName(routes::orderEntry);
            return w;
        });
        records::venue::RestaurentDetailModel detail;
        detail.dineIn = true;
        MenuListController::shared().restaurantDetail.set(detail);
        storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "1", 20, 20), table("t2", "2", 200, 20),
                                                                      table("t3", "3", 380, 20, "RoundTable")}))}));
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        window->resize(1280, 720);
        window->show();
        screen = new HomeScreen(HomeScreen::Options{.phone = false, .startOnShow = false});
        navigator->push(screen, routes::home);
        refresh();
    }
    void TearDown() override
    {
        window.reset();
        RouteRegistry::setFactory(routes::orderEntry, nullptr);
        TablesFixture::TearDown();
    }

    void refresh()
    {
        auto& tables = TableController::shared();
        (void)QCoro::waitFor(tables.getTableListData(false));
        (void)QCoro::waitFor(tables.printAllOrders());
        QCoreApplication::processEvents();
    }
    TableTile* tile(const QString& number) { return screen->canvas()->tileFor(number); }
    QMap<QString, bool> tiles()
    {
        QMap<QString, bool> out;
        for (TableTile* t : screen->canvas()->tiles())
            out[t->text()] = t->occupied();
        return out;
    }
    QWidget* dialog() { return DialogRoute::topmost(window.get()); }
    QAbstractButton* button(QWidget* in, const QString& text)
    {
        for (auto* b : in->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    HomeScreen* screen = nullptr;
    int orderScreens = 0;
};

}  // namespace

TEST_F(Home, StartAnOrderOnATableThenSwitchItAndBothTilesChange)
{
    ASSERT_EQ(tiles(), (QMap<QString, bool>{{QStringLiteral("1"), false}, {QStringLiteral("2"), false}, {QStringLiteral("3"), false}}));
    QTest::mouseClick(tile(QStringLiteral("1")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QLineEdit*>(QStringLiteral("tabNameField"))->setText(QStringLiteral("Window seat"));
    dialog()->findChild<QLineEdit*>(QStringLiteral("coversField"))->setText(QStringLiteral("4"));
    QTest::mouseClick(button(dialog(), QStringLiteral("Start")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top() && navigator->top()->objectName() == routes::orderEntry; }));
    auto& menu = MenuListController::shared();
    EXPECT_EQ(menu.tableUuid.get(), QStringLiteral("t1"));
    EXPECT_EQ(menu.orderType.get(), QStringLiteral("DineIn"));
    EXPECT_EQ(menu.customerName.get(), QStringLiteral("Window seat"));
    EXPECT_EQ(menu.covers.get(), QStringLiteral("4"));
    const QString orderId = menu.orderId.get();
    ASSERT_FALSE(orderId.isEmpty());

    // The order entry stores the order, then closes: the home screen reloads.
    insertOrder(orderId, QStringLiteral("t1"), QStringLiteral("Preparing"));
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] {
        return tile(QStringLiteral("1")) && tile(QStringLiteral("1"))->occupied()
               && TableController::shared().openOrders.get().size() == 1;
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
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && button(dialog(), QStringLiteral("Yes")); }));
    QTest::mouseClick(button(dialog(), QStringLiteral("Yes")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return tile(QStringLiteral("2")) && tile(QStringLiteral("2"))->occupied(); }));
    EXPECT_EQ(tiles(), (QMap<QString, bool>{{QStringLiteral("1"), false}, {QStringLiteral("2"), true}, {QStringLiteral("3"), false}}));
    EXPECT_EQ(cell(QStringLiteral("SELECT tableUuid FROM OrderTable WHERE orderId = ?"), {orderId}).toString(),
              QStringLiteral("t2"));
    EXPECT_EQ(navigator->depth(), depth);  // no new home screen on the stack
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(Home, OneOrderEntryAtATime)
{
    EXPECT_TRUE(screen->startTab(tile(QStringLiteral("3"))->table(),
                                 QString(), QStringLiteral("x")));
    EXPECT_FALSE(screen->startTab(tile(QStringLiteral("2"))->table(), QString(), QString()));
    EXPECT_EQ(orderScreens, 1);
    EXPECT_EQ(MenuListController::shared().covers.get(), QString());  // letters give no covers
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->navigating(); }));
    EXPECT_TRUE(screen->startTab(tile(QStringLiteral("2"))->table(), QString(), QString()));
    EXPECT_EQ(orderScreens, 2);
}

TEST_F(Home, WithoutDineInATableTapOpensNothing)
{
    MenuListController::shared().restaurantDetail.set(records::venue::RestaurentDetailModel{});
    QTest::mouseClick(tile(QStringLiteral("1")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->findChild<QWidget*>(QStringLiteral("startTabDialog")), nullptr);
    EXPECT_EQ(orderScreens, 0);
}

TEST_F(Home, OutsidePlatformOrdersGetTheirOwnSectionAndOpenWithTheirProvider)
{
    records::venue::RestaurentDetailModel detail;
    detail.dineIn = true;
    detail.posAllowedThirdPartyDeliveryProvider = true;
    MenuListController::shared().restaurantDetail.set(detail);
    auto& tables = TableController::shared();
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
    for (auto* b : screen->listView()->findChildren<QPushButton*>(QStringLiteral("sectionHeader")))
        headers << b->text();
    EXPECT_TRUE(headers.contains(QStringLiteral("Orders by Type (3)"))) << headers.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(headers.contains(QStringLiteral("Orders by Third Party (1)"))) << headers.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(screen->listView()->findChildren<QPushButton*>(QStringLiteral("orderCard")).size(), 4);

    const OrderRows rows = tables.openOrders.get();  // the reload after the order entry closes replaces the list
    const bool opened = QCoro::waitFor(screen->openOrder(rows[0]));
    EXPECT_TRUE(opened);
    auto& menu = MenuListController::shared();
    EXPECT_EQ(menu.thirdPartyProviderName.get(), QStringLiteral("FoodRunner"));
    EXPECT_EQ(menu.thirdPartyProviderUuid.get(), QStringLiteral("FoodRunner"));  // no stored provider: the name
    EXPECT_EQ(menu.orderType.get(), QStringLiteral("HomeDelivery"));
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->navigating(); }));
    EXPECT_TRUE(QCoro::waitFor(screen->openOrder(rows[1])));
    EXPECT_TRUE(menu.thirdPartyProviderName.get().isEmpty());  // a platform menu left over is cleared
}

TEST_F(Home, ABadFloorIsDrawnClampedAndReadable)
{
    // 500 tables, some far outside the floor, overlapping, with 200-character names.
    Json list = Json::array();
    for (int i = 0; i < 500; ++i)
        list.push_back(table("b" + std::to_string(i), i % 7 == 0 ? std::string(200, 'N') + std::to_string(i) : std::to_string(i),
                             (i * 37) % 3000 - 500, (i * 53) % 2000 - 300, i % 2 ? "SquareTable" : "RoundTable"));
    storeFloors(Json::array({floor("f-main", "Main", list)}));
    refresh();
    const auto tiles = screen->canvas()->tiles();
    ASSERT_EQ(tiles.size(), 500);
    for (TableTile* t : tiles) {
        EXPECT_GE(t->x(), 0);
        EXPECT_GE(t->y(), 0);
        EXPECT_LE(t->x() + t->width(), 1400 + 16);
        EXPECT_LE(t->y() + t->height(), 1000 + 16);
        EXPECT_GE(t->width(), 48);
    }
    // Drawing the long names does not fail.
    QImage image(screen->canvas()->size(), QImage::Format_ARGB32);
    screen->canvas()->render(&image);
    EXPECT_FALSE(image.isNull());
}
