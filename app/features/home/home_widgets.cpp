/*
 * Builds the looks of the home screen's buttons as Qt style sheets and paints two small pictures
 * in code, the guest icon and the bell. The style functions return plain strings that flatButton
 * applies, and the main colour is read on each call, so a button keeps the colour it was made with
 * until it gets a new style. Both drawings take their measures as fractions of a size, so they
 * scale without image files.
 */
#include "features/home/home_widgets.h"

#include "shared/ui/app_color.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tabrune::home {

QPushButton* flatButton(const QString& text, QWidget* parent, const QString& style)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    // Without focus, a tap leaves the keyboard focus on the widget that had it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(style);
    return b;
}

QPixmap coverIcon(int size)
{
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x21, 0x21, 0x21));
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.2, size * 0.2);
    // A guest: a head over shoulders, in white.
    p.setBrush(Qt::white);
    // A floating-point copy keeps the halves exact: a size of 15 puts the head's centre at 7.5,
    // where an integer division would give 7.
    const qreal s = size;
    p.drawEllipse(QPointF(s / 2, s * 0.36), s * 0.17, s * 0.17);
    QPainterPath shoulders;
    // At size 100 the head ends at y 53 and this curve peaks at y 65, so a dark gap keeps the two
    // apart.
    shoulders.moveTo(s * 0.2, s * 0.86);
    shoulders.cubicTo(s * 0.22, s * 0.58, s * 0.78, s * 0.58, s * 0.8, s * 0.86);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    return out;
}

QString headerButtonStyle()
{
    return QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 8px; "
                          "font-weight: bold; font-size: 14px; padding: 4px 12px; }"
                          "QPushButton:pressed { background: #EEEEEE; }")
        .arg(AppColor::css(AppColor::mainColor()));
}

QString mainButtonStyle()
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                          "font-weight: bold; font-size: 16px; padding: 8px 16px; }")
        .arg(AppColor::css(AppColor::mainColor()));
}

QString greyButtonStyle()
{
    return QStringLiteral("QPushButton { background: #757575; color: white; border: none; border-radius: 8px; "
                          "font-weight: bold; font-size: 16px; padding: 8px 12px; }");
}

// The selection is baked into the returned string, so a chip needs a new style sheet when its
// selection changes.
QString chipStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px; "
                                     "font-weight: bold; font-size: 16px; padding: 6px 16px; }")
                          .arg(AppColor::css(AppColor::mainColor()))
                    : QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #212121; "
                                     "border-radius: 16px; font-weight: bold; font-size: 16px; padding: 6px 16px; }");
}

// Replaces the button's own painting without calling it: a text or style sheet background set on
// the bell is not drawn, and the white shape needs a darker ground behind it.
void BellButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double size = std::min(width(), height()) * 0.62;
    const double cx = width() / 2.0;
    // The one-pixel drop is the only sign of a press, as the normal pressed look is not painted.
    const double cy = height() / 2.0 + (isDown() ? 1 : 0);
    QPainterPath body;
    body.moveTo(cx - 0.34 * size, cy + 0.22 * size);
    body.lineTo(cx - 0.28 * size, cy - 0.04 * size);
    body.cubicTo(cx - 0.28 * size, cy - 0.42 * size, cx + 0.28 * size, cy - 0.42 * size, cx + 0.28 * size, cy - 0.04 * size);
    body.lineTo(cx + 0.34 * size, cy + 0.22 * size);
    body.closeSubpath();
    body.addRoundedRect(QRectF(cx - 0.42 * size, cy + 0.19 * size, 0.84 * size, 0.1 * size), 0.04 * size, 0.04 * size);
    body.addEllipse(QPointF(cx, cy + 0.38 * size), 0.08 * size, 0.08 * size);
    body.addEllipse(QPointF(cx, cy - 0.4 * size), 0.06 * size, 0.06 * size);
    p.fillPath(body, Qt::white);
}

}  // namespace tabrune::home
