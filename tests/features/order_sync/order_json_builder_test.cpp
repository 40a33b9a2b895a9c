// The order JSON of the open order (stored rows with its screens' values) and of any other order.
#include "order_sync_fixture.h"

#include "features/cart/menu_list_controller.h"
#include "features/order_sync/order_json_builder.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/payment/payment_controller.h"
#include "support/installed_cart.h"
#include "support/report_capture.h"

using namespace tabrune;
using namespace tabrune::order_sync;

namespace {

class OrderJsonBuilderTest : public OrderSyncFixture {
protected:
    void TearDown() override
    {
        openOrder(QString());
        tabrune::test::cart().holidaySurchargeId.set(QString());
        OrderSyncFixture::TearDown();
    }

    static void openOrder(const QString& id) { tabrune::test::cart().orderId.set(id); }

    Json built(const QString& id)
    {
        auto result = QCoro::waitFor(OrderJsonBuilder::constructOrderJson1(id, &tabrune::test::cart(), &payments));
        EXPECT_TRUE(result.ok()) << (result.ok() ? std::string() : result.error().message.toStdString());
        if (!result.ok() || !result->has_value())
            return Json();
        return **result;
    }

    // The till's payment state, as the cart's order-sync port is handed it.
    card_terminal::WindcavePaymentService windcave;
    card_terminal::AdyenTerminalClient adyen;
    payment::PaymentController payments{{windcave, adyen}, nullptr};
};

TEST_F(OrderJsonBuilderTest, WithoutACurrencyRowTheOpenOrderIsStillBuiltInCentsNeverWholeUnits)
{
    order("open-1", "Ordered");
    line("open-1", 1, "L1", 12.5, 1.25);
    openOrder("open-1");
    const Json j = built("open-1");
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["currencyDetail"], Json::object());
    EXPECT_EQ(j["orderSubTotal"], 1250);
    EXPECT_EQ(j["itemRequestList"][0]["itemPrice"], 1250);
    EXPECT_EQ(j["itemRequestList"][0]["taxes"][0]["taxAmount"], 125);
}

TEST_F(OrderJsonBuilderTest, VoidedLinesAreListedButTheirTaxesStayOutOfTheTotals)
{
    currency();
    order("open-1", "Ordered");
    line("open-1", 1, "L1", 10.0, 1.5);
    line("open-1", 2, "L2", 4.0, 0.6, {{"deleteFlag", "true"}});
    openOrder("open-1");
    const Json j = built("open-1");
    ASSERT_EQ(j["itemRequestList"].size(), 2u);
    EXPECT_EQ(j["itemRequestList"][1]["orderItemStatus"], "Deleted");
    EXPECT_EQ(j["orderTaxes"][0]["taxAmount"].dump(), "210.0");  // listed with the voided line's tax
    EXPECT_EQ(j["orderTotal"], 1000 + 150);                       // but not counted in the total
    EXPECT_EQ(j["itemRequestList"][0]["quantity"].dump(), "1.0");
    EXPECT_EQ(j["itemRequestList"][0]["taxes"][0]["localItemId"], "L1");
}

TEST_F(OrderJsonBuilderTest, TheScreensValuesGoOnlyIntoTheOpenOrderAnyOtherIsBuiltFromItsRows)
{
    currency();
    order("open-1", "Ordered", {{"tipAmount", 1.0}});
    order("other-2", "Ordered", {{"tipAmount", 2.0}, {"empUuid", "emp-other"}});
    line("open-1", 1, "L1", 10.0, 0.0);
    line("other-2", 2, "L2", 20.0, 0.0);
    openOrder("open-1");
    auto& pc = payments;
    pc.orderId.set(QStringLiteral("open-1"));
    pc.tipAmount.set(3.5);
    tabrune::test::cart().holidaySurchargeId.set(QStringLiteral("holiday-1"));
    tabrune::test::cart().employeeUuid.set(QStringLiteral("emp-open"));

    const Json open = built("open-1");
    EXPECT_EQ(open["tipAmount"], 350);
    EXPECT_EQ(open["orderTotal"], 1000 + 350);
    EXPECT_EQ(open["holidaySurchargeId"], "holiday-1");
    EXPECT_EQ(open["orderSettleByEmployeeUuid"], "emp-open");

    const Json other = built("other-2");
    EXPECT_EQ(other["tipAmount"], 200);
    EXPECT_EQ(other["orderTotal"], 2000 + 200);
    EXPECT_FALSE(other.contains("holidaySurchargeId"));
    EXPECT_EQ(other["orderSettleByEmployeeUuid"], "emp-other");
    tabrune::test::cart().employeeUuid.set(QString());
}

