/*
 * Turns one stored cart line into a row of a tinted bullet and a short text. LineVariation reads
 * the line, and the constructor does all the work once, so later changes to the line do not reach
 * the widget.
 */
#include "features/menu/cart_variation_line.h"

#include "features/menu/item_variation.h"
#include "shared/format/format_utils.h"
#include "shared/ui/assets.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace tabrune {

CartVariationLine::CartVariationLine(const RowMap& line, QMargins spacing, int gap, int textSize, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cartVariationLine"));
    const std::optional<LineVariation> variation = LineVariation::fromRow(line);
    if (!variation) {
        // No layout is made here and text_ stays empty; the Ignored policy keeps a parent layout
        // from counting a size hint.
        hide();
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return;
    }
    text_ = Utils::truncateText(variation->ticketLine());
    const QColor grey(0x75, 0x75, 0x75);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(spacing);
    row->setSpacing(gap);
    auto* bullet = new QLabel(this);
    // Two thirds of the text size in whole pixels, but at least 8: 14 gives 28 / 3 = 9, while 10
    // gives 6 and so 8.
    const int mark = std::max(8, textSize * 2 / 3);
    bullet->setPixmap(assets::tinted(assets::icon("circle"), QSize(mark, mark), grey));
    row->addWidget(bullet, 0, Qt::AlignVCenter);
    auto* label = new QLabel(text_, this);
    label->setObjectName(QStringLiteral("variationText"));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(grey.name()).arg(textSize));
    row->addWidget(label, 1);
}

}  // namespace tabrune
