#pragma once
// One step of a card transaction as the terminal clients describe it, written to the payment
// log (the log redacts every payload before it stores it).

#include "domain/entities/logs/payment_transaction_log.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune::paymentlog {
class PaymentLogService;
}

namespace tabrune::card_terminal {

struct TerminalStep {
    records::logs::PaymentLogEvent event = records::logs::PaymentLogEvent::response;
    records::logs::PaymentGateway gateway = records::logs::PaymentGateway::pos;
    records::logs::PaymentLogOperation operation = records::logs::PaymentLogOperation::status;
    QString correlationId;
    std::optional<double> amount;
    std::optional<double> surchargeAmount;
    QString authCode;
    std::optional<qint64> durationMs;
    QString failureReason;
    QString gatewayTxnId;
    std::optional<int> httpStatus;
    QString orderId;
    QString requestPayload;
    QString responsePayload;
    QString resultCode;
    QString resultText;
    QString stan;
    QString terminalId;
};

// Writes one step to `log` (the till's; none: nothing is written); never fails to its caller.
QCoro::Task<> logTerminalStep(paymentlog::PaymentLogService* log, TerminalStep step);
// Writes one status-poll step unless it repeats the previous poll of the same transaction
// (`statusKey` tells one terminal state from another). True when a step was written.
QCoro::Task<bool> logTerminalPoll(paymentlog::PaymentLogService* log, TerminalStep step, QString statusKey);

}  // namespace tabrune::card_terminal
