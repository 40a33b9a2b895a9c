#include "features/order_sync/cart_order_sync.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_totals_repository.h"
#include "features/kitchen_ticket/kds_order_json.h"
#include "features/cart/menu_list_controller.h"
#include "features/kitchen_ticket/kitchen_ticket_service.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/order_sync/order_json_builder.h"
#include "features/order_sync/order_sync_service.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/order_sync/stored_order_json.h"
#include "features/settlement/order_settlement_service.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/settlement_store.h"
#include "shared/ui/toasts.h"

#include <QDebug>

namespace tabrune::order_sync {

QCoro::Task<DbStatus> CartOrderSync::updateTotal(QString orderId, double orderTotal)
{
    // The tax total comes from the live lines' taxes, not from the total less the subtotal.
    auto job = [orderId, orderTotal](SqliteConnection& c) { return data::storeOrderTotal(c, orderId, orderTotal); };
    co_return co_await data::runTransaction(DatabaseHelper::instance(), job);
}

QCoro::Task<DbStatus> CartOrderSync::recalcAndPersistOrderTotals(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) { return data::recalcOrderTotals(c, orderId); };
    co_return co_await data::runTransaction(DatabaseHelper::instance(), job);
}

DbStatus CartOrderSync::recalcOrderTotalsIn(SqliteConnection& connection, const QString& orderId)
{
    return data::recalcOrderTotals(connection, orderId);
}

QCoro::Task<cartport::Json> CartOrderSync::kdsOrderJson(QString orderId)
{
    // The customers made here go up before the kitchen hears of the order.
    co_await OrderSyncService::pushPendingCustomers();
    // The open order's screens give the customer, the table and the restaurant.
    kitchen::KdsContext context;
    if (const MenuListController* cart = payments_.cart()) {
        context.restaurantUuid = cart->restaurantDetail.get().uuid.value_or(QString());
        context.customerName = cart->customerName.get();
        context.customerMobile = cart->mobileNumber.get();
        context.currentTableTitle = cart->tableTitle.get();
        context.isPrepaid = cart->isPrePaidOrder();
    }
    auto doc = co_await kitchen::kdsOrderJson(orderId, context);
    if (!doc)
        throw std::runtime_error(doc.error().message.toStdString());
    co_return doc->order;
}

QCoro::Task<> CartOrderSync::markOrderAsDelivered(QString orderId)
{
    // The open order as its screens hold it, uploaded now; the outbox takes it again on its next
    // cycle when the back office did not accept it.
    const bool accepted = co_await OrderOutbox::uploadOpenOrder(orderId, &payments_);
    (void)accepted;
    payments_.orderUpload.queue(orderId);
}

QCoro::Task<bool> CartOrderSync::blockIfClosedElsewhere(QString orderId)
{
    co_return co_await closedElsewhere_.blockIfClosedElsewhere(orderId);
}

QCoro::Task<DbResult<bool>> CartOrderSync::cancelOrder(QString orderId, QString cancelNote, bool printDeletedKot,
                                                       bool showToast)
{
    const QString note = cancelNote.trimmed();
    const QString employee = Session::instance().employeeUuid;
    // The kitchen's "ORDER DELETED" ticket is queued before the close, while the order's lines
    // are certainly still here (the upload removes them once the back office has the cancel).
    // An order already finished elsewhere gets none.
    if (printDeletedKot) {
        auto state = settlement::SettlementStore::loadOrder(orderId, payments_.subdivision());
        const DbResult<settlement::OrderPayState> loaded = co_await std::move(state);
        if (loaded && loaded->exists && !settlement::SettlementStore::isFinishedStatus(loaded->orderStatus)) {
            kitchen::KitchenTicketService tickets(DatabaseHelper::instance(), printQueue_, [payments = &payments_] { return payments->cart(); });
            auto print = tickets.printOrderDeletedTicket(orderId);
            const kitchen::KitchenTicketOutcome printed = co_await std::move(print);
            qDebug().noquote() << QStringLiteral("[ORDER-DELETE] ORDER DELETED KOT queued=%1").arg(printed.error.isEmpty() && printed.queued ? "true" : "false");
            if (!printed.error.isEmpty())
                AppErrors::report(printed.error, {}, QStringLiteral("OrderDeleteService.printDeletedKot"), ErrorSeverity::recoverable);
        }
    }
    settlement::OrderSettlementService settle(payments_, payments_.orderUpload);
    auto cancel = settle.cancelOrder(orderId, note.isEmpty() ? std::nullopt : std::optional<QString>(note),
                                     employee.isEmpty() ? std::nullopt : std::optional<QString>(employee));
    const DbResult<bool> cancelled = co_await std::move(cancel);
    const bool closed = cancelled && *cancelled;
    // The status-log entry is written in the close's own transaction: it stands exactly when the
    // order was closed.
    if (closed)
        qDebug().noquote() << QStringLiteral("[ORDER-DELETE] Audit log written (employeeUuid=%1)").arg(employee);
    qDebug().noquote() << QStringLiteral("[ORDER-DELETE] markOrderAsDelivered returned ok=%1").arg(closed ? "true" : "false");
    if (!closed) {
        AppErrors::report(cancelled ? QStringLiteral("No open order %1 to delete").arg(orderId) : cancelled.error().message, {},
                          QStringLiteral("OrderDeleteService.deleteOrder"), ErrorSeverity::recoverable);
        if (showToast) {
            // Closed meanwhile (another till settled or deleted it): staff hear why first.
            if (cancelled)
                Utils::showToast(QStringLiteral("Order not found. maybe order already settled"));
            Utils::showErrorToast(QStringLiteral("Failed to delete order. Please try again."));
        }
        co_return cancelled;
    }
    qDebug().noquote() << "[ORDER-FLOW] " + orderId + " cancelled (CancelByPos)";
    if (showToast) {
        // On a slave till whose master answers: whether the master relays to the back office
        // (the gate asks the master's road first); on any other till the direct road.
        const bool online = NetworkGate::allows();
        qDebug().noquote() << QStringLiteral("[ORDER-DELETE] SUCCESS \u2014 online=%1").arg(online ? "true" : "false");
        Utils::showToast(online ? QStringLiteral("Order deleted successfully")
                                : QStringLiteral("Order deleted. Will sync when online."));
    }
    co_return true;
}

}  // namespace tabrune::order_sync
