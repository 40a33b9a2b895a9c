#include "features/auth/brand_code_screen.h"

#include "core/errors/app_errors.h"
#include "core/navigation/route_names.h"
#include "core/network/local_network_permission.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/auth_widgets.h"
#include "features/auth/brand_pictures.h"
#include "features/auth/login_controller.h"
#include "features/auth/setup_code.h"
#include "features/auth/start_routing.h"
#include "shared/ui/app_color.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/dimen.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/toasts.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tabrune {

namespace {
const QString kEmptyCode = QStringLiteral("Please enter a valid Brand Code");

QString withoutSpaces(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}
}  // namespace

BrandCodeScreen::BrandCodeScreen(LoginController& controller, bool phone, QWidget* parent)
    : QWidget(parent), phone_(phone), controller_(&controller)
{
    setObjectName(phone ? routes::brandCodeMobile : routes::brandCode);
    paintWhite(this);
    setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: #F4F6F9; }"));
    outer->addWidget(scroll);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(16, 24, 16, 24);
    scroll->setWidget(page);

    card_ = authCard(page);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(12);
    if (!phone_) {
        auto* logo = new BrandLogoView(false, card_);
        column->addWidget(logo, 0, Qt::AlignHCenter);
        auto* welcome = new QLabel(QStringLiteral("Welcome"), card_);
        welcome->setObjectName(QStringLiteral("welcomeTitle"));
        welcome->setAlignment(Qt::AlignCenter);
        welcome->setStyleSheet(QStringLiteral("color: #212121; font-size: 28px; font-weight: bold;"));
        auto* subtitle = new QLabel(QStringLiteral("Enter your brand code to set up this till"), card_);
        subtitle->setAlignment(Qt::AlignCenter);
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(QStringLiteral("color: #616161; font-size: 17px;"));
        column->addWidget(welcome);
        column->addWidget(subtitle);
        column->addSpacing(8);
    }
    field_ = new LabelledField(QStringLiteral("Brand Code"), QStringLiteral("****"), card_);
    QLineEdit* edit = field_->field();
    edit->setObjectName(QStringLiteral("brandCodeField"));
    edit->setValidator(new InputFilterValidator({withoutSpaces}, 64, edit));
    edit->setMaxLength(64);
    connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            edit->setText(upper);
            edit->setCursorPosition(static_cast<int>(upper.size()));
            return;  // the change of the upper-case text validates
        }
        validate();
    });
    // The keyboard's action key moves on to the next field (it does not submit the code).
    connect(edit, &QLineEdit::returnPressed, edit, [edit] {
        for (QWidget* next = edit->nextInFocusChain(); next && next != edit; next = next->nextInFocusChain())
            if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(edit->window()) && next->isEnabled()) {
                next->setFocus(Qt::TabFocusReason);
                return;
            }
    });
    QPointer<BrandCodeScreen> self(this);
    column->addWidget(field_);

    DoneButtonOptions options;
    options.upperShow = true;
    options.height = 52;
    proceed_ = Utils::doneButton(
        AppColor::mainColor(),
        [self] {
            if (self)
                self->callBrand();
        },
        QStringLiteral("Proceed"), 0, options);
    proceed_->setObjectName(QStringLiteral("proceedButton"));
    column->addWidget(proceed_);
    if (!phone_) {
        column->addWidget(SetupCode::orDivider(4));
        withCode_ = SetupCode::button(this, 52, controller_.data());
        column->addWidget(withCode_);
    } else {
        // The phone's box is 0.4 of the screen high, its content in the middle.
        column->insertStretch(0, 1);
        column->addStretch(1);
    }
    pageLayout->addStretch(1);
    pageLayout->addWidget(card_, 0, Qt::AlignHCenter);
    pageLayout->addStretch(1);

    // Asked once the screen shows; its answer is not used here.
    QTimer::singleShot(0, this, [] { LocalNetworkPermission::ensureGranted(); });
}

void BrandCodeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Later screens size themselves from the measurements taken here.
    Dimen::record(this);
    const double share = phone_ ? 0.85 : (controller_ && !controller_->compactLayout.get() ? 0.5 : 0.42);
    card_->setFixedWidth(std::max(300, std::min(width() - 32, static_cast<int>(width() * share))));
    const int buttonHeight = std::max(52, static_cast<int>(height() * (phone_ ? 0.065 : 0.07)));
    proceed_->setFixedHeight(buttonHeight);
    if (phone_)
        card_->setMinimumHeight(static_cast<int>(height() * 0.4));
    if (withCode_)
        withCode_->setFixedHeight(buttonHeight);
}

QString BrandCodeScreen::source() const
{
    return phone_ ? QStringLiteral("BrandCodeScreenMobile") : QStringLiteral("BrandCodeScreen");
}

void BrandCodeScreen::validate()
{
    field_->setError(field_->field()->text().isEmpty() ? kEmptyCode : QString());
}

QCoro::Task<> BrandCodeScreen::callBrand()
{
    QPointer<BrandCodeScreen> self(this);
    QPointer<LoginController> controller(controller_);
    QLineEdit* edit = field_->field();
    edit->setText(edit->text().trimmed());
    const bool reachable = co_await NetworkGate::checkDirect();
    if (!self)
        co_return;
    if (!phone_)
        field_->field()->clearFocus();
    if (!reachable) {
        Utils::showToast(QStringLiteral("Internet connection is not available"));
        co_return;
    }
    Utils::hideCurrentSnackBar(this);
    const QString code = field_->field()->text();
    if (code.isEmpty()) {
        Utils::showSnackBar(this, QStringLiteral("Please Enter the Details"), SnackBarOptions{AppColor::mainColor(), 1000});
        co_return;
    }
    validate();
    const bool granted = co_await LocalNetworkPermission::ensureGranted();
    if (!self)
        co_return;
    if (!granted) {
        Utils::showCommonDialog1(this, [](DialogRoute& dialog) {
            dialog.dismiss();
            LocalNetworkPermission::openSettings();
        });
        co_return;
    }

    // The screen may be gone once the lookup answers: what follows uses only these.
    const QString tag = source() + QStringLiteral(".login");
    const QString pictureSource = phone_ ? QStringLiteral("BrandCodeScreenMobile.downloadImage")
                                         : QStringLiteral("BrandCodeScreen.downloadImageBytes");
    const bool phone = phone_;
    try {
        auto lookup = AuthApiService::brandCodeApi(this, code);
        const AuthApiService::BrandLookup found = co_await std::move(lookup);
        const records::device::BrandModel& brand = found.brand;
        if (!brand.accepted()) {
            // Only a code the back office turned down is called invalid; a lookup that got no
            // verdict has already said why.
            if (found.refused)
                Utils::showToast(QStringLiteral("Invalid Brand Code"));
            co_return;
        }
        Session& s = Session::instance();
        co_await s.setBrandCodeValue(code);
        co_await s.setBrandUuid(*brand.uuid);
        if (!brand.brandTitle)
            throw std::runtime_error("the brand has no title");
        co_await s.setBrandName(*brand.brandTitle);
        co_await s.setBrandCodeSet(true);
        if (brand.iconImageUrl) {
            auto fetch = BrandPictures::download(*brand.iconImageUrl, pictureSource);
            if (auto path = co_await std::move(fetch))
                co_await s.setBrandImg(BrandPictures::storedText(*path));
        }
        if (brand.iconLogoUrl) {
            auto fetch = BrandPictures::download(*brand.iconLogoUrl, pictureSource);
            if (auto path = co_await std::move(fetch))
                co_await s.setBrandLogo(BrandPictures::storedText(*path));
        }
        if (brand.iconWelcomeImageUrl && !brand.iconWelcomeImageUrl->trimmed().isEmpty()) {
            auto fetch = BrandPictures::download(*brand.iconWelcomeImageUrl, pictureSource);
            if (auto path = co_await std::move(fetch))
                co_await s.setBrandWelcomeImage(BrandPictures::storedText(*path));
        }
        if (controller)
            controller->getBrandImage();
        StartRouting::replaceStackWith(phone ? routes::loginMobile : routes::login);
    } catch (const std::exception& e) {
        AppErrors::report(e, tag, ErrorSeverity::critical);
        Utils::showToast(QStringLiteral("Login failed: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace tabrune
