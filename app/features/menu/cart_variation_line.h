#pragma once
// The variation of one cart line as the screens show it under the line's title: a small bullet
// and the variation's ticket text ("<item variation>: <variation>", or the variation alone) cut to
// 30 characters, in grey. A line without a variation shows nothing and takes no space.

#include "features/menu/cart_line.h"

#include <QMargins>
#include <QWidget>

namespace tabrune {

class CartVariationLine : public QWidget {
    Q_OBJECT
public:
    // `gap`: between the bullet and the text; `textSize` in pixels.
    CartVariationLine(const RowMap& line, QMargins spacing, int gap = 8, int textSize = 14, QWidget* parent = nullptr);

    // The text shown; empty for a line without a variation.
    QString text() const { return text_; }

private:
    QString text_;
};

}  // namespace tabrune
