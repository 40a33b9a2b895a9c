#pragma once
// Layers drawn over a till window: dialogs, then the top banners, then toasts, each a child
// of the window that covers it and follows its size. Screens lie beneath all of them.

#include <QWidget>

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

}  // namespace tabrune
