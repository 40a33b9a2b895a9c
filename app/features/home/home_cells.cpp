/*
 * Turns order rows, held as maps keyed by column name, into the texts shown for them: cards, panel
 * lines and the delete question. The functions keep no state between calls and touch no widgets.
 * rowsAsMaps makes such maps from database rows, and the others read them by key, sharing
 * orderTime, formatCustomerName and field. Missing or unreadable values become a fallback text or
 * an empty one, not an error.
 */
#include "features/home/home_cells.h"

#include "domain/entities/money/decimal_rounding.h"
#include "shared/format/format_utils.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <QLocale>
#include <QRegularExpression>

namespace tabrune::home {

// A name of exactly 15 characters stays whole; a longer one becomes 15 plus three dots, 18 in all.
QString formatCustomerName(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.size() > 15 ? trimmed.left(15) + QStringLiteral("...") : trimmed;
}

// Keeps ASCII digits only and ignores those after the fifteenth: "+49 (0)151" becomes "490151".
QString mobileDigits(const QString& typed)
{
    QString digits;
    for (const QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < 15)
            digits.append(c);
    return digits;
}

bool digitsOnly(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+$"));
    return pattern.match(text).hasMatch();
}

// Takes milliseconds since the epoch and gives the local time of day. The digit check turns away
// signs, blanks and empty text; ok then catches numbers too large for 64 bits. The English locale
// fixes the AM/PM wording on any system, so 13:05 reads "01:05 PM".
QString orderTime(const QString& createdAt)
{
    if (!digitsOnly(createdAt))
        return {};
    bool ok = false;
    const qint64 ms = createdAt.toLongLong(&ok);
    if (!ok)
        return {};
    return QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(ms).time(), QStringLiteral("hh:mm AP"));
}

namespace {

// Trimmed, so a value of blanks counts as missing for the callers.
QString field(const QVariantMap& order, const char* key) { return order.value(QLatin1String(key)).toString().trimmed(); }

}  // namespace

OrderCardText orderCardText(const QVariantMap& order, const QString& currencySymbol)
{
    OrderCardText t;
    const QString type = field(order, "orderType");
    const QString provider = field(order, "deliveryProvider");
    t.thirdParty = !provider.isEmpty();
    const QString name = formatCustomerName(field(order, "customerName"));
    t.title = !name.isEmpty() ? name : (!type.isEmpty() ? type : QStringLiteral("Order"));
    t.subtitle = t.thirdParty ? (type.isEmpty() ? provider : provider + QStringLiteral(" · ") + type) : type;
    // 29 characters plus the ellipsis make 30, the longest subtitle left uncut.
    if (t.subtitle.size() > 30)
        t.subtitle = t.subtitle.left(29) + QStringLiteral("…");
    bool ok = false;
    const qint64 sno = order.value(QStringLiteral("sno")).toLongLong(&ok);
    t.number = ok && sno != 0 ? QStringLiteral("#%1").arg(sno) : QString();
    bool hasTotal = false;
    const double total = order.value(QStringLiteral("orderTotal")).toDouble(&hasTotal);
    // The text "nan" or "inf" also converts to a double, hence the check for a finite value before
    // formatting.
    t.total = hasTotal && std::isfinite(total)
                  ? currencySymbol + money::fixed(total, 2, money::Rounding::decimal)
                  : QStringLiteral("-");
    t.time = orderTime(field(order, "createdAt"));
    return t;
}

