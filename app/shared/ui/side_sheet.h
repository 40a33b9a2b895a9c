#pragma once
// A panel that slides in over the whole window from its left or right edge, on a dimmed barrier:
// a tap on the barrier or the back key closes it. It follows the window's size. The navigation
// drawer and the order status drawer are such sheets; a sheet fills `panel()` with its content.

#include <QColor>
#include <QWidget>

namespace tabrune {

class SideSheet : public QWidget {
    Q_OBJECT
public:
    enum class Side { left, right };

    // `parent`: the window it covers. The panel is at most `maxWidth` wide and 85 % of the window.
    SideSheet(Side side, int maxWidth, QRgb panelColour, QWidget* parent);

    QWidget* panel() const { return panel_; }
    // Hides the sheet, says so (`closed`) and deletes it later; a second call does nothing.
    void close();
    bool isClosing() const { return closing_; }

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    Side side_;
    int maxWidth_;
    QWidget* panel_;
    bool closing_ = false;
};

// The visible sheet of type `T` over the window of `context`, or null.
template <class T>
T* openSheetOf(QWidget* context)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    for (QObject* child : window->children())
        if (auto* sheet = qobject_cast<T*>(child); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

// Shows a new sheet on top with the keyboard's focus.
void showSheet(SideSheet* sheet);

}  // namespace tabrune
