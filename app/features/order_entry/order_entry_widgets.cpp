/*
 * Draws the menu and cart side of the order-entry screens: category tiles, item cards, the
 * scrolling menu, the cart lines with their swipe actions, and the totals. The widgets store
 * nothing themselves; taps leave through callbacks that the owner sets, and new data comes in
 * through setters. The menu builds a fresh content widget for each view, while the cart list
 * compares lines by position and rebuilds only the rows that changed. Web pictures are asked for
 * during painting, and the image cache's arrival signal triggers the repaint that shows them.
 */
#include "features/order_entry/order_entry_widgets.h"
#include "features/cart/cart_variation_line.h"

#include "core/errors/app_errors.h"
#include "features/auth/brand_pictures.h"
#include "domain/entities/money/decimal_rounding.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dimen.h"
#include "shared/ui/network_image_cache.h"

#include <QGridLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QVariantAnimation>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <array>
#include <map>

namespace tabrune::order_entry {

namespace {

// Fades `opacity` (a picture's, painted by `widget`) from 0 to 1 over 120 ms, repainting at each step.
void fadeInPicture(QWidget* widget, double& opacity)
{
    // Set to 0 at once, so the paint that starts the fade does not flash the full picture first.
    opacity = 0.0;
    // `opacity` is captured by reference and must be a member of `widget`. The animation is the
    // widget's child and the widget is the connection's context, so no step runs after the widget
    // is gone.
    auto* fade = new QVariantAnimation(widget);
    fade->setDuration(120);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::connect(fade, &QVariantAnimation::valueChanged, widget, [widget, &opacity](const QVariant& v) {
        opacity = v.toDouble();
        widget->update();
    });
    // The animation deletes itself when it ends, so repeated fades do not pile up under the
    // widget.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

const QColor kDarkGrey(0x42, 0x42, 0x42);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kRed(0xD3, 0x2F, 0x2F);

// A word-wrapped label that remembers its height for the last few widths: a change of one cart
// row makes the list's layout ask every row again, often for two widths in turn, and laying out
// the text each time costs more than the whole tap.
class WrappedLabel : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override
    {
        // QLabel's setText is not virtual, so a changed text is noticed here, at the next
        // question, and the remembered heights are dropped.
        if (text_ != text()) {
            text_ = text();
            known_.fill({-1, 0});
        }
        for (const auto& [w, h] : known_)
            if (w == width)
                return h;
        const int height = QLabel::heightForWidth(width);
        // The slots are used in turn: a fifth width overwrites the first one remembered.
        known_[next_] = {width, height};
        next_ = (next_ + 1) % known_.size();
        return height;
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // The heights depend on the font and the style, so either change empties the slots before
        // QLabel handles the event.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            known_.fill({-1, 0});
        QLabel::changeEvent(event);
    }

private:
    // The text the remembered heights belong to. The three fields are mutable because
    // heightForWidth is const.
    mutable QString text_;
    // Pairs of width and height; a width of -1 marks an empty slot.
    mutable std::array<std::pair<int, int>, 4> known_{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    mutable size_t next_ = 0;
};

QLabel* label(const QString& text, const QColor& color, int px, bool bold = false, QWidget* parent = nullptr,
              bool wrapped = false)
{
    QLabel* l = wrapped ? new WrappedLabel(text, parent) : new QLabel(text, parent);
    // Set for both kinds: the wrapped kind needs it for its height to follow its width, the plain
    // one stays on one line.
    l->setWordWrap(wrapped);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// `text` broken into at most `lines` lines of `width` in `font`, the last one elided.
QStringList wrappedLines(const QFont& font, int width, const QString& text, int lines)
{
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList shown;
    for (int i = 0; i < lines; ++i) {
        // Gives an invalid line once the text is used up, so a short text yields fewer lines than
        // allowed.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's start and length are read, since it decides
        // where the line breaks.
        line.setLineWidth(width);
        // When text remains past the last allowed line, the whole remainder is elided instead of
        // the line's own part, so the ellipsis shows that something was cut.
        if (i == lines - 1 && line.textStart() + line.textLength() < text.size())
            shown << fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        else
            shown << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown;
}

// Draws `text` in `rect` in at most `lines` lines, the last one elided.
void drawWrapped(QPainter& painter, const QRect& rect, const QString& text, int lines)
{
    const QFontMetrics fm(painter.font());
    const QStringList shown = wrappedLines(painter.font(), rect.width(), text, lines);
    const int total = static_cast<int>(shown.size()) * fm.height();
    // Centres the block: two lines of 18 in a rectangle 50 high start 7 below its top. A block
    // taller than the rectangle starts at the top and not above it.
    int y = rect.top() + std::max(0, (rect.height() - total) / 2);
    for (const QString& s : shown) {
        painter.drawText(QRect(rect.left(), y, rect.width(), fm.height()), Qt::AlignHCenter | Qt::AlignVCenter, s);
        y += fm.height();
    }
}

}  // namespace

// The one money format of these widgets. TotalsBox compares its output with "0.00" as text, so a
// change of form here must be carried over there.
QString money2(double value) { return money::fixed(value, 2, money::Rounding::decimal); }

QPushButton* actionButton(const QString& text, const QColor& fill, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setMinimumHeight(48);
    b->setCursor(Qt::PointingHandCursor);
    // The disabled colour is derived from the fill, so each button greys out in its own tone
    // without a second colour being passed.
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;font-size:16px;"
                                    "font-weight:600;padding:4px 10px;}QPushButton:disabled{background:%2;}")
                         .arg(AppColor::css(fill), AppColor::css(fill.lighter(150))));
    return b;
}

// ---- category tile ----

CategoryTile::CategoryTile(const QString& title, bool selected, bool phone, QWidget* parent)
    : QAbstractButton(parent), selected_(selected)
{
    setText(title);
    setAccessibleName(title);
    // Only this exact title makes the tile without a picture, whose label may use the full height.
    misc_ = title == QLatin1String("MISC");
    const int w = Dimen::dynamicScreenWidth();
    const int h = Dimen::dynamicScreenHeight();
    // Sized once, when the tile is built. On a 1280 by 720 screen the till's tile is 108 by 72
    // (8.5 % and 10 %); the lower bounds take over on small screens.
    size_ = QSize(std::max(phone ? 84 : 96, static_cast<int>(w * (phone ? 0.21 : 0.085))), std::max(64, static_cast<int>(h * 0.10)));
    setFixedSize(size_);
    setCursor(Qt::PointingHandCursor);
}

void CategoryTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The extra room at the bottom keeps the shadow, drawn 1.5 lower, inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -2.5);
    // A soft shadow below the tile.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(box.translated(0, 1.5), 5, 5);
    p.setPen(QPen(QColor(0x61, 0x61, 0x61), 0.8));
    p.setBrush(selected_ ? AppColor::mainColor() : QColor(Qt::white));
    p.drawRoundedRect(box, 5, 5);
    const QColor ink = selected_ ? QColor(Qt::white) : kDarkGrey;
    const int h = Dimen::dynamicScreenHeight();
    // The picture's size when the label leaves enough room: 4.8 % of the screen height, so 34 on a
    // screen 720 high.
    const int fullPic = std::clamp(static_cast<int>(h * 0.048), 20, 40);
    const QFont f = labelFont();
    // A title too long for one line takes two, the picture giving up the room.
    const int textWidth = width() - 8;
    // Must rest on the same width as `textWidth`, otherwise the height reserved for the label and
    // the lines drawn would differ.
    const int lines = labelLineCount();
    const int labelH = QFontMetrics(f).height() * lines;
    // The picture, a gap of 8 and the label, centred.
    constexpr int gap = 8;
    // In a box 68 high, a one-line label of 16 leaves 40, so the full 34 is used. Two lines (32)
    // leave 68 - 8 - 32 - 4 = 24, and the picture shrinks to 24. It never goes below 16.
    const int pic = std::max(16, std::min(fullPic, static_cast<int>(box.height()) - gap - labelH - 4));
    const int top = static_cast<int>(box.top() + (box.height() - pic - gap - labelH) / 2);
    const QRectF circle(box.center().x() - pic / 2.0, top, pic, pic);
    if (!misc_) {
        // A picture from the web fades in over 120 ms once it has arrived; until then, and
        // under the fade, the edition's logo stands in.
        const QString source = pictureSource(brandImage_);
        if (NetworkImageCache::isWebAddress(source) && !webPictureFaded_) {
            // The same decode size as in buildImage, so this asks the cache for the very picture
            // that will be drawn.
            const int decoded = decodeSize(devicePixelRatioF(), pic);
            if (NetworkImageCache::instance().image(source, QSize(decoded, decoded)).isNull()) {
                // Remembers that a paint had to do without the picture. One that is already there
                // at the first paint never sets this and is shown at once, without a fade.
                webPictureAwaited_ = true;
            } else if (webPictureAwaited_) {
                // Marks the fade as started, so the repaints it causes do not start it again.
                webPictureFaded_ = true;
                fadeInPicture(this, pictureOpacity_);
            }
        }
        // During the fade the logo is painted in full and the picture over it with rising opacity;
        // the opacity is then put back so the label is drawn solid.
        if (pictureOpacity_ < 1.0) {
            p.drawPixmap(circle.toRect(), circlePixmap(fallbackAsset(decodeSize(devicePixelRatioF(), pic)), pic));
            p.setOpacity(pictureOpacity_);
            p.drawPixmap(circle.toRect(), buildImage(pic));
            p.setOpacity(1.0);
        } else {
            p.drawPixmap(circle.toRect(), buildImage(pic));
        }
    }
    p.setFont(f);
    p.setPen(ink);
    const QRect textRect(4, misc_ ? 0 : top + pic + gap, textWidth, misc_ ? height() : labelH);
    drawWrapped(p, textRect, text(), misc_ ? 2 : lines);
}

