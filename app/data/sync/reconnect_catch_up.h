#pragma once
// Asks for a full order catch-up when the till comes back after 30 minutes or more without
// the back office. It follows one observable route flag (true: this till may talk to the back
// office now) and keeps the moment the route was lost in the preference
// "reconnect_offline_since" (milliseconds since the epoch).

#include "core/reactive/observable.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace tabrune {

class RealtimeEventService;

class ReconnectCatchUp {
public:
    static constexpr const char* kOfflineSinceKey = "reconnect_offline_since";
    static constexpr qint64 kCatchUpAfterMs = 30 * 60 * 1000;
    static constexpr qint64 kRetryMs = 5000;
    static constexpr int kTries = 12;

    // Starts once for the process; later calls do nothing. The catch-up is queued on `events`
    // (the till's realtime events, which the start builds once).
    static void start(Observable<bool>& route, RealtimeEventService& events);
    static bool started();
    static int startCount();  // how many times start actually started (0 or 1)

    // Tests: back to not started.
    static void resetForTests();

private:
    static void routeLost();
    static QCoro::Task<> routeBack();
    static QCoro::Task<> runWhenReady(qint64 spanMs, int triesLeft);
    static void clear();
};

}  // namespace tabrune
