#pragma once
// A clock that only moves when the test says so. Timers fire in due order during `advance`.

#include "core/time/clock.h"

#include <map>
#include <memory>

namespace tabrune::test {

class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000);
    ~ManualClock() override;

    qint64 nowMs() const override { return now_; }
    qint64 monotonicMs() const override
    {
        now_ += tick_;
        return now_ - start_;
    }
    std::unique_ptr<ClockTimer> startTimer(qint64 ms, std::function<void()> callback) override;

    // Moves time forward, firing every timer that falls due (events are processed between
    // firings so that resumed coroutines can arm further timers within the same advance).
    void advance(qint64 ms);
    void setNow(qint64 ms) { now_ = ms; }
    // Each read of the monotonic clock moves time on by `ms` (0: never), no timer firing: work
    // that times itself as it goes seems to take that long between its readings.
    void tickOnEachRead(qint64 ms) { tick_ = ms; }
    int pendingTimers() const;
    // Time of the next pending timer, or -1.
    qint64 nextDueMs() const;

    // Installs itself as Clock::instance() for its lifetime.
    void install();

private:
    struct Slot;
    qint64 start_;
    mutable qint64 now_;
    qint64 tick_ = 0;
    quint64 seq_ = 0;
    std::multimap<std::pair<qint64, quint64>, std::shared_ptr<Slot>> timers_;
    bool installed_ = false;
    friend class ManualTimer;
};

// A random source with fixed answers.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(double value = 0.5) : value_(value) {}
    double nextDouble() override { return value_; }
    quint32 nextBounded(quint32 bound) override { return static_cast<quint32>(value_ * bound); }
    void set(double v) { value_ = v; }

private:
    double value_;
};

}  // namespace tabrune::test