void CategoryTile::setBrandImage(const QString& stored)
{
    // Returning early for the same picture keeps a running fade and avoids another connection to
    // the cache.
    if (brandImage_ == stored)
        return;
    brandImage_ = stored;
    // A new picture starts over: it may be awaited and faded in afresh, and full opacity is right
    // for one that is already at hand.
    webPictureAwaited_ = false;
    webPictureFaded_ = false;
    pictureOpacity_ = 1.0;
    const QString source = pictureSource(stored);
    if (NetworkImageCache::isWebAddress(source)) {
        // The signal tells of every address the cache receives, so the tile picks out its own. The
        // repaint then finds the picture and starts the fade.
        connect(&NetworkImageCache::instance(), &NetworkImageCache::arrived, this, [this, source](const QString& url) {
            if (url == source)
                update();
        });
    }
    update();
}

QString CategoryTile::pictureSource(const QString& stored)
{
    return BrandPictures::cleanPath(stored);
}

// The pixels to decode for a picture `side` wide: 34 at a ratio of 2 gives 68, at a ratio of 1 the
// lower bound of 48. circlePixmap makes up for the difference.
int CategoryTile::decodeSize(double ratio, int side)
{
    return std::clamp(static_cast<int>(std::lround(ratio * side)), 48, 256);
}

namespace {

// `picture` scaled to fill a square of `side` pixels, its middle kept.
QImage coverSquare(const QImage& picture, int side)
{
    if (picture.isNull() || side <= 0)
        return {};
    // Scaled until both sides cover the square, then cut from the middle: 400 by 200 for a side of
    // 100 becomes 200 by 100, of which x 50 to 150 is kept.
    const QImage scaled = picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side)
        .convertToFormat(QImage::Format_ARGB32);
}

