#include "shared/ui/page_route.h"

#include "../screen_fixture.h"

using namespace tabrune;

namespace {

class PageRoute : public test::ScreenFixture {};

TEST_F(PageRoute, APageSlidesUpIntoPlaceAndSlidesAwayWhenClosed)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("inventory"));
    PageRouteCreate::createNavigationRoute(screen, page);
    EXPECT_EQ(navigator->top(), page);  // pushed at once
    EXPECT_GT(page->y(), 0);           // starts below its place
    ASSERT_TRUE(test::waitUntil([&] { return page->pos() == QPoint(0, 0); }, 3000));
    // The picture of the screen below goes once the slide has ended.
    EXPECT_TRUE(test::waitUntil([&] { return navigator->findChild<QWidget*>(QStringLiteral("pageRouteBackdrop")) == nullptr; }, 3000));

    QPointer<QWidget> leaving(page);
    PageRouteCreate::closeRoute(page);
    EXPECT_EQ(navigator->top(), page);  // still there while it slides
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top() == screen; }, 3000));
    ASSERT_TRUE(test::waitUntil([&] { return leaving.isNull(); }, 3000));
}

TEST(PageRouteCurve, FollowsTheEaseCurve)
{
    const QEasingCurve curve = PageRouteCreate::easeCurve();
    EXPECT_DOUBLE_EQ(curve.valueForProgress(0.0), 0.0);
    EXPECT_NEAR(curve.valueForProgress(1.0), 1.0, 1e-9);
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.8024, 0.01);  // "ease" is well past half way at half time
}

}  // namespace
