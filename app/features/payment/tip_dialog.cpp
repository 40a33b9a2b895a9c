/*
 * Shows the tip entry and carries the chosen tip into the payment state and the stored order. The
 * field, the presets and the save button share one small state object, and paint() redraws the
 * buttons from it after each change. Save and clear first move the balance and tip on the payment
 * state, then start persistTipAmount unless it is an account payment, and close the dialog without
 * waiting for the write. The dialog closes with the new tip as its result, 0.0 after a clear.
 */
#include "features/payment/tip_dialog.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/order_tip_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/remaining_amount_service.h"
#include "shared/pricing/net_gst.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dimen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

namespace tabrune::payment {

namespace {

// Empty or unreadable text, such as a lone point, counts as 0, which keeps Save inactive.
double tipReadNumber(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

}  // namespace

// Runs unawaited from the dialog's handlers, so the order id is taken by value and stays valid
// after the dialog has gone. The payment state is only a pointer and has to outlive the write.
QCoro::Task<> persistTipAmount(PaymentState* pc, QString orderId, double tip)
{
    if (orderId.isEmpty())
        co_return;
    data::OrderTipRepository repo(DatabaseHelper::instance());
    auto written = co_await repo.storeTip(orderId, tip, Clock::instance().nowMs());
    if (!written) {
        AppErrors::report(written.error().message, {}, QStringLiteral("PaymentController.persistTipAmount"), ErrorSeverity::recoverable);
    } else if (*written == data::TipWrite::paid) {
        pc->notice.show(QString::fromLatin1(TipDialog::kAfterPayment));
        // The dialog has already changed the balance on screen, so a refused tip needs the amounts
        // read again from the order.
        co_await pc->remaining().getRemainingAmount(orderId);
        co_return;
    }
    qDebug().noquote() << QStringLiteral("[TIP] persisted ") + QString::number(tip) + QStringLiteral(" for ") + orderId;
    co_await pc->remaining().refreshPaymentSummary(orderId);
}

QString TipDialog::cutEntry(const QString& text)
{
    // Every part of the pattern is optional, so it matches any text, if only with an empty result:
    // "1.234" gives "1.23", "12a" gives "12" and "abc" gives "". The five characters are taken
    // first, so "123.456" gives "123.4".
    static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d{0,2}"));
    return pattern.match(text.left(5)).captured(0);
}

DialogRoute* TipDialog::open(QWidget* context, PaymentState& pc, QString orderId)
{
    const MenuListController* cart = pc.cart();
    // Without a cart there is no rate; the optional goes on empty to the NetGst calls.
    const std::optional<double> rate = cart ? cart->restaurantDetail.get().tipPercentage : std::nullopt;
    const QString symbol = pc.currencySymbol();
    const QString main = AppColor::mainColor().name();

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("tipDialog"));
    auto* v = new QVBoxLayout(body);
    v->setSpacing(14);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("tipField"));
    field->setPlaceholderText(QStringLiteral("0.0"));
    field->setMaxLength(5);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMinimumHeight(52);
    field->setStyleSheet(QStringLiteral("QLineEdit { font-size: 22px; border: 1px solid #9E9E9E; border-radius: 8px; padding: 0 12px; }"));
    v->addWidget(field);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(10);
    QList<QPushButton*> presetButtons;
    for (int amount : {5, 10, 15, 20}) {
        auto* b = new QPushButton(symbol + QString::number(amount));
        b->setObjectName(QStringLiteral("tipPreset-%1").arg(amount));
        // The handlers read the amount from this property, since the label also carries the
        // currency symbol.
        b->setProperty("amount", amount);
        b->setMinimumSize(56, 48);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setCursor(Qt::PointingHandCursor);
        presets->addWidget(b, 1);
        presetButtons << b;
    }
    v->addLayout(presets);

