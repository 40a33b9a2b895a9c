#pragma once
// The cart's payment port: what the order screens' pay action and the cart reloads need of the
// payment side. The start order sets it on the cart (`CartPorts::payment`).

#include "core/reactive/observable.h"
#include "features/cart/order_ports.h"
#include "features/payment/third_party_settle_service.h"

#include <functional>

namespace tabrune::cashup {
class CashUpPaymentGate;
}

namespace tabrune::payment {

class PaymentController;

class CartPaymentPort final : public cartport::PaymentPort {
public:
    // `orderButtonsBusy`: the busy flag of the order screen's buttons, which `clearPayBusy` clears;
    // `payments`: the till's payment controller the payment screen opens on; `gate`: the payment
    // screens it opens take payment only while a trading day is open (none: no gate).
    CartPaymentPort(Observable<bool>& orderButtonsBusy, PaymentController& payments, cashup::CashUpPaymentGate* gate = nullptr);
    // The gate read when a payment screen opens: the cash-up that builds the gate reads the
    // cart's store values, so the start builds the cart (with this port) before the gate.
    using GateSource = std::function<cashup::CashUpPaymentGate*()>;
    CartPaymentPort(Observable<bool>& orderButtonsBusy, PaymentController& payments, GateSource gate);

    // The bill the pay action fixed: the order's lines as the payment starts from them, and the
    // order's tax and bill total for a charge to a customer account.
    void setBill(QString orderId, double billTotal, double taxTotal, RowMaps lines) override;
    // The amount still due on the order, read again from its stored rows (with the summary).
    QCoro::Task<> refreshRemainingAmount(QString orderId) override;
    // Opens the payment screen for the order.
    void openPaymentScreen(QString orderId, QString undoSettlement) override;
    void clearDiscountAmount() override;
    // An outside delivery provider's order: settled for its balance as an "Other" tender named
    // after the provider; true when it is fully paid.
    QCoro::Task<bool> settleThirdPartyOrder(QString orderId) override;
    void clearPayBusy() override;
    // The payment state's "has payment": whether the order's settlements add up to more than 0.
    void notePaidTotal(QString orderId, double totalPaid) override;

private:
    Observable<bool>& orderButtonsBusy_;
    PaymentController& pc_;
    GateSource gate_;
    ThirdPartySettleService thirdParty_;
};

}  // namespace tabrune::payment
