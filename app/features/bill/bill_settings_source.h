#pragma once
// The bill's settings as the running till holds them: currency, restaurant detail and the
// signed-in employee from the cart controller, the employee list from the sign-in controller.
//
// The bills are printed from many places (the payment, the history, the account reprints, the
// back office's requests), each making its print service where the ticket is asked for; they
// all read the settings through one link, which the start makes once for the process with its
// running cart and its sign-in slot (a test links its own).

#include "core/lifecycle/scoped_link.h"
#include "features/bill/bill_ticket_builder.h"

#include <functional>

namespace tabrune {
class LoginController;
class MenuListController;
}  // namespace tabrune

namespace tabrune::bill {

// The settings of `cart` with the staff list of `login` (none: no staff list).
BillSettings billSettingsOf(const MenuListController& cart, const LoginController* login);

using BillSettingsLink = ScopedLink<std::function<BillSettings()>>;
// The settings of the newest live link (none linked: empty settings).
BillSettings billSettingsFromControllers();

}  // namespace tabrune::bill
