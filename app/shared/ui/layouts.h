#pragma once
// Emptying a layout that is rebuilt in place: its widgets are hidden at once and deleted once the
// event loop runs (a click being handled by one of them finishes first); inner layouts are
// emptied the same way. And a layout that lines its widgets up left to right and wraps them onto
// further lines where the width runs out (rows of chips).

#include <QLayout>
#include <QList>

namespace tabrune {

void clearLayout(QLayout* layout);

class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget* parent = nullptr, int spacing = 8);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    // The height the items take at `width`. It is not offered to the layouts around as a height
    // for width (a window would then grow to fit its narrowest width): the layout sets its own
    // widget's minimum height each time it places the items.
    int heightFor(int width) const { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;

private:
    // Lines the items up inside `rect` (placing them when `place`); the height they take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    int gap_;
};

}  // namespace tabrune
