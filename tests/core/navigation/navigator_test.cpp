// The navigation stack: layout by screen size, and pops down to the root.
#include "core/navigation/navigator.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tabrune;

TEST(Navigator, PicksTheLayoutByTheShortestSideAndPopsDownToTheRoot)
{
    EXPECT_EQ(layoutForSize({1280, 720}), LayoutKind::Tablet);
    EXPECT_EQ(layoutForSize({600, 1024}), LayoutKind::Tablet);
    EXPECT_EQ(layoutForSize({599, 1024}), LayoutKind::Phone);
    EXPECT_EQ(layoutForSize({2400, 390}), LayoutKind::Phone);

    Navigator nav;
    nav.push(new QWidget, QStringLiteral("tables"));
    nav.push(new QWidget, QStringLiteral("menu"));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_TRUE(nav.pop());
    EXPECT_FALSE(nav.pop());  // the root stays
    EXPECT_EQ(nav.depth(), 1);
}
