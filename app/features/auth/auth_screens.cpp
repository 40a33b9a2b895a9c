#include "features/auth/auth_screens.h"

#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/auth/brand_code_screen.h"
#include "features/auth/device_screen.h"
#include "features/auth/login_screen.h"
#include "features/auth/splash_screen.h"

namespace tabrune {

void registerAuthScreens(AuthServices services)
{
    RouteRegistry::setFactory(routes::splash, [] { return new SplashScreen; });
    RouteRegistry::setFactory(routes::brandCode, [] { return new BrandCodeScreen(false); });
    RouteRegistry::setFactory(routes::brandCodeMobile, [] { return new BrandCodeScreen(true); });
    RouteRegistry::setFactory(routes::login, [services] { return new LoginScreen(false, services.exitApplication); });
    RouteRegistry::setFactory(routes::loginMobile,
                              [services] { return new LoginScreen(true, services.exitApplication); });
    RouteRegistry::setFactory(routes::deviceChoice, [] { return new DeviceScreen(false); });
    RouteRegistry::setFactory(routes::deviceChoiceMobile, [] { return new DeviceScreen(true); });
}

}  // namespace tabrune
