/*
 * Drives the idle lock through a manual clock and watches three results: how often the lock action
 * fired, whether the service is still armed, and which errors went out over the push channel.
 * Arming starts a countdown that input moves on and holds pause, and its end runs the action held
 * by the link and disarms. The time-out comes from a source the tests can change while the
 * countdown runs. The last two tests check separately how the restaurant's setting becomes that
 * time-out.
 */
#include "core/di/container.h"
#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"
#include "features/lock/idle_lock_service.h"
#include "features/cart/menu_list_controller.h"
#include "support/manual_clock.h"
#include "support/installed_cart.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <optional>

#include <stdexcept>

namespace tabrune {
namespace {

using test::ManualClock;
constexpr qint64 kSecond = 1000;

class IdleLockServiceTest : public ::testing::Test {
protected:
    // What the lock runs, as the start gives it: a link with the test's action.
    std::optional<IdleLockService::Link> link;
    void SetUp() override
    {
        // The manual clock goes in before anything arms the service, so no countdown starts on
        // real time.
        clock.install();
        // The source reads the fixture's field when called, so a test can change or clear the
        // time-out after arming.
        service().timeoutSource = [this] { return timeout; };
        link.emplace(IdleLockService::LockAction{[this] { ++fired; }});
        PlatformChannels::instance().clear();
        // The handler keeps the arguments of recordError calls and answers success to whatever
        // method arrives, so a caller waiting for the reply can go on.
        PlatformChannels::instance().setMethodHandler(
            QString::fromLatin1(channels::kPushCore),
            [this](const QString& method, const QVariant& arguments, engine::ReplyFn reply) {
                if (method == QLatin1String("recordError"))
                    reports << arguments.toMap();
                reply(engine::ChannelReply::success());
            });
    }
    void TearDown() override
    {
        // The link is declared before the service and would by member order outlive it. Resetting
        // it here ends it while the service, the clock and the counter its action writes to still
        // exist.
        link.reset();
        PlatformChannels::instance().clear();
        Container::instance().reset();
    }
    IdleLockService& service() { return service_; }
    void advanceSeconds(qint64 s) { clock.advance(s * kSecond); }
    QStringList reportSources() const
    {
        // Gives the reasons in the order the reports arrived, so one comparison checks both their
        // number and their source.
        QStringList out;
        for (const auto& r : reports)
            out << r.value(QStringLiteral("reason")).toString();
        return out;
    }

