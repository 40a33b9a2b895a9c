/*
 * Gives the payment state a concrete class for this feature, adding no fields or behaviour: the
 * constructor hands its arguments straight on to `PaymentState`.
 */
#include "features/payment/payment_controller.h"

namespace tabrune::payment {

// `printQueue` stays a plain pointer and may be null, its default.
PaymentController::PaymentController(card_terminal::TerminalClients terminals, std::shared_ptr<BillPrintPort> billPrint,
                                     settlement::Notice notice, std::function<MenuListController*()> cart,
                                     kitchen::PrintQueueManager* printQueue, settlement::QuickOrderMenu quickOrderMenu)
    : PaymentState(terminals, std::move(billPrint), std::move(notice), std::move(cart), printQueue, std::move(quickOrderMenu))
{
}
PaymentController::~PaymentController() = default;

}  // namespace tabrune::payment
