/*
 * Watches input events on the application and tells the idle lock service about those that count
 * as activity. counts judges an event by its type and details; eventFilter reports it while the
 * service still exists, then passes the event on. install keeps one detector for the application
 * and can point it at another service. It needs the application object to exist first.
 */
#include "features/lock/idle_activity_detector.h"

#include "features/lock/idle_lock_service.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

namespace tabrune {

namespace {
bool atOrigin(const QPointF& p) { return p.x() == 0.0 && p.y() == 0.0; }
}  // namespace

IdleActivityDetector::IdleActivityDetector(IdleLockService& service, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("IdleActivityDetector"));
    countInto(service);
}

void IdleActivityDetector::countInto(IdleLockService& service)
{
    // Pointer and lifetime token must change together: the token tells eventFilter whether the
    // pointer may still be used.
    service_ = &service;
    serviceLifetime_ = service.lifetime();
}

IdleActivityDetector* IdleActivityDetector::install(IdleLockService& service)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // The application owns the detector, and the QPointer turns null when it is deleted, so a
    // later call builds a new one instead of using a dangling pointer.
    static QPointer<IdleActivityDetector> installed;
    if (installed) {
        installed->countInto(service);
        return installed;
    }
    installed = new IdleActivityDetector(service, app);
    app->installEventFilter(installed);
    return installed;
}

bool IdleActivityDetector::counts(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // A mouse event made from touch or pen input is skipped; the touch and tablet cases below
        // judge the original.
        if (mouse->source() != Qt::MouseEventNotSynthesized)
            return false;
        if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton)
            return false;  // hovering is not activity
        return !atOrigin(mouse->position());
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        if (wheel->source() != Qt::MouseEventNotSynthesized)
            return false;
        return !atOrigin(wheel->position());
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        const auto* touch = static_cast<const QTouchEvent*>(event);
        // One point away from the origin is enough; an event without points does not count.
        for (const auto& point : touch->points())
            if (!atOrigin(point.position()))
                return true;
        return false;
    }
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove: {
        const auto* tablet = static_cast<const QTabletEvent*>(event);
        if (event->type() == QEvent::TabletMove && tablet->buttons() == Qt::NoButton)
            return false;
        return !atOrigin(tablet->position());
    }
    default:
        return false;
    }
}

bool IdleActivityDetector::eventFilter(QObject* watched, QEvent* event)
{
    // One input event reaches the window and then each widget it propagates to; counting it
    // several times only resets the stopwatch again.
    if (counts(event) && !serviceLifetime_.expired())
        service_->noteActivity();
    return QObject::eventFilter(watched, event);
}

}  // namespace tabrune
