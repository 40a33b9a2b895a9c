/*
 * Draws the picture cards as round, animated buttons and switches between four stacked pages. The
 * panel keeps no tap logic: a tap leaves as cardTapped() with the card's value, and the ring
 * appears once the selection comes back through setSelected(). The setters for cards, lock-out and
 * loading store their state and call refresh(), which lets showing() pick the page by priority.
 * Tile and picture sizes follow from the panel width in layoutTiles(), which runs for new cards
 * and for a new width.
 */
#include "features/lock/lock_card_panel.h"

#include "features/lock/lock_code.h"
#include "shared/ui/app_color.h"
#include "shared/ui/button_builders.h"

#include <QEasingCurve>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tabrune {

namespace {
constexpr int kSpacing = 6;
constexpr int kMargin = 10;
constexpr double kTileAspect = 1.3;  // width over height
const QColor kLightGrey = QColor::fromRgba(AppColor::lightGrey);
const QColor kModulate(0xD6, 0xD6, 0xD6);

// Returns a null pixmap for an empty path, a size of 0 or less, a path that is no file, or a file
// that cannot be decoded; the tile then paints the missing mark. Scaling goes by height alone, so
// a wide picture stays wider than `size` and is cropped when painted.
QPixmap loadPicture(const QString& path, int size)
{
    if (path.isEmpty() || size <= 0 || !QFileInfo(path).isFile())
        return {};
    QPixmap picture(path);
    if (picture.isNull())
        return {};
    return picture.scaledToHeight(size, Qt::SmoothTransformation);
}

// The standard "picture missing" mark: a frame with a hill and a crack.
void paintMissingPicture(QPainter& p, const QRectF& box)
{
    const QColor grey(0x9E, 0x9E, 0x9E);
    // In a box of 80 by 80 the insets are 16 at the sides and 20 above and below, which leaves a
    // frame of 48 by 40.
    const QRectF frame = box.adjusted(box.width() * 0.2, box.height() * 0.25, -box.width() * 0.2, -box.height() * 0.25);
    p.setPen(QPen(grey, std::max(2.0, box.width() / 24)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 4, 4);
    QPainterPath hill;
    hill.moveTo(frame.left(), frame.bottom());
    hill.lineTo(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.45);
    hill.lineTo(frame.left() + frame.width() * 0.6, frame.bottom());
    p.drawPath(hill);
    p.drawLine(QPointF(frame.right() - frame.width() * 0.3, frame.top()),
               QPointF(frame.right() - frame.width() * 0.45, frame.bottom()));
}
}  // namespace

// ---- LockCardTile ----

LockCardTile::LockCardTile(const records::staff::LockCharDetails& card, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("lockCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    const QString seq = card.characterSeq.value_or(QString());
    // A card without a usable number gets -1, which setSelected() never marks as chosen.
    value_ = LockCode::cardValue(seq).value_or(-1);
    setText(seq);
    setAccessibleName(QStringLiteral("Picture card %1").arg(seq));
    // Only the path is kept here; the file is read in setTileSize(), once the picture size is
    // known.
    path_ = card.characterImageUrl.value_or(QString());
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(180);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    // Each animation step stores the scale that paintEvent() multiplies all its sizes by, then
    // asks for a repaint.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toDouble();
        update();
    });
}

void LockCardTile::setTileSize(const QSize& size, int pictureSize)
{
    tileSize_ = size;
    setFixedSize(size);
    // Reading and scaling the file is the costly part, so it happens only when the picture size
    // changes. A file replaced under the same path is therefore not noticed until then.
    if (pictureSize != pictureSize_) {
        pictureSize_ = pictureSize;
        picture_ = loadPicture(path_, pictureSize_);
    }
    updateGeometry();
}

void LockCardTile::setChosen(bool chosen)
{
    if (chosen == chosen_)
        return;
    chosen_ = chosen;
    animation_->stop();
    // Starting from the current scale lets a quick second change turn round smoothly: a tile at
    // 1.06 shrinks from 1.06, not from 1.1.
    animation_->setStartValue(scale_);
    animation_->setEndValue(chosen ? 1.1 : 1.0);
    animation_->start();
}

