// The phone home screen driven offscreen at phone sizes (360 and 400 wide) over the loopback back
// office: the order-kind menu, the "Tab" dialog with its covers, the order panel's delete and
// table switch, and a checkout tapped twice.
#include "features/tables/tables_fixture.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "core/session/session.h"
#include "features/auth/login_controller.h"
#include "features/customer/customer_controller.h"
#include "features/customer/customer_dialog.h"
#include "features/home/home_screen.h"
#include "features/home/order_opening.h"
#include "features/home/table_actions.h"
#include "features/menu/menu_list_controller.h"
#include "features/tables/customer_request_service.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"
#include "support/home_services_for.h"
#include "support/navigator_window.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

class PhoneHome : public TablesFixture, public ::testing::WithParamInterface<int> {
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
        detail.qsr = true;
        detail.takeaway = true;
        detail.delivery = false;
        MenuListController::shared().restaurantDetail.set(detail);
        storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "1", 20, 20), table("t2", "2", 200, 20)})),
                                 floor("f-def", "default", Json::array({table("td", " Default ", 20, 20)}))}));
        window = test::navigatorWindow(navigator);
        window->resize(GetParam(), 740);
        window->show();
        screen = new HomeScreen(HomeScreen::Options{.phone = true, .startOnShow = false}, test::homeServicesFor(controller, requests));
        navigator->push(screen, routes::homeMobile);
        refresh();
    }
    void TearDown() override
    {
        window.reset();
        RouteRegistry::setFactory(routes::orderEntry, nullptr);
        LoginController::shared().employees.set({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TablesFixture::TearDown();
    }
    void refresh()
    {
        (void)QCoro::waitFor(controller.getTableListData(false));
        (void)QCoro::waitFor(controller.printAllOrders());
        QCoreApplication::processEvents();
    }
    QWidget* dialog() { return DialogRoute::topmost(window.get()); }
    QAbstractButton* button(QWidget* in, const QString& text)
    {
        for (auto* b : in->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    bool toastShown(const QString& text) const
    {
        return ToastHost::visibleToasts(window.get()).contains(text) || ToastHost::visibleToasts(ToastHost::window()).contains(text);
    }
    // Every visible widget of the dialog lies inside the window: nothing staff need is cut off.
    void expectInsideWindow(QWidget* in)
    {
        for (QWidget* w : in->findChildren<QWidget*>()) {
            if (!w->isVisible() || qobject_cast<QAbstractButton*>(w) == nullptr)
                continue;
            const QRect r(w->mapTo(window.get(), QPoint(0, 0)), w->size());
            EXPECT_GE(r.left(), 0) << w->objectName().toStdString() << " " << qobject_cast<QAbstractButton*>(w)->text().toStdString();
            EXPECT_LE(r.right(), window->width()) << w->objectName().toStdString() << " "
                                                  << qobject_cast<QAbstractButton*>(w)->text().toStdString();
        }
    }

    CustomerRequestService requests;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    HomeScreen* screen = nullptr;
    int orderScreens = 0;
};

}  // namespace

TEST_P(PhoneHome, TheOrderKindMenuOffersWhatTheStoreAllows)
{
    EXPECT_EQ(screen->phoneOrderKinds(), (QStringList{QStringLiteral("QSR Order"), QStringLiteral("Takeaway Order")}));
    auto detail = MenuListController::shared().restaurantDetail.get();
    detail.qsr = false;
    detail.takeaway = false;
    detail.delivery = true;
    MenuListController::shared().restaurantDetail.set(detail);
    EXPECT_EQ(screen->phoneOrderKinds(), (QStringList{QStringLiteral("Delivery Order")}));
    detail.delivery = false;
    MenuListController::shared().restaurantDetail.set(detail);
    EXPECT_TRUE(screen->phoneOrderKinds().isEmpty());
    ASSERT_NE(screen->findChild<QPushButton*>(QStringLiteral("orderKindMenu")), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("quickOrder")), nullptr);
}

TEST_P(PhoneHome, QsrOpensTheOrderEntryOnTheDefaultTableAndTakeawayAsksForTheCustomerFirst)
{
    screen->opening().phoneOrderKind(QStringLiteral("QSR Order"));
    ASSERT_TRUE(test::waitUntil([&] { return orderScreens == 1; }));
    EXPECT_EQ(MenuListController::shared().orderType.get(), QStringLiteral("TakeAway"));
    EXPECT_EQ(MenuListController::shared().defaultTableUuid.get(), QStringLiteral("td"));
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->navigating(); }));

    // Takeaway: the customer dialog; "Checkout" tapped twice opens one order entry.
    screen->opening().phoneOrderKind(QStringLiteral("Takeaway Order"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<TakeawayDeliveryPanel*>(); }));
    EXPECT_EQ(orderScreens, 1);
    expectInsideWindow(dialog());
    auto* checkout = dialog()->findChild<QPushButton*>(QStringLiteral("customerCheckout"));
    ASSERT_NE(checkout, nullptr);
    checkout->click();
    checkout->click();
    ASSERT_TRUE(test::waitUntil([&] { return orderScreens >= 2; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(orderScreens, 2) << "a double tap checks out once";
}

TEST_P(PhoneHome, WithoutADefaultTableTheOrderKindSaysSo)
{
    storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "1", 20, 20)}))}));
    refresh();
    screen->opening().phoneOrderKind(QStringLiteral("Takeaway Order"));
    EXPECT_TRUE(toastShown(QStringLiteral("Please create default table")));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(MenuListController::shared().orderType.get(), QStringLiteral("TakeAway"));
}