// The tile's tone over a picture, its transparency kept: white on the selected tile, the
// luminance grey on the others.
void toneTile(QImage& picture, bool selected)
{
    for (int y = 0; y < picture.height(); ++y) {
        // Reading pixels as QRgb needs a 32-bit ARGB image, the format coverSquare returns. The
        // non-const scanLine detaches shared data, so a picture also held in a cache is not toned
        // with it.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = line[x];
            // A weighted sum of the channels: (200, 100, 50) gives 42.52 + 71.52 + 3.61, rounded
            // to 118.
            const int grey = static_cast<int>(std::lround(0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)));
            line[x] = selected ? qRgba(255, 255, 255, qAlpha(c)) : qRgba(grey, grey, grey, qAlpha(c));
        }
    }
}

// Decoded pictures by source and size: every tile of a rebuilt column shows the same one.
QImage cachedPicture(const QString& source, int side)
{
    static QHash<QString, QImage> cache;
    // The side belongs to the key because the same file is kept once for each decoded size.
    const QString key = source + QLatin1Char('|') + QString::number(side);
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QImageReader reader(source);
    // A file that cannot be read gives a null picture, which is cached as well, so it is not tried
    // again at every paint.
    QImage picture = coverSquare(reader.read(), side);
    // A simple bound on memory: once more than 32 pictures are held all are dropped, and those
    // still in use are decoded again on demand.
    if (cache.size() > 32)
        cache.clear();
    cache.insert(key, picture);
    return picture;
}

}  // namespace

QImage CategoryTile::fallbackAsset(int side)
{
    return cachedPicture(assets::resourcePath(assets::editionWebp(QStringLiteral("logo"))), side);
}

QPixmap CategoryTile::buildImage(int side) const
{
    const double ratio = devicePixelRatioF();
    const int decoded = decodeSize(ratio, side);
    const QString source = pictureSource(brandImage_);
    QImage picture;
    if (NetworkImageCache::isWebAddress(source))
        picture = NetworkImageCache::instance().image(source, QSize(decoded, decoded));
    else if (!source.isEmpty())
        picture = cachedPicture(source, decoded);
    // Covers an empty source, an unreadable file and a web picture that has not arrived: the logo
    // stands in for all of them.
    if (picture.isNull())
        picture = fallbackAsset(decoded);
    return circlePixmap(picture, side);
}

QPixmap CategoryTile::circlePixmap(const QImage& picture, int side) const
{
    const int decoded = decodeSize(devicePixelRatioF(), side);
    QImage round(decoded, decoded, QImage::Format_ARGB32_Premultiplied);
    // The image starts out transparent, so the corners outside the circle let the tile's own fill
    // show through.
    round.fill(Qt::transparent);
    if (!picture.isNull()) {
        // Toned as a copy, since the tone depends on this tile's selection while the source
        // picture may be shared with other tiles.
        QImage toned = picture;
        toneTile(toned, selected_);
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, decoded, decoded));
        p.setClipPath(circle);
        p.drawImage(QRect(0, 0, decoded, decoded), toned);
    }
    QPixmap out = QPixmap::fromImage(round);
    // Makes the pixmap cover exactly `side` logical pixels whatever was decoded: 68 pixels for a
    // side of 34 carry a ratio of 2, the clamped 48 about 1.41.
    out.setDevicePixelRatio(static_cast<double>(decoded) / side);
    return out;
}

QFont CategoryTile::labelFont() const
{
    QFont f = font();
    // 1.7 % of the screen height, kept between 11 and 15. Painting, line counting and shownTitle
    // all take their font here, so that they agree.
    f.setPixelSize(std::clamp(static_cast<int>(Dimen::dynamicScreenHeight() * 0.017), 11, 15));
    return f;
}

int CategoryTile::labelLineCount() const
{
    // Any title wider than the tile less its margins counts as two lines; longer ones are elided
    // by wrappedLines, not given a third.
    return QFontMetrics(labelFont()).horizontalAdvance(text()) > width() - 8 ? 2 : 1;
}

// Breaks the title with the same font, width and line count as the painting, so the result is what
// the tile really shows.
QStringList CategoryTile::shownTitle() const { return wrappedLines(labelFont(), width() - 8, text(), misc_ ? 2 : labelLineCount()); }

// ---- item card ----

