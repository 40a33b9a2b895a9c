#pragma once
// The till's one top-level window. It is created hidden at a position and size given in
// logical units (the platform scales them by the monitor's device pixel ratio), keeps one
// content widget filling it, and ends the event loop when closed if asked to.

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace tabrune::host {

// The physical rectangle for a logical origin and size at `scale` (products cut toward zero).
QRect physicalGeometry(QPoint origin, QSize size, double scale);

class Win32Window : public QWidget {
    Q_OBJECT
public:
    // The smallest the window can be made: below 600 on its shortest side the screens take
    // their handheld layout.
    static constexpr QSize kSmallestWindow{360, 480};

    Win32Window();
    ~Win32Window() override;

    // Creates the window hidden; true when it exists and onWindowCreated agreed.
    bool openWindow(const QString& title, QPoint origin, QSize size);
    void closeWindow();
    void setContentWindow(QWidget* content);
    QWidget* contentWidget() const { return content_.data(); }
    void setQuitWhenClosed(bool quit) { quitWhenClosed_ = quit; }
    // Shows the window normally; returns whether it was visible before.
    bool showNormalWindow();
    QRect clientBounds() const { return rect(); }
    // The scale of the monitor that held the origin when the window was opened.
    double scale() const { return scale_; }
    bool isOpen() const { return open_; }

    static int liveWindowCount();

protected:
    virtual bool onWindowCreated() { return true; }
    virtual void onWindowClosing() {}
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<QWidget> content_;
    bool quitWhenClosed_ = false;
    bool open_ = false;
    double scale_ = 1.0;
};

}  // namespace tabrune::host
