#include "features/settlement/order_settlement_service.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/order_merge_repository.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_actions_service.h"
#include "features/cart/order_ports.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/notice.h"
#include "features/settlement/post_settlement_navigator.h"
#include "features/settlement/settlement_store.h"

#include <utility>

namespace tabrune::settlement {

namespace {

// A cancel whose kitchen cancel cannot follow (the back office does not have it) is written to
// the kitchen-display send log as not sent; the log keeps or drops it by its own rules.
void recordCancelNotSent(const std::shared_ptr<cartport::KitchenDisplayPort>& kitchen, const QString& orderId,
                         const QString& detail)
{
    if (!kitchen)
        return;
    cartport::KdsNotSent entry;
    entry.context = cartport::KdsSendContext{cartport::KdsLogAction::orderDelete, cartport::KdsLogMessage::orderCancel, orderId};
    entry.reason = cartport::KdsLogReason::orderNotSynced;
    entry.detail = detail;
    kitchen->recordNotSent(std::move(entry));
}

std::shared_ptr<cartport::KitchenDisplayPort> kitchenOf(MenuListController* cart)
{
    return cart ? cart->ports().kitchenDisplay : nullptr;
}

// The one drain of the finished orders, through the outbox (or a cycle asked of it).
QCoro::Task<> drainThrough(OrderUpload upload, bool force, QString orderId)
{
    if (upload.drain) {
        co_await upload.drain(force);
        co_return;
    }
    upload.queue(orderId);
}

QCoro::Task<bool> uploadOpenThrough(OrderUpload upload, QString orderId, bool background, bool surfaceErrors)
{
    try {
        bool accepted = false;
        // The customers made here go up first inside the upload itself.
        if (upload.uploadOpen)
            accepted = co_await upload.uploadOpen(orderId, background);
        upload.refresh();
        co_return accepted;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("uploadOpenOrder"), surfaceErrors ? ErrorSeverity::critical : ErrorSeverity::recoverable,
                          surfaceErrors);
        co_return false;
    }
}

struct SettledUpload {
    QString orderId;
    bool cancel = false;
    bool notifyKds = false;
    QString employeeUuid;
    int subdivision = 100;
    std::shared_ptr<cartport::KitchenDisplayPort> kitchen;
};

// The background part of a close, after the caller has seen the local close: the order goes to
// the back office through the outbox's drain (each upload pushes the customers made here first;
// an accepted order is removed locally, a cancel's kitchen cancel sent before), then the signed-in
// employee's cash-up day is read again for a delivery. A cancel the back office does not have
// afterwards is logged as a kitchen cancel not sent.
QCoro::Task<> settledOrderUpload(OrderUpload upload, SettledUpload u)
{
    try {
        auto draining = drainThrough(upload, false, u.orderId);
        co_await std::move(draining);
        if (u.cancel && u.notifyKds && upload.drain) {
            auto left = co_await SettlementStore::loadOrder(u.orderId, u.subdivision);
            if (left && left->exists)
                recordCancelNotSent(u.kitchen, u.orderId, QStringLiteral("Order sync failed"));
        }
    } catch (const std::exception& e) {
        if (u.cancel && u.notifyKds)
            recordCancelNotSent(u.kitchen, u.orderId, QStringLiteral("Order sync failed: ") + QString::fromUtf8(e.what()));
        AppErrors::report(e, QStringLiteral("markOrderAsDelivered.orderSync"), ErrorSeverity::expected);
    }
    if (u.cancel || !upload.refreshCashUpDay)
        co_return;
    try {
        co_await upload.refreshCashUpDay(u.employeeUuid);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("markOrderAsDelivered.backgroundTasks"), ErrorSeverity::expected);
    }
}

}  // namespace

QString OrderSettlementService::billPaymentLabel(const QString& type, bool isCardFlow) const
{
    if (type == QLatin1String("Other"))
        return pc_.selectedPaymentLabel.value_or(QStringLiteral("Other"));
    if (isCardFlow)
        return QStringLiteral("Card");
    if (type == QLatin1String("Complementary") || type == QLatin1String("Account"))
        return type;
    return QStringLiteral("Cash");
}

