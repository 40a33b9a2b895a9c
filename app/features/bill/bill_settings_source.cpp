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
    s.staff.employees = LoginController::shared().employees.get();
    return s;
}

}  // namespace tabrune::bill
