#pragma once
// Pieces the sign-in screens share: the brand logo with its fallback, the white card, the
// labelled field with its error line, the side picture and small icon buttons.

#include "core/reactive/observable.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <utility>

namespace tabrune {

namespace authAssets {
inline const QString sidePicture = QStringLiteral("assets/auth/side_picture.svg");
inline const QString power = QStringLiteral("assets/auth/power.svg");
inline const QString key = QStringLiteral("assets/auth/key.svg");
inline const QString devices = QStringLiteral("assets/auth/devices.svg");
inline const QString refresh = QStringLiteral("assets/auth/refresh.svg");
inline const QString swapBrand = QStringLiteral("assets/auth/swap_brand.svg");
inline const QString eye = QStringLiteral("assets/auth/eye.svg");
inline const QString eyeOff = QStringLiteral("assets/auth/eye_off.svg");
}  // namespace authAssets

// The brand logo, 270 by 70, scaled to its height: the file a stored picture text names, or
// the till's own logo when that file cannot be read. With `white` every pixel is drawn white
// (over the main colour of the splash screen). Follows `path` when given.
class BrandLogoView : public QWidget {
    Q_OBJECT
public:
    explicit BrandLogoView(bool white, QWidget* parent = nullptr);
    void follow(Observable<QString>& storedPath);
    void setStoredPath(const QString& stored);
    // True while the fallback logo is drawn.
    bool showsFallback() const { return fallback_; }
    QSize sizeHint() const override { return {270, 70}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    bool white_;
    bool fallback_ = true;
};

// The white card of the brand-code and login screens (SetupCode::cardDecoration).
QFrame* authCard(QWidget* parent = nullptr);

// A label above a one-line field and a red error line below it (hidden while empty).
class LabelledField : public QWidget {
    Q_OBJECT
public:
    LabelledField(const QString& label, const QString& hint, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    void setError(const QString& error);
    QString error() const { return error_->text(); }

private:
    QLineEdit* field_;
    QLabel* error_;
};

// A flat icon button, `size` square (at least 48 to touch), drawn in `color`.
QToolButton* iconButton(const QString& asset, int size, const QColor& color, std::function<void()> onTap,
                        QWidget* parent = nullptr);

// The side picture of the till layouts, filling its place.
QWidget* sidePicture(QWidget* parent = nullptr);

// The login screens' decorative line pictures: the top one sits at a screen's top-right corner,
// the bottom one at its bottom-left corner, `width` wide (their height follows the picture).
enum class LineCorner { topRight, bottomLeft };
QPixmap linePicture(LineCorner corner, int width);
// A page that draws line pictures of `width` behind what it holds, in its `corners`.
class LinedPage : public QWidget {
    Q_OBJECT
public:
    LinedPage(QList<LineCorner> corners, int width, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<std::pair<LineCorner, QPixmap>> pictures_;  // the corners' pictures, as read
};
// A line picture laid over a screen's corner, letting every tap through; the screen places it.
QLabel* lineOverlay(LineCorner corner, int width, QWidget* parent);

// A white full-screen page with the main colour's font defaults.
void paintWhite(QWidget* page);

}  // namespace tabrune
