/*
 * Creates frameless vertical scroll areas and, separately, lets an existing area be dragged with
 * the left button through QScroller.
 */
#include "shared/ui/scroll_area.h"

#include <QFrame>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>

namespace tabrune {

QScrollArea* verticalScrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

void swipeToScroll(QScrollArea* area)
{
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    if (QScroller* swipe = QScroller::scroller(area->viewport())) {
        // scrollerProperties() returns a copy, so the zero press delay takes effect only once the
        // copy is set back.
        QScrollerProperties properties = swipe->scrollerProperties();
        properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.0);
        swipe->setScrollerProperties(properties);
    }
}

}  // namespace tabrune
