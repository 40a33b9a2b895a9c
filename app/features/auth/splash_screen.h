#pragma once
// The splash screen: the brand logo on the main colour for two seconds, then the step of the
// set-up the till has reached (login, device choice, employee sign-in or data sync), in place
// of every screen. Leaving it earlier cancels the redirect.

#include "core/time/clock.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace tabrune {

class LoginController;

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(LoginController& controller, QWidget* parent = nullptr);
    ~SplashScreen() override;

    static constexpr qint64 kRedirectMs = 2000;

    // The routing decision, run when the timer fires.
    void checkAndRedirectUser();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The sign-in controller the route handed over (gone after a lock-out logout).
    QPointer<LoginController> controller_;
    std::unique_ptr<ClockTimer> timer_;
};

}  // namespace tabrune
