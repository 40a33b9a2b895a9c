/*
 * Paints rounded buttons and a spinning ring by hand and builds ready-sized ones for screens and
 * dialogs. A tap passes FilledButton's input handlers, which swallow it while the button is busy,
 * then reaches the builder's stored callback through the clicked signal. The busy flag also
 * decides whether painting shows the label or the spinner. The builders return widgets without a
 * parent, so the caller must put them in a layout or give them an owner.
 */
#include "shared/ui/button_builders.h"
#include "shared/ui/text_builders.h"

#include "shared/format/format_utils.h"
#include "shared/ui/app_color.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace tabrune {

BusySpinner::BusySpinner(const QColor& color, int strokeWidth, QWidget* parent)
    : QWidget(parent), color_(color), stroke_(strokeWidth)
{
    // The ring lies over its button as a child, so presses on it must fall through to the button,
    // which decides whether to take them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, stroke_);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Half the pen lies outside the arc's path. Shrinking by that plus half a pixel (2.5 on each
    // side for stroke 4) keeps the ring from being clipped.
    const qreal inset = stroke_ / 2.0 + 0.5;
    // drawArc counts sixteenths of a degree anticlockwise: the minus sign turns the ring
    // clockwise, and 270 leaves a quarter of it open.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle_ * 16, 270 * 16);
}

void BusySpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer_) {
        angle_ = (angle_ + 12) % 360;
        update();
    }
}

void BusySpinner::showEvent(QShowEvent*)
{
    // 0 means that no timer runs, so a repeated show event starts no second one. At 12 degrees
    // every 40 ms a full turn takes 30 steps, about 1.2 s.
    if (!timer_)
        timer_ = startTimer(40);
}

void BusySpinner::hideEvent(QHideEvent*)
{
    // A hidden ring stops waking the event loop. The angle is kept, so the ring goes on from there
    // when shown again.
    if (timer_)
        killTimer(timer_);
    timer_ = 0;
}

FilledButton::FilledButton(const QString& label, Style style, QWidget* parent)
    : QAbstractButton(parent), style_(std::move(style))
{
    setText(style_.upperCase ? label.toUpper() : Utils::replaceSuperscript(label));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setPixelSize(static_cast<int>(std::lround(style_.textSize)));
    if (style_.bold)
        f.setWeight(QFont::Bold);
    setFont(f);
    if (style_.elevation > 0) {
        // The widget owns the effect once it is set. Elevation 2 gives a blur radius of 6 and a
        // downward offset of 1.
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 70));
        shadow->setBlurRadius(style_.elevation * 3);
        shadow->setOffset(0, style_.elevation / 2.0);
        setGraphicsEffect(shadow);
    }
}

void FilledButton::setFill(const QColor& fill)
{
    style_.fill = fill;
    update();
}

void FilledButton::setBusy(bool busy)
{
    busy_ = busy;
    // The spinner is made on the first busy call and then only hidden or shown, so setBusy(false)
    // on a fresh button creates nothing.
    if (busy && !spinner_) {
        spinner_ = new BusySpinner(Qt::white, 2, this);
        spinner_->resize(22, 22);
    }
    if (spinner_) {
        spinner_->move((width() - 22) / 2, (height() - 22) / 2);
        spinner_->setVisible(busy);
    }
    update();
}

QSize FilledButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A label 60 wide with padding 8 asks for 60 + 16 + 24 = 100. The height does not allow for
    // wrapped lines; the builders fix it through sizeButton anyway.
    return {metrics.horizontalAdvance(text()) + 2 * style_.padding + 24, std::max(48, metrics.height() + 2 * style_.padding)};
}

