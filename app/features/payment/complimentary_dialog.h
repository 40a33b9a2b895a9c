#pragma once
// The "Complementary" tender: the pill button's rule and the dialog that takes the reason (a
// complimentary head of the restaurant) and a free note, then records the order, or the part of
// it the section covers, as complimentary.
//
// Giving food away needs the till's settlement right, and it fails closed: a till that takes no
// payments ("NoSettlement") and a till whose device type is not known both refuse with
// "User not allowed!".

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

class QWidget;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::payment {

class PaymentState;

class ComplimentaryDialog {
public:
    // Whether the till may record a complimentary tender (device type known and not
    // "NoSettlement", in any case).
    static bool allowed(const QString& tillDeviceType);
    // Whether the button shows on the section (not on Split, Items and Partial).
    static bool visibleOn(int section);
    // Opens the dialog: the note empty, the head chosen earlier still chosen.
    static DialogRoute* open(QWidget* context, PaymentState& pc, QString orderId);
    // "Ok": refused (dialog stays open) when the order carries a discount or no head is chosen;
    // otherwise closes the dialog and records the tender.
    static QCoro::Task<bool> confirm(PaymentState& pc, QString orderId, QString note, QPointer<DialogRoute> dialog);
};

}  // namespace tabrune::payment
