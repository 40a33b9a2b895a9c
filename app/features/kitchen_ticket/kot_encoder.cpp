/*
 * Turns one kitchen ticket into printer bytes, from the blank or stamped strip at the top down to
 * the paper cut. Style settings are parsed first, and a local writer then appends each line to one
 * byte buffer, so the order of the calls is the order on paper. Wrapping, indents and course
 * grouping come from the layout helpers, while this code picks the style for each piece. A failure
 * anywhere discards the buffer, is reported, and leaves as a single exception type whose text also
 * names the header values that hold characters above the Latin-1 range.
 */
#include "features/kitchen_ticket/kot_encoder.h"

#include "features/kitchen_ticket/kot_builder.h"

#include "core/errors/app_errors.h"
#include "features/kitchen_ticket/kot_stamp.h"
#include "features/kitchen_ticket/kot_layout.h"
#include "features/kitchen_ticket/kot_payment_status.h"

#include <QDebug>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace tabrune::kitchen {

namespace {

using E = KotStyleElement;

// The match is exact and case-sensitive; a type outside the three known ones is still printed, in
// upper case, so "Pickup" becomes "PICKUP".
QString orderTypeText(const QString& type)
{
    if (type == QLatin1String("DineIn"))
        return QStringLiteral("DINE-IN");
    if (type == QLatin1String("TakeAway"))
        return QStringLiteral("TAKE AWAY");
    if (type == QLatin1String("HomeDelivery"))
        return QStringLiteral("DELIVERY");
    return type.toUpper();
}

// Keeps letters, digits, ":", "/", white space, "-" and ">" of an item text line.
QString plainItemText(const QString& piece)
{
    // Static, so the pattern is compiled once. Characters outside the set are dropped, not
    // replaced: "1x Tea (hot)" becomes "1x Tea hot".
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9:/\\s\\->]"));
    QString t = piece;
    t.remove(other);
    return PrintText::safe(t.trimmed());
}

// Collects the ticket's bytes in call order. It keeps a reference to the style, so the KotStyle
// must outlive the writer.
class Writer {
public:
    Writer(const KotStyle& style) : style_(style) {}

    void line(const QString& text, E e) { out += gen_.textSafe(text, style_.posStyles(e)); }
    void plain(const QString& text) { out += gen_.textSafe(text, PosStyles{}); }
    void feed(int dots) { out += EscPosGenerator::feedDots(dots); }
    void raw(const QByteArray& bytes) { out += bytes; }

    // Prints a section heading inside an item. The indent applies only to left-aligned headings;
    // other alignments ignore it, and a framed heading (reverse or underlined) gets one space of
    // padding on both sides.
    void heading(const QString& text, const KotElementStyle& es, const PosStyles& ps, int indent)
    {
        feed(4);
        const bool framed = es.reverse || es.underline;
        if (ps.align == PosAlign::left && framed) {
            // The indent is sent in the unframed style and the frame is switched on only for the
            // padded text, so the reverse or underline does not stretch back to the paper's edge.
            // The unframed style is restored before the line ends.
            const PosStyles bare = ps.with(ps.bold, false, false);
            out += gen_.styles(bare);
            out += QByteArray(indent, ' ');
            out += gen_.styles(ps);
            out += PrintText::encodeCp437(PrintText::safe(QLatin1Char(' ') + text + QLatin1Char(' ')));
            out += gen_.styles(bare);
            out += '\n';
        } else if (ps.align == PosAlign::left) {
            out += gen_.textSafe(QString(indent, QLatin1Char(' ')) + text, ps);
        } else {
            out += gen_.textSafe(framed ? QLatin1Char(' ') + text + QLatin1Char(' ') : text, ps);
        }
    }

    void item(const KotTicketItem& item)
    {
        const KotElementStyle nameStyle = style_.of(E::itemName);
        const int n = nameStyle.dots();
        // Whole characters per line at the name's width; the division drops a partial column.
        const int columns = EscPosGenerator::kPaperDots / n;
        for (const QString& l : KotLayout::nameLines(item, columns))
            line(l, E::itemName);
        for (const KotExtraLine& extra : KotLayout::itemSections(item)) {
            // Any kind other than a heading or a removed ingredient is styled as an extra.
            const E e = extra.kind == KotExtraKind::heading   ? E::modifierHeading
                        : extra.kind == KotExtraKind::removed ? E::removedIngredients
                                                              : E::itemExtras;
            const KotElementStyle es = style_.of(e);
            const int c = es.cols();
            // Both character widths go in because names and extras can be printed in different
            // sizes, where equal column counts would not line up.
            const int indent = KotLayout::nameIndent(item, n, es.dots(), c);
            if (extra.kind == KotExtraKind::heading) {
                heading(extra.text, es, style_.posStyles(e), indent);
                continue;
            }
            for (const QString& l : KotLayout::indented(extra.text, indent, c)) {
                line(l, e);
                feed(8);
            }
        }
        const KotElementStyle pack = style_.of(E::packLabel);
        if (auto p = KotLayout::packLine(item, KotLayout::nameIndent(item, n, pack.dots(), pack.cols())))
            line(*p, E::packLabel);
        feed(10);
    }

