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

}  // namespace

// ---------------------------------------------------------------- table tile

TableTile::TableTile(FloorTableList table, bool phone, QWidget* parent)
    : QAbstractButton(parent), table_(std::move(table)), phone_(phone)
{
    square_ = table_.tableType.value_or(QString()) == QLatin1String("SquareTable");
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
        Q_EMIT longPressed(mapToGlobal(pressPos_));
    });
}

void TableTile::setRequests(const QList<CustomerRequest>& requests, const QList<CustomerRequestType>& kinds)
{
    requests_ = requests;
    kinds_ = kinds;
    update();
}

QSize TableTile::sizeHint() const { return {120, 120}; }

void TableTile::mousePressEvent(QMouseEvent* event)
{
    longFired_ = false;
    pressPos_ = event->position().toPoint();
    if (!phone_)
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
    Q_EMIT longPressed(event->globalPos());
}

void TableTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool busy = table_.isCheck;
    const QColor border = busy ? QColor::fromRgba(kOccupied) : QColor(Qt::black);
    QPainterPath shape;
    if (square_)
        shape.addRoundedRect(r, 10, 10);
    else
        shape.addEllipse(r);
    p.fillPath(shape, isDown() ? QColor(0xF2F2F2) : QColor(Qt::white));
    p.setPen(QPen(border, busy ? 3 : 1));
    p.drawPath(shape);
    if (busy) {
        // The thick top edge of an occupied table.
        p.save();
        p.setClipPath(shape);
        const double band = square_ ? std::min(20.0, r.height() / 4) : std::min(10.0, r.height() / 6);
        const double top = square_ ? r.top() : r.top() + r.height() * 0.05;
        p.fillRect(QRectF(r.left(), r.top(), r.width(), top - r.top() + band), border);
        p.restore();
    }
    QFont f = font();
    f.setBold(true);
    int size = phone_ ? (square_ ? 18 : 15) : 24;
    f.setPixelSize(size);
    const QString label = text();
    // Long labels shrink, then elide, so they stay inside the tile.
    QRectF textRect = r.adjusted(6, busy && square_ ? 20 : 6, -6, requests_.isEmpty() ? -6 : -32);
    if (!square_)
        textRect = r.adjusted(r.width() * 0.15, r.height() * 0.2, -r.width() * 0.15, -r.height() * 0.2);
    while (size > 11 && QFontMetrics(f).horizontalAdvance(label) > textRect.width()) {
        f.setPixelSize(--size);
    }
    p.setFont(f);
    p.setPen(QColor::fromRgba(kLabel));
    p.drawText(textRect, Qt::AlignCenter, QFontMetrics(f).elidedText(label, Qt::ElideRight, int(textRect.width())));

    if (requests_.isEmpty() || phone_)
        return;
    // The request chips along the tile's bottom: one per request type, labels when they fit.
    const home::CustomerRequestChips chips(requests_, kinds_);
    const double stripWidth = square_ ? r.width() - 12 : r.width() * 0.65;
    const double top = square_ ? r.bottom() - 30 : r.center().y() + r.height() * 0.18;
    chips.paint(p, QRectF(r.center().x() - stripWidth / 2, top, stripWidth, home::CustomerRequestChips::kHeight));
}

// ---------------------------------------------------------------- floor canvas

FloorCanvas::FloorCanvas(bool phone, QWidget* parent) : QWidget(parent), phone_(phone)
{
    setObjectName(QStringLiteral("floorCanvas"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#floorCanvas { background: #F5F5F5; }"));
}

QList<TableTile*> FloorCanvas::tiles() const
{
    QList<TableTile*> out;
    for (const auto& t : tiles_)
        if (t)
            out << t;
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
    tiles_.clear();
    if (floor) {
        for (const FloorTableList& table : floor->floorTableList) {
            if (table.tableDeleted || tables::isDefaultTable(table))
                continue;
            auto* tile = new TableTile(table, phone_, this);
            if (requests)
                tile->setRequests(requests->pendingFor(table.tableId.value_or(QString()), table.uuid.value_or(QString())),
                                  requests->requestTypes.get());
            connect(tile, &QAbstractButton::clicked, this, [this, tile] { Q_EMIT tileTapped(tile->table()); });
            connect(tile, &TableTile::longPressed, this,
                    [this, tile](QPoint pos) { Q_EMIT tileLongPressed(tile->table(), pos); });
            tile->show();
            tiles_ << tile;
        }
    }
    relayout();
}

void FloorCanvas::setAvailableWidth(int width)
{
    available_ = width;
    relayout();
}

void FloorCanvas::relayout()
{
    // The drawn area: the tiles' extent (clamped into the 1400 by 1000 canvas) and a margin.
    double right = 0;
    double bottom = 0;
    QList<std::pair<TableTile*, QRectF>> placed;
    for (TableTile* tile : tiles()) {
        const tables::TileGeometry g = tables::tileGeometry(tile->table());
        placed << std::make_pair(tile, g.rect);
        right = std::max(right, g.rect.right());
        bottom = std::max(bottom, g.rect.bottom());
    }
    double scale = 1.0;
    if (phone_ && available_ > 0 && right + 16 > available_) {
        scale = std::max(0.4, (available_ - 8) / (right + 16));
        // Never below a touch target: the floor scrolls sideways instead.
        double smallest = 1e9;
        for (const auto& [tile, rect] : placed)
            smallest = std::min({smallest, rect.width(), rect.height()});
        if (!placed.isEmpty() && smallest * scale < 48)
            scale = std::min(1.0, 48.0 / smallest);
    }
    for (auto& [tile, rect] : placed)
        tile->setGeometry(QRectF(rect.left() * scale + 8, rect.top() * scale + 8, rect.width() * scale,
                                 rect.height() * scale)
                              .toRect());
    setMinimumSize(int((right + 16) * scale) + 8, int((bottom + 16) * scale) + 8);
    resize(minimumSize());
}

}  // namespace tabrune
