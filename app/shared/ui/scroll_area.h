#pragma once
// The vertical scroll area of the screens and dialogs: no frame, no sideways scrolling, its body
// resized with it; and the swipe of strips that scroll sideways.

class QScrollArea;
class QWidget;

namespace tabrune {

QScrollArea* verticalScrollArea(QWidget* parent = nullptr);

// Lets a strip without a scroll bar be swiped (dragged) to reach what lies past its edge. A press
// reaches the tile under it at once, not held back to see whether a swipe follows, so a tap
// still lands on the tile it was meant for.
void swipeToScroll(QScrollArea* area);

}  // namespace tabrune
