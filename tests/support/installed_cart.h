#pragma once
// The cart controller built with `ports` and registered in place of any other, as the start
// order builds the till's (a controller's ports are given at its construction). What the
// replaced controller held goes with it: set a test's store values on the returned one.

#include "core/di/container.h"
#include "features/cart/menu_list_controller.h"
#include "features/till_sync/till_sync_key.h"
#include "support/installed_cart_source.h"

#include <functional>
#include <memory>

namespace tabrune::test {

inline MenuListController& installCart(CartPorts ports = {})
{
    Container& container = Container::instance();
    container.remove<MenuListController>();
    return *container.put<MenuListController>(std::make_unique<MenuListController>(std::move(ports)));
}

// The cart of the test under way: the one installed last (a port-less one installed now when
// none is, as a test of one area or the screen gallery needs).
inline MenuListController& cart()
{
    return *Container::instance().findOrCreate<MenuListController>();
}

// The restaurant of the cart installed last, linked for the LAN key as the start links its cart's
// (made on first use, for the test run).
inline void linkKeyRestaurant()
{
    static const till_sync::TillSyncKey::RestaurantLink link([] {
        const auto& uuid = cart().restaurantDetail.get().uuid;
        return uuid ? *uuid : QString();
    });
}

}  // namespace tabrune::test