ItemCard::ItemCard(const RowMap& item, bool hasOptions, QWidget* parent)
    : QAbstractButton(parent), item_(item), hasOptions_(hasOptions)
{
    const QString title = item.value(QStringLiteral("title")).toString();
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag the layout would not ask heightForWidth and the cards would lose their
    // proportions.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The ratio is width to height: 180 wide at 1.5 gives 120 high. Very wide ratios stop at 56, the
// minimum set in the constructor.
int ItemCard::heightForWidth(int width) const { return std::max(56, static_cast<int>(width / ratio_)); }

void ItemCard::setShowImage(bool show, bool phone)
{
    // Taken over before the early return, because the phone flag also steers the picture's size
    // and its fade when the visibility itself does not change.
    phone_ = phone;
    if (showImage_ == show)
        return;
    showImage_ = show;
    const QString url = pictureUrl();
    if (show && NetworkImageCache::isWebAddress(url)) {
        connect(&NetworkImageCache::instance(), &NetworkImageCache::arrived, this, [this, url](const QString& arrived) {
            if (arrived == url)
                update();
        });
    }
    update();
}

QString ItemCard::pictureUrl() const
{
    const QVariant url = item_.value(QStringLiteral("itemImageUrl"));
    // Only a real string counts; a null or another type gives an empty address, and pictureBox
    // then reserves no room.
    return url.typeId() == QMetaType::QString ? url.toString().trimmed() : QString();
}

QSize ItemCard::pictureDecodeSize() const
{
    // The box in device pixels, so pictures stay sharp on dense screens.
    const QSize pixels = pictureBox().size() * devicePixelRatioF();
    // The phone keeps its pictures at 320 by 240 at most.
    const QSize most(320, 240);
    if (!phone_ || (pixels.width() <= most.width() && pixels.height() <= most.height()))
        return pixels;
    // Fits the size into the bound with its proportions kept: 600 by 300 becomes 320 by 160.
    return pixels.scaled(most, Qt::KeepAspectRatio);
}

QRect ItemCard::pictureBox() const
{
    // An empty rectangle means no picture, and paintEvent then gives the text the whole card.
    if (!showImage_ || pictureUrl().isEmpty())
        return {};
    // 6 % of the screen wide (14 % on the phone) and 9.28 % high, within the card.
    const QRect card = rect().adjusted(1, 6, -1, -1);
    const int h = std::min(static_cast<int>(Dimen::dynamicScreenHeight() * 0.0928), card.height() - 8);
    // Held to half the card, so the title keeps room on narrow cards.
    const int w = std::min(static_cast<int>(Dimen::dynamicScreenWidth() * (phone_ ? 0.14 : 0.06)), card.width() / 2);
    if (h <= 0 || w <= 0)
        return {};
    return QRect(card.left() + 4, card.top() + (card.height() - h) / 2, w, h);
}

void ItemCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same inset as in pictureBox; the two must stay equal. The 6 free pixels at the top let
    // the sticker stand out above the card's edge.
    const QRectF card = QRectF(rect()).adjusted(1, 6, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(card, 6, 6);
    const QSize cover = card.size().toSize();
    static QHash<quint64, QPixmap> backgrounds;  // the card picture per card size
    // Width in the upper 32 bits and height in the lower, so 200 by 100 and 100 by 200 get
    // different keys. The cache is shared by all the cards, which mostly have the same size.
    const quint64 sizeKey = (quint64(cover.width()) << 32) | quint32(cover.height());
    if (!backgrounds.contains(sizeKey)) {
        if (backgrounds.size() > 16)
            backgrounds.clear();
        QImageReader reader(assets::resourcePath(assets::editionWebp(QStringLiteral("itemBG"))));
        const QImage picture = reader.read();
        // A picture that cannot be read is stored as a null pixmap, which stops further attempts
        // and selects the plain fill below.
        backgrounds.insert(sizeKey, picture.isNull() ? QPixmap()
                                                     : QPixmap::fromImage(picture.scaled(cover, Qt::KeepAspectRatioByExpanding,
                                                                                         Qt::SmoothTransformation)));
    }
    const QPixmap& background = backgrounds[sizeKey];
    p.save();
    p.setClipPath(shape);
    if (background.isNull())
        p.fillPath(shape, QColor(0xFF, 0xF8, 0xF0));
    else
        p.drawPixmap(card.topLeft(), background, QRectF((background.width() - card.width()) / 2,
                                                         (background.height() - card.height()) / 2, card.width(), card.height()));
    p.restore();
    p.setPen(QPen(QColor(0xD7, 0xCC, 0xC8), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    const QRect box = pictureBox();
    if (!box.isEmpty()) {
        // Null until the picture has arrived; the connection made in setShowImage then repaints
        // the card. The box stays reserved meanwhile, so the title does not jump.
        const QImage picture = NetworkImageCache::instance().image(pictureUrl(), pictureDecodeSize());
        if (!picture.isNull()) {
            // Keeps the fade to the first paint that has the picture. On the till no fade is
            // started and the opacity member is used as it stands.
            if (!pictureSeen_) {
                pictureSeen_ = true;
                if (phone_) {
                    // The phone's picture fades in over 120 ms once it is there.
                    fadeInPicture(this, pictureOpacity_);
                }
            }
            QPainterPath corner;
            corner.addRoundedRect(QRectF(box), 4, 4);
            p.save();
            p.setClipPath(corner);
            p.setOpacity(pictureOpacity_);
            p.drawImage(box, picture);
            p.restore();
        }
    }
    QFont f = font();
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x21, 0x21, 0x21));
    // An offset from the card's left edge. QRect::right() is the last pixel inside, hence the + 1:
    // with the card at 1 and a box from 5 to 80 it is 80 + 1 - 1 + 6 = 86.
    const int textLeft = box.isEmpty() ? 8 : box.right() + 1 - static_cast<int>(card.left()) + 6;
    drawWrapped(p, card.toRect().adjusted(textLeft, 4, -8, -4), text(), 2);
    // An asterisk in the top right corner marks items that have customization groups.
    if (hasOptions_) {
        p.setPen(AppColor::mainColor());
        p.drawText(QRectF(card.right() - 18, card.top() + 2, 14, 16), Qt::AlignCenter, QStringLiteral("*"));
    }
    const QString sticker = stickerText(item_.value(QStringLiteral("sticker")).toString());
    if (!sticker.isEmpty()) {
        QFont s = font();
        s.setPixelSize(10);
        s.setBold(true);
        p.setFont(s);
        const QFontMetrics fm(s);
        // Starts at the widget's top, above the card's edge, and is 10 wider than its text for the
        // padding.
        const QRectF badge(card.left() + 4, 0, fm.horizontalAdvance(sticker) + 10, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColor::mainColor());
        p.drawRoundedRect(badge, 4, 4);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, sticker);
    }
}

// ---- menu area ----

MenuArea::MenuArea(bool phone, QWidget* parent) : QScrollArea(parent), phone_(phone)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(phone ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    // Gives the area a content widget from the start, with an empty text in it.
    showMessage(QString());
}

void MenuArea::showMessage(const QString& text)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* l = label(text, kDarkGrey, 18, true);
    l->setAlignment(Qt::AlignCenter);
    column->addWidget(l);
    // QScrollArea deletes its former widget when given a new one, so card pointers taken from an
    // earlier view end here; content_ is moved on right after.
    setWidget(content);
    content_ = content;
}

void MenuArea::showLoading()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* spinner = new BusySpinner(AppColor::mainColor(), 4);
    // isShowingLoading finds the spinner by this name, so the two strings must stay the same.
    spinner->setObjectName(QStringLiteral("menuLoading"));
    spinner->setFixedSize(40, 40);
    column->addStretch(1);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    column->addStretch(1);
    setWidget(content);
    content_ = content;
}

