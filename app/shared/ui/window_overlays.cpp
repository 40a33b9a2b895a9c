/*
 * Keeps two transparent layers per window, one for banners and one for toasts, and ties dialogs to
 * the screen they were opened over. A layer is a child of its window and its entries are children
 * of the layer, so the window owns them all and their child order is the order in which they are
 * placed. Whoever adds or removes an entry calls relayout(); a window resize does so through the
 * event filter. Raising any other child of the window puts it above the layers, so restack() has
 * to follow, as it does in keepWithScreen().
 */
#include "shared/ui/window_overlays.h"

#include "core/navigation/navigator.h"
#include "shared/ui/dialog_route.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace tabrune {

namespace {
const char* layerName(OverlayLayer::Level level)
{
    return level == OverlayLayer::Level::banners ? "tabruneBannerLayer" : "tabruneToastLayer";
}
constexpr const char* kGravityProperty = "tabruneToastGravity";  // 0 top, 1 centre, 2 bottom
constexpr int kToastEdgeGap = 64;
constexpr int kToastTopGap = 110;
constexpr int kToastSpacing = 8;
}  // namespace

OverlayLayer::OverlayLayer(QWidget* window, Level level) : QWidget(window), level_(level)
{
    setObjectName(QLatin1String(layerName(level)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    // The filter is how the layer learns of the window's resizes. The explicit show() is needed
    // because a child added to a window already on screen stays hidden otherwise.
    window->installEventFilter(this);
    show();
}

OverlayLayer* OverlayLayer::of(QWidget* window, Level level)
{
    if (!window)
        return nullptr;
    window = window->window();
    for (QObject* child : window->children()) {
        auto* layer = qobject_cast<OverlayLayer*>(child);
        if (layer && layer->level_ == level)
            return layer;
    }
    auto* layer = new OverlayLayer(window, level);
    // A new child lands on top of its siblings, so a banner layer made after the toast layer would
    // cover the toasts without this.
    restack(window);
    return layer;
}

void OverlayLayer::restack(QWidget* window)
{
    if (!window)
        return;
    window = window->window();
    // The layers are collected first and raised afterwards, because raise() reorders the very list
    // of children the loop walks.
    OverlayLayer* banners = nullptr;
    OverlayLayer* toasts = nullptr;
    for (QObject* child : window->children()) {
        if (auto* layer = qobject_cast<OverlayLayer*>(child))
            (layer->level_ == Level::banners ? banners : toasts) = layer;
    }
    if (banners)
        banners->raise();
    if (toasts)
        toasts->raise();
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    // The event is passed on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void OverlayLayer::relayout()
{
    if (level_ == Level::toasts)
        layoutToasts();
    else
        layoutBanners();
}

void OverlayLayer::layoutToasts()
{
    // Toasts of one position form a column: from the top edge down, around the middle, or
    // from the bottom edge up (the newest nearest the edge).
    QList<QWidget*> columns[3];
    // Hidden entries take no room. A toast without the gravity property reads as 0 and joins the
    // top column.
    for (QObject* child : children()) {
        auto* toast = qobject_cast<QWidget*>(child);
        if (toast && !toast->isHidden())
            columns[std::clamp(toast->property(kGravityProperty).toInt(), 0, 2)].append(toast);
    }
    const int maxWidth = std::max(120, width() * 8 / 10);
    auto place = [&](QWidget* toast, int y) {
        toast->setMaximumWidth(maxWidth);
        const int w = std::min(maxWidth, toast->sizeHint().width());
        const int h = toast->hasHeightForWidth() ? toast->heightForWidth(w) : toast->sizeHint().height();
        toast->setGeometry((width() - w) / 2, y, w, h);
        return h;
    };
    // Measures without moving: the middle and bottom columns need heights before they know where a
    // toast starts. It must work out the size just as `place` does, or toasts would overlap.
    auto heightOf = [&](QWidget* toast) {
        const int w = std::min(maxWidth, toast->sizeHint().width());
        return toast->hasHeightForWidth() ? toast->heightForWidth(w) : toast->sizeHint().height();
    };
    // Top toasts start below the place of the top banners.
    int y = kToastTopGap;
    for (QWidget* toast : columns[0])
        y += place(toast, y) + kToastSpacing;
    int total = 0;
    for (QWidget* toast : columns[1])
        total += heightOf(toast) + kToastSpacing;
    // The total counts a gap after the last toast too, so one gap is given back. Two toasts of 40
    // in a height of 600 total 96, start at 256 and end at 344, centred on 300.
    y = (height() - total + kToastSpacing) / 2;
    for (QWidget* toast : columns[1])
        y += place(toast, y) + kToastSpacing;
    // Bottom toasts stand clear of the screens' bottom buttons: an eighth of the height up.
    y = height() - std::max(kToastEdgeGap, height() / 8);
    // Walks from the newest to the oldest. In a height of 800 the edge is at 700: a newest toast
    // of 40 sits at 660, the one before it at 612.
    for (auto it = columns[2].rbegin(); it != columns[2].rend(); ++it) {
        y -= heightOf(*it);
        place(*it, y);
        y -= kToastSpacing;
    }
}

void OverlayLayer::layoutBanners()
{
    // Each banner keeps the place it was given when it was made; its height follows its text.
    for (QObject* child : children()) {
        auto* banner = qobject_cast<QWidget*>(child);
        if (!banner || banner->isHidden())
            continue;
        const QRect slot = banner->property("tabruneBannerSlot").toRect();
        const int h = banner->hasHeightForWidth() ? banner->heightForWidth(slot.width()) : banner->sizeHint().height();
        banner->setGeometry(slot.x(), slot.y(), slot.width(), h);
    }
}

QWidget* scaffoldOf(QWidget* context)
{
    if (!context)
        return nullptr;
    // Climbs from `context` to the first direct child of the navigator, dialog or window it meets.
    // A dialog does not lie on a page, so there the navigator's top page stands in for it,
    // provided both share a window.
    for (QWidget* w = context; w; w = w->parentWidget()) {
        if (qobject_cast<Navigator*>(w->parentWidget()))
            return w;
        if (qobject_cast<DialogRoute*>(w)) {
            Navigator* navigator = Navigator::instance();
            if (navigator && navigator->window() == w->window() && navigator->top())
                return navigator->top();
            return w->window();
        }
        if (w->isWindow())
            return w;
    }
    return context->window();
}

void keepWithScreen(QWidget* overlay, QWidget* context, std::function<bool()> leave)
{
    Navigator* navigator = Navigator::instance();
    if (!overlay || !navigator || navigator->window() != overlay->window())
        return;
    QWidget* page = scaffoldOf(context ? context : overlay);
    if (!page || page->parentWidget() != navigator)
        page = navigator->top();
    if (!page || navigator->indexOf(page) < 0)
        return;
    QPointer<QWidget> owner(page);
    QPointer<Navigator> nav(navigator);
    QPointer<QWidget> self(overlay);
    // The flag is shared because `follow` is copied into the connection: the direct call at the
    // end may hide the overlay, and the connected copy must know of it to show it again. It is set
    // only when the overlay was hidden here, so one hidden by someone else is not brought back.
    auto covered = std::make_shared<bool>(false);
    auto follow = [nav, owner, self, covered, leave](QWidget* top) {
        if (!self || !nav)
            return;
        // The screen has left the stack, which is noticed at the next topChanged. The flag is
        // cleared before `leave` runs, so a change of top screen during that call cannot run it
        // twice. After a true answer the overlay is not touched again, as it may be gone.
        if (!owner || nav->indexOf(owner) < 0) {
            if (*covered) {
                *covered = false;
                if (!leave()) {
                    self->show();
                    self->raise();
                    OverlayLayer::restack(self->window());
                }
            }
            return;
        }
        if (top == owner.data()) {
            if (*covered) {
                *covered = false;
                self->show();
                self->raise();
                OverlayLayer::restack(self->window());
                self->setFocus(Qt::OtherFocusReason);
            }
        } else if (!*covered && !self->isHidden()) {
            *covered = true;
            self->hide();
        }
    };
    // With the overlay as the context object, the connection ends when the overlay is destroyed.
    QObject::connect(navigator, &Navigator::topChanged, overlay, follow);
    // Opened over a screen that is already covered: hidden until it is back on top.
    follow(navigator->top());
}

}  // namespace tabrune
