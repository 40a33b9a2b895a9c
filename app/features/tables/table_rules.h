#pragma once
// The rules the home screen, the table controller and the order dialogs share about tables:
// which orders hold a table, how tables and floors are named and sorted, which table carries
// the quick orders, and how a stored table is drawn on the floor canvas.

#include "domain/entities/floor/floor_detail_bean.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace tabrune::tables {

using records::floor::FloorDetailBean;
using records::floor::FloorTableList;

// Two rules, one for the tables and one for the tabs. An order the back office or the
// restaurant cancelled is no tab any more but still holds its table; a rejected, refunded or
// completed order frees its table but still shows as a tab.
//
// The statuses with which an order no longer holds its table (an empty status holds it, an
// unset one does not).
const QStringList& tableFreeingStatuses();
// The statuses that close an order tab (an unset or empty status is no tab either).
const QStringList& closedTabStatuses();

// "Floor - Table", the table alone when the floor has no title, the floor alone when the
// table has no number.
QString tableLabel(const QString& floorTitle, const QString& tableNumber);
// Numbers as numbers, a label that is no number before one that is, text without case.
bool labelLess(const QString& a, const QString& b);

bool isDefaultFloor(const FloorDetailBean& floor);
bool isDefaultTable(const FloorTableList& table);
// The first table numbered "default" (trimmed, any case), floors and tables in list order.
std::optional<FloorTableList> findDefaultTable(const QList<FloorDetailBean>& floors);

// Where a table tile sits on the canvas and how it is drawn.
struct TileGeometry {
    QRectF rect;         // the scaled tile, already clamped into the canvas
    bool square = true;  // a rounded square, else a circle
    bool clamped = false;  // the stored position lay (partly) outside the canvas
};
inline constexpr double kCanvasWidth = 1400;
inline constexpr double kCanvasHeight = 1000;
TileGeometry tileGeometry(const FloorTableList& table, double canvasWidth = kCanvasWidth,
                          double canvasHeight = kCanvasHeight);

}  // namespace tabrune::tables
