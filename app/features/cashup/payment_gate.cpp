#include "features/cashup/payment_gate.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "features/cashup/cash_up_settings.h"
#include "features/menu/menu_list_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "shared/ui/top_bars.h"

#include <QDebug>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabrune::cashup {

QCoro::Task<CashUpGateResult> CashUpPaymentGate::check(QWidget* context, bool alreadyDismissed)
{
    // A captain till takes no payment: nothing to gate (the type compared without regard to case,
    // as the day cycle compares it).
    if (controller_.services().menu.tillDeviceType.get().compare(QLatin1String("NoSettlement"), Qt::CaseInsensitive) == 0)
        co_return CashUpGateResult::dayOpen;
    const QPointer<QWidget> screen(context);
    if (co_await dayState_.isDayOpen())
        co_return CashUpGateResult::dayOpen;
    const bool required = CashUpRequiredSetting::isRequired();
    if (!required && alreadyDismissed)
        co_return CashUpGateResult::dismissed;
    if (!screen)
        co_return CashUpGateResult::blocked;
    qDebug().noquote() << QStringLiteral("[CASHUP-GATE] day not open — prompting (required=%1)")
                              .arg(required ? QStringLiteral("true") : QStringLiteral("false"));
    QPointer<DialogRoute> prompt(openPrompt(screen.data(), required));
    auto shown = DialogRoute::answer(prompt);
    const DialogResult answer = co_await std::move(shown);
    const bool open = answer && answer->toBool();
    if (!open)
        co_return required ? CashUpGateResult::blocked : CashUpGateResult::dismissed;
    if (screen)
        openCashUpScreen(screen.data());
    co_return CashUpGateResult::blocked;
}

DialogRoute* CashUpPaymentGate::openPrompt(QWidget* context, bool required)
{
    auto* body = new QLabel(QString::fromLatin1(kBody));
    body->setObjectName(QStringLiteral("cashUpGateBody"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    QFont font = body->font();
    font.setPointSize(13);
    body->setFont(font);
    AppDialogOptions options;
    options.barrierDismissible = false;
    options.canPop = false;
    options.showCloseIcon = false;
    // Wide enough for the title on one line at a phone's width too.
    const int width = context && context->window() ? context->window()->width() : 1280;
    options.maxWidth = std::max(int(width * 0.45), std::min(width - 32, 360));
    options.minWidth = std::min(width - 32, 320);
    if (!required)
        options.actions.append(AppDialogAction::closeWith(QStringLiteral("Cancel"), false, QColor(0x75, 0x75, 0x75)));
    options.actions.append(AppDialogAction::closeWith(QString::fromLatin1(kOpenCashUp), true));
    return AppDialog::open(body, context, QString::fromLatin1(kTitle), options);
}

void CashUpPaymentGate::openCashUpScreen(QWidget* context)
{
    Q_UNUSED(context);
    if (Navigator* nav = Navigator::instance())
        nav->push(new CashUpPage(controller_, dayState_), QString::fromLatin1(CashUpPage::kRoute));
}

// ---- CashUpPage -------------------------------------------------------------------------

CashUpPage::CashUpPage(CashUpController& controller, DayStateService& dayState, QWidget* parent)
    : QWidget(parent), controller_(controller), dayState_(dayState)
{
    setObjectName(QString::fromLatin1(kRoute));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Utils::customAppBarSubWidget(QStringLiteral("Cash Up")));

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    state_ = new QLabel(QStringLiteral("Checking the trading day…"), body);
    state_->setObjectName(QStringLiteral("cashUpState"));
    state_->setWordWrap(true);
    state_->setAlignment(Qt::AlignCenter);
    QFont big = state_->font();
    big.setPointSize(15);
    big.setBold(true);
    state_->setFont(big);
    column->addWidget(state_);

    auto* balanceLabel = new QLabel(QStringLiteral("Opening balance"), body);
    balanceLabel->setAlignment(Qt::AlignCenter);
    QFont labelFont = balanceLabel->font();
    labelFont.setPointSize(12);
    balanceLabel->setFont(labelFont);
    column->addWidget(balanceLabel);
    balance_ = new QLineEdit(body);
    balance_->setObjectName(QStringLiteral("openingBalance"));
    balance_->setAlignment(Qt::AlignCenter);
    balance_->setPlaceholderText(QStringLiteral("0.00"));
    balance_->setValidator(new QDoubleValidator(0, 1e9, 2, balance_));
    balance_->setText(DayOpeningBalanceConfig::prefillText(controller_.services().menu.restaurantDetail.get()));
    balance_->setMinimumHeight(48);
    balance_->setMaximumWidth(320);
    QFont field = balance_->font();
    field.setPointSize(14);
    balance_->setFont(field);
    column->addWidget(balance_, 0, Qt::AlignHCenter);

    open_ = new QPushButton(QString::fromLatin1(kOpenDay), body);
    open_->setObjectName(QStringLiteral("openDay"));
    open_->setMinimumSize(220, 52);
    open_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; font-size: 15pt; }"
                                        "QPushButton:disabled { background: #bdbdbd; }")
                             .arg(AppColor::mainColor().name()));
    column->addWidget(open_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    layout->addWidget(body, 1);

    connect(open_, &QPushButton::clicked, this, [this] {
        auto opening = openDay();  // not awaited
        Q_UNUSED(opening);
    });
    auto loading = refresh();
    Q_UNUSED(loading);
}

QCoro::Task<> CashUpPage::refresh()
{
    const QPointer<CashUpPage> self(this);
    DayStateService& dayState = dayState_;
    const bool open = co_await dayState.isDayOpen();
    const auto since = co_await dayState.openedAt();
    if (!self)
        co_return;
    if (open) {
        const QString at = since ? QDateTime::fromMSecsSinceEpoch(*since).toString(QStringLiteral("dd MMM yyyy, HH:mm"))
                                 : QStringLiteral("—");
        state_->setText(QStringLiteral("The day is open (since %1).").arg(at));
    } else {
        state_->setText(QStringLiteral("No trading day is open on this till."));
    }
    open_->setEnabled(!open && !busy_);
    balance_->setEnabled(!open);
    Q_EMIT refreshed();
}

QCoro::Task<> CashUpPage::openDay()
{
    if (busy_)
        co_return;
    busy_ = true;
    open_->setEnabled(false);
    const QPointer<CashUpPage> self(this);
    CashUpController& controller = controller_;
    bool ok = false;
    const double balance = balance_->text().trimmed().isEmpty() ? 0.0 : balance_->text().toDouble(&ok);
    bool opened = false;
    try {
        opened = co_await controller.openDayByHand(this, balance);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("CashUpPage.openDay"), ErrorSeverity::recoverable);
    }
    if (!self)
        co_return;
    busy_ = false;
    if (opened)
        Utils::showToast(QStringLiteral("Day opened"));
    co_await refresh();
}

}  // namespace tabrune::cashup