TEST_P(PhoneHome, TheTabDialogRefusesCoversOfOnlyZerosAndTakesAnythingElse)
{
    const auto tables = controller.floorList.get().front().floorTableList;
    const struct {
        const char* covers;
        bool refused;
        const char* stored;  // the covers the order entry gets
    } cases[] = {{"0", true, ""}, {"00", true, ""}, {"12", false, "12"}, {"", false, ""}, {"3", false, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.covers);
        const int before = orderScreens;
        screen->actions().openStartDialog(tables[0]);
        QWidget* tab = dialog();
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(tab->findChild<QWidget*>(QStringLiteral("phoneTabDialog")), nullptr);
        EXPECT_EQ(MenuListController::shared().tableTitle.get(), QStringLiteral("1"));
        expectInsideWindow(tab);
        auto* covers = tab->findChild<QLineEdit*>(QStringLiteral("coversField"));
        EXPECT_EQ(covers->text(), QStringLiteral("1")) << "a fresh dialog starts at one guest";
        EXPECT_EQ(controller.selectedCovers.get(), 1);
        covers->clear();
        QTest::keyClicks(covers, QString::fromLatin1(c.covers));
        const QString typed = QString::fromLatin1(c.covers);
        EXPECT_EQ(controller.selectedCovers.get(), typed == QLatin1String("3") ? 3 : typed.isEmpty() ? 1 : -1);
        QTest::mouseClick(button(tab, QStringLiteral("Ok")), Qt::LeftButton);
        QCoreApplication::processEvents();
        if (c.refused) {
            EXPECT_EQ(dialog(), tab) << "the dialog stays open";
            EXPECT_EQ(orderScreens, before);
            DialogRoute::popTop(window.get());
            QCoreApplication::processEvents();
            continue;
        }
        ASSERT_TRUE(test::waitUntil([&] { return orderScreens == before + 1; }));
        EXPECT_EQ(MenuListController::shared().covers.get(), QString::fromLatin1(c.stored));
        navigator->pop();
        ASSERT_TRUE(test::waitUntil([&] { return !screen->navigating(); }));
    }
}

