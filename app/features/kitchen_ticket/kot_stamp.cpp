/*
 * Draws a payment status as a black picture and lays it on a paper-wide band. stamp makes hollow
 * letters by taking a thin drawing of the text out of a thickened one, adds the frame, and tilts
 * the result last so that letters and frame turn together. band calls stamp and reduces its
 * picture to pure black and white. Both use dark to decide which pixels count as ink.
 */
#include "features/kitchen_ticket/kot_stamp.h"

#include "shared/print/print_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>

#include <stdexcept>

namespace tabrune::kitchen::KotStamp {

namespace {

// A pixel must be more than half opaque to be ink, so a transparent background never counts,
// whatever its colour. Brightness then splits at 128.
bool dark(QRgb p) { return qAlpha(p) > 127 && (0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p)) < 128; }

QFont stampFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(48);
    return font;
}

// The advance widths of the text's characters; one the font lacks counts half its base height.
int textWidth(const QFontMetrics& metrics, const QString& text)
{
    int width = 0;
    for (const QChar c : text)
        width += metrics.inFont(c) ? metrics.horizontalAdvance(c) : metrics.ascent() / 2;
    return width;
}

}  // namespace

QImage stamp(KotPaymentStatus status)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("the payment stamp needs a graphical application to draw its text");
    const QStringList lines{kotPaymentLabel(status)};
    const QFont font = stampFont();
    const QFontMetrics metrics(font);
    const int n = static_cast<int>(lines.size());
    const int lineHeight = metrics.height();
    int widest = 0;
    for (const QString& l : lines)
        widest = std::max(widest, textWidth(metrics, l));
    const int width = widest + 56;
    const int height = lineHeight * n + 2 * (n - 1) + 36;

    QImage thin(width, height, QImage::Format_ARGB32);
    QImage thick(width, height, QImage::Format_ARGB32);
    QImage result(width, height, QImage::Format_ARGB32);
    for (QImage* image : {&thin, &thick, &result})
        image->fill(Qt::transparent);
    {
        // Both painters end with this block, before the pixels are read below.
        QPainter thinPainter(&thin);
        QPainter thickPainter(&thick);
        for (QPainter* p : {&thinPainter, &thickPainter}) {
            p->setFont(font);
            p->setPen(Qt::black);
        }
        for (int i = 0; i < n; ++i) {
            const int x = (widest - textWidth(metrics, lines[i])) / 2 + 28;
            const int y = (lineHeight + 2) * i + 18 + metrics.ascent();  // the text's top at (lineHeight + 2) i + 18
            thinPainter.drawText(x, y, lines[i]);
            // Drawing at 25 offsets thickens the strokes by 2 dots on every side, which becomes
            // the width of the outline.
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    thickPainter.drawText(x + dx, y + dy, lines[i]);
        }
    }
    // Ink in the thick drawing but not in the thin one is the outline; the inside of the strokes
    // stays transparent.
    const QRgb black = qRgba(0, 0, 0, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dark(thick.pixel(x, y)) && !dark(thin.pixel(x, y)))
                result.setPixel(x, y, black);
    {
        QPainter frame(&result);
        frame.setBrush(Qt::NoBrush);
        frame.setPen(QPen(Qt::black, 4));
        frame.drawRoundedRect(QRectF(1, 1, width - 3, height - 3), 10, 10);
        frame.setPen(QPen(Qt::black, 2));
        frame.drawRoundedRect(QRectF(8, 8, width - 17, height - 17), 6, 6);
    }
    // Turns counter-clockwise. The picture grows to hold the tilted corners, and the fast
    // transformation does not blend pixels, so edges stay sharp.
    return result.transformed(QTransform().rotate(-8), Qt::FastTransformation);
}

QImage band(KotPaymentStatus status)
{
    const QImage picture = stamp(status);
    QImage out(EscPosGenerator::kPaperDots, picture.height(), QImage::Format_RGB32);
    out.fill(Qt::white);
    // The picture may be narrower or wider than the paper; the smaller width keeps both reading
    // and writing in range.
    const int width = std::min(picture.width(), EscPosGenerator::kPaperDots);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < width; ++x)
            if (dark(picture.pixel(x, y)))
                out.setPixel(x, y, qRgb(0, 0, 0));
    if (out.isNull())
        throw std::runtime_error("the payment stamp band could not be made");
    return out;
}

}  // namespace tabrune::kitchen::KotStamp
