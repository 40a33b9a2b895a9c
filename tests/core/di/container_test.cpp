// The dependency container: one object per type, kept until it is reset.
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

TEST(Container, RegistrationKeepsTheExistingObjectUntilReset)
{
    auto& c = Container::instance();
    c.reset();
    auto* first = c.put(std::make_unique<Counter>());
    auto* again = c.put(std::make_unique<Counter>());
    EXPECT_EQ(first, again);
    EXPECT_EQ(Counter::alive, 1);  // the second object was dropped, not registered
    EXPECT_EQ(c.find<OtherService>(), nullptr);
    EXPECT_EQ(c.find<Counter>(), first);
    c.remove<Counter>();
    EXPECT_EQ(c.find<Counter>(), nullptr);
    EXPECT_EQ(Counter::alive, 0);
    auto* fresh = c.findOrCreate<Counter>();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(c.findOrCreate<Counter>(), fresh);
    c.reset();
    EXPECT_EQ(Counter::alive, 0);
}
