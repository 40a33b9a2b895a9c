// The injected clock: timers and delays move only when the test moves time.
#include "core/time/clock.h"
#include "support/manual_clock.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <vector>

using namespace tabrune;

TEST(ManualClock, FiresTimersInDueOrderOnlyWhenMovedAndResumesDelays)
{
    test::ManualClock clock;
    clock.install();
    const qint64 start = Clock::instance().nowMs();
    std::vector<int> fired;
    auto late = Clock::instance().startTimer(300, [&] { fired.push_back(300); });
    auto early = Clock::instance().startTimer(100, [&] { fired.push_back(100); });
    auto cancelled = Clock::instance().startTimer(200, [&] { fired.push_back(200); });
    cancelled.reset();

    bool resumed = false;
    // The closure is named: the coroutine reads its captures after the first suspension.
    auto waitAndMark = [&]() -> QCoro::Task<> {
        co_await Clock::instance().delay(250);
        resumed = true;
    };
    auto flow = waitAndMark();
    clock.advance(99);
    EXPECT_TRUE(fired.empty());
    clock.advance(200);
    EXPECT_EQ(fired, (std::vector<int>{100}));
    EXPECT_TRUE(resumed);
    clock.advance(1);
    EXPECT_EQ(fired, (std::vector<int>{100, 300}));
    EXPECT_EQ(Clock::instance().nowMs(), start + 300);
}