    // Prints items that exist only as text, one printed line per line break, with a dashed rule
    // after each text even if all its pieces were blank. Blank pieces are skipped unless keepEmpty
    // is set; a piece that only becomes empty through the character filter is still sent as an
    // empty line.
    void textItems(const QStringList& texts, bool keepEmpty)
    {
        for (const QString& text : texts) {
            for (const QString& raw : text.split(QLatin1Char('\n'))) {
                const QString piece = raw.trimmed();
                if (piece.isEmpty() && !keepEmpty)
                    continue;
                line(piece.isEmpty() ? QString() : plainItemText(piece), E::itemName);
            }
            plain(QString(47, QLatin1Char('-')));
        }
    }

    QByteArray out;

private:
    const KotStyle& style_;
    EscPosGenerator gen_ = PrintText::newGenerator();
};

}  // namespace

// At most one of the two values is filled, and the token wins. Table "T4" with token " 7 " gives
// only token "7"; with a token of spaces it gives only table "T4".
TicketIdentity TicketIdentity::resolve(const QString& tableNumber, const QString& token)
{
    if (!token.trimmed().isEmpty())
        return {QString(), token.trimmed()};
    return {tableNumber.trimmed(), QString()};
}

QString kotDateText(const QDateTime& at)
{
    // The fixed English locale keeps month names and AM/PM the same whatever language the till
    // runs in.
    return QLocale(QLocale::English).toString(at.toLocalTime(), QStringLiteral("dd MMM yyyy, hh:mmAP"));
}

QByteArray jobIdFooter(const QString& jobId)
{
    // Returning before the line feed means a ticket without an id gets no extra gap.
    if (jobId.isEmpty())
        return {};
    PosStyles s;
    s.align = PosAlign::center;
    s.fontB = true;
    return EscPosGenerator::feedLines(1) + PrintText::newGenerator().textSafe(jobId, s);
}

