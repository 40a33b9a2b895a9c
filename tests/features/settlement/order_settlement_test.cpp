// What a closed order leads to beyond the till's own rows: the finished-orders memo and the other
// tills, the upload in the background when the till may sync (the kitchen-display log told of a
// cancel the back office did not get), the cash-up day read again after a delivery, and the
// payment status a close stores.
#include "settlement_fixture.h"

#include "features/settlement/order_settlement_service.h"

using namespace tabrune;
using namespace tabrune::settlement;

namespace {

class RecordingDisplays final : public cartport::KitchenDisplayPort {
public:
    QCoro::Task<cartport::KdsDeviceResult> postToDevice(QString address, cartport::Json, cartport::KdsSendContext) override
    {
        co_return cartport::KdsDeviceResult{address, 200};
    }
    QCoro::Task<std::optional<cartport::Json>> withoutKdsExcluded(cartport::Json message, cartport::KdsSendContext) override
    {
        co_return message;
    }
    void recordNotSent(cartport::KdsNotSent entry) override { notSent.push_back(std::move(entry)); }
    void showSendResult(const QList<cartport::KdsDeviceResult>&) override {}
    std::vector<cartport::KdsNotSent> notSent;
};

class OrderSettlement : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        displays = std::make_shared<RecordingDisplays>();
        CartPorts ports;
        ports.kitchenDisplay = displays;
        MenuListController& menu = test::installCart(std::move(ports));
        menu.unitSubdivision.set(100);
        menu.currencySymbol.set(QStringLiteral("€"));
        menu.tillDeviceType.set(QStringLiteral("Till"));
        menu.employeeUuid.set(QStringLiteral("emp-1"));
    }
    QString orderValue(const QString& orderId, const QString& column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM OrderTable WHERE orderId = ?").arg(column), {orderId}).toString();
    }
    std::shared_ptr<RecordingDisplays> displays;
};

// Each close remembers the order and tells the other tills; the upload runs after the close has
// returned and only when the till may sync; a delivery then reads the cash-up day again; a
// cancel the back office does not have is written to the kitchen-display log as not sent.
TEST_F(OrderSettlement, AClosedOrderIsRememberedToldAndUploadedInTheBackground)
{
    struct Case {
        const char* id;
        bool cancel;
        bool online;
        bool backOfficeTakesIt;  // the drain uploads and removes it (else it stays)
        int drains;
        QStringList daysRead;
        QString notSent;  // the detail of the kitchen-display entry; empty: none
    };
    const Case cases[] = {
        {"d-on", false, true, true, 1, {"emp-1"}, {}},
        {"d-off", false, false, true, 0, {}, {}},
        {"c-on-kept", true, true, false, 1, {}, "Order sync failed"},
        {"c-on-taken", true, true, true, 1, {}, {}},
        {"c-off", true, false, true, 0, {}, "Till offline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        displays->notSent.clear();
        QStringList remembered, told, daysRead;
        int drains = 0;
        bool drained = false;
        order_sync::OrderSyncWorker worker;
        OrderUpload upload;
        upload.canSync = [online = c.online] { return online; };
        upload.rememberFinished = [&remembered](const QString& orderId, const QString& status) { remembered << orderId + "/" + status; };
        upload.tellTills = [&told](const QString& orderId) { told << orderId; };
        upload.drain = [&, takes = c.backOfficeTakesIt](bool) -> QCoro::Task<> {
            ++drains;
            if (takes)
                co_await worker.drainToEnd(false);
            drained = true;
        };
        upload.refreshCashUpDay = [&daysRead](QString employeeUuid) -> QCoro::Task<> {
            daysRead << employeeUuid;
            co_return;
        };
        OrderSettlementService settle(pc(), upload);

        order(id, "Ordered");
        line(id, 1, id + "-L1", 10.00, 0.0);
        if (c.cancel) {
            const DbResult<bool> cancelled = QCoro::waitFor(settle.cancelOrder(id, QStringLiteral("wrong table"), std::nullopt));
            ASSERT_TRUE(cancelled.ok());
            EXPECT_TRUE(*cancelled);
        } else {
            EXPECT_TRUE(QCoro::waitFor(settle.markOrderAsDelivered(id, false)));
        }
        const QString status = c.cancel ? QStringLiteral("CancelByPos") : QStringLiteral("Delivered");
        EXPECT_EQ(remembered, QStringList{id + "/" + status});
        EXPECT_EQ(told, QStringList{id});
        if (c.online) {
            ASSERT_TRUE(test::waitUntil([&] { return drained; }));
            if (!c.cancel) {
                ASSERT_TRUE(test::waitUntil([&] { return !daysRead.isEmpty(); }));
            }
            if (!c.notSent.isEmpty()) {
                ASSERT_TRUE(test::waitUntil([&] { return !displays->notSent.empty(); }));
            }
        }
        drainDatabaseWork();
        EXPECT_EQ(drains, c.drains);
        EXPECT_EQ(daysRead, c.daysRead);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable WHERE orderId = ?", {id}).toInt(), c.online && c.backOfficeTakesIt ? 0 : 1);
        if (c.notSent.isEmpty()) {
            EXPECT_TRUE(displays->notSent.empty());
        } else {
            ASSERT_EQ(displays->notSent.size(), 1u);
            const cartport::KdsNotSent& entry = displays->notSent.front();
            EXPECT_EQ(entry.context.action, cartport::KdsLogAction::orderDelete);
            EXPECT_EQ(entry.context.message, cartport::KdsLogMessage::orderCancel);
            EXPECT_EQ(entry.context.orderId, id);
            EXPECT_EQ(entry.reason, cartport::KdsLogReason::orderNotSynced);
            EXPECT_EQ(entry.detail, c.notSent);
        }
    }
}

// The payment status a close stores: "Completed" when the order is paid to within 0.10 or owes
// nothing at all, "Pending" while something is still due, for a delivery and a cancel alike.
TEST_F(OrderSettlement, TheCloseStoresCompletedForAnOrderPaidOrOwingNothing)
{
    struct Case {
        const char* id;
        double price;
        double paid;  // one successful cash row; 0: none
        const char* status;
        const char* paymentStatus;
    };
    const Case cases[] = {
        {"p-free", 0.0, 0.0, "Delivered", "Completed"},
        {"p-free-cancel", 0.0, 0.0, "CancelByPos", "Completed"},
        {"p-paid", 10.0, 9.95, "Delivered", "Completed"},
        {"p-owing", 10.0, 9.0, "Delivered", "Pending"},
        {"p-owing-cancel", 10.0, 0.0, "CancelByPos", "Pending"},
    };
    OrderSettlementService settle(pc(), OrderUpload{});
    qint64 rowId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        order(id, "Ordered");
        if (c.price > 0)
            line(id, ++rowId, id + "-L1", c.price, 0.0);
        if (c.paid > 0)
            insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"createdAt", qint64(1700000000000)}, {"settlementSection", "Remainder"},
                                           {"settlementType", "Cash"}, {"amount", c.paid}, {"orderId", id},
                                           {"paymentStatus", "Success"}, {"cashIn", c.paid}, {"cashOut", 0.0}});
        EXPECT_TRUE(QCoro::waitFor(settle.markOrderAsDelivered(id, false, QString::fromLatin1(c.status))));
        EXPECT_EQ(orderValue(id, "orderStatus"), c.status);
        EXPECT_EQ(orderValue(id, "paymentStatus"), c.paymentStatus);
    }
}

}  // namespace
