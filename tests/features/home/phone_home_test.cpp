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
#include "features/cart/menu_list_controller.h"
#include "features/tables/customer_request_service.h"
#include "features/till_sync/pos_receiver.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"
#include "support/held_database.h"
#include "support/home_services_for.h"
#include "support/navigator_window.h"
#include "support/login_slot.h"
#include "support/installed_cart.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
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
        // A window of a handheld's width opens the phone's order entry.
        RouteRegistry::setFactory(routes::orderEntryMobile, [this] {
            ++orderScreens;
            auto* w = new QWidget;
            w->setObjectName(routes::orderEntryMobile);
            return w;
        });
        records::venue::RestaurentDetailModel detail;
        detail.dineIn = true;
        detail.qsr = true;
        detail.takeaway = true;
        detail.delivery = false;
        tabrune::test::cart().restaurantDetail.set(detail);
        tabrune::test::cart().setListView(false);
        storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "1", 20, 20), table("t2", "2", 200, 20)})),
                                 floor("f-def", "default", Json::array({table("td", " Default ", 20, 20)}))}));
        window = test::navigatorWindow(navigator);
        window->resize(GetParam(), 740);
        window->show();
        // The home screen takes the window's size as it is built: built before a busy machine
        // delivered the size, it would take a new window's 640.
        ASSERT_TRUE(test::waitUntil([&] { return window->width() == GetParam(); }));
        screen = new HomeScreen(HomeScreen::Options{.phone = true, .startOnShow = false}, test::homeServicesFor(controller, requests, customers));
        navigator->push(screen, routes::homeMobile);
        refresh();
    }
    void TearDown() override
    {
        window.reset();
        RouteRegistry::setFactory(routes::orderEntryMobile, nullptr);
        test::logins().current().employees.set({});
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

    CustomerController customers;  // the order's customer form, as the start builds it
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
    auto detail = tabrune::test::cart().restaurantDetail.get();
    detail.qsr = false;
    detail.takeaway = false;
    detail.delivery = true;
    tabrune::test::cart().restaurantDetail.set(detail);
    EXPECT_EQ(screen->phoneOrderKinds(), (QStringList{QStringLiteral("Delivery Order")}));
    detail.delivery = false;
    tabrune::test::cart().restaurantDetail.set(detail);
    EXPECT_TRUE(screen->phoneOrderKinds().isEmpty());
    ASSERT_NE(screen->findChild<QPushButton*>(QStringLiteral("orderKindMenu")), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("quickOrder")), nullptr);
}

TEST_P(PhoneHome, QsrOpensTheOrderEntryOnTheDefaultTableAndTakeawayAsksForTheCustomerFirst)
{
    screen->opening().phoneOrderKind(QStringLiteral("QSR Order"));
    ASSERT_TRUE(test::waitUntil([&] { return orderScreens == 1; }));
    EXPECT_EQ(tabrune::test::cart().orderType.get(), QStringLiteral("TakeAway"));
    EXPECT_EQ(tabrune::test::cart().defaultTableUuid.get(), QStringLiteral("td"));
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

// "QSR Order" is a takeaway whatever kinds the store takes: here dine-in and quick orders only.
TEST_P(PhoneHome, QsrIsATakeawayInAStoreWithoutTakeaway)
{
    auto detail = tabrune::test::cart().restaurantDetail.get();
    detail.takeaway = false;
    tabrune::test::cart().restaurantDetail.set(detail);
    screen->opening().phoneOrderKind(QStringLiteral("QSR Order"));
    ASSERT_TRUE(test::waitUntil([&] { return orderScreens == 1; }));
    EXPECT_EQ(tabrune::test::cart().orderType.get(), QStringLiteral("TakeAway"));
}

// The list heads its grids with plain titles: no folding, no count, no platform section.
TEST_P(PhoneHome, TheListHeadsItsGridsPlainly)
{
    auto detail = tabrune::test::cart().restaurantDetail.get();
    detail.posAllowedThirdPartyDeliveryProvider = true;
    tabrune::test::cart().restaurantDetail.set(detail);
    insertOrder(QStringLiteral("o-1"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("2000"));
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("UPDATE OrderTable SET deliveryProvider = 'FoodRunner' WHERE orderId = 'o-1'"), {}))
                    .ok());
    refresh();
    screen->setListView(true);
    QCoreApplication::processEvents();
    QStringList headings;
    for (auto* l : screen->listView()->findChildren<QLabel*>(QStringLiteral("sectionHeading")))
        if (l->isVisibleTo(screen->listView()))
            headings << l->text();
    EXPECT_EQ(headings, QStringList{QStringLiteral("Orders by Type")});
    EXPECT_TRUE(screen->listView()->findChildren<QPushButton*>(QStringLiteral("sectionHeader")).isEmpty());
    for (auto* card : screen->listView()->findChildren<QPushButton*>(QStringLiteral("orderCard")))
        EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("cardProvider")), nullptr) << "the handheld's tile has no provider line";
}

