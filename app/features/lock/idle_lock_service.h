#pragma once
// The idle lock: a till left untouched for the restaurant's idle time returns to the employee
// sign-in screen, so the next person signs in with their own code.
//
// `IdleLockService` measures the time since the last counted activity and runs the lock hook
// when the time-out has passed. Long work that must not be interrupted runs inside a hold
// (`whileBusy`); while a hold exists the countdown pauses. A watchdog drops holds older than
// 15 minutes (a holder that forgot to release) and reports them.
//
// The service is armed when an employee signs in and disarmed when the sign-in screen opens,
// at logout and at a full reset. All of it runs on the UI thread; time comes from
// `Clock::instance()`, so tests move a ManualClock and never sleep.

#include "core/lifecycle/scoped_link.h"
#include "core/time/clock.h"
#include "domain/entities/venue/restaurent_detail_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tabrune {

class MenuListController;

// One pause of the idle countdown, named after the work that took it.
class IdleLockHold {
public:
    explicit IdleLockHold(QString tag);
    const QString& tag() const { return tag_; }
    qint64 ageMs() const;
    // "IdleLockHold(<tag>, <whole seconds of age>s)"
    QString toString() const;

private:
    QString tag_;
    qint64 createdMs_;  // monotonic
};

using IdleLockHoldPtr = std::shared_ptr<IdleLockHold>;

// Reads the idle time-out from the restaurant's settings.
class IdleLockConfig {
public:
    // The time-out in milliseconds set by `detail`, or none when the idle lock is off
    // ("deviceIdleDurationSeconds" missing or below 1).
    static std::optional<qint64> resolve(const records::venue::RestaurentDetailModel& detail);
    // `resolve` of the restaurant detail held by `cart` (none: no cart, no time-out).
    static std::optional<qint64> currentTimeout(const MenuListController* cart);
};

class IdleLockService {
public:
    // A hold older than this is dropped by the watchdog.
    static constexpr qint64 kHoldExpiryMs = 900'000;

    // The till has one, built once for the process by the start: the application-wide input
    // filter counts activity into it, the sign-in screens arm and disarm it and card terminal
    // work holds it. `timeoutSource`: where the time-out comes from (the start hands in its running
    // cart's `IdleLockConfig::currentTimeout`; none: never armed).
    explicit IdleLockService(std::function<std::optional<qint64>()> timeoutSource = {}) : timeoutSource(std::move(timeoutSource)) {}
    ~IdleLockService();
    IdleLockService(const IdleLockService&) = delete;
    IdleLockService& operator=(const IdleLockService&) = delete;

    // What runs when the lock fires (started, not awaited); the start builds the `Link` with it
    // and owns it. None: the service only disarms.
    struct LockAction {
        std::function<void()> lock;
    };
    using Link = ScopedLink<LockAction>;
    // Where the time-out comes from, asked afresh every time (milliseconds or none).
    std::function<std::optional<qint64>()> timeoutSource;

    void arm();
    // Stops the countdown and drops every hold; nothing fires until the next `arm`.
    void disarm();
    // Counts an activity: only resets the stopwatch, cheap enough for every input event.
    void noteActivity();
    IdleLockHoldPtr hold(const QString& tag);
    // Releasing a hold that is no longer held does nothing.
    void release(const IdleLockHoldPtr& hold);

    // Runs `action` inside a hold that exists exactly while it runs; a failure of the action
    // reaches the caller unchanged after the hold is released.
    template <class T>
    QCoro::Task<T> whileBusy(QString tag, std::function<QCoro::Task<T>()> action)
    {
        IdleLockHoldPtr h = hold(tag);
        std::exception_ptr failure;
        std::optional<T> value;
        try {
            auto running = action();
            value.emplace(co_await std::move(running));
        } catch (...) {
            failure = std::current_exception();
        }
        release(h);
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*value);
    }
    QCoro::Task<> whileBusyVoid(QString tag, std::function<QCoro::Task<>()> action);

    bool isArmed() const { return armed_; }
    int holdCount() const { return static_cast<int>(holds_.size()); }
    bool hasTimer() const { return timer_ != nullptr; }
    // Time since the last counted activity (0 while the stopwatch is stopped).
    qint64 idleMs() const;
    // Expires when the service goes (what counts into it from outside checks it first).
    std::weak_ptr<bool> lifetime() const { return alive_; }

private:
    void rearm();
    void onDeadline();
    void onHoldWatchdog();
    void fire();
    void resetStopwatch();
    qint64 untilOldestHoldExpires() const;

    bool armed_ = false;
    bool stopwatchRunning_ = false;
    qint64 lastActivityMs_ = 0;  // monotonic
    std::unique_ptr<ClockTimer> timer_;
    std::vector<IdleLockHoldPtr> holds_;  // insertion order
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Runs `action` inside a hold of `lock` named `tag`, or as it is when there is no lock.
template <class T>
QCoro::Task<T> whileIdleLockHeld(IdleLockService* lock, QString tag, std::function<QCoro::Task<T>()> action)
{
    if (lock)
        co_return co_await lock->whileBusy<T>(std::move(tag), std::move(action));
    co_return co_await action();
}

}  // namespace tabrune
