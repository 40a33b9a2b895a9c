#pragma once
// Emptying a layout that is rebuilt in place: its widgets are hidden at once and deleted once the
// event loop runs (a click being handled by one of them finishes first); inner layouts are
// emptied the same way.

class QLayout;

namespace tabrune {

void clearLayout(QLayout* layout);

}  // namespace tabrune
