/*
 * Shows a web panel page in the till, behind a progress indicator until there is something to see.
 * The screen object settles title and address and builds the widget, whose constructor lays out
 * both states and then starts the view. From there two flags, one for the started view and one for
 * the first completed navigation, decide through one redraw step what is visible.
 */
#include "features/web_panel/web_view_screen.h"

#include "core/network/app_url.h"
#include "shared/ui/app_color.h"
#include "shared/ui/top_bars.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

namespace tabrune::web_panel {

namespace {

QProgressBar* busyIndicator()
{
    auto* busy = new QProgressBar;
    // An equal minimum and maximum of 0 puts Qt's bar in its busy state, which moves without a
    // known progress.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(160, 8);
    busy->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #EEEEEE; border-radius: 4px; }"
                                       "QProgressBar::chunk { background: %1; border-radius: 4px; }")
                            .arg(AppColor::mainColor().name()));
    return busy;
}

}  // namespace

QString WebViewScreen::targetUrl() const
{
    // An address given to the screen wins and is used unchanged, without the token being added.
    if (url_)
        return *url_;
    // The token is encoded because a raw "&" in it would end the auth parameter early.
    return AppUrl::BASE1 + QStringLiteral("/live-order-list?auth=") + AppUrl::encodeQueryValue(authToken_) +
           QStringLiteral("&orderType=All");
}

WebViewScreenWindows* WebViewScreen::build(PlatformWebViewMaker makeView) const
{
    return new WebViewScreenWindows(title_.isEmpty() ? QStringLiteral("Online Order") : title_, targetUrl(), std::move(makeView));
}

WebViewScreenWindows::WebViewScreenWindows(QString title, QString url, PlatformWebViewMaker makeView, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), url_(std::move(url)), view_(makeView())
{
    setObjectName(QStringLiteral("web-view-screen"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Utils::customAppBarSubWidget(title_));

    auto* holder = new QWidget;
    body_ = new QStackedLayout(holder);
    // Before the view started: a progress indicator alone.
    starting_ = new QWidget;
    starting_->setObjectName(QStringLiteral("web-view-starting"));
    auto* startingColumn = new QVBoxLayout(starting_);
    startingColumn->addStretch(1);
    startingColumn->addWidget(busyIndicator(), 0, Qt::AlignHCenter);
    startingColumn->addStretch(1);
    body_->addWidget(starting_);

    // Once started: the view, under a white cover until its first page completed.
    page_ = new QWidget;
    auto* layers = new QStackedLayout(page_);
    // Both layers stay visible in this mode, so the view can load beneath the cover; the default
    // mode would hide one of them.
    layers->setStackingMode(QStackedLayout::StackAll);
    cover_ = new QWidget;
    cover_->setObjectName(QStringLiteral("web-view-cover"));
    cover_->setAutoFillBackground(true);
    cover_->setPalette(palette);
    auto* coverColumn = new QVBoxLayout(cover_);
    coverColumn->addStretch(1);
    coverColumn->addWidget(busyIndicator(), 0, Qt::AlignHCenter);
    coverColumn->addSpacing(16);
    auto* loading = new QLabel(QStringLiteral("Loading..."));
    loading->setObjectName(QStringLiteral("web-view-loading"));
    loading->setStyleSheet(QStringLiteral("color: grey; font-size: 16px;"));
    coverColumn->addWidget(loading, 0, Qt::AlignHCenter);
    coverColumn->addStretch(1);
    layers->addWidget(cover_);
    if (view_)
        layers->addWidget(view_->widget());
    cover_->raise();
    body_->addWidget(page_);
    column->addWidget(holder, 1);

    // The start comes last because it runs inside this constructor up to its first suspension and
    // may already redraw, which needs both pages and the cover. Nobody awaits its task.
    redraw();
    initWebView();
}

WebViewScreenWindows::~WebViewScreenWindows()
{
    // The view's signals end with it; the widget it made belongs to this page's layout.
    if (view_)
        view_->disconnect(this);
    // Released while the page's child widgets still exist: the engine view deletes its widget only
    // when that has no parent, so a placed one is left to the page.
    view_.reset();
}

QCoro::Task<> WebViewScreenWindows::initWebView()
{
    // The page may be closed while the view is starting. The guard then turns null, and the
    // coroutine ends before it touches a member.
    QPointer<WebViewScreenWindows> self(this);
    try {
        if (!view_)
            throw std::runtime_error("no web view");
        auto starting = view_->initialise();
        co_await std::move(starting);
        if (!self)
            co_return;
        view_->setBackgroundColour(Qt::white);
        // Connected before the load so that an early completion is not missed. A page that failed
        // to load lifts the cover too, since the signal does not tell the two apart.
        connect(view_.get(), &PlatformWebView::navigationCompleted, this, [this] {
            if (loaded_)
                return;  // later navigations inside the panel show no cover
            loaded_ = true;
            redraw();
        });
        view_->load(QUrl(url_));
        if (!self)
            co_return;
        initialised_ = true;
        redraw();
    } catch (const std::exception& e) {
        // The page keeps its progress indicator; the back button still closes it.
        qDebug().noquote().nospace() << "Windows WebView init failed: " << e.what();
    }
}

void WebViewScreenWindows::redraw()
{
    // The flags may be set in either order. If the navigation completes during the load call, the
    // starting page stays until the view counts as started, and the page then appears without its
    // cover.
    body_->setCurrentWidget(initialised_ ? page_ : starting_);
    cover_->setVisible(!loaded_);
    if (!loaded_)
        cover_->raise();
}

}  // namespace tabrune::web_panel
