/*
 * Slides pages up into the navigator and down out of it. The navigator's stack changes before the
 * opening slide but only after the closing one, and in both cases a still picture of the content
 * beneath stands behind the moving page. Both slides share one duration and curve.
 */
#include "shared/ui/page_route.h"

#include "core/navigation/navigator.h"

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>

namespace tabrune {

namespace {
Navigator* navigatorOf(QWidget* context)
{
    // The nearest navigator among the widget's ancestors wins over the shared instance.
    for (QWidget* w = context; w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(w))
            return navigator;
    return Navigator::instance();
}

// A picture of what lies beneath, shown while a page slides over it.
QLabel* backdrop(Navigator* navigator, const QPixmap& picture)
{
    auto* label = new QLabel(navigator);
    label->setObjectName(QStringLiteral("pageRouteBackdrop"));
    label->setPixmap(picture);
    label->setGeometry(navigator->rect());
    label->show();
    return label;
}
}  // namespace

QEasingCurve PageRouteCreate::easeCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A spline easing curve has to end at (1, 1), the point where the animation is complete.
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

void PageRouteCreate::createNavigationRoute(QWidget* context, QWidget* page)
{
    Navigator* navigator = navigatorOf(context);
    if (!navigator || !page)
        return;
    // Grabbed before the push, or the picture would already show the new page.
    const QPixmap beneath = navigator->top() ? navigator->grab() : QPixmap();
    navigator->push(page);
    QPointer<QLabel> under = beneath.isNull() ? nullptr : backdrop(navigator, beneath);
    // The backdrop was added last and would cover the page, so the page is raised above it.
    page->raise();
    const QRect place = navigator->rect();
    // The page starts just below the visible area: with a height of 720 it begins at y 720 and
    // moves up to 0.
    page->setGeometry(place.translated(0, place.height()));
    auto* animation = new QPropertyAnimation(page, "pos", page);
    animation->setDuration(kTransitionMs);
    animation->setStartValue(QPoint(0, place.height()));
    animation->setEndValue(QPoint(0, 0));
    animation->setEasingCurve(easeCurve());
    QObject::connect(animation, &QPropertyAnimation::finished, page, [under] {
        if (under)
            under->deleteLater();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PageRouteCreate::closeRoute(QWidget* page)
{
    Navigator* navigator = navigatorOf(page);
    if (!navigator || !page || navigator->top() != page)
        return;
    // The last page has nothing beneath it to picture, so it is popped without a slide.
    if (navigator->depth() <= 1) {
        navigator->pop();
        return;
    }
    // Show the page beneath as a picture while this one slides away.
    QWidget* beneath = navigator->widget(navigator->depth() - 2);
    // Sized to the navigator first, so that the grabbed picture fills it.
    beneath->setGeometry(navigator->rect());
    QPointer<QLabel> under = backdrop(navigator, beneath->grab());
    page->raise();
    auto* animation = new QPropertyAnimation(page, "pos", page);
    animation->setDuration(kTransitionMs);
    animation->setStartValue(page->pos());
    animation->setEndValue(QPoint(0, navigator->height()));
    animation->setEasingCurve(easeCurve());
    QPointer<Navigator> guard(navigator);
    QPointer<QWidget> leaving(page);
    QObject::connect(animation, &QPropertyAnimation::finished, navigator, [guard, leaving, under] {
        if (under)
            under->deleteLater();
        // Another page may have been pushed, or this one removed, during the slide; popping
        // without this check would take the wrong page.
        if (guard && leaving && guard->top() == leaving)
            guard->pop();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace tabrune
