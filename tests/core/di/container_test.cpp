// The dependency container: one object per type, kept until its route closes.
#include "core/di/container.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tabrune;

namespace {
struct Counter {
    static inline int alive = 0;
    Counter() { ++alive; }
    ~Counter() { --alive; }
    int value = 0;
};
struct OtherService {
    int id = 7;
};
}  // namespace

TEST(Container, RegistrationKeepsTheExistingObjectUntilItsRouteCloses)
{
    auto& c = Container::instance();
    c.reset();
    auto* first = c.put(std::make_unique<Counter>(), Lifetime::Route, QStringLiteral("menu"));
    auto* again = c.put(std::make_unique<Counter>(), Lifetime::Route, QStringLiteral("menu"));
    EXPECT_EQ(first, again);
    EXPECT_EQ(Counter::alive, 1);  // the second object was dropped, not registered
    EXPECT_EQ(c.find<OtherService>(), nullptr);
    c.closeRoute(QStringLiteral("tables"));
    EXPECT_EQ(c.find<Counter>(), first);
    c.closeRoute(QStringLiteral("menu"));
    EXPECT_EQ(c.find<Counter>(), nullptr);
    EXPECT_EQ(Counter::alive, 0);
    auto* fresh = c.findOrCreate<Counter>();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(c.findOrCreate<Counter>(), fresh);
    c.reset();
    EXPECT_EQ(Counter::alive, 0);
}
