#include "features/payment/payment_controller.h"

namespace tabrune::payment {

PaymentController::PaymentController(std::shared_ptr<BillPrintPort> billPrint) : PaymentState(std::move(billPrint)) {}
PaymentController::~PaymentController() = default;

}  // namespace tabrune::payment