OrderCardLines orderCardLines(const QVariantMap& order)
{
    OrderCardLines l;
    const QString sno = order.value(QStringLiteral("sno")).toString();
    // A missing serial reads like 0: neither "#" alone nor a till line without a number.
    const bool noSerial = sno.trimmed().isEmpty() || sno == QLatin1String("0");
    if (!noSerial)
        l.number = QStringLiteral("#") + sno;
    const QString serverId = order.value(QStringLiteral("orderId1")).toString();
    if (!serverId.isEmpty())
        l.serverId = QStringLiteral("#") + serverId;
    l.provider = field(order, "deliveryProvider");
    const QString name = order.value(QStringLiteral("customerName")).toString();
    // Only an absent or null name becomes "-"; an empty one stays empty, unlike in orderCardText,
    // where it gives way to the order type.
    l.customer = order.contains(QStringLiteral("customerName")) && !order.value(QStringLiteral("customerName")).isNull()
                     ? name
                     : QStringLiteral("-");
    l.orderType = order.value(QStringLiteral("orderType")).toString();
    // A serial of six or more characters loses its first five: "1234567" ends the line as "67",
    // while "12345" is kept whole.
    if (!noSerial)
        l.tillLine = Utils::shortDeviceName(order.value(QStringLiteral("tillName")).toString()) + QStringLiteral("-")
                     + (sno.size() >= 6 ? sno.mid(5) : sno);
    l.time = orderTime(order.value(QStringLiteral("createdAt")).toString());
    return l;
}

// 1280 gives 8 columns; 100 would give 0 and is raised to 1, 2000 would give 13 and is held at 12.
int orderGridColumns(int width) { return std::clamp(width / 150, 1, 12); }

// Gives three lines, or four when there is a server id, which then comes first; callers cannot
// rely on a fixed index for the time or the amount.
QStringList orderPanelLines(const QVariantMap& order, const QString& currencySymbol)
{
    QStringList lines;
    const QString serverId = field(order, "orderId1");
    if (!serverId.isEmpty())
        lines << QStringLiteral("POS Order Id: ") + serverId;
    QString id = QStringLiteral("Order Id: ") + order.value(QStringLiteral("tillName")).toString() + QStringLiteral("-")
                 + order.value(QStringLiteral("sno")).toString();
    const QString name = field(order, "customerName");
    if (!name.isEmpty())
        id += QStringLiteral(" (") + formatCustomerName(name) + QStringLiteral(")");
    lines << id;
    const QString created = order.value(QStringLiteral("createdAt")).toString();
    if (created.isEmpty()) {
        lines << QStringLiteral("Time: N/A");
    } else {
        bool ok = false;
        const qint64 ms = created.toLongLong(&ok);
        lines << QStringLiteral("Time: ")
                     + QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(ok ? ms : 0), QStringLiteral("dd MMM yyyy, h:mm AP"));
    }
    // An unreadable total is written as 0.00 here, where the card shows "-".
    bool hasTotal = false;
    const double total = order.value(QStringLiteral("orderTotal")).toDouble(&hasTotal);
    lines << QStringLiteral("Amount: ") + currencySymbol
                 + (hasTotal && std::isfinite(total) ? money::fixed(total, 2, money::Rounding::decimal) : QStringLiteral("0.00"));
    return lines;
}

// Compares the exact text, so an empty entry is not refused.
bool coversRefused(const QString& covers)
{
    return covers == QLatin1String("0");
}

// An order whose total is missing or not finite counts as zero too. The test is on the rounded
// text, so a fraction too small to show in two decimals is still zero.
bool isZeroOrder(const QVariantMap& order)
{
    bool ok = false;
    const double total = order.value(QStringLiteral("orderTotal")).toDouble(&ok);
    if (!ok || !std::isfinite(total))
        return true;
    // A tiny negative total is written "-0.00": no zero order.
    return total >= 0 && money::fixed(total, 2, money::Rounding::decimal) == QLatin1String("0.00");
}

// The wording depends on the total alone; no items are counted. A missing total reads as no items.
QString deleteTitle(const QVariantMap& order)
{
    bool ok = false;
    const double total = order.value(QStringLiteral("orderTotal")).toDouble(&ok);
    const bool empty = !ok || money::fixed(total, 2, money::Rounding::decimal) == QLatin1String("0.00");
    return empty ? QStringLiteral("Delete this order? No items available.")
                 : QStringLiteral("Delete this order? Items still available.");
}

QList<QVariantMap> rowsAsMaps(const DbRows& rows)
{
    QList<QVariantMap> maps;
    for (const DbRow& row : rows) {
        QVariantMap map;
        // Should a row carry the same column name twice, the later cell replaces the earlier one.
        for (const auto& [name, value] : row.cells())
            map.insert(name, value.toVariant());
        maps.push_back(map);
    }
    return maps;
}

}  // namespace tabrune::home
