/*
 * Keeps a scroll bar within a share of its range and animates it to a share on request. Each value
 * change is checked against the limit worked out at that moment, and an overshoot is corrected in
 * one queued step. A tap on a registered field goes through the event filter to the same
 * animation.
 */
#include "features/home/scroll_limit.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace tabrune::home {

ScrollLimit::ScrollLimit(QScrollArea* area, std::function<double()> share)
    : QObject(area), bar_(area->verticalScrollBar()), share_(std::move(share))
{
    connect(bar_, &QScrollBar::valueChanged, this, &ScrollLimit::check);
}

int ScrollLimit::limit() const
{
    if (!bar_)
        return 0;
    const double share = std::clamp(share_ ? share_() : 1.0, 0.0, 1.0);
    // With a range of 0 to 400 and a share of 0.5 the limit is 200.
    return bar_->minimum() + static_cast<int>((bar_->maximum() - bar_->minimum()) * share);
}

void ScrollLimit::check(int value)
{
    // The correction's own setValue comes back here while pending_ is still set, so it queues no
    // second one.
    if (pending_ || value <= limit())
        return;
    // Put back after the current event, once, whatever else scrolls meanwhile.
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (bar_)
            bar_->setValue(std::min(bar_->value(), limit()));
        pending_ = false;
    });
}

void ScrollLimit::scrollToShare(double share, int delayMs, int durationMs)
{
    QTimer::singleShot(delayMs, this, [this, share, durationMs] {
        if (!bar_)
            return;
        auto* move = new QPropertyAnimation(bar_, "value", this);
        move->setDuration(durationMs);
        move->setEasingCurve(QEasingCurve::InOutQuad);
        move->setStartValue(bar_->value());
        move->setEndValue(bar_->minimum() + static_cast<int>((bar_->maximum() - bar_->minimum()) * share));
        move->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void ScrollLimit::scrollOnTap(QWidget* field, double share)
{
    // The share travels on the field itself, so one filter serves several fields.
    field->setProperty("scrollShare", share);
    field->installEventFilter(this);
}

bool ScrollLimit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const QVariant share = watched->property("scrollShare");
        if (share.isValid())
            scrollToShare(share.toDouble());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tabrune::home
