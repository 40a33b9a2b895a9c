/*
 * Composes customer-account tickets as lists of `TicketLine` values and turns such a list into
 * ESC/POS bytes. The small builders all end in `row` or `center`, which set the two forms a line
 * can take, and `header`, `footer` and `addressRows` string those lines together. `encodeLines`
 * then renders each line by its form, and `encode` wraps the result into a complete print job.
 * Nothing is kept between calls.
 */
#include "features/bill/account_ticket_lines.h"

#include "features/bill/account_ticket_builder.h"
#include "features/bill/bill_ticket_builder.h"
#include "features/kitchen_ticket/kot_encoder.h"
#include "shared/print/print_text.h"

#include <QByteArray>
#include <QRegularExpression>

namespace tabrune::bill::TicketLines {

// Weights are taken as given and not checked against the twelve-part grid; the two-cell rows built
// here use 3+9, 8+4 and 6+6.
TicketLine row(std::vector<TicketCell> cells, bool bold)
{
    TicketLine line;
    line.cells = std::move(cells);
    line.bold = bold;
    return line;
}

TicketLine label(const QString& label, const QString& value) { return row({{label, 3, false}, {AccountTicketBuilder::ascii(value), 9, false}}); }

TicketLine amount(const QString& label, double amount) { return row({{label, 8, false}, {AccountTicketBuilder::money(amount), 4, true}}); }

TicketLine total(double amount, const QString& currencySymbol)
{
    // The symbol goes before the formatted number, sign included: "$" with -12.5 gives "$-12.50".
    return row({{QStringLiteral("BALANCE DUE"), 6, false}, {currencySymbol + AccountTicketBuilder::money(amount), 6, true}}, true);
}

TicketLine center(const QString& text, bool bold)
{
    TicketLine line;
    line.centred = true;
    line.bold = bold;
    line.text = text;
    return line;
}

TicketLine rule() { return center(QString(kRuleWidth, QLatin1Char('-'))); }

// One full-width, right-aligned cell puts the dashes above the right-aligned amounts.
TicketLine shortRule() { return row({{QString(8, QLatin1Char('-')), 12, true}}); }

std::vector<TicketLine> header(const TicketShopInfo& shop, const QString& title, const QDateTime& at)
{
    using B = AccountTicketBuilder;
    std::vector<TicketLine> lines;
    if (!shop.name.isEmpty())
        lines.push_back(center(B::ascii(shop.name), true));
    if (!shop.address.isEmpty())
        lines.push_back(center(B::ascii(shop.address)));
    if (!shop.phone.isEmpty())
        lines.push_back(center(QStringLiteral("Ph: ") + B::ascii(shop.phone)));
    if (!shop.taxNumber.isEmpty())
        lines.push_back(center(QStringLiteral("GST: ") + B::ascii(shop.taxNumber)));
    // The time and title are added unconditionally, so a shop with no texts still gets these two
    // lines.
    lines.push_back(center(billDateText(at)));
    lines.push_back(center(title, true));
    return lines;
}

std::vector<TicketLine> footer(const TicketShopInfo& shop)
{
    std::vector<TicketLine> lines{rule()};
    if (!shop.signOff.isEmpty())
        lines.push_back(center(AccountTicketBuilder::ascii(shop.signOff), true));
    return lines;
}

std::vector<TicketLine> addressRows(const QString& address)
{
    std::vector<TicketLine> lines;
    static const QRegularExpression breaks(QStringLiteral("\r?\n"));
    for (const QString& piece : address.split(breaks)) {
        const QString p = piece.trimmed();
        // Skipped before the label is chosen, so a leading blank line does not use up "Address:".
        // "\n12 High St\r\n\r\nLeeds" gives two rows, the first labelled and the second with an
        // empty cell that keeps the text aligned.
        if (p.isEmpty())
            continue;
        lines.push_back(row({{lines.empty() ? QStringLiteral("Address:") : QString(), 3, false}, {AccountTicketBuilder::ascii(p), 9, false}}));
    }
    return lines;
}

QByteArray encodeLines(const std::vector<TicketLine>& lines)
{
    const kitchen::EscPosGenerator gen = kitchen::PrintText::newGenerator();
    QByteArray out;
    for (const TicketLine& line : lines) {
        // The flag decides which fields count: a centred line ignores `cells`, a row ignores
        // `text`.
        if (line.centred) {
            kitchen::PosStyles style;
            style.align = kitchen::PosAlign::center;
            style.bold = line.bold;
            out += gen.textSafe(line.text, style);
            continue;
        }
        std::vector<kitchen::PosColumn> columns;
        columns.reserve(line.cells.size());
        for (const TicketCell& cell : line.cells)
            columns.push_back({cell.text, cell.weight, cell.right ? kitchen::PosAlign::right : kitchen::PosAlign::left, line.bold});
        out += gen.rowSafe(columns);
    }
    return out;
}

QByteArray encode(const std::vector<TicketLine>& lines, const QString& jobId)
{
    const kitchen::EscPosGenerator gen = kitchen::PrintText::newGenerator();
    QByteArray out = kitchen::EscPosGenerator::reset();
    out += encodeLines(lines);
    // Back to default styles, so a bold, centred sign-off does not carry over into the job footer.
    out += gen.styles(kitchen::PosStyles{});
    if (!jobId.isEmpty())
        out += kitchen::jobIdFooter(jobId);
    out += kitchen::EscPosGenerator::cut();
    return out;
}

}  // namespace tabrune::bill::TicketLines