bool MenuArea::isShowingLoading() const { return content_ && content_->findChild<BusySpinner*>(QStringLiteral("menuLoading")); }

// The phone and the till follow different availability rules; both views filter through here so
// that each keeps to its own.
bool MenuArea::availableFor(const RowMap& item, const QString& orderType) const
{
    return phone_ ? isItemAvailableOnPhone(item, orderType) : isItemAvailableForOrderType(item, orderType);
}

void MenuArea::addGrid(QVBoxLayout* column, const RowMaps& rows, GridShape shape, bool reportUnreadable, const QString& untitled)
{
    auto* grid = new QGridLayout;
    const int gap = phone_ ? 3 : 6;
    grid->setHorizontalSpacing(gap);
    grid->setVerticalSpacing(gap);
    // Equal stretch keeps the columns the same width even when the last row is not full.
    for (int c = 0; c < shape.columns; ++c)
        grid->setColumnStretch(c, 1);
    int i = 0;
    for (const RowMap& row : rows) {
        bool unreadable = false;
        // Any group id at all makes the card show its options mark; an unreadable list sets the
        // flag and is reported only where the caller asked for it.
        const bool hasOptions = !customizationUuids(row, &unreadable).isEmpty();
        if (unreadable && reportUnreadable)
            AppErrors::report(QStringLiteral("itemCustomizationUuids is not a JSON list of groups: ") +
                                  row.value(QStringLiteral("itemCustomizationUuids")).toString(),
                              {}, QStringLiteral("MenuScreenMobile.parseItemCustomizationUuids"), ErrorSeverity::recoverable);
        auto* card = new ItemCard(row, hasOptions);
        // The replacement title changes only what the card shows and announces; its row data,
        // which the tap hands out, keeps the missing title.
        if (card->text().isEmpty() && !untitled.isEmpty()) {
            card->setText(untitled);
            card->setAccessibleName(untitled);
        }
        card->setRatio(shape.ratio);
        card->setShowImage(showImages_, phone_);
        card->setObjectName(QStringLiteral("itemCard"));
        // Turns null when the card is deleted, so a click handled after a rebuild does nothing.
        QPointer<ItemCard> guard(card);
        connect(card, &QAbstractButton::clicked, this, [this, guard] {
            if (guard && onItemTap)
                onItemTap(guard->item());
        });
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1. The shape needs at
        // least one column, as this divides by it.
        grid->addWidget(card, i / shape.columns, i % shape.columns);
        ++i;
    }
    column->addLayout(grid);
}

void MenuArea::showCategory(const RowMaps& rows, const QString& orderType, GridShape shape)
{
    if (rows.isEmpty()) {
        showMessage(QStringLiteral("No items available"));
        return;
    }
    // Groups by header title in the order of their first row, then by the first row's sortOrder.
    std::vector<std::pair<QString, RowMaps>> groups;
    for (const RowMap& row : rows) {
        if (!availableFor(row, orderType))
            continue;
        QString header = row.value(QStringLiteral("headerTitle")).toString();
        if (header.isEmpty())
            header = QStringLiteral("Unknown Header");
        // A linear search through a vector and not a map, because the order in which the headers
        // first appear has to survive for the sort below.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == header; });
        if (it == groups.end())
            groups.push_back({header, {row}});
        else
            it->second << row;
    }
    auto order = [](const RowMap& r, const char* key) {
        bool ok = false;
        const qint64 v = r.value(QString::fromLatin1(key)).toLongLong(&ok);
        // Rows with a missing or unreadable number are given 9999, which puts them behind the
        // usual numbers instead of in front as 0.
        return ok && r.contains(QString::fromLatin1(key)) ? v : 9999;
    };
    // Sorted while each group's front is still its first row from the input; the sort by
    // itemSequenceNo in the loop below would change that. Being stable, it keeps groups with equal
    // numbers in their order of appearance.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const auto& a, const auto& b) { return order(a.second.front(), "sortOrder") < order(b.second.front(), "sortOrder"); });
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 4, 10, 6);
    for (auto& [header, items] : groups) {
        std::stable_sort(items.begin(), items.end(),
                         [&](const RowMap& a, const RowMap& b) { return order(a, "itemSequenceNo") < order(b, "itemSequenceNo"); });
        auto* title = label(header, kDarkGrey, 16, true);
        title->setMinimumWidth(0);
        // With its width ignored, a long header cannot push the content wider than the area, which
        // has no horizontal scroll bar.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(title);
        addGrid(column, items, shape);
    }
    column->addStretch(1);
    setWidget(content);
    content_ = content;
}

void MenuArea::showResults(const RowMaps& rows, const QString& orderType, GridShape shape)
{
    // Results stay in the order given and go into one grid without headers. The check for
    // emptiness comes after the filter, so matches that cannot be ordered for this type also give
    // the message.
    RowMaps shown;
    for (const RowMap& row : rows)
        if (availableFor(row, orderType))
            shown << row;
    if (shown.isEmpty()) {
        showMessage(QStringLiteral("No item found"));
        return;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 4, 10, 6);
    // A found item without a title shows as "Unknown Item".
    addGrid(column, shown, shape, phone_, QStringLiteral("Unknown Item"));
    column->addStretch(1);
    setWidget(content);
    content_ = content;
}

QList<ItemCard*> MenuArea::cards() const
{
    // The cards of the present view only; the pointers hold until the next view is shown.
    return content_ ? content_->findChildren<ItemCard*>() : QList<ItemCard*>();
}

// ---- cart line row ----