QCoro::Task<> OrderSettlementService::finalizeBillCleared(QString orderId, QString paymentType, bool isCardFlow,
                                                          bool navigateToCashOut, std::shared_ptr<const OrderRead> read)
{
    // The kitchen ticket of a pre-paid order, before the bill and the upload: the upload then
    // carries its lines as printed.
    if (read) {
        if (read->state.exists)
            co_await sendIfPrePaid(orderId, read->state.orderType);
    } else {
        co_await sendPrePaidOrderToKitchen(orderId);
    }
    const MenuListController* cart = pc_.cart();
    const RestaurentDetailModel store = cart ? cart->restaurantDetail.get() : RestaurentDetailModel{};
    const bool autoBill = store.autoPrintBot.value_or(false);
    // The bill only joins the print queue here; a printer that is missing or off keeps the job
    // (and the staff see why), and the sale is closed all the same.
    // A card flow that printed its own receipt leaves no bill to print; the next order starts
    // without that mark.
    const bool receiptPrinted = isCardFlow && std::exchange(pc_.card.cardReceiptPrinted, false);
    if (autoBill && pc_.billPrint && !receiptPrinted) {
        try {
            const std::shared_ptr<payment::BillPrintPort> port = pc_.billPrint;
            const QString label = billPaymentLabel(paymentType, isCardFlow);
            payment::PrintOutcome printed;
            if (read) {
                // The bill from the rows the tender's transaction read (a pointer sharing the read).
                std::shared_ptr<const data::StoredBill> bill(read, &read->bill);
                auto printing = port->printBillAsRead(orderId, label, std::move(bill));
                printed = co_await std::move(printing);
            } else {
                auto printing = port->printBill(orderId, label);
                printed = co_await std::move(printing);
            }
            if (!printed.message.isEmpty())
                pc_.notice.show(printed.message);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("finalizeBillCleared.printBill"), ErrorSeverity::recoverable);
        }
    }
    const bool navigate = !isCardFlow && navigateToCashOut;
    // A bill cleared by cash, card or another payment type records its payment in the status log
    // (its undoing, when the order's settlement was undone), in the closing's transaction. A paid
    // order always records it, also when no line was added since the order screen opened.
    QString statusLog;
    if (paymentType == QLatin1String("Cash") || paymentType == QLatin1String("Card") || paymentType == QLatin1String("Other"))
        statusLog = cart && cart->isUndoSettlement.get() ? QStringLiteral("undoSettlement") : QStringLiteral("paymentProcess");
    // A card sale neither drains the other orders nor leads on from here: the card flow's closing
    // feedback does.
    if (isCardFlow) {
        co_await markOrderAsDelivered1(orderId, statusLog);
        co_return;
    }
    const bool closed = co_await markOrderAsDelivered(orderId, navigate, QStringLiteral("Delivered"), std::nullopt, statusLog);
    (void)closed;
}

QCoro::Task<> OrderSettlementService::sendPrePaidOrderToKitchen(QString orderId)
{
    try {
        auto loaded = co_await SettlementStore::loadOrder(orderId, pc_.subdivision());
        if (!loaded) {
            AppErrors::report(loaded.error().message, {}, QStringLiteral("finalizeBillCleared.prePaidKOT"),
                              ErrorSeverity::expected);
            co_return;
        }
        if (loaded->exists)
            co_await sendIfPrePaid(orderId, loaded->orderType);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("finalizeBillCleared.prePaidKOT"), ErrorSeverity::expected);
    }
}

QCoro::Task<> OrderSettlementService::sendIfPrePaid(QString orderId, QString orderType)
{
    try {
        MenuListController* menu = pc_.cart();
        if (!menu || !MenuListController::isPrePaidOrderType(orderType, menu->restaurantDetail.get()))
            co_return;
        co_await menu->orderActions().sendAfterPayment(orderId);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("finalizeBillCleared.prePaidKOT"), ErrorSeverity::expected);
    }
}

QCoro::Task<bool> OrderSettlementService::markOrderAsDelivered(QString orderId, bool navigateToCashOut, QString orderStatus,
                                                               std::optional<QString> cancelNote, QString statusLogAction,
                                                               bool unlessDeliveredLogged, std::optional<bool> notifyKdsOnDelete,
                                                               bool drainUpSyncQueue)
{
    (void)drainUpSyncQueue;
    const bool cancel = orderStatus != QLatin1String("Delivered");
    try {
        CloseRequest request;
        request.orderId = orderId;
        request.orderStatus = orderStatus;
        request.settledAtMs = Clock::instance().nowMs();
        request.tipAmount = pc_.tipAmount.get();
        const MenuListController* cart = pc_.cart();
        request.tipPercentage = cart ? cart->restaurantDetail.get().tipPercentage : std::nullopt;
        request.subdivision = pc_.subdivision();
        request.cancelNote = cancelNote;
        request.statusLogAction = statusLogAction;
        request.unlessDeliveredLogged = unlessDeliveredLogged;
        if (!statusLogAction.isEmpty() && cart)
            request.employeeUuid = cart->employeeUuid.get();
        auto closed = co_await SettlementStore::closeOrder(request);
        if (!closed) {
            AppErrors::report(closed.error().message, {}, QStringLiteral("markOrderAsDelivered"), ErrorSeverity::critical, true);
            co_return false;
        }
        if (!closed->closed) {
            pc_.notice.show(QStringLiteral("Order not found. maybe order already settled"));
            co_return false;
        }
        afterClosed(orderId, orderStatus, notifyKdsOnDelete.value_or(cancel));
        if (navigateToCashOut && orderStatus == QLatin1String("Delivered"))
            PostSettlementNavigator::leave(pc_, true);
        co_return true;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("markOrderAsDelivered"), ErrorSeverity::critical, true);
        co_return false;
    }
}

