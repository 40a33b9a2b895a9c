/*
 * Shows the page with the round sync button and registers the routes that open it or the sync
 * screen. SyncHubPage builds the layout and resizes the button and caption with the window;
 * SyncPage and SyncMobilePage differ only in their object name. A tap runs from the button's
 * callback to startFullSync, which pushes a SyncScreen. The same services are handed from the
 * route factories through the page to that screen.
 */
#include "features/store_data_sync/sync_page.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/store_data_sync/sync_screen.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/top_bars.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tabrune {

namespace {

// The round button: a filled circle in the main colour holding a white circle with the
// up-arrow picture.
class SyncButton : public QWidget {
public:
    explicit SyncButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("syncDeviceButton"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shorter side is the diameter, so the circle fits even if the widget is not square.
        const qreal outer = std::min(width(), height());
        const QPointF centre(width() / 2.0, height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColor::mainColor());
        p.drawEllipse(centre, outer / 2, outer / 2);
        const qreal inner = outer * 0.6;
        p.setBrush(QColor(0, 0, 0, 40));  // a soft shadow under the white circle
        // Painted before the white circle, which covers all but a rim that is wider below because
        // of the offset of 3.
        p.drawEllipse(centre + QPointF(0, 3), inner / 2 + 2, inner / 2 + 2);
        p.setBrush(Qt::white);
        p.drawEllipse(centre, inner / 2, inner / 2);
        // The picture scales with the button: a side of 144 gives an inner circle of 86.4 and an
        // arrow of 47 pixels.
        const int arrow = static_cast<int>(inner * 0.55);
        const QPixmap picture = assets::tinted(assets::icon("arrow_up"), QSize(arrow, arrow), AppColor::mainColor());
        p.drawPixmap(QPointF(centre.x() - arrow / 2.0, centre.y() - arrow / 2.0), picture);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the button does nothing, so a press can be called off by dragging
        // away.
        if (rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

}  // namespace

SyncHubPage::SyncHubPage(const QString& objectName, SyncServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Utils::appBarWitSideBarNavigation(
        [this] {
            if (services_.openDrawer)
                services_.openDrawer(this);
        },
        QStringLiteral("Sync Device")));
    column->addStretch(1);
    // The callback captures the page, which is also the button's parent, so the button does not
    // outlive it.
    button_ = new SyncButton([this] { startFullSync(); }, this);
    column->addWidget(button_, 0, Qt::AlignHCenter);
    auto* caption = new QLabel(QStringLiteral("Sync Device"), this);
    caption->setObjectName(QStringLiteral("syncDeviceCaption"));
    caption->setAlignment(Qt::AlignCenter);
    column->addSpacing(8);
    column->addWidget(caption);
    column->addStretch(1);
    // Gives the button and caption a size before the first resize event arrives.
    layOut();
}

void SyncHubPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void SyncHubPage::layOut()
{
    // An empty size would shrink everything to the minimum, so a 1280 by 720 screen is assumed
    // instead.
    const QSize screen = size().isEmpty() ? QSize(1280, 720) : size();
    // A fifth of the shorter side: 1280 by 720 gives 144. Below 480 the minimum of 96 applies.
    const int side = std::max(96, std::min(screen.width(), screen.height()) * 20 / 100);
    button_->setFixedSize(side, side);
    // Found by the object name set in the constructor; if the two names differ, the caption keeps
    // its default font.
    if (auto* caption = findChild<QLabel*>(QStringLiteral("syncDeviceCaption"))) {
        QFont f = caption->font();
        f.setBold(true);
        f.setPixelSize(std::max(20, screen.height() * 4 / 100));
        caption->setFont(f);
    }
}

void SyncHubPage::startFullSync()
{
    // Without a navigator the tap has no effect. The services are passed without a move, so the
    // next tap can use them again.
    if (Navigator* nav = Navigator::instance())
        nav->push(new SyncScreen(SyncScreenMode{}, services_), QStringLiteral("SyncScreen"));
}

SyncPage::SyncPage(SyncServices services, QWidget* parent)
    : SyncHubPage(QStringLiteral("SyncPage"), std::move(services), parent)
{
}

SyncMobilePage::SyncMobilePage(SyncServices services, QWidget* parent)
    : SyncHubPage(QStringLiteral("SyncMobilePage"), std::move(services), parent)
{
}

void registerSyncRoutes(SyncServices services)
{
    // Each factory captures its own copy of the services, because the parameter is gone by the
    // time a route is opened.
    RouteRegistry::setFactory(QStringLiteral("SyncPage"), [services] { return new SyncPage(services); });
    RouteRegistry::setFactory(QStringLiteral("SyncMobilePage"), [services] { return new SyncMobilePage(services); });
    // Opens the same default mode as the button on the page; isFirstSync is set only by the
    // syncAfterBinding route.
    RouteRegistry::setFactory(routes::firstSync, [services] { return new SyncScreen(SyncScreenMode{}, services); });
    RouteRegistry::setFactory(SyncScreen::kThenCashUpRoute,
                              [services] { return new SyncScreen(SyncScreenMode{.isUpSyncOnly = true}, services); });
    RouteRegistry::setFactory(routes::syncAfterBinding,
                              [services] { return new SyncScreen(SyncScreenMode{.isFirstSync = true}, services); });
    RouteRegistry::setFactory(routes::menuSync,
                              [services] { return new SyncScreen(SyncScreenMode{.isMenuSync = true}, services); });
}

}  // namespace tabrune
