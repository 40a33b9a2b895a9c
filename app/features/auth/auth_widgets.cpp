#include "features/auth/auth_widgets.h"

#include "features/auth/brand_pictures.h"
#include "features/auth/setup_code.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"

#include <QImageReader>
#include <QPainter>
#include <QVBoxLayout>

namespace tabrune {

BrandLogoView::BrandLogoView(bool white, QWidget* parent) : QWidget(parent), white_(white)
{
    setObjectName(QStringLiteral("brandLogo"));
    setFixedSize(270, 70);
    setStoredPath({});
}

void BrandLogoView::follow(Observable<QString>& storedPath)
{
    setStoredPath(storedPath.get());
    storedPath.listen(this, [this](const QString& stored) { setStoredPath(stored); });
}

void BrandLogoView::setStoredPath(const QString& stored)
{
    const QString path = BrandPictures::cleanPath(stored);
    QPixmap file;
    if (!path.isEmpty()) {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (!image.isNull())
            file = QPixmap::fromImage(image);
    }
    fallback_ = file.isNull();
    picture_ = fallback_ ? assets::pixmap(assets::editionWebp(QStringLiteral("ic_login_icon11")), QSize(270, 70))
                         : file.scaledToHeight(70, Qt::SmoothTransformation);
    if (white_ && !picture_.isNull()) {
        QPixmap tinted(picture_.size());
        tinted.fill(Qt::transparent);
        QPainter p(&tinted);
        p.drawPixmap(0, 0, picture_);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), Qt::white);
        p.end();
        picture_ = tinted;
    }
    update();
}

void BrandLogoView::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled to the height; a wide logo is cut at the sides rather than squeezed.
    const QPixmap shown = picture_.height() == height() ? picture_ : picture_.scaledToHeight(height(), Qt::SmoothTransformation);
    const int x = (width() - shown.width()) / 2;
    p.setClipRect(rect());
    p.drawPixmap(x, 0, shown);
}

QFrame* authCard(QWidget* parent)
{
    auto* card = new QFrame(parent);
    SetupCode::cardDecoration(card);
    return card;
}

LabelledField::LabelledField(const QString& label, const QString& hint, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new QLabel(label, this);
    title->setObjectName(QStringLiteral("fieldLabel"));
    title->setStyleSheet(QStringLiteral("color: #3F3D3D; font-size: 16px; font-weight: 600;"));
    // Made without a parent and styled before it joins the screen: a line edit made inside a
    // styled screen keeps the style's password character and not the one given here.
    field_ = new QLineEdit;
    field_->setPlaceholderText(hint);
    field_->setMinimumHeight(52);
    field_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9E9E9E; border-radius: 8px; padding: 0 12px; "
                                         "font-size: 18px; color: #212121; background: white; lineedit-password-character: 8226; }"
                                         "QLineEdit:focus { border: 2px solid %1; }"
                                         "QLineEdit:disabled { background: #F0F0F0; }")
                              .arg(AppColor::mainColor().name()));
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("fieldError"));
    error_->setStyleSheet(QStringLiteral("color: #C62828; font-size: 14px;"));
    error_->hide();
    column->addWidget(title);
    column->addWidget(field_);
    column->addWidget(error_);
}

void LabelledField::setError(const QString& error)
{
    error_->setText(error);
    error_->setVisible(!error.isEmpty());
}

QToolButton* iconButton(const QString& asset, int size, const QColor& color, std::function<void()> onTap, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const int side = std::max(48, size);
    button->setFixedSize(side, side);
    button->setIcon(QIcon(assets::tinted(asset, QSize(size, size) * 2, color)));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    QObject::connect(button, &QToolButton::clicked, button, [onTap = std::move(onTap)] { onTap(); });
    return button;
}

namespace {
class SidePicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPixmap picture = assets::pixmap(authAssets::sidePicture, size());
        // Cover the place: scale up to fill, cut what overflows.
        const QPixmap covering = picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap((width() - covering.width()) / 2, (height() - covering.height()) / 2, covering);
    }
};
}  // namespace

QWidget* sidePicture(QWidget* parent)
{
    auto* picture = new SidePicture(parent);
    picture->setObjectName(QStringLiteral("sidePicture"));
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return picture;
}

QPixmap linePicture(LineCorner corner, int width)
{
    const QString name = corner == LineCorner::topRight ? QStringLiteral("ic_line_top") : QStringLiteral("ic_line_bottom");
    // The pictures are 320 by 220; a narrower one keeps their shape.
    return assets::pixmap(assets::editionWebp(name), QSize(width, width * 220 / 320));
}

LinedPage::LinedPage(QList<LineCorner> corners, int width, QWidget* parent) : QWidget(parent)
{
    // Read and scaled once: the page paints them at every repaint.
    for (const LineCorner corner : corners)
        if (QPixmap picture = linePicture(corner, width); !picture.isNull())
            pictures_.append({corner, std::move(picture)});
}

void LinedPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (const auto& [corner, picture] : pictures_) {
        if (corner == LineCorner::topRight)
            p.drawPixmap(width() - picture.width(), 0, picture);
        else
            p.drawPixmap(0, height() - picture.height(), picture);
    }
}

QLabel* lineOverlay(LineCorner corner, int width, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(corner == LineCorner::topRight ? QStringLiteral("lineTop") : QStringLiteral("lineBottom"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    const QPixmap picture = linePicture(corner, width);
    label->setPixmap(picture);
    label->setFixedSize(picture.isNull() ? QSize(0, 0) : picture.size());
    return label;
}

void paintWhite(QWidget* page)
{
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
}

}  // namespace tabrune
