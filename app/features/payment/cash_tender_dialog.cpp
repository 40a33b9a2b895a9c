/*
 * Builds the amount entry for a cash or card tender and the question that confirms writing a
 * balance off. Both return their route at once, and the answer comes later through a callback.
 * `isCash` picks the form: cash prefills the amount and recomputes the change as the text changes,
 * card starts empty and remembers whether anything was typed. Proceed checks or parses the text,
 * closes the route and then passes the figures on. The handlers outlive the opening call, so they
 * hold copies and shared pointers, not references to its locals.
 */
#include "features/payment/cash_tender_dialog.h"

#include "core/config/app_string.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/access/drawer_access.h"
#include "features/payment/payment_controller.h"
#include "features/payment/tender_rules.h"
#include "features/settlement/notice.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dimen.h"

#include <QHBoxLayout>

#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace tabrune::payment {

namespace {

QString tenderFixed2(double v) { return money::fixed(v, 2, money::Rounding::decimal); }

QLabel* label(const QString& text, const QString& style, const QString& name = {})
{
    auto* l = new QLabel(text);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// Selects the whole entry when it is tapped, so that typing replaces it.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A tap on a field that already has focus brings no FocusIn, so the release counts too.
        // The selection waits for the next turn of the event loop because the field handles the
        // event after this filter and would drop a selection made now. The field is the timer's
        // context, so nothing runs if it is destroyed first.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        return false;
    }
};

}  // namespace

DialogRoute* CashTenderDialog::open(QWidget* context, const CashDialogSpec& spec, std::function<void(CashDialogAnswer)> onProceed)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setSpacing(12);
    if (!spec.subtitle.isEmpty())
        layout->addWidget(label(spec.subtitle, QStringLiteral("color: #757575; font-size: 16px;"), QStringLiteral("cashSubtitle")));
    if (spec.roundOff != 0.0)
        layout->addWidget(label(roundOffText(spec.roundOff, spec.currencySymbol),
                                QStringLiteral("color: #424242; font-size: 18px;"), QStringLiteral("cashRoundOff")));
    layout->addWidget(label(spec.isCash ? QStringLiteral("Cash Received") : QStringLiteral("Cash Out"),
                            QStringLiteral("color: #212121; font-size: 18px; font-weight: bold;")));

    auto* entryRow = new QWidget;
    auto* entryLayout = new QHBoxLayout(entryRow);
    // The frame is the row's alone: the sign and the field sit inside its border, transparent,
    // so neither paints over the outline.
    entryLayout->setContentsMargins(12, 1, 12, 1);
    entryRow->setObjectName(QStringLiteral("cashEntryRow"));
    entryRow->setStyleSheet(QStringLiteral("#cashEntryRow { background: white; border: 1px solid #363636; border-radius: 8px; }"));
    auto* symbol = new QLabel(spec.currencySymbol + QLatin1Char(' '));
    symbol->setStyleSheet(QStringLiteral("border: none; background: transparent; font-size: 24px;"));
    auto* entry = new QLineEdit;
    entry->setObjectName(QStringLiteral("cashEntry"));
    entry->setStyleSheet(QStringLiteral("border: none; background: transparent; font-size: 24px;"));
    entry->setMinimumHeight(52);
    entry->setMaxLength(10);
    // Unfinished input passes too: an empty entry, `12.` and a lone `.` are accepted, `12.345` is
    // not. Proceed therefore has to cope with text that is not a number.
    entry->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*\\.?\\d{0,2}$")), entry));
    entry->setPlaceholderText(QStringLiteral("0.00"));
    entry->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    entry->installEventFilter(new SelectAllOnFocus(entry));
    // Set before the signals below are connected, so the prefill does not count as typing.
    if (spec.isCash)
        entry->setText(tenderFixed2(spec.amount));
    entryLayout->addWidget(symbol);
    entryLayout->addWidget(entry, 1);
    layout->addWidget(entryRow);

    QLabel* change = nullptr;
    if (spec.isCash) {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("changePanel"));
        auto* panelLayout = new QHBoxLayout(panel);
        panelLayout->addWidget(label(QStringLiteral("Change Due"), QStringLiteral("font-size: 18px; font-weight: bold; border: none;")));
        change = label(spec.currencySymbol + tenderFixed2(0.0), QStringLiteral("font-size: 22px; font-weight: bold; border: none;"),
                       QStringLiteral("changeDue"));
        change->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        panelLayout->addWidget(change, 1);
        layout->addWidget(panel);
        auto refresh = [panel, change, entry, spec] {
            const double figure = changeFor(entry->text(), spec.amount);
            change->setText(spec.currencySymbol + tenderFixed2(figure));
            panel->setStyleSheet(figure > 0 ? QStringLiteral("#changePanel { background: #E8F5E9; border: 2px solid #2E7D32; border-radius: 8px; }")
                                            : QStringLiteral("#changePanel { background: #F5F5F5; border-radius: 8px; }"));
        };
        // `textChanged` also fires for text set by code, so the panel follows the `0.0` that
        // Proceed puts into an empty entry. The prefill came before this connection, hence the
        // direct call that gives the panel its first figure and style.
        QObject::connect(entry, &QLineEdit::textChanged, panel, refresh);
        refresh();
    }

    // Card: the cash in follows the entry once it has been edited (the amount plus the cash
    // out), and stays 0 until then.
    auto edited = std::make_shared<bool>(false);
    // `textEdited` fires for typing but not for `setText`, so the `0.0` fallback leaves the flag
    // as it was.
    QObject::connect(entry, &QLineEdit::textEdited, entry, [edited] { *edited = true; });

    AppDialogOptions options;
    options.barrierDismissible = false;
    // At least 40 % of the screen, or else 360 px as far as a narrow screen allows: a width of
    // 1280 gives max(360, 512) = 512, 800 gives max(360, 320) = 360, and 360 gives max(320, 144) =
    // 320.
    options.maxWidth = std::max(std::min(360, Dimen::screenOf(context).width() - 40), static_cast<int>(Dimen::screenOf(context).width() * 0.4));
    options.actions = {AppDialogAction{
        QStringLiteral("Proceed"),
        [entry, spec, onProceed, edited](DialogRoute& route) {
            if (route.isFinished())
                return;  // a second tap on a dialog already closing
            QString text = entry->text();
            if (text.isEmpty()) {
                text = QStringLiteral("0.0");
                entry->setText(text);
            }
            CashDialogAnswer answer;
            if (spec.isCash) {
                // A refusal returns before the route closes, so the entry stays for correction and
                // `onProceed` is not called.
                const QString refusal = cashProceedRefusal(text, spec.amount);
                if (!refusal.isEmpty()) {
                    spec.notice.show(refusal);
                    return;
                }
                answer.cashIn = text.toDouble();
                answer.cashOut = changeFor(text, spec.amount);
            } else {
                // With 12.30 due, typing 20 gives cash out 20.00 and cash in 32.30. Typing and
                // then clearing gives 0.00 and 12.30, while an untouched entry gives 0.00 for
                // both. A lone `.` does not parse and counts as 0.
                bool ok = false;
                const double out = text.toDouble(&ok);
                answer.cashOut = ok && out > 0 ? out : 0.0;
                const double live = (ok ? out : 0.0) + spec.amount;
                answer.cashIn = *edited && live > 0 ? live : 0.0;
            }
            // Closing comes first, so the callback runs with this dialog finished and a further
            // tap stops at the `isFinished` check.
            route.closeWith(true);
            if (onProceed)
                onProceed(answer);
        },
        std::nullopt}};
    DialogRoute* route = AppDialog::open(body, context, spec.title, options);
    entry->setFocus();
    entry->selectAll();
    return route;
}