CartLineRow::CartLineRow(const RowMap& line, Options options, QWidget* parent) : QWidget(parent), line_(line)
{
    setObjectName(QStringLiteral("cartLine"));
    // A plain QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#cartLine{background:white;}"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(6);
    auto* body = new QVBoxLayout;
    body->setSpacing(2);
    row->addLayout(body, 1);

    const bool voided = isVoided(line);
    // A voided line keeps its colour at half strength, and its title is also struck through
    // further down.
    const QColor ink = voided ? QColor(0x21, 0x21, 0x21, 128) : QColor(0x21, 0x21, 0x21);
    const qint64 qty = line.value(QStringLiteral("quantity")).toLongLong();
    auto* top = new QHBoxLayout;
    QString title = lineTitle(line);
    // The title goes in last, so a percent sign and digit inside it are not taken for a
    // placeholder. A quantity of 1 shows no prefix.
    if (qty > 1)
        title = QStringLiteral("x%1 %2").arg(qty).arg(title);
    auto* titleLabel = label(title, ink, 15, true, nullptr, true);
    titleLabel->setObjectName(QStringLiteral("lineTitle"));
    titleLabel->setMinimumWidth(0);
    // Ignoring the title's own width lets it wrap into the space beside the price instead of
    // widening the row.
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (voided) {
        QFont f = titleLabel->font();
        f.setStrikeOut(true);
        titleLabel->setFont(f);
    }
    top->addWidget(titleLabel, 1);
    // Shown as stored, without multiplying by the quantity; text that is not a number shows as
    // 0.00.
    const double price = line.value(QStringLiteral("itemTotalPrice")).toString().toDouble();
    auto* priceLabel = label(options.currency + money2(price), ink, 15, true);
    priceLabel->setObjectName(QStringLiteral("linePrice"));
    top->addWidget(priceLabel, 0, Qt::AlignTop);
    body->addLayout(top);

    // The phone shows the line's own serve type, while the till asks serveMark, which also gets
    // the order's type.
    const QString mark = options.phone ? line.value(QStringLiteral("itemServeType")).toString() : serveMark(line, options.orderType);
    if (!mark.isEmpty())
        body->addWidget(label(QStringLiteral("+ ") + mark, kGrey, 12));
    // Anything but the exact "false" counts as packed, including a line without the value.
    if (options.phone && line.value(QStringLiteral("pack")).toString() != QLatin1String("false"))
        body->addWidget(label(QStringLiteral("Pack Item"), kGrey, 12));
    body->addWidget(new CartVariationLine(line, 4, 6, 13));
    for (const QVariant& o : line.value(QStringLiteral("customizations")).toList()) {
        const QVariantMap option = o.toMap();
        auto* optionRow = new QHBoxLayout;
        auto* name = label(QStringLiteral("\u25CB ") + truncateText(option.value(QStringLiteral("title")).toString()), kGrey, 13);
        name->setMinimumWidth(0);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        optionRow->addWidget(name, 1);
        // Option prices are multiplied by the quantity here, unlike the line's price above: 1.50
        // on a line of 3 shows as 4.50.
        optionRow->addWidget(label(options.currency + money2(option.value(QStringLiteral("price")).toDouble() * static_cast<double>(qty)),
                                   kGrey, 13));
        body->addLayout(optionRow);
    }
    const QString instruction = line.value(QStringLiteral("itemSpecialInstruction")).toString();
    if (!instruction.isEmpty()) {
        body->addWidget(label(instruction, kGrey, 13, false, nullptr, true));
    }
    const QVariant removed = line.value(QStringLiteral("removeItemIngredientList"));
    // Both an empty value and the text of an empty list mean that nothing was removed, so the
    // heading is left out.
    if (removed.toString() != QLatin1String("[]") && !removed.toString().isEmpty()) {
        body->addWidget(label(QStringLiteral("Remove Ingredients:"), AppColor::mainColor(), 13, true));
        bool unreadable = false;
        for (const QString& name : removedIngredientNames(removed, &unreadable))
            body->addWidget(label(QStringLiteral("\u25CB ") + name, kGrey, 13));
        // Reported after the names that could be read have been shown, so a damaged list does not
        // cost the whole row.
        if (unreadable)
            AppErrors::report(QStringLiteral("Unreadable removed-ingredient list: ") + removed.toString(), {},
                              options.phone ? QStringLiteral("CartMobileScreen.decodeRemoveItemIngredientList")
                                            : QStringLiteral("MenuScreen.decodeRemoveItemIngredientList"),
                              ErrorSeverity::recoverable);
    }

    // A voided line gets no buttons, so actions_ stays null; revealActions and actionsShown test
    // for that.
    if (voided)
        return;
    actions_ = new QWidget(this);
    auto* actionRow = new QHBoxLayout(actions_);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(2);
    const int w = std::max(64, Dimen::dynamicScreenWidth() / 10);
    const bool placed = isPlacedItem(line);
    // Unplaced lines can be deleted by anyone, placed ones voided only with the right to do so.
    // Both go through the same callback, so its receiver has to tell the cases apart by the line.
    if (!placed || options.canVoid) {
        first_ = actionButton(placed ? QStringLiteral("Void") : QStringLiteral("Delete"), kRed, actions_);
        first_->setFixedWidth(w);
        connect(first_, &QPushButton::clicked, this, [this] {
            if (onFirstAction)
                onFirstAction(this);
        });
        actionRow->addWidget(first_);
    }
    if (!options.phone) {
        move_ = actionButton(QStringLiteral("Move"), kDarkGrey, actions_);
        move_->setFixedWidth(w);
        connect(move_, &QPushButton::clicked, this, [this] {
            if (onMove)
                onMove(this);
        });
        actionRow->addWidget(move_);
    }
    row->addWidget(actions_);
    // Hidden until the row is swiped to the left.
    actions_->hide();
}

void CartLineRow::revealActions(bool shown)
{
    if (!actions_)
        return;
    actions_->setVisible(shown);
    // Reported after the buttons are shown, and only on opening: the list closes the other rows in
    // reply, and as closing reports nothing, no loop arises.
    if (shown && onReveal)
        onReveal(this);
}

