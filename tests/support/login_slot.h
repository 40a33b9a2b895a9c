#pragma once
// The sign-in controller's slot of the test run, as the start builds one per start: the screens
// and services under test are handed it (or its controller of now), and tests set the staff
// list or the layout flag on that controller.

#include "features/auth/login_controller.h"
#include "support/installed_cart.h"

namespace tabrune::test {

inline LoginSlot& logins()
{
    static LoginSlot slot([]() -> MenuListController& { return cart(); });
    return slot;
}

}  // namespace tabrune::test
