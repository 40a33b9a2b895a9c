#pragma once
// The Windcave terminal client: small XML messages posted to the terminal interface's URL
// ("doScrHIT"): purchase, refund, status, a button press (the signature decision) and a cancel
// (button B2). After each answer the card-flow state gets what the payment screen needs; a
// complete status answer writes the verdict to the payment log once and reports a purchase
// to the back office. Every post has a time-out and runs inside an idle-lock hold.
//
// An answer that is missing, cut off, of the wrong shape or contradicts itself decides
// nothing: the payment stays open ("TIMEOUT" after a purchase without answer, "UNKNOWN" for
// a complete answer without a usable verdict) for the screen's time-out handling and recovery.

#include "domain/entities/payment/card_details_model.h"
#include "features/card_terminal/terminal_outcome.h"
#include "features/card_terminal/windcave_response.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tabrune {
class IdleLockService;
}

namespace tabrune::paymentlog {
class PaymentLogService;
}

namespace tabrune::card_terminal {

struct CardFlowState;
struct WindcavePost;

class WindcavePaymentService {
public:
    using Devices = std::vector<records::payment::DeviceItem>;

    // Purchase, refund, button and cancel posts; the status poll runs every 5 s, so its
    // time-out is shorter.
    static constexpr qint64 kRequestTimeoutMs = 30'000;
    static constexpr qint64 kStatusTimeoutMs = 15'000;
    static constexpr int kVerdictMemory = 200;

    // The start builds the till's one, with the till's idle lock (held while a request waits on
    // the terminal; none: nothing is held) and payment log (where each step is written; none:
    // nothing is written), and hands it to the payment state's gateway.
    explicit WindcavePaymentService(IdleLockService* idleLock = nullptr, paymentlog::PaymentLogService* paymentLog = nullptr)
        : idleLock_(idleLock), paymentLog_(paymentLog)
    {
    }
    WindcavePaymentService(const WindcavePaymentService&) = delete;
    WindcavePaymentService& operator=(const WindcavePaymentService&) = delete;

    QCoro::Task<std::optional<WindcaveResponse>> sendPurchase(Devices devices, CardFlowState& state, double amount);
    // The refunds set `cardTxnId` to the refund transaction id and `isCardRefund` first.
    QCoro::Task<std::optional<WindcaveResponse>> sendRefund(Devices devices, QString refundedReference,
                                                            CardFlowState& state, QString refundTxnId, double amount);
    QCoro::Task<std::optional<WindcaveResponse>> pollStatus(QWidget* context, CardFlowState& state);
    QCoro::Task<std::optional<WindcaveResponse>> pressButton(bool approving, QString name, QString value,
                                                             CardFlowState& state);
    // True when the terminal answered the cancel.
    QCoro::Task<bool> cancelTransaction(CardFlowState& state);

    // Recovery: asks the terminal the payment used (its device id is the row's terminal id)
    // for the transaction's state. Writes nothing to the card-flow state or the log.
    QCoro::Task<TerminalVerdict> queryOutcome(records::logs::PaymentTransactionLog row);

    // Tests: forget the logged verdicts.
    void resetForTests() { verdictLoggedTxnIds_.clear(); }
    int verdictMemorySize() const { return static_cast<int>(verdictLoggedTxnIds_.size()); }

private:
    QCoro::Task<std::optional<WindcaveResponse>> postXml(WindcavePost post);
    QCoro::Task<std::optional<WindcaveResponse>> sendPayment(Devices devices, CardFlowState& state, double amount,
                                                             bool refund, QString refundedReference);
    QCoro::Task<> logVerdict(const WindcaveResponse& response, CardFlowState& state);
    // `approved`: the verdict the screen and the log took from the same answer.
    QCoro::Task<> updateTransactionOnServer(QWidget* context, WindcaveResult result, bool approved, QString txnId,
                                            CardFlowState& state);

    QSet<QString> verdictLoggedTxnIds_;
    QNetworkAccessManager manager_;
    IdleLockService* idleLock_;
    paymentlog::PaymentLogService* paymentLog_;
};

// Copies an answer into the card-flow state.
void applyWindcaveStatus(const WindcaveResponse& response, CardFlowState& state);

}  // namespace tabrune::card_terminal
