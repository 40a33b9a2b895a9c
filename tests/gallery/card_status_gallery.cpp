// Pictures of the Windcave/Adyen card flow's dialogs: the "Card Payment" status dialog while the
// terminal works, and the remaining balance after a part payment by card.
#include "gallery.h"

#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/payment/card_status_dialog.h"
#include "features/payment/payment_controller.h"
#include "support/installed_cart_source.h"

namespace tabrune::gallery {
namespace {

TABRUNE_GALLERY("dialog-card-status", [](Stage& s) {
    payment::CardStatusRequest request;
    request.gateway = QStringLiteral("WindCave");
    request.orderId = QStringLiteral("gallery-order");
    request.amountDue = 32.30;
    // Never started: nothing is sent and no timer runs.
    static std::shared_ptr<payment::CardStatusFlow> flow;
    static card_terminal::WindcavePaymentService windcave;
    static card_terminal::AdyenTerminalClient adyen;
    static payment::PaymentController payments({windcave, adyen}, nullptr, tabrune::settlement::Notice(), test::installedCartSource());
    flow = payment::CardStatusFlow::create(request, {}, payments.gateway);
    flow->statusText.set(QStringLiteral("PRESENT/INSERT CARD"));
    flow->detailText.set(QStringLiteral("AMOUNT $32.30"));
    flow->remainingSeconds.set(87);
    payment::CardStatusDialog::open(s.screen, flow);
});
TABRUNE_GALLERY("dialog-card-remaining", [](Stage& s) { payment::showRemainingBalanceDialog(s.screen, 18.40, QStringLiteral("$")); });

}  // namespace
}  // namespace tabrune::gallery
