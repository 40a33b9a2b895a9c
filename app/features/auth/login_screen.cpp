/*
 * Builds the sign-in page in two layouts, phone and till, and runs the two long operations that
 * start from it: signing in and changing the brand. Both are coroutines that may outlive the
 * widget, so they hold guarded pointers and copy what they still need before waiting. A successful
 * sign-in writes the result into the shared Session and then replaces the navigation stack. A
 * brand change clears the brand in the Session, resets the app's data and goes back to the
 * brand-code route. The card sits in a scrolling page, while the swap button, its spinner and the
 * till's top line picture float above it and are placed by resizeEvent.
 */
#include "features/auth/login_screen.h"

#include "core/errors/app_errors.h"
#include "core/navigation/route_names.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/reset/app_reset_service.h"
#include "domain/entities/device/user_model.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/auth_widgets.h"
#include "features/auth/login_controller.h"
#include "features/auth/setup_code.h"
#include "features/auth/start_routing.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune {

using Json = nlohmann::ordered_json;

namespace {
// The decorative line pictures' width: the phone's are narrower.
constexpr int kTillLineWidth = 320;
// Both widths are handed to the line pictures as fixed numbers; they do not follow the window
// size.
constexpr int kPhoneLineWidth = 180;
}  // namespace

LoginScreen::LoginScreen(LoginController& controller, bool phone, std::function<void()> exitApplication, QWidget* parent)
    : QWidget(parent), phone_(phone), exitApplication_(std::move(exitApplication)), controller_(&controller)
{
    // The object name is the route name, and SetupCode::leavePairedOnLogin compares the top
    // screen's object name with routes::login to see whether the till's login is already open.
    setObjectName(phone ? routes::loginMobile : routes::login);
    paintWhite(this);
    // The screen itself must be able to hold the keyboard focus, or keyPressEvent would see Escape
    // only when a focused child passes it on.
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: #F4F6F9; }"));
    left_ = scroll;
    // The decorative lines: bottom-left behind the card; top-right too where the page is the
    // whole screen (phone), else over the side picture (below).
    auto* page = phone_ ? new LinedPage({LineCorner::topRight, LineCorner::bottomLeft}, kPhoneLineWidth)
                        : new LinedPage({LineCorner::bottomLeft}, kTillLineWidth);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(16, 64, 16, 24);
    scroll->setWidget(page);
    row->addWidget(scroll, 1);
    // Only the till layout has a right half. On the phone lineTop_ stays null, which is why
    // resizeEvent tests it.
    if (!phone_) {
        row->addWidget(sidePicture(this), 1);
        lineTop_ = lineOverlay(LineCorner::topRight, kTillLineWidth, this);
    }

    card_ = authCard(page);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(10);
    auto* logo = new BrandLogoView(false, card_);
    logo->follow(controller_->brandLogo);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    welcome_ = new QLabel(card_);
    welcome_->setObjectName(QStringLiteral("welcomeTitle"));
    welcome_->setAlignment(Qt::AlignCenter);
    welcome_->setWordWrap(true);
    welcome_->setTextFormat(Qt::RichText);
    welcome_->setStyleSheet(QStringLiteral("color: #212121; font-size: 26px; font-weight: bold; background: transparent;"));
    // The label shows rich text, so the brand name is escaped before it goes in: a name such as
    // "A<B" appears as typed instead of being read as a tag. A name that is empty or only spaces
    // gives the plain "Welcome".
    auto showBrand = [this](const QString& name) {
        if (name.trimmed().isEmpty())
            welcome_->setText(QStringLiteral("Welcome"));
        else
            welcome_->setText(QStringLiteral("Welcome to <span style=\"color:%1\">%2</span>")
                                  .arg(AppColor::mainColor().name(), name.toHtmlEscaped()));
    };
    // The current name is shown at once; the listener then repeats the same formatting for later
    // changes.
    showBrand(controller_->brandName.get());
    controller_->brandName.listen(this, showBrand);
    auto* subtitle = new QLabel(QStringLiteral("Login to continue"), card_);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color: #616161; font-size: 17px; background: transparent;"));
    column->addWidget(welcome_);
    column->addWidget(subtitle);
    column->addSpacing(6);

    user_ = new LabelledField(QStringLiteral("Email"), QStringLiteral("manager@restaurant.com"), card_);
    user_->field()->setObjectName(QStringLiteral("userNameField"));
    password_ = new LabelledField(QStringLiteral("Password"), QStringLiteral("******"), card_);
    QLineEdit* pass = password_->field();
    pass->setObjectName(QStringLiteral("passwordField"));
    pass->setEchoMode(QLineEdit::Password);
    auto* eye = pass->addAction(QIcon(assets::tinted(authAssets::eye, QSize(48, 48), QColor(0x61, 0x61, 0x61))),
                                QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("passwordEye"));
    // The toggle runs first, so hidden_ already has its new value when the icon is chosen: the
    // first click makes hidden_ false and shows eyeOff.
    connect(eye, &QAction::triggered, this, [this, eye] {
        togglePasswordHidden();
        eye->setIcon(QIcon(assets::tinted(hidden_ ? authAssets::eye : authAssets::eyeOff, QSize(48, 48),
                                          QColor(0x61, 0x61, 0x61))));
    });
    // textEdited fires for the user's typing but not for setText, so the trimming in callLogin
    // does not start these checks by itself.
    connect(user_->field(), &QLineEdit::textEdited, this, [this](const QString& t) { validateEmail(t); });
    connect(pass, &QLineEdit::textEdited, this, [this](const QString& t) { validatePassword(t); });
    connect(user_->field(), &QLineEdit::returnPressed, pass, qOverload<>(&QWidget::setFocus));
    // The callbacks below take this guarded pointer and test it before each call, so one that runs
    // after the screen is destroyed does nothing.
    QPointer<LoginScreen> self(this);
    connect(pass, &QLineEdit::returnPressed, this, [self] {
        if (self)
            self->callLogin();
    });
    column->addWidget(user_);
    column->addWidget(password_);

    DoneButtonOptions options;
    options.upperShow = true;
    options.height = 52;
    auto* login = Utils::doneButton(
        AppColor::mainColor(),
        [self] {
            if (self)
                self->callLogin();
        },
        QStringLiteral("Login"), 0, options);
    login->setObjectName(QStringLiteral("loginButton"));
    column->addSpacing(4);
    column->addWidget(login);
    // Pairing by setup code is offered in the till layout only; callLogin therefore resets the
    // attempt counter only there.
    if (!phone_) {
        column->addWidget(SetupCode::orDivider(4));
        column->addWidget(SetupCode::button(this, 60, controller_.data()));
    }
    pageLayout->addStretch(1);
    pageLayout->addWidget(card_, 0, Qt::AlignHCenter);
    pageLayout->addStretch(1);

    const int iconSize = phone_ ? 35 : 50;
    // Parented to the screen and put in no layout, so the button stays in the corner while the
    // page scrolls. Its position comes from resizeEvent alone.
    swap_ = iconButton(authAssets::swapBrand, iconSize, AppColor::mainColor(),
                       [self] {
                           if (self)
                               self->callBrand();
                       },
                       this);
    swap_->setObjectName(QStringLiteral("changeBrand"));
    swap_->setToolTip(QStringLiteral("Change brand"));
    // Has the same size as the swap icon and takes its place while the phone layout changes the
    // brand.
    swapBusy_ = new BusySpinner(AppColor::mainColor(), 3, this);
    swapBusy_->setFixedSize(iconSize, iconSize);
    swapBusy_->hide();

    // Waits for the event loop, so the pictures are requested after construction has finished.
    // Screen and controller are both tested, as either may be gone by then.
    QTimer::singleShot(0, this, [self] {
        if (self && self->controller_)
            self->controller_->getBrandImage();
    });
}

