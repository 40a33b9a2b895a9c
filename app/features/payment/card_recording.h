#pragma once
// The recording of an approved card tender, shared by every card flow of the payment screen and
// by their late approvals. The tender lands on the order the payment began on, whatever order is
// open by then; recordings wait for each other (and for a tender the screen is recording)
// instead of being dropped; nothing thrown escapes: a failure comes back as the outcome, so a
// charged card never ends in an uncaught error.

#include <QCoro/QCoroTask>
#include <QString>

namespace tabrune::payment {

class PaymentController;

struct CardRecordRequest {
    QString orderId;       // the order the payment began on
    int section = 3;       // the payment screen's section at the start
    double amountDue = 0.0;
    double cashIn = 0.0;
    double cashOut = 0.0;
    double surchargeAmount = 0.0;  // the card fee the terminal added, kept on the tender
    QString txnReference;  // what the settlement carries (and how recovery knows it is settled)
};

struct CardRecordOutcome {
    bool recorded = false;
    QString error;                // why it was not recorded
    double remainingAfter = 0.0;  // the amount still due on that order after recording
    bool onOpenOrder = true;      // the order was the payment screen's open order
};

// Records on `payments`, the till's payment controller.
QCoro::Task<CardRecordOutcome> recordCardTender(PaymentController& payments, CardRecordRequest request);

// True while a card tender is being recorded or waits for its turn.
bool cardRecordingBusy();

}  // namespace tabrune::payment