// The customer of a delivery before (found, with an address and an instruction) does not follow
// onto a new tab: the tab's order would carry that customer and that customer's number.
TEST_P(PhoneHome, ANewTabTakesNoCustomerOfTheOrderBeforeIt)
{
    records::customer::CustomerModel found;
    found.uuid = QStringLiteral("cu-kim");
    found.firstName = QStringLiteral("Kim");
    found.mobile = QStringLiteral("0211111111");
    customers.foundCustomer.set(found);
    records::customer::AddressModel address;
    address.uuid = QStringLiteral("addr-kim");
    customers.addressList.set({address});
    customers.selectedAddress.set(address);
    customers.mobileField.setText(QStringLiteral("0211111111"));
    customers.instructionField.setText(QStringLiteral("Ring the bell"));
    screen->actions().openStartDialog(controller.floorList.get().front().floorTableList[0]);
    QWidget* tab = dialog();
    ASSERT_NE(tab, nullptr);
    QTest::keyClicks(tab->findChild<QLineEdit*>(QStringLiteral("mobileField")), QStringLiteral("0229999999"));
    QTest::mouseClick(button(tab, QStringLiteral("Ok")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return orderScreens == 1; }));
    EXPECT_FALSE(customers.foundCustomer.get()) << "the new tab's order takes no customer uuid";
    EXPECT_TRUE(customers.addressList.get().isEmpty());
    EXPECT_TRUE(customers.selectedAddress.get().value_or(records::customer::AddressModel{}).uuid.value_or(QString()).isEmpty());
    EXPECT_TRUE(customers.instructionField.text().isEmpty());
    EXPECT_EQ(tabrune::test::cart().mobileNumber.get(), QStringLiteral("0229999999"));
}

TEST_P(PhoneHome, WithoutADefaultTableTheOrderKindSaysSo)
{
    storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "1", 20, 20)}))}));
    refresh();
    screen->opening().phoneOrderKind(QStringLiteral("Takeaway Order"));
    EXPECT_TRUE(toastShown(QStringLiteral("Please create default table")));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(tabrune::test::cart().orderType.get(), QStringLiteral("TakeAway"));
}