// Paints from back to front: glow, shadow, white disc, ring with grey filling, then the picture.
// Changing the order would hide parts that must show.
void LockCardTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    // Room for the enlarged, glowing tile inside the widget.
    const double base = std::min(width(), height()) / 1.25;
    // A tile of 169 by 130 has a base of 130 / 1.25 = 104, so the disc measures 104 at rest and
    // 114.4 when chosen.
    const double d = base * scale_;
    const QRectF circle(centre.x() - d / 2, centre.y() - d / 2, d, d);
    const QColor accent = AppColor::pink();

    if (chosen_) {
        QColor glow = accent;
        glow.setAlphaF(0.5);
        // The glow reaches 12 beyond the disc. For a disc of 114.4 the radius is 69.2 and the
        // first colour stop lies at 57.2 / 69.2, about 0.83, so the fading starts exactly at the
        // rim; what lies inside is covered by the card.
        const double r = d / 2 + 2 + 10;
        QRadialGradient gradient(centre, r);
        gradient.setColorAt((d / 2) / r, glow);
        // The end colour is the accent with alpha 0, so only the opacity fades and not the hue.
        QColor clear = glow;
        clear.setAlpha(0);
        gradient.setColorAt(1.0, clear);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(centre, r, r);
    }
    // Elevation: a soft shadow below the card.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(circle.translated(0, 3));
    // The card with its ring.
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    const double ring = 4;
    p.setPen(QPen(chosen_ ? accent : kLightGrey, ring));
    p.setBrush(kLightGrey);
    // A pen is centred on its outline, so the ellipse shrinks by half the pen's width to keep the
    // ring inside the disc.
    p.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));

    const QRectF inner = circle.adjusted(ring + 8, ring + 8, -ring - 8, -ring - 8);
    // The picture keeps 12 clear of the rim on each side: a disc of 104 leaves 80, even if the
    // pixmap was scaled for 105.
    const double side = std::min(inner.width(), pictureSize_ * scale_);
    const QRectF pictureBox(centre.x() - side / 2, centre.y() - side / 2, side, side);
    if (picture_.isNull()) {
        paintMissingPicture(p, pictureBox);
        return;
    }
    QPainterPath clip;
    clip.addEllipse(pictureBox);
    p.setClipPath(clip);
    QRectF source(QPointF(0, 0), picture_.size());
    // A wide picture is cut to its middle square: 200 by 105 is read from x = 47.5 with a width of
    // 105.
    if (source.width() > source.height())
        source = QRectF((source.width() - source.height()) / 2, 0, source.height(), source.height());
    p.drawPixmap(pictureBox, picture_, source);
    // The light-grey modulating filter over the picture.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    // Multiplying by 214 / 255 darkens each channel to about 84 percent, so white becomes 214. The
    // clip set above still holds and keeps the tint inside the circle.
    p.fillRect(pictureBox, kModulate);
}

// ---- LockCardPanel ----

LockCardPanel::LockCardPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lockCardPanel"));
    pages_ = new QStackedLayout(this);

    gridPage_ = new QWidget(this);
    auto* gridColumn = new QVBoxLayout(gridPage_);
    gridColumn->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    // This stretch and the one after the grid share the spare height, which keeps the cards in the
    // middle.
    gridColumn->addStretch(1);
    auto* gridHolder = new QWidget(gridPage_);
    grid_ = new QGridLayout(gridHolder);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kSpacing);
    grid_->setVerticalSpacing(kSpacing);
    gridColumn->addWidget(gridHolder, 0, Qt::AlignHCenter);
    gridColumn->addStretch(1);

    lockoutPage_ = new QWidget(this);
    auto* lockoutColumn = new QVBoxLayout(lockoutPage_);
    lockoutLabel_ = new QLabel(lockoutPage_);
    lockoutLabel_->setObjectName(QStringLiteral("lockoutText"));
    lockoutLabel_->setAlignment(Qt::AlignCenter);
    lockoutLabel_->setWordWrap(true);
    QFont bold = lockoutLabel_->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    lockoutLabel_->setFont(bold);
    lockoutColumn->addWidget(lockoutLabel_, 0, Qt::AlignCenter);

    loadingPage_ = new QWidget(this);
    auto* loadingColumn = new QVBoxLayout(loadingPage_);
    auto* spinner = new BusySpinner(AppColor::mainColor(), 4, loadingPage_);
    spinner->setObjectName(QStringLiteral("lockCardsLoading"));
    spinner->setFixedSize(50, 50);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);

    emptyPage_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(emptyPage_);
    emptyColumn->addStretch(1);
    auto* message = new QLabel(QStringLiteral("The picture cards could not be loaded.\nCheck the connection and try again."),
                               emptyPage_);
    message->setObjectName(QStringLiteral("lockCardsMissing"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    QFont text = message->font();
    text.setPixelSize(16);
    message->setFont(text);
    emptyColumn->addWidget(message);
    auto* retry = Utils::doneButton(AppColor::mainColor(), [this] { Q_EMIT retryRequested(); },
                                    QStringLiteral("Try again"), 200, DoneButtonOptions{10, 52, {}, false});
    retry->setObjectName(QStringLiteral("lockCardsRetry"));
    emptyColumn->addSpacing(16);
    emptyColumn->addWidget(retry, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);

    pages_->addWidget(gridPage_);
    pages_->addWidget(lockoutPage_);
    pages_->addWidget(loadingPage_);
    pages_->addWidget(emptyPage_);
    // Must stay last, since it uses the label and all four pages. As loading_ starts true and
    // there are no tiles, the first page shown is the ring.
    refresh();
}

void LockCardPanel::setCards(const QList<records::staff::LockCharDetails>& cards)
{
    for (auto* tile : tiles_)
        tile->deleteLater();
    tiles_.clear();
    for (const auto& card : cards) {
        auto* tile = new LockCardTile(card, gridPage_);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] {
            // The lock-out is checked at the tap, not when connecting, so a change applies to
            // tiles that already exist.
            if (!lockedOut_)
                Q_EMIT cardTapped(tile->value());
        });
        tiles_ << tile;
    }
    layoutTiles();
    // New tiles start unchosen, so the stored selection is applied to them again.
    setSelected(selected_);
    refresh();
}

