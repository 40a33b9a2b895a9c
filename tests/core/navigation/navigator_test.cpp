// The navigation stack: layout by screen size, and pops down to the root.
#include "core/navigation/navigator.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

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

TEST(Navigator, TakesTheLayoutOfItsWindowsSizeAndSaysWhenAResizeChangesIt)
{
    // On a desktop monitor far larger than a handheld, the window's own size decides.
    QWidget window;
    auto* nav = new Navigator(&window);
    nav->push(new QWidget, QStringLiteral("tables"));
    window.resize(1280, 720);
    window.show();
    EXPECT_EQ(nav->layout(), LayoutKind::Tablet);
    EXPECT_EQ(Navigator::routeOf(nav->top()), QStringLiteral("tables"));

    std::vector<LayoutKind> changes;
    QObject::connect(nav, &Navigator::layoutChanged, [&changes](LayoutKind kind) { changes.push_back(kind); });
    const struct {
        QSize size;
        LayoutKind layout;
        std::size_t changes;
    } steps[] = {
        {{1000, 700}, LayoutKind::Tablet, 0},  // still a tablet: no change said
        {{400, 860}, LayoutKind::Phone, 1},
        {{380, 700}, LayoutKind::Phone, 1},
        {{900, 600}, LayoutKind::Tablet, 2},
    };
    for (const auto& step : steps) {
        window.resize(step.size);
        nav->resize(step.size);  // as the window's layout does
        EXPECT_EQ(nav->layout(), step.layout) << step.size.width() << "x" << step.size.height();
        EXPECT_EQ(changes.size(), step.changes) << step.size.width() << "x" << step.size.height();
    }
    EXPECT_EQ(changes.back(), LayoutKind::Tablet);
}