    auto* clear = new QPushButton(QStringLiteral("Clear Tip"));
    clear->setObjectName(QStringLiteral("tipClear"));
    clear->setMinimumHeight(44);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; font-size: 17px; font-weight: bold; background: transparent; border: none; }"));
    v->addWidget(clear, 0, Qt::AlignLeft);

    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("tipSave"));
    save->setMinimumSize(160, 52);
    save->setCursor(Qt::PointingHandCursor);
    v->addWidget(save, 0, Qt::AlignHCenter);

    // The dialog's own state, alive while the dialog is.
    struct State {
        bool saveEnabled = false;
        std::optional<int> preset;
    };
    // Each lambda copies the pointer, not the state, so all of them see the same values. The state
    // is freed when the last lambda goes, which happens with the body they are connected through.
    auto state = std::make_shared<State>();
    PaymentState* pcp = &pc;
    auto paint = [=] {
        save->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 18px; font-weight: bold; background: %1; border-radius: 10px; }")
                                .arg(state->saveEnabled ? main : QStringLiteral("#9E9E9E")));
        for (QPushButton* b : presetButtons) {
            // An empty preset equals no amount, so no button is highlighted until one is tapped.
            const bool chosen = state->preset == b->property("amount").toInt();
            b->setStyleSheet(chosen ? QStringLiteral("QPushButton { font-size: 18px; font-weight: bold; color: %1; border: 2px solid %1; "
                                                     "border-radius: 8px; background: rgba(%2, %3, %4, 38); }")
                                          .arg(main)
                                          .arg(AppColor::mainColor().red())
                                          .arg(AppColor::mainColor().green())
                                          .arg(AppColor::mainColor().blue())
                                    : QStringLiteral("QPushButton { font-size: 18px; font-weight: bold; color: #212121; border: 1px solid #424242; "
                                                     "border-radius: 8px; background: white; }"));
        }
        // Depends on the tip already applied to the payment, not on what is typed in the field.
        clear->setVisible(pcp->tipAmount.get() > 0);
    };

    // Opening: the stored tip without its tax.
    if (pc.tipAmount.get() > 0) {
        field->setText(money::fixed(NetGst::tipEnteredOf(rate, pc.tipAmount.get()), 2, money::Rounding::decimal));
        // setText does not emit textEdited, so the handler that normally enables Save does not run
        // here.
        state->saveEnabled = true;
    }

    AppDialogOptions options;
    options.barrierDismissible = false;
    options.showCloseIcon = true;
    const int screenWidth = Dimen::screenOf(context).width();
    // The dialog may grow to 40% of the screen but not below 420 unless the screen is narrower:
    // 1280 gives 512, 800 gives 420 and 400 gives 360.
    options.maxWidth = std::max(std::min(420, screenWidth - 40), static_cast<int>(screenWidth * 0.4));
    DialogRoute* route = AppDialog::open(body, context, QStringLiteral("Tip Amount"), options);
    // Turns null when the route is destroyed, so the handlers below can test it before closing.
    QPointer<DialogRoute> dialog(route);

    // Only typing by the user arrives here. The setText calls in this handler and in the presets
    // do not come back through it, so a tapped preset keeps its highlight.
    QObject::connect(field, &QLineEdit::textEdited, body, [=](const QString& typed) {
        const QString cut = cutEntry(typed);
        if (cut != typed)
            field->setText(cut);
        state->saveEnabled = tipReadNumber(cut) > 0;
        // A typed amount replaces the preset, even when both are the same number.
        state->preset.reset();
        paint();
    });
    for (QPushButton* b : presetButtons)
        QObject::connect(b, &QPushButton::clicked, body, [=] {
            const int amount = b->property("amount").toInt();
            field->setText(QString::number(amount));
            state->saveEnabled = true;
            state->preset = amount;
            paint();
        });
    QObject::connect(clear, &QPushButton::clicked, body, [=] {
        // The old tip must be subtracted before it is zeroed on the next line: a balance of 55.50
        // with a tip of 3.50 goes back to 52.00.
        pcp->remainingAmount.set(pcp->remainingAmount.get() - pcp->tipAmount.get());
        pcp->tipAmount.set(0.0);
        if (!pcp->accountMode.get()) {
            auto stored = persistTipAmount(pcp, orderId, 0.0);
            (void)stored;
        }
        if (dialog)
            dialog->closeWith(QVariant(0.0));
    });
    QObject::connect(save, &QPushButton::clicked, body, [=] {
        // The button is only painted grey and still receives clicks, so the state is checked here.
        if (!state->saveEnabled)
            return;
        const double entered = tipReadNumber(field->text());
        const double tip = NetGst::tipWithGst(rate, entered);
        // Takes out the old tip and adds the new one, so saving twice does not add up: a balance
        // of 52.00 holding a tip of 2.00 becomes 55.50 with a tip of 5.50. tipAmount must still
        // hold the old tip here.
        pcp->remainingAmount.set(money::rounded(pcp->remainingAmount.get() - pcp->tipAmount.get() + tip, 2, money::Rounding::decimal));
        pcp->tipAmount.set(tip);
        if (!pcp->accountMode.get()) {
            auto stored = persistTipAmount(pcp, orderId, tip);
            (void)stored;
        }
        if (dialog)
            dialog->closeWith(QVariant(tip));
    });
    // The first paint gives the buttons their styles and decides whether the clear button shows,
    // so it comes after the state is filled.
    paint();
    return route;
}

}  // namespace tabrune::payment
