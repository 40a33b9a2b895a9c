#include "window/host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QVBoxLayout>

// The icon's resource lives in this static library: it is brought in by name (outside any
// namespace, as the resource system asks).
static void initHostResources() { Q_INIT_RESOURCE(host); }

namespace tabrune::host {

namespace {
int g_liveWindows = 0;
}

QRect physicalGeometry(QPoint origin, QSize size, double scale)
{
    return QRect(static_cast<int>(origin.x() * scale), static_cast<int>(origin.y() * scale),
                 static_cast<int>(size.width() * scale), static_cast<int>(size.height() * scale));
}

Win32Window::Win32Window() { ++g_liveWindows; }

Win32Window::~Win32Window()
{
    --g_liveWindows;
    // A derived class has already run its own closing in its destructor.
    content_.clear();
    open_ = false;
}

int Win32Window::liveWindowCount() { return g_liveWindows; }

bool Win32Window::openWindow(const QString& title, QPoint origin, QSize size)
{
    closeWindow();
    QScreen* screen = QGuiApplication::screenAt(origin);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    scale_ = screen ? screen->devicePixelRatio() : 1.0;
    setWindowTitle(title);
    initHostResources();
    setWindowIcon(QIcon(QStringLiteral(":/host/icon.svg")));
    // Logical units: the platform multiplies them by the monitor's scale.
    setGeometry(QRect(origin, size));
    if (layout() == nullptr) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        // The content never sizes the window: a screen taller or wider than the window scrolls
        // or cuts inside it, and the window can be made as small as a handheld's screen.
        box->setSizeConstraint(QLayout::SetNoConstraint);
    }
    setMinimumSize(kSmallestWindow);
    open_ = true;
    if (!onWindowCreated()) {
        closeWindow();
        return false;
    }
    return true;
}

void Win32Window::closeWindow()
{
    if (!open_)
        return;
    open_ = false;
    onWindowClosing();
    if (content_) {
        layout()->removeWidget(content_);
        content_->setParent(nullptr);
        content_.clear();
    }
    hide();
}

void Win32Window::setContentWindow(QWidget* content)
{
    content_ = content;
    content->setParent(this);
    layout()->addWidget(content);
    content->show();
    content->setFocus();
}

bool Win32Window::showNormalWindow()
{
    const bool wasVisible = isVisible();
    showNormal();
    return wasVisible;
}

void Win32Window::closeEvent(QCloseEvent* event)
{
    event->accept();
    closeWindow();
    if (quitWhenClosed_)
        QCoreApplication::exit(0);
}

void Win32Window::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && content_)
        content_->setFocus();
    QWidget::changeEvent(event);
}

}  // namespace tabrune::host
