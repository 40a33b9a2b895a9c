#include "features/payment/payment_controller.h"

namespace tabrune::payment {

PaymentController::PaymentController() = default;
PaymentController::~PaymentController() = default;

PaymentController& PaymentController::shared()
{
    static PaymentController controller;
    return controller;
}

}  // namespace tabrune::payment