TEST_P(PhoneHome, ATakeawayCheckoutWithOnlyAStoredNumberTakesThatCustomersName)
{
    customers.selectedIsdCode.set(QStringLiteral("+64"));
    customers.mobileField.setText(QStringLiteral("0214445555"));
    customers.nameField.setText(QStringLiteral("Aroha"));
    ASSERT_TRUE(QCoro::waitFor(customers.saveTypedCustomer()).ok());
    screen->opening().phoneOrderKind(QStringLiteral("Takeaway Order"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<TakeawayDeliveryPanel*>(); }));
    EXPECT_TRUE(customers.nameField.text().isEmpty()) << "a new takeaway starts with an empty form";
    customers.selectedIsdCode.set(QStringLiteral("+64"));
    customers.mobileField.setText(QStringLiteral("0214445555"));
    auto* checkout = dialog()->findChild<QPushButton*>(QStringLiteral("customerCheckout"));
    ASSERT_NE(checkout, nullptr);
    EXPECT_FALSE(checkout->icon().isNull());
    const int before = orderScreens;
    checkout->click();
    ASSERT_TRUE(test::waitUntil([&] { return orderScreens == before + 1; }));
    EXPECT_EQ(tabrune::test::cart().customerName.get(), QStringLiteral("Aroha"));
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->navigating(); }));
}

TEST_P(PhoneHome, AHomeScreenBuiltAfterTheWindowTurnedToPhoneSizeSizesItsDialogsToTheWindow)
{
    // The till started in a large window; the window then took a handheld's size and the phone
    // home was built for it.
    Dimen::resetForTests();
    // A busy machine delivers a window's new size a few turns of the event loop later.
    window->resize(1280, 740);
    ASSERT_TRUE(test::waitUntil([&] { return window->width() == 1280 && Dimen::dynamicScreenWidth() == 1280; }))
        << Dimen::dynamicScreenWidth();
    window->resize(GetParam(), 740);
    ASSERT_TRUE(test::waitUntil([&] { return window->width() == GetParam(); }));
    auto* rebuilt = new HomeScreen(HomeScreen::Options{.phone = true, .startOnShow = false},
                                   test::homeServicesFor(controller, requests, customers));
    navigator->push(rebuilt, routes::homeMobile);
    QCoreApplication::processEvents();
    EXPECT_EQ(Dimen::dynamicScreenWidth(), GetParam());
    auto detail = tabrune::test::cart().restaurantDetail.get();
    detail.delivery = true;
    tabrune::test::cart().restaurantDetail.set(detail);
    rebuilt->opening().phoneOrderKind(QStringLiteral("Delivery Order"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<TakeawayDeliveryPanel*>(); }));
    auto* panel = dialog()->findChild<TakeawayDeliveryPanel*>();
    EXPECT_LE(panel->mapTo(window.get(), QPoint(panel->width(), 0)).x(), window->width()) << "the delivery dialog fits the window";
    expectInsideWindow(dialog());
}