DialogRoute* ClearBalanceDialog::open(QWidget* context, const QString& amountText, std::function<void(bool)> onAnswer)
{
    const QString& money = amountText;
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    auto* text = label(AppString::clearBalanceConfirmMessage(money),
                       QStringLiteral("font-size: 17px; color: #212121;"), QStringLiteral("clearBalanceText"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    AppDialogOptions options;
    options.barrierDismissible = false;
    options.showCloseIcon = false;
    options.maxWidth = std::max(std::min(380, Dimen::screenOf(context).width() - 40), static_cast<int>(Dimen::screenOf(context).width() * 0.4));
    // Both actions need the one callback after this call has returned, so they share it through a
    // pointer. Each closes the route before it answers, and an empty callback is skipped.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(onAnswer));
    options.actions = {AppDialogAction{QStringLiteral("Cancel"),
                                       [answer](DialogRoute& route) {
                                           route.closeWith(false);
                                           if (*answer)
                                               (*answer)(false);
                                       },
                                       QColor(0x75, 0x75, 0x75)},
                       AppDialogAction{AppString::clearBalanceConfirmAction(money),
                                       [answer](DialogRoute& route) {
                                           route.closeWith(true);
                                           if (*answer)
                                               (*answer)(true);
                                       },
                                       QColor(0xC6, 0x28, 0x28)}};
    return AppDialog::open(body, context, QStringLiteral("Clear Balance?"), options);
}

bool ClearBalanceDialog::allowed()
{
    const auto employee = DrawerAccess::current();
    // The record is tested before the right is asked for, so a missing one refuses whatever
    // `allows` makes of it.
    return employee.has_value() && DrawerAccess::allows(employee, ActionPermission::discount);
}

}  // namespace tabrune::payment
