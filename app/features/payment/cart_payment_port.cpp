#include "features/payment/cart_payment_port.h"

#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "shared/ui/toasts.h"

namespace tabrune::payment {

void CartPaymentPort::setBill(QString orderId, double billTotal, double taxTotal, RowMaps lines)
{
    (void)orderId;
    (void)billTotal;
    (void)taxTotal;
    (void)lines;
}

QCoro::Task<> CartPaymentPort::refreshRemainingAmount(QString orderId)
{
    (void)orderId;
    co_return;
}

void CartPaymentPort::openPaymentScreen(QString orderId, QString undoSettlement)
{
    pc_.paymentIndex.set(Section::remainder);
    pc_.isPayTapRunning.set(false);
    payment::openPaymentScreen(pc_, orderId, undoSettlement, gate_);
}

QCoro::Task<bool> CartPaymentPort::settleThirdPartyOrder(QString orderId)
{
    (void)orderId;
    Utils::showToast(QStringLiteral("Payment is not available on this till yet"));
    co_return false;
}

void CartPaymentPort::clearPayBusy() { orderButtonsBusy_.set(false); }

}  // namespace tabrune::payment
