/*
 * Paints the status marks into a rectangle handed in by the caller, turning one enum value into a
 * colour and a word or symbol. The painting is static and keeps no state, so a list delegate can
 * call it for each row with its own painter, while the stuck badge as a widget passes its stored
 * status to the same function. The functions here that change the painter's font, pen or brush
 * save and restore it, so the next cell starts with the settings it had.
 */
#include "features/logs/order_sync_log_badges.h"

#include "shared/widgets/log_widgets.h"

#include <QPainter>

namespace tabrune::logs {

using records::logs::OrderStuckStatus;
using records::logs::OrderSyncFailureScope;
using records::logs::OrderSyncFailureUploadStatus;

namespace {

constexpr int kDot = 12;
constexpr int kGap = 6;

QFont boldOf(const QPainter& painter, int pixelSize = 0)
{
    QFont font = painter.font();
    font.setBold(true);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

QString stuckText(OrderStuckStatus status)
{
    return status == OrderStuckStatus::synced ? QStringLiteral("Resolved") : QStringLiteral("Stuck");
}

// The parameter lead is the width of the mark before the text. With a 12 px dot and a text 50 px
// wide the width is 12 + 6 + 50 + 8 = 76; the height is the bold font's height plus 6, but at
// least 24.
QSize badgeSize(const QWidget& widget, const QString& text, int lead)
{
    QFont font = widget.font();
    font.setBold(true);
    return {lead + kGap + QFontMetrics(font).horizontalAdvance(text) + 8, std::max(24, QFontMetrics(font).height() + 6)};
}

}  // namespace

// ---- stuck or resolved ----

OrderStuckBadge::OrderStuckBadge(const records::logs::OrderSyncFailureLog& log, QWidget* parent)
    : QWidget(parent), status_(log.status)
{
    setObjectName(status_ == OrderStuckStatus::synced ? QStringLiteral("badge-resolved") : QStringLiteral("badge-stuck"));
    setToolTip(stuckText(status_));
}

void OrderStuckBadge::paint(QPainter& painter, const QRect& area, OrderStuckStatus status)
{
    painter.save();
    const QColor colour = status == OrderStuckStatus::synced ? LogColours::green() : LogColours::red();
    painter.setFont(boldOf(painter));
    const QFontMetrics metrics(painter.font());
    // Measured after the bold font is set, since bold text is wider. In an area 104 px wide the
    // text gets at most 86 px, and a 40 px text makes a mark of 58 px that starts 23 px in.
    const QString text = metrics.elidedText(stuckText(status), Qt::ElideRight, std::max(0, area.width() - kDot - kGap));
    const int width = kDot + kGap + metrics.horizontalAdvance(text);
    const int left = area.left() + std::max(0, (area.width() - width) / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRect(left, area.center().y() - kDot / 2, kDot, kDot));
    painter.setPen(colour);
    painter.drawText(QRect(left + kDot + kGap, area.top(), area.right() - left - kDot - kGap + 1, area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

QSize OrderStuckBadge::sizeHint() const { return badgeSize(*this, stuckText(status_), kDot); }

void OrderStuckBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), status_);
}

// ---- order or item ----

void OrderSyncScopeChip::paint(QPainter& painter, const QRect& area, OrderSyncFailureScope scope)
{
    painter.save();
    const QColor colour = scope == OrderSyncFailureScope::item ? LogColours::orange() : LogColours::grey();
    painter.setFont(boldOf(painter, 11));
    const QFontMetrics metrics(painter.font());
    const QString text = records::wireText(scope);
    const QRect tag(area.left(), area.center().y() - (metrics.height() + 2) / 2,
                    std::min(area.width(), metrics.horizontalAdvance(text) + 10), metrics.height() + 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the 1 px outline on pixel centres, so antialiasing does not smear
    // it over two.
    painter.drawRoundedRect(QRectF(tag).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.drawText(tag, Qt::AlignCenter, text);
    painter.restore();
}

// ---- uploaded or not ----

void OrderSyncUploadBadge::paint(QPainter& painter, const QRect& area, OrderSyncFailureUploadStatus status)
{
    paintSyncStatus(painter, area, status == OrderSyncFailureUploadStatus::synced);
}

}  // namespace tabrune::logs
