#include "features/settlement/order_settlement_service.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_actions_service.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/notice.h"
#include "features/settlement/post_settlement_navigator.h"
#include "features/settlement/settlement_store.h"

#include <utility>

namespace tabrune::settlement {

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
                                                               bool unlessDeliveredLogged)
{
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
        // The outbox uploads the finished order and removes its rows once the back office
        // accepted it; offline it waits there.
        upload_.queue(orderId);
        upload_.refresh();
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
    upload_.queue(orderId);
    upload_.refresh();
    co_return true;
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
    co_return co_await markOrderAsDelivered(orderId, false, QStringLiteral("Delivered"), std::nullopt, statusLog, true);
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