QString FilledButton::shownText() const
{
    const QFontMetrics metrics(font());
    const int room = std::max(0, width() - 2 * style_.padding);
    // A label that fits comes back unchanged here even when more lines are allowed; a longer one
    // is cut only if it must stay on one line.
    if (style_.maxLines <= 1 || metrics.horizontalAdvance(text()) <= room)
        return metrics.elidedText(text(), Qt::ElideRight, room);
    QStringList lines = wrapText(text(), font(), room, style_.maxLines, TextOverflow::ellipsis);
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

void FilledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (busy_)
        painter.setOpacity(0.6);
    // The outline is centred on its path, so the shape moves in by half the border width to stay
    // inside the widget.
    const qreal half = style_.borderWidth / 2.0;
    QColor fill = style_.fill;
    if (isDown())
        fill = fill.darker(112);
    painter.setBrush(fill);
    if (style_.borderWidth > 0)
        painter.setPen(QPen(style_.border, style_.borderWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), style_.radius, style_.radius);
    if (busy_) {
        // Centred again here because setBusy may have run before a layout gave the button its
        // final size. At 200 by 50 the ring goes to (89, 14).
        if (spinner_)
            spinner_->move((width() - 22) / 2, (height() - 22) / 2);
        return;
    }
    // This replaces the opacity for the label only; the fill is already drawn, so a disabled
    // button fades just its text.
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.setPen(style_.textColor);
    painter.setFont(font());
    const QString shown = shownText();
    // Lines beyond the first take the height of the vertical padding.
    const int inset = shown.contains(QLatin1Char('\n')) ? 0 : style_.padding;
    const QRect area = rect().adjusted(style_.padding, inset, -style_.padding, -inset);
    painter.drawText(area, Qt::AlignCenter, shown);
}

void FilledButton::mousePressEvent(QMouseEvent* event)
{
    if (busy_) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void FilledButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (busy_) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void FilledButton::keyPressEvent(QKeyEvent* event)
{
    // An accepted key is not passed on to the parents, so Escape pressed on a busy button does not
    // reach a DialogRoute around it.
    if (busy_) {
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

namespace Utils {

namespace {
// A box with `margin` around the button, which sits at `alignment`.
QWidget* framed(FilledButton* button, const QMargins& margin, Qt::Alignment alignment)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(margin);
    row->addWidget(button, 0, alignment);
    button->setParent(box);
    return box;
}
void sizeButton(FilledButton* button, int width, int height)
{
    // Width 0 means as wide as the layout allows; the height is fixed either way.
    if (width > 0)
        button->setFixedWidth(width);
    else
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(height);
}
}  // namespace

QWidget* doneButton(const QColor& color, std::function<void()> onTap, const QString& label, int width,
                    DoneButtonOptions options)
{
    auto* button = new FilledButton(label, {.fill = color,
                                            .radius = options.corerRadius,
                                            .textSize = 16,
                                            .upperCase = options.upperShow});
    button->setObjectName(QStringLiteral("doneButton"));
    sizeButton(button, width, options.height);
    QObject::connect(button, &QAbstractButton::clicked, button, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    // An empty alignment lets the button fill the whole row, which width 0 needs; with a fixed
    // width it is centred instead.
    Qt::Alignment alignment;
    if (width > 0)
        alignment = Qt::AlignCenter;
    return framed(button, options.margin, alignment);
}

QWidget* doneButton2(const QColor& color, std::function<void()> onTap, bool busy, const QMargins& margin, int width)
{
    auto* button = new FilledButton(QStringLiteral("Submit"), {.fill = color, .radius = 10, .textSize = 16});
    button->setObjectName(QStringLiteral("doneButton2"));
    sizeButton(button, width, 50);
    button->setBusy(busy);
    QObject::connect(button, &QAbstractButton::clicked, button, [button, onTap = std::move(onTap)] {
        // The input handlers stop taps and keys, but a click made by code still emits the signal,
        // so the busy flag is checked here as well.
        if (!button->isBusy() && onTap)
            onTap();
    });
    return framed(button, margin, Qt::AlignLeft | Qt::AlignVCenter);
}

FilledButton* customElevatedButton(std::function<void()> onPressed, const QString& label, const QColor& textColor,
                                   int width, ElevatedButtonOptions options)
{
    // The two colours fall back separately: giving only buttonColor leaves the border in the main
    // colour.
    auto* button = new FilledButton(label, {.fill = options.buttonColor.value_or(AppColor::mainColor()),
                                            .border = options.borderColor.value_or(AppColor::mainColor()),
                                            .borderWidth = 1,
                                            .radius = 10,
                                            .textColor = textColor,
                                            .textSize = 14,
                                            .padding = 8,
                                            .elevation = 2,
                                            .maxLines = options.maxLines});
    button->setObjectName(QStringLiteral("elevatedButton"));
    sizeButton(button, width, options.height.value_or(48));
    QObject::connect(button, &QAbstractButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

}  // namespace Utils
}  // namespace tabrune
