#pragma once
// "Tip Amount": the cashier types a voluntary tip without tax (or taps 5, 10, 15 or 20); Save
// adds the store's tax rate for tips, moves the balance by the difference to the tip it
// replaces and stores the tip on the order; "Clear Tip" takes it off again. The close icon
// changes nothing; a tap outside does not close it. On an account payment the tip changes the
// balance on screen only.

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::payment {

class PaymentState;

class TipDialog {
public:
    static DialogRoute* open(QWidget* context, PaymentState& pc, QString orderId);
    // The field's text cut to its longest beginning of digits with at most one point and two
    // decimals, at most 5 characters.
    static QString cutEntry(const QString& text);
    static constexpr const char* kAfterPayment = "Tip is not allowed after payment";
};

// Stores the tip on the order; a refusal (a payment arrived meanwhile) puts the stored amounts
// back.
QCoro::Task<> persistTipAmount(PaymentState* pc, QString orderId, double tip);

}  // namespace tabrune::payment
