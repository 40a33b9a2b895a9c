#include "core/navigation/navigator.h"


#include <QGuiApplication>
#include <QScreen>

namespace tabrune {

namespace {
QPointer<Navigator> g_navigator;
constexpr const char* kRouteProperty = "tabruneRoute";
}  // namespace

LayoutKind layoutForSize(const QSize& logicalSize)
{
    return std::min(logicalSize.width(), logicalSize.height()) >= 600 ? LayoutKind::Tablet : LayoutKind::Phone;
}

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent)
{
    if (!g_navigator)
        g_navigator = this;
}

Navigator* Navigator::instance() { return g_navigator.data(); }

void Navigator::push(QWidget* screen, const QString& route)
{
    screen->setProperty(kRouteProperty, route);
    addWidget(screen);
    setCurrentWidget(screen);
    Q_EMIT topChanged(screen);
}

void Navigator::pushAndClear(QWidget* screen, const QString& route)
{
    while (count() > 0)
        closeScreen(widget(count() - 1));
    push(screen, route);
}

void Navigator::replaceTop(QWidget* screen, const QString& route)
{
    if (count() > 0)
        closeScreen(widget(count() - 1));
    push(screen, route);
}

bool Navigator::pop()
{
    if (count() <= 1)
        return false;
    closeScreen(widget(count() - 1));
    setCurrentIndex(count() - 1);
    Q_EMIT topChanged(top());
    return true;
}

QString Navigator::routeOf(const QWidget* screen)
{
    return screen ? screen->property(kRouteProperty).toString() : QString();
}

QWidget* Navigator::top() const { return count() > 0 ? widget(count() - 1) : nullptr; }

LayoutKind Navigator::layout() const
{
    // The till's window once it has been given a size (a desktop window made handheld-sized
    // takes the handheld layout), else the screen it stands on.
    if (const QWidget* w = window(); w->testAttribute(Qt::WA_Resized))
        return layoutForSize(w->size());
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return layoutForSize(screen ? screen->size() : size());
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QStackedWidget::resizeEvent(event);
    const LayoutKind now = layout();
    if (shownLayout_ && *shownLayout_ != now)
        Q_EMIT layoutChanged(now);
    shownLayout_ = now;
}

void Navigator::closeScreen(QWidget* screen)
{
    removeWidget(screen);
    screen->deleteLater();
}

}  // namespace tabrune
