/*
 * Lays out bill rows as text for a 48-column line and passes them to the ESC/POS generator for
 * their bytes. A caller appends the pieces in paper order: header, items, its own amount rows,
 * total line. Item rows are built as plain text with a bold flag and then rendered, and their sum
 * comes back beside the bytes for the totals to use. The reverse path rebuilds items from text
 * lines for a receipt that carries only those.
 */
#include "features/bill/bot_layout.h"

#include "domain/entities/money/decimal_rounding.h"
#include "features/kitchen_ticket/kot_layout.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace tabrune::bill {

using kitchen::PosAlign;
using kitchen::PosStyles;
using kitchen::PrintText::safe;
namespace KotLayout = kitchen::KotLayout;

QString amountText(double amount) { return money::fixed(amount, 2, money::Rounding::binary); }

namespace {

QString quantityText(double q)
{
    // Whole quantities print without decimals: 2.0 gives "2", 2.5 gives "2.5". The finite test and
    // the limit guard the cast, which is undefined for a NaN, an infinity or a value beyond
    // qint64.
    if (std::isfinite(q) && q == std::floor(q) && std::abs(q) < 1e15)
        return QString::number(static_cast<qint64>(q));
    return QString::number(q, 'g', QLocale::FloatingPointShortest);
}

PosStyles centredStyle(bool bold = false)
{
    PosStyles s;
    s.align = PosAlign::center;
    s.bold = bold;
    return s;
}

QString setupText(const std::optional<QString>& v) { return v.value_or(QString()); }

}  // namespace

