#pragma once
// The cart's payment port: what the order screens' pay action and the cart reloads need of the
// payment side. The start order sets it on the cart (`CartPorts::payment`).

#include "core/reactive/observable.h"
#include "features/menu/order_ports.h"
#include "features/payment/third_party_settle_service.h"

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

    // The payment screen reads the bill and the remaining amount from the stored order when it
    // opens: nothing is kept here.
    void setBill(QString orderId, double billTotal, double taxTotal, RowMaps lines) override;
    QCoro::Task<> refreshRemainingAmount(QString orderId) override;
    // Opens the payment screen for the order.
    void openPaymentScreen(QString orderId, QString undoSettlement) override;
    // An outside delivery provider's order: settled for its balance as an "Other" tender named
    // after the provider; true when it is fully paid.
    QCoro::Task<bool> settleThirdPartyOrder(QString orderId) override;
    void clearPayBusy() override;

private:
    Observable<bool>& orderButtonsBusy_;
    PaymentController& pc_;
    cashup::CashUpPaymentGate* gate_ = nullptr;
    ThirdPartySettleService thirdParty_;
};

}  // namespace tabrune::payment
