/*
 * Paints the white rounded panel of a dialog and provides a scroll area that asks for its
 * content's full size but accepts less. DialogRoute reads the size hints and the height for a
 * given width when placing a panel, so the scroll area passes both on from an inner frame that
 * holds the content and its padding.
 */
#include "shared/ui/dialog_panel.h"

#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tabrune {

DialogPanel::DialogPanel(QWidget* parent) : QWidget(parent)
{
    // Without a background of its own, the area outside the rounded corners keeps showing the
    // dimmed window behind.
    setAttribute(Qt::WA_NoSystemBackground);
}

void DialogPanel::setRadius(int radius)
{
    radius_ = radius;
    update();
}

void DialogPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

ShrinkingScrollArea::ShrinkingScrollArea(QWidget* content, QWidget* parent)
    : QScrollArea(parent), content_(content), frame_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    // The frame follows the viewport's width, so text wraps instead of needing the switched-off
    // horizontal bar.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame_->setObjectName(QStringLiteral("dialogBodyFrame"));
    frame_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(0, 0, 0, 0);
    if (content_)
        column->addWidget(content_);
    setWidget(frame_);
    // The panel is white; so is everything the body lies on.
    for (QWidget* layer : {static_cast<QWidget*>(this), viewport(), frame_}) {
        QPalette palette = layer->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::Base, Qt::white);
        layer->setPalette(palette);
    }
    viewport()->setAutoFillBackground(true);
}

void ShrinkingScrollArea::setBodyPadding(const QMargins& margins) { frame_->layout()->setContentsMargins(margins); }

QSize ShrinkingScrollArea::sizeHint() const
{
    // Applies pending layout changes first, so the hint does not describe older content.
    frame_->layout()->activate();
    return frame_->sizeHint();
}

QSize ShrinkingScrollArea::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // A small minimum lets a layout squeeze the area until it scrolls: content of 300 by 600
    // reports 80 by 48, while 60 by 30 stays as it is.
    return {std::min(hint.width(), 80), std::min(hint.height(), 48)};
}

bool ShrinkingScrollArea::hasHeightForWidth() const { return frame_->hasHeightForWidth(); }

int ShrinkingScrollArea::heightForWidth(int width) const
{
    // Wrapped text gets taller as the width shrinks; content without that dependency keeps its
    // normal height.
    return frame_->hasHeightForWidth() ? frame_->heightForWidth(width) : sizeHint().height();
}

}  // namespace tabrune
