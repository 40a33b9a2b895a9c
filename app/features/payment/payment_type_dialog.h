#pragma once
// The "Other" tender's dialog: the amount due as its title, a drop-down of the store's payment
// types (a gift voucher, a customer account kept elsewhere) and "Proceed". Proceed without a
// type keeps the dialog open with "Select the payment type"; with one it closes and hands the
// chosen name on. Tapping outside does not close it.

#include "features/settlement/notice.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::payment {

struct PaymentTypeDialogSpec {
    QString title;                   // "Amount Due: $12.30" unless an account heading replaces it
    QString subtitle;                // grey, above the chooser; none when empty
    QStringList labels;              // the payment types' names
    std::optional<QString> selected; // shown when listed; the hint "Select Payment Type" otherwise
    settlement::Notice notice;       // tells staff why Proceed is refused
};

class PaymentTypeDialog {
public:
    static DialogRoute* open(QWidget* context, const PaymentTypeDialogSpec& spec, std::function<void(QString label)> onProceed);
};

}  // namespace tabrune::payment
