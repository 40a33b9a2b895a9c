// The cart's order-sync port: stored totals from the order's rows.
#include "order_sync_fixture.h"

#include "features/order_sync/cart_order_sync.h"

using namespace tabrune;
using namespace tabrune::order_sync;

namespace {

class CartOrderSyncTest : public OrderSyncFixture {};

TEST_F(CartOrderSyncTest, RecalculationCountsLiveLinesOnlyAndLeavesDeliveredOrdersAlone)
{
    order("order-1", "Ordered", {{"couponDiscountAmount", 1.0}});
    line("order-1", 1, "L1", 10.0, 1.5, {{"itemSurchargeAmount", 0.5}});
    line("order-1", 2, "L2", 4.0, 0.6, {{"deleteFlag", "TRUE"}});
    line("order-1", 3, "L3", 2.0, 0.3, {{"deleteFlag", ""}});
    insert("OrderBillSettlement", {{"orderId", "order-1"}, {"accountDiscountAmount", 0.25}, {"amount", 1.0}});
    order("done", "Delivered", {{"orderTotal", 99.0}});
    line("done", 4, "D1", 10.0, 1.5);
    CartOrderSync port;
    ASSERT_TRUE(QCoro::waitFor(port.recalcAndPersistOrderTotals(QStringLiteral("order-1"))).ok());
    ASSERT_TRUE(QCoro::waitFor(port.recalcAndPersistOrderTotals(QStringLiteral("done"))).ok());
    const auto row = rows(QStringLiteral("SELECT * FROM OrderTable WHERE orderId = 'order-1'")).front();
    EXPECT_DOUBLE_EQ(row.value("orderSubTotal").toDouble(), 12.0);
    EXPECT_EQ(row.value("orderTaxTotal").toString(), QStringLiteral("1.80"));
    EXPECT_DOUBLE_EQ(row.value("orderSurchargeAmount").toDouble(), 0.5);
    EXPECT_NEAR(row.value("orderTotal").toDouble(), 12.0 + 1.8 + 0.5 - 1.0 - 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'done'").toDouble(), 99.0);
}

TEST_F(CartOrderSyncTest, TheTaxOfANewTotalComesFromTheLineTaxes)
{
    order("order-1", "CancelByPos", {{"orderSubTotal", 10.0}});
    line("order-1", 1, "L1", 10.0, 1.5);
    CartOrderSync port;
    ASSERT_TRUE(QCoro::waitFor(port.updateTotal(QStringLiteral("order-1"), 11.55)).ok());  // a round-off is in the total
    EXPECT_EQ(scalar("SELECT orderTaxTotal FROM OrderTable").toString(), QStringLiteral("1.50"));
    EXPECT_DOUBLE_EQ(scalar("SELECT orderTotal FROM OrderTable").toDouble(), 11.55);
}

}  // namespace
