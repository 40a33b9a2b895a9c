#include "shared/ui/pull_to_refresh.h"

#include "shared/ui/app_color.h"
#include "shared/ui/button_builders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tabrune {

namespace {

constexpr int kDisc = 40;

}  // namespace

PullToRefresh::PullToRefresh(QScrollArea* area, std::function<void()> refresh)
    : QObject(area), area_(area), refresh_(std::move(refresh))
{
    auto* disc = new QFrame(area);
    disc->setObjectName(QStringLiteral("pull-to-refresh"));
    disc->setFixedSize(kDisc, kDisc);
    disc->setStyleSheet(QStringLiteral("QFrame#pull-to-refresh { background: white; border: 1px solid #E0E0E0;"
                                       " border-radius: %1px; }")
                            .arg(kDisc / 2));
    disc->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inside = new QVBoxLayout(disc);
    inside->setContentsMargins(8, 8, 8, 8);
    inside->addWidget(new BusySpinner(AppColor::mainColor(), 3));
    disc->hide();
    indicator_ = disc;
    // The presses land on the list's rows, not on the list: every mouse event of the application
    // is looked at, and those for a widget inside the list are taken.
    qApp->installEventFilter(this);
}

PullToRefresh::~PullToRefresh() { qApp->removeEventFilter(this); }

bool PullToRefresh::isShowing() const { return indicator_->isVisible(); }

void PullToRefresh::place(int pulledPx)
{
    if (!area_)
        return;
    // The disc comes down with the finger, at half its speed, to at most 60 below the top.
    const int y = std::min(pulledPx / 2, 60) - kDisc / 2 + 4;
    indicator_->move((area_->width() - kDisc) / 2, y);
    indicator_->show();
    indicator_->raise();
}

void PullToRefresh::finish(bool refresh)
{
    pulling_ = false;
    tracking_ = false;
    if (!refresh) {
        if (!hold_ || !hold_->isActive())
            indicator_->hide();
        return;
    }
    place(kTriggerPx);
    QPointer<QWidget> disc(indicator_);
    hold_ = Clock::instance().startTimer(kHoldMs, [disc] {
        if (disc)
            disc->hide();
    });
    if (refresh_)
        refresh_();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!area_ || !widget || !area_->viewport()->isVisible())
        return false;
    QWidget* viewport = area_->viewport();
    if (widget != viewport && !viewport->isAncestorOf(widget))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->globalPosition().toPoint();
    // A press is seen by the widget under it and again by each parent it is passed on to.
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton || (tracking_ && mouse->timestamp() == pressedAt_ && at == start_))
            return false;
        pressedAt_ = mouse->timestamp();
        const QScrollBar* bar = area_->verticalScrollBar();
        tracking_ = bar->value() <= bar->minimum();  // only a list at its top pulls
        pulling_ = false;
        pulled_ = 0;
        start_ = at;
        pressed_ = nullptr;
        for (QWidget* w = widget; w && w != viewport; w = w->parentWidget())
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                pressed_ = button;
                break;
            }
        return false;
    }
    if (!tracking_)
        return false;
    const QPoint moved = at - start_;
    if (type == QEvent::MouseMove) {
        if (!(mouse->buttons() & Qt::LeftButton)) {
            finish(false);
            return false;
        }
        if (!pulling_ && moved.y() > kSlopPx && moved.y() > std::abs(moved.x())) {
            pulling_ = true;
            if (pressed_)
                pressed_->setDown(false);  // the row is not chosen when the finger lifts
        }
        if (!pulling_)
            return false;
        pulled_ = std::max(0, moved.y());
        place(pulled_);
        return true;
    }
    // The release: a pull far enough down refreshes; the release still reaches the row, which
    // is no longer down and so takes no tap.
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool wasPulling = pulling_;
    finish(wasPulling && std::max(0, moved.y()) >= kTriggerPx);
    return false;
}

}  // namespace tabrune