void LockCardPanel::layoutTiles()
{
    // The lower limit of 144 keeps the tile width positive in a very narrow panel: (144 - 12) / 3
    // = 44.
    const int width = std::max(3 * 48, panelWidth_ - 2 * kMargin);
    // For a panel of 540 the usable width is 520, a tile is (520 - 12) / 3 = 169 wide and 130
    // high, and the picture size is 528 / 3 * 0.6, cut to 105.
    const int tileWidth = (width - 2 * kSpacing) / 3;
    const int tileHeight = static_cast<int>(std::lround(tileWidth / kTileAspect));
    const int picture = static_cast<int>((panelWidth_ - 12) / 3.0 * 0.6);
    for (int i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->setTileSize(QSize(tileWidth, tileHeight), std::min(picture, tileHeight));
        // Index 4 goes to row 1, column 1. A tile already in the grid is moved by this call, not
        // added twice.
        grid_->addWidget(tiles_[i], i / 3, i % 3);
    }
}

void LockCardPanel::setPanelWidth(int width)
{
    if (width == panelWidth_)
        return;
    panelWidth_ = width;
    layoutTiles();
}

void LockCardPanel::setSelected(const QList<int>& values)
{
    selected_ = values;
    // The values are matched by number, so cards that share a value are ringed together.
    for (auto* tile : tiles_)
        tile->setChosen(tile->value() >= 0 && selected_.contains(tile->value()));
}

// The panel runs no countdown of its own; the text changes only when this is called again with new
// seconds.
void LockCardPanel::setLockout(bool lockedOut, int secondsLeft)
{
    lockedOut_ = lockedOut;
    secondsLeft_ = secondsLeft;
    refresh();
}

void LockCardPanel::setLoading(bool loading)
{
    loading_ = loading;
    refresh();
}

QString LockCardPanel::lockoutText() const
{
    return QStringLiteral("Too many wrong attempts. Try again in %1 sec").arg(secondsLeft_);
}

QString LockCardPanel::showing() const
{
    // The order is the priority: a lock-out covers the cards, and existing cards stay visible
    // during a reload, since the loading state counts only without tiles.
    if (lockedOut_)
        return QStringLiteral("lockout");
    if (!tiles_.isEmpty())
        return QStringLiteral("cards");
    return loading_ ? QStringLiteral("loading") : QStringLiteral("empty");
}

void LockCardPanel::refresh()
{
    lockoutLabel_->setText(lockoutText());
    // The colour is fetched at each refresh, so a changed main colour is picked up here.
    QPalette palette = lockoutLabel_->palette();
    palette.setColor(QPalette::WindowText, AppColor::mainColor());
    lockoutLabel_->setPalette(palette);
    const QString page = showing();
    if (page == QLatin1String("lockout"))
        pages_->setCurrentWidget(lockoutPage_);
    else if (page == QLatin1String("cards"))
        pages_->setCurrentWidget(gridPage_);
    else if (page == QLatin1String("loading"))
        pages_->setCurrentWidget(loadingPage_);
    else
        pages_->setCurrentWidget(emptyPage_);
}

}  // namespace tabrune
