#include "features/payment/payment_controller.h"

namespace tabrune::payment {

PaymentController::PaymentController(std::shared_ptr<BillPrintPort> billPrint, settlement::Notice notice)
    : PaymentState(std::move(billPrint), std::move(notice))
{
}
PaymentController::~PaymentController() = default;

}  // namespace tabrune::payment