QByteArray KOTBuilder::printKOTFunction(const KotEncodeInput& input)
{
    const ReceiptWidget* r = input.receipt;
    try {
        // Thrown inside the try, so a null receipt is reported and rethrown like other encoding
        // failures.
        if (!r)
            throw std::invalid_argument("no ticket to encode");
        const KotStyle style = KotStyle::fromJson(input.kotStyle, input.showPaymentStamp);
        Writer w(style);
        // The stamp area: 240 dots of paper, holding the payment stamp when it is shown.
        const std::optional<KotPaymentStatus> payment =
            style.showPaymentStamp() ? r->kotPaymentStatus() : std::optional<KotPaymentStatus>();
        if (!payment) {
            w.feed(240);
        } else {
            // Built apart from the ticket, so a stamp that fails halfway leaves none of its bytes
            // behind.
            QByteArray stamp;
            try {
                const QImage band = KotStamp::band(*payment);
                // Pads above the band so the strip stays 240 dots: a band 150 high gets 66 before
                // it and 24 after. A band over 216 gets no padding and makes the strip taller.
                if (216 - band.height() > 0)
                    stamp += EscPosGenerator::feedDots(216 - band.height());
                stamp += PrintText::newGenerator().imageRaster(band, PosAlign::left);
                stamp += EscPosGenerator::feedDots(24);
            } catch (const std::exception& e) {
                AppErrors::report(e, QStringLiteral("KotBuilder.printKOTFunction.stamp"), ErrorSeverity::recoverable);
                stamp.clear();
            }
            // Without a stamp image the payment state is still printed, as a text banner below the
            // blank strip.
            if (stamp.isEmpty()) {
                w.feed(240);
                w.line(kotPaymentLabel(*payment), E::banner);
            } else {
                w.raw(stamp);
            }
        }
        if (r->isDuplicate())
            w.line(QStringLiteral("DUPLICATE KOT"), E::banner);
        if (r->orderDeleted())
            w.line(QStringLiteral("ORDER DELETED"), E::banner);
        if (!r->orderType().isEmpty())
            w.line(orderTypeText(r->orderType()), E::orderType);
        if (!r->deliveryProvider().trimmed().isEmpty())
            w.line(r->deliveryProvider().trimmed(), E::providerName);
        if (!r->printerName().trimmed().isEmpty())
            w.line(r->printerName().trimmed(), E::stationName);
        w.feed(10);

        const int headerCols = style.of(E::headerRows).cols();
        auto row = [&](const QString& label, const QString& value) {
            for (const QString& l : KotLayout::labelRow(label, value, headerCols))
                w.line(l, E::headerRows);
        };
        row(QStringLiteral("ID"), input.tillName + QStringLiteral("-") + r->orderNumber());
        if (!r->tableNumber().isEmpty())
            row(QStringLiteral("Table"), r->tableNumber());
        row(QStringLiteral("Staff"), r->staffName());
        QStringList customer;
        if (!r->customerName().isEmpty())
            customer << r->customerName();
        if (!r->customerPhone().isEmpty())
            customer << r->customerPhone();
        if (!customer.isEmpty())
            row(QStringLiteral("Customer"), customer.join(QStringLiteral(" | ")));
        if (!r->tokenNumber().isEmpty())
            row(QStringLiteral("Token"), r->tokenNumber());
        if (!r->orderTime().isEmpty()) {
            bool isNumber = false;
            // The flag decides, not the number, since a failed conversion returns 0. Text that is
            // not a whole number is printed as it came.
            const qint64 ms = r->orderTime().toLongLong(&isNumber);
            row(QStringLiteral("Created"),
                isNumber ? kotDateText(QDateTime::fromMSecsSinceEpoch(ms)) : r->orderTime());
        }
        row(QStringLiteral("Printed"), kotDateText(input.printedAt));

        const int dividerCols = style.of(E::courseDivider).cols();
        // Structured items are preferred and grouped by course; the plain text lines are used only
        // when there are none. The other-station block below makes the same choice separately, so
        // one ticket can mix both forms.
        if (r->hasKotItems()) {
            for (const KotCourseGroup& group : KotLayout::courseGroups(*r->kotItems())) {
                w.feed(6);
                w.line(KotLayout::divider(group.title, dividerCols), E::courseDivider);
                w.feed(8);
                for (const KotTicketItem& item : group.items)
                    w.item(item);
            }
        } else {
            w.line(QString(dividerCols, QLatin1Char('-')), E::courseDivider);
            w.textItems(r->itemLines(), false);
        }
        if (r->hasKotOtherItems()) {
            w.line(KotLayout::divider(QStringLiteral("Other Station Items"), dividerCols), E::courseDivider);
            w.feed(8);
            for (const KotTicketItem& item : *r->kotOtherItems())
                w.item(item);
        } else if (!r->otherItemLines().isEmpty()) {
            w.line(KotLayout::divider(QStringLiteral("Other Station Items"), dividerCols), E::courseDivider);
            w.textItems(r->otherItemLines(), true);
        }
        w.out += jobIdFooter(input.jobId);
        // The cut has to come last, after the footer, or the job id would land on the next piece
        // of paper.
        w.out += EscPosGenerator::cut();
        return w.out;
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        AppErrors::report(error, {}, QStringLiteral("KotBuilder.printKOTFunction"), ErrorSeverity::critical, true);
        // The receipt may be the null that caused the failure, so it is checked before its fields
        // are read.
        const QString fields = r ? kotUnprintableFields(*r, input.tillName) : QString();
        qDebug().noquote() << "[KOT_ENCODE] failed: " + error + (fields.isEmpty() ? QString() : " | " + fields);
        throw KotEncodeException(fields.isEmpty() ? error : fields + QStringLiteral(" | ") + error);
    }
}

// Checks header values only, not item text. Table "Ł1" yields: TABLE "Ł1" has "Ł" (U+0141). The
// result is empty when nothing qualifies, which the caller tests for.
QString KOTBuilder::kotUnprintableFields(const ReceiptWidget& r, const QString& tillName)
{
    const std::pair<const char*, QString> fields[] = {
        {"ORDER TYPE", r.orderType()},       {"PROVIDER", r.deliveryProvider()}, {"PRINTER", r.printerName()},
        {"TILL", tillName},                  {"ORDER NO", r.orderNumber()},      {"TABLE", r.tableNumber()},
        {"STAFF", r.staffName()},            {"TAB/CUSTOMER", r.customerName()}, {"PHONE", r.customerPhone()},
        {"TOKEN", r.tokenNumber()},
    };
    QStringList entries;
    for (const auto& [name, value] : fields) {
        QStringList chars;
        QSet<uint> seen;
        // Works on whole code points, so an emoji counts as one character and not two surrogates.
        // Each character is listed once per field, and those below 256 are passed over.
        for (uint c : value.toUcs4()) {
            if (c < 256 || seen.contains(c))
                continue;
            seen.insert(c);
            const char32_t one = c;
            chars << QStringLiteral("\"%1\" (U+%2)")
                         .arg(QString::fromUcs4(&one, 1), QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        }
        // Passing the values to arg in one call fills the placeholders in a single pass, so a "%2"
        // typed into a field is left alone.
        if (!chars.isEmpty())
            entries << QStringLiteral("%1 \"%2\" has %3").arg(QLatin1String(name), value, chars.join(QStringLiteral(", ")));
    }
    return entries.join(QStringLiteral("; "));
}

}  // namespace tabrune::kitchen
