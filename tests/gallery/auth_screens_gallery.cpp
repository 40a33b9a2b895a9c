// Pictures of the sign-in screens: splash, brand code, login, device choice and the
// setup-code dialog with its messages. Phone-sized pictures show the phone layouts.
#include "gallery.h"

#include "core/di/container.h"
#include "core/session/session.h"
#include "features/auth/brand_code_screen.h"
#include "features/auth/device_screen.h"
#include "features/auth/login_controller.h"
#include "features/auth/login_screen.h"
#include "features/auth/auth_widgets.h"
#include "features/auth/setup_code.h"
#include "features/auth/splash_screen.h"
#include "shared/ui/button_builders.h"
#include "support/login_slot.h"

#include <QApplication>
#include <QLabel>

namespace tabrune::gallery {
namespace {

// Builds each sign-in picture from a renewed login controller and a screen pushed on the stage's
// navigator. The brand and till identifier go into the shared Session first and are then copied
// into the controller, so both hold the same values. In most pictures push() shows the screen and
// lets its events run before text, errors or lists are set on it. The setup-code pictures go
// through setupDialog() instead, which opens the dialog and hands back its body to be filled.
LoginController& freshController()
{
    // The screens copy the brand from the session and read this till's identifier there.
    Session::instance().brandName = QStringLiteral("Kelvor Kitchen");
    Session::instance().deviceId = QStringLiteral("gallery-till");
    Session::instance().isLoaded = true;  // calls end quietly without a sign-in
    test::logins().renew();
    LoginController& c = test::logins().current();
    c.brandName.set(Session::instance().brandName);
    c.deviceId.set(Session::instance().deviceId);
    return c;
}

// The route is named after the screen's object name. Events are run once before returning, so that
// work queued by the push is done before a picture changes the screen.
void push(Stage& s, QWidget* screen)
{
    s.navigator->push(screen, screen->objectName());
    QApplication::processEvents();
}

// The body is looked up by type among the route's children after the events have run. The pictures
// use the result directly, so they count on the dialog having exactly this kind of body.
SetupCodeBody* setupDialog(Stage& s)
{
    DialogRoute* route = SetupCode::openDialog(s.screen, &freshController());
    QApplication::processEvents();
    return route->findChild<SetupCodeBody*>();
}

QList<records::device::DeviceModel> sampleDevices()
{
    QList<records::device::DeviceModel> list;
    const char* labels[] = {"Front Counter", "Bar Till", "Terrace", "Kitchen Pass"};
    int n = 1;
    for (const char* label : labels) {
        records::device::DeviceModel d;
        // The counter is read before it goes up, so keys follow the order of the labels from k1:
        // "Terrace", the third label, gets k3.
        d.key = QStringLiteral("k%1").arg(n++);
        d.label = QString::fromLatin1(label);
        list.append(d);
    }
    return list;
}

}  // namespace

TABRUNE_GALLERY("auth-splash", [](Stage& s) {
    push(s, new SplashScreen(freshController()));
});

TABRUNE_GALLERY("auth-brand-code", [](Stage& s) {
    push(s, new BrandCodeScreen(freshController(), s.phone()));
});

TABRUNE_GALLERY("auth-brand-code-error", [](Stage& s) {
    auto* screen = new BrandCodeScreen(freshController(), s.phone());
    push(s, screen);
    // Clearing a field that is already empty changes nothing. One letter goes in first, so that
    // the clear is a real change of text.
    screen->codeField()->field()->setText(QStringLiteral("K"));
    screen->codeField()->field()->clear();
});

TABRUNE_GALLERY("auth-login", [](Stage& s) {
    auto* screen = new LoginScreen(freshController(), s.phone());
    push(s, screen);
    screen->userField()->field()->setText(QStringLiteral("manager@kelvor.test"));
    screen->passwordField()->field()->setText(QStringLiteral("secret"));
});

TABRUNE_GALLERY("auth-login-errors", [](Stage& s) {
    auto* screen = new LoginScreen(freshController(), s.phone());
    push(s, screen);
    // The checks are called directly with null strings, which Qt treats as empty, so no typing or
    // button press is needed.
    screen->validateEmail(QString());
    screen->validatePassword(QString());
});

TABRUNE_GALLERY("auth-device-choice", [](Stage& s) {
    LoginController& c = freshController();
    auto* screen = new DeviceScreen(c, s.phone());
    push(s, screen);
    // A second round of events after the one in push(): work queued by the first round runs before
    // the sample list is set, not after it.
    QApplication::processEvents();
    c.devices.set(sampleDevices());
    c.isDeviceListLoading.set(false);
});

TABRUNE_GALLERY("auth-device-choice-empty", [](Stage& s) {
    LoginController& c = freshController();
    auto* screen = new DeviceScreen(c, s.phone());
    push(s, screen);
    QApplication::processEvents();
    // An empty list with the loading flag off stands for a finished load that brought no devices.
    c.devices.set({});
    c.isDeviceListLoading.set(false);
});

TABRUNE_GALLERY("auth-setup-code", [](Stage& s) {
    SetupCodeBody* body = setupDialog(s);
    body->boxes()->field()->insert(QStringLiteral("ab12"));
});

TABRUNE_GALLERY("auth-setup-code-wrong", [](Stage& s) {
    SetupCodeBody* body = setupDialog(s);
    // Only the label's text is set. No code is submitted here, so the number of attempts is fixed
    // text and not a count.
    body->findChild<QLabel*>(QStringLiteral("setupCodeMessage"))->setText(QStringLiteral("Wrong Login Code. 2 attempts left."));
});

TABRUNE_GALLERY("auth-setup-code-blocked", [](Stage& s) {
    SetupCodeBody* body = setupDialog(s);
    // The blocked state is put together by hand: boxes off, button off, and the button's grey fill
    // set as a step of its own. The time in the message is fixed text, and no countdown is started
    // here.
    body->boxes()->setBoxesEnabled(false);
    body->connectButton()->setEnabled(false);
    body->connectButton()->setFill(QColor(0xBD, 0xBD, 0xBD));
    body->findChild<QLabel*>(QStringLiteral("setupCodeMessage"))
        ->setText(QStringLiteral("Too many wrong attempts. Try again in 09:58"));
});

}  // namespace tabrune::gallery
