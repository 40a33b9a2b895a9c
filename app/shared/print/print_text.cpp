/*
 * Prepares ticket text and images as ESC/POS bytes for a receipt printer. Text goes through two
 * steps: PrintText::safe replaces what the code page tables cannot show, then encodeCp437 turns
 * each remaining character into one byte. PrintSafeGenerator puts style commands in front of that
 * text, lays out columns, and adds feeds, cuts and raster images. The generator methods only
 * return bytes, so the caller joins them in printing order. The character tables are built on
 * first use and then shared, unchanged, by all calls.
 */
#include "shared/print/print_text.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <algorithm>
#include <array>

namespace tabrune::kitchen {

namespace {

// The upper half of CP437 that the tickets use: character to byte.
const QHash<char32_t, quint8>& upperHalf()
{
    // Read in both directions, so each byte may appear only once and must lie above 127; lower
    // codes are handled as ASCII before the table is consulted.
    static const QHash<char32_t, quint8> table = {
        {U'Ç', 128}, {U'ü', 129}, {U'é', 130}, {U'â', 131}, {U'ä', 132}, {U'à', 133}, {U'å', 134},
        {U'ç', 135}, {U'ê', 136}, {U'ë', 137}, {U'è', 138}, {U'ï', 139}, {U'î', 140}, {U'ì', 141},
        {U'Ä', 142}, {U'Å', 143}, {U'É', 144}, {U'æ', 145}, {U'Æ', 146}, {U'ô', 147}, {U'ö', 148},
        {U'ò', 149}, {U'û', 150}, {U'ù', 151}, {U'ÿ', 152}, {U'Ö', 153}, {U'Ü', 154}, {U'¢', 155},
        {U'£', 156}, {U'¥', 157}, {0x0192, 159}, {U'á', 160}, {U'í', 161}, {U'ó', 162}, {U'ú', 163},
        {U'ñ', 164}, {U'Ñ', 165}, {U'ª', 166}, {U'º', 167}, {U'¿', 168}, {U'¬', 170}, {U'½', 171},
        {U'¼', 172}, {U'¡', 173}, {U'«', 174}, {U'»', 175}, {U'ß', 225}, {0x00B5, 230}, {U'±', 241},
        {U'÷', 246}, {U'°', 248}, {0x00B7, 250}, {U'²', 253}, {0x00A0, 255},
    };
    return table;
}

const std::array<char32_t, 256>& reverseTable()
{
    // Bytes without an entry stay 0, which decodeCp437 takes as unknown.
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (auto it = upperHalf().begin(); it != upperHalf().end(); ++it)
            t[it.value()] = it.key();
        return t;
    }();
    return table;
}

const QHash<char32_t, QString>& substitutions()
{
    // Replacements can be longer than the character they stand for ("..." for an ellipsis) or
    // empty, so text has to be measured after folding, as rowSafe does. Every replacement must
    // itself be plain ASCII, because safe() does not fold its output again.
    static const QHash<char32_t, QString> table = [] {
        QHash<char32_t, QString> t;
        auto put = [&t](const char* replacement, std::initializer_list<char32_t> chars) {
            for (char32_t c : chars)
                t.insert(c, QString::fromUtf8(replacement));
        };
        put("A", {0xC0, 0xC1, 0xC2, 0xC3, 0x100});
        put("a", {0xE3, 0x101});
        put("C", {0x106, 0x10C});
        put("c", {0x107, 0x10D});
        put("D", {0xD0, 0x110});
        put("d", {0xF0, 0x111});
        put("E", {0xC8, 0xCA, 0xCB, 0x112, 0x11A});
        put("e", {0x113, 0x11B});
        put("G", {0x11E});
        put("g", {0x11F});
        put("I", {0xCC, 0xCD, 0xCE, 0xCF, 0x12A, 0x130});
        put("i", {0x12B, 0x131});
        put("L", {0x141});
        put("l", {0x142});
        put("N", {0x143, 0x147});
        put("n", {0x144, 0x148});
        put("O", {0xD2, 0xD3, 0xD4, 0xD5, 0xD8, 0x14C, 0x150});
        put("o", {0xF5, 0xF8, 0x14D, 0x151});
        put("OE", {0x152});
        put("oe", {0x153});
        put("R", {0x158});
        put("r", {0x159});
        put("S", {0x15A, 0x160, 0x15E, 0xA7});
        put("s", {0x15B, 0x161, 0x15F});
        put("T", {0x164});
        put("t", {0x165});
        put("Th", {0xDE});
        put("th", {0xFE});
        put("U", {0xD9, 0xDA, 0xDB, 0x16A, 0x16E, 0x170});
        put("u", {0x16B, 0x16F, 0x171});
        put("Y", {0xDD, 0x178});
        put("y", {0xFD});
        put("Z", {0x179, 0x17B, 0x17D});
        put("z", {0x17A, 0x17C, 0x17E});
        put("'", {0x2018, 0x2019, 0x201A, 0x201B, 0x2032, 0xB4});
        put("\"", {0x201C, 0x201D, 0x201E, 0x201F, 0x2033});
        put("<", {0x2039});
        put(">", {0x203A});
        put("-", {0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2212, 0x2043, 0xAF});
        put(".", {0x2022, 0x2023});
        put("...", {0x2026});
        put(" ", {0x2002, 0x2003, 0x2009, 0x200A, 0x202F, 0x205F, 0x3000});
        // An empty replacement removes the character, whereas a character missing from the table
        // prints as a question mark.
        put("", {0x200B, 0x200C, 0x200D, 0xFEFF, 0xFE0F, 0xA8, 0xB8, 0xA4});
        put("EUR", {0x20AC});
        put("Rs", {0x20B9});
        put("TM", {0x2122});
        put("No", {0x2116});
        put("x", {0xD7, 0x2715, 0x2716});
        put("(c)", {0xA9});
        put("(R)", {0xAE});
        put("1", {0xB9});
        put("3", {0xB3});
        put("3/4", {0xBE});
        put("|", {0xA6});
        put("P", {0xB6});
        return t;
    }();
    return table;
}

bool kept(char32_t c)
{
    if (c >= 0x20 && c <= 0x7E)
        return true;
    // Tab, line feed and carriage return pass; other control characters do not, so an ESC (0x1B)
    // within a text prints as "?" instead of starting a printer command.
    if (c == 0x09 || c == 0x0A || c == 0x0D)
        return true;
    return upperHalf().contains(c);
}

}  // namespace

