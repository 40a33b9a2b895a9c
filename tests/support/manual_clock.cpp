/*
 * Keeps armed callbacks in a map ordered by due time and runs them when a test advances the clock.
 * The map entry and the handle returned to the caller share one slot, so destroying the handle
 * cancels the callback without touching the map; advance later drops the dead entry.
 */
#include "support/manual_clock.h"

#include <QCoreApplication>

namespace tabrune::test {

struct ManualClock::Slot {
    std::function<void()> callback;
    bool active = true;
};

class ManualTimer final : public ClockTimer {
public:
    explicit ManualTimer(std::shared_ptr<ManualClock::Slot> slot) : slot_(std::move(slot)) {}
    ~ManualTimer() override { slot_->active = false; }
    bool isActive() const override { return slot_->active; }

private:
    std::shared_ptr<ManualClock::Slot> slot_;
};

ManualClock::ManualClock(qint64 startMs) : start_(startMs), now_(startMs) {}

ManualClock::~ManualClock()
{
    if (installed_)
        Clock::setInstance(nullptr);
}

void ManualClock::install()
{
    Clock::setInstance(this);
    installed_ = true;
}

std::unique_ptr<ClockTimer> ManualClock::startTimer(qint64 ms, std::function<void()> callback)
{
    auto slot = std::make_shared<Slot>();
    slot->callback = std::move(callback);
    // The sequence number breaks ties: two timers due at the same time fire in the order they were
    // armed. A negative delay counts as zero.
    timers_.emplace(std::make_pair(now_ + std::max<qint64>(ms, 0), seq_++), slot);
    return std::make_unique<ManualTimer>(slot);
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = now_ + ms;
    QCoreApplication::processEvents();
    for (;;) {
        auto it = timers_.begin();
        while (it != timers_.end() && !it->second->active)
            it = timers_.erase(it);
        if (it == timers_.end() || it->first.first > target)
            break;
        // A callback sees its own due time as now; max keeps time from going back when the clock
        // has already been moved past it.
        now_ = std::max(now_, it->first.first);
        auto slot = it->second;
        timers_.erase(it);
        slot->active = false;
        slot->callback();
        QCoreApplication::processEvents();
    }
    now_ = target;
    QCoreApplication::processEvents();
}

int ManualClock::pendingTimers() const
{
    int n = 0;
    for (const auto& [due, slot] : timers_)
        n += slot->active ? 1 : 0;
    return n;
}

qint64 ManualClock::nextDueMs() const
{
    for (const auto& [due, slot] : timers_)
        if (slot->active)
            return due.first;
    return -1;
}

}  // namespace tabrune::test
