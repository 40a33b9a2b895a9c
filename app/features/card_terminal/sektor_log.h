#pragma once
// How the Sektor client and card flow write their steps to the payment log: one step with the
// flow's log context as it stands when the step is written (a retry's new correlation id never
// relabels a step already on its way), status polls through the log's poll collapsing, and the
// failure step of a call that got no usable answer.

#include "features/card_payment_log/payment_log_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tabrune::card_terminal::sektor {

using paymentlog::PaymentLogContext;
using records::logs::PaymentGateway;
using records::logs::PaymentLogEvent;
using records::logs::PaymentLogOperation;

struct SektorLogStep {
    PaymentLogEvent event = PaymentLogEvent::response;
    PaymentLogOperation operation = PaymentLogOperation::purchase;
    std::optional<double> amount;
    std::optional<double> surchargeAmount;
    std::optional<QString> authCode;
    std::optional<QString> stan;
    std::optional<QString> gatewayTxnId;
    std::optional<QString> requestPayload;
    std::optional<QString> responsePayload;
    std::optional<QString> resultCode;
    std::optional<QString> resultText;
    std::optional<QString> failureReason;
    std::optional<int> httpStatus;
    std::optional<qint64> durationMs;
};

struct SektorStatusStep {
    PaymentLogEvent event = PaymentLogEvent::response;
    QString statusKey;
    qint64 durationMs = 0;
    std::optional<int> httpStatus;
    QString responsePayload;
    QString resultCode;
    QString resultText;
    QString failureReason;
};

// Writes one step under `context` (copied now); completes when it is stored or reported.
QCoro::Task<> writeStep(PaymentLogContext context, SektorLogStep step);
QCoro::Task<> writeStep(const std::shared_ptr<PaymentLogContext>& context, SektorLogStep step);
// Writes a status poll under `context`; started, not awaited.
void writeStatusStep(PaymentLogContext context, SektorStatusStep step);
// The step of a call without a usable answer: event timeout when the message speaks of a
// time-out, else error; the request (the URL, or "POST <url>\n<body>") and the duration.
QCoro::Task<> logFailure(PaymentLogContext context, PaymentLogOperation operation, qint64 durationMs, QString message,
                         QString requestPayload, std::optional<int> httpStatus, QString responsePayload);
// A step before any correlation id exists (the log gives it a "LOCAL-" id); not awaited.
void logWithoutCorrelation(paymentlog::PaymentLogService* log, PaymentGateway gateway, QString orderId, SektorLogStep step);

}  // namespace tabrune::card_terminal::sektor
