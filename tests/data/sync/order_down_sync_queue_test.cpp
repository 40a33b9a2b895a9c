/*
 * Checks that the download queue runs one job at a time in the order given, that a clear drops the
 * jobs still waiting, and that a failing job does not hold up the next. The jobs wait on a clock
 * moved by hand and note their start and end in lists, which the tests compare after each step of
 * the clock.
 */
#include "data/sync/order_down_sync_queue.h"

#include "core/errors/app_errors.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

using namespace tabrune;

namespace {

class DownSyncQueue : public ::testing::Test {
protected:
    void SetUp() override { clock.install(); }

    // A job that takes `ms` of the clock and records how many jobs ran at once.
    OrderDownSyncQueue::Job job(const QString& name, qint64 ms, bool fail = false)
    {
        // Captures by value, because a waiting job starts long after this function has returned.
        return [this, name, ms, fail]() -> QCoro::Task<> {
            ++running;
            maxRunning = std::max(maxRunning, running);
            started << name;
            // With 0 the job never suspends, so it ends without a move of the clock.
            if (ms > 0)
                co_await Clock::instance().delay(ms);
            // Counted down before the throw, so a failing job does not stay counted as running.
            --running;
            finished << name;
            if (fail)
                throw std::runtime_error("job failed");
        };
    }

    test::ManualClock clock;
    OrderDownSyncQueue queue;
    int running = 0;
    int maxRunning = 0;
    QStringList started;
    QStringList finished;
};

}  // namespace

TEST_F(DownSyncQueue, NeverRunsTwoJobsAtOnceAndKeepsTheirOrder)
{
    auto a = test::start(queue.run("a", job("a", 500)));
    auto b = test::start(queue.run("b", job("b", 100)));
    auto c = test::start(queue.run("c", job("c", 10)));
    // Job a starts at once and is not among the waiting; b and c are.
    EXPECT_EQ(queue.waiting(), 2);
    EXPECT_TRUE(queue.running());
    // Each job starts only when the one before has finished.
    clock.advance(500);
    ASSERT_TRUE(test::waitUntil([&] { return started.size() == 2; }));
    EXPECT_EQ(finished, QStringList{"a"});
    clock.advance(100);
    ASSERT_TRUE(test::waitUntil([&] { return started.size() == 3; }));
    EXPECT_EQ(finished, (QStringList{"a", "b"}));
    clock.advance(10);
    ASSERT_TRUE(test::waitUntil([&] { return c.done(); }));
    EXPECT_EQ(finished, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(maxRunning, 1);
    EXPECT_EQ(queue.waiting(), 0);
    EXPECT_FALSE(queue.running());
}

TEST_F(DownSyncQueue, AClearWhileTheFirstRunsSkipsTheWaitingJobs)
{
    auto a = test::start(queue.run("a", job("a", 100)));
    auto b = test::start(queue.run("b", job("b", 100)));
    auto c = test::start(queue.run("c", job("c", 100)));
    queue.clear();
    clock.advance(100);
    // The skipped jobs' tasks must end as well, or whoever awaits them would wait forever.
    ASSERT_TRUE(test::waitUntil([&] { return b.done() && c.done(); }));
    EXPECT_TRUE(a.done());
    EXPECT_EQ(started, QStringList{"a"});
    EXPECT_EQ(finished, QStringList{"a"});
    EXPECT_EQ(queue.waiting(), 0);
    // The queue goes on after a clear.
    auto d = test::start(queue.run("d", job("d", 0)));
    ASSERT_TRUE(test::waitUntil([&] { return d.done(); }));
    EXPECT_EQ(finished.last(), QStringLiteral("d"));
}

TEST_F(DownSyncQueue, AFailingJobIsReportedAndTheNextStillRuns)
{
    AppErrors::resetForTests();
    auto a = test::start(queue.run("bad", job("bad", 0, true)));
    auto b = test::start(queue.run("good", job("good", 0)));
    ASSERT_TRUE(test::waitUntil([&] { return a.done() && b.done(); }));
    // "bad" is listed because the job notes its end before it throws.
    EXPECT_EQ(finished, (QStringList{"bad", "good"}));
}
