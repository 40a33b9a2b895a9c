#pragma once
// The front through which the payment controller (and through it the payment screen and the
// refunds) reaches the Windcave and Adyen clients, and through which a finished card
// transaction is reported to the back office. Bound to one card-flow state (the payment
// controller's) for its life. None of its operations throws.
//
// For recovery of interrupted payments each gateway offers a status query that takes the
// stored payment-log row and gives the terminal's verdict: each has the shape of recovery's
// `cardrecovery::TerminalStatusQuery`.

#include "core/network/api_response.h"
#include "domain/entities/payment/card_details_model.h"
#include "features/card_terminal/terminal_outcome.h"
#include "features/card_terminal/windcave_response.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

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
class WindcavePaymentService;
class AdyenTerminalClient;

// The till's terminal clients, built once by the start: every card flow and recovery question
// goes through the same ones (they remember which verdicts were logged).
struct TerminalClients {
    WindcavePaymentService& windcave;
    AdyenTerminalClient& adyen;
    // The till's idle lock, held while card work waits on a terminal or on staff (the Sektor
    // clients and the signature questions take it from here; none: nothing is held).
    IdleLockService* idleLock = nullptr;
    // The till's payment log, where the flows' and the Sektor clients' steps are written (none:
    // nothing is written).
    paymentlog::PaymentLogService* paymentLog = nullptr;
};

class PaymentGatewayService {
public:
    using Devices = std::vector<records::payment::DeviceItem>;

    PaymentGatewayService(CardFlowState& state, TerminalClients clients);

    CardFlowState& state() { return state_; }
    TerminalClients clients() const { return {windcave_, adyen_, idleLock_, paymentLog_}; }

    QCoro::Task<std::optional<WindcaveResponse>> sendWindCavePayment(Devices devices, double amount);
    // Sets `cardTxnId` to the refund transaction id and `isCardRefund`; the refunded
    // transaction's reference becomes the MRef.
    QCoro::Task<std::optional<WindcaveResponse>> sendWindCaveRefund(Devices devices, QString refundTxnId,
                                                                    QString refundedReference, double amount);
    QCoro::Task<std::optional<WindcaveResponse>> getWindCavePaymentStatus(QWidget* context);
    QCoro::Task<std::optional<WindcaveResponse>> pressWindCaveButton(QString name, QString value, bool approving);
    QCoro::Task<bool> cancelWindCaveTransaction();

    QCoro::Task<> sendAdyenPayment(double amount);
    // Asks the Adyen terminal to abort the running payment and waits for its answer (true:
    // accepted). The payment's outcome still comes from the status requests.
    QCoro::Task<bool> abortAdyenPayment();
    // One status request; on a verdict the transaction is reported to the back office (not
    // awaited).
    QCoro::Task<> getAdyenPaymentStatus(QWidget* context);

    // Posts {"txnReferenceId", "paymentStatus", "requestData", "responseData"} to the back
    // office's update-transaction endpoint (the busy indicator shows unless told otherwise);
    // the answer, or a failure answer when the call threw (reported). Never throws.
    QCoro::Task<ApiResponse> updateTransaction(QWidget* context, nlohmann::ordered_json body, bool showBusy = true);

    // Ten characters of A-Z and 0-9 (the Adyen payment request's ServiceID).
    static QString generateServiceId();

    // Recovery's questions to the terminal a payment used, through these clients.
    QCoro::Task<TerminalVerdict> queryWindcaveOutcome(records::logs::PaymentTransactionLog row);
    QCoro::Task<TerminalVerdict> queryAdyenOutcome(records::logs::PaymentTransactionLog row);

private:
    CardFlowState& state_;
    WindcavePaymentService& windcave_;
    AdyenTerminalClient& adyen_;
    IdleLockService* idleLock_;
    paymentlog::PaymentLogService* paymentLog_;
};

}  // namespace tabrune::card_terminal
