// The cart's order-sync port: stored totals from the order's rows, and the cancel of an order
// from the delete box to its removal once the back office has it.
#include "order_sync_fixture.h"

#include "shared/ui/toasts.h"

#include "core/session/session.h"
#include "features/kds/kds_display_port.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_actions_service.h"
#include "features/order_sync/cart_order_sync.h"
#include "features/customer/customer_sync_service.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/order_sync/order_sync_service.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/payment/payment_controller.h"
#include "features/print_queue/print_queue_manager.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"
#include "support/navigator_window.h"

using namespace tabrune;
using namespace tabrune::order_sync;

namespace {

class CartOrderSyncTest : public OrderSyncFixture {
protected:
    // The till's payment state, as the port is handed it.
    card_terminal::WindcavePaymentService windcave;
    card_terminal::AdyenTerminalClient adyen;
    payment::PaymentController payments{{windcave, adyen}, nullptr};
    ClosedElsewhereNotes closedElsewhere;  // no screen shows an order here
    kitchen::PrintQueueManager queue{DatabaseHelper::instance()};
};

TEST_F(CartOrderSyncTest, RecalculationCountsLiveLinesOnlyAndLeavesDeliveredOrdersAlone)
{
    order("order-1", "Ordered", {{"couponDiscountAmount", 1.0}});
    line("order-1", 1, "L1", 10.0, 1.5, {{"itemSurchargeAmount", 0.5}});
    line("order-1", 2, "L2", 4.0, 0.6, {{"deleteFlag", "TRUE"}});
    line("order-1", 3, "L3", 2.0, 0.3, {{"deleteFlag", ""}});
    insert("OrderBillSettlement", {{"orderId", "order-1"}, {"accountDiscountAmount", 0.25}, {"amount", 1.0}});
    order("done", "Delivered", {{"orderTotal", 99.0}});
    line("done", 4, "D1", 10.0, 1.5);
    CartOrderSync port(payments, closedElsewhere, queue);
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
    CartOrderSync port(payments, closedElsewhere, queue);
    ASSERT_TRUE(QCoro::waitFor(port.updateTotal(QStringLiteral("order-1"), 11.55)).ok());  // a round-off is in the total
    EXPECT_EQ(scalar("SELECT orderTaxTotal FROM OrderTable").toString(), QStringLiteral("1.50"));
    EXPECT_DOUBLE_EQ(scalar("SELECT orderTotal FROM OrderTable").toDouble(), 11.55);
}

// The kitchen display document of the running till carries what the open order's screens show:
// the restaurant, the customer, a dine-in's table and whether the order is paid first. A line
// shows its variation by the variation's own title, whatever else the line holds.
TEST_F(CartOrderSyncTest, TheDisplayDocumentCarriesTheOpenOrdersCustomerTableAndVariation)
{
    MenuListController& menu = tabrune::test::installCart();
    auto detail = menu.restaurantDetail.get();
    detail.uuid = QStringLiteral("rest-1");
    detail.dineInPostPaid = false;
    menu.restaurantDetail.set(detail);
    menu.customerName.set(QStringLiteral("Mia"));
    menu.mobileNumber.set(QStringLiteral("0400 111 222"));
    menu.tableTitle.set(QStringLiteral("Table 4"));
    menu.orderType.set(QStringLiteral("DineIn"));
    payment::PaymentController withCart{{windcave, adyen}, nullptr, settlement::Notice(), tabrune::test::installedCartSource()};
    order("order-1", "Ordered");
    line("order-1", 1, "A", 10.0, 0.0, {{"variationTitle", "Large"}, {"itemVariationTitle", "Size"}});
    line("order-1", 2, "B", 5.0, 0.0, {{"itemVariationUuid", "var-9"}, {"itemVariationTitle", "Size"}});
    CartOrderSync port(withCart, closedElsewhere, queue);
    const Json doc = QCoro::waitFor(port.kdsOrderJson(QStringLiteral("order-1")));
    EXPECT_EQ(doc["restaurantUuid"], "rest-1");
    EXPECT_EQ(doc["customerName"], "Mia");
    EXPECT_EQ(doc["customerMobile"], "0400 111 222");
    EXPECT_EQ(doc["tableTitle"], "Table 4");
    EXPECT_EQ(doc["isPrepaid"], true);
    ASSERT_EQ(doc["itemRequestList"].size(), 2u);
    const Json& sized = doc["itemRequestList"][0];
    EXPECT_EQ(sized["itemVariationTitle"], "Size");
    EXPECT_EQ(sized["variationOptionTitle"], "Large");
    EXPECT_FALSE(doc["itemRequestList"][1].contains("variationOptionTitle")) << "no variation chosen on the line";
}

// With the start's link, a customer made on this till reaches the back office before the
// kitchen display document of the order is built.
TEST_F(CartOrderSyncTest, ACustomerMadeHereIsPushedBeforeTheDisplayDocument)
{
    insert("CustomerDetails", {{"customerId", ""}, {"customerUUId", "cust-1"}, {"isdCode", "+64"},
                               {"mobile", "0211112222"}, {"firstName", "Ana"}});
    const OrderSyncService::Link link(
        OrderSyncService::Neighbours{[] { return CustomerSyncService::syncPendingCustomersAndAddresses({}); }});
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/sync-customer-list",
                          tabrune::test::BackOfficeStandIn::envelope("srv-cust"));
    order("order-1", "Ordered");
    line("order-1", 1, "A", 10.0, 0.0);
    CartOrderSync port(payments, closedElsewhere, queue);
    Navigator* navigator = nullptr;
    const auto window = tabrune::test::navigatorWindow(navigator);  // the pushes' dialogs show over its screen
    const Json doc = QCoro::waitFor(port.kdsOrderJson(QStringLiteral("order-1")));
    EXPECT_EQ(doc["itemRequestList"].size(), 1u);
    EXPECT_EQ(backOffice.count("POST", "/pos/v1/restaurant-employee/sync-customer-list"), 1);
    EXPECT_EQ(scalar("SELECT customerId FROM CustomerDetails").toString(), QStringLiteral("srv-cust"));
}

