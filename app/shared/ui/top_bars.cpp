/*
 * Builds the bars that sit on top of screens and paints the edition's backgrounds. The bar
 * functions size their parts from the screen height at the moment they are called, so a bar
 * already built keeps its sizes. Each returns a widget without a parent; the caller places it and
 * so takes it over, while everything inside belongs to the bar through its layout.
 * customAppBarSubWidget is customAppBar with a fixed colour, title and back action, and
 * customAppBar in turn joins the private bar and back-arrow widgets. The two decoration functions
 * keep no widget state: they draw with the caller's painter and hand it back as they got it.
 */
#include "shared/ui/top_bars.h"

#include "core/navigation/navigator.h"
#include "core/network/app_url.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/dimen.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/text_builders.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace tabrune {

namespace {

constexpr int kToolbarHeight = 56;

// A flat bar of one colour.
class Bar : public QWidget {
public:
    // The bar has no children of its own until a builder gives it a layout, and showDev is read at
    // paint time, so a change after the first paint needs an update() to be seen.
    explicit Bar(const QColor& color) : color_(color) {}
    bool showDev = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), color_);
        if (!showDev)
            return;
        // A ribbon across the top-right corner reading "DEV".
        painter.setRenderHint(QPainter::Antialiasing);
        painter.save();
        // The origin moves to the middle of the ribbon, 28 px in from the top and right edges, and
        // the axes turn by 45 degrees. The ribbon's centre line then crosses the top edge 56 px
        // left of the corner and meets the right edge 56 px down, which is exactly the toolbar
        // height. The band reaches 60 px either way, past both edges, and the widget cuts off its
        // ends.
        painter.translate(width() - 28, 28);
        painter.rotate(45);
        const QRectF band(-60, -8, 120, 16);
        painter.fillRect(band, QColor(0xD3, 0x2F, 0x2F));
        QFont f = font();
        f.setPixelSize(10);
        f.setWeight(QFont::Black);
        painter.setFont(f);
        painter.setPen(Qt::white);
        painter.drawText(band, Qt::AlignCenter, QStringLiteral("DEV"));
        painter.restore();
    }

private:
    QColor color_;
};


// The leading place of a sub-page bar: a white card with the back arrow; the whole place is
// the tap target.
class BackPlace : public QWidget {
public:
    BackPlace(std::function<void()> onBack, int side) : onBack_(std::move(onBack)), side_(side)
    {
        setObjectName(QStringLiteral("appBarBack"));
        // The width grows with the arrow but never falls below 56: a side of 24 gives 56, a side
        // of 32 gives 62.
        setFixedSize(std::max(56, side + 30), kToolbarHeight);
        setCursor(Qt::PointingHandCursor);
        arrow_ = assets::pixmap(assets::editionWebp(QStringLiteral("ic_back")), {side, side});
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The card is the arrow plus 4 px on every side, centred in the place. With a side of 24
        // in a 56 by 56 place it is 32 wide and starts at 12, so the arrow is drawn at 16.
        const int cardSide = side_ + 8;
        const QRectF card((width() - cardSide) / 2.0, (height() - cardSide) / 2.0, cardSide, cardSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawRoundedRect(card.translated(0, 1.5), 4, 4);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 4, 4);
        if (!arrow_.isNull())
            painter.drawPixmap(QPointF(card.x() + 4, card.y() + 4), arrow_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a release inside the place counts, so sliding off before letting go cancels the
        // tap. The callback comes last because it may take down the screen that holds this bar.
        if (rect().contains(event->position().toPoint()) && onBack_)
            onBack_();
    }

private:
    std::function<void()> onBack_;
    int side_;
    QPixmap arrow_;
};

// A title that takes the focus away from fields when tapped.
class FocusClearingTitle : public QWidget {
protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        Utils::keyWordFoucus(this);
        event->accept();
    }
};

}  // namespace

ThemedBackground::ThemedBackground(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("themedBackground"));
}

void ThemedBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Utils::appThemeBoxDecoration(painter, rect());
}