TEST_P(PhoneHome, TheTabDialogRefusesCoversZeroAndTakesAnythingElse)
{
    const auto tables = controller.floorList.get().front().floorTableList;
    const struct {
        const char* covers;
        bool refused;
        const char* stored;  // the covers the order entry gets
    } cases[] = {{"0", true, ""}, {"00", false, ""}, {"12", false, "12"}, {"", false, ""}, {"3", false, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.covers);
        const int before = orderScreens;
        screen->actions().openStartDialog(tables[0]);
        QWidget* tab = dialog();
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(tab->findChild<QWidget*>(QStringLiteral("phoneTabDialog")), nullptr);
        EXPECT_EQ(tabrune::test::cart().tableTitle.get(), QStringLiteral("1"));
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
        EXPECT_EQ(tabrune::test::cart().covers.get(), QString::fromLatin1(c.stored));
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
        test::logins().current().employees.set({records::staff::RestaurentEmployeList::fromJson(
            Json{{"uuid", "waiter"}, {"drawerAccess", right ? Json::array({"deleteOrder"}) : Json::array()}})});
        QCoro::waitFor(screen->actions().openTableOrders(table));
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

TEST_P(PhoneHome, WhileATableSwitchRunsASpinnerThatNoTapClosesCoversTheSwitchDialog)
{
    insertOrder(QStringLiteral("o-1"), QStringLiteral("t1"), QStringLiteral("Preparing"));
    refresh();
    screen->openSwitchDialog(QStringLiteral("o-1"), QStringLiteral("t1"));
    QWidget* switchDialog = dialog();
    ASSERT_NE(switchDialog, nullptr);
    const auto target = controller.floorList.get().front().floorTableList[1];
    // The store is held busy, so the move is still waiting on it when the test looks (on an idle
    // worker every read may end before it is awaited, and the move with it).
    test::HeldDatabase busy(DatabaseHelper::instance());
    auto flow = test::start(screen->confirmSwitch(QStringLiteral("o-1"), QStringLiteral("t1"), target));
    ASSERT_FALSE(flow.done()) << "the move waits on the store";
    auto* overlay = qobject_cast<DialogRoute*>(dialog());
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(overlay, switchDialog);
    EXPECT_NE(overlay->findChild<QWidget*>(QStringLiteral("loaderDialog")), nullptr);
    EXPECT_FALSE(overlay->options().barrierDismissible);
    EXPECT_FALSE(overlay->options().canPop);
    busy.release();
    ASSERT_TRUE(test::waitUntil([&] { return flow.done(); }));
    EXPECT_EQ(dialog(), nullptr) << "the spinner and the switch dialog closed";
}

TEST_P(PhoneHome, TheSwitchSitsUnderTheHeaderAndAnEmptyListShowsItsPictureOnlyWhenListWasChosen)
{
    auto* header = screen->findChild<QWidget*>(QStringLiteral("homeHeader"));
    auto* row = screen->findChild<QWidget*>(QStringLiteral("viewToggleRow"));
    ASSERT_TRUE(header && row);
    EXPECT_EQ(header->height(), 74) << "a tenth of the screen height";
    EXPECT_TRUE(row->isVisible());
    EXPECT_GE(row->mapTo(screen, QPoint(0, 0)).y(), header->mapTo(screen, QPoint(0, 0)).y() + header->height());
    auto* pill = screen->findChild<QWidget*>(QStringLiteral("viewToggle"));
    EXPECT_NEAR(pill->width(), std::max(200, GetParam() / 2), 1) << "half the screen wide";
    EXPECT_NEAR(pill->mapTo(screen, QPoint(0, 0)).x() + pill->width() / 2, GetParam() / 2, 2) << "centred";
    expectInsideWindow(row);

    auto pictureShown = [&] {
        auto* picture = screen->listView()->findChild<QLabel*>(QStringLiteral("noPendingPicture"));
        auto* words = screen->listView()->findChild<QLabel*>(QStringLiteral("noPendingOrders"));
        return picture && words && !picture->isHidden() && !picture->pixmap().isNull() &&
               words->text() == QLatin1String("Looks like there are no pending orders right now.");
    };
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("toggleList")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->isListView());
    EXPECT_EQ(tabrune::test::cart().homeViewMode.get(), QStringLiteral("List"));
    EXPECT_TRUE(pictureShown());
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("floorBar"))->isVisible()) << "the floor bar belongs to the floor view";
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("toggleTables")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isListView());
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("floorBar"))->isVisible());

    // A store without dine-in: no switch; the list body, but the switch's text is still "Tables",
    // so no picture.
    auto detail = tabrune::test::cart().restaurantDetail.get();
    detail.dineIn = false;
    tabrune::test::cart().restaurantDetail.set(detail);
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->isVisible());
    tabrune::test::cart().homeViewIndex.set(1);
    auto* again = new HomeScreen(HomeScreen::Options{.phone = true, .startOnShow = false}, test::homeServicesFor(controller, requests, customers));
    navigator->push(again, routes::homeMobile);
    QCoreApplication::processEvents();
    EXPECT_TRUE(again->isListView()) << "the view chosen last";
    EXPECT_EQ(again->listView()->findChild<QLabel*>(QStringLiteral("noPendingPicture")), nullptr);
}

