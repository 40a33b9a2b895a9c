// Observable values: listeners hear changes only, and dead listeners are dropped.
#include "core/reactive/observable.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tabrune;

TEST(Observable, NotifiesOnlyWhenTheValueChangesAndDropsDeadListeners)
{
    Observable<int> total(5);
    std::vector<int> heard;
    auto context = std::make_unique<QObject>();
    total.listen(context.get(), [&](const int& v) { heard.push_back(v); });
    EXPECT_FALSE(total.set(5));
    EXPECT_TRUE(total.set(6));
    total.set(6);
    total.set(7);
    // Destroying the context ends the listening, while the observable itself works on: 8 is stored
    // but not heard. Starting from 5, the sets 5, 6, 6, 7, 8 therefore leave 6 and 7 in heard.
    context.reset();
    total.set(8);
    EXPECT_EQ(heard, (std::vector<int>{6, 7}));
    EXPECT_EQ(total.get(), 8);
}
