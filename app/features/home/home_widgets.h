#pragma once
// The home screen's small drawn pieces: its flat buttons and their looks (header, main, grey,
// floor chips) and the header's bell, drawn so that it needs no icon font.

#include <QPixmap>
#include <QPushButton>
#include <QString>

namespace tabrune::home {

// A flat, touch-sized button that takes no focus.
QPushButton* flatButton(const QString& text, QWidget* parent, const QString& style);
QString headerButtonStyle();
// The covers' picture: a white guest on a dark square of `size`.
QPixmap coverIcon(int size);
QString mainButtonStyle();
QString greyButtonStyle();
// A floor or table chip of the switch dialog.
QString chipStyle(bool selected);

// The header's bell.
class BellButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tabrune::home
