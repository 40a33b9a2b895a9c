#pragma once
// Layers drawn over a till window: dialogs, then the top banners, then toasts, each a child
// of the window that covers it and follows its size. Screens lie beneath all of them.

#include <QWidget>

#include <functional>

namespace tabrune {

class OverlayLayer : public QWidget {
    Q_OBJECT
public:
    enum class Level { banners, toasts };

    // The layer of `window` at `level`, made on first use (null without a window).
    static OverlayLayer* of(QWidget* window, Level level);
    // Raises the banner layer and then the toast layer of `window` above everything else
    // (called whenever a dialog opens).
    static void restack(QWidget* window);

    Level level() const { return level_; }
    // Places the layer's entries again (after one came or went, or the window resized).
    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OverlayLayer(QWidget* window, Level level);
    void layoutToasts();
    void layoutBanners();

    Level level_;
};

// The screen that holds `context`: the page of the navigator it lies on; for a context
// inside a dialog, the navigator's top page in that window; else the window itself.
QWidget* scaffoldOf(QWidget* context);

// Keeps `overlay` (a dialog or a sheet of the till's window, already shown) with the screen it
// was opened over, as a page pushed on top covers what lay over the page beneath: it is hidden
// while a later page is on top (the idle lock's sign-in screen never shows the drawer or a
// payment dialog of the screen it locked), shown again when its screen is on top once more, and
// handed to `leave` when its screen leaves the stack while it is covered; `leave` closes it and
// answers true, or answers false to have it shown again. A screen replaced or cleared while the
// overlay shows changes nothing. Outside the navigator's window nothing changes.
void keepWithScreen(QWidget* overlay, QWidget* context, std::function<bool()> leave);

}  // namespace tabrune
