/*
 * Paints small pictures in memory and returns them as PNG bytes. A lock card gets a shape in its
 * colour and, below it, its name; a brand tile is a filled rectangle with a centred caption. Both
 * leave the text out when there is no GUI application, which fonts depend on, and both hand the
 * finished image to one encoder.
 */
#include "back_office/media.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace tabrune::back_office {

namespace {

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The name's line: below the shape, where the circle the till shows is still 224 wide.
const QRectF kLockCardNameBox(28, 152, 200, 40);
constexpr int kLockCardNameWidth = 190;

bool canDrawText() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Corners lie on a circle, starting at angle `turn`. As y grows downwards, -90 degrees puts the
// first corner on top: the card's triangle, centre (128, 112) and radius 60, has corners near
// (128, 52), (180, 142) and (76, 142).
QPolygonF regular(QPointF centre, double radius, int corners, double turn)
{
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        const double a = turn + 2 * M_PI * i / corners;
        polygon << centre + QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    return polygon;
}

// Ten points 36 degrees apart, outer and inner radius in turn, beginning with an outer point at
// the top.
QPolygonF star(QPointF centre, double outer, double inner)
{
    QPolygonF polygon;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + M_PI * i / 5;
        const double r = i % 2 == 0 ? outer : inner;
        polygon << centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return polygon;
}

}  // namespace

// Without its keys a card becomes a green circle with no name, and an unknown shape is drawn as a
// circle; a key of the wrong JSON type throws.
QByteArray lockCardPicture(const nlohmann::ordered_json& card)
{
    const QString shape = QString::fromStdString(card.value("shape", std::string("circle")));
    const QColor colour(QString::fromStdString(card.value("colour", std::string("#34A853"))));
    const QString name = QString::fromStdString(card.value("name", std::string()));
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The till shows the picture inside a circle: the shape and the name both stay inside the
    // circle that touches the picture's edges.
    const QPointF c(128, 100);
    const double r = 50;
    if (shape == QLatin1String("square"))
        p.drawRoundedRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 12, 12);
    else if (shape == QLatin1String("triangle"))
        p.drawPolygon(regular(c + QPointF(0, 12), r + 10, 3, -M_PI / 2));
    else if (shape == QLatin1String("diamond"))
        p.drawPolygon(regular(c, r + 6, 4, -M_PI / 2));
    else if (shape == QLatin1String("star"))
        p.drawPolygon(star(c, r + 10, (r + 10) * 0.45));
    else if (shape == QLatin1String("hexagon"))
        p.drawPolygon(regular(c, r + 4, 6, 0));
    else if (shape == QLatin1String("heart")) {
        QPainterPath heart;
        // Starts at the lower tip (128, 150), runs up the left side to the notch (128, 75) and
        // returns mirrored on the right.
        heart.moveTo(c.x(), c.y() + r);
        heart.cubicTo(c.x() - 2 * r, c.y() - 0.2 * r, c.x() - 0.6 * r, c.y() - 1.4 * r, c.x(), c.y() - 0.5 * r);
        heart.cubicTo(c.x() + 0.6 * r, c.y() - 1.4 * r, c.x() + 2 * r, c.y() - 0.2 * r, c.x(), c.y() + r);
        p.drawPath(heart);
    } else if (shape == QLatin1String("ring")) {
        p.setPen(QPen(colour, 26));
        p.setBrush(Qt::NoBrush);
        // The 26 wide pen straddles radius 37, so the ring covers 24 to 50 and ends where the
        // filled circle would.
        p.drawEllipse(c, r - 13, r - 13);
    } else {
        p.drawEllipse(c, r, r);
    }
    if (canDrawText() && !name.isEmpty()) {
        QFont font = p.font();
        font.setBold(true);
        int size = 26;
        // Shrinks the font a pixel at a time until the name fits 190 pixels, but not below 12,
        // where a long name may stay wider.
        for (font.setPixelSize(size); size > 12 && QFontMetrics(font).horizontalAdvance(name) > kLockCardNameWidth;)
            font.setPixelSize(--size);
        p.setFont(font);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(kLockCardNameBox, Qt::AlignCenter, name);
    }
    p.end();
    return png(image);
}

QByteArray brandPicture(const QString& caption, const QString& colour, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(colour));
    if (canDrawText() && !caption.isEmpty()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        // A quarter of the height, at least 12: 200 gives 50, 40 gives 12.
        font.setPixelSize(std::max(12, height / 4));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, width, height), Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
    return png(image);
}

}  // namespace tabrune::back_office
