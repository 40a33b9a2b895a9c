// Orders changed elsewhere: the bulk down-sync with its cut-off, the forced replacement and the
// follow-up of an upload conflict, against the back-office stand-in.
#include "order_sync_fixture.h"

#include "support/async_helpers.h"
#include "core/settings/shared_pref.h"
#include "data/repositories/order_down_sync_repository.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_store_fixtures.h"
#include "data/sync/order_down_sync_queue.h"
#include "data/sync/realtime_event_service.h"
#include "features/home/home_cells.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/order_sync/finished_orders_memo_link.h"
#include "features/order_sync/order_down_sync.h"
#include "features/order_sync/order_json_builder.h"
#include "features/tables/table_controller.h"
#include "features/till_sync/till_sync_memos.h"
#include "shared/format/format_utils.h"
#include "shared/ui/toasts.h"
#include "support/installed_cart.h"
#include "support/report_capture.h"

using namespace tabrune;
using namespace tabrune::order_sync;
using tabrune::test::BackOfficeStandIn;
using tabrune::testing::serverLine;
using tabrune::testing::serverOrder;

namespace {

constexpr const char* kDownSyncOrders = "/pos/v1/restaurant-employee/down-sync-orders";

class OrderDownSyncTest : public OrderSyncFixture {
protected:
    void SetUp() override
    {
        OrderSyncFixture::SetUp();
        AppController::forgetConflictReuploads();
        currency();
        QCoro::waitFor(SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("5")));
    }

    static QString cutOff() { return QCoro::waitFor(SharedPref::getSharedData(SharedPref::lastOrderDownSyncTimestamp())).value; }

    static Json body(std::initializer_list<const char*> ids)
    {
        Json b = Json::object();
        b["orderIds"] = Json::array();
        for (const char* id : ids)
            b["orderIds"].push_back(id);
        return b;
    }

    void payment(const QString& orderId, qint64 seq, double amount)
    {
        insert("OrderBillSettlement", {{"seqId", seq}, {"createdAt", "1700000000900"}, {"settlementType", "Cash"},
                                       {"settlementSection", "Remainder"}, {"amount", amount}, {"cashIn", amount},
                                       {"cashOut", 0.0}, {"orderId", orderId}, {"paymentStatus", "Success"}});
    }

    qint64 count(const QString& sql) { return scalar(sql).toInt(-1); }

    ClosedElsewhereNotes closedElsewhere;  // no screen shows an order here
};

TEST_F(OrderDownSyncTest, TheCutOffMovesToAMinuteBeforeTheStartOnlyWhenEveryOrderWasStored)
{
    const Json good = serverOrder("order-7", "srv-7", Json::array({serverLine("L1", "item-1", 1000)}));
    const Json unreadable = {{"localOrderId", "order-8"}, {"orderId", "srv-8"}, {"itemRequestList", 5}};
    backOffice.answerOnce("POST", kDownSyncOrders, BackOfficeStandIn::envelope(Json::array({good, unreadable})));
    const qint64 start = 1'700'000'100'000;
    EXPECT_FALSE(QCoro::waitFor(AppController::orderDetailList({}, {"srv-7", "srv-8"}, body({"srv-7", "srv-8"}), start)));
    EXPECT_EQ(cutOff(), QStringLiteral("5"));  // asked for again next time
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-7'"), 1);  // the good one is kept
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderSyncFailureLogs WHERE LocalOrderId = 'order-8' AND "
                    "Reason LIKE 'Down-sync failed: could not read the order%'"),
              1);

    backOffice.answerOnce("POST", kDownSyncOrders, BackOfficeStandIn::envelope(Json::array({good})));
    EXPECT_TRUE(QCoro::waitFor(AppController::orderDetailList({}, {"srv-7"}, body({"srv-7"}), start)));
    EXPECT_EQ(cutOff(), QString::number(start - 60000));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-7'"), 1);  // stored twice, not doubled

    // A refused download moves nothing; a start within the first minute cuts off at 0.
    backOffice.answerOnce("POST", kDownSyncOrders, BackOfficeStandIn::envelope(nullptr, 500, "busy"));
    EXPECT_FALSE(QCoro::waitFor(AppController::orderDetailList({}, {"srv-7"}, body({"srv-7"}), 30000)));
    EXPECT_EQ(cutOff(), QString::number(start - 60000));
    backOffice.answerOnce("POST", kDownSyncOrders, BackOfficeStandIn::envelope(Json::array()));
    EXPECT_TRUE(QCoro::waitFor(AppController::orderDetailList({}, {}, body({}), 30000)));
    EXPECT_EQ(cutOff(), QStringLiteral("0"));
}