QString PrintText::safe(const QString& text)
{
    // Working on code points rather than UTF-16 units makes an emoji stored as a surrogate pair
    // one character, and so one question mark.
    const QList<uint> points = text.toUcs4();
    bool clean = true;
    for (uint c : points)
        if (!kept(c)) {
            clean = false;
            break;
        }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    for (uint c : points) {
        if (kept(c)) {
            const char32_t one = c;
            out += QString::fromUcs4(&one, 1);
            continue;
        }
        const auto sub = substitutions().constFind(c);
        if (sub != substitutions().constEnd())
            out += *sub;
        else
            out += QLatin1Char('?');
    }
    return out;
}

QByteArray PrintText::encodeCp437(const QString& text)
{
    QByteArray out;
    const QList<uint> points = text.toUcs4();
    out.reserve(points.size());
    for (uint c : points) {
        // Control characters go through unchanged here, so text from outside should pass safe()
        // first, as textSafe and rowSafe make sure. Above ASCII, "é" becomes byte 130 and an
        // unlisted character "?".
        if (c <= 127) {
            out.append(static_cast<char>(c));
            continue;
        }
        const auto it = upperHalf().constFind(c);
        out.append(it == upperHalf().constEnd() ? '?' : static_cast<char>(it.value()));
    }
    return out;
}

QString PrintText::decodeCp437(const QByteArray& bytes)
{
    QString out;
    for (char ch : bytes) {
        // char may be signed, so without the cast byte 130 would turn negative and miss the table.
        const auto b = static_cast<quint8>(ch);
        if (b <= 127) {
            out += QLatin1Char(static_cast<char>(b));
            continue;
        }
        const char32_t c = reverseTable()[b];
        out += c ? QString::fromUcs4(&c, 1) : QStringLiteral("?");
    }
    return out;
}

// Sends every setting each time, including those that are off, so nothing carries over from the
// text printed before.
QByteArray PrintSafeGenerator::styles(const PosStyles& s) const
{
    QByteArray out;
    // The length is given because the command contains a zero byte, at which a plain C string
    // would end.
    out.append("\x1b\x74\x00", 3);                                 // ESC t 0: CP437
    out.append("\x1b\x4d", 2).append(static_cast<char>(s.fontB ? 1 : 0));  // ESC M n: font
    const int w = std::clamp(s.width, 1, 4) - 1;
    const int h = std::clamp(s.height, 1, 4) - 1;
    // The command counts from 0, with the width in the high four bits and the height in the low
    // ones: double width and height gives 0x11.
    out.append("\x1d\x21", 2).append(static_cast<char>((w << 4) | h));    // GS ! n: size
    out.append("\x1b\x45", 2).append(static_cast<char>(s.bold ? 1 : 0));  // ESC E n: bold
    out.append("\x1b\x2d", 2).append(static_cast<char>(s.underline ? 1 : 0));  // ESC - n
    out.append("\x1d\x42", 2).append(static_cast<char>(s.reverse ? 1 : 0));    // GS B n
    // The enum's number is sent as it is, so the values of PosAlign must stay those the printer
    // command expects: 0 left, 1 centre, 2 right.
    out.append("\x1b\x61", 2).append(static_cast<char>(static_cast<int>(s.align)));  // ESC a n
    return out;
}

namespace {

// What the generator's text operation writes in place of a few marks before it encodes: a right
// guillemet prints as a double quote (the quotation marks and the bullet are folded before).
QString generatorForm(const QString& folded)
{
    if (!folded.contains(QChar(0x00BB)))
        return folded;
    QString out = folded;
    out.replace(QChar(0x00BB), QLatin1Char('"'));
    return out;
}

}  // namespace

