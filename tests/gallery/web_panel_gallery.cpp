// The web-panel page while its first page loads (the cover with "Loading...") and before its view
// started (the progress alone). The view is a stand-in: the gallery shows the till's own parts.
#include "features/web_panel/web_view_screen.h"
#include "gallery.h"

#include <QLabel>

namespace tabrune::gallery {
namespace {

class StillLoadingView final : public web_panel::PlatformWebView {
public:
    explicit StillLoadingView(bool starts) : starts_(starts) {}
    QWidget* widget() override { return new QLabel; }
    QCoro::Task<> initialise() override
    {
        if (!starts_)
            throw std::runtime_error("not started");
        co_return;
    }
    void setBackgroundColour(const QColor&) override {}
    void load(const QUrl&) override {}

private:
    bool starts_;
};

void pushPage(Stage& s, const QString& title, bool starts)
{
    auto* page = new web_panel::WebViewScreenWindows(title, QStringLiteral("http://127.0.0.1:9/live-order-list"),
                                                     [starts] { return std::make_unique<StillLoadingView>(starts); });
    s.navigator->push(page, QStringLiteral("WebViewScreen"));
}

TABRUNE_GALLERY("web-panel-loading", [](Stage& s) { pushPage(s, QStringLiteral("Online Order"), true); });
TABRUNE_GALLERY("web-panel-starting", [](Stage& s) { pushPage(s, QStringLiteral("Customer Request"), false); });

}  // namespace
}  // namespace tabrune::gallery
