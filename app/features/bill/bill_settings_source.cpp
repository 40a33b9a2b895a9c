/*
 * Copies the bill's settings out of the cart and sign-in controllers at the moment of the call, so
 * a ticket keeps the values it started with even if the till's state changes meanwhile.
 */
#include "features/bill/bill_settings_source.h"

#include "features/auth/login_controller.h"
#include "features/cart/menu_list_controller.h"

namespace tabrune::bill {

BillSettings billSettingsOf(const MenuListController& cart, const LoginController* login)
{
    BillSettings s;
    s.currencySymbol = cart.currencySymbol.get();
    s.unitSubdivision = cart.unitSubdivision.get();
    s.restaurant = cart.restaurantDetail.get();
    s.staff.signedInUuid = cart.employeeUuid.get();
    s.staff.signedInName = cart.employeeName.get();
    s.tableTitle = cart.tableTitle.get();
    // Without a sign-in controller the list stays empty, and uuids can be matched to the signed-in
    // employee alone.
    if (login)
        s.staff.employees = login->employees.get();
    return s;
}

BillSettings billSettingsFromControllers()
{
    const auto& settings = BillSettingsLink::current();
    return settings ? settings() : BillSettings();
}

}  // namespace tabrune::bill
