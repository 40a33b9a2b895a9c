#pragma once
// The cart's order-sync port: stored totals, the kitchen display document, the upload of the
// open order and the outbox, over the till's payment state (the open payment's coupon and tip, the
// cancelling of an order). The entry hands it to the cart (`CartPorts.orderSync`).

#include "data/repositories/order_totals_repository.h"
#include "features/cart/order_ports.h"

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::order_sync {

class ClosedElsewhereNotes;

// The order's totals from its stored rows (data/repositories/order_totals_repository.h).
using data::recalcOrderTotals;

class CartOrderSync final : public cartport::OrderSyncPort {
public:
    // The "ORDER DELETED" tickets of cancelled orders go to `printQueue`, the start's print queue.
    CartOrderSync(payment::PaymentState& payments, ClosedElsewhereNotes& closedElsewhere, kitchen::PrintQueueManager& printQueue)
        : payments_(payments), closedElsewhere_(closedElsewhere), printQueue_(printQueue)
    {
    }

    QCoro::Task<DbStatus> updateTotal(QString orderId, double orderTotal) override;
    QCoro::Task<DbStatus> recalcAndPersistOrderTotals(QString orderId) override;
    DbStatus recalcOrderTotalsIn(SqliteConnection& connection, const QString& orderId) override;
    QCoro::Task<cartport::Json> kdsOrderJson(QString orderId) override;
    QCoro::Task<> markOrderAsDelivered(QString orderId) override;
    QCoro::Task<bool> blockIfClosedElsewhere(QString orderId) override;
    QCoro::Task<DbResult<bool>> cancelOrder(QString orderId, QString cancelNote, bool printDeletedKot,
                                            bool showToast) override;

private:
    payment::PaymentState& payments_;
    ClosedElsewhereNotes& closedElsewhere_;
    kitchen::PrintQueueManager& printQueue_;
};

}  // namespace tabrune::order_sync
