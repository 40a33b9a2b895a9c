#include "shared/ui/scroll_area.h"

#include <QFrame>
#include <QScrollArea>

namespace tabrune {

QScrollArea* verticalScrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

}  // namespace tabrune
