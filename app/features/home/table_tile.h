#pragma once
// The floor view's painted widgets: one table as a tile (its shape, its occupied mark, its
// label and its request chips; a long press asks for the table's requests) and the canvas that
// holds the tiles of one floor at their stored places.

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
    // The table's pending requests and the request types that name them (chips on the tile).
    void setRequests(const QList<CustomerRequest>& requests, const QList<CustomerRequestType>& kinds);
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
    QList<CustomerRequest> requests_;
    QList<CustomerRequestType> kinds_;
    QTimer pressTimer_;
    bool longFired_ = false;
    QPoint pressPos_;
};

// The tables of one floor at their stored places.
class FloorCanvas : public QWidget {
    Q_OBJECT
public:
    explicit FloorCanvas(bool phone, QWidget* parent = nullptr);
    void setFloor(const std::optional<tables::FloorDetailBean>& floor, const CustomerRequestService* requests);
    QList<TableTile*> tiles() const;
    TableTile* tileFor(const QString& tableNumber) const;
    // Fits the drawn floor into `width` on the phone (never scaled up).
    void setAvailableWidth(int width);

Q_SIGNALS:
    void tileTapped(tables::FloorTableList table);
    void tileLongPressed(tables::FloorTableList table, QPoint globalPos);

private:
    void relayout();
    bool phone_;
    int available_ = 0;
    QList<QPointer<TableTile>> tiles_;
};

}  // namespace tabrune
