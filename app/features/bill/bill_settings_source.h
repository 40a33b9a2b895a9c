#pragma once
// The bill's settings as the running till holds them: currency, restaurant detail and the
// signed-in employee from the cart controller, the employee list from the sign-in controller.

#include "features/bill/bill_ticket_builder.h"

namespace tabrune::bill {

BillSettings billSettingsFromControllers();

}  // namespace tabrune::bill
