#include "features/payment/cart_payment_port.h"

#include "core/navigation/navigator.h"
#include "features/accounts/voucher_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "features/settlement/remaining_amount_service.h"

namespace tabrune::payment {

CartPaymentPort::CartPaymentPort(Observable<bool>& orderButtonsBusy, PaymentController& payments, cashup::CashUpPaymentGate* gate)
    : CartPaymentPort(orderButtonsBusy, payments, GateSource([gate] { return gate; }))
{
}

CartPaymentPort::CartPaymentPort(Observable<bool>& orderButtonsBusy, PaymentController& payments, GateSource gate)
    : orderButtonsBusy_(orderButtonsBusy), pc_(payments), gate_(std::move(gate)), thirdParty_(payments)
{
}

void CartPaymentPort::setBill(QString orderId, double billTotal, double taxTotal, RowMaps lines)
{
    (void)orderId;
    pc_.paymentCartList.set(std::move(lines));
    accounts::VoucherController& accounts = pc_.accounts();
    accounts.itemTaxTotal.set(taxTotal);
    accounts.billTotal.set(billTotal);
}

QCoro::Task<> CartPaymentPort::refreshRemainingAmount(QString orderId)
{
    // The amount due from the stored order, less a discount the payment holds that the order
    // does not store yet. Reports its own failure; the pay tap goes on regardless.
    (void)co_await pc_.getRemainingAmount2(orderId);
}

void CartPaymentPort::openPaymentScreen(QString orderId, QString undoSettlement)
{
    // No coupon of an earlier visit is held: the screen reads the order's stored discount as it
    // opens.
    pc_.couponCode.clear();
    pc_.couponCodeUuid.set(QString());
    pc_.discountType.clear();
    pc_.couponTitle.set(QString());
    pc_.discountValue = 0.0;
    pc_.couponDiscountAmount.set(0.0);
    // The KOT button reprints when every line of the cart already went to the kitchen.
    if (const MenuListController* cart = pc_.cart())
        pc_.getReprintKotStatus(cart->cartItems.get());
    pc_.isReprintKot.refresh();
    if (!Navigator::instance())
        return;
    pc_.paymentIndex.set(Section::remainder);
    pc_.isPayTapRunning.set(false);
    payment::openPaymentScreen(pc_, orderId, undoSettlement, gate_ ? gate_() : nullptr);
}

QCoro::Task<bool> CartPaymentPort::settleThirdPartyOrder(QString orderId)
{
    const MenuListController* cart = pc_.cart();
    if (!cart)
        co_return false;
    // Built before the await: a braced temporary inside the await expression is not safe here.
    ThirdPartySettleService::Order order{orderId, cart->thirdPartyProviderName.get(), cart->billTotal.get()};
    const bool paid = co_await thirdParty_.settle(std::move(order));
    co_return paid;
}

void CartPaymentPort::clearPayBusy() { orderButtonsBusy_.set(false); }

void CartPaymentPort::clearDiscountAmount() { pc_.couponDiscountAmount.set(0.0); }

void CartPaymentPort::notePaidTotal(QString orderId, double totalPaid)
{
    (void)orderId;
    pc_.hasPayment.set(totalPaid > 0);
}

}  // namespace tabrune::payment