QByteArray PrintSafeGenerator::textSafe(const QString& text, const PosStyles& style) const
{
    QByteArray out = styles(style);
    // Folding has to come before encoding, which would turn a curly quote into "?" instead of a
    // straight one.
    out.append(PrintText::encodeCp437(generatorForm(PrintText::safe(text))));
    out.append('\n');
    return out;
}

// The command takes the distance as a single byte, so 300 dots are cut to 255; a longer feed needs
// several calls.
QByteArray PrintSafeGenerator::feedDots(int dots)
{
    QByteArray out("\x1b\x4a", 2);
    out.append(static_cast<char>(std::clamp(dots, 0, 255)));
    return out;
}

QByteArray PrintSafeGenerator::feedLines(int lines)
{
    QByteArray out("\x1b\x64", 2);
    out.append(static_cast<char>(std::clamp(lines, 0, 255)));
    return out;
}

QByteArray PrintSafeGenerator::cut()
{
    // The line feeds move the last printed line past the cutter before the cut command follows.
    QByteArray out(5, '\n');
    out.append("\x1d\x56\x30", 3);
    return out;
}

QByteArray PrintSafeGenerator::reset()
{
    // ESC @ returns the printer to its defaults, so the code page and font are chosen again after
    // it. The explicit length keeps the zero bytes.
    return QByteArray("\x1b\x40\x1b\x74\x00\x1b\x4d\x00", 8);
}

// Lays columns side by side, their widths given in twelfths of the line. Each text is first cut
// into pieces of its column's width, then the printed lines are put together from one piece per
// column. The widths are not checked against each other, so the caller must keep their sum within
// 12.
QByteArray PrintSafeGenerator::rowSafe(const std::vector<PosColumn>& columns) const
{
    constexpr int kUnitChars = kLineChars / 12;
    std::vector<QStringList> pieces;
    int lines = 1;
    for (const PosColumn& c : columns) {
        const int width = std::clamp(c.width, 1, 12) * kUnitChars;
        const QString text = generatorForm(PrintText::safe(c.text));
        QStringList cut;
        // Cuts strictly by length, even inside a word. After folding, each QChar prints as one
        // byte, so the string's length is its printed width.
        for (int at = 0; at < text.size(); at += width)
            cut << text.mid(at, width);
        if (cut.isEmpty())
            cut << QString();
        // The column with the most pieces sets the number of printed lines; the others are filled
        // with spaces.
        lines = std::max(lines, static_cast<int>(cut.size()));
        pieces.push_back(cut);
    }
    QByteArray out = styles(PosStyles{});
    for (int line = 0; line < lines; ++line) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const PosColumn& c = columns[i];
            // Must match the width used for cutting above, or the room left could become negative.
            const int width = std::clamp(c.width, 1, 12) * kUnitChars;
            const QString piece = line < pieces[i].size() ? pieces[i][line] : QString();
            const int room = width - static_cast<int>(piece.size());
            QString cell;
            if (c.align == PosAlign::right)
                cell = QString(room, QLatin1Char(' ')) + piece;
            else if (c.align == PosAlign::center)
                cell = QString(room / 2, QLatin1Char(' ')) + piece + QString(room - room / 2, QLatin1Char(' '));
            else
                cell = piece + QString(room, QLatin1Char(' '));
            out.append("\x1b\x45", 2).append(static_cast<char>(c.bold ? 1 : 0));
            out.append(PrintText::encodeCp437(cell));
        }
        // Ends bold with the line, so a bold last column does not affect what is printed next.
        out.append("\x1b\x45\x00", 3);
        out.append('\n');
    }
    return out;
}

QByteArray PrintSafeGenerator::imageRaster(const QImage& image, PosAlign align) const
{
    if (image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width();
    const int h = gray.height();
    // Rounded up to whole bytes, as the raster command requires: 100 pixels take 13 bytes, or 104
    // dots.
    const int bytesPerRow = (w + 7) / 8;
    PosStyles s;
    s.align = align;
    QByteArray out = styles(s);
    out.append("\x1d\x76\x30\x00", 4);  // GS v 0, normal density
    // Both sizes are sent low byte first, so a height of 300 goes out as 0x2C 0x01. Two bytes hold
    // at most 65535.
    out.append(static_cast<char>(bytesPerRow & 0xff)).append(static_cast<char>((bytesPerRow >> 8) & 0xff));
    out.append(static_cast<char>(h & 0xff)).append(static_cast<char>((h >> 8) & 0xff));
    for (int y = 0; y < h; ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int b = 0; b < bytesPerRow; ++b) {
            quint8 byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = b * 8 + bit;
                // Pixels darker than half become black dots, the leftmost in the highest bit: x =
                // 10 sets 0x20 in the second byte. The test against w keeps the padding bits white
                // and the read within the row.
                if (x < w && line[x] < 128)
                    byte |= static_cast<quint8>(0x80 >> bit);
            }
            out.append(static_cast<char>(byte));
        }
    }
    return out;
}

}  // namespace tabrune::kitchen