bool CartLineRow::actionsShown() const { return actions_ && actions_->isVisible(); }

void CartLineRow::mousePressEvent(QMouseEvent* event)
{
    // Not passing the event to QWidget keeps it accepted, so the moves and the release that follow
    // come to this row.
    pressAt_ = event->position().toPoint();
    dragged_ = false;
}

void CartLineRow::mouseMoveEvent(QMouseEvent* event)
{
    const int dx = event->position().toPoint().x() - pressAt_.x();
    // A swipe counts once it passes 30 pixels from the press, and only the first one per press:
    // pressed at 200, x 165 opens the buttons and x 235 closes them.
    if (dx < -30 && !dragged_) {
        dragged_ = true;
        revealActions(true);
    } else if (dx > 30 && !dragged_) {
        dragged_ = true;
        revealActions(false);
    }
}

void CartLineRow::mouseReleaseEvent(QMouseEvent*)
{
    // Movement below the threshold still counts as a tap; a swipe does not.
    if (!dragged_ && onTap)
        onTap(this);
    dragged_ = false;
}

// ---- cart line list ----

CartLineList::CartLineList(CartLineRow::Options options, QWidget* parent) : QScrollArea(parent), options_(options)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("cartContent"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(1);
    empty_ = label(QStringLiteral("Your cart is empty"), kGrey, 16);
    empty_->setAlignment(Qt::AlignCenter);
    // The empty text, the spinner and the stretch stay at the end of the column; setLines inserts
    // rows in front of them.
    column_->addWidget(empty_, 1);
    loading_ = new BusySpinner(AppColor::mainColor(), 4);
    loading_->setObjectName(QStringLiteral("cartLoading"));
    loading_->setFixedSize(40, 40);
    loading_->hide();
    column_->addWidget(loading_, 0, Qt::AlignHCenter);
    column_->addStretch(1);
    content_->setStyleSheet(QStringLiteral("#cartContent{background:#E0E0E0;}"));
    setWidget(content_);
    // The range grows once the layout has placed new rows: an end asked for is kept until
    // then, and given up as soon as staff scroll themselves.
    // The way to the end is an ease-out of 300 ms.
    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(300);
    scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { verticalScrollBar()->setValue(v.toInt()); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        // Set by scrollToEnd. Without it, a range that changes for other reasons, such as a
        // resize, would pull the list down.
        if (!keepAtEnd_)
            return;
        // A running animation is steered to the new end; a finished one is followed by a plain
        // jump, so late layout still ends at the last row.
        if (scrollAnimation_->state() == QAbstractAnimation::Running)
            scrollAnimation_->setEndValue(max);
        else
            verticalScrollBar()->setValue(max);
    });
    // This signal comes from user actions on the bar and not from setValue, so the animation's own
    // steps do not stop it.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        keepAtEnd_ = false;
        scrollAnimation_->stop();
    });
}

QString CartLineList::emptyText() const { return empty_->isVisible() ? empty_->text() : QString(); }

// Uses isHidden, which tells the spinner's own state even while the list itself is not on screen.
bool CartLineList::isShowingLoading() const { return !loading_->isHidden(); }

void CartLineList::setOptions(CartLineRow::Options options)
{
    if (options == options_)
        return;
    options_ = options;
    // Only noted here; the rows take on the new options at the next setLines.
    optionsChanged_ = true;
}

CartLineRow* CartLineList::makeRow(const RowMap& line)
{
    auto* row = new CartLineRow(line, options_, content_);
    // The forwarders look up the list's callback at the time of the tap, so the owner may set or
    // change it after the rows exist.
    row->onTap = [this](CartLineRow* r) {
        if (onTap)
            onTap(r);
    };
    row->onFirstAction = [this](CartLineRow* r) {
        if (onFirstAction)
            onFirstAction(r);
    };
    row->onMove = [this](CartLineRow* r) {
        if (onMove)
            onMove(r);
    };
    row->onReveal = [this](CartLineRow* r) {
        // Keeps at most one row open: the others are closed as soon as one shows its buttons.
        for (CartLineRow* other : rows_)
            if (other != r && other->actionsShown())
                other->revealActions(false);
    };
    return row;
}

