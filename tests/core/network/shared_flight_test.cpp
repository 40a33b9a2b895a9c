/*
 * Checks that callers who join one SharedFlight while its work is running share a single run and
 * its outcome. joinAndRecord plays a caller: it joins with work that waits for a Trigger signal,
 * then writes what it got into a Seen. The tests hold the flight open by not emitting, emit to let
 * it land, and then look at the records and at inFlight(). The second test covers work that fails
 * without ever suspending.
 */
#include "core/network/shared_flight.h"
#include "support/async_helpers.h"

#include <QCoro/QCoroSignal>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace tabrune;
using namespace tabrune::test;

namespace {

class Trigger : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void fire();
};

// What one caller of the flight saw: its value, or the failure's text.
struct Seen {
    bool landed = false;
    // The work yields 7, so a record still at -1 cannot pass as a delivered result.
    int value = -1;
    std::string failure;
};

QCoro::Task<> joinAndRecord(SharedFlight<int>& flight, Trigger* trigger, bool throws, std::shared_ptr<Seen> seen,
                            std::shared_ptr<int> runs)
{
    // The captures live in this closure, not in the coroutine it starts, so it is a named local
    // that stays in the suspended frame while the join is awaited.
    auto work = [trigger, throws, runs]() -> QCoro::Task<int> {
        ++*runs;
        co_await qCoro(trigger, &Trigger::fire);
        if (throws)
            throw std::runtime_error("the line dropped");
        co_return 7;
    };
    try {
        seen->value = co_await flight.join(work);
    } catch (const std::exception& e) {
        seen->failure = e.what();
    }
    // Set last on both paths, so a test that sees landed can already read value or failure.
    seen->landed = true;
}

TEST(SharedFlightTest, EveryWaiterGetsTheResultOrTheFailureAndTheFlightLands)
{
    for (const bool throws : {false, true}) {
        SharedFlight<int> flight;
        Trigger trigger;
        auto runs = std::make_shared<int>(0);
        auto first = std::make_shared<Seen>();
        auto second = std::make_shared<Seen>();
        // A QCoro task starts running at once, up to its first suspension, so the flight is open
        // before the second call joins it.
        joinAndRecord(flight, &trigger, throws, first, runs);
        joinAndRecord(flight, &trigger, throws, second, runs);
        EXPECT_TRUE(flight.inFlight());
        EXPECT_EQ(*runs, 1) << "the second caller joins the first one's flight";
        Q_EMIT trigger.fire();
        ASSERT_TRUE(waitUntil([&] { return first->landed && second->landed; })) << "throws=" << throws;
        EXPECT_FALSE(flight.inFlight());
        for (const auto& seen : {first, second}) {
            if (throws) {
                EXPECT_EQ(seen->failure, "the line dropped");
            } else {
                EXPECT_EQ(seen->value, 7);
                EXPECT_TRUE(seen->failure.empty());
            }
        }
        // The next caller starts a new flight.
        auto third = std::make_shared<Seen>();
        // This caller never throws, even in the round whose first flight failed, so a kept failure
        // would show up here.
        joinAndRecord(flight, &trigger, false, third, runs);
        EXPECT_EQ(*runs, 2);
        Q_EMIT trigger.fire();
        ASSERT_TRUE(waitUntil([&] { return third->landed; }));
        EXPECT_EQ(third->value, 7);
    }
}

TEST(SharedFlightTest, WorkThatThrowsBeforeItsFirstWaitLandsToo)
{
    SharedFlight<int> flight;
    auto seen = std::make_shared<Seen>();
    // The co_return is never reached, but it makes the lambda a coroutine: the exception travels
    // in the task instead of leaving the call itself.
    auto immediately = []() -> QCoro::Task<int> {
        throw std::runtime_error("no route");
        co_return 0;
    };
    auto record = [](SharedFlight<int>& f, auto work, std::shared_ptr<Seen> s) -> QCoro::Task<> {
        try {
            s->value = co_await f.join(work);
        } catch (const std::exception& e) {
            s->failure = e.what();
        }
        s->landed = true;
    };
    auto task = record(flight, immediately, seen);
    ASSERT_TRUE(waitUntil([&] { return seen->landed; }));
    EXPECT_EQ(seen->failure, "no route");
    EXPECT_FALSE(flight.inFlight());
}

}  // namespace

#include "shared_flight_test.moc"
