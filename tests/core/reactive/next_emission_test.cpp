// Waiting for the next emission of a signal: one wait resumes once, from the event loop, however
// often the signal fired before its delivery.
#include "core/reactive/next_emission.h"
#include "core/reactive/observable.h"
#include "support/async_helpers.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace tabrune;

namespace {

QCoro::Task<> waitTwice(ObservableNotifier* notifier, int* passed)
{
    co_await nextEmission(notifier, &ObservableNotifier::changed);
    *passed = 1;
    co_await nextEmission(notifier, &ObservableNotifier::changed);
    *passed = 2;
}

}  // namespace

TEST(NextEmission, AWaitResumesOnceFromTheEventLoopHoweverOftenTheSignalFiredMeanwhile)
{
    ObservableNotifier notifier;
    int passed = 0;
    auto waiting = test::start(waitTwice(&notifier, &passed));
    Q_EMIT notifier.changed();
    EXPECT_EQ(passed, 0) << "resumed inside the emit";
    // Two more emissions before the first is delivered: they belong to the first wait and end
    // with it; the second wait is still to come.
    Q_EMIT notifier.changed();
    Q_EMIT notifier.changed();
    ASSERT_TRUE(test::drainPosted());
    EXPECT_EQ(passed, 1);
    EXPECT_FALSE(waiting.done());

    Q_EMIT notifier.changed();
    ASSERT_TRUE(test::drainPosted());
    EXPECT_EQ(passed, 2);
    EXPECT_TRUE(waiting.done());
}