// The open order without a coupon names none (null); its unreadable options are reported as the
// open order's build. The stored-rows copy of the same order keeps its own forms.
TEST_F(OrderJsonBuilderTest, TheOpenOrderNamesNoCouponWithNullAndReportsItsUnreadableOptionsAsItsOwn)
{
    currency();
    order("open-1", "Ordered");
    line("open-1", 1, "L1", 10.0, 0.0);
    insert("ItemCustomizationTable", {{"itemId", qint64(1)}, {"optionItems", "{not json"}});
    openOrder("open-1");
    struct Case { bool open; Json couponCode; const char* reason; };
    for (const Case& c : {Case{true, Json(nullptr), "OrderJsonBuilder.constructOrderJson1.decodeOptionItems"},
                          Case{false, Json(""), "OrderJsonBuilder.syncConstructOrderJson1.decodeOptionItems"}}) {
        tabrune::test::ReportCapture capture;
        Json j;
        if (c.open) {
            j = built("open-1");
        } else {
            auto background = QCoro::waitFor(OrderJsonBuilder::syncConstructOrderJson1(QStringLiteral("open-1")));
            ASSERT_TRUE(background.ok() && background->has_value());
            j = **background;
        }
        EXPECT_EQ(j["couponCode"], c.couponCode) << c.open;
        ASSERT_EQ(capture.reports.size(), 1) << c.open;
        EXPECT_TRUE(capture.reports[0].toMap().value(QStringLiteral("reason")).toString().startsWith(QLatin1String(c.reason)))
            << capture.reports[0].toMap().value(QStringLiteral("reason")).toString().toStdString();
    }
}

TEST_F(OrderJsonBuilderTest, ALineThatFailsToBuildIsLeftOutWithNothingOfItInTheSums)
{
    currency();
    order("open-1", "Ordered");
    line("open-1", 1, "L1", 10.0, 1.5);
    // A line whose first tax row reads but whose second does not.
    line("open-1", 2, "L2", 4.0, 0.6);
    insert("ItemTaxTable", {{"itemId", qint64(2)}, {"localItemId", "L2"}, {"taxTitle", "GST"}, {"taxAmount", "lots"}});
    openOrder("open-1");
    const Json j = built("open-1");
    ASSERT_EQ(j["itemRequestList"].size(), 1u);
    EXPECT_EQ(j["itemRequestList"][0]["localItemId"], "L1");
    EXPECT_EQ(j["orderSubTotal"], 1000);
    EXPECT_EQ(j["orderTaxes"][0]["taxAmount"].dump(), "150.0");
    EXPECT_EQ(j["orderTotal"], 1150);
    // In the background the same order is not sent at all.
    auto background = QCoro::waitFor(OrderJsonBuilder::syncConstructOrderJson1(QStringLiteral("open-1")));
    EXPECT_FALSE(background.ok());
}

// A line's "itemPrice" holds its whole quantity: three coffees stored at 30.00 weigh as much as
// one 30.00 dish, not three times as much.
TEST_F(OrderJsonBuilderTest, ACouponIsSpreadByTheLinesAmountsWhichHoldTheirQuantity)
{
    currency();
    order("open-1", "Ordered", {{"couponDiscountAmount", 6.0}});
    line("open-1", 1, "L1", 30.0, 0.0, {{"quantity", qint64(3)}});
    line("open-1", 2, "L2", 30.0, 0.0);
    const Json j = built("open-1");
    EXPECT_EQ(j["itemRequestList"][0]["itemDiscount"], 300);
    EXPECT_EQ(j["itemRequestList"][1]["itemDiscount"], 300);
}

TEST_F(OrderJsonBuilderTest, ACouponOnTheOrderIsSpreadOverItsLinesBeforeTheBuild)
{
    currency();
    order("open-1", "Ordered", {{"couponDiscountAmount", 3.0}});
    line("open-1", 1, "L1", 10.0, 0.0);
    line("open-1", 2, "L2", 20.0, 0.0);
    const Json j = built("open-1");  // not open: from its rows
    const qint64 shares = j["itemRequestList"][0]["itemDiscount"].get<qint64>() + j["itemRequestList"][1]["itemDiscount"].get<qint64>();
    EXPECT_EQ(shares, 300);
    EXPECT_EQ(j["couponDiscountAmount"], 300);
}

// The sync screen's build of every finished order: in the order they were stored, open orders
// left out, and one order that cannot be read ends the whole build.
TEST_F(OrderJsonBuilderTest, EveryFinishedOrderIsBuiltInStoredOrderAndOneUnreadableOrderEndsTheBuild)
{
    currency();
    order("done-b", "Delivered", {{"orderSettledDateTime", "1700000009000"}});
    order("open-1", "Ordered");
    order("cancel-a", "CancelByPos", {{"orderSettledDateTime", "1700000001000"}});
    order("gone-c", "CancelByCustomer");
    line("done-b", 1, "L1", 10.0, 1.5);
    auto all = QCoro::waitFor(OrderJsonBuilder::syncConstructAllOrdersJson());
    ASSERT_TRUE(all.ok()) << all.error().message.toStdString();
    std::vector<std::string> ids;
    for (const Json& o : *all)
        ids.push_back(o["localOrderId"].get<std::string>());
    EXPECT_EQ(ids, (std::vector<std::string>{"done-b", "cancel-a", "gone-c"}));
    EXPECT_EQ((*all)[0]["orderTotal"], 1150);

    exec("UPDATE OrderTable SET tipAmount = 'no number' WHERE orderId = 'cancel-a'");
    EXPECT_FALSE(QCoro::waitFor(OrderJsonBuilder::syncConstructAllOrdersJson()).ok());
}

}  // namespace
