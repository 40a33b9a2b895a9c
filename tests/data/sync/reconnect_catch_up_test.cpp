#include "data/data_fixture.h"

#include "data/sync/order_down_sync_queue.h"
#include "data/sync/realtime_event_service.h"
#include "data/sync/reconnect_catch_up.h"

#include <QSettings>

using namespace tabrune;

namespace {

class Reconnect : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        ReconnectCatchUp::resetForTests();
        events.resetForTests();
        RealtimeEventService::Neighbours neighbours;
        neighbours.hasNavigationContext = [this] { return context; };
        link.emplace(neighbours);
        // No order store: a queued catch-up only shows up as its label on the queue.
        events.orderDownloads().clear();
    }
    void TearDown() override
    {
        link.reset();
        ReconnectCatchUp::resetForTests();
        events.resetForTests();
        DataFixture::TearDown();
    }
    RealtimeEventService events;  // the till's realtime events, as the start builds them
    std::optional<RealtimeEventService::Link> link;
    bool stored() { return SharedPref::preferences()->contains(QLatin1String(ReconnectCatchUp::kOfflineSinceKey)); }
    // The catch-ups queued so far: each writes the cut-off "0" first.
    int catchUps()
    {
        const auto cutOff = QCoro::waitFor(SharedPref::getSharedData(SharedPref::lastOrderDownSyncTimestamp()));
        return cutOff.value == QLatin1String("0") ? 1 : 0;
    }
    bool downSyncIdle()
    {
        return !events.orderDownloads().running() && events.orderDownloads().waiting() == 0;
    }
    void armCutOff() { QCoro::waitFor(SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("55"))); }

    Observable<bool> route{true};
    bool context = true;
};

}  // namespace

TEST_F(Reconnect, BackWithin29MinutesClearsTheMarkWithoutACatchUp)
{
    ReconnectCatchUp::start(route, events);
    ReconnectCatchUp::start(route, events);
    EXPECT_EQ(ReconnectCatchUp::startCount(), 1);
    armCutOff();
    route.set(false);
    EXPECT_TRUE(stored());
    clock.advance(29 * 60000);
    route.set(true);
    // The return decides at once: a catch-up would be in the down-sync queue now.
    EXPECT_FALSE(stored());
    EXPECT_TRUE(downSyncIdle());
    EXPECT_EQ(catchUps(), 0);
}

TEST_F(Reconnect, BackAfter31MinutesQueuesAFullCatchUpAndTheFirstLossCounts)
{
    ReconnectCatchUp::start(route, events);
    armCutOff();
    route.set(false);
    clock.advance(10 * 60000);
    route.set(true);   // 10 minutes: cleared
    route.set(false);  // a new loss
    clock.advance(60000);
    route.set(true);
    route.set(false);  // the mark is cleared again; this is the loss that counts
    const qint64 since = SharedPref::preferences()->value(QLatin1String(ReconnectCatchUp::kOfflineSinceKey)).toLongLong();
    clock.advance(31 * 60000);
    route.set(true);
    ASSERT_TRUE(test::waitUntil([&] { return catchUps() == 1; }));
    EXPECT_FALSE(stored());
    EXPECT_EQ(clock.nowMs() - since, 31 * 60000);
}

TEST_F(Reconnect, ATillThatStartsWithoutTheBackOfficeCountsFromItsStart)
{
    route.set(false);
    ReconnectCatchUp::start(route, events);
    armCutOff();
    clock.advance(45 * 60000);
    route.set(true);
    ASSERT_TRUE(test::waitUntil([&] { return catchUps() == 1; }));
}

TEST_F(Reconnect, WithoutANavigationContextItTriesAgainEveryFiveSeconds)
{
    context = false;
    route.set(false);
    ReconnectCatchUp::start(route, events);
    armCutOff();
    clock.advance(40 * 60000);
    route.set(true);
    clock.advance(5000);
    // The retry ran on the clock and found no context: nothing was queued, and the next retry waits.
    EXPECT_TRUE(downSyncIdle());
    EXPECT_EQ(clock.nextDueMs(), clock.nowMs() + ReconnectCatchUp::kRetryMs);
    EXPECT_EQ(catchUps(), 0);
    context = true;
    clock.advance(5000);
    ASSERT_TRUE(test::waitUntil([&] { return catchUps() == 1; }));
}

TEST_F(Reconnect, ARetryStillWaitingEndsWhenTheWatchIsReset)
{
    context = false;
    route.set(false);
    ReconnectCatchUp::start(route, events);
    armCutOff();
    clock.advance(40 * 60000);
    route.set(true);
    EXPECT_EQ(clock.pendingTimers(), 1);
    ReconnectCatchUp::resetForTests();
    // The retry loop has ended: its wait is cancelled and nothing more runs on the clock.
    EXPECT_EQ(clock.pendingTimers(), 0);
    context = true;
    clock.advance(60000);
    EXPECT_EQ(catchUps(), 0);
}