// A cancelled order: status and log in one go, uploaded as "CancelByPos", and once the back
// office has it the kitchen display hears of the cancel before the rows go; a display that is
// down gets the cancel when it is back.
TEST_F(CartOrderSyncTest, ACancelIsLoggedUploadedAndAnnouncedToTheKitchenBeforeTheOrderGoes)
{
    currency();
    backOffice.server().handle("POST", kSyncOrder, [](const tabrune::test::RecordedRequest& r) {
        const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
        Json copy{{"localOrderId", sent.value("localOrderId", "")}, {"orderId", "srv-1"},
                  {"orderSyncedDateTimestamp", 1700000009000}};
        return std::optional<ScriptedResponse>(tabrune::test::BackOfficeStandIn::envelope(copy));
    });
    tabrune::test::ScriptedHttpServer display;
    display.on("POST", "/receive-data", ScriptedResponse::json(200, "{}"));
    display.shutDown();  // the kitchen display is off when the cancel goes out

    CartPorts ports;
    ports.kitchenDisplay = std::make_shared<kds::KdsDisplayPort>();
    MenuListController& menu = tabrune::test::installCart(ports);
    menu.kdsDevices.set({QStringLiteral("127.0.0.1:%1").arg(display.port())});
    // The outbox's worker as the start builds it: a cancelled order's kitchen cancel goes out
    // before its rows are removed.
    OrderSyncWorker::Neighbours neighbours;
    neighbours.openOrderIds = [] { return QSet<QString>(); };
    neighbours.beforeFinishedRemoved = [](QString id) -> QCoro::Task<> {
        co_await tabrune::test::cart().orderActions().announceCancelIfCancelled(id);
    };

    order("order-1", "Ordered");
    line("order-1", 1, "L1", 10.0, 1.5);
    line("order-1", 2, "L2", 4.0, 0.6);
    CartOrderSync port(payments, closedElsewhere, queue);
    auto cancelled = QCoro::waitFor(port.cancelOrder(QStringLiteral("order-1"), QStringLiteral(" Guest left "), false, false));
    ASSERT_TRUE(cancelled.ok()) << cancelled.error().message.toStdString();
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'order-1'").toString(), QStringLiteral("CancelByPos"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderStatusLogTable WHERE orderId = 'order-1' AND orderStatus = 'CancelByPos'").toInt(), 1)
        << "one status entry, not one from the log and one from the close";
    const auto audit = rows(QStringLiteral("SELECT * FROM OrderAuditLogTable WHERE orderId = 'order-1'"));
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].value("action").toString(), QStringLiteral("orderDelete"));
    EXPECT_EQ(audit[0].value("note").toString(), QStringLiteral("Guest left"));
    EXPECT_EQ(audit[0].value("employeeUuid").toString(), Session::instance().employeeUuid);

    // A second cancel of the same order finds no open order: false, nothing written again.
    auto again = QCoro::waitFor(port.cancelOrder(QStringLiteral("order-1"), QString(), false, false));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(*again);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderAuditLogTable").toInt(), 1);
    // Asked from a screen, staff are told why it failed: the order is no longer there to delete.
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto shown = QCoro::waitFor(port.cancelOrder(QStringLiteral("order-1"), QString(), false, true));
        ASSERT_TRUE(shown.ok());
        EXPECT_FALSE(*shown);
        const QStringList toasts = ToastHost::visibleToasts(ToastHost::window());
        EXPECT_TRUE(toasts.contains(QStringLiteral("Order not found. maybe order already settled"))) << toasts.join('|').toStdString();
        EXPECT_TRUE(toasts.contains(QStringLiteral("Failed to delete order. Please try again."))) << toasts.join('|').toStdString();
    }

    OrderSyncWorker worker(neighbours);
    auto drained = tabrune::test::start(worker.drainToEnd(false));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return drained.done(); }));
    const auto uploads = backOffice.server().requestsTo("POST", kSyncOrder);
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(Json::parse(uploads[0].body.toStdString(), nullptr, false).value("orderStatus", ""), "CancelByPos");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderItemTable").toInt(), 0);
    EXPECT_EQ(display.count("POST", "/receive-data"), 0);
    EXPECT_EQ(menu.orderActions().pendingKdsRetries(), 1) << "the display was down: the cancel waits for a retry";

    ASSERT_TRUE(display.resume());
    clock.advance(5'000);
    ASSERT_TRUE(display.waitForRequests(1));
    const Json sent = Json::parse(display.requestsTo("POST", "/receive-data")[0].body.toStdString(), nullptr, false);
    EXPECT_EQ(sent.value("orderStatus", ""), "CancelByPos");
    EXPECT_EQ(sent.value("itemChangesRequest", ""), "true");
    ASSERT_EQ(sent["itemRequestList"].size(), 2u) << "built from the rows before they went";
    for (const Json& item : sent["itemRequestList"])
        EXPECT_EQ(item.value("deleteFlag", ""), "true");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return menu.orderActions().pendingKdsRetries() == 0; }));

    menu.kdsDevices.set({});
    tabrune::test::installCart();
}

}  // namespace