TEST_P(PhoneHome, TheBellBadgeSitsOverTheBellsCornerWithTheNumberOfLines)
{
    auto& received = test::receivedDisplayLines();
    received.clear();
    screen->refreshBell();
    auto* badge = screen->findChild<QLabel*>(QStringLiteral("statusBadge"));
    auto* bell = screen->findChild<QWidget*>(QStringLiteral("statusBell"));
    ASSERT_TRUE(badge && bell);
    EXPECT_FALSE(badge->isVisible()) << "no lines, no badge";
    // Two lines of one order and one of another.
    for (const char* order : {"a", "a", "b"})
        received.add(Json{{"orderId", order}, {"posId", order}, {"itemDetailsJson", R"({"localItemId":"l"})"}});
    ASSERT_TRUE(test::waitUntil([&] { return badge->isVisible(); }));
    EXPECT_EQ(badge->text(), QStringLiteral("3"));
    EXPECT_GE(badge->width(), 20);
    EXPECT_EQ(badge->height(), 20);
    const QRect bellBox(bell->mapTo(screen, QPoint(0, 0)), bell->size());
    const QRect badgeBox(badge->mapTo(screen, QPoint(0, 0)), badge->size());
    EXPECT_EQ(badgeBox.top(), bellBox.top() - 4) << "4 above the bell";
    EXPECT_EQ(badgeBox.right(), bellBox.right() + 4) << "4 right of the bell";
    received.clear();
    screen->refreshBell();
    EXPECT_FALSE(badge->isVisible());
}

TEST_P(PhoneHome, TheOrderCardShowsItsRowAndOffersWhatAZeroOrNonZeroOrderAllows)
{
    Session::instance().employeeUuid = QStringLiteral("mgr");
    test::logins().current().employees.set({records::staff::RestaurentEmployeList::fromJson(
        Json{{"uuid", "mgr"}, {"drawerAccess", Json::array({"deleteOrder"})}})});
    insertOrder(QStringLiteral("o-zero"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("2000"));
    insertOrder(QStringLiteral("o-full"), QStringLiteral("t1"), std::nullopt, QStringLiteral("1000"), QStringLiteral("S-77"));
    auto done = QCoro::waitFor(DatabaseHelper::instance().execute(
        QStringLiteral("UPDATE OrderTable SET orderTotal = CASE orderId WHEN 'o-zero' THEN 0 ELSE 12.5 END, "
                       "covers = CASE orderId WHEN 'o-zero' THEN '' ELSE '4' END, orderStatus = CASE orderId "
                       "WHEN 'o-full' THEN 'Preparing' ELSE orderStatus END"),
        {}));
    ASSERT_TRUE(done.ok());
    refresh();
    const auto table = controller.floorList.get().front().floorTableList[0];
    QCoro::waitFor(screen->actions().openTableOrders(table));
    QWidget* list = dialog();
    ASSERT_NE(list, nullptr);
    const auto cards = list->findChildren<QWidget*>(QStringLiteral("orderPanel"));
    ASSERT_EQ(cards.size(), 2);
    QWidget* zero = cards[0]->property("zeroOrder").toBool() ? cards[0] : cards[1];
    QWidget* full = zero == cards[0] ? cards[1] : cards[0];
    EXPECT_FALSE(full->property("zeroOrder").toBool());
    EXPECT_TRUE(zero->styleSheet().contains(QStringLiteral("#FFCDD2"))) << "light red";
    EXPECT_TRUE(full->styleSheet().contains(QStringLiteral("background: white")));
    // A zero order: delete, no item details; a valued one the other way round.
    EXPECT_EQ(zero->findChild<QPushButton*>(QStringLiteral("panelInfo")), nullptr);
    EXPECT_NE(full->findChild<QPushButton*>(QStringLiteral("panelInfo")), nullptr);
    EXPECT_EQ(list->findChildren<QPushButton*>(QStringLiteral("panelDelete")).size(), 1);
    EXPECT_EQ(zero->parentWidget()->findChildren<QPushButton*>(QStringLiteral("panelDelete")).size(), 1);
    // Covers in a framed box only when there are covers.
    EXPECT_EQ(full->findChild<QLabel*>(QStringLiteral("panelCoverCount"))->text(), QStringLiteral("4"));
    EXPECT_EQ(zero->findChild<QLabel*>(QStringLiteral("panelCoverCount")), nullptr);
    EXPECT_EQ(full->findChild<QLabel*>(QStringLiteral("panelStatus"))->toolTip(), QStringLiteral("Preparing"));
    QStringList fullLines;
    for (auto* l : full->findChildren<QLabel*>(QStringLiteral("panelLine")))
        fullLines << l->toolTip();
    EXPECT_TRUE(fullLines.contains(QStringLiteral("POS Order Id: S-77"))) << fullLines.join(u'|').toStdString();
    EXPECT_TRUE(fullLines.filter(QStringLiteral("Amount: ")).value(0).endsWith(QStringLiteral("12.50"))) << fullLines.join(u'|').toStdString();
    expectInsideWindow(list);
    for (auto* l : list->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty()) {
            const QRect r(l->mapTo(window.get(), QPoint(0, 0)), l->size());
            EXPECT_LE(r.right(), window->width()) << l->text().toStdString();
        }

    // "Switch Table" opens over the list, which stays.
    QTest::mouseClick(full->findChild<QPushButton*>(QStringLiteral("panelSwitch")), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(dialog(), list);
    EXPECT_NE(dialog()->findChild<QWidget*>(QStringLiteral("switchTableDialog")), nullptr);
    DialogRoute::popTop(window.get());
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog(), list);

    // Open: the list closes and the order entry opens on this table, its surcharge cleared.
    tabrune::test::cart().cartSurchargeTotal.set(3.0);
    QTest::mouseClick(full->findChild<QPushButton*>(QStringLiteral("panelOpen")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return orderScreens == 1; }));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(tabrune::test::cart().orderId.get(), QStringLiteral("o-full"));
    EXPECT_EQ(tabrune::test::cart().tableTitle.get(), QStringLiteral("1"));
    EXPECT_EQ(tabrune::test::cart().cartSurchargeTotal.get(), 0.0);
}

