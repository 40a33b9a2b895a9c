#pragma once
// The cart controller built with `ports` and registered in place of any other, as the start
// order builds the till's (a controller's ports are given at its construction). What the
// replaced controller held goes with it: set a test's store values on the returned one.

#include "core/di/container.h"
#include "features/menu/menu_list_controller.h"

#include <memory>

namespace tabrune::test {

inline MenuListController& installCart(CartPorts ports = {})
{
    Container& container = Container::instance();
    container.remove<MenuListController>();
    return *container.put<MenuListController>(std::make_unique<MenuListController>(std::move(ports)));
}

}  // namespace tabrune::test