// Sizes the card and places the floating widgets by hand, as no layout manages them. Each is
// raised after its move so that the page or side picture does not cover it; the swap button is
// raised after the line picture and ends up above it.
void LoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int available = phone_ ? width() : width() / 2;
    const int wanted = phone_ ? static_cast<int>(width() * 0.9) : static_cast<int>(width() * 0.4);
    // The card takes 40% of the till's width or 90% of the phone's, leaves 32 pixels of its area
    // free, and is at least 300 wide. A till of 1280 gives min(640 - 32, 512) = 512. A phone of
    // 320 gives 288, which is raised to 300.
    card_->setFixedWidth(std::max(300, std::min(available - 32, wanted)));
    // Both margins follow the height, the right one too: at a height of 800 the button sits 32
    // pixels from the top and 24 from the right edge.
    const int top = static_cast<int>(height() * 0.04);
    const int right = static_cast<int>(height() * 0.03);
    if (lineTop_) {
        lineTop_->move(width() - lineTop_->width(), 0);
        lineTop_->raise();
    }
    swap_->move(width() - right - swap_->width(), top);
    swap_->raise();
    swapBusy_->move(swap_->x() + (swap_->width() - swapBusy_->width()) / 2, swap_->y() + (swap_->height() - swapBusy_->height()) / 2);
    swapBusy_->raise();
}