// A delivery order taken from the back office keeps its address for its bill, as one of this
// till's own does.
TEST_F(OrderDownSyncTest, ADeliveryOrderFromTheBackOfficeKeepsItsAddressForItsBill)
{
    Json copy = serverOrder("order-9", "srv-9", Json::array({serverLine("L1", "item-1", 1000)}));
    copy["orderType"] = "HomeDelivery";
    copy["deliveryAddressDetail"] = {{"uuid", "addr-9"}, {"addressLine1", "12 Wharf Road"}, {"addressLine2", "Pyrmont"},
                                     {"addressLine3", ""}, {"pinCode", "2009"}};
    backOffice.answerOnce("POST", kDownSyncOrders, BackOfficeStandIn::envelope(Json::array({copy})));
    ASSERT_TRUE(QCoro::waitFor(AppController::orderDetailList({}, {"srv-9"}, body({"srv-9"}), 1'700'000'100'000)));
    EXPECT_TRUE(tabrune::test::waitUntil([&] {
        return scalar("SELECT address FROM OrderDeliveryAddress WHERE orderId = 'order-9'").toString() ==
               QStringLiteral("12 Wharf Road, Pyrmont, 2009");
    }));
    EXPECT_EQ(scalar("SELECT serverOrderId FROM OrderDeliveryAddress WHERE orderId = 'order-9'").toString(), QStringLiteral("srv-9"));
}

// The order number staff read is the till's name and the serial: a copy that names no till is
// this till's, under the name and device the cart holds; a copy that names its till keeps it.
TEST_F(OrderDownSyncTest, ACopyThatNamesNoTillIsStoredUnderThisTillsNameAndDevice)
{
    const AppController::CartLink linked([] { return &tabrune::test::cart(); });
    tabrune::test::cart().tillName.set(QStringLiteral("Front Counter"));
    tabrune::test::cart().serverDeviceId.set(QStringLiteral("device-front"));
    Json unnamed = serverOrder("order-5", "srv-5", Json::array({serverLine("L1", "item-1", 1000)}));
    Json named = serverOrder("order-6", "srv-6", Json::array({serverLine("L2", "item-2", 1000)}));
    named["posDeviceDetail"] = {{"parentUuid", "device-terrace"}, {"parentTitle", "Terrace"}};
    EXPECT_TRUE(QCoro::waitFor(AppController::storeDownSyncedOrder(unnamed)));
    EXPECT_TRUE(QCoro::waitFor(AppController::storeDownSyncedOrder(named)));
    tabrune::test::cart().tillName.set(QString());
    tabrune::test::cart().serverDeviceId.set(QString());

    const struct {
        const char* orderId;
        const char* tillName;
        const char* tillUuid;
    } cases[] = {{"order-5", "Front Counter", "device-front"}, {"order-6", "Terrace", "device-terrace"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderId);
        const QString where = QStringLiteral(" FROM OrderTable WHERE orderId = '%1'").arg(QLatin1String(c.orderId));
        EXPECT_EQ(scalar(QStringLiteral("SELECT tillName") + where).toString(), QString::fromLatin1(c.tillName));
        EXPECT_EQ(scalar(QStringLiteral("SELECT tillUuid") + where).toString(), QString::fromLatin1(c.tillUuid));
        EXPECT_EQ(scalar(QStringLiteral("SELECT sno") + where).toInt(), 12);
    }
}

TEST_F(OrderDownSyncTest, AnOrderThatCannotBeStoredIsTriedThreeTimes300And600MsApart)
{
    Json absurd = serverOrder("order-9", "srv-9", Json::array({serverLine("L1", "item-1", 1000, 50'000'000)}));
    auto storing = tabrune::test::start(AppController::storeDownSyncedOrder(absurd));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return clock.nextDueMs() - clock.nowMs() == 300; }));
    clock.advance(300);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return clock.nextDueMs() - clock.nowMs() == 600; }));
    clock.advance(599);
    EXPECT_FALSE(storing.done());
    clock.advance(1);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return storing.done(); }));
    EXPECT_FALSE(storing.result());
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderSyncFailureLogs WHERE LocalOrderId = 'order-9' AND "
                    "Reason LIKE 'Down-sync failed: could not be saved on this till after 3 attempts:%'"),
              1);
}

