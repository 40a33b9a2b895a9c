#pragma once
// The settle-an-order screen's controller: the payment state (features/settlement/payment_state.h:
// the chosen section, the keypad entry, the amount still due, the payment summary, the change to
// hand back and the settlement services working on them). One per process; the payment screen,
// the settlement services and the order screens read and reset its fields.

#include "features/settlement/payment_state.h"

namespace tabrune::payment {

class PaymentController : public PaymentState {
public:
    PaymentController();
    ~PaymentController();

    static PaymentController& shared();
};

}  // namespace tabrune::payment
