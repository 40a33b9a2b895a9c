#pragma once
// The card-flow state of the payment controller: the chosen terminal's settings, the ids of
// the running card transaction and what the terminal said last. The payment screen fills the
// settings before a transaction; the terminal clients read them and leave their results here;
// the screen watches the results. Each transaction overwrites it.

#include "core/reactive/observable.h"
#include "domain/entities/payment/card_response_data_model.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace tabrune::card_terminal {

// Values of `cardStatus` the screen acts on (a Windcave terminal also leaves its first display
// line there while a transaction runs).
namespace card_status {
inline const QString approved = QStringLiteral("APPROVED");
inline const QString declined = QStringLiteral("DECLINED");
inline const QString timeout = QStringLiteral("TIMEOUT");
// The terminal answered but gave no verdict the till can trust: the payment is still open.
inline const QString unknown = QStringLiteral("UNKNOWN");
// The request was refused before it left the till (for example an insecure address): the
// terminal never saw the payment.
inline const QString notSent = QStringLiteral("NOT_SENT");
}  // namespace card_status

struct CardFlowState {
    // The chosen terminal (from the first device of the chosen gateway).
    Observable<QString> terminalSerial;
    Observable<QString> windcaveUser;
    Observable<QString> windcaveKey;  // secret
    Observable<QString> windcaveUrl;
    Observable<QString> windcaveStation;
    Observable<QString> windcaveCookie;  // secret: the "Cookie" header value, without a leading "Cookie:"
    Observable<QString> adyenUrl;
    Observable<QString> adyenUser;
    Observable<QString> adyenPassword;  // secret
    Observable<QString> adyenCurrency;

    // The running transaction.
    Observable<QString> cardTxnId;
    Observable<QString> cardSaleId;
    Observable<QString> cardServiceId;
    Observable<bool> isCardRefund{false};
    // The order the transaction was started for (a late answer belongs to it, not to
    // whatever order is open by then).
    Observable<QString> cardOrderId;

    // What the terminal said.
    nlohmann::ordered_json adyenRequest;  // the last Adyen request sent
    Observable<QString> cardResponseBody;
    std::optional<records::payment::CardResponseDataModel> cardResponse;
    Observable<QString> cardStatus;
    Observable<QString> terminalMessage;
    Observable<QString> txnReferenceId;
    Observable<QString> button1Text;
    Observable<bool> button1Enabled{false};
    Observable<QString> button2Text;
    Observable<bool> button2Enabled{false};
    Observable<QString> terminalReceipt;
    Observable<int> terminalReceiptWidth{0};
    Observable<double> cardSurchargeAmount{0.0};
    // Why the last answer could not be used (empty when it could): shown to staff while the
    // payment stays open.
    Observable<QString> cardProblem;
    // Set once a card flow printed a signature or transaction receipt for the order: the bill
    // that closes the order is then not printed as well. Cleared when the order is closed.
    bool cardReceiptPrinted = false;

    // Before each transaction: no status, no terminal message, no problem, and no surcharge (a
    // terminal names one only when it adds it, so the last transaction's never carries over).
    void clearForTransaction()
    {
        cardStatus.set({});
        terminalMessage.set({});
        cardProblem.set({});
        cardSurchargeAmount.set(0.0);
        terminalReceipt.set({});  // a signature slip never prints the last card's receipt
        terminalReceiptWidth.set(0);
        cardReceiptPrinted = false;  // a declined card's slip never stands in for the next bill
    }
};

}  // namespace tabrune::card_terminal
