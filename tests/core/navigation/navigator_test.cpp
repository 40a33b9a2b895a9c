// The navigation stack: layout by screen size, routes closed on pop.
#include "core/di/container.h"
#include "core/navigation/navigator.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tabrune;

namespace {
struct Counter {
    static inline int alive = 0;
    Counter() { ++alive; }
    ~Counter() { --alive; }
};
}  // namespace

TEST(Navigator, PicksTheLayoutByTheShortestSideAndClosesRoutesOnPop)
{
    EXPECT_EQ(layoutForSize({1280, 720}), LayoutKind::Tablet);
    EXPECT_EQ(layoutForSize({600, 1024}), LayoutKind::Tablet);
    EXPECT_EQ(layoutForSize({599, 1024}), LayoutKind::Phone);
    EXPECT_EQ(layoutForSize({2400, 390}), LayoutKind::Phone);

    Container::instance().reset();
    Navigator nav;
    nav.push(new QWidget, QStringLiteral("tables"));
    nav.push(new QWidget, QStringLiteral("menu"));
    Container::instance().put(std::make_unique<Counter>(), Lifetime::Route, QStringLiteral("menu"));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_TRUE(nav.pop());
    EXPECT_EQ(Container::instance().find<Counter>(), nullptr);
    EXPECT_FALSE(nav.pop());  // the root stays
    EXPECT_EQ(nav.depth(), 1);
}
