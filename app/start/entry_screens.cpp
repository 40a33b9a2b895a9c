#include "start/entry_screens.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "core/network/api_response.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dimen.h"
#include "shared/widgets/plain_pages.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tabrune {

namespace {

bool holdsStack(Navigator* nav)
{
    for (int i = 0; i < nav->count(); ++i)
        if (nav->widget(i)->property(kHoldsStackProperty).toBool())
            return true;
    return false;
}

}  // namespace

QWidget* createScreen(const QString& route)
{
    if (QWidget* screen = RouteRegistry::create(route))
        return screen;
    return new RoutePlaceholderPage(route);
}

QString otherLayoutRoute(const QString& route, LayoutKind layout)
{
    // The screens that come in a tablet and a phone form and hold nothing typed or running that
    // a fresh screen would lose: {tablet, phone}.
    static const std::pair<QString, QString> kTwins[] = {
        {routes::home, routes::homeMobile},
        {routes::welcome, routes::welcomeMobile},
    };
    for (const auto& [tablet, phone] : kTwins) {
        if (layout == LayoutKind::Phone && route == tablet)
            return phone;
        if (layout == LayoutKind::Tablet && route == phone)
            return tablet;
    }
    return {};
}

void followLayout(Navigator& navigator)
{
    // Outside the resize or the push that asks for it: the screen is replaced once those are done.
    const auto followLater = [nav = QPointer<Navigator>(&navigator)] {
        QTimer::singleShot(0, nav.data(), [nav] {
            if (!nav || !nav->top())
                return;
            const QString other = otherLayoutRoute(Navigator::routeOf(nav->top()), nav->layout());
            if (!other.isEmpty())
                nav->replaceTop(createScreen(other), other);
        });
    };
    QObject::connect(&navigator, &Navigator::layoutChanged, &navigator, [followLater](LayoutKind) { followLater(); });
    // A screen built for the other size shows again when the one above it closes (the home under
    // an order opened before the window was made handheld-sized).
    QObject::connect(&navigator, &Navigator::topChanged, &navigator, [followLater](QWidget*) { followLater(); });
}

// ---- screens helpers ----

void showToast(const QString& text) { showToast(text, 2500); }

void showToast(const QString& text, int shownMs)
{
    if (text == QLatin1String(ApiResponse::kOfflineMessage) || text == QLatin1String(ApiResponse::kSessionEndedMessage))
        return;
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    QWidget* window = nav->window();
    auto* toast = new QLabel(text, window);
    toast->setObjectName(QStringLiteral("toast"));
    toast->setWordWrap(true);
    toast->setAlignment(Qt::AlignCenter);
    toast->setStyleSheet(QStringLiteral("QLabel { background: #34A853; color: white; border-radius: 8px; "
                                        "padding: 12px 20px; font-size: 16px; }"));
    toast->setMaximumWidth(std::max(240, window->width() * 2 / 3));
    toast->adjustSize();
    toast->move((window->width() - toast->width()) / 2, window->height() - toast->height() - 48);
    toast->show();
    toast->raise();
    QTimer::singleShot(shownMs, toast, &QObject::deleteLater);
}

DialogRoute* openMenuUpdatePrompt(QWidget* context)
{
    // The standard dialog: "Sync" closes it with true; the close icon, a tap outside or the back
    // action close it without an answer.
    auto* text = new QLabel(QStringLiteral("A data update is available. Sync all devices to apply the latest changes, "
                                           "or do it later from Sync Devices."));
    text->setObjectName(QStringLiteral("syncDevicePromptText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-size: 15px; color: #212121;"));
    const QSize screen = Dimen::screenOf(context);
    AppDialogOptions options;
    // A third of the screen; on a phone as wide as the standard dialog may be there.
    options.maxWidth = std::max(screen.width() * 32 / 100, std::min(360, screen.width() - 40));
    options.actions << AppDialogAction::closeWith(QStringLiteral("Sync"), true);
    DialogRoute* route = AppDialog::open(text, context, QStringLiteral("Sync Device"), options);
    if (route)
        route->setObjectName(QStringLiteral("SyncDevicePrompt"));
    return route;
}

QCoro::Task<bool> askMenuUpdate()
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        co_return false;
    QPointer<DialogRoute> route = openMenuUpdatePrompt(nav);
    if (!route)
        co_return false;
    const DialogResult answer = co_await DialogRoute::answer(route);
    co_return answer && answer->toBool();
}

void replaceStackWhenFree(const QString& route)
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    static QPointer<QObject> waiting;
    static QString pendingRoute;
    pendingRoute = route;
    if (!holdsStack(nav)) {
        delete waiting.data();
        nav->pushAndClear(createScreen(route), route);
        return;
    }
    if (waiting)
        return;  // already waiting; the latest route is taken
    auto* watcher = new QObject(nav);
    waiting = watcher;
    auto fired = std::make_shared<bool>(false);
    QObject::connect(nav, &Navigator::topChanged, watcher, [nav, watcher, fired] {
        // The replacement below changes the top again: act once.
        if (*fired || holdsStack(nav))
            return;
        *fired = true;
        waiting = nullptr;
        watcher->deleteLater();
        nav->pushAndClear(createScreen(pendingRoute), pendingRoute);
    });
}

}  // namespace tabrune

