#pragma once
// The cart's order-sync port: stored totals, the kitchen display document, the upload of the
// open order and the outbox, over the till's payment state (the open payment's coupon and tip, the
// cancelling of an order). The entry hands it to the cart (`CartPorts.orderSync`).

#include "features/menu/order_ports.h"

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::order_sync {

// The order's totals from its stored rows, as the order row keeps them: subtotal and surcharge
// of the live lines, the live lines' tax, less coupon and account discounts.
DbStatus recalcOrderTotals(SqliteConnection& c, const QString& orderId);

class CartOrderSync final : public cartport::OrderSyncPort {
public:
    explicit CartOrderSync(payment::PaymentState& payments) : payments_(payments) {}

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
};

}  // namespace tabrune::order_sync