namespace BotLayout {

QString divider() { return QString(48, QLatin1Char('-')); }

QByteArray feedDots(int dots) { return EscPosGenerator::feedDots(dots); }

QByteArray header(const EscPosGenerator& gen, const RestaurentDetailModel& restaurant, const ReceiptWidget& receipt,
                  const QString& dateText)
{
    QByteArray out;
    // The printer setup may be absent; the texts below then stay empty and their rows are left
    // out.
    const auto* setup = restaurant.printerSetup.get();
    const QString name = setup ? setupText(setup->restaurantName).trimmed() : QString();
    const QString address = setup ? setupText(setup->restaurantAddress).trimmed() : QString();
    const QString phone = setup ? setupText(setup->restaurantPhoneNumber).trimmed() : QString();
    const std::optional<QString> tax = setup ? setup->taxNumber : std::nullopt;

    PosStyles big = centredStyle(true);
    big.width = 2;
    big.height = 2;
    // Double width halves the line, so the name wraps at 24 characters where the address wraps at
    // 48.
    for (const QString& line : KotLayout::wrap(name, 24))
        if (!line.isEmpty())
            out += gen.textSafe(safe(line), big);
    for (const QString& line : KotLayout::wrap(address, 48))
        if (!line.isEmpty())
            out += gen.textSafe(line, centredStyle());
    if (!phone.isEmpty())
        out += gen.textSafe(QStringLiteral("Ph: ") + phone, centredStyle());
    if (tax && !tax->trimmed().isEmpty() && *tax != QLatin1String("0"))
        out += gen.textSafe(QStringLiteral("GST: ") + *tax, centredStyle());
    if (!receipt.deliveryProvider().trimmed().isEmpty())
        out += gen.textSafe(receipt.deliveryProvider().trimmed(), centredStyle(true));
    out += feedDots(8);
    out += gen.textSafe(divider());

    QStringList customer;
    for (const QString& part : {receipt.customerName().trimmed(), receipt.customerPhone().trimmed()})
        if (!part.isEmpty())
            customer << part;
    const std::vector<std::pair<QString, QString>> labels = {
        {QStringLiteral("Date"), dateText},
        {QStringLiteral("Order"), receipt.orderNumber()},
        {QStringLiteral("KOT"), receipt.kotId()},
        {QStringLiteral("Token"), receipt.tokenNumber()},
        {QStringLiteral("Captain"), receipt.captain()},
        {QStringLiteral("Cashier"), receipt.cashier()},
        {QStringLiteral("Customer"), customer.join(QStringLiteral(" | "))},
        {QStringLiteral("Address"), receipt.deliveryAddress()},
    };
    // A blank value drops its row, label included, so an unknown date leaves no Date row.
    for (const auto& [label, value] : labels) {
        const QString v = value.trimmed();
        if (v.isEmpty())
            continue;
        for (const QString& line : KotLayout::labelRow(label, v, 48))
            out += gen.textSafe(line);
    }
    return out;
}

std::vector<std::pair<bool, QString>> itemLines(const BotTicketItem& item, bool printCustomizations)
{
    std::vector<std::pair<bool, QString>> rows;
    const QString amount = amountText(item.amount);
    const int a = static_cast<int>(amount.size());
    // Four columns hold the quantity and one stays as a gap before the amount. With "12.50" a is 5
    // and the title wraps at 38; 4 + 38 characters are padded to 43, so the amount ends in column
    // 48.
    const QStringList title = KotLayout::wrap(item.title, 43 - a);
    const QString left = quantityText(item.quantity).leftJustified(4, QLatin1Char(' ')) + title.value(0);
    rows.emplace_back(true, left.size() >= 48 - a ? left + amount : left.leftJustified(48 - a, QLatin1Char(' ')) + amount);
    for (int i = 1; i < title.size(); ++i)
        rows.emplace_back(true, QStringLiteral("    ") + title[i]);
    QStringList subs;
    if (item.note && !item.note->trimmed().isEmpty())
        subs << item.note->trimmed();
    if (printCustomizations)
        for (const QString& c : item.customizations)
            subs << QStringLiteral("+ ") + c;
    // The unit price shows only for more than one: 3 for 13.50 adds "@ 4.50 each". The test also
    // keeps a zero quantity out of the division.
    if (item.quantity > 1 && item.amount > 0)
        subs << QStringLiteral("@ ") + amountText(item.amount / item.quantity) + QStringLiteral(" each");
    for (const QString& sub : subs)
        for (const QString& line : KotLayout::wrap(sub, 44))
            rows.emplace_back(false, QStringLiteral("    ") + line);
    return rows;
}

std::pair<QByteArray, double> items(const EscPosGenerator& gen, const std::vector<BotTicketItem>& list,
                                    bool printCustomizations)
{
    QByteArray out;
    PosStyles bold;
    bold.bold = true;
    out += gen.textSafe(divider());
    out += gen.textSafe(QStringLiteral("Qty Item").leftJustified(42, QLatin1Char(' ')) + QStringLiteral("Amount"), bold);
    out += gen.textSafe(divider());
    out += feedDots(4);
    double sum = 0;
    for (const BotTicketItem& item : list) {
        for (const auto& [isBold, text] : itemLines(item, printCustomizations)) {
            PosStyles s;
            s.bold = isBold;
            out += gen.textSafe(text, s);
        }
        out += feedDots(8);
        // Adds the unrounded amount, so rounding happens once, when the sum is printed.
        sum += item.amount;
    }
    return {out, sum};
}

QByteArray totalLine(const EscPosGenerator& gen, const QString& totalText)
{
    // Double width leaves 24 characters: "TOTAL" takes 5 and the amount is right-aligned in the
    // other 19, so "$25.00" gets 13 spaces in front. From 19 characters on no gap would remain, so
    // one space is set and the row grows past 24.
    const QString text = totalText.size() > 18 ? QStringLiteral("TOTAL ") + totalText
                                               : QStringLiteral("TOTAL") + totalText.rightJustified(19, QLatin1Char(' '));
    PosStyles s;
    s.bold = true;
    s.width = 2;
    s.height = 2;
    return gen.textSafe(text, s);
}

std::vector<BotTicketItem> fromLegacy(const QStringList& lines)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9:/\\s\\-.]"));
    static const QRegularExpression position(QStringLiteral("^\\d+\\.\\s*"));
    std::vector<BotTicketItem> out;
    for (const QString& raw : lines) {
        QString text = raw;
        text.remove(other);
        text = text.trimmed();
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        const QStringList words = first.split(QLatin1Char(' '));
        // The last two words are quantity and amount, the rest is the title, so fewer than three
        // words hold no item. "2. Latte 1 4.5" gives quantity 1, amount 4.5 and, once the leading
        // number is removed, the title "Latte".
        if (words.size() <= 2)
            continue;
        BotTicketItem item;
        bool ok = false;
        const double q = words[words.size() - 2].toDouble(&ok);
        item.quantity = ok ? q : 1;
        const double a = words.last().toDouble(&ok);
        item.amount = ok ? a : 0;
        QString title = words.mid(0, words.size() - 2).join(QLatin1Char(' '));
        title.remove(position);
        item.title = title;
        out.push_back(item);
    }
    return out;
}

}  // namespace BotLayout

}  // namespace tabrune::bill
