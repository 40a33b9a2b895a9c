// The cart's sums and its per-line surcharge: the item total is what the lines store, and the
// surcharge id an order uploads is one that applies now.
#include "features/cart/menu_list_controller.h"

#include <gtest/gtest.h>

namespace tabrune {
namespace {

TEST(CartTotalsTest, TheItemTotalIsTheLiveLinesStoredAmountsWhateverTheirQuantityAndOptions)
{
    // "itemPrice" already holds all units and options before tax (the tax split writes it), so
    // neither the quantity nor the options count a second time.
    MenuListController cart;
    cart.cartItems.set(RowMaps{
        RowMap{{QStringLiteral("itemPrice"), 20.0},
               {QStringLiteral("quantity"), QStringLiteral("2")},
               {QStringLiteral("aggregateTaxPercentage"), 15},
               {QStringLiteral("customizations"), QVariantList{QVariantMap{{QStringLiteral("price"), QStringLiteral("1.5")}}}}},
        RowMap{{QStringLiteral("itemPrice"), 4.35}},
        RowMap{{QStringLiteral("itemPrice"), 9.0}, {QStringLiteral("deleteFlag"), QStringLiteral("true")}},
        RowMap{{QStringLiteral("itemPrice"), 1.0}, {QStringLiteral("deleteFlag"), QStringLiteral("TRUE")}},
    });
    cart.cartTaxTotal.set(3.0);
    EXPECT_DOUBLE_EQ(cart.calculateItemTotalCartAmount(), 25.35);
    EXPECT_DOUBLE_EQ(cart.getItemTotalCartAmount(), 25.35);
    cart.updateCartTotal();
    EXPECT_DOUBLE_EQ(cart.cartTotal.get(), 28.35);

    cart.cartItems.set({});
    EXPECT_DOUBLE_EQ(cart.calculateItemTotalCartAmount(), 0.0);
    EXPECT_DOUBLE_EQ(cart.calculateSurchargeAmount(), 0.0);
    EXPECT_DOUBLE_EQ(cart.cartSurchargeTotal.get(), 0.0);
}

TEST(CartMathTest, ASurchargeThatNoLongerAppliesLeavesNoIdForTheOrderToUpload)
{
    MenuListController cart;
    records::catalog::SurchargeModel boxingDay;
    boxingDay.id = QStringLiteral("s-boxing");
    boxingDay.title = QStringLiteral("Boxing Day");
    boxingDay.availableAllDay = records::Flag(true);
    boxingDay.holidayDateTimeStamp = qint64(400) * 86400000;  // a day long past
    boxingDay.percentage = 10.0;
    cart.surchargeList.set({boxingDay});
    cart.holidaySurchargeId.set(QStringLiteral("s-boxing"));  // applied on that day

    EXPECT_DOUBLE_EQ(cart.calculateSurcharge(10.0), 0.0);
    EXPECT_EQ(cart.holidaySurchargeId.get(), QString());
}

}  // namespace
}  // namespace tabrune
