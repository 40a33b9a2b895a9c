#include "features/home/table_tile.h"

#include "features/home/customer_request_chips.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tabrune {

using tables::FloorDetailBean;
using tables::FloorTableList;

namespace {

constexpr QRgb kOccupied = 0xFF00B877;
constexpr QRgb kLabel = 0xFF1F1F39;

// The widths of a tile's border: a free table has a thin black line all round; an occupied one a
// band in the occupied colour along its top (20 on a square table, 10 on a round one) and 2 on
// the other sides.
QMarginsF borderOf(bool square, bool occupied)
{
    if (!occupied)
        return {1, 1, 1, 1};
    return {2, square ? 20.0 : 10.0, 2, 2};
}

// A rounded rectangle whose corners each have their own radius (none below 0).
QPainterPath roundedBox(const QRectF& r, double topLeft, double topRight, double bottomRight, double bottomLeft)
{
    auto clampRadius = [&r](double v) { return std::clamp(v, 0.0, std::min(r.width(), r.height()) / 2); };
    topLeft = clampRadius(topLeft);
    topRight = clampRadius(topRight);
    bottomRight = clampRadius(bottomRight);
    bottomLeft = clampRadius(bottomLeft);
    QPainterPath path;
    path.moveTo(r.left() + topLeft, r.top());
    path.lineTo(r.right() - topRight, r.top());
    path.arcTo(QRectF(r.right() - 2 * topRight, r.top(), 2 * topRight, 2 * topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottomRight);
    path.arcTo(QRectF(r.right() - 2 * bottomRight, r.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0, -90);
    path.lineTo(r.left() + bottomLeft, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(r.left(), r.top() + topLeft);
    path.arcTo(QRectF(r.left(), r.top(), 2 * topLeft, 2 * topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

}  // namespace

// ---------------------------------------------------------------- table tile

TableTile::TableTile(FloorTableList table, bool phone, QWidget* parent)
    : QAbstractButton(parent), table_(std::move(table)), phone_(phone)
{
    const tables::TileGeometry g = tables::tileGeometry(table_);
    square_ = g.square;
    size_ = g.size;
    setObjectName(QStringLiteral("tableTile"));
    const QString number = table_.tableNumber.value_or(QString());
    setText(number);
    setAccessibleName(QStringLiteral("Table %1").arg(number));
    setAccessibleDescription(table_.isCheck ? QStringLiteral("Occupied") : QStringLiteral("Free"));
    setToolTip(number);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(600);
    connect(&pressTimer_, &QTimer::timeout, this, [this] {
        longFired_ = true;
        // The menu the press opens takes the mouse, so the release never comes here: the tile
        // is let go now, not left drawn as pressed once the menu has closed.
        setDown(false);
        Q_EMIT longPressed(mapToGlobal(pressPos_));
    });
}

QSize TableTile::sizeHint() const { return size_.toSize(); }

void TableTile::mousePressEvent(QMouseEvent* event)
{
    longFired_ = false;
    pressPos_ = event->position().toPoint();
    // A long press is a held left button; the right button opens the menu by itself, once.
    if (!phone_ && event->button() == Qt::LeftButton)
        pressTimer_.start();
    QAbstractButton::mousePressEvent(event);
}

void TableTile::mouseReleaseEvent(QMouseEvent* event)
{
    pressTimer_.stop();
    if (longFired_) {
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void TableTile::contextMenuEvent(QContextMenuEvent* event)
{
    if (phone_)
        return;
    pressTimer_.stop();
    setDown(false);
    Q_EMIT longPressed(event->globalPos());
}

void TableTile::paintEvent(QPaintEvent*)
{
    if (size_.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tile is drawn at its stored size and scaled as a whole: border and label too.
    p.scale(width() / size_.width(), height() / size_.height());
    const QRectF outer(QPointF(0, 0), size_);
    const bool busy = table_.isCheck;
    const QMarginsF border = borderOf(square_, busy);
    const QRectF inner = outer.marginsRemoved(border);
    const QColor line = busy ? QColor::fromRgba(kOccupied) : QColor(Qt::black);
    const QColor fill = isDown() ? QColor(0xF2F2F2) : QColor(Qt::white);
    QPainterPath outside;
    QPainterPath inside;
    if (square_) {
        constexpr double radius = 10;
        outside.addRoundedRect(outer, radius, radius);
        inside = roundedBox(inner, radius - std::max(border.left(), border.top()), radius - std::max(border.right(), border.top()),
                            radius - std::max(border.right(), border.bottom()), radius - std::max(border.left(), border.bottom()));
    } else {
        outside.addEllipse(outer);
        inside.addEllipse(inner);
    }
    p.fillPath(outside, line);
    p.fillPath(inside.intersected(outside), fill);

    QFont f = font();
    f.setBold(true);
    int size = phone_ ? (square_ ? 18 : 15) : 24;
    f.setPixelSize(size);
    const QString label = text();
    // The number centred with 3 around it inside the border; a number too long for the tile
    // shrinks, then is cut, so it stays inside.
    QRectF textRect = inner.adjusted(3, 3, -3, -3);
    if (!square_)  // the widest part of a circle that holds a line of text
        textRect = inner.adjusted(inner.width() * 0.12, inner.height() * 0.2, -inner.width() * 0.12, -inner.height() * 0.2);
    while (size > 11 && QFontMetricsF(f).horizontalAdvance(label) > textRect.width())
        f.setPixelSize(--size);
    p.setFont(f);
    p.setPen(QColor::fromRgba(kLabel));
    p.drawText(textRect, Qt::AlignCenter, QFontMetrics(f).elidedText(label, Qt::ElideRight, int(textRect.width())));
}

// ---------------------------------------------------------------- request chips

RequestChipStrip::RequestChipStrip(QString tableId, QList<CustomerRequest> requests, QList<CustomerRequestType> kinds,
                                   QWidget* parent)
    : QWidget(parent), tableId_(std::move(tableId)), requests_(std::move(requests)), kinds_(std::move(kinds))
{
    setObjectName(QStringLiteral("requestChips"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RequestChipStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    home::CustomerRequestChips(requests_, kinds_).paint(p, QRectF(rect()));
}

// ---------------------------------------------------------------- floor canvas

FloorCanvas::FloorCanvas(bool phone, QWidget* parent) : QWidget(parent), phone_(phone)
{
    setObjectName(QStringLiteral("floorCanvas"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#floorCanvas { background: #F5F5F5; }"));
    // The floor plan's own area: a tile placed outside it is cut off, as the plan draws it.
    setFixedSize(int(tables::kCanvasWidth), int(tables::kCanvasHeight));
}

QList<TableTile*> FloorCanvas::tiles() const
{
    QList<TableTile*> out;
    for (const auto& t : tiles_)
        if (t)
            out << t;
    return out;
}

QList<RequestChipStrip*> FloorCanvas::chipStrips() const
{
    QList<RequestChipStrip*> out;
    for (const auto& s : strips_)
        if (s)
            out << s;
    return out;
}

TableTile* FloorCanvas::tileFor(const QString& tableNumber) const
{
    for (TableTile* t : tiles())
        if (t->text() == tableNumber)
            return t;
    return nullptr;
}

void FloorCanvas::setFloor(const std::optional<FloorDetailBean>& floor, const CustomerRequestService* requests)
{
    for (const auto& t : tiles_)
        if (t) {
            t->hide();  // gone from the floor at once, deleted on the next pass
            t->deleteLater();
        }
    for (const auto& s : strips_)
        if (s) {
            s->hide();
            s->deleteLater();
        }
    tiles_.clear();
    strips_.clear();
    if (!floor)
        return;
    for (const FloorTableList& table : floor->floorTableList) {
        if (table.tableDeleted || tables::isDefaultTable(table))
            continue;
        const tables::TileGeometry g = tables::tileGeometry(table);
        auto* tile = new TableTile(table, phone_, this);
        tile->setGeometry(g.rect.toRect());
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { Q_EMIT tileTapped(tile->table()); });
        connect(tile, &TableTile::longPressed, this,
                [this, tile](QPoint pos) { Q_EMIT tileLongPressed(tile->table(), pos); });
        tile->show();
        tiles_ << tile;
        if (!requests)
            continue;
        QList<CustomerRequest> pending =
            requests->pendingFor(table.tableId.value_or(QString()), table.uuid.value_or(QString()));
        if (pending.isEmpty())
            continue;
        auto* strip = new RequestChipStrip(table.tableId.value_or(QString()), std::move(pending), requests->requestTypes.get(), this);
        strip->setGeometry(tables::requestChipStrip(g, table).toRect());
        strips_ << strip;
    }
    // The chips over every tile, so a neighbour never covers them.
    for (const auto& s : strips_) {
        s->show();
        s->raise();
    }
}

}  // namespace tabrune
