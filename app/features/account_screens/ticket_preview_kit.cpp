/*
 * Draws an account ticket's lines as a shrinkable sheet of paper. The lines come in once through
 * the constructor, and the two subclasses only choose which builder makes them. Measuring and
 * painting share one set of helpers for font, line step and wrapping, so the height
 * naturalHeight() promises is the height paintEvent() fills. All layout is done in unscaled pixels
 * on a 330 pixel sheet; scale_ enters only in sizeHint(), fitWidth() and the painter's transform.
 */
#include "features/account_screens/ticket_preview_kit.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace tabrune::account_screens {

namespace ticket_paper_impl {

// Margins in unscaled pixels. The two sides leave 330 - 28 = 302 pixels for text; paperPixelSize()
// has the same side margin as a literal 14, so the two change together.
constexpr double kSide = 14;
constexpr double kTop = 16;
constexpr double kBottom = 22;
constexpr double kLineHeight = 1.45;

// The largest monospace size up to 12 pixels at which a full printed line (47 characters) fits
// the paper's inner width, as the printer's line fits its paper.
int paperPixelSize()
{
    // Measured once, on the first call, and kept for the life of the process. Font calls need the
    // application object, so nothing may ask for the size before it exists.
    static const int size = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setStyleHint(QFont::Monospace);
        for (int px = 12; px > 6; --px) {
            f.setPixelSize(px);
            if (QFontMetricsF(f).horizontalAdvance(QString(bill::TicketLines::kRuleWidth + 1, QLatin1Char('-'))) <= TicketPreviewKit::kWidth - 2 * 14)
                return px;
        }
        // Reached when none of the sizes 12 down to 7 fits; the paper then takes 7, and a full
        // line is cut at its cell's edge.
        return 7;
    }();
    return size;
}

QFont paperFont(bool bold)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(paperPixelSize());
    f.setBold(bold);
    return f;
}

// Rounded up to whole pixels: at size 12, 12 * 1.45 = 17.4 gives 18.
double lineStep() { return std::ceil(paperPixelSize() * kLineHeight); }

// Lines a centred text takes across the inner width.
int wrappedLines(const QString& text, bool bold, double width)
{
    // Counts lines by dividing the wrapped block's height by the font's own line height, not by
    // lineStep(). The wrap flags must stay those of paintEvent(), or the space reserved would
    // differ from the text drawn. Empty text still counts as one line.
    const QFontMetricsF fm(paperFont(bold));
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 10000), Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    return std::max(1, static_cast<int>(std::lround(r.height() / fm.height())));
}

}  // namespace ticket_paper_impl

using namespace ticket_paper_impl;

TicketPreviewKit::TicketPreviewKit(std::vector<TicketLine> lines, QWidget* parent) : QWidget(parent), lines_(std::move(lines))
{
    setObjectName(QStringLiteral("ticketPaper"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int TicketPreviewKit::naturalHeight() const
{
    // Adds up the same steps as paintEvent(). With a step of 18, two rows and a centred text
    // wrapping to two lines give 16 + 22 + 4 * 18 = 110.
    const double inner = kWidth - 2 * kSide;
    double h = kTop + kBottom;
    for (const TicketLine& l : lines_)
        h += lineStep() * (l.centred ? wrappedLines(l.text, l.bold, inner) : 1);
    return static_cast<int>(std::ceil(h));
}

QSize TicketPreviewKit::sizeHint() const
{
    return QSize(static_cast<int>(std::ceil(kWidth * scale_)), static_cast<int>(std::ceil(naturalHeight() * scale_)));
}

void TicketPreviewKit::fitWidth(int width)
{
    // A width of 165 gives 0.5 and 400 gives 1.0. Below 99 pixels the scale stays at 0.3, so the
    // sheet is then wider than the width asked for.
    const double next = std::clamp(width / double(kWidth), 0.3, 1.0);
    if (std::abs(next - scale_) < 0.001)
        return;
    scale_ = next;
    // The size hint depends on scale_, so a layout has to be told; the resize serves a sheet that
    // stands in no layout.
    updateGeometry();
    resize(sizeHint());
    update();
}

QStringList TicketPreviewKit::texts() const
{
    QStringList out;
    for (const TicketLine& l : lines_) {
        if (l.centred) {
            out << l.text;
            continue;
        }
        QStringList cells;
        for (const TicketCell& c : l.cells)
            cells << c.text;
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

void TicketPreviewKit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on coordinates are unscaled, and the wrapping is therefore the same at every
    // scale.
    p.scale(scale_, scale_);
    // Inset by a pixel so that the border and the shadow, drawn 1.5 pixels lower, stay within the
    // widget.
    const QRectF sheet(1, 1, kWidth - 2, naturalHeight() - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 20));
    p.drawRoundedRect(sheet.translated(0, 1.5), 4, 4);
    p.setBrush(QColor(0xFF, 0xFD, 0xF8));
    p.setPen(QPen(QColor(0xE0, 0xDC, 0xD0), 1));
    p.drawRoundedRect(sheet, 4, 4);
    p.setPen(QColor(0x1A, 0x1A, 0x1A));
    const double inner = kWidth - 2 * kSide;
    const double step = lineStep();
    double y = kTop;
    for (const TicketLine& l : lines_) {
        p.setFont(paperFont(l.bold));
        if (l.centred) {
            const int n = wrappedLines(l.text, l.bold, inner);
            p.drawText(QRectF(kSide, y, inner, step * n), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere, l.text);
            y += step * n;
            continue;
        }
        double x = kSide;
        for (const TicketCell& c : l.cells) {
            // Weights are twelfths of the inner width: a weight of 3 takes 302 * 3 / 12 = 75.5
            // pixels.
            const double w = inner * c.weight / 12.0;
            // The saved state takes the clip off again after the cell; otherwise the next centred
            // text would be cut to the last cell's rectangle.
            p.save();
            p.setClipRect(QRectF(x, y, w, step));
            p.drawText(QRectF(x, y, w, step), (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, c.text);
            p.restore();
            x += w;
        }
        y += step;
    }
}

AccountsReportTicketPreview::AccountsReportTicketPreview(const data::AccountsSummaryData& data, const QDateTime& printedAt,
                                                         const bill::TicketShopInfo& shop, const QString& employeeName,
                                                         const QString& currencySymbol, QWidget* parent)
    : TicketPreviewKit(bill::AccountTicketBuilder::accountsSummaryLines(data, printedAt, shop, employeeName, currencySymbol), parent)
{
    // Replaces the "ticketPaper" name the base constructor has just set.
    setObjectName(QStringLiteral("accountsReportTicketPreview"));
}

AccountStatementTicketPreview::AccountStatementTicketPreview(const bill::AccountSummaryData& summary, const QDateTime& printedAt,
                                                             const bill::TicketShopInfo& shop, const QString& employeeName,
                                                             const QString& currencySymbol, QWidget* parent)
    : TicketPreviewKit(bill::AccountTicketBuilder::summaryLines(summary, printedAt, shop, employeeName, currencySymbol), parent)
{
    setObjectName(QStringLiteral("accountStatementTicketPreview"));
}

}  // namespace tabrune::account_screens
