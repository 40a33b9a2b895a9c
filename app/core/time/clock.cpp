#include "core/time/clock.h"

#include <QCoro/QCoroSignal>

#include <QElapsedTimer>
#include <algorithm>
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
        co_await qCoro(&waiter, &DelayWaiter::fired);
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
