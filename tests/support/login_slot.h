#pragma once
// The sign-in controller's slot of the test run, as the start builds one per start: the screens
// and services under test are handed it (or its controller of now), and tests set the staff
// list or the layout flag on that controller.

#include "features/access/drawer_access.h"
#include "features/auth/login_controller.h"
#include "support/installed_cart.h"

#include <memory>

namespace tabrune::test {

inline LoginSlot& logins()
{
    // The cart the controller of now was made on: once it is gone (a test installed another, or
    // emptied the container), the next start's controller is made on the cart of now.
    static std::weak_ptr<int> madeOn;
    static LoginSlot slot([]() -> MenuListController& {
        MenuListController& now = cart();
        madeOn = now.liveness();
        return now;
    });
    // The drawer rights read its staff list, as the start links its slot (a test may link its own).
    static DrawerAccess::Link drawerAccess(&slot);
    if (madeOn.expired())
        slot.renew();
    return slot;
}

}  // namespace tabrune::test
