/*
 * Turns changes of the route flag into at most one full order catch-up per long absence. start
 * listens to the flag and sends each change to routeLost, which stores the moment of loss, or to
 * routeBack, which measures the span since then. A span of 30 minutes or more goes on to
 * runWhenReady, which waits for a navigation context before it queues the work; a shorter one only
 * clears the stored moment. Because that moment lives in the preferences, an absence that spans a
 * restart is still measured from its beginning.
 */
#include "data/sync/reconnect_catch_up.h"

#include "core/navigation/navigator.h"
#include "core/time/clock.h"
#include "data/sync/realtime_event_service.h"
#include "core/settings/shared_pref.h"

#include <QLoggingCategory>
#include <QSettings>

#include <memory>

namespace tabrune {

Q_LOGGING_CATEGORY(lcReconnect, "tabrune.reconnect", QtWarningMsg)

namespace {
struct State {
    bool started = false;
    int startCount = 0;
    bool routeSeen = false;
    qint64 startMs = 0;
    Observable<bool>* route = nullptr;
    RealtimeEventService* events = nullptr;
    std::unique_ptr<QObject> subscription;
};
State& state()
{
    static State s;
    return s;
}

std::optional<qint64> offlineSince()
{
    QSettings* prefs = SharedPref::preferences();
    if (!prefs || !prefs->contains(QLatin1String(ReconnectCatchUp::kOfflineSinceKey)))
        return std::nullopt;
    bool ok = false;
    const qint64 ms = prefs->value(QLatin1String(ReconnectCatchUp::kOfflineSinceKey)).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ms;
}

// A linked hook decides alone when there is one; the navigator is asked only without it.
bool hasNavigationContext()
{
    auto& hook = RealtimeEventService::Link::current().hasNavigationContext;
    return hook ? hook() : Navigator::instance() != nullptr;
}
}  // namespace

void ReconnectCatchUp::start(Observable<bool>& route, RealtimeEventService& events)
{
    auto& s = state();
    if (s.started)
        return;
    s.started = true;
    ++s.startCount;
    s.startMs = Clock::instance().nowMs();
    s.route = &route;
    s.events = &events;
    s.subscription = std::make_unique<QObject>();
    route.listen(s.subscription.get(), [](bool canSync) {
        if (canSync)
            routeBack();
        else
            routeLost();
    });
    // A route already up at the start counts as a return, so a loss stored by an earlier run is
    // judged at once.
    if (route.get())
        routeBack();
}

bool ReconnectCatchUp::started() { return state().started; }
int ReconnectCatchUp::startCount() { return state().startCount; }

// Clears the process state only; a stored moment of loss stays in the preferences.
void ReconnectCatchUp::resetForTests()
{
    auto& s = state();
    s.subscription.reset();
    s = State{};
}

void ReconnectCatchUp::routeLost()
{
    // Before the first return nothing is stored, since routeBack then counts from startMs.
    if (!state().routeSeen)
        return;
    QSettings* prefs = SharedPref::preferences();
    if (!prefs || prefs->contains(QLatin1String(kOfflineSinceKey)))
        return;  // the first loss counts
    prefs->setValue(QLatin1String(kOfflineSinceKey), Clock::instance().nowMs());
    prefs->sync();
}

QCoro::Task<> ReconnectCatchUp::routeBack()
{
    auto& s = state();
    const bool first = !s.routeSeen;
    s.routeSeen = true;
    std::optional<qint64> since = offlineSince();
    if (!since && first)
        since = s.startMs;  // a till that started without the back office was offline since its start
    if (!since)
        co_return;
    // A clock set back can make the span negative; it then counts as short.
    const qint64 span = Clock::instance().nowMs() - *since;
    if (span >= kCatchUpAfterMs)
        co_await runWhenReady(span, kTries);
    else
        clear();
}

QCoro::Task<> ReconnectCatchUp::runWhenReady(qint64 spanMs, int triesLeft)
{
    for (;;) {
        auto& s = state();
        if (!s.route || !s.route->get())
            co_return;  // the next return of the route decides again
        // With 12 tries and 5 seconds between them, the context is checked up to 13 times over
        // about a minute.
        if (hasNavigationContext()) {
            // Cleared before queueing, so the next loss stores a new moment.
            clear();
            const QString minutes = QString::number(spanMs / 60000);
            qCDebug(lcReconnect).noquote() << "[RECONNECT] back after " + minutes +
                                                  " min without the server — full order catch-up";
            if (s.events)
                s.events->enqueueFullOrderCatchUp(QStringLiteral("back after ") + minutes + QStringLiteral(" min"));
            co_return;
        }
        if (triesLeft <= 0)
            co_return;
        --triesLeft;
        // The retries belong to the started watch: they end with it.
        auto wait = Clock::instance().delayWhile(s.subscription.get(), kRetryMs);
        if (!co_await std::move(wait))
            co_return;
    }
}

void ReconnectCatchUp::clear()
{
    if (QSettings* prefs = SharedPref::preferences()) {
        prefs->remove(QLatin1String(kOfflineSinceKey));
        prefs->sync();
    }
}

}  // namespace tabrune
