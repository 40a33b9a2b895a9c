#include "core/time/clock.h"
#include "core/reactive/next_emission.h"


#include <QElapsedTimer>
#include <algorithm>
#include <coroutine>
#include <utility>
#include <limits>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

namespace tabrune {

namespace {
Clock* g_clock = nullptr;
RandomSource* g_random = nullptr;

class DelayWaiter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void fired();
};

class QtClockTimer final : public ClockTimer {
public:
    QtClockTimer(qint64 ms, std::function<void()> callback)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [cb = std::move(callback)] { cb(); });
        timer_.start(static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};
}  // namespace

QCoro::Task<> Clock::delay(qint64 ms)
{
    DelayWaiter waiter;
    bool fired = false;
    auto timer = startTimer(ms, [&waiter, &fired] {
        fired = true;
        Q_EMIT waiter.fired();
    });
    if (!fired)
        co_await nextEmission(&waiter, &DelayWaiter::fired);
}

namespace {
// The end of an owned wait: resumes the waiting coroutine directly from whatever ends the wait
// (the timer, or the owner's destructor), without a turn of the event loop, which may never
// come again when the program is closing.
class WaitEnd {
public:
    // What co_await sees: it refers to the end (the compiler may copy an awaited object).
    struct Awaiter {
        WaitEnd* end;
        bool await_ready() const noexcept { return end->ended_; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { end->waiting_ = waiting; }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }
    void end()
    {
        if (ended_)
            return;
        ended_ = true;
        if (auto waiting = std::exchange(waiting_, {}))
            waiting.resume();
    }

private:
    bool ended_ = false;
    std::coroutine_handle<> waiting_;
};
}  // namespace

QCoro::Task<bool> Clock::delayWhile(const QObject* owner, qint64 ms)
{
    if (!owner)
        co_return false;
    WaitEnd end;
    bool passed = false;
    // Both end with this frame: the timer is cancelled and the connection goes with its context.
    QObject context;
    QObject::connect(owner, &QObject::destroyed, &context, [&end] { end.end(); });
    auto timer = startTimer(ms, [&end, &passed] {
        passed = true;
        end.end();
    });
    co_await end.wait();
    co_return passed;
}

Clock& Clock::instance()
{
    static SystemClock system;
    return g_clock ? *g_clock : system;
}

void Clock::setInstance(Clock* clock) { g_clock = clock; }

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 SystemClock::monotonicMs() const
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

std::unique_ptr<ClockTimer> SystemClock::startTimer(qint64 ms, std::function<void()> callback)
{
    return std::make_unique<QtClockTimer>(ms, std::move(callback));
}

double RandomSource::nextDouble() { return QRandomGenerator::global()->generateDouble(); }

quint32 RandomSource::nextBounded(quint32 bound)
{
    return bound == 0 ? 0 : QRandomGenerator::global()->bounded(bound);
}

RandomSource& RandomSource::instance()
{
    static RandomSource system;
    return g_random ? *g_random : system;
}

void RandomSource::setInstance(RandomSource* source) { g_random = source; }

}  // namespace tabrune

#include "clock.moc"
