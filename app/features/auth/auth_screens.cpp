#include "features/auth/auth_screens.h"

#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/auth/brand_code_screen.h"
#include "features/auth/device_screen.h"
#include "features/auth/login_screen.h"
#include "features/auth/splash_screen.h"

namespace tabrune {

void registerAuthScreens()
{
    RouteRegistry::setFactory(routes::splash, [] { return new SplashScreen; });
    RouteRegistry::setFactory(routes::brandCode, [] { return new BrandCodeScreen(false); });
    RouteRegistry::setFactory(routes::brandCodeMobile, [] { return new BrandCodeScreen(true); });
    RouteRegistry::setFactory(routes::login, [] { return new LoginScreen(false); });
    RouteRegistry::setFactory(routes::loginMobile, [] { return new LoginScreen(true); });
    RouteRegistry::setFactory(routes::deviceChoice, [] { return new DeviceScreen(false); });
    RouteRegistry::setFactory(routes::deviceChoiceMobile, [] { return new DeviceScreen(true); });
}

}  // namespace tabrune
