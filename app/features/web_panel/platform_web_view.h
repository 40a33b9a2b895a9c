#pragma once
// The web view the web-panel pages are shown in: created, started, given a background, told to
// load an address, saying when a navigation completed, drawn inside the page and released with it.

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace tabrune::web_panel {

class PlatformWebView : public QObject {
    Q_OBJECT
public:
    ~PlatformWebView() override = default;

    // The widget that shows the page (owned by this view until it is placed in a layout).
    virtual QWidget* widget() = 0;
    // Starts the view; throws when it cannot start.
    virtual QCoro::Task<> initialise() = 0;
    virtual void setBackgroundColour(const QColor& colour) = 0;
    virtual void load(const QUrl& address) = 0;

Q_SIGNALS:
    // A navigation finished, whether the page loaded or showed its own error.
    void navigationCompleted();
};

// Makes the platform web view; the page gets one through this unless it is given another.
using PlatformWebViewMaker = std::function<std::unique_ptr<PlatformWebView>()>;

// The till's web view: Qt WebEngine.
std::unique_ptr<PlatformWebView> makeWebEngineView();

}  // namespace tabrune::web_panel
