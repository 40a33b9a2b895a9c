// The cart read from an order's stored lines, and an open order without lines dropped.
#include "order_sync_fixture.h"

#include "features/cart/menu_list_controller.h"
#include "features/order_sync/cart_loader_service.h"
#include "support/installed_cart.h"
#include "support/report_capture.h"

using namespace tabrune;
using namespace tabrune::order_sync;

namespace {

// Each test seeds order and line rows through the fixture's helpers, runs the loader or the cart's
// own fetch to its end with QCoro::waitFor, then checks the returned lines, the cart's fields or
// the tables. The tests work on the one cart that tabrune::test::cart() hands out, so an order id
// or serial left there would leak into the next test; TearDown puts those fields back before the
// base class tears down.
class CartLoaderServiceTest : public OrderSyncFixture {
protected:
    void TearDown() override
    {
        MenuListController& c = tabrune::test::cart();
        c.orderId.set(QString());
        c.orderSno.set(0);
        c.cartItems.set(RowMaps{});
        c.unitSubdivision.set(100);
        OrderSyncFixture::TearDown();
    }
};

TEST_F(CartLoaderServiceTest, OrderItemsCarryTheSumOfTheirTaxRowsAndAnEmptyIdReadsNothing)
{
    order("order-1", "Ordered");
    // The stored itemTotalTax of 9.0 is a decoy that the load must replace. The expected 1.0 is
    // the line's own tax of 0.5 plus the two rows of 0.25 inserted below.
    line("order-1", 1, "L1", 10.0, 0.5, {{"itemTotalTax", 9.0}});
    for (double tax : {0.25, 0.25})
        insert("ItemTaxTable", {{"itemId", qint64(1)}, {"localItemId", "L1"}, {"taxTitle", "GST"}, {"taxAmount", tax}});
    CartLoaderService loader(tabrune::test::cart());
    auto loaded = QCoro::waitFor(loader.loadCart(QStringLiteral("order-1")));
    ASSERT_TRUE(loaded.ok());
    const RowMaps& lines = loaded->lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines.front().value(QStringLiteral("itemTotalTax")).toDouble(), 1.0);
    // An empty id is a success without lines, not an error, even though order-1 is still stored.
    auto none = QCoro::waitFor(loader.loadCart(QString()));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->lines.empty());
}

// Reloading the open cart learns the order's serial number when the cart does not know it yet,
// and leaves a known one alone.
TEST_F(CartLoaderServiceTest, ReloadingTheCartLearnsItsOrdersSerialNumberOnce)
{
    MenuListController& c = tabrune::test::cart();
    order("order-1", "Ordered", {{"sno", tabrune::DbValue(qint64(27))}});
    line("order-1", 1, "L1", 10.0, 0.0);
    c.orderId.set(QStringLiteral("order-1"));
    ASSERT_TRUE(QCoro::waitFor(c.fetchCartData()).ok());
    EXPECT_EQ(c.orderSno.get(), 27);
    // The stored serial now differs from the cart's, so a reload that overwrote a known one would
    // show 28.
    exec(QStringLiteral("UPDATE OrderTable SET sno = 28 WHERE orderId = 'order-1'"));
    ASSERT_TRUE(QCoro::waitFor(c.fetchCartData()).ok());
    EXPECT_EQ(c.orderSno.get(), 27) << "a known serial stays";
    order("order-2", "Ordered", {{"sno", tabrune::DbValue()}});
    line("order-2", 2, "L2", 10.0, 0.0);
    c.orderId.set(QStringLiteral("order-2"));
    // Changing orderId does not make the serial unknown: 0 does, and a leftover 27 would count as
    // known and stay.
    c.orderSno.set(0);
    ASSERT_TRUE(QCoro::waitFor(c.fetchCartData()).ok());
    EXPECT_EQ(c.orderSno.get(), 0) << "an order without a serial leaves 0";
}

TEST_F(CartLoaderServiceTest, AnOpenOrderWithoutLinesIsDroppedOneWithLinesStays)
{
    MenuListController& c = tabrune::test::cart();
    CartLoaderService loader(c);
    order("empty-1", "Ordered");
    c.orderId.set(QStringLiteral("empty-1"));
    // Any serial but 0 works here; it makes the reset to 0 visible once the order is dropped.
    c.orderSno.set(12);
    ASSERT_TRUE(QCoro::waitFor(loader.clearOrderId()).ok());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'empty-1'").toInt(), 0);
    EXPECT_EQ(c.orderSno.get(), 0);

    order("full-1", "Ordered");
    line("full-1", 1, "L1", 10.0, 0.0);
    c.orderId.set(QStringLiteral("full-1"));
    c.orderSno.set(13);
    // One stored line is enough to keep the order, and the cart then keeps its serial 13 too.
    ASSERT_TRUE(QCoro::waitFor(loader.clearOrderId()).ok());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'full-1'").toInt(), 1);
    EXPECT_EQ(c.orderSno.get(), 13);
}

// A line whose stored options are no JSON loads without them and is reported; the others keep theirs.
TEST_F(CartLoaderServiceTest, ALineWhoseOptionsCannotBeReadLoadsWithoutThemAndIsReported)
{
    order("order-1", "Ordered");
    line("order-1", 1, "L1", 10.0, 0.0);
    line("order-1", 2, "L2", 5.0, 0.0);
    insert("ItemCustomizationTable", {{"itemId", qint64(1)}, {"optionItems", "{not json"}});
    insert("ItemCustomizationTable", {{"itemId", qint64(2)}, {"optionItems", R"([{"title":"Extra cheese","price":1.5}])"}});
    // The capture has to exist before the load, or the report would be missed.
    tabrune::test::ReportCapture capture;
    CartLoaderService loader(tabrune::test::cart());
    auto loaded = QCoro::waitFor(loader.loadCart(QStringLiteral("order-1")));
    ASSERT_TRUE(loaded.ok());
    const RowMaps& lines = loaded->lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].value(QStringLiteral("customizations")).toList().isEmpty());
    EXPECT_EQ(lines[1].value(QStringLiteral("customizations")).toList().size(), 1);
    // Exactly one report, naming item 1: the readable options of item 2 cause none.
    ASSERT_EQ(capture.reports.size(), 1);
    EXPECT_EQ(capture.reports[0].toMap().value(QStringLiteral("reason")).toString(),
              "CartLoaderService.decodeCustomizations(itemId=1)");
}

}  // namespace
