#pragma once
// The chosen variation of one cart line ("Size: Large 13\"") as the cart, the bill panel and the
// order history's detail show it under the line's title: a hollow bullet, a gap and the text in
// grey, cut to 30 characters. A line without a variation shows nothing and takes no space.

#include "features/cart/cart_line.h"

#include <QWidget>

namespace tabrune {

class CartVariationLine : public QWidget {
    Q_OBJECT
public:
    // `spacing` is the room above and below the text, `gap` the room between the bullet and the
    // text, `textSize` the text's pixel size.
    explicit CartVariationLine(const RowMap& row, int spacing = 4, int gap = 6, int textSize = 14, QWidget* parent = nullptr);

    // What the line shows after its bullet; empty when the row has no variation.
    const QString& text() const { return text_; }

private:
    QString text_;
};

}  // namespace tabrune
