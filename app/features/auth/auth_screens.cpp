#include "features/auth/auth_screens.h"

#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/auth/brand_code_screen.h"
#include "features/auth/device_screen.h"
#include "features/auth/login_controller.h"
#include "features/auth/login_screen.h"
#include "features/auth/splash_screen.h"

namespace tabrune {

void registerAuthScreens(AuthServices services)
{
    LoginSlot* logins = services.logins;
    RouteRegistry::setFactory(routes::splash, [logins] { return new SplashScreen(logins->current()); });
    RouteRegistry::setFactory(routes::brandCode, [logins] { return new BrandCodeScreen(logins->current(), false); });
    RouteRegistry::setFactory(routes::brandCodeMobile, [logins] { return new BrandCodeScreen(logins->current(), true); });
    RouteRegistry::setFactory(routes::login, [logins, onExit = services.exitApplication] {
        return new LoginScreen(logins->current(), false, onExit);
    });
    RouteRegistry::setFactory(routes::loginMobile, [logins, onExit = services.exitApplication] {
        return new LoginScreen(logins->current(), true, onExit);
    });
    RouteRegistry::setFactory(routes::deviceChoice, [logins] { return new DeviceScreen(logins->current(), false); });
    RouteRegistry::setFactory(routes::deviceChoiceMobile, [logins] { return new DeviceScreen(logins->current(), true); });
}

}  // namespace tabrune
