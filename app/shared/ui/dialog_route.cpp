/*
 * Shows a panel over a dimmed layer that covers the window, and delivers one answer when it
 * closes. open places and raises the route; buttons, keys, outside taps or the loss of its screen
 * then lead to finish, which stores the result, emits it and queues the deletion. answer lets a
 * coroutine wait for that signal. Event filters on the window and the panel repeat the layout when
 * either changes.
 */
#include "shared/ui/dialog_route.h"

#include "shared/ui/window_overlays.h"

#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tabrune {

DialogRoute::DialogRoute(QWidget* window, QWidget* panel, Options options)
    : QWidget(window), panel_(panel), options_(options)
{
    setObjectName(QStringLiteral("dialogRoute"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    panel_->setParent(this);
    // The panel's filter reports content changes and the window's reports resizing; eventFilter
    // answers both with a new layout.
    panel_->installEventFilter(this);
    window->installEventFilter(this);
    setGeometry(window->rect());
}

DialogRoute::~DialogRoute()
{
    // A route that goes away unanswered still answers its awaiting coroutine.
    if (!finished_) {
        // finish sets the same flag, so a route closed normally emits nothing more here.
        finished_ = true;
        Q_EMIT finished(std::nullopt);
    }
}

DialogRoute* DialogRoute::open(QWidget* context, QWidget* panel, Options options)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        // The panel belongs to this call even on failure, so the caller must not delete it or use
        // it afterwards.
        panel->deleteLater();
        return nullptr;
    }
    auto* route = new DialogRoute(window, panel, options);
    route->relayoutPanel();
    route->show();
    route->raise();
    OverlayLayer::restack(window);
    route->setFocus(Qt::OtherFocusReason);
    // The route may be deleted before the callback below runs, so the callback holds it weakly.
    QPointer<DialogRoute> kept(route);
    keepWithScreen(route, context, [kept] {
        // Its screen is gone: a dialog staff may close is closed unanswered; one busy with its
        // action (a card payment waiting for the terminal) shows again until it answers.
        if (!kept || !(kept->options_.barrierDismissible || kept->options_.canPop))
            return false;
        kept->dismiss();
        return true;
    });
    return route;
}

void DialogRoute::closeWith(const QVariant& result) { finish(result); }

void DialogRoute::dismiss() { finish(std::nullopt); }

void DialogRoute::finish(DialogResult result)
{
    // Only the first close counts; a second tap or a late dismissal cannot change the answer.
    if (finished_)
        return;
    finished_ = true;
    // Kept for an answer() call that comes after closing but before the queued deletion; the
    // signal has already passed by then.
    result_ = result;
    hide();
    // The awaiting coroutine is answered through a queued call on this object: emit first,
    // so that the deletion is queued behind it.
    Q_EMIT finished(std::move(result));
    deleteLater();
}

QCoro::Task<DialogResult> DialogRoute::answer(QPointer<DialogRoute> route)
{
    if (!route)
        co_return std::nullopt;
    if (route->finished_)
        co_return route->result_;
    // The coroutine waits on this relay, which it owns, rather than on the route, which may be
    // deleted meanwhile. The direct connection passes the answer on at once, even when it is
    // emitted from the route's destructor.
    auto relay = std::make_unique<DialogAnswerRelay>();
    connect(route.data(), &DialogRoute::finished, relay.get(), &DialogAnswerRelay::answered, Qt::DirectConnection);
    DialogResult result = co_await qCoro(relay.get(), &DialogAnswerRelay::answered);
    co_return result;
}

QList<DialogRoute*> DialogRoute::openRoutes(QWidget* window)
{
    QList<DialogRoute*> out;
    if (!window)
        return out;
    // Closed routes remain children until their deletion runs, so they are skipped.
    for (QObject* child : window->window()->children())
        if (auto* route = qobject_cast<DialogRoute*>(child); route && !route->finished_)
            out << route;
    return out;
}

DialogRoute* DialogRoute::topmost(QWidget* window)
{
    const auto routes = openRoutes(window);
    // Qt keeps child widgets in stacking order and raise() moves one to the end, so the last route
    // is the top one.
    return routes.isEmpty() ? nullptr : routes.last();
}

DialogRoute* DialogRoute::of(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* route = qobject_cast<DialogRoute*>(w))
            return route;
    return nullptr;
}

bool DialogRoute::popTop(QWidget* context)
{
    DialogRoute* route = topmost(context ? context->window() : nullptr);
    if (!route)
        return false;
    // Closes the route without looking at canPop or barrierDismissible; those bind keys and taps,
    // not code.
    route->dismiss();
    return true;
}

void DialogRoute::relayoutPanel()
{
    QWidget* window = parentWidget();
    if (!window || !panel_)
        return;
    setGeometry(window->rect());
    const int roomW = std::max(1, width() - 2 * options_.insetHorizontal);
    const int roomH = std::max(1, height() - 2 * options_.insetVertical);
    int maxW = options_.maxWidth > 0 ? std::min(options_.maxWidth, roomW) : roomW;
    const int maxH = options_.maxHeight > 0 ? std::min(options_.maxHeight, roomH) : roomH;
    // The minimum width wins over the insets: with minWidth 340 in a window 360 wide, side insets
    // of 40 would leave 280, but the panel gets 340. It still cannot exceed the window.
    maxW = std::max(maxW, std::min(options_.minWidth, width()));
    if (panel_->layout())
        panel_->layout()->activate();
    const QSize hint = panel_->sizeHint().expandedTo(panel_->minimumSize()).boundedTo(panel_->maximumSize());
    const int w = std::clamp(std::max(hint.width(), std::min(options_.minWidth, maxW)), 1, maxW);
    // The height is asked for at the final width, since wrapped text needs more of it on a narrow
    // panel.
    int h = panel_->hasHeightForWidth() ? panel_->heightForWidth(w) : hint.height();
    if (h <= 0)
        h = hint.height();
    // The panel's minimum height applies only up to maxH, so a tall minimum cannot push it past
    // the window's insets.
    h = std::clamp(std::max(h, panel_->minimumHeight()), 1, maxH);
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void DialogRoute::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void DialogRoute::mousePressEvent(QMouseEvent* event)
{
    // The barrier takes every press: nothing beneath the dialog is reachable.
    if (options_.barrierDismissible && panel_ && !panel_->geometry().contains(event->position().toPoint()))
        dismiss();
    event->accept();
}

void DialogRoute::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (options_.canPop)
            dismiss();
        // Accepted even when the dialog may not close, so the key does not go on to the window
        // beneath.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DialogRoute::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        relayoutPanel();
    if (watched == panel_ && event->type() == QEvent::LayoutRequest)
        relayoutPanel();
    // The events are only observed; the window and the panel still handle them as usual.
    return QWidget::eventFilter(watched, event);
}

}  // namespace tabrune
