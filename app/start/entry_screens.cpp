#include "start/entry_screens.h"
#include "core/reactive/next_emission.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "core/network/api_response.h"
#include "shared/widgets/plain_pages.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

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

// How a prompt was closed, announced by a signal without arguments.
class PromptOutcome : public QObject {
    Q_OBJECT
public:
    bool done = false;
    bool accepted = false;
    void finish(bool wasAccepted)
    {
        done = true;
        accepted = wasAccepted;
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

QCoro::Task<bool> askMenuUpdate()
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        co_return false;
    QPointer<QDialog> dialog = new QDialog(nav->window());
    dialog->setObjectName(QStringLiteral("SyncDevicePrompt"));
    dialog->setWindowTitle(QStringLiteral("Sync Device"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Sync Device"), dialog);
    QFont big = title->font();
    big.setPointSize(18);
    big.setBold(true);
    title->setFont(big);
    auto* text = new QLabel(QStringLiteral("A data update is available. Sync all devices to apply the latest changes, "
                                           "or do it later from Sync Devices."),
                            dialog);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    QFont body = text->font();
    body.setPointSize(14);
    text->setFont(body);
    auto* sync = new QPushButton(QStringLiteral("Sync"), dialog);
    sync->setObjectName(QStringLiteral("syncNow"));
    sync->setMinimumSize(140, 48);
    sync->setFont(body);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(sync, 0, Qt::AlignCenter);
    const QScreen* screen = nav->screen();
    const int screenWidth = screen ? screen->size().width() : nav->window()->width();
    dialog->setMaximumWidth(std::max(320, screenWidth * 32 / 100));
    QObject::connect(sync, &QPushButton::clicked, dialog, &QDialog::accept);
    auto outcome = std::make_shared<PromptOutcome>();
    QObject::connect(dialog.data(), &QDialog::finished, outcome.get(), [outcome](int result) {
        outcome->finish(result == QDialog::Accepted);
    });
    dialog->open();
    if (!outcome->done)
        co_await nextEmission(outcome.get(), &PromptOutcome::finished);
    co_return outcome->accepted;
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

#include "entry_screens.moc"
