// Pictures of the payment screen and its dialogs: the remainder with two tenders taken, a typed
// part payment, the cash dialog with its round-off, the change to hand back and the write-off
// confirmation of an account balance.
#include "gallery.h"

#include "features/cart/menu_list_controller.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/payment/cash_tender_dialog.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "features/settlement/post_settlement_navigator.h"
#include "support/installed_cart.h"

#include <QDateTime>

namespace tabrune::gallery {
namespace {

using payment::PaymentController;

// The payment controller the pictures' screens settle on (no bill printer).
PaymentController& galleryPayments()
{
    static card_terminal::WindcavePaymentService windcave;
    static card_terminal::AdyenTerminalClient adyen;
    static PaymentController controller({windcave, adyen}, nullptr, tabrune::settlement::Notice(), test::installedCartSource());
    return controller;
}

settlement::PaymentTenderLine tenderLine(qint64 seq, const QString& type, const QString& section, double amount, double cashOut)
{
    settlement::PaymentTenderLine line;
    line.seqId = seq;
    line.settlementType = type;
    line.label = type;
    line.settlementSection = section;
    line.amount = amount;
    line.cashOut = cashOut;
    line.paid = true;
    line.createdAt = QDateTime(QDate(2026, 3, 14), QTime(12, 30 + static_cast<int>(seq)));
    return line;
}

payment::PaymentScreen* showPayment(Stage& s, int section)
{
    MenuListController& menu = tabrune::test::cart();
    menu.currencySymbol.set(QStringLiteral("€"));
    menu.unitSubdivision.set(100);
    menu.tillDeviceType.set(QStringLiteral("Till"));
    auto* screen = new payment::PaymentScreen(galleryPayments(), QStringLiteral("gallery-order"), false, false);
    s.navigator->push(screen);
    PaymentController& pc = galleryPayments();
    pc.orderId.set(QStringLiteral("gallery-order"));
    pc.displayOrderNumber.set(QStringLiteral("Order #1042 · Table 7"));
    settlement::PaymentSummary summary;
    summary.orderId = QStringLiteral("gallery-order");
    summary.orderTotal = 62.34;
    summary.roundOff = -0.04;
    summary.totalPaid = 30.00;
    summary.balanceDue = 32.30;
    summary.lines = {tenderLine(1, QStringLiteral("Cash"), QStringLiteral("Partial"), 20.00, 5.00),
                     tenderLine(2, QStringLiteral("Card"), QStringLiteral("Partial"), 10.00, 0.0)};
    pc.paymentSummary.set(summary);
    pc.remainingAmount.set(32.30);
    pc.paymentIndex.set(section);
    if (section == payment::Section::partial) {
        pc.clearKeypad();
        for (int key : {1, 2, -1, 5})
            pc.calculations(key);
    }
    return screen;
}

TABRUNE_GALLERY("payment-screen", [](Stage& s) { showPayment(s, payment::Section::remainder); });
TABRUNE_GALLERY("payment-screen-partial", [](Stage& s) { showPayment(s, payment::Section::partial); });
TABRUNE_GALLERY("dialog-cash-tender", [](Stage& s) {
    payment::PaymentScreen* screen = showPayment(s, payment::Section::remainder);
    galleryPayments().remainingAmount.set(12.34);
    screen->showCashInOutDialog(QStringLiteral("Cash"), 12.34);
});
TABRUNE_GALLERY("dialog-card-cash-out", [](Stage& s) {
    payment::PaymentScreen* screen = showPayment(s, payment::Section::remainder);
    screen->showCashInOutDialog(QStringLiteral("Card"), 32.30);
});
TABRUNE_GALLERY("dialog-cash-change", [](Stage& s) {
    showPayment(s, payment::Section::remainder);
    settlement::PostSettlementNavigator::showCashChangeDialog(s.navigator->top(), galleryPayments().moneyText(7.70));
});
TABRUNE_GALLERY("dialog-payment-type", [](Stage& s) {
    payment::PaymentScreen* screen = showPayment(s, payment::Section::remainder);
    PaymentController& pc = galleryPayments();
    pc.paymentLabels.set({QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Customer account"),
                          QStringLiteral("Gift voucher"), QStringLiteral("Complimentary")});
    pc.selectedPaymentLabel = QStringLiteral("Gift voucher");
    screen->showPaymentTypeDialog(32.30);
});
TABRUNE_GALLERY("dialog-clear-balance", [](Stage& s) {
    tabrune::test::cart().currencySymbol.set(QStringLiteral("€"));
    payment::ClearBalanceDialog::open(s.screen, galleryPayments().moneyText(30.00), {});
});

}  // namespace
}  // namespace tabrune::gallery