TEST_P(PhoneHome, TheCoverButtonsAndTheFieldFollowEachOther)
{
    const auto table = controller.floorList.get().front().floorTableList[1];
    screen->actions().openStartDialog(table);
    QWidget* tab = dialog();
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(button(tab, QStringLiteral("7")), Qt::LeftButton);
    EXPECT_EQ(tab->findChild<QLineEdit*>(QStringLiteral("coversField"))->text(), QStringLiteral("7"));
    EXPECT_EQ(controller.selectedCovers.get(), 7);
    QTest::keyClicks(tab->findChild<QLineEdit*>(QStringLiteral("coversField")), QStringLiteral("999"));
    EXPECT_EQ(tab->findChild<QLineEdit*>(QStringLiteral("coversField"))->text().size(), 2) << "two digits at most";
}

TEST_P(PhoneHome, TheOrderPanelOffersDeleteOnlyForAZeroOrderAndOnlyWithTheRight)
{
    insertOrder(QStringLiteral("o-zero"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("2000"));
    insertOrder(QStringLiteral("o-full"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("1000"));
    auto done = QCoro::waitFor(DatabaseHelper::instance().execute(
        QStringLiteral("UPDATE OrderTable SET orderTotal = CASE orderId WHEN 'o-zero' THEN 0.004 ELSE 0.006 END"), {}));
    ASSERT_TRUE(done.ok());
    refresh();
    const auto table = controller.floorList.get().front().floorTableList[0];
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "with the right" : "without");
        Session::instance().employeeUuid = QStringLiteral("waiter");
        LoginController::shared().employees.set({records::staff::RestaurentEmployeList::fromJson(
            Json{{"uuid", "waiter"}, {"drawerAccess", right ? Json::array({"deleteOrder"}) : Json::array()}})});
        screen->actions().openTableOrders(table);
        QWidget* list = dialog();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->findChildren<QWidget*>(QStringLiteral("orderPanel")).size(), 2);
        EXPECT_EQ(list->findChildren<QPushButton*>(QStringLiteral("panelDelete")).size(), right ? 1 : 0);
        expectInsideWindow(list);
        DialogRoute::popTop(window.get());
        QCoreApplication::processEvents();
    }
}

TEST_P(PhoneHome, AFailingTableSwitchSaysSoAndTheScreenStackDoesNotGrow)
{
    insertOrder(QStringLiteral("o-1"), QStringLiteral("t1"), QStringLiteral("Preparing"));
    refresh();
    const int depth = navigator->depth();
    screen->openSwitchDialog(QStringLiteral("o-1"), QStringLiteral("t1"));
    ASSERT_NE(dialog(), nullptr);
    // Another till moved the order meanwhile.
    auto moved = QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("UPDATE OrderTable SET tableUuid = 't9'"), {}));
    ASSERT_TRUE(moved.ok());
    const auto target = controller.floorList.get().front().floorTableList[1];
    const TableSwitchOutcome outcome = QCoro::waitFor(screen->confirmSwitch(QStringLiteral("o-1"), QStringLiteral("t1"), target));
    EXPECT_FALSE(outcome.moved);
    EXPECT_TRUE(toastShown(QStringLiteral("The order is no longer at that table")));
    EXPECT_EQ(navigator->depth(), depth);
    EXPECT_EQ(navigator->top(), screen);
    EXPECT_EQ(dialog(), nullptr) << "the switch dialog closed";

    // A switch that works keeps the same screen too.
    auto back = QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("UPDATE OrderTable SET tableUuid = 't1'"), {}));
    ASSERT_TRUE(back.ok());
    const TableSwitchOutcome ok = QCoro::waitFor(screen->confirmSwitch(QStringLiteral("o-1"), QStringLiteral("t1"), target));
    EXPECT_TRUE(ok.moved);
    EXPECT_EQ(navigator->depth(), depth);
}

INSTANTIATE_TEST_SUITE_P(Widths, PhoneHome, ::testing::Values(360, 400));
