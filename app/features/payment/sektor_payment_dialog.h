#pragma once
// The dialogs of the Sektor card flow: "Sektor Payment" with the terminal's progress, Cancel and
// (after a failure) Retry, and the customer-signature question of a card payment.

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::payment {

class SektorCardFlow;

class SektorPaymentDialog {
public:
    // Opens the dialog over the window of `context`; it follows the flow's values, and its
    // closing (for whatever reason) tells the flow. Tapping outside does not close it.
    static DialogRoute* open(QWidget* context, std::shared_ptr<SektorCardFlow> flow);
};

class SignatureVerificationDialog {
public:
    // Opens the question and answers true for "Approve", false for "Reject". `imageBase64` is
    // the terminal's signature image (none: the signature was captured on the terminal or is on
    // a printed receipt).
    static DialogRoute* open(QWidget* context, const QString& imageBase64, bool isWindcaveSignature);
    static QCoro::Task<bool> ask(QWidget* context, QString imageBase64, bool isWindcaveSignature);
};

}  // namespace tabrune::payment
