// Quick orders: the store's table numbered "default" (hidden floors searched too) and which
// tills raise them.
#include "tables_fixture.h"

#include "features/customer/customer_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/tables/quick_order_service.h"

#include <gtest/gtest.h>

using namespace tabrune;

TEST_F(TablesFixture, AQuickOrderIsSeededOnTheFirstDefaultTableWithTheTillsDefaultType)
{
    // Fresh controllers are used, so the values checked below come from this test and from seed().
    MenuListController menu;
    CustomerController customers;
    menu.orderId.set(QStringLiteral("before"));
    // Without a default table to put the order on, seed() returns false and must leave the cart
    // alone, including the id of the order in it.
    EXPECT_FALSE(QuickOrderService::seed(controller, menu, customers)) << "no floor plan loaded";
    EXPECT_EQ(menu.orderId.get(), QStringLiteral("before"));

    // The whole table number has to be "default" once blanks and case are ignored. So "my default
    // table" does not count, "  Default " on the second floor does, and the plain "default" on the
    // third loses because it comes later in the plan.
    storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "my default table")})),
                             floor("f-hidden", "Default floor", Json::array({table("t-first", "  Default ")})),
                             floor("f-late", "Bar", Json::array({table("t-second", "default")}))}));
    (void)QCoro::waitFor(controller.getTableListData(false));
    // Takeaway wins whenever it is on, even with the other two on, and is also the choice when
    // none is. Dine-in alone gives DineIn, delivery alone HomeDelivery.
    struct Case {
        bool dineIn, takeaway, delivery;
        const char* type;
    } cases[] = {{true, false, false, "DineIn"}, {false, false, false, "TakeAway"}, {true, true, true, "TakeAway"},
                 {false, false, true, "HomeDelivery"}};
    for (const Case& c : cases) {
        auto detail = menu.restaurantDetail.get();
        detail.dineIn = c.dineIn;
        detail.takeaway = c.takeaway;
        detail.delivery = c.delivery;
        menu.restaurantDetail.set(detail);
        // The cart is filled again on each pass because the seed() of the pass before has emptied
        // it; otherwise the checks for empty fields would prove nothing after the first case.
        menu.tableTitle.set(QStringLiteral("7"));
        menu.thirdPartyProviderName.set(QStringLiteral("FoodRunner"));
        // The dine-in tab opened before left its header in the cart.
        menu.serveType.set(QStringLiteral("DineIn"));
        menu.mobileNumber.set(QStringLiteral("0211234567"));
        menu.cookingInstruction.set(QStringLiteral("Nut allergy"));
        menu.tableInstruction.set(QStringLiteral("By the window"));
        // ...and the lines of the order paid last.
        menu.cartItems.set(RowMaps{RowMap{{QStringLiteral("title"), QStringLiteral("Cappuccino")}}});
        menu.addedItemTitles.set({QStringLiteral("Cappuccino")});
        menu.cartTaxTotal.set(0.49);
        menu.orderSno.set(2);
        ASSERT_TRUE(QuickOrderService::seed(controller, menu, customers));
        EXPECT_TRUE(menu.cartItems.get().isEmpty()) << "the new order's screen shows no line of the last one";
        EXPECT_TRUE(menu.addedItemTitles.get().isEmpty());
        EXPECT_EQ(menu.cartTaxTotal.get(), 0.0);
        EXPECT_EQ(menu.orderSno.get(), 0);
        EXPECT_EQ(menu.orderType.get(), QString::fromLatin1(c.type));
        EXPECT_EQ(menu.serveType.get(), QString::fromLatin1(c.type)) << "the line prices follow the new order's type";
        EXPECT_TRUE(menu.mobileNumber.get().isEmpty());
        EXPECT_TRUE(menu.cookingInstruction.get().isEmpty());
        EXPECT_TRUE(menu.tableInstruction.get().isEmpty());
        // The default table is kept in a field of its own. The normal table fields stay empty, so
        // the order does not look like one opened at a table.
        EXPECT_EQ(menu.defaultTableUuid.get(), QStringLiteral("t-first"));
        EXPECT_NE(menu.orderId.get(), QStringLiteral("before"));
        EXPECT_TRUE(menu.tableTitle.get().isEmpty());
        EXPECT_TRUE(menu.tableUuid.get().isEmpty());
        EXPECT_TRUE(menu.thirdPartyProviderName.get().isEmpty());
    }
}

TEST(QuickOrderServiceTest, OnlyAQuickServiceStoreRaisesThemAndACaptainTillWithBothPostPaidKinds)
{
    // A store without quick service never raises them, whatever the captain flags say. With quick
    // service, a till with no device type may always do so, while a "nosettlement" till, in any
    // letter case, needs both post-paid flags: true and false gives no, true and true gives yes.
    struct Case {
        bool qsr;
        const char* device;
        bool dineInPostPaid, takeawayPostPaid;
        bool raises;
    } cases[] = {{false, "", true, true, false},          {true, "", false, false, true},
                 {true, "NoSettlement", true, false, false}, {true, "nosettlement", false, true, false},
                 {true, "nosettlement", true, true, true}};
    for (const Case& c : cases) {
        // A new controller for each case, so no flag carries over from the one before.
        MenuListController menu;
        auto detail = menu.restaurantDetail.get();
        detail.qsr = c.qsr;
        detail.allowCaptainDineInPostpaid = c.dineInPostPaid;
        detail.allowCaptainTakeawayPostpaid = c.takeawayPostPaid;
        menu.restaurantDetail.set(detail);
        menu.tillDeviceType.set(QString::fromLatin1(c.device));
        EXPECT_EQ(QuickOrderService::canRaise(menu), c.raises) << c.qsr << c.device << c.dineInPostPaid << c.takeawayPostPaid;
    }
}