// Escape and the Back key are consumed in both layouts, even on the phone, where backRequested
// does nothing. Other keys go on to QWidget.
void LoginScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        backRequested();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoginScreen::backRequested()
{
    if (phone_)
        return;
    const qint64 now = Clock::instance().nowMs();
    // The window is strictly shorter than 2000 ms. After a first press at 10000, one at 11500
    // exits, while one at 12000 counts as a new first press: it shows the hint again and restarts
    // the window.
    if (lastBackMs_ && now - *lastBackMs_ < 2000) {
        if (exitApplication_)
            exitApplication_();
        return;
    }
    lastBackMs_ = now;
    Utils::showToast(QStringLiteral("Press back again to exit"));
}

void LoginScreen::togglePasswordHidden()
{
    hidden_ = !hidden_;
    password_->field()->setEchoMode(hidden_ ? QLineEdit::Password : QLineEdit::Normal);
}

// Names the layout in error reports, so that a failed sign-in can be traced to the phone or the
// till page.
QString LoginScreen::source() const { return phone_ ? QStringLiteral("LoginScreenMobile") : QStringLiteral("LoginScreen"); }

// Refuses only an empty text; the form of the address is not examined. An empty error text takes
// an earlier message away.
bool LoginScreen::validateEmail(const QString& text)
{
    user_->setError(text.isEmpty() ? QStringLiteral("Please enter a valid Email") : QString());
    return !text.isEmpty();
}

bool LoginScreen::validatePassword(const QString& text)
{
    password_->setError(text.isEmpty() ? QStringLiteral("Please enter a valid Password") : QString());
    return !text.isEmpty();
}

// Stops the sign-in only when both fields are empty, with one message for the whole form. If just
// one is empty this returns true, and callLogin's field checks then mark that field.
bool LoginScreen::loginValidation()
{
    Utils::hideCurrentSnackBar(this);
    if (user_->field()->text().isEmpty() && password_->field()->text().isEmpty()) {
        Utils::showSnackBar(this, QStringLiteral("Please Enter Correct Detail"), SnackBarOptions{AppColor::mainColor(), 1000});
        return false;
    }
    return true;
}

// Checks the connection, then the form, then signs in and stores the answer. Each early exit
// leaves the Session as it was, because the first write comes only after the login has succeeded.
QCoro::Task<> LoginScreen::callLogin()
{
    QPointer<LoginScreen> self(this);
    // Copied out of the member because the controller is needed after the last wait, when the
    // screen and its members may no longer exist.
    QPointer<LoginController> controller(controller_);
    // Both fields lose their surrounding spaces, the password too, as the back office's
    // accounts were always signed in to.
    user_->field()->setText(user_->field()->text().trimmed());
    password_->field()->setText(password_->field()->text().trimmed());
    const bool reachable = co_await NetworkGate::checkDirect();
    // The screen can be destroyed during the check, so this test must come before the next use of
    // a field.
    if (!self)
        co_return;
    if (!phone_)
        password_->field()->clearFocus();
    if (!reachable) {
        Utils::showToast(QStringLiteral("Internet connection is not available"));
        co_return;
    }
    if (!loginValidation())
        co_return;
    const QString userName = user_->field()->text();
    const QString password = password_->field()->text();
    // Both checks run before the results are combined, so each field shows or clears its own
    // error; a short-circuited test would leave the second field's message stale.
    const bool userOk = validateEmail(userName);
    const bool passwordOk = validatePassword(password);
    if (!userOk || !passwordOk)
        co_return;

    // The tag and the layout flag are taken while the screen is known to exist. After the login
    // request returns, the code uses locals, the guarded controller and the Session, and no
    // member, so a finished sign-in is stored even if the screen has closed.
    const QString tag = source() + QStringLiteral(".login");
    const bool phone = phone_;
    try {
        records::device::UserModel user;
        user.username = userName;
        user.password = password;
        auto call = AuthApiService::login(user.sendLoginRequestModel(), this, Session::instance().brandUuid);
        const records::device::Login login = co_await std::move(call);
        if (!login.succeeded()) {
            Utils::showToast(QStringLiteral("Invalid login credentials"));
            co_return;
        }
        Session& s = Session::instance();
        co_await s.setLoggedIn(true);
        // Signing in by password also forgives earlier wrong setup codes and lifts a running
        // block.
        if (!phone)
            co_await SetupCodeAttempts::reset();
        co_await s.setIsAbleToLogout(true);
        co_await s.setAuthToken(*login.secretKey);
        co_await s.setRefreshToken(login.refreshToken.value_or(QString()));
        co_await s.setUsername(userName);
        // Absent names are written as JSON null rather than left out, so the stored record has the
        // same three keys each time. LoginCodeService::saveLogin writes the same shape, and the
        // two should stay alike.
        Json record = Json::object();
        record["firstName"] = login.firstName ? Json(login.firstName->toStdString()) : Json();
        record["lastName"] = login.lastName ? Json(login.lastName->toStdString()) : Json();
        record["userType"] = login.userType ? Json(login.userType->toStdString()) : Json();
        co_await s.setUserData(QString::fromStdString(record.dump()));
        const QString deviceId = co_await AuthApiService::getDeviceId();
        if (controller)
            controller->deviceId.set(deviceId);
        StartRouting::replaceStackWith(phone ? routes::deviceChoiceMobile : routes::deviceChoice);
    } catch (const std::exception& e) {
        AppErrors::report(e, tag, ErrorSeverity::critical);
        Utils::showToast(QStringLiteral("Login failed: ") + QString::fromUtf8(e.what()));
    }
}

