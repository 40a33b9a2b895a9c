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

// Where a table tile sits on the canvas and how it is drawn. The stored size (120 for a square
// table, 106 for a round one when none is stored) is scaled about the tile's centre: a square
// table by its own scale, a round one by 1.25. The tile stands where the floor plan puts it; the
// canvas (1400 by 1000) cuts off whatever lies outside it.
struct TileGeometry {
    QRectF rect;          // the scaled tile on the canvas
    QSizeF size;          // the tile before scaling
    double scaleX = 1;
    double scaleY = 1;
    bool square = true;   // a rounded square, else a circle
};
inline constexpr double kCanvasWidth = 1400;
inline constexpr double kCanvasHeight = 1000;
TileGeometry tileGeometry(const FloorTableList& table);
// Where the chips of a table's pending customer requests stand on the canvas: under the tile's
// number, 24 high, drawn over every tile.
QRectF requestChipStrip(const TileGeometry& tile, const FloorTableList& table);

}  // namespace tabrune::tables
