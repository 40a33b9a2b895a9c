#pragma once
// The vertical scroll area of the screens and dialogs: no frame, no sideways scrolling, its body
// resized with it.

class QScrollArea;
class QWidget;

namespace tabrune {

QScrollArea* verticalScrollArea(QWidget* parent = nullptr);

}  // namespace tabrune
