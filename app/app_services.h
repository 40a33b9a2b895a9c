#pragma once
// What the start order builds and owns for the life of the process, in the order it builds it.
//
// Each area that needs collaborators has a services struct of its own in its feature folder
// (references and owned objects, no global hooks); the start order makes the objects here, fills
// each area's struct from them, and hands the struct to the route that builds the area's screens.
// Nothing here is found by a getter: a screen or service receives what it uses when it is built.
//
// Members are added where their area is built, in start order, each with a line saying what it
// is for.

#include <memory>

namespace tabrune::card_terminal {
class AdyenTerminalClient;
class WindcavePaymentService;
}  // namespace tabrune::card_terminal

namespace tabrune::payment {
class PaymentController;
}

namespace tabrune {

struct AppServices {
    // The card terminal clients every card flow and recovery question goes through.
    std::unique_ptr<card_terminal::WindcavePaymentService> windcave;
    std::unique_ptr<card_terminal::AdyenTerminalClient> adyen;
    // The payment state and its settlement services, shared by the payment screens, the cart's
    // payment port, the order upload and the card recovery; built once, before the screens.
    std::unique_ptr<payment::PaymentController> payment;
};

}  // namespace tabrune
