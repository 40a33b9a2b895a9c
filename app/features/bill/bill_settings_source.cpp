#include "features/bill/bill_settings_source.h"

#include "core/di/container.h"
#include "features/auth/login_controller.h"
#include "features/menu/menu_list_controller.h"

namespace tabrune::bill {

BillSettings billSettingsFromControllers()
{
    BillSettings s;
    MenuListController& cart = MenuListController::shared();
    s.currencySymbol = cart.currencySymbol.get();
    s.unitSubdivision = cart.unitSubdivision.get();
    s.restaurant = cart.restaurantDetail.get();
    s.staff.signedInUuid = cart.employeeUuid.get();
    s.staff.signedInName = cart.employeeName.get();
    s.tableTitle = cart.tableTitle.get();
    // The staff list of the sign-in controller of now, found by type (see login_controller.h).
    if (auto* login = Container::instance().find<LoginController>())
        s.staff.employees = login->employees.get();
    return s;
}

}  // namespace tabrune::bill