namespace Utils {

QToolButton* iconButton(const char* icon, int side, const QColor& color, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize({side, side});
    button->setIcon(QIcon(assets::tinted(assets::icon(icon), {side, side}, color)));
    // The tap target keeps 8 px around the icon on each side once the icon is larger than 32: a
    // side of 20 gives 48, a side of 40 gives 56.
    button->setMinimumSize(std::max(48, side + 16), std::max(48, side + 16));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void lineBandsDecoration(QPainter& painter, const QRect& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the coordinates count from the corner of `rect`, so the curves below need only
    // its width and height.
    painter.translate(rect.topLeft());
    QColor line = AppColor::mainColor();
    line.setAlpha(60);
    painter.setPen(QPen(line, 2));
    painter.setBrush(Qt::NoBrush);
    const int width = rect.width();
    const int height = rect.height();
    // Each band takes at most half the width and a third of the height. In a box of 1200 by 900, w
    // is 600 and h is 230: the first top curve runs from x 600 on the top edge to y 230 on the
    // right edge, the sixth from x 690 to y 120, so the lines close in on the corner.
    const int w = std::min(600, width / 2);
    const int h = std::min(230, height / 3);
    for (int i = 0; i < 6; ++i) {
        QPainterPath top;
        top.moveTo(width - w + i * 18, 0);
        top.cubicTo(width - w / 2.0, h * 0.9 - i * 12, width - w / 4.0, h * 0.2, width, h - i * 22);
        painter.drawPath(top);
        QPainterPath bottom;
        // The same curve turned half round about the centre of the box and drawn from its other
        // end; a change to the numbers of one band has to be made in both to keep them matched.
        bottom.moveTo(0, height - h + i * 22);
        bottom.cubicTo(w / 4.0, height - h * 0.2, w / 2.0, height - h * 0.9 + i * 12, w - i * 18, height);
        painter.drawPath(bottom);
    }
    painter.restore();
}

void appThemeBoxDecoration(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, AppColor::mainColor());
    static QImage picture;
    static bool loaded = false;
    // The picture is read once per run and kept for later paints. A failed load is remembered too,
    // and then the plain main colour painted above is all that shows.
    if (!loaded) {
        picture = QImage(assets::resourcePath(assets::editionWebp(QStringLiteral("ic_splash_bg"))));
        loaded = true;
    }
    if (picture.isNull() || rect.isEmpty())
        return;
    // Cover: scale to fill the box, cut what overflows, keep the centre.
    const QSizeF scaled = QSizeF(picture.size()).scaled(QSizeF(rect.size()), Qt::KeepAspectRatioByExpanding);
    // The offsets are negative on the side that overflows. A picture of 1600 by 900 in a box of
    // 1000 by 1000 scales to about 1778 by 1000 and starts at x -389, which is why the clip below
    // is needed.
    const QRectF target(rect.x() + (rect.width() - scaled.width()) / 2.0,
                        rect.y() + (rect.height() - scaled.height()) / 2.0, scaled.width(), scaled.height());
    painter.save();
    painter.setClipRect(rect);
    painter.setOpacity(0.8);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

QWidget* appBarWitSideBarNavigation(std::function<void()> onMenu, const QString& title,
                                    std::function<void()> closeAction)
{
    const int screenHeight = Dimen::dynamicScreenHeight();
    auto* bar = new Bar(AppColor::mainColor());
    bar->setObjectName(QStringLiteral("appBarWitSideBarNavigation"));
    // On a screen 800 high the bar is 80, the menu icon 40 and the close icon 36. The floor of 48
    // matches the smallest button iconButton makes.
    bar->setFixedHeight(std::max(48, screenHeight * 10 / 100));
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    const int menuSide = static_cast<int>(std::lround(screenHeight * 0.05));
    auto* menu = Utils::iconButton("menu", menuSide, Qt::white, QStringLiteral("menuButton"));
    QObject::connect(menu, &QToolButton::clicked, menu, [onMenu = std::move(onMenu)] {
        if (onMenu)
            onMenu();
    });
    row->addWidget(menu, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    auto* text = addBoldText(title, Qt::white, 14, {.maxLine = 1, .overflow = TextOverflow::ellipsis});
    text->setObjectName(QStringLiteral("appBarTitle"));
    row->addWidget(text, 1, Qt::AlignVCenter);
    // An empty closeAction leaves the button out altogether, so the handler can call it unchecked,
    // whereas the menu button is there even without an action and has to check on each tap.
    if (closeAction) {
        const int closeSide = static_cast<int>(std::lround(screenHeight * 0.045));
        auto* close = Utils::iconButton("close", closeSide, Qt::white, QStringLiteral("closeButton"));
        QObject::connect(close, &QToolButton::clicked, close, [closeAction = std::move(closeAction)] { closeAction(); });
        row->addWidget(close, 0, Qt::AlignVCenter);
    }
    return bar;
}

QWidget* customAppBar(const QColor& background, std::function<void()> onBack, QWidget* titleArea)
{
    auto* bar = new Bar(background);
    bar->setObjectName(QStringLiteral("customAppBar"));
    bar->setFixedHeight(kToolbarHeight);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without the first test, two unset addresses would compare equal and bring up the ribbon. The
    // result is settled once, when the bar is built, and copied into a property that can be read
    // from outside.
    bar->showDev = !AppUrl::baseDevelopment.isEmpty() && AppUrl::baseLive == AppUrl::baseDevelopment;
    bar->setProperty("devBanner", bar->showDev);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(8);
    const int side = std::max(16, static_cast<int>(std::lround(Dimen::dynamicScreenHeight() * 0.03)));
    row->addWidget(new BackPlace(std::move(onBack), side), 0, Qt::AlignVCenter);
    if (titleArea)
        row->addWidget(titleArea, 1, Qt::AlignVCenter);
    else
        row->addStretch(1);
    return bar;
}

QWidget* customAppBarSubWidget(const QString& title)
{
    auto* titleArea = new FocusClearingTitle;
    titleArea->setObjectName(QStringLiteral("appBarTitleArea"));
    auto* row = new QHBoxLayout(titleArea);
    // On a screen 800 high this margin is 64, which with the bar's own 8 ends the title 72 px from
    // the right edge, clear of the ribbon, which reaches about 67 px in along the top.
    row->setContentsMargins(0, 0, static_cast<int>(std::lround(Dimen::dynamicScreenHeight() * 0.08)), 0);
    auto* text = addText(title, Qt::white, 16, {.maxLines = 1, .overflow = TextOverflow::ellipsis});
    text->setObjectName(QStringLiteral("appBarTitle"));
    row->addWidget(text);
    // The navigator is looked up at the tap, not when the bar is built; if there is none by then,
    // the tap does nothing.
    auto* bar = customAppBar(AppColor::pink(), [] {
        if (Navigator* navigator = Navigator::instance())
            navigator->pop();
    }, titleArea);
    bar->setObjectName(QStringLiteral("customAppBarSubWidget"));
    return bar;
}

}  // namespace Utils
}  // namespace tabrune
