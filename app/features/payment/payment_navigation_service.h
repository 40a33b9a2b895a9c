#pragma once
// The payment screen's "Account" tender leaves the usual tender road: it works out what of the
// order the account is to be charged for the screen's section and opens the accounts screen with
// it (through the dispatch's "Account" slot, which the accounts screens set).
//
//  - Split: the ticked shares together, and how many they are;
//  - Items: the ticked lines' units with their tax and surcharge less their discount, capped at
//    what is still due, with the lines and units;
//  - Partial: the typed amount;
//  - Remainder: all that is due, with the tax and surcharge of the order's lines summed for the
//    accounts screen's footer.
//
// Nothing left to charge takes the till home. The split shares and the lines leave the payment
// only once the charge is written (a cancelled charge changes nothing).

#include "features/settlement/payment_dispatch_service.h"

#include <QCoro/QCoroTask>

namespace tabrune::payment {

class PaymentState;

class PaymentNavigationService {
public:
    explicit PaymentNavigationService(PaymentState& controller) : pc_(controller) {}

    QCoro::Task<> navigateToVoucherScreen();
    // Opens the accounts screen to charge `args` (its amount, its section's shares or lines).
    QCoro::Task<> navigateToWelComeScreen(settlement::DispatchArgs args);

    static constexpr const char* kItemsTooMuch = "Items total bill cannot be greater Order total bill";
    static constexpr const char* kNoItems = "Items are not selected";
    static constexpr const char* kInvalidAmount = "Please enter valid amount";

private:
    PaymentState& pc_;
};

}  // namespace tabrune::payment
