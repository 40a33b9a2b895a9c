/*
 * Turns Sektor steps into payment-log entries and hands them to the log. Ordinary steps return a
 * task, so a caller can wait until its request is written before it contacts the terminal; status
 * polls and steps without a correlation id are started and left to finish alone. The tasks take
 * their data by value, because they may still run after the caller has moved on.
 */
#include "features/card_terminal/sektor_log.h"

namespace tabrune::card_terminal::sektor {

namespace {

// Absent texts become null strings, while amounts, duration and HTTP status stay optional, so an
// amount of 0 remains distinct from no amount.
paymentlog::PaymentLogEntry entryOf(const SektorLogStep& step)
{
    paymentlog::PaymentLogEntry e;
    e.amount = step.amount;
    e.authCode = step.authCode.value_or(QString());
    e.durationMs = step.durationMs;
    e.failureReason = step.failureReason.value_or(QString());
    e.gatewayTxnId = step.gatewayTxnId.value_or(QString());
    e.httpStatus = step.httpStatus;
    e.requestPayload = step.requestPayload.value_or(QString());
    e.responsePayload = step.responsePayload.value_or(QString());
    e.resultCode = step.resultCode.value_or(QString());
    e.resultText = step.resultText.value_or(QString());
    e.stan = step.stan.value_or(QString());
    e.surchargeAmount = step.surchargeAmount;
    return e;
}

// Owns the context while the write runs, since writeStatusStep is no coroutine and returns without
// waiting.
QCoro::Task<> statusTask(PaymentLogContext context, paymentlog::PaymentStatusPoll poll)
{
    co_await context.logStatusChange(std::move(poll));
}

QCoro::Task<> plainTask(paymentlog::PaymentLogService* log, PaymentGateway gateway, PaymentLogEvent event,
                        PaymentLogOperation operation, paymentlog::PaymentLogEntry entry)
{
    if (log)
        co_await log->log(event, gateway, operation, std::move(entry));
}

}  // namespace

QCoro::Task<> writeStep(PaymentLogContext context, SektorLogStep step)
{
    co_await context.log(step.event, step.operation, entryOf(step));
}

QCoro::Task<> writeStep(const std::shared_ptr<PaymentLogContext>& context, SektorLogStep step)
{
    // This overload is no coroutine, so the copy is made during the call itself; `context` must
    // not be null.
    return writeStep(PaymentLogContext(*context), std::move(step));
}

void writeStatusStep(PaymentLogContext context, SektorStatusStep step)
{
    paymentlog::PaymentStatusPoll poll;
    poll.durationMs = step.durationMs;
    poll.event = step.event;
    poll.failureReason = step.failureReason;
    poll.httpStatus = step.httpStatus;
    poll.responsePayload = step.responsePayload;
    poll.resultCode = step.resultCode;
    poll.resultText = step.resultText;
    poll.statusKey = step.statusKey;
    auto started = statusTask(std::move(context), std::move(poll));
    (void)started;
}

QCoro::Task<> logFailure(PaymentLogContext context, PaymentLogOperation operation, qint64 durationMs, QString message,
                         QString requestPayload, std::optional<int> httpStatus, QString responsePayload)
{
    SektorLogStep step;
    // The word itself decides, in any case: "Query timeout" gives timeout, "Connection timed out"
    // gives error. Rewording a caller's message can change the logged event.
    step.event = message.toLower().contains(QStringLiteral("timeout")) ? PaymentLogEvent::timeout : PaymentLogEvent::error;
    step.operation = operation;
    step.requestPayload = requestPayload;
    step.durationMs = durationMs;
    step.failureReason = message;
    step.httpStatus = httpStatus;
    if (!responsePayload.isEmpty())
        step.responsePayload = responsePayload;
    co_await writeStep(std::move(context), std::move(step));
}

void logWithoutCorrelation(paymentlog::PaymentLogService* log, PaymentGateway gateway, QString orderId, SektorLogStep step)
{
    paymentlog::PaymentLogEntry entry = entryOf(step);
    entry.orderId = std::move(orderId);
    // Dropping the task object does not stop it: a QCoro task starts at once and runs on detached.
    auto started = plainTask(log, gateway, step.event, step.operation, std::move(entry));
    (void)started;
}

}  // namespace tabrune::card_terminal::sektor
