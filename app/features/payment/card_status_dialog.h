#pragma once
// The "Card Payment" dialog of a Windcave or Adyen card payment (the terminal's progress, the
// time left and Cancel), and the start of such a payment from the payment screen's card tender:
// the refusal while an earlier payment's outcome is unknown, the transaction id reserved with
// the back office, then the flow and its dialog.

#include "features/payment/card_status_flow.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::payment {

class PaymentController;

class CardStatusDialog {
public:
    // Opens the dialog over the window of `context`; it follows the flow's values and closes
    // when the flow asks. Tapping outside does not close it.
    static DialogRoute* open(QWidget* context, std::shared_ptr<CardStatusFlow> flow);
};

// "Payment Approved!" with the amount still due and an "OK".
DialogRoute* showRemainingBalanceDialog(QWidget* context, double remaining, const QString& currencySymbol);

// The ports of the real screen over `context`.
CardStatusPorts cardStatusPorts(QWidget* context, PaymentController& payments, QString orderId, double amount);

// Starts a Windcave or Adyen card payment of `request` on the terminal the device map names
// for `request.gateway`. The flow once it runs, none when it was refused (with a message).
QCoro::Task<std::shared_ptr<CardStatusFlow>> startCardStatusPayment(QWidget* context, PaymentController& payments,
                                                                    CardStatusRequest request);

}  // namespace tabrune::payment
