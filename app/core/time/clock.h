#pragma once
// The till's one source of time. Everything that stamps, waits or backs off asks the clock,
// so tests swap in a clock they move by hand and never sleep.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

namespace tabrune {

// A pending one-shot timer; destroying the handle cancels it.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual bool isActive() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since the epoch.
    virtual qint64 nowMs() const = 0;
    // Milliseconds of a clock that never jumps (for measuring durations).
    virtual qint64 monotonicMs() const = 0;
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

    // Calls `callback` once after `ms` milliseconds of this clock, on the thread that asked.
    [[nodiscard]] virtual std::unique_ptr<ClockTimer> startTimer(qint64 ms, std::function<void()> callback) = 0;

    // co_await Clock::instance().delay(500);
    QCoro::Task<> delay(qint64 ms);
    // The wait of a loop that belongs to `owner`: true once `ms` passed, false at once when the
    // owner is destroyed first, so the loop ends with it instead of staying suspended. A false
    // answer comes from within the owner's destructor: the caller returns without touching it.
    //   while (co_await Clock::instance().delayWhile(this, 5000)) { ... }
    QCoro::Task<bool> delayWhile(const QObject* owner, qint64 ms);

    // The clock in use: the system clock unless a test set another. Not owned.
    static Clock& instance();
    static void setInstance(Clock* clock);
};

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
    qint64 monotonicMs() const override;
    std::unique_ptr<ClockTimer> startTimer(qint64 ms, std::function<void()> callback) override;
};

// The till's source of randomness (back-off jitter, identifiers); swappable for tests.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double nextDouble();                 // in [0, 1)
    virtual quint32 nextBounded(quint32 bound);  // in [0, bound)

    static RandomSource& instance();
    static void setInstance(RandomSource* source);  // null: back to the system source
};

}  // namespace tabrune
