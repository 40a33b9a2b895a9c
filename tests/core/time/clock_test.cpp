// The injected clock: timers and delays move only when the test moves time.
#include "core/time/clock.h"
#include "support/manual_clock.h"

#include <QCoro/QCoroTask>
#include <QObject>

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

TEST(ManualClock, AnOwnedDelayEndsWithItsOwnerOrWhenItsTimeHasPassed)
{
    test::ManualClock clock;
    clock.install();
    std::vector<bool> answers;
    auto owner = std::make_unique<QObject>();
    auto wait = [](const QObject* o, std::vector<bool>* out) -> QCoro::Task<> {
        out->push_back(co_await Clock::instance().delayWhile(o, 1000));
    };
    auto passed = wait(owner.get(), &answers);
    clock.advance(1000);
    EXPECT_EQ(answers, (std::vector<bool>{true}));

    auto cut = wait(owner.get(), &answers);
    clock.advance(10);
    owner.reset();  // the loop's owner goes: the wait ends now, not after the remaining time
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    clock.advance(5000);
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_TRUE(cut.isReady());
}
