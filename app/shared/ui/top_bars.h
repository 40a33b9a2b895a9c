#pragma once
// Top bars of the screens, and the themed background of the edition.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;

namespace tabrune {

// The edition's themed background: the main colour covered by the splash picture at 80 %
// opacity, scaled to cover the box.
class ThemedBackground : public QWidget {
    Q_OBJECT
public:
    explicit ThemedBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace Utils {

// A tap target of at least 48 by 48 showing the till's icon "assets/icons/<icon>.svg" at
// `side` in `color`.
QToolButton* iconButton(const char* icon, int side, const QColor& color, const QString& name);

// A bar of 10 % of the screen height in the main colour: a white menu icon (5 % of the
// screen height) that runs `onMenu`, the title in white at 14 and, when `closeAction` is
// given, a white close icon (4.5 %) at the right.
QWidget* appBarWitSideBarNavigation(std::function<void()> onMenu, const QString& title,
                                    std::function<void()> closeAction = {});
// A bar in `background` led by a white card holding the edition's back arrow (a side of 3 %
// of the screen height); a tap on the leading place runs `onBack`. `titleArea` becomes the
// bar's title. A red "DEV" corner banner shows while the API base is the development server.
QWidget* customAppBar(const QColor& background, std::function<void()> onBack, QWidget* titleArea);
// customAppBar in pink whose back pops the navigator's top screen, titled in white at 16 on
// one line; a tap on the title takes the keyboard focus away from any field.
QWidget* customAppBarSubWidget(const QString& title);
// Paints the themed background into `rect`: the main colour covered by the edition's splash
// picture at 80 % opacity, scaled to cover.
void appThemeBoxDecoration(QPainter& painter, const QRect& rect);
// Paints the two decorative bands of thin lines in the main colour over `rect`: one in the top
// right corner, one in the bottom left.
void lineBandsDecoration(QPainter& painter, const QRect& rect);

}  // namespace Utils
}  // namespace tabrune