    ManualClock clock;
    // The till's idle lock as the start builds it (after the clock it runs on, so it goes first).
    IdleLockService service_;
    std::optional<qint64> timeout = 300 * kSecond;
    int fired = 0;
    QList<QVariantMap> reports;
};

TEST_F(IdleLockServiceTest, FiresAfterTheTimeOutWithoutInputAndDisarms)
{
    service().arm();
    EXPECT_TRUE(service().isArmed());
    advanceSeconds(299);
    EXPECT_EQ(fired, 0);
    advanceSeconds(1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(service().isArmed());
    EXPECT_EQ(clock.pendingTimers(), 0);
    advanceSeconds(3600);
    EXPECT_EQ(fired, 1);  // stays disarmed until the next arm
}

TEST_F(IdleLockServiceTest, InputJustBeforeTheDeadlineMovesItByTheFullTimeOut)
{
    service().arm();
    advanceSeconds(299);
    service().noteActivity();
    EXPECT_EQ(clock.pendingTimers(), 1);  // activity creates no timer
    advanceSeconds(1);                    // the deadline finds one second of idle time
    EXPECT_EQ(fired, 0);
    // Input came at 299 s and the old deadline fell at 300 s, so 1 s of the time-out was used up.
    // The timer is set again for the remaining 300 - 1 = 299 s, and the lock fires at 599 s.
    EXPECT_EQ(clock.nextDueMs() - clock.nowMs(), 299 * kSecond);
    advanceSeconds(298);
    EXPECT_EQ(fired, 0);
    advanceSeconds(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(IdleLockServiceTest, AHoldPausesTheCountdownAndItsReleaseStartsAFullTimeOut)
{
    service().arm();
    advanceSeconds(100);
    auto hold = service().hold(QStringLiteral("sektor-purchase"));
    advanceSeconds(400);  // past the first deadline: held
    EXPECT_EQ(fired, 0);
    // The seconds in the text are the age of the hold, not the time since arming: taken at 100 s,
    // read at 500 s, so 400.
    EXPECT_EQ(hold->toString(), QStringLiteral("IdleLockHold(sektor-purchase, 400s)"));
    service().release(hold);
    advanceSeconds(299);
    EXPECT_EQ(fired, 0);
    advanceSeconds(1);  // 800 s after arming
    EXPECT_EQ(fired, 1);
}

TEST_F(IdleLockServiceTest, AForgottenHoldIsDroppedAfterFifteenMinutesReportedOnceAndTheLockResumes)
{
    service().arm();
    auto forgotten = service().hold(QStringLiteral("device-sync"));
    // One second under the limit the hold still counts; at exactly 900 s it is dropped.
    advanceSeconds(899);
    EXPECT_EQ(service().holdCount(), 1);
    advanceSeconds(1);
    EXPECT_EQ(service().holdCount(), 0);
    ASSERT_EQ(reportSources(), QStringList{QStringLiteral("IdleLockService.holdWatchdog")});
    EXPECT_EQ(reports.first().value(QStringLiteral("error")).toString(),
              QStringLiteral("IdleLockHold \"device-sync\" never released (900s)"));
    EXPECT_EQ(reports.first().value(QStringLiteral("severity")).toString(),
              QStringLiteral("ErrorSeverity.recoverable"));
    // Dropping the last hold restarts a full time-out just as a release does, so the lock fires at
    // 900 + 300 = 1200 s.
    advanceSeconds(299);
    EXPECT_EQ(fired, 0);
    advanceSeconds(1);
    EXPECT_EQ(fired, 1);
    service().release(forgotten);  // late release: nothing
    EXPECT_EQ(service().holdCount(), 0);
    // The count stays at one after the late release, so a hold that was already dropped is not
    // reported a second time.
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(IdleLockServiceTest, TheWatchdogDropsOnlyExpiredHoldsAndStaysPausedForTheYoungerOne)
{
    service().arm();
    auto older = service().hold(QStringLiteral("adyen-purchase"));
    advanceSeconds(600);
    auto younger = service().hold(QStringLiteral("adyen-status"));
    advanceSeconds(300);  // older is 900 s old
    EXPECT_EQ(service().holdCount(), 1);
    EXPECT_EQ(reports.size(), 1);
    // The clock is now at 1400 s. The younger hold was taken at 600 s and is 800 s old, under the
    // 900 s limit, so it still pauses the countdown. Its release starts a full time-out that ends
    // at 1700 s.
    advanceSeconds(500);  // still held by the younger one
    EXPECT_EQ(fired, 0);
    service().release(younger);
    advanceSeconds(300);
    EXPECT_EQ(fired, 1);
    (void)older;
}

TEST_F(IdleLockServiceTest, ReleasingTwiceOrAfterDisarmChangesNothing)
{
    service().arm();
    auto first = service().hold(QStringLiteral("a"));
    auto second = service().hold(QStringLiteral("b"));
    service().release(first);
    // A repeated release must not take away the other hold, which a plain counter would do.
    service().release(first);
    EXPECT_EQ(service().holdCount(), 1);
    service().disarm();
    // Disarming clears the holds as well, so the release that follows finds nothing to remove and
    // must not start a countdown.
    EXPECT_EQ(service().holdCount(), 0);
    service().release(second);
    EXPECT_FALSE(service().isArmed());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(IdleLockServiceTest, WhileBusyHoldsExactlyWhileTheActionRunsAndPassesItsFailureOn)
{
    service().arm();
    // The start value -1 tells an action that never ran apart from one that ran without a hold.
    int seenHolds = -1;
    const int value = QCoro::waitFor(service().whileBusy<int>(QStringLiteral("windcave-purchase"),
                                                              [&]() -> QCoro::Task<int> {
                                                                  seenHolds = service().holdCount();
                                                                  co_return 42;
                                                              }));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(seenHolds, 1);
    EXPECT_EQ(service().holdCount(), 0);

    auto failing = [&]() -> QCoro::Task<bool> {
        try {
            co_await service().whileBusy<int>(QStringLiteral("signature-verification"), []() -> QCoro::Task<int> {
                throw std::runtime_error("terminal gone");
                // This line is never reached, but the co_return makes the lambda a coroutine.
                // Without it the exception would leave the plain call before whileBusy had a task
                // to await.
                co_return 0;
            });
        } catch (const std::runtime_error& e) {
            co_return std::string(e.what()) == "terminal gone";
        }
        co_return false;
    };
    const bool caught = QCoro::waitFor(failing());
    EXPECT_TRUE(caught);
    // The hold ends on the failing path too; otherwise one failed action would pause the lock
    // until the watchdog dropped it.
    EXPECT_EQ(service().holdCount(), 0);
    EXPECT_TRUE(service().isArmed());
}

TEST_F(IdleLockServiceTest, AWaitingBusyActionKeepsTheTillUnlocked)
{
    service().arm();
    bool finished = false;
    auto waiting = [&]() -> QCoro::Task<> {
        co_await service().whileBusyVoid(QStringLiteral("device-sync-menu"), []() -> QCoro::Task<> {
            co_await Clock::instance().delay(600 * kSecond);
        });
        finished = true;
    };
    // A QCoro task starts running when it is called, so the hold is already taken when this
    // returns. The action then waits on the manual clock, which the test moves by hand.
    auto task = waiting();
    // 599 s is almost twice the time-out, so only the hold can explain that nothing fired.
    advanceSeconds(599);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(service().holdCount(), 1);
    advanceSeconds(1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(service().holdCount(), 0);
    // The hold ended at 600 s with the action, and a full 300 s are needed from there.
    advanceSeconds(300);
    EXPECT_EQ(fired, 1);
}

TEST_F(IdleLockServiceTest, HoldsTakenWhileDisarmedAreOnlyRecordedAndArmStartsHeld)
{
    auto hold = service().hold(QStringLiteral("device-sync"));
    // Without arming, a hold starts neither a countdown nor a watchdog timer.
    EXPECT_EQ(clock.pendingTimers(), 0);
    service().arm();
    // 400 s is past the 300 s time-out, which shows that arming took over the hold recorded
    // earlier.
    advanceSeconds(400);
    EXPECT_EQ(fired, 0);
    service().release(hold);
    advanceSeconds(300);
    EXPECT_EQ(fired, 1);
}

TEST_F(IdleLockServiceTest, WithoutATimeOutTheTillNeverLocksAndASettingSwitchedOffDisarms)
{
    timeout.reset();
    service().arm();
    // An empty time-out makes arm() leave the service disarmed, with no timer left waiting.
    EXPECT_FALSE(service().isArmed());
    EXPECT_EQ(clock.pendingTimers(), 0);

    timeout = 300 * kSecond;
    service().arm();
    timeout.reset();  // switched off while counting: the deadline disarms
    // The timer set for the old value still runs out, but the source is asked again at that moment
    // and gives nothing, so the service disarms without firing.
    advanceSeconds(300);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(service().isArmed());
}

TEST_F(IdleLockServiceTest, DisarmOnAQuietServiceDoesNothing)
{
    service().disarm();
    EXPECT_FALSE(service().isArmed());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(IdleLockServiceTest, ALockHookThatThrowsIsReportedAndTheServiceStaysDisarmed)
{
    // Emplacing destroys the fixture's link before the throwing one is built, so the two are never
    // in place together.
    link.emplace(IdleLockService::LockAction{[] { throw std::runtime_error("no navigator"); }});
    service().arm();
    advanceSeconds(300);
    EXPECT_EQ(reportSources(), QStringList{QStringLiteral("IdleLockService.onLock")});
    // Disarming holds even though the action failed, so a broken action is not tried again until
    // the next arm.
    EXPECT_FALSE(service().isArmed());
}

TEST_F(IdleLockServiceTest, NoLockHookOnlyDisarms)
{
    link.reset();
    service().arm();
    advanceSeconds(300);
    // The deadline disarms whether or not an action is linked, and a missing action is not
    // reported as an error.
    EXPECT_FALSE(service().isArmed());
    EXPECT_TRUE(reports.isEmpty());
}

TEST(IdleLockConfigTest, TheRestaurantsIdleSettingGivesTheTimeOut)
{
    struct Case {
        const char* json;
        std::optional<qint64> expectedMs;
    };
    // Fractions of a second are cut off before the change to milliseconds: 59.9 gives 59 and then
    // 59,000, not 59,900. Zero, negative, null and absent values all mean that there is no
    // time-out.
    const Case cases[] = {
        {R"({"deviceIdleDurationSeconds": 300})", 300'000},
        {R"({"deviceIdleDurationSeconds": 1})", 1'000},
        {R"({"deviceIdleDurationSeconds": 59.9})", 59'000},
        {R"({"deviceIdleDurationSeconds": 0})", std::nullopt},
        {R"({"deviceIdleDurationSeconds": -5})", std::nullopt},
        {R"({"deviceIdleDurationSeconds": null})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto detail = records::venue::RestaurentDetailModel::fromJson(records::Json::parse(c.json));
        EXPECT_EQ(IdleLockConfig::resolve(detail), c.expectedMs) << c.json;
    }
}

TEST(IdleLockConfigTest, TheTimeOutFollowsTheCartsRestaurant)
{
    // Neither a missing cart nor a cart without restaurant details is an error; both give no
    // time-out.
    EXPECT_EQ(IdleLockConfig::currentTimeout(nullptr), std::nullopt);
    MenuListController& cart = tabrune::test::installCart();
    EXPECT_EQ(IdleLockConfig::currentTimeout(&cart), std::nullopt);
    cart.restaurantDetail.set(records::venue::RestaurentDetailModel::fromJson(
        records::Json::parse(R"({"deviceIdleDurationSeconds": 120})")));
    EXPECT_EQ(IdleLockConfig::currentTimeout(&cart), 120'000);
    // This test has no fixture to clean up after it, so it empties the container itself and leaves
    // no cart for the tests that follow.
    Container::instance().reset();
}

}  // namespace
}  // namespace tabrune
