/*
 * Holds functions that depend on their arguments alone: the status lists, the building and
 * ordering of labels, the tests for default floors and tables, and the canvas geometry of a tile.
 * For drawing, `tileGeometry` runs first and its result goes, with the same table, to
 * `requestChipStrip`. That one reads the stored position again, because `TileGeometry` keeps the
 * unscaled size but only the scaled rectangle.
 */
#include "features/tables/table_rules.h"

#include <algorithm>
#include <cmath>

namespace tabrune::tables {

const QStringList& tableFreeingStatuses()
{
    static const QStringList statuses{QStringLiteral("Delivered"), QStringLiteral("CancelByPos"),
                                      QStringLiteral("CancelByCustomer"), QStringLiteral("Rejected"),
                                      QStringLiteral("Refunded"), QStringLiteral("Completed")};
    return statuses;
}

const QStringList& closedTabStatuses()
{
    static const QStringList statuses{QStringLiteral("Delivered"), QStringLiteral("CancelByPos"),
                                      QStringLiteral("CancelByAdmin"), QStringLiteral("CancelByRestaurant"),
                                      QStringLiteral("CancelByCustomer")};
    return statuses;
}

QString tableLabel(const QString& floorTitle, const QString& tableNumber)
{
    const QString floor = floorTitle.trimmed();
    const QString table = tableNumber.trimmed();
    if (floor.isEmpty())
        return table;
    if (table.isEmpty())
        return floor;
    return floor + QStringLiteral(" - ") + table;
}

// Comparing as numbers puts "2" before "10", which text order would reverse. "Bar", "2" and "10"
// sort in just that order.
bool labelLess(const QString& a, const QString& b)
{
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.trimmed().toDouble(&aNumber);
    const double y = b.trimmed().toDouble(&bNumber);
    if (aNumber && bNumber)
        return x < y;
    if (aNumber != bNumber)
        return bNumber;  // the one that is no number first
    return a.trimmed().toLower() < b.trimmed().toLower();
}

// The word may stand anywhere in the title, so "Default area" counts. `isDefaultTable` is stricter
// and wants the whole number to be that word.
bool isDefaultFloor(const FloorDetailBean& floor)
{
    return floor.floorTitle.value_or(QString()).toLower().contains(QLatin1String("default"));
}

bool isDefaultTable(const FloorTableList& table)
{
    return table.tableNumber && table.tableNumber->trimmed().toLower() == QLatin1String("default");
}

// Default floors are searched too. `floorList` leaves them out, so a default table standing on one
// is found only in `allFloorList`.
std::optional<FloorTableList> findDefaultTable(const QList<FloorDetailBean>& floors)
{
    for (const FloorDetailBean& floor : floors)
        for (const FloorTableList& table : floor.floorTableList)
            if (isDefaultTable(table))
                return table;
    return std::nullopt;
}

namespace {

// Only a JSON number counts; the string "120" is treated as missing.
std::optional<double> number(const records::Json& v)
{
    if (!v.is_number())
        return std::nullopt;
    const double d = v.get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

}  // namespace

TileGeometry tileGeometry(const FloorTableList& table)
{
    TileGeometry g;
    g.square = table.tableType.value_or(QString()) == QLatin1String("SquareTable");
    const double fallback = g.square ? 120 : 106;
    double w = fallback;
    double h = fallback;
    if (table.tableDimension) {
        // A size that is missing, or that no tile could have (zero, negative, not a number),
        // counts as missing.
        const auto dw = number(table.tableDimension->width);
        const auto dh = number(table.tableDimension->height);
        // Width and height are taken together or not at all: a square table stored as 200 by 0 is
        // drawn 120 by 120.
        if (dw && dh && *dw > 0 && *dh > 0) {
            w = *dw;
            h = *dh;
        }
    }
    double x = 0;
    double y = 0;
    if (table.tablePosition) {
        x = number(table.tablePosition->positionX).value_or(0);
        y = number(table.tablePosition->positionY).value_or(0);
    }
    double sx = g.square ? table.scaleX : 1.25;
    double sy = g.square ? table.scaleY : 1.25;
    // Written as `!(sx > 0)` because NaN fails every comparison and would slip past `sx <= 0`.
    if (!(sx > 0) || !std::isfinite(sx))
        sx = 1;
    if (!(sy > 0) || !std::isfinite(sy))
        sy = 1;
    // A round table at (100, 100) with no stored size grows from 106 to 132.5. Its left edge moves
    // to 100 + 53 - 66.25 = 86.75 and its centre stays at 153.
    g.size = QSizeF(w, h);
    g.scaleX = sx;
    g.scaleY = sy;
    // Scaled about the tile's centre.
    g.rect = QRectF(x + w / 2 - w * sx / 2, y + h / 2 - h * sy / 2, w * sx, h * sy);
    return g;
}

QRectF requestChipStrip(const TileGeometry& tile, const FloorTableList& table)
{
    double x = 0;
    double y = 0;
    if (table.tablePosition) {
        x = number(table.tablePosition->positionX).value_or(0);
        y = number(table.tablePosition->positionY).value_or(0);
    }
    const double w = tile.size.width();
    const double h = tile.size.height();
    // A square tile of 120 at scale 1 gets a strip 108 wide, 6 in from each side, from y + 90 to y
    // + 114, so 6 above the bottom edge. A circle narrows below its centre, so its strip is
    // narrower and sits higher: 106 at 1.25 gives a width of about 86 from y + 76.85, whose lower
    // corners just stay inside the circle.
    const double width = tile.square ? tile.scaleX * w - 12 : 0.65 * tile.scaleX * w;
    const double top = tile.square ? y + h / 2 + tile.scaleY * h / 2 - 30 : y + h / 2 + 0.18 * tile.scaleY * h;
    return QRectF(x + w / 2 - width / 2, top, width, 24);
}

}  // namespace tabrune::tables
