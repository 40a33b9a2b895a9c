/*
 * Turns the session's stored sign-in state into a route name and swaps the navigator's stack for
 * that route's screen.
 */
#include "features/auth/start_routing.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "core/session/session.h"
#include "shared/widgets/plain_pages.h"

namespace tabrune::StartRouting {

QString firstScreen(const Session& session)
{
    return session.brandCodeSet ? routes::splash : routes::brandCode;
}

QString afterSplash(const Session& session)
{
    // The checks run in set-up order and the first unmet one decides: a logged-out till goes to
    // login even when it still has a device id.
    if (!session.loggedIn)
        return routes::login;
    if (session.serverDeviceId.isEmpty())
        return routes::deviceChoice;
    if (session.isDetailFound)
        return routes::welcome;
    return routes::firstSync;
}

QWidget* createScreen(const QString& route)
{
    if (QWidget* screen = RouteRegistry::create(route))
        return screen;
    return new RoutePlaceholderPage(route);
}

void replaceStackWith(const QString& route)
{
    // The screen is created inside the check, so without a navigator no widget is built that
    // nothing would own.
    if (Navigator* nav = Navigator::instance())
        nav->pushAndClear(createScreen(route), route);
}

void replaceStackWithLayout(const QString& tabletRoute, const QString& phoneRoute)
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    replaceStackWith(nav->layout() == LayoutKind::Tablet ? tabletRoute : phoneRoute);
}

}  // namespace tabrune::StartRouting