TEST_P(PhoneHome, TheTabDialogScrollsNoFurtherThanHalfWayWhileTheLayoutIsCompact)
{
    window->resize(GetParam(), 380);  // too low for the whole dialog: it scrolls
    QCoreApplication::processEvents();
    const auto table = controller.floorList.get().front().floorTableList[0];
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "compact" : "wide");
        test::logins().current().compactLayout.set(compact);
        screen->actions().openStartDialog(table);
        QWidget* tab = dialog();
        ASSERT_NE(tab, nullptr);
        QCoreApplication::processEvents();
        auto* area = tab->findChild<QScrollArea*>(QStringLiteral("dialogBody"));
        ASSERT_NE(area, nullptr);
        QScrollBar* bar = area->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the dialog scrolls at this height";
        const int half = bar->maximum() / 2;
        bar->setValue(bar->maximum());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(bar->value(), compact ? half : bar->maximum());
        // Tapping the special instruction scrolls towards 70 % of the extent, held at the limit.
        bar->setValue(0);
        QCoreApplication::processEvents();
        QTest::mouseClick(tab->findChild<QLineEdit*>(QStringLiteral("specialInstructionField")), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return bar->value() > 0; }));
        ASSERT_TRUE(test::waitUntil([&] {
            return bar->value() == (compact ? half : bar->minimum() + int(bar->maximum() * 0.7));
        })) << bar->value() << " of " << bar->maximum();
        DialogRoute::popTop(window.get());
        QCoreApplication::processEvents();
    }
    test::logins().current().compactLayout.set(true);
}

INSTANTIATE_TEST_SUITE_P(Widths, PhoneHome, ::testing::Values(360, 400));
