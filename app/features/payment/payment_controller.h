#pragma once
// The settle-an-order screen's controller: the payment state (features/settlement/payment_state.h:
// the chosen section, the keypad entry, the amount still due, the payment summary, the change to
// hand back and the settlement services working on them). The start builds one and hands it to the
// payment screens, the cart's payment port, the order upload and the card recovery; they read and
// reset its fields.

#include "features/settlement/payment_state.h"

namespace tabrune::payment {

class PaymentController : public PaymentState {
public:
    PaymentController(card_terminal::TerminalClients terminals, std::shared_ptr<BillPrintPort> billPrint,
                      settlement::Notice notice = settlement::Notice(), std::function<MenuListController*()> cart = {},
                      kitchen::PrintQueueManager* printQueue = nullptr, settlement::QuickOrderMenu quickOrderMenu = {});
    ~PaymentController();
};

}  // namespace tabrune::payment
