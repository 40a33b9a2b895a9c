#pragma once
// The floor view's painted widgets: one table as a tile (its shape, its occupied mark and its
// label; a long press asks for the table's requests), the strip of a table's request chips, and
// the canvas of 1400 by 1000 that holds the tiles of one floor at their stored places, with the
// chip strips over every tile.

#include "features/tables/customer_request_service.h"
#include "features/tables/table_rules.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace tabrune {

// One table on the floor canvas.
class TableTile : public QAbstractButton {
    Q_OBJECT
public:
    TableTile(tables::FloorTableList table, bool phone, QWidget* parent = nullptr);
    const tables::FloorTableList& table() const { return table_; }
    bool occupied() const { return table_.isCheck; }
    bool isSquare() const { return square_; }
    // The tile before scaling: the whole tile (border and label too) is drawn at its scale.
    QSizeF unscaledSize() const { return size_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void longPressed(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    tables::FloorTableList table_;
    bool phone_;
    bool square_;
    QSizeF size_;
    QTimer pressTimer_;
    bool longFired_ = false;
    QPoint pressPos_;
};

// The chips of one table's pending customer requests; taps and presses go through it to the
// tile under it.
class RequestChipStrip : public QWidget {
    Q_OBJECT
public:
    RequestChipStrip(QString tableId, QList<CustomerRequest> requests, QList<CustomerRequestType> kinds,
                     QWidget* parent = nullptr);
    const QString& tableId() const { return tableId_; }
    const QList<CustomerRequest>& requests() const { return requests_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString tableId_;
    QList<CustomerRequest> requests_;
    QList<CustomerRequestType> kinds_;
};

// The tables of one floor at their stored places on a canvas of 1400 by 1000.
class FloorCanvas : public QWidget {
    Q_OBJECT
public:
    explicit FloorCanvas(bool phone, QWidget* parent = nullptr);
    // The tables of `floor`; with `requests` (the till layout) each table's pending requests as
    // a strip of chips.
    void setFloor(const std::optional<tables::FloorDetailBean>& floor, const CustomerRequestService* requests);
    QList<TableTile*> tiles() const;
    TableTile* tileFor(const QString& tableNumber) const;
    QList<RequestChipStrip*> chipStrips() const;

Q_SIGNALS:
    void tileTapped(tables::FloorTableList table);
    void tileLongPressed(tables::FloorTableList table, QPoint globalPos);

private:
    bool phone_;
    QList<QPointer<TableTile>> tiles_;
    QList<QPointer<RequestChipStrip>> strips_;
};

}  // namespace tabrune
