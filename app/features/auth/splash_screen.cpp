/*
 * Paints the brand logo over the main colour and, once the clock's timer fires, swaps the whole
 * screen stack for the step that StartRouting picks from the session. The constructor queues the
 * brand copy and starts the timer; both callbacks hold a guarded pointer, so neither touches a
 * screen that is already destroyed.
 */
#include "features/auth/splash_screen.h"

#include "core/config/constant.h"
#include "core/navigation/route_names.h"
#include "core/session/session.h"
#include "features/auth/auth_widgets.h"
#include "features/auth/login_controller.h"
#include "features/auth/start_routing.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tabrune {

SplashScreen::SplashScreen(LoginController& controller, QWidget* parent) : QWidget(parent), controller_(&controller)
{
    setObjectName(routes::splash);
    auto* column = new QVBoxLayout(this);
    auto* logo = new BrandLogoView(true, this);
    logo->follow(controller_->brandLogo);
    column->addWidget(logo, 0, Qt::AlignCenter);

    // The brand values are copied after the first frame; the redirect does not wait for them.
    QPointer<SplashScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->controller_)
            self->controller_->getBrandImage();
    });
    timer_ = Clock::instance().startTimer(kRedirectMs, [self] {
        if (self)
            self->checkAndRedirectUser();
    });
}

SplashScreen::~SplashScreen() = default;  // the timer's handle cancels it

void SplashScreen::checkAndRedirectUser()
{
    // Dropping the handle also cancels a redirect still pending when this is called directly.
    timer_.reset();
    StartRouting::replaceStackWith(StartRouting::afterSplash(Session::instance()));
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppColor::mainColor());
    const QPixmap background = assets::pixmap(Constant::webp() + QStringLiteral("ic_splash_bg.webp"), size());
    if (!background.isNull()) {
        // Covering the widget can overshoot one side: a 100x100 picture on an 800x600 screen
        // becomes 800x800 and is drawn at y = -100.
        const QPixmap covering = background.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.setOpacity(0.8);
        p.drawPixmap((width() - covering.width()) / 2, (height() - covering.height()) / 2, covering);
    }
}

}  // namespace tabrune