// The phone layout swaps its button for a spinner and blocks a second start with changingBrand_.
// The till layout covers the screen with a dialog instead.
QCoro::Task<> LoginScreen::callBrand()
{
    QPointer<LoginScreen> self(this);
    if (phone_) {
        if (changingBrand_)
            co_return;
        changingBrand_ = true;
        swap_->hide();
        swapBusy_->show();
    }
    const bool phone = phone_;
    const bool reachable = co_await NetworkGate::checkDirect();
    if (!reachable) {
        Utils::showToast(QStringLiteral("Internet connection is not available"));
    } else {
        // The brand is cleared before the reset starts, so it is already unset when the reset
        // reports its outcome, whether good or bad.
        Session& s = Session::instance();
        co_await s.setBrandUuid(QString());
        co_await s.setBrandCodeSet(false);
        QPointer<DialogRoute> dialog;
        if (!phone && self) {
            auto* panel = new QWidget;
            panel->setObjectName(QStringLiteral("resettingPanel"));
            panel->setStyleSheet(QStringLiteral("background: white; border-radius: 12px;"));
            auto* rowLayout = new QHBoxLayout(panel);
            rowLayout->setContentsMargins(28, 24, 28, 24);
            rowLayout->setSpacing(16);
            auto* spinner = new BusySpinner(AppColor::mainColor(), 4, panel);
            spinner->setFixedSize(36, 36);
            auto* text = new QLabel(QStringLiteral("Resetting app data..."), panel);
            text->setStyleSheet(QStringLiteral("color: #212121; font-size: 18px;"));
            rowLayout->addWidget(spinner);
            rowLayout->addWidget(text);
            DialogRoute::Options options;
            // The user can close this dialog neither by the barrier nor by going back; it goes
            // away when the reset has returned.
            options.barrierDismissible = false;
            options.canPop = false;
            dialog = DialogRoute::open(self, panel, options);
        }
        auto reset = AppResetService::fullReset();
        const ResetOutcome outcome = co_await std::move(reset);
        // Null on the phone, where no dialog is opened, and also when the dialog was destroyed
        // during the reset.
        if (dialog)
            dialog->dismiss();
        if (!outcome.ok) {
            AppErrors::report(outcome.error, {}, QStringLiteral("LoginScreen.callBrand"), ErrorSeverity::recoverable);
            Utils::showErrorToast(QStringLiteral("The till could not be reset: ") + outcome.error);
        } else if (phone || self) {
            // The phone moves on even if its screen has gone meanwhile; the till does so only
            // while the login screen still exists.
            StartRouting::replaceStackWith(phone ? routes::brandCodeMobile : routes::brandCode);
        }
    }
    // Reached from the offline, failed and successful paths alike, so the swap button comes back
    // in each case if the screen is still there.
    if (self && phone) {
        self->changingBrand_ = false;
        self->swapBusy_->hide();
        self->swap_->show();
    }
}

}  // namespace tabrune
