#pragma once
// The cart the payment state and the ticket services read, as the start hands them the running
// start's: here the one installed last (installed_cart.h). Declared without the controller, for
// the tests that only hand the source on.

#include <functional>

namespace tabrune {
class MenuListController;
}

namespace tabrune::test {

std::function<MenuListController*()> installedCartSource();

}  // namespace tabrune::test
