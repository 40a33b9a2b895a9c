// The only file of the module that uses Qt WebEngine: the engine is linked for it alone.
#include "features/web_panel/platform_web_view.h"

#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineWidgets/QWebEngineView>

#include <QPointer>

#include <unistd.h>

namespace tabrune::web_panel {

namespace {

class WebEngineView final : public PlatformWebView {
public:
    WebEngineView()
    {
        // Chromium refuses to start as root unless its sandbox is off; a till run as root (a
        // kiosk account) shows only its own restaurant's panel.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    ~WebEngineView() override
    {
        if (view_ && !view_->parent())
            delete view_;
    }

    QWidget* widget() override
    {
        if (!view_)
            view_ = new QWebEngineView;
        return view_;
    }

    QCoro::Task<> initialise() override
    {
        auto* view = static_cast<QWebEngineView*>(widget());
        connect(view, &QWebEngineView::loadFinished, this, [this](bool) { Q_EMIT navigationCompleted(); });
        co_return;
    }

    void setBackgroundColour(const QColor& colour) override
    {
        if (view_ && view_->page())
            view_->page()->setBackgroundColor(colour);
    }

    void load(const QUrl& address) override
    {
        if (view_)
            view_->load(address);
    }

private:
    QPointer<QWebEngineView> view_;
};

}  // namespace

std::unique_ptr<PlatformWebView> makeWebEngineView() { return std::make_unique<WebEngineView>(); }

}  // namespace tabrune::web_panel
