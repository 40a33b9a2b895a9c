#pragma once
// Screen sizes and the few fixed paddings that screens share. Sizes are logical pixels.

#include <QMargins>
#include <QSize>

class QWidget;

namespace tabrune {

class Dimen {
public:
    // The window's size, read on first use from the navigator's window and kept until a
    // screen records the size again when it is built (`record`); a size change in between is
    // not seen, so nothing sized from it makes the window grow.
    static int dynamicScreenWidth();
    static int dynamicScreenHeight();
    // Keeps the size of the window that holds `context` now (a screen being built).
    static void record(const QWidget* context);

    static QMargins paddingHorizontal20() { return {20, 0, 20, 0}; }
    static QMargins paddingHorizontal10() { return {10, 0, 10, 0}; }
    static QMargins paddingVertical5() { return {0, 5, 0, 5}; }
    static QMargins paddingSymmetrical(int horizontal, int vertical)
    {
        return {horizontal, vertical, horizontal, vertical};
    }

    // The size of the window that holds `context` now (the navigator's window, the primary
    // screen or 1280 by 720 when there is no context).
    static QSize screenOf(const QWidget* context);

    // Forgets the kept size, so that the next use reads it again (tests, the screen gallery).
    static void resetForTests();

private:
    static QSize kept();
};

}  // namespace tabrune
