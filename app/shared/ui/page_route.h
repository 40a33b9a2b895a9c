#pragma once
// Pushing a page with the slide-up transition of the web-panel pages: it enters from one
// full height below its place along the "ease" curve, and leaves the same way backwards.

#include <QEasingCurve>

class QWidget;

namespace tabrune {

class PageRouteCreate {
public:
    static constexpr int kTransitionMs = 300;

    // Pushes `page` on the navigator of `context` (the till's navigator when `context` lies on
    // none) and returns at once, while the page slides in.
    static void createNavigationRoute(QWidget* context, QWidget* page);
    // Slides the top page `page` out downwards, then closes it.
    static void closeRoute(QWidget* page);
    // The "ease" curve: cubic (0.25, 0.1) (0.25, 1.0).
    static QEasingCurve easeCurve();
};

}  // namespace tabrune
