/*
 * Breaks text into lines with QTextLayout and draws them itself, so that size hints, line counts
 * and painting agree. In TextBox all of these go through layoutAt and wrapText and lay the text
 * out afresh on each call, with nothing cached. The setters therefore store a value and ask for a
 * repaint, plus a new geometry where the size may change. The Utils builders return boxes without
 * a parent, which the caller or a layout has to adopt. ElidedLine remains a QLabel and swaps the
 * label's text for a shortened one when its width, font or style changes.
 */
#include "shared/ui/text_builders.h"

#include "shared/format/format_utils.h"

#include <QEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tabrune {

struct TextBox::Laid {
    QStringList lines;  // the drawn lines, the last one elided when cut with an ellipsis
    int total = 0;      // lines of the whole text
    int lineHeight = 0;
};

TextBox::TextBox(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TextBox::setText(const QString& text)
{
    text_ = text;
    updateGeometry();
    update();
}

void TextBox::setColor(const QColor& color)
{
    color_ = color;
    update();
}

// Rounded to a whole pixel, 13.5 to 14, and kept at 1 or more because QFont refuses a pixel size
// of 0. No update is asked for here: setFont brings a FontChange to changeEvent, which does it.
void TextBox::setPixelSize(double size)
{
    QFont f = font();
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    setFont(f);
}

void TextBox::setWeight(QFont::Weight weight)
{
    QFont f = font();
    f.setWeight(weight);
    setFont(f);
}

void TextBox::setStrikeOut(bool on)
{
    QFont f = font();
    f.setStrikeOut(on);
    setFont(f);
}

void TextBox::setMaxLines(int lines)
{
    maxLines_ = std::max(0, lines);
    updateGeometry();
    update();
}

// No new geometry is needed: the overflow changes what the last line says, not how many lines
// there are.
void TextBox::setOverflow(TextOverflow overflow)
{
    overflow_ = overflow;
    update();
}

void TextBox::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QStringList wrapText(const QString& text, const QFont& font, int width, int maxLines, TextOverflow overflow, int* total)
{
    const QFontMetrics metrics(font);
    // A box narrower than its margins passes a negative width; the layout gets at least one pixel.
    width = std::max(1, width);
    QStringList all;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // A word wider than the box is broken inside rather than running over the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the next createLine(), which starts where this line
            // ended.
            line.setLineWidth(width);
            all << paragraph.mid(line.textStart(), line.textLength());
            any = true;
        }
        layout.endLayout();
        // A paragraph without a line still takes one, so blank lines keep their height and the
        // result has at least one entry.
        if (!any)
            all << QString();
    }
    if (total)
        *total = static_cast<int>(all.size());
    if (maxLines <= 0 || all.size() <= maxLines)
        return all;
    QStringList kept = all.mid(0, maxLines);
    if (overflow == TextOverflow::ellipsis) {
        // The last kept line with the rest of the text, cut to the width with "…".
        const QString rest = all.mid(maxLines - 1).join(QLatin1Char(' '));
        // simplified() folds the spaces that wrapping left at the line ends. elidedText adds "…"
        // only when the rest is too wide: "a" and "b" on two lines under a limit of 1 become "a
        // b".
        kept.last() = metrics.elidedText(rest.simplified(), Qt::ElideRight, width);
    }
    return kept;
}

// Takes the width inside the margins; callers subtract them first.
TextBox::Laid TextBox::layoutAt(int textWidth) const
{
    Laid laid;
    laid.lineHeight = QFontMetrics(font()).lineSpacing();
    laid.lines = wrapText(text_, font(), textWidth, maxLines_, overflow_, &laid.total);
    return laid;
}

int TextBox::naturalLineCount(int width) const
{
    const QMargins m = contentsMargins();
    return layoutAt(width - m.left() - m.right()).total;
}

int TextBox::visibleLineCount() const
{
    const QMargins m = contentsMargins();
    return static_cast<int>(layoutAt(width() - m.left() - m.right()).lines.size());
}

// The width at which no paragraph wraps, with one spare pixel: a widest paragraph of 100 and side
// margins of 2 and 2 give 105, leaving 101 for the text. The line limit affects the height only.
QSize TextBox::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& paragraph : text_.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    const int w = widest + m.left() + m.right() + 1;
    return {w, heightForWidth(w)};
}

// One line high and about four average characters wide, or narrower if the whole text is. Beyond
// that a layout may squeeze the box and the text wraps.
QSize TextBox::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics metrics(font());
    return {std::min(sizeHint().width(), metrics.averageCharWidth() * 4 + m.left() + m.right()),
            metrics.lineSpacing() + m.top() + m.bottom()};
}

int TextBox::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const Laid laid = layoutAt(width - m.left() - m.right());
    // Two lines of 20 with margins of 2 above and below give 44.
    return static_cast<int>(laid.lines.size()) * laid.lineHeight + m.top() + m.bottom();
}

void TextBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(color_);
    const QRect area = contentsRect();
    // Lines that do not fit the height are cut at the margins instead of being drawn into them.
    painter.setClipRect(area);
    const Laid laid = layoutAt(area.width());
    const int blockHeight = static_cast<int>(laid.lines.size()) * laid.lineHeight;
    int y = area.top();
    if (alignment_ & Qt::AlignVCenter)
        y = area.top() + (area.height() - blockHeight) / 2;
    else if (alignment_ & Qt::AlignBottom)
        y = area.bottom() - blockHeight + 1;
    // The vertical part of the alignment has already placed the block, so each line keeps the
    // horizontal part only and is centred in its own row.
    Qt::Alignment horizontal = alignment_ & Qt::AlignHorizontal_Mask;
    if (!horizontal)
        horizontal = Qt::AlignLeft;
    const int flags = static_cast<int>(horizontal | Qt::AlignVCenter);
    for (const QString& line : laid.lines) {
        painter.drawText(QRect(area.left(), y, area.width(), laid.lineHeight), flags, line);
        y += laid.lineHeight;
    }
}

// Serves the font setters above as well as a font inherited from a parent, since either can change
// the wrapping and the height.
void TextBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

namespace Utils {

namespace {
TextBox* makeBox(const QString& text, const QColor& color, double size)
{
    auto* box = new TextBox(text);
    box->setColor(color);
    box->setPixelSize(size);
    return box;
}
}  // namespace

TextBox* addText(const QString& text, const QColor& color, double size, AddTextOptions options)
{
    auto* box = makeBox(replaceSuperscript(text), color, size);
    box->setMaxLines(options.maxLines);
    box->setOverflow(options.overflow);
    box->setAlignment(options.textAlign);
    // Padding and margin add up in the contents margins: a left margin of 4 and a start padding of
    // 2 indent the text by 6.
    box->setContentsMargins(options.margin + QMargins(options.startPadding, 0, options.paddingEnd, options.paddingBottom));
    return box;
}

TextBox* addBoldText(const QString& text, const QColor& color, double size, AddBoldTextOptions options)
{
    auto* box = makeBox(replaceSuperscript(text), color, size);
    box->setMaxLines(options.maxLine);
    box->setOverflow(options.overflow);
    box->setAlignment(options.textAlign);
    box->setStrikeOut(options.lineThrough);
    box->setContentsMargins(options.margin + QMargins(options.startPadding, options.topPadding, options.endPadding,
                                                      options.bottomPadding));
    return box;
}

TextBox* addText1(const QString& text, const QColor& color, int lineLimit, double size, AddText1Options options)
{
    auto* box = makeBox(replaceSuperscript(text), color, size);
    // A limit of 0 would mean no limit to setMaxLines, so anything below 1 becomes 1.
    box->setMaxLines(std::max(1, lineLimit));
    box->setOverflow(TextOverflow::ellipsis);
    box->setContentsMargins(options.startPadding, 0, options.paddingEnd, 0);
    return box;
}

TextBox* addBoldTextWhite(const QString& text, double size)
{
    auto* box = makeBox(text, Qt::white, size);
    box->setWeight(QFont::Bold);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

TextBox* buttonText(const QString& text)
{
    auto* box = makeBox(text.toUpper(), Qt::white, 16);
    box->setContentsMargins(2, 2, 2, 2);
    return box;
}

}  // namespace Utils
// ---- ElidedLine ----

ElidedLine::ElidedLine(const QString& text, const QString& keep, QWidget* parent) : QLabel(parent)
{
    // Keeps the label from reading text that looks like markup as rich text, which would no longer
    // match the width measured in fit().
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setWhole(text, keep);
}

void ElidedLine::setWhole(const QString& text, const QString& keep)
{
    text_ = text;
    keep_ = keep;
    setToolTip(whole());
    setAccessibleName(whole());
    fit();
    updateGeometry();
}

// Measured from the whole text, not the shown one; otherwise the hint would shrink with each cut.
QSize ElidedLine::sizeHint() const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(whole()) + m.left() + m.right() + 2, QLabel::sizeHint().height()};
}

QSize ElidedLine::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLine::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

// Only `text_` is cut, in the room `keep_` leaves: with 100 pixels and a `keep_` of 30, the text
// gets 70.
void ElidedLine::fit()
{
    const QFontMetrics metrics = fontMetrics();
    const int room = std::max(0, contentsRect().width());
    QString shown;
    if (metrics.horizontalAdvance(whole()) <= room)
        shown = whole();
    else
        shown = metrics.elidedText(text_, Qt::ElideRight, std::max(0, room - metrics.horizontalAdvance(keep_))) + keep_;
    // QLabel::setText can ask for a new layout, and the resize that follows comes back here;
    // leaving an unchanged text alone ends that round.
    if (shown != text())
        QLabel::setText(shown);
}

}  // namespace tabrune
