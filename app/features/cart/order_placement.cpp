/*
 * Places the cart's open order in two stages. The first stamps its new lines and settles which
 * lines and moved-to orders the save concerns; the second takes the stamped order through the
 * kitchen, the upload and the payment state. The order id is read once and carried through both
 * stages, because another order may be opened during an await. After an await the cart may also be
 * gone, so its liveness token is checked before the cart is touched again.
 */
#include "features/cart/order_placement.h"

#include "core/database/database_helper.h"
#include "core/time/clock.h"
#include "data/repositories/cart_line_repository.h"
#include "features/cart/kitchen_send_rules.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_actions_service.h"

#include <QDebug>

namespace tabrune {

// A failure is returned only up to the read of the lines; from the kitchen stage on the result is
// "placed", and so it is when the cart goes away after the stamp was stored.
QCoro::Task<PlaceResult> OrderPlacement::place(QString undoSettlement)
{
    MenuListController& cart = cart_;
    const std::weak_ptr<int> alive = cart.liveness();
    const QString orderId = cart.orderId.get();

    // Every new line's punch time and the order's totals, in one transaction.
    data::PunchStamp stamp;
    stamp.now = Clock::instance().nowMs();
    stamp.requireOrder = true;
    // Only the exact text "true" keeps the stored totals; an empty text or anything else has them
    // stored again with the stamp.
    stamp.storeTotals = undoSettlement != QLatin1String("true");
    data::CartLineRepository lines(DatabaseHelper::instance());
    const DbResult<qint64> stamped = co_await lines.stampUnpunchedLines(orderId, stamp);
    if (!stamped)
        co_return PlaceResult{PlaceOutcome::failed, stamped.error()};
    if (alive.expired())
        co_return PlaceResult{};

    // With a kitchen run free to start, that run reads the order (and the cart shows it);
    // otherwise it is read here.
    RowMaps shown = cart.cartItems.get();
    // The read is skipped only when tickets print by themselves, the gate is open and a ticket
    // port is set. In that case the lines serve just for the empty check below; otherwise they are
    // read after the stamp, so the skipped-send log works from stored rows.
    if (!(kitchensend::autoKotOn(cart) && cart.kotGate.get() && cart.ports().kitchenTicket)) {
        const DbResult<cartport::CartSnapshot> read = co_await cart.fetchCartDataFor(orderId);
        if (!read)
            co_return PlaceResult{PlaceOutcome::failed, read.error()};
        if (alive.expired())
            co_return PlaceResult{};
        shown = read->lines;
    }
    // An order without lines has nothing for the kitchen nor the back office.
    if (shown.isEmpty())
        co_return PlaceResult{};

    // The set is taken and cleared before the next await, so an order added while the kitchen run
    // is under way stays for the next save. The placed order itself is dropped from the list: with
    // A open, a set of A and B leaves only B.
    QStringList movedTo = cart.movedToOrderIds.values();
    cart.movedToOrderIds.clear();
    movedTo.removeAll(orderId);
    if (!movedTo.isEmpty())
        qDebug().noquote() << "[MOVE_SYNC] Moved-to orders to sync: " + movedTo.join(QStringLiteral(", "));
    co_await sendStamped(orderId, std::move(movedTo), std::move(shown));
    co_return PlaceResult{};
}

QCoro::Task<> OrderPlacement::sendStamped(QString orderId, QStringList movedToOrderIds, RowMaps shown)
{
    MenuListController& cart = cart_;
    const std::weak_ptr<int> alive = cart.liveness();
    // The ports are held by shared pointers of this coroutine, so they stay valid across the
    // awaits even if the cart is destroyed meanwhile.
    const std::shared_ptr<cartport::PaymentPort> payment = cart.ports().payment;
    const std::shared_ptr<cartport::OrderSyncPort> sync = cart.ports().orderSync;
    if (kitchensend::autoKotOn(cart)) {
        co_await cart.orderActions().runKitchenSend(orderId, cartport::PrintAction::cartUpdateOrder,
                                                    cartport::KdsLogAction::cartPlaceOrder, movedToOrderIds);
    } else if (cart.kotGate.get()) {
        // Reached only with automatic tickets off and the gate open; with the gate closed as well,
        // nothing is sent or logged.
        kitchensend::recordNotSent(cart, cartport::KdsLogAction::cartPlaceOrder, cartport::KdsLogMessage::newItems, orderId,
                                   cartport::KdsLogReason::autoKotOff, kitchensend::unsentLines(shown));
    }
    if (alive.expired())
        co_return;
    // The upload comes after the kitchen run is awaited, so it can carry the marks that run leaves
    // on the lines.
    if (sync)
        co_await sync->markOrderAsDelivered(orderId);
    if (!payment || alive.expired())
        co_return;
    co_await payment->refreshRemainingAmount(orderId);
    if (alive.expired())
        co_return;
    // The cart shows the order as the kitchen run left it; an order no longer open is read.
    if (cart.orderId.get() == orderId) {
        // The lines come from the cart and not from `shown`, which was taken before the kitchen
        // run and may lack its marks.
        payment->setBill(orderId, cart.billTotal.get(), cart.cartTaxTotal.get(), cart.cartItems.get());
        co_return;
    }
    const DbResult<cartport::CartSnapshot> reloaded = co_await cart.fetchCartDataFor(orderId);
    if (reloaded && !alive.expired())
        payment->setBill(orderId, cart.billTotal.get(), reloaded->taxTotal, reloaded->lines);
}

}  // namespace tabrune
