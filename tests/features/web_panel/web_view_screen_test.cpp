/*
 * Tests the page that shows a web panel inside the till, from its address to its start and
 * shutdown. The address cases compare strings and start no view. The navigation test runs the
 * platform's own web view against a scripted HTTP server on loopback, while the shutdown test
 * passes in a fake view that stays suspended until a signal lets it go on. The address root is a
 * global that tests overwrite, so the fixture puts it back after each one.
 */
#include "core/network/app_url.h"
#include "features/web_panel/web_view_screen.h"
#include "support/async_helpers.h"
#include "support/scripted_http_server.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using namespace tabrune;
using namespace tabrune::web_panel;
using test::ScriptedHttpServer;
using test::ScriptedResponse;

class WebPanel : public ::testing::Test {
protected:
    // BASE1 is static and outlives the test, so its value is kept here before a test body points
    // it elsewhere.
    void SetUp() override { base_ = AppUrl::BASE1; }
    void TearDown() override { AppUrl::BASE1 = base_; }
    QString base_;
};

// False both when the cover is missing and when it is hidden. isVisibleTo asks whether the cover
// would show if the page did, so the answer doesn't depend on the page being on screen.
bool coverShown(const WebViewScreenWindows& page)
{
    const auto* cover = page.findChild<QWidget*>(QStringLiteral("web-view-cover"));
    return cover && cover->isVisibleTo(&page);
}

TEST_F(WebPanel, ThePagesAddressCarriesTheTokenAsAQueryValueAndAnEmptyTitleIsTheOnlineOrders)
{
    AppUrl::BASE1 = QStringLiteral("https://panel.example");
    struct Case {
        QString token;
        // A space is sent as a plus, so a real plus has to become %2B or the two could not be told
        // apart. The é takes two escapes because its UTF-8 form is two bytes, C3 and A9.
        QString encoded;
    } cases[] = {
        {QStringLiteral("abc123"), QStringLiteral("abc123")},
        {QStringLiteral("a+b/c=d"), QStringLiteral("a%2Bb%2Fc%3Dd")},
        {QStringLiteral("with space"), QStringLiteral("with+space")},
        {QStringLiteral("é&x"), QStringLiteral("%C3%A9%26x")},
    };
    for (const Case& c : cases) {
        const WebViewScreen online(QString(), c.token);
        EXPECT_EQ(online.targetUrl(), QStringLiteral("https://panel.example/live-order-list?auth=") + c.encoded +
                                          QStringLiteral("&orderType=All"));
    }
    // Built after BASE1 is set above, because the expected address carries that host.
    const QString inventory = AppUrl::posInventory(QStringLiteral("t+1"), QStringLiteral("emp 7"));
    EXPECT_EQ(WebViewScreen(QStringLiteral("Inventory"), QStringLiteral("t+1"), inventory).targetUrl(),
              QStringLiteral("https://panel.example/pos-inventory?auth=t%2B1&employee=emp+7"));
}

// The till's own web view against a page served on loopback.
TEST_F(WebPanel, TheFirstCompletedNavigationTakesTheCoverAwayAndASecondDoesNotBringItBack)
{
    ScriptedHttpServer panel;
    // The script moves on by itself after 50 ms, which gives a second navigation without the test
    // touching the page.
    panel.on("GET", "/live-order-list",
             ScriptedResponse::text(200, "<html><body>Orders<script>setTimeout(function(){location.href='/second';},50);</script>"
                                         "</body></html>",
                                    "text/html"));
    panel.on("GET", "/second", ScriptedResponse::text(200, "<html><body>Second</body></html>", "text/html"));
    panel.setFallback(ScriptedResponse::text(404, ""));
    AppUrl::BASE1 = panel.baseUrl();

    std::unique_ptr<WebViewScreenWindows> page(WebViewScreen(QString(), QStringLiteral("a+b/c=d e")).build());
    page->resize(800, 600);
    page->show();
    EXPECT_EQ(page->title(), QStringLiteral("Online Order"));
    ASSERT_TRUE(test::waitUntil([&] { return page->loaded(); }, 30000));
    EXPECT_TRUE(page->initialised());
    EXPECT_FALSE(coverShown(*page));
    const auto first = panel.requestsTo("GET", "/live-order-list");
    // Stops the test here on a wrong count, since front() on an empty list is undefined.
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.front().target, QByteArray("/live-order-list?auth=a%2Bb%2Fc%3Dd+e&orderType=All"));

    ASSERT_TRUE(test::waitUntil([&] { return panel.count("GET", "/second") == 1; }, 30000));
    // The count above tells that the request arrived, not that the page finished. A condition that
    // stays false keeps waitUntil going for its full 300 ms, so its result is ignored.
    test::waitUntil([] { return false; }, 300);  // the second page completes meanwhile
    EXPECT_TRUE(page->loaded());
    EXPECT_FALSE(coverShown(*page));
}

// A stand-in of the platform's view whose start waits until the test lets it go on.
class HeldView final : public PlatformWebView {
    Q_OBJECT
public:
    explicit HeldView(int* loads, bool fails = false) : loads_(loads), fails_(fails) {}
    QWidget* widget() override
    {
        if (!widget_)
            widget_ = new QLabel(QStringLiteral("page"));
        return widget_;
    }
    QCoro::Task<> initialise() override
    {
        // Suspends until released() is emitted, so a test that doesn't emit it holds the page in
        // its starting state.
        co_await qCoro(this, &HeldView::released);
        // Thrown after the wait, so the failure reaches whoever awaits the start and not the
        // caller that began it.
        if (fails_)
            throw std::runtime_error("no graphics");
    }
    void setBackgroundColour(const QColor&) override {}
    // Counts in the caller's variable, which can still be read after the view is gone.
    void load(const QUrl&) override { ++*loads_; }
    void complete() { Q_EMIT navigationCompleted(); }

Q_SIGNALS:
    void released();

private:
    int* loads_;
    bool fails_;
    // Clears itself if the widget is destroyed elsewhere, for example by a parent widget.
    QPointer<QWidget> widget_;
};

TEST_F(WebPanel, ClosingThePageBeforeItsViewStartedLeavesNothingRunningAndAFailedStartKeepsTheProgress)
{
    int loads = 0;
    QPointer<HeldView> held;
    auto maker = [&]() -> std::unique_ptr<PlatformWebView> {
        auto view = std::make_unique<HeldView>(&loads);
        held = view.get();
        return view;
    };
    auto* page = new WebViewScreenWindows(QStringLiteral("Inventory"), QStringLiteral("http://127.0.0.1:9/x"), maker);
    EXPECT_FALSE(page->initialised());
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("web-view-starting")), nullptr);
    // Deleted while initialise() is still suspended, as released() was not emitted for this view.
    delete page;
    EXPECT_TRUE(held.isNull());  // the view went with the page
    EXPECT_EQ(loads, 0);

    QPointer<HeldView> failing;
    WebViewScreenWindows broken(QStringLiteral("Customer Request"), QStringLiteral("http://127.0.0.1:9/y"),
                                [&]() -> std::unique_ptr<PlatformWebView> {
                                    // Shares the counter with the first half, so the zero checked
                                    // below covers both pages.
                                    auto view = std::make_unique<HeldView>(&loads, true);
                                    failing = view.get();
                                    return view;
                                });
    Q_EMIT failing->released();
    EXPECT_FALSE(broken.initialised());
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(broken.findChild<QWidget*>(QStringLiteral("web-view-starting"))->isVisibleTo(&broken));
}

}  // namespace

#include "web_view_screen_test.moc"
