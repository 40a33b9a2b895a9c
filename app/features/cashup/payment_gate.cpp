/*
 * Lets a payment go ahead only when a trading day is open, and prompts the cashier when none is.
 * The check passes a "NoSettlement" till or an open day straight through; otherwise the prompt's
 * answer leads either to the Cash Up screen or to a refusal or dismissal. A dismissal is not
 * remembered here, so the caller has to hand it back on the next check. Screens are held through
 * QPointer because a wait can outlast them.
 */
#include "features/cashup/payment_gate.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_registry.h"
#include "features/cashup/cash_up_settings.h"
#include "features/cart/menu_list_controller.h"
#include "features/store_data_sync/sync_screen.h"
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

QString toString(CashUpGateResult result)
{
    // The names stand in the order of the enum's values, since the value is the index: blocked is
    // 1 and gives "CashUpGateResult.blocked". A new value needs its name at the same position.
    static const char* const names[] = {"dayOpen", "blocked", "dismissed"};
    return QStringLiteral("CashUpGateResult.") + QLatin1String(names[static_cast<int>(result)]);
}

QCoro::Task<CashUpGateResult> CashUpPaymentGate::check(QWidget* context, bool alreadyDismissed)
{
    // A captain till ("NoSettlement", exactly: another letter case is gated like any till, unlike
    // the day cycle's test) takes no payment: nothing to gate.
    if (controller_.services().menu.tillDeviceType.get() == QLatin1String("NoSettlement"))
        co_return CashUpGateResult::dayOpen;
    const QPointer<QWidget> screen(context);
    if (co_await dayState_.isDayOpen())
        co_return CashUpGateResult::dayOpen;
    const bool required = CashUpRequiredSetting::isRequired();
    // An earlier "Cancel" counts only while the cash-up is not required; once the setting asks for
    // one, the prompt comes up again.
    if (!required && alreadyDismissed)
        co_return CashUpGateResult::dismissed;
    // With the screen gone during the wait there is nothing to show the prompt over, so the
    // payment is refused.
    if (!screen)
        co_return CashUpGateResult::blocked;
    qDebug().noquote() << QStringLiteral("[CASHUP-GATE] day not open — prompting (required=%1)")
                              .arg(required ? QStringLiteral("true") : QStringLiteral("false"));
    QPointer<DialogRoute> prompt(openPrompt(screen.data(), required));
    auto shown = DialogRoute::answer(prompt);
    const DialogResult answer = co_await std::move(shown);
    // A prompt that closes without an answer counts like "Cancel".
    const bool open = answer && answer->toBool();
    if (!open) {
        const CashUpGateResult result = required ? CashUpGateResult::blocked : CashUpGateResult::dismissed;
        qDebug().noquote() << QStringLiteral("[CASHUP-GATE] prompt closed: ") + toString(result);
        co_return result;
    }
    if (screen) {
        auto opening = openCashUpScreen(screen.data());
        co_await std::move(opening);
    }
    // Blocked even after Cash Up was opened: the day state is not read again here, so the payment
    // needs another check.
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
    // A window 1280 wide gives 576 (45 %); one 390 wide gives 358, as 45 % is only 175 and 390 -
    // 32 stays below 360.
    options.maxWidth = std::max(int(width * 0.45), std::min(width - 32, 360));
    options.minWidth = std::min(width - 32, 320);
    if (!required)
        options.actions.append(AppDialogAction::closeWith(QStringLiteral("Cancel"), false, QColor(0x75, 0x75, 0x75)));
    options.actions.append(AppDialogAction::closeWith(QString::fromLatin1(kOpenCashUp), true));
    return AppDialog::open(body, context, QString::fromLatin1(kTitle), options);
}

QCoro::Task<> CashUpPaymentGate::openCashUpScreen(QWidget* context)
{
    const QPointer<QWidget> screen(context);
    QString route = QString::fromLatin1(kCashUpRoute);
    if (controller_.services().canSync && controller_.services().canSync()) {
        // A check that fails is only reported; the route then stays Cash Up's own, so the cashier
        // still gets there.
        auto offline = co_await controller_.checkOfflineOrdersExist1();
        if (!offline)
            AppErrors::report(offline.error().message, {}, QStringLiteral("CashUpController.checkOfflineOrdersExist1"),
                              ErrorSeverity::recoverable);
        else if (*offline)
            route = SyncScreen::kThenCashUpRoute;
    }
    Navigator* nav = Navigator::instance();
    if (!screen || !nav)
        co_return;
    if (QWidget* page = RouteRegistry::create(route))
        nav->push(page, route);
}

}  // namespace tabrune::cashup
