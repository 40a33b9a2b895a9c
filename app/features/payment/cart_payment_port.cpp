#include "features/payment/cart_payment_port.h"

#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "features/settlement/remaining_amount_service.h"

namespace tabrune::payment {

void CartPaymentPort::setBill(QString orderId, double billTotal, double taxTotal, RowMaps lines)
{
    // The payment screen reads the bill from the stored lines when it opens; nothing is kept
    // only in memory here.
    (void)orderId;
    (void)billTotal;
    (void)taxTotal;
    (void)lines;
}

QCoro::Task<> CartPaymentPort::refreshRemainingAmount(QString orderId)
{
    PaymentController& pc = PaymentController::shared();
    pc.orderId.set(orderId);
    auto loaded = pc.remaining().getRemainingAmount(orderId);
    const bool ok = co_await std::move(loaded);
    (void)ok;
}

void CartPaymentPort::openPaymentScreen(QString orderId, QString undoSettlement)
{
    PaymentController& pc = PaymentController::shared();
    pc.paymentIndex.set(Section::remainder);
    pc.isPayTapRunning.set(false);
    payment::openPaymentScreen(orderId, undoSettlement, gate_);
}

QCoro::Task<bool> CartPaymentPort::settleThirdPartyOrder(QString orderId)
{
    (void)orderId;
    co_return false;
}

void CartPaymentPort::clearPayBusy() { PaymentController::shared().isPayTapRunning.set(false); }

}  // namespace tabrune::payment
