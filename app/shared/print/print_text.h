#pragma once
// What every printed ticket shares: folding any text to what the printers' CP437 code page can
// show, the CP437 codec, and a small ESC/POS generator for 80 mm paper (576 dots).
//
// Folding keeps every character the code page has (accented letters such as é and ü print as
// themselves), spells out a few others ("EUR", "(c)"), drops invisible joiners, and shows
// anything else as "?", so nothing silently vanishes from a ticket.

#include <QByteArray>
#include <QString>

#include <vector>

class QImage;

namespace tabrune::kitchen {

namespace PrintText {
// The folded text; the input itself when nothing needed folding.
QString safe(const QString& text);
// One CP437 byte per code point; a code point the code page lacks gives "?" (63).
QByteArray encodeCp437(const QString& text);
// One character per byte; a byte the codec does not read gives "?".
QString decodeCp437(const QByteArray& bytes);
}  // namespace PrintText

namespace PrintSafeString {
// CP437 bytes of the folded text, without any command or line feed.
inline QByteArray printSafeUnits(const QString& text) { return PrintText::encodeCp437(PrintText::safe(text)); }
}  // namespace PrintSafeString

enum class PosAlign { left, center, right };

struct PosStyles {
    bool bold = false;
    bool reverse = false;
    bool underline = false;
    PosAlign align = PosAlign::left;
    int height = 1;  // 1 to 4
    int width = 1;   // 1 to 4
    bool fontB = false;

    PosStyles with(bool b, bool r, bool u) const
    {
        PosStyles s = *this;
        s.bold = b;
        s.reverse = r;
        s.underline = u;
        return s;
    }
};

// One column of a row on the twelve-unit grid: a unit is four characters of font A.
struct PosColumn {
    QString text;
    int width = 6;  // units, 1 to 12
    PosAlign align = PosAlign::left;
    bool bold = false;
};

// The ESC/POS generator of one ticket: 80 mm paper, code table CP437 (ESC t 0). Every text it
// prints is folded first (textSafe, rowSafe).
class PrintSafeGenerator {
public:
    static constexpr int kPaperDots = 576;
    static constexpr int kLineChars = 48;

    // The style commands of `style`: code table, font, size, bold, underline, reverse, alignment.
    QByteArray styles(const PosStyles& style) const;
    // One printed line: the style commands, the folded text in CP437, a line feed.
    QByteArray textSafe(const QString& text, const PosStyles& style = {}) const;
    // ESC J n: feed n dots (n clamped to 0..255).
    static QByteArray feedDots(int dots);
    // ESC d n: feed n lines.
    static QByteArray feedLines(int lines);
    // Five empty lines, then GS V "0".
    static QByteArray cut();
    // ESC @, then the code table and font A.
    static QByteArray reset();
    // A row of columns (folded texts) on the twelve-unit grid of font A at normal size. A text
    // longer than its column goes on in the same column on the next lines.
    QByteArray rowSafe(const std::vector<PosColumn>& columns) const;
    // GS v 0 raster of `image` (dark pixels, luminance below 128, print), aligned as asked; the
    // width is padded to whole bytes with white. Nothing for a null image.
    QByteArray imageRaster(const QImage& image, PosAlign align = PosAlign::center) const;
};

// The ticket builders' name for it.
using EscPosGenerator = PrintSafeGenerator;

namespace PrintText {
// The generator of one ticket: 80 mm paper (48 characters of font A), plain left-aligned font A
// by default, code table CP437. Every ticket builder makes its own with this.
inline PrintSafeGenerator newGenerator() { return PrintSafeGenerator{}; }
}  // namespace PrintText

}  // namespace tabrune::kitchen