void CartLineList::setLines(const RowMaps& lines, bool loading)
{
    // Keeps each row whose line is unchanged; rebuilds the others (all of them when the
    // options changed: a void right granted or taken shows at once).
    const bool rebuildAll = optionsChanged_;
    optionsChanged_ = false;
    for (int i = 0; i < lines.size(); ++i) {
        // Rows are compared by position. Adding C to A, B builds one row; removing A from A, B, C
        // rebuilds the first two and drops the third.
        if (!rebuildAll && i < rows_.size() && rows_[i]->line() == lines[i])
            continue;
        // Any change to the rows gives up an end asked for earlier, so scrollToEnd has to be
        // called after setLines.
        keepAtEnd_ = false;
        CartLineRow* row = makeRow(lines[i]);
        if (i < rows_.size()) {
            // Read before the old row is hidden, as it would count as closed afterwards.
            const bool open = rows_[i]->actionsShown();
            delete column_->replaceWidget(rows_[i], row);  // the layout hands back the old row's item
            // Deleted later and not at once, since this call may come from one of the old row's
            // own callbacks. It is hidden meanwhile because it stays a child of the content.
            rows_[i]->deleteLater();
            rows_[i]->hide();
            rows_[i] = row;
            // On the till a row that was open stays open after its line changes. The new row is
            // already in rows_ by now, so the closing of the others does not meet the old one.
            if (open && !options_.phone)
                row->revealActions(true);
        } else {
            // The number of rows is also the index just behind the last one, in front of the empty
            // text and the spinner.
            column_->insertWidget(static_cast<int>(rows_.size()), row);
            rows_ << row;
        }
    }
    while (rows_.size() > lines.size()) {
        keepAtEnd_ = false;
        // Surplus rows are taken from the end, since the loop above has already rewritten the
        // earlier positions.
        CartLineRow* row = rows_.takeLast();
        column_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    // An empty cart shows a progress indicator while it loads, then "Your cart is empty".
    empty_->setVisible(lines.isEmpty() && !loading);
    loading_->setVisible(lines.isEmpty() && loading);
}

void CartLineList::scrollToEnd()
{
    // No forced layout here: measuring every wrapped row again would cost more than the tap.
    keepAtEnd_ = true;
    scrollAnimation_->stop();
    // Starts from the present position. The maximum may still be that of the old layout; the
    // rangeChanged handler moves the end once the new rows are placed.
    scrollAnimation_->setStartValue(verticalScrollBar()->value());
    scrollAnimation_->setEndValue(verticalScrollBar()->maximum());
    scrollAnimation_->start();
}

// ---- totals box ----

TotalsBox::TotalsBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("totalsBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    auto* info = new QToolButton;
    info->setText(QStringLiteral("i"));
    info->setAccessibleName(QStringLiteral("Tax breakdown"));
    info->setFixedSize(22, 22);
    info->setStyleSheet(QStringLiteral("QToolButton{border:1px solid #757575;border-radius:11px;font-weight:bold;color:#424242;}"));
    connect(info, &QToolButton::clicked, this, [this] {
        if (onInfo_)
            onInfo_();
    });
    info_ = info;
    scheduleRow_ = new QWidget(this);
    auto* scheduleLayout = new QHBoxLayout(scheduleRow_);
    scheduleLayout->setContentsMargins(0, 0, 0, 0);
    schedule_ = new QCheckBox(QStringLiteral("Schedule"), scheduleRow_);
    schedule_->setObjectName(QStringLiteral("scheduleBox"));
    schedule_->setMinimumHeight(40);
    schedule_->setStyleSheet(QStringLiteral("QCheckBox{font-size:15px;color:#212121;}"
                                            "QCheckBox::indicator{width:24px;height:24px;}"));
    scheduleLayout->addWidget(schedule_);
    scheduleLayout->addStretch(1);
    column->addWidget(scheduleRow_);
    scheduleRow_->hide();
    // Reports the user's ticks; setSchedule blocks this signal when it sets the box from code.
    connect(schedule_, &QCheckBox::toggled, this, [this](bool ticked) {
        if (onScheduleChanged)
            onScheduleChanged(ticked);
    });
    // The names double as the keys under which setTotals and valueOf find the rows, so a renamed
    // row has to be renamed there too.
    addRow(QStringLiteral("Item Total"), false);
    addRow(QStringLiteral("Surcharge"), false);
    addRow(QStringLiteral("GST"), false, info);
    info->setVisible(false);  // until an action is set
    auto* dots = new QLabel;
    // The row of dots grows with the screen: 5.2 % of 1280 gives 66, and at least 4 are drawn.
    const int count = std::max(4, static_cast<int>(Dimen::dynamicScreenWidth() * 0.052));
    dots->setText(QString(count, QChar(0x00B7)));
    dots->setAlignment(Qt::AlignCenter);
    dots->setStyleSheet(QStringLiteral("color:#9E9E9E;letter-spacing:2px;"));
    column->addWidget(dots);
    addRow(QStringLiteral("Total Bill"), true);
}

void TotalsBox::setInfoAction(std::function<void()> action)
{
    onInfo_ = std::move(action);
    // The button needs both a tax to explain and an action to run. setTotals applies the same
    // test, so the two may be called in either order.
    info_->setVisible(taxShown_ && onInfo_);
}

void TotalsBox::setSchedule(bool shown, bool ticked)
{
    // True exactly when the present state differs from the wanted one, so an unchanged row is left
    // alone.
    if (scheduleRow_->isHidden() == shown)
        scheduleRow_->setVisible(shown);
    if (schedule_->isChecked() != ticked) {
        // Without the blocker, showing a stored tick would be reported as a user's change and run
        // onScheduleChanged.
        const QSignalBlocker quiet(schedule_);
        schedule_->setChecked(ticked);
    }
}

QLabel* TotalsBox::addRow(const QString& name, bool bold, QAbstractButton* extra)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label(name, QColor(0x21, 0x21, 0x21), bold ? 17 : 15, bold));
    if (extra)
        layout->addWidget(extra);
    layout->addStretch(1);
    QLabel* value = label(QString(), QColor(0x21, 0x21, 0x21), bold ? 17 : 15, bold);
    layout->addWidget(value);
    // The box's own column, reached through `this` because the local `layout` hides the method.
    // The cast relies on the constructor having made it a QVBoxLayout.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(row);
    // Keyed by name, so each row needs its own; a repeated name would replace the earlier entry.
    values_.insert(name, value);
    rows_.insert(name, row);
    return value;
}

void TotalsBox::setTotals(const CartTotals& totals, const QString& currency, bool showSurcharge)
{
    values_[QStringLiteral("Item Total")]->setText(currency + money2(totals.itemTotal));
    values_[QStringLiteral("Surcharge")]->setText(currency + money2(totals.surcharge));
    rows_[QStringLiteral("Surcharge")]->setVisible(showSurcharge);
    const QString tax = currency + money2(totals.tax);
    values_[QStringLiteral("GST")]->setText(tax);
    // Judged on the shown text, so a tax of 0.004, displayed as 0.00, counts as none and offers no
    // breakdown.
    taxShown_ = tax != currency + QStringLiteral("0.00");
    info_->setVisible(taxShown_ && onInfo_);
    values_[QStringLiteral("Total Bill")]->setText(currency + money2(totals.totalBill));
}

QString TotalsBox::valueOf(const QString& name) const
{
    QWidget* row = rows_.value(name);
    // A hidden row, such as the surcharge when it is not shown, reads as empty text, just like an
    // unknown name. isHidden also works before the box is on screen.
    if (!row || row->isHidden())
        return {};
    return values_.value(name)->text();
}

}  // namespace tabrune::order_entry
