/*
 * One timer serves two purposes here, and rearm() is the only place that chooses: with no holds it
 * is the idle countdown, with holds it is the watchdog for the oldest of them. Activity just moves
 * the start of the stopwatch and leaves the timer alone, so onDeadline() measures again when it
 * wakes and goes back to waiting if input came meanwhile. The time-out is asked for again at
 * arm(), rearm() and onDeadline(), and losing it disarms the service. Locking ends in fire(),
 * which disarms before it calls the hook.
 */
#include "features/lock/idle_lock_service.h"

#include "core/errors/app_errors.h"
#include "features/cart/menu_list_controller.h"

#include <QDebug>

#include <algorithm>
#include <stdexcept>

namespace tabrune {

namespace {
qint64 monotonicNow() { return Clock::instance().monotonicMs(); }
qint64 wholeSeconds(qint64 ms) { return ms / 1000; }

// Ten years: a setting beyond it means "never" in practice and keeps the arithmetic in range.
constexpr qint64 kLongestTimeoutSeconds = 10LL * 366 * 24 * 3600;
}  // namespace

// ---- IdleLockHold ----

IdleLockHold::IdleLockHold(QString tag) : tag_(std::move(tag)), createdMs_(monotonicNow()) {}

qint64 IdleLockHold::ageMs() const { return std::max<qint64>(0, monotonicNow() - createdMs_); }

QString IdleLockHold::toString() const
{
    return QStringLiteral("IdleLockHold(%1, %2s)").arg(tag_).arg(wholeSeconds(ageMs()));
}

// ---- IdleLockConfig ----

std::optional<qint64> IdleLockConfig::resolve(const records::venue::RestaurentDetailModel& detail)
{
    const auto& seconds = detail.deviceIdleDurationSeconds;
    if (!seconds || *seconds < 1)
        return std::nullopt;
    // The cap comes before the multiplication, so a huge setting cannot overflow; 300 seconds
    // gives 300000 ms.
    return std::min(*seconds, kLongestTimeoutSeconds) * 1000;
}

std::optional<qint64> IdleLockConfig::currentTimeout(const MenuListController* cart)
{
    return cart ? resolve(cart->restaurantDetail.get()) : std::nullopt;
}

// ---- IdleLockService ----

IdleLockService::~IdleLockService() = default;

qint64 IdleLockService::idleMs() const
{
    return stopwatchRunning_ ? std::max<qint64>(0, monotonicNow() - lastActivityMs_) : 0;
}

void IdleLockService::resetStopwatch() { lastActivityMs_ = monotonicNow(); }

void IdleLockService::arm()
{
    const std::optional<qint64> timeout = timeoutSource ? timeoutSource() : std::nullopt;
    if (!timeout) {
        // Without a time-out an armed service stops and loses its holds; one that was not armed
        // keeps the holds it has.
        if (armed_)
            disarm();
        return;
    }
    armed_ = true;
    stopwatchRunning_ = true;
    // This must come before rearm(), which takes the wait from idleMs(). Arming an armed service
    // therefore restarts the full countdown.
    resetStopwatch();
    qDebug().noquote() << QStringLiteral("🔒 idle lock armed — %1s").arg(wholeSeconds(*timeout));
    rearm();
}

void IdleLockService::disarm()
{
    // Holds can exist while the service is not armed, because hold() does not ask, so they are
    // checked here as well.
    if (!armed_ && !timer_ && holds_.empty())
        return;
    armed_ = false;
    timer_.reset();
    stopwatchRunning_ = false;
    holds_.clear();
}

void IdleLockService::noteActivity()
{
    if (armed_)
        resetStopwatch();
}

IdleLockHoldPtr IdleLockService::hold(const QString& tag)
{
    auto created = std::make_shared<IdleLockHold>(tag);
    holds_.push_back(created);
    qDebug().noquote() << QStringLiteral("🔒 idle lock held — %1 (%2 active)").arg(tag).arg(holds_.size());
    // Replaces the idle countdown by the watchdog; when not armed, no timer starts and the hold is
    // merely recorded.
    rearm();
    return created;
}

void IdleLockService::release(const IdleLockHoldPtr& hold)
{
    const auto it = std::find(holds_.begin(), holds_.end(), hold);
    // A holder may release late: after a disarm or the watchdog its hold is gone from the list,
    // and nothing changes.
    if (!hold || it == holds_.end())
        return;
    holds_.erase(it);
    qDebug().noquote() << QStringLiteral("🔒 idle lock released — %1 (%2s, %3 still active)")
                              .arg(hold->tag())
                              .arg(wholeSeconds(hold->ageMs()))
                              .arg(holds_.size());
    // The time spent under holds does not count as idle: the last release starts a full time-out.
    if (holds_.empty())
        resetStopwatch();
    rearm();
}

QCoro::Task<> IdleLockService::whileBusyVoid(QString tag, std::function<QCoro::Task<>()> action)
{
    // The tag and action are taken by value, so they live in the coroutine's frame while it is
    // suspended.
    IdleLockHoldPtr h = hold(tag);
    std::exception_ptr failure;
    try {
        auto running = action();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    release(h);
    if (failure)
        std::rethrow_exception(failure);
}

qint64 IdleLockService::untilOldestHoldExpires() const
{
    qint64 oldest = 0;
    for (const auto& h : holds_)
        oldest = std::max(oldest, h->ageMs());
    // Holds aged 200 s and 500 s leave 900000 - 500000 = 400000 ms; an overdue one gives 0.
    return std::max<qint64>(0, kHoldExpiryMs - oldest);
}

void IdleLockService::rearm()
{
    // Dropping the old timer first means that no return below leaves an outdated one pending.
    timer_.reset();
    if (!armed_)
        return;
    const std::optional<qint64> timeout = timeoutSource ? timeoutSource() : std::nullopt;
    if (!timeout) {
        disarm();
        return;
    }
    if (holds_.empty()) {
        // With a time-out of 300000 ms and 120000 ms idle the wait is 180000 ms; a setting
        // shortened below the idle time gives 0.
        const qint64 wait = std::max<qint64>(0, *timeout - idleMs());
        timer_ = Clock::instance().startTimer(wait, [this] { onDeadline(); });
    } else {
        timer_ = Clock::instance().startTimer(untilOldestHoldExpires(), [this] { onHoldWatchdog(); });
    }
}

void IdleLockService::onDeadline()
{
    if (!armed_)
        return;
    if (!holds_.empty()) {
        rearm();
        return;
    }
    const std::optional<qint64> timeout = timeoutSource ? timeoutSource() : std::nullopt;
    if (!timeout) {
        disarm();
        return;
    }
    // With a 60 s time-out and a touch at 50 s, the timer wakes at 60 s, finds 10 s idle and waits
    // another 50 s.
    if (idleMs() < *timeout) {
        rearm();
        return;
    }
    fire();
}

void IdleLockService::fire()
{
    // Read before disarm(), which stops the stopwatch and makes idleMs() return 0.
    const qint64 idle = idleMs();
    disarm();
    qDebug().noquote() << QStringLiteral("🔒 idle lock fired after %1s — locking").arg(wholeSeconds(idle));
    // A copy, so the function stays alive while it runs even if the link changes meanwhile.
    const std::function<void()> lock = Link::current().lock;
    if (!lock)
        return;
    try {
        lock();
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("IdleLockService.onLock"), ErrorSeverity::recoverable);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), {}, QStringLiteral("IdleLockService.onLock"),
                          ErrorSeverity::recoverable);
    }
}

void IdleLockService::onHoldWatchdog()
{
    // The expired holds are gathered first because erasing from holds_ during the loop would
    // invalidate its iterators.
    std::vector<IdleLockHoldPtr> expired;
    for (const auto& h : holds_)
        if (h->ageMs() >= kHoldExpiryMs)
            expired.push_back(h);
    for (const auto& h : expired) {
        holds_.erase(std::find(holds_.begin(), holds_.end(), h));
        const qint64 age = wholeSeconds(h->ageMs());
        qDebug().noquote() << QStringLiteral("🔒 idle lock hold expired after %1s — %2 was never released")
                                  .arg(age)
                                  .arg(h->tag());
        // This error is built for the report and not thrown; the remaining holds are handled as
        // usual.
        const std::logic_error error(
            QStringLiteral("IdleLockHold \"%1\" never released (%2s)").arg(h->tag()).arg(age).toStdString());
        AppErrors::report(error, QStringLiteral("IdleLockService.holdWatchdog"), ErrorSeverity::recoverable);
    }
    if (holds_.empty())
        resetStopwatch();
    rearm();
}

}  // namespace tabrune
