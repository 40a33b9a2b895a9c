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

bool isDefaultFloor(const FloorDetailBean& floor)
{
    return floor.floorTitle.value_or(QString()).toLower().contains(QLatin1String("default"));
}

bool isDefaultTable(const FloorTableList& table)
{
    return table.tableNumber && table.tableNumber->trimmed().toLower() == QLatin1String("default");
}

std::optional<FloorTableList> findDefaultTable(const QList<FloorDetailBean>& floors)
{
    for (const FloorDetailBean& floor : floors)
        for (const FloorTableList& table : floor.floorTableList)
            if (isDefaultTable(table))
                return table;
    return std::nullopt;
}

namespace {

std::optional<double> number(const records::Json& v)
{
    if (!v.is_number())
        return std::nullopt;
    const double d = v.get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

}  // namespace

TileGeometry tileGeometry(const FloorTableList& table, double canvasWidth, double canvasHeight)
{
    TileGeometry g;
    g.square = table.tableType.value_or(QString()) == QLatin1String("SquareTable");
    const double fallback = g.square ? 120 : 106;
    double w = fallback;
    double h = fallback;
    if (table.tableDimension) {
        const auto dw = number(table.tableDimension->width);
        const auto dh = number(table.tableDimension->height);
        if (dw && dh) {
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
    if (!(sx > 0) || !std::isfinite(sx))
        sx = 1;
    if (!(sy > 0) || !std::isfinite(sy))
        sy = 1;
    // Scaled about the tile's centre.
    double sw = w * sx;
    double sh = h * sy;
    double left = x + w / 2 - sw / 2;
    double top = y + h / 2 - sh / 2;
    // Bad sizes (zero, negative, larger than the canvas) become a readable tile.
    const double minSide = 48;
    const double origW = sw;
    const double origH = sh;
    sw = std::clamp(sw, minSide, canvasWidth);
    sh = std::clamp(sh, minSide, canvasHeight);
    const double clampedLeft = std::clamp(left, 0.0, canvasWidth - sw);
    const double clampedTop = std::clamp(top, 0.0, canvasHeight - sh);
    g.clamped = clampedLeft != left || clampedTop != top || sw != origW || sh != origH;
    g.rect = QRectF(clampedLeft, clampedTop, sw, sh);
    return g;
}

}  // namespace tabrune::tables