TEST_F(OrderDownSyncTest, AForcedReplacementTakesTheServersLinesAndKeepsAPaymentHeldOnlyHere)
{
    order("order-1", "Ordered", {{"orderId1", "srv-1"}, {"orderSyncedAtTimestamp", "1700000000000"}});
    line("order-1", 1, "L1", 10.0, 1.5);
    line("order-1", 2, "L2", 5.0, 0.75);
    payment("order-1", 1, 5.0);  // taken here, not on the server yet
    const Json copy = serverOrder("order-1", "srv-1", Json::array({serverLine("S1", "item-9", 4000)}));
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(copy));
    EXPECT_TRUE(QCoro::waitFor(AppController::forceOrderReplace(QStringLiteral("srv-1"), closedElsewhere)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-1' AND localItemId = 'S1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ItemTaxTable WHERE localItemId IN ('L1', 'L2')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'order-1'"), 1);

    // Closed on the server while this till still holds a payment it lacks: kept for the outbox.
    Json closed = copy;
    closed["orderStatus"] = "CancelByAdmin";
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(closed));
    EXPECT_FALSE(QCoro::waitFor(AppController::forceOrderReplace(QStringLiteral("srv-1"), closedElsewhere)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'order-1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'order-1'"), 1);

    // A later sync time does not tell the payment sent.
    exec("UPDATE OrderTable SET orderSyncedAtTimestamp = '1800000000000' WHERE orderId = 'order-1'");
    exec("UPDATE OrderItemTable SET itemSequenceNo = 5 WHERE orderId = 'order-1'");
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(closed));
    EXPECT_FALSE(QCoro::waitFor(AppController::forceOrderReplace(QStringLiteral("srv-1"), closedElsewhere)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'order-1'"), 1);

    // The back office's copy holds the payment now: it is marked uploaded, and the order closed
    // there goes, with all its rows.
    Json paid = copy;
    paid["orderBillSettlementList"] = Json::array({{{"seqId", 1}, {"createdAtTimestamp", 1700000000900}, {"settlementSection", "Remainder"},
                                                    {"settlementType", "Cash"}, {"amount", 500}, {"cashIn", 500}, {"cashOut", 0},
                                                    {"paymentStatus", "Success"}}});
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(paid));
    EXPECT_TRUE(QCoro::waitFor(AppController::forceOrderReplace(QStringLiteral("srv-1"), closedElsewhere)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'order-1'"), 1);
    EXPECT_EQ(count("SELECT uploaded FROM OrderBillSettlement WHERE orderId = 'order-1'"), 1);
    exec("UPDATE OrderItemTable SET itemSequenceNo = 5 WHERE orderId = 'order-1'");
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(closed));
    EXPECT_TRUE(QCoro::waitFor(AppController::forceOrderReplace(QStringLiteral("srv-1"), closedElsewhere)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'order-1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-1'"), 0);
}

// A bulk down-sync brings the server's copy of an order that this till finished, took a
// payment for, or holds for upload, before that reached the back office: the server still says
// "Accepted" and holds the lines as they were. The copy's lines and payments merge in; a local
// finish or payment keeps the local status, and the outbox still owes the order, so what the
// back office lacks is uploaded.
TEST_F(OrderDownSyncTest, AServerCopyNeverClearsWhatThisTillStillOwesTheBackOffice)
{
    struct Case {
        const char* name;
        const char* status;
        const char* paymentStatus;
        bool paid;             // a payment taken after the last accepted upload
        qint64 lineSequence;   // 0: the line is held for upload
        const char* statusAfter;
        bool owedFinished;
        bool owedOpen;
        bool onScreen = false;  // the order is the one open on the order screen
    };
    const std::vector<Case> cases = {
        {"finished here", "Delivered", "Completed", true, 1, "Delivered", true, false},
        {"finished here while still on screen", "Delivered", "Completed", true, 1, "Delivered", true, false, true},
        {"paid in part here", "Ordered", "Pending", true, 0, "Ordered", false, true},
        {"held by a move", "Ordered", "Pending", false, 0, "Accepted", false, true},
        {"nothing owed", "Ordered", "Pending", false, 1, "Accepted", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyDatabase();
        currency();
        order("order-2", c.status, {{"orderId1", "srv-2"}, {"orderSyncedAtTimestamp", "1700000000000"}, {"paymentStatus", c.paymentStatus}});
        line("order-2", 1, "L1", 10.0, 1.5, {{"itemSequenceNo", c.lineSequence}});
        if (c.paid)
            payment("order-2", 1, 11.5);  // taken at ...900, after the last accepted upload
        Json copy = serverOrder("order-2", "srv-2", Json::array({serverLine("L1", "item-L1", 1000)}));
        copy["itemRequestList"][0]["modifiedAtTimestamp"] = 1'700'000'000'300;  // the server's line is the newer
        tabrune::test::cart().orderId.set(c.onScreen ? QStringLiteral("order-2") : QString());
        EXPECT_TRUE(QCoro::waitFor(AppController::storeDownSyncedOrder(copy)));
        tabrune::test::cart().orderId.set(QString());
        EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'order-2'").toString(), QString::fromLatin1(c.statusAfter));
        EXPECT_EQ(count("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'order-2'"), c.paid ? 1 : 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-2' AND localItemId = 'L1'"), 1);
        data::OrderOutboxRepository outbox(DatabaseHelper::instance());
        EXPECT_EQ(QCoro::waitFor(outbox.pendingFinishedOrderIds()).valueOr({}).contains(QStringLiteral("order-2")), c.owedFinished);
        EXPECT_EQ(QCoro::waitFor(outbox.pendingOpenOrderIds()).valueOr({}).contains(QStringLiteral("order-2")), c.owedOpen);
    }
}

// This till holds a copy of another till's order with the payment that till took there; the back
// office's copy says the order is finished. The payment is the other till's to upload: the copy
// takes over, and the back office's close of the order is not held back for it.
TEST_F(OrderDownSyncTest, APaymentAnotherTillTookIsThatTillsToUploadSoTheServersFinishTakesOver)
{
    order("order-4", "Accepted", {{"orderId1", "srv-4"}, {"orderSyncedAtTimestamp", "1700000000000"}, {"paymentStatus", "Pending"}});
    line("order-4", 1, "L1", 10.0, 1.5, {{"itemSequenceNo", qint64(1)}});
    payment("order-4", 1, 11.5);  // taken at ...900, after this till's last copy of the order
    exec("UPDATE OrderBillSettlement SET deviceId = 'till-terrace' WHERE orderId = 'order-4'");
    data::OrderDownSyncRepository downSync(DatabaseHelper::instance());
    EXPECT_FALSE(*QCoro::waitFor(downSync.holdsUnsentFinishOrPayment(QStringLiteral("order-4"))));
    EXPECT_TRUE(QCoro::waitFor(downSync.withUnsentWork({QStringLiteral("srv-4")}))->isEmpty());

    Json copy = serverOrder("order-4", "srv-4", Json::array({serverLine("L1", "item-L1", 1000)}));
    copy["orderStatus"] = "Delivered";
    copy["paymentStatus"] = "Completed";
    EXPECT_TRUE(QCoro::waitFor(AppController::storeDownSyncedOrder(copy)));
    EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'order-4'").toString(), QStringLiteral("Delivered"));

    // A payment taken here (it names this till, or no till) is still owed.
    exec("UPDATE OrderTable SET orderStatus = 'Accepted' WHERE orderId = 'order-4'");
    exec("UPDATE OrderBillSettlement SET deviceId = '' WHERE orderId = 'order-4'");
    EXPECT_TRUE(*QCoro::waitFor(downSync.holdsUnsentFinishOrPayment(QStringLiteral("order-4"))));
}

// The order open on screen has a line just voided here, its void ticket still to print; a
// down-sync brings the server's copy from before the void, the line live and printed there. The
// line stays voided and still owes its void ticket.
TEST_F(OrderDownSyncTest, AServerCopyFromBeforeAVoidLeavesTheVoidAndItsTicketToCome)
{
    order("order-3", "Ordered", {{"orderId1", "srv-3"}, {"orderSyncedAtTimestamp", "1700000000000"}});
    line("order-3", 1, "L1", 10.0, 1.5, {{"itemSequenceNo", qint64(1)}, {"isKotPrint", "true"}, {"isKotSend", "true"}});
    line("order-3", 2, "L2", 4.0, 0.6,
         {{"itemSequenceNo", qint64(0)}, {"deleteFlag", "true"}, {"isKotPrint", "false"}, {"modifiedAt", "1700000000900"}});
    Json copy = serverOrder("order-3", "srv-3", Json::array({serverLine("L1", "item-L1", 1000), serverLine("L2", "item-L2", 400)}));
    for (Json& l : copy["itemRequestList"]) {
        l["isKotPrint"] = "true";
        l["isKotSend"] = "true";
        l["deleteFlag"] = "false";
    }
    tabrune::test::cart().orderId.set(QStringLiteral("order-3"));
    EXPECT_TRUE(QCoro::waitFor(AppController::storeDownSyncedOrder(copy)));
    tabrune::test::cart().orderId.set(QString());
    EXPECT_EQ(scalar("SELECT deleteFlag FROM OrderItemTable WHERE localItemId = 'L2'").toString(), QStringLiteral("true"));
    EXPECT_EQ(scalar("SELECT isKotPrint FROM OrderItemTable WHERE localItemId = 'L2'").toString(), QStringLiteral("false"));
}

TEST_F(OrderDownSyncTest, AForcedReplacementThatFailsHalfwayLeavesTheLocalOrderWhole)
{
    order("order-1", "Ordered", {{"orderId1", "srv-1"}});
    line("order-1", 1, "L1", 10.0, 1.5);
    // The store refuses the server's line after the local lines were already removed.
    exec("CREATE TRIGGER refuse_s1 BEFORE INSERT ON OrderItemTable WHEN NEW.localItemId = 'S1' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const Json copy = serverOrder("order-1", "srv-1", Json::array({serverLine("S1", "item-9", 4000)}));
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(copy));
    const bool replaced = QCoro::waitFor(AppController::forceOrderReplace(QStringLiteral("srv-1"), closedElsewhere));
    exec("DROP TRIGGER refuse_s1");
    EXPECT_FALSE(replaced);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-1' AND localItemId = 'L1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ItemTaxTable WHERE localItemId = 'L1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'order-1'"), 1);
}

TEST_F(OrderDownSyncTest, TheConflictFollowUpMatchesLinesByTheirLocalIdNotByMenuItem)
{
    order("order-1", "Ordered", {{"orderId1", "srv-1"}});
    // Two lines of one menu item here; the server holds the first and a third line of the same item.
    line("order-1", 1, "L1", 10.0, 0.0, {{"itemUuid", "item-X"}});
    line("order-1", 2, "L2", 10.0, 0.0, {{"itemUuid", "item-X"}});
    const Json copy = serverOrder("order-1", "srv-1",
                                  Json::array({serverLine("L1", "item-X", 1000), serverLine("L3", "item-X", 1000)}));
    backOffice.answer("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(copy));
    EXPECT_EQ(QCoro::waitFor(AppController::fetchOne({}, QStringLiteral("srv-1"))), DownSyncOneOutcome::stored);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-1' AND localItemId = 'L3'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-1' AND localItemId IN ('L1','L2')"), 2);
    // The line the server lacks stays and is recorded once per item.
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderSyncFailureLogs WHERE Scope = 'ITEM' AND ItemUuid = 'item-X' AND "
                    "FailureKind = 'CONFLICT_ITEM_SKIPPED' AND ServerOrderId = 'srv-1'"),
              1);
    // Once the server's copy holds the missing line too, the item is no longer stuck.
    const Json whole = serverOrder("order-1", "srv-1", Json::array({serverLine("L1", "item-X", 1000), serverLine("L2", "item-X", 1000),
                                                                   serverLine("L3", "item-X", 1000)}));
    backOffice.answer("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(whole));
    EXPECT_EQ(QCoro::waitFor(AppController::fetchOne({}, QStringLiteral("srv-1"))), DownSyncOneOutcome::stored);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderSyncFailureLogs WHERE Scope = 'ITEM' AND Status = 'PENDING'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderSyncFailureLogs WHERE Scope = 'ITEM' AND Status = 'SYNCED' AND UploadStatus = 'PENDING' "
                    "AND ResolvedAt IS NOT NULL"),
              1);
}

TEST_F(OrderDownSyncTest, PaymentsTheServerLacksAreUploadedAgainAtMostThreeTimesIn120Seconds)
{
    order("order-1", "Ordered", {{"orderId1", "srv-1"}});
    line("order-1", 1, "L1", 10.0, 0.0);
    payment("order-1", 1, 10.0);
    const Json copy = serverOrder("order-1", "srv-1", Json::array({serverLine("L1", "item-L1", 1000)}));
    backOffice.answer("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(copy));
    backOffice.answer("POST", kSyncOrder, BackOfficeStandIn::envelope(Json{{"localOrderId", "order-1"}, {"orderId", "srv-1"}}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QCoro::waitFor(AppController::fetchOne({}, QStringLiteral("srv-1"))), DownSyncOneOutcome::stored);
    EXPECT_EQ(backOffice.count("POST", kSyncOrder), 3);
    clock.advance(120'001);
    EXPECT_EQ(QCoro::waitFor(AppController::fetchOne({}, QStringLiteral("srv-1"))), DownSyncOneOutcome::stored);
    EXPECT_EQ(backOffice.count("POST", kSyncOrder), 4);
}

}  // namespace

// The till's own upload comes back from the back office without naming a till (the local back
// office keeps what it was sent): stored again, the order keeps the till it was taken on, so its
// number stays "Front Counter-4" on the cards, tickets and bills however the till was started.
// A copy that names its till brings that till's name.
TEST_F(OrderDownSyncTest, ACopyThatNamesNoTillKeepsTheTillTheOrderWasStoredWith)
{
    struct Case {
        const char* name;
        Json device;  // the copy's "posDeviceDetail"
        const char* tillName;
        const char* tillUuid;
    };
    const std::vector<Case> cases = {
        {"no device", Json(nullptr), "Front Counter", "till-1"},
        {"a device without a title", Json{{"parentUuid", ""}, {"parentTitle", ""}}, "Front Counter", "till-1"},
        {"another till", Json{{"parentUuid", "till-2"}, {"parentTitle", "Bar Till"}}, "Bar Till", "till-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyDatabase();
        currency();
        order("order-4", "Ordered", {{"sno", qint64(4)}, {"tillName", "Front Counter"}, {"tillUuid", "till-1"}});
        line("order-4", 1, "L1", 10.0, 1.5);
        // What the till uploads, as the back office hands it back with its own id.
        auto upload = QCoro::waitFor(OrderJsonBuilder::syncConstructOrderJson1(QStringLiteral("order-4")));
        ASSERT_TRUE(upload.ok() && upload->has_value());
        Json copy = **upload;
        copy["orderId"] = "srv-4";
        if (!c.device.is_null())
            copy["posDeviceDetail"] = c.device;
        backOffice.answerOnce("POST", kDownSyncOrders, BackOfficeStandIn::envelope(Json::array({copy})));
        ASSERT_TRUE(QCoro::waitFor(AppController::orderDetailList({}, {"srv-4"}, body({"srv-4"}), 1'700'000'100'000)));

        const DbRows stored = rows("SELECT * FROM OrderTable WHERE orderId = 'order-4'");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored.front().value("orderId1").toString(), QStringLiteral("srv-4"));
        EXPECT_EQ(stored.front().value("tillName").toString(), QString::fromLatin1(c.tillName));
        EXPECT_EQ(stored.front().value("tillUuid").toString(), QString::fromLatin1(c.tillUuid));
        QVariantMap card;
        for (const auto& [column, value] : stored.front().cells())
            card.insert(column, value.toVariant());
        EXPECT_EQ(home::orderCardLines(card).tillLine,
                  Utils::shortDeviceName(QString::fromLatin1(c.tillName)) + QStringLiteral("-4"));
    }
}

namespace {

TEST_F(OrderDownSyncTest, ARefusedConflictFetchIsShownToStaffAndAStoredOneRefreshesTheTables)
{
    order("order-1", "Ordered", {{"orderId1", "srv-1"}});
    line("order-1", 1, "L1", 10.0, 0.0);
    // Staff see the refusal as a toast in the till's window.
    QWidget window;
    window.resize(800, 600);
    window.show();
    const auto shown = [] { return ToastHost::visibleToasts(ToastHost::window()); };
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1",
                          BackOfficeStandIn::envelope(nullptr, 400, "Order is locked by another till"));
    EXPECT_EQ(QCoro::waitFor(AppController::fetchOne({}, QStringLiteral("srv-1"))), DownSyncOneOutcome::failed);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Order is locked by another till")});

    // The tables as the start builds them: they follow the copies the follow-up stores.
    TableController tables;
    AppController::refreshTablesOnStore(tables);
    int raised = 0;
    QObject listening;
    tables.eventFlag.listen(&listening, [&raised](const QString& flag) {
        if (flag == QLatin1String("true"))
            ++raised;
    });
    const Json copy = serverOrder("order-1", "srv-1",
                                  Json::array({serverLine("L1", "item-L1", 1000), serverLine("L2", "item-L2", 1000)}));
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(copy));
    backOffice.answer("POST", kSyncOrder, BackOfficeStandIn::envelope(Json{{"localOrderId", "order-1"}, {"orderId", "srv-1"}}));
    EXPECT_EQ(QCoro::waitFor(AppController::fetchOne({}, QStringLiteral("srv-1"))), DownSyncOneOutcome::stored);
    // The floors are read again before the event is raised.
    ASSERT_TRUE(test::waitUntil([&raised] { return raised > 0; }));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(shown().size(), 1);
}

// The memo of finished orders the other tills' changes are checked against: an order closed
// elsewhere goes into it (also one this till closed itself), and a copy that is live on the
// server takes it out again.
TEST_F(OrderDownSyncTest, AnOrderClosedElsewhereIsRememberedAsFinishedAndALiveServerCopyForgetsIt)
{
    using till_sync::FinishedOrdersMemo;
    FinishedOrdersMemo::clear();
    const FinishedOrdersMemoLink memo(FinishedOrdersMemoHooks{
        [](const QString& id, const QString& status) { FinishedOrdersMemo::remember(id, status); },
        [](const QString& id) { FinishedOrdersMemo::forget(id); }});
    ClosedElsewhereNotes notes;
    order("order-7", "Accepted", {{"orderId1", "srv-7"}});
    order("order-8", "Delivered", {{"orderId1", "srv-8"}});
    QCoro::waitFor(notes.noteRemoteCloseByBackendIds({{QStringLiteral("srv-7"), QStringLiteral("CancelByAdmin")},
                                           {QStringLiteral("srv-8"), QStringLiteral("Delivered")}}));
    ASSERT_TRUE(FinishedOrdersMemo::lookup(QStringLiteral("order-7")));
    EXPECT_EQ(FinishedOrdersMemo::lookup(QStringLiteral("order-7"))->status, QStringLiteral("CancelByAdmin"));
    EXPECT_TRUE(FinishedOrdersMemo::lookup(QStringLiteral("order-8")));

    Json copy = serverOrder("order-7", "srv-7", Json::array({serverLine("L1", "item-L1", 1000)}));
    copy["orderStatus"] = "Accepted";
    EXPECT_TRUE(QCoro::waitFor(AppController::storeDownSyncedOrder(copy)));
    EXPECT_FALSE(FinishedOrdersMemo::lookup(QStringLiteral("order-7")));
    EXPECT_TRUE(FinishedOrdersMemo::lookup(QStringLiteral("order-8")));
    FinishedOrdersMemo::clear();
}

// The first till sent this one its order over the LAN and uploaded it only once it was finished:
// the copy here has no server id, and the back office's status map names the order by its own
// id alone. The bulk sync reads the copies of the closed orders it does not hold by server id,
// closes the one whose copy names this till's order, keeps one of this till's own that still
// holds a line not yet uploaded, and reads no copy twice.
TEST_F(OrderDownSyncTest, AnOrderUploadedOnlyOnceFinishedClosesTheCopyAnotherTillSentOverTheLan)
{
    constexpr const char* kStatusMap = "/pos/v1/restaurant-employee/get-restaurant-live-order-status-map";
    order("lan-copy", "Accepted", {{"tillName", "Front Counter"}});
    line("lan-copy", 1, "L1", 10.0, 1.5, {{"itemSequenceNo", qint64(1700000000500)}, {"punchAt", "1700000000400"}});
    payment("lan-copy", 1, 11.5);
    exec("UPDATE OrderBillSettlement SET deviceId = 'till-master' WHERE orderId = 'lan-copy'");
    order("own-held", "Ordered");
    line("own-held", 2, "L2", 4.0, 0.6, {{"itemSequenceNo", qint64(0)}, {"punchAt", "1700000000400"}});
    order("lan-open", "Accepted");
    line("lan-open", 3, "L3", 4.0, 0.6, {{"itemSequenceNo", qint64(1700000000500)}, {"punchAt", "1700000000400"}});
    order("held-by-id", "Accepted", {{"orderId1", "BO-4"}});

    QCoro::waitFor(SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("1699999940000")));
    backOffice.answer("POST", kStatusMap,
                      BackOfficeStandIn::envelope(Json{{"BO-1", "Delivered"}, {"BO-2", "CancelByPos"}, {"BO-4", "Delivered"},
                                                       {"BO-9", "Delivered"}}));
    backOffice.answer("GET", "/pos/v1/restaurant-employee/get-restaurant-live-order-list",
                      BackOfficeStandIn::envelope(Json::array()));
    Json copies = Json::array({Json{{"orderId", "BO-1"}, {"localOrderId", "lan-copy"}, {"orderStatus", "Delivered"}},
                               Json{{"orderId", "BO-2"}, {"localOrderId", "own-held"}, {"orderStatus", "CancelByPos"}},
                               Json{{"orderId", "BO-9"}, {"localOrderId", "elsewhere"}, {"orderStatus", "Delivered"}},
                               Json{{"orderId", "BO-7"}, {"localOrderId", "lan-open"}, {"orderStatus", "Delivered"}}});

    // The back office fails to give the copies: nothing closes, and the next sync asks again.
    backOffice.answerOnce("POST", kDownSyncOrders, BackOfficeStandIn::serverError(500, "down"));
    tabrune::test::ReportCapture capture;
    RealtimeEventService events;
    RealtimeEventService::Neighbours neighbours;
    neighbours.hasNavigationContext = [] { return true; };
    neighbours.orderStore = std::make_shared<DownSyncOrderStore>(closedElsewhere);
    RealtimeEventService::Link link(neighbours);
    QCoro::waitFor(events.processOrderBulkSync());
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'lan-copy'"), 1);

    backOffice.answer("POST", kDownSyncOrders, BackOfficeStandIn::envelope(copies));
    QCoro::waitFor(events.processOrderBulkSync());
    const auto asked = backOffice.server().requestsTo("POST", kDownSyncOrders);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].body, QByteArray(R"({"orderIds":["BO-1","BO-2","BO-9"]})"));  // BO-4 is held by its id
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'lan-copy'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'lan-copy'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'lan-copy'"), 0);
    ASSERT_TRUE(closedElsewhere.noteFor(QStringLiteral("lan-copy")));
    EXPECT_EQ(closedElsewhere.noteFor(QStringLiteral("lan-copy"))->status, QStringLiteral("Delivered"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'own-held'"), 1);  // its line goes up first
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'lan-open'"), 1);  // BO-7 was never named closed
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'held-by-id'"), 0);
    bool reported = false;
    for (const QVariant& r : capture.reports)
        reported |= r.toMap().value(QStringLiteral("reason")).toString().contains(QStringLiteral("keepUnsent"));
    EXPECT_TRUE(reported);

    // The same map again: each copy was read once, and an order closed by its server id is not
    // asked for once it is gone.
    QCoro::waitFor(events.processOrderBulkSync());
    EXPECT_EQ(backOffice.server().requestsTo("POST", kDownSyncOrders).size(), 2u);
}

// The same copy, its order finished and uploaded by the first till while this one was stopped:
// a start asks from the beginning, whose map names live orders only, so the orders changed
// since the copy was made are asked for as well, and the copy closes; an order closed long
// before it is not asked for. When that map fails, nothing closes and the cut-off stays.
TEST_F(OrderDownSyncTest, AStartClosesACopyWhoseOrderWasUploadedFinishedWhileThisTillWasStopped)
{
    constexpr const char* kStatusMap = "/pos/v1/restaurant-employee/get-restaurant-live-order-status-map";
    order("lan-copy", "Accepted", {{"tillName", "Front Counter"}, {"createdAt", "1700000600000"}});
    line("lan-copy", 1, "L1", 10.0, 1.5, {{"itemSequenceNo", qint64(1700000600500)}, {"punchAt", "1700000600400"}});
    payment("lan-copy", 1, 11.5);
    exec("UPDATE OrderBillSettlement SET deviceId = 'till-master' WHERE orderId = 'lan-copy'");
    order("lan-open", "Accepted", {{"createdAt", "1700000900000"}});

    QCoro::waitFor(SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("0")));
    backOffice.answer("GET", "/pos/v1/restaurant-employee/get-restaurant-live-order-list",
                      BackOfficeStandIn::envelope(Json::array()));
    backOffice.answer("POST", kDownSyncOrders,
                      BackOfficeStandIn::envelope(Json::array(
                          {Json{{"orderId", "BO-1"}, {"localOrderId", "lan-copy"}, {"orderStatus", "Delivered"}}})));
    RealtimeEventService events;
    RealtimeEventService::Neighbours neighbours;
    neighbours.hasNavigationContext = [] { return true; };
    neighbours.orderStore = std::make_shared<DownSyncOrderStore>(closedElsewhere);
    RealtimeEventService::Link link(neighbours);

    // From the beginning the map names no closed order; the map since the copy fails.
    backOffice.answerOnce("POST", kStatusMap, BackOfficeStandIn::envelope(Json::object()));
    backOffice.answerOnce("POST", kStatusMap, BackOfficeStandIn::serverError(500, "down"));
    QCoro::waitFor(events.processOrderBulkSync());
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'lan-copy'"), 1);
    EXPECT_EQ(cutOff(), QStringLiteral("0"));

    backOffice.answerOnce("POST", kStatusMap, BackOfficeStandIn::envelope(Json::object()));
    backOffice.answer("POST", kStatusMap, BackOfficeStandIn::envelope(Json{{"BO-1", "Delivered"}}));
    QCoro::waitFor(events.processOrderBulkSync());
    const auto maps = backOffice.server().requestsTo("POST", kStatusMap);
    ASSERT_EQ(maps.size(), 4u);
    EXPECT_EQ(maps[2].body, QByteArray(R"({"lastDownSyncTimeStamp":0})"));
    EXPECT_EQ(maps[3].body, QByteArray(R"({"lastDownSyncTimeStamp":1700000540000})"));  // the copy's, a minute early
    const auto asked = backOffice.server().requestsTo("POST", kDownSyncOrders);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().body, QByteArray(R"({"orderIds":["BO-1"]})"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'lan-copy'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'lan-copy'"), 0);
    ASSERT_TRUE(closedElsewhere.noteFor(QStringLiteral("lan-copy")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'lan-open'"), 1);
}

}  // namespace
