#pragma once
// Text builders: each gives a box holding one text with the kit's defaults. Sizes are
// logical pixels (font pixel sizes). All but addBoldTextWhite and buttonText clean the
// superscript letters out of the text first.

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <QWidget>

namespace tabrune {

enum class TextOverflow { clip, ellipsis };

// `text` broken onto lines of at most `width` (between words where it can), at most `maxLines`
// of them (0: no limit), the last cut with "…" when the overflow is ellipsis; `total` receives
// the number of lines of the whole text.
QStringList wrapText(const QString& text, const QFont& font, int width, int maxLines, TextOverflow overflow, int* total = nullptr);

// One text, wrapped to the box's width, at most `maxLines` lines (0: no limit); what does
// not fit is cut, with "…" on the last line when the overflow is ellipsis.
class TextBox : public QWidget {
    Q_OBJECT
public:
    explicit TextBox(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    void setPixelSize(double size);
    void setWeight(QFont::Weight weight);
    void setStrikeOut(bool on);
    void setMaxLines(int lines);
    int maxLines() const { return maxLines_; }
    void setOverflow(TextOverflow overflow);
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }
    // Lines the text takes at `width` (all of them, before the line limit).
    int naturalLineCount(int width) const;
    // Lines drawn at the current width.
    int visibleLineCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Laid;
    Laid layoutAt(int textWidth) const;

    QString text_;
    QColor color_ = Qt::black;
    int maxLines_ = 0;
    TextOverflow overflow_ = TextOverflow::clip;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

// One line of text that takes the width its layout gives it and cuts the text there with "…";
// `keep`, when given, follows the text and is never cut (a status after a name). The whole
// text is the tooltip and the accessible name.
class ElidedLine : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLine(const QString& text = {}, const QString& keep = {}, QWidget* parent = nullptr);

    void setWhole(const QString& text, const QString& keep = {});
    QString whole() const { return text_ + keep_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString text_;
    QString keep_;
};

struct AddTextOptions {
    QMargins margin{};
    int maxLines = 0;  // no limit
    TextOverflow overflow = TextOverflow::clip;
    int paddingBottom = 0;
    int paddingEnd = 2;
    int startPadding = 2;
    Qt::Alignment textAlign = Qt::AlignLeft;
};

struct AddBoldTextOptions {
    int bottomPadding = 0;
    int endPadding = 0;
    bool lineThrough = false;
    QMargins margin{};
    int maxLine = 10;
    TextOverflow overflow = TextOverflow::clip;
    int startPadding = 2;
    Qt::Alignment textAlign = Qt::AlignLeft;
    int topPadding = 0;
};

struct AddText1Options {
    int paddingEnd = 2;
    int startPadding = 2;
};

namespace Utils {

// Plain text; margin outside, padding start, 0, end, bottom inside.
TextBox* addText(const QString& text, const QColor& color, double size, AddTextOptions options = {});
// Text of the surrounding weight (no weight of its own), at most `maxLine` lines, struck
// through when `lineThrough`.
TextBox* addBoldText(const QString& text, const QColor& color, double size, AddBoldTextOptions options = {});
// Start-aligned, cut with an ellipsis after `lineLimit` lines.
TextBox* addText1(const QString& text, const QColor& color, int lineLimit, double size, AddText1Options options = {});
// Centred, white, weight 700.
TextBox* addBoldTextWhite(const QString& text, double size);
// Upper case, white, size 16, padding 2 on every side.
TextBox* buttonText(const QString& text);

}  // namespace Utils
}  // namespace tabrune
