#pragma once
// The cart's payment port: what the order screens' pay action and the cart reloads need of the
// payment side. The entry sets it on the cart (`CartPorts::payment`).

#include "features/menu/order_ports.h"

namespace tabrune::cashup {
class CashUpPaymentGate;
}

namespace tabrune::payment {

class CartPaymentPort final : public cartport::PaymentPort {
public:
    // `gate`: the payment screens it opens take payment only while a trading day is open.
    explicit CartPaymentPort(cashup::CashUpPaymentGate* gate) : gate_(gate) {}
    void setBill(QString orderId, double billTotal, double taxTotal, RowMaps lines) override;
    QCoro::Task<> refreshRemainingAmount(QString orderId) override;
    // Opens the payment screen for the order.
    void openPaymentScreen(QString orderId, QString undoSettlement) override;
    // Outside delivery providers' orders are settled with the "Other" tender, which joins later:
    // answers false (the order stays open).
    QCoro::Task<bool> settleThirdPartyOrder(QString orderId) override;
    void clearPayBusy() override;

private:
    cashup::CashUpPaymentGate* gate_ = nullptr;
};

}  // namespace tabrune::payment
