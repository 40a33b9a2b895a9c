/*
 * Empties layouts for rebuilding and implements a wrapping row layout. WrapLayout keeps its items
 * in a list, and one routine, arrange(), serves both measuring and placing, so the two cannot
 * disagree. Placing also feeds the resulting height back to the parent widget as its minimum
 * height.
 */
#include "shared/ui/layouts.h"

#include <QWidget>

#include <algorithm>

namespace tabrune {

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        // Deleting an item leaves its widget alone, but a nested layout is its own item and goes
        // here, which is why it is emptied first.
        delete item;
    }
}

WrapLayout::WrapLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::itemAt(int index) const { return index >= 0 && index < items_.size() ? items_.at(index) : nullptr; }

QLayoutItem* WrapLayout::takeAt(int index) { return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr; }

QSize WrapLayout::minimumSize() const
{
    QSize size;
    // Takes the largest single item, not the sum, since items can wrap: 40 by 20 and 60 by 30 give
    // 60 by 30 plus margins.
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const int height = arrange(rect, true);
    if (QWidget* holder = parentWidget(); holder && holder->minimumHeight() != height)
        holder->setMinimumHeight(height);
}

int WrapLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), QWIDGETSIZE_MAX));
        // With width 100, gap 8 and three items of 40 by 20, the third would end at 136, so it
        // starts a new line at y 28 and the total height is 48. The first item of a line never
        // wraps, however wide.
        if (x > area.x() && x + hint.width() > area.x() + area.width()) {
            x = area.x();
            y += lineHeight + gap_;
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + gap_;
        lineHeight = std::max(lineHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    return y + lineHeight - rect.y() + m.bottom();
}

}  // namespace tabrune
