#pragma once
// The web-panel pages shown inside the till: the live order list, the inventory and the customer
// requests. `WebViewScreen` forms the page's title and address (the panel takes the till's
// credentials from the address: the API token and, for two pages, the employee's id, each
// encoded as a query value); `WebViewScreenWindows` hosts the web view with its loading states.

#include "features/web_panel/platform_web_view.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace tabrune::web_panel {

class WebViewScreenWindows;

class WebViewScreen {
public:
    WebViewScreen(QString title, QString authToken, std::optional<QString> url = std::nullopt)
        : title_(std::move(title)), authToken_(std::move(authToken)), url_(std::move(url))
    {
    }

    // The page: the title ("Online Order" when empty) and the address of targetUrl().
    WebViewScreenWindows* build(PlatformWebViewMaker makeView = &makeWebEngineView) const;
    // The given address, else the live order list of the token.
    QString targetUrl() const;

private:
    QString title_;
    QString authToken_;
    std::optional<QString> url_;
};

class WebViewScreenWindows : public QWidget {
    Q_OBJECT
public:
    WebViewScreenWindows(QString title, QString url, PlatformWebViewMaker makeView = &makeWebEngineView, QWidget* parent = nullptr);
    ~WebViewScreenWindows() override;

    QString title() const { return title_; }
    QString url() const { return url_; }
    bool initialised() const { return initialised_; }
    bool loaded() const { return loaded_; }

private:
    QCoro::Task<> initWebView();
    void redraw();

    QString title_;
    QString url_;
    std::unique_ptr<PlatformWebView> view_;
    bool initialised_ = false;
    bool loaded_ = false;
    QStackedLayout* body_ = nullptr;
    QWidget* starting_ = nullptr;
    QWidget* page_ = nullptr;
    QWidget* cover_ = nullptr;
};

}  // namespace tabrune::web_panel
