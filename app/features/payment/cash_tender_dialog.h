#pragma once
// The amount dialog of the "Cash" and "Card" tenders. For cash it shows the rounded amount and
// its round-off, takes the cash received and shows the change due; for card it takes a cash-out.
// "Proceed" checks the entry (cash must cover the amount; the dialog stays open otherwise) and
// hands the figures to `onProceed` after closing. Tapping outside does not close it.

#include "features/settlement/notice.h"

#include <QString>

#include <functional>

class QWidget;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::payment {

struct CashDialogSpec {
    bool isCash = true;
    double amount = 0.0;    // after rounding for cash
    double roundOff = 0.0;  // currency units, 0: no line
    QString title;          // "Amount Due: $12.30" unless an account heading replaces it
    QString subtitle;
    QString currencySymbol;
    settlement::Notice notice;  // tells staff why an amount is refused
};

struct CashDialogAnswer {
    double cashIn = 0.0;   // cash: the cash received; card: amount + cash out (0 until typed)
    double cashOut = 0.0;  // cash: the change due; card: the typed cash out
};

class CashTenderDialog {
public:
    static DialogRoute* open(QWidget* context, const CashDialogSpec& spec, std::function<void(CashDialogAnswer)> onProceed);
};

// "Clear Balance?": writes off an account's balance without taking money. Answers true only
// when the red "Write Off" action closed it. `amountText`: the balance with the store's currency.
class ClearBalanceDialog {
public:
    static DialogRoute* open(QWidget* context, const QString& amountText, std::function<void(bool)> onAnswer);
    // The signed-in employee may write balances off: an employee record that grants the
    // discount right. Nobody signed in, or no record, refuses (closed by default).
    static bool allowed();
    static constexpr const char* kNotAllowed = "You are not allowed to write off a balance";
};

}  // namespace tabrune::payment
