/*
 * Builds the row once, in the constructor, from the text that LineVariation gives for the cart
 * row; nothing refreshes it later, so a changed line needs a new widget.
 */
#include "features/cart/cart_variation_line.h"

#include "features/cart/item_variation.h"
#include "shared/format/format_utils.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tabrune {

CartVariationLine::CartVariationLine(const RowMap& row, int spacing, int gap, int textSize, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cartVariationLine"));
    auto* layout = new QHBoxLayout(this);
    const std::optional<QString> line = LineVariation::ticketLineForRow(row);
    if (!line) {
        // The label code below is skipped and text_ stays empty; the fixed height keeps the row
        // flat even if something shows it again.
        layout->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(0);
        hide();
        return;
    }
    text_ = Utils::truncateText(*line);
    layout->setContentsMargins(0, spacing, 0, spacing);
    layout->setSpacing(gap);
    const QString style = QStringLiteral("color: #757575; font-size: %1px;").arg(textSize);
    auto* bullet = new QLabel(QStringLiteral("\u25CB"));
    bullet->setStyleSheet(style);
    layout->addWidget(bullet);
    auto* label = new QLabel(text_);
    label->setObjectName(QStringLiteral("cartVariationText"));
    label->setStyleSheet(style);
    // Zero minimum width and the Ignored policy keep a long text from widening the panel.
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label, 1);
}

}  // namespace tabrune