QCoro::Task<DbResult<bool>> OrderSettlementService::cancelOrder(QString orderId, std::optional<QString> cancelNote,
                                                                std::optional<QString> employeeUuid)
{
    CloseRequest request;
    request.orderId = orderId;
    request.orderStatus = QStringLiteral("CancelByPos");
    request.settledAtMs = Clock::instance().nowMs();
    request.tipAmount = 0.0;  // a cancelled order takes no tip (the payment screen's may be another order's)
    request.subdivision = pc_.subdivision();
    request.cancelNote = cancelNote;
    request.statusLogAction = QStringLiteral("orderDelete");
    request.employeeUuid = employeeUuid;
    auto closed = co_await SettlementStore::closeOrder(request);
    if (!closed)
        co_return closed.error();
    if (!closed->closed)
        co_return false;
    afterClosed(orderId, request.orderStatus, true);
    co_return true;
}

void OrderSettlementService::afterClosed(const QString& orderId, const QString& orderStatus, bool notifyKds)
{
    const bool cancel = orderStatus != QLatin1String("Delivered");
    // Changes other tills send never reopen it.
    upload_.finished(orderId, orderStatus);
    MenuListController* cart = pc_.cart();
    if (upload_.mayUpload()) {
        SettledUpload u;
        u.orderId = orderId;
        u.cancel = cancel;
        u.notifyKds = notifyKds;
        u.employeeUuid = cart ? cart->employeeUuid.get() : QString();
        u.subdivision = pc_.subdivision();
        u.kitchen = kitchenOf(cart);
        auto uploading = settledOrderUpload(upload_, std::move(u));  // detached: the caller goes on
        (void)uploading;
    } else if (cancel && notifyKds) {
        recordCancelNotSent(kitchenOf(cart), orderId, QStringLiteral("Till offline"));
    }
    upload_.refresh();
    upload_.changed(orderId);
}

QCoro::Task<> OrderSettlementService::markOrderAsDelivered1(QString orderId, QString statusLogAction, bool unlessDeliveredLogged)
{
    const bool closed = co_await markOrderAsDelivered(orderId, false, QStringLiteral("Delivered"), std::nullopt, statusLogAction,
                                                      unlessDeliveredLogged, false, false);
    (void)closed;
}

QCoro::Task<> OrderSettlementService::markOrderAsDelivered2(QString orderId)
{
    try {
        co_await data::OrderMergeRepository(DatabaseHelper::instance()).updateOrderTimestamps(orderId);
        if (upload_.mayUpload()) {
            auto uploading = uploadOpenThrough(upload_, orderId, false, true);  // not awaited
            (void)uploading;
        }
        upload_.refresh();
        upload_.changed(orderId);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("markOrderAsDelivered2"), ErrorSeverity::critical, true);
    }
}

QCoro::Task<bool> OrderSettlementService::healUnsettledPaidOrder(QString orderId)
{
    if (orderId.isEmpty() || !(pc_.remainingAmount.get() < 0.02))
        co_return false;
    auto loaded = co_await SettlementStore::loadOrder(orderId, pc_.subdivision());
    if (!loaded) {
        AppErrors::report(loaded.error().message, {}, QStringLiteral("OrderSettlementService.healUnsettledPaidOrder"),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    if (!(SettlementStore::paidOf(loaded->settlements) > 0) || !loaded->exists ||
        SettlementStore::isFinishedStatus(loaded->orderStatus) || loaded->paymentStatus == QLatin1String("Completed"))
        co_return false;
    pc_.remainingAmount.set(0.0);
    // The payment is in the status log (its undoing, when the settlement was undone), unless the
    // log already records the delivery.
    const MenuListController* cart = pc_.cart();
    const QString statusLog = cart && cart->isUndoSettlement.get() ? QStringLiteral("undoSettlement") : QStringLiteral("paymentProcess");
    co_await markOrderAsDelivered1(orderId, statusLog, true);
    co_return true;
}

void OrderSettlementService::announcePaymentLeft(bool isCardFlow)
{
    if (isCardFlow)
        return;
    pc_.notice.show(pc_.moneyText(pc_.remainingAmount.get()) + QStringLiteral(" payment left"));
    if (pc_.changeDue.get() > 0) {
        payment::PaymentState* pc = &pc_;
        PostSettlementNavigator::showCashChangeDialog(nullptr, pc_.moneyText(pc_.changeDue.get()), [pc] { pc->changeDue.set(0.0); });
    }
}

}  // namespace tabrune::settlement
