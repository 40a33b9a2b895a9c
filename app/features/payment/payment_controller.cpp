#include "features/payment/payment_controller.h"

namespace tabrune::payment {

PaymentController::PaymentController(card_terminal::TerminalClients terminals, std::shared_ptr<BillPrintPort> billPrint,
                                     settlement::Notice notice)
    : PaymentState(terminals, std::move(billPrint), std::move(notice))
{
}
PaymentController::~PaymentController() = default;

}  // namespace tabrune::payment
