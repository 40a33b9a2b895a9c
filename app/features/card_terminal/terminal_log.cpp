/*
 * Copies the fields of a TerminalStep onto the payment log's own records. logTerminalStep writes
 * an ordinary step as a PaymentLogEntry; logTerminalPoll turns a status check into a
 * PaymentStatusPoll and leaves the choice of writing it to logStatusChange. Both take the step by
 * value, so the coroutine owns its strings across the wait.
 */
#include "features/card_terminal/terminal_log.h"

#include "features/card_payment_log/payment_log_service.h"

namespace tabrune::card_terminal {

QCoro::Task<> logTerminalStep(paymentlog::PaymentLogService* log, TerminalStep step)
{
    if (!log)
        co_return;
    paymentlog::PaymentLogEntry entry;
    entry.amount = step.amount;
    entry.authCode = step.authCode;
    entry.correlationId = step.correlationId;
    entry.durationMs = step.durationMs;
    entry.failureReason = step.failureReason;
    entry.gatewayTxnId = step.gatewayTxnId;
    entry.httpStatus = step.httpStatus;
    entry.orderId = step.orderId;
    entry.requestPayload = step.requestPayload;
    entry.responsePayload = step.responsePayload;
    entry.resultCode = step.resultCode;
    entry.resultText = step.resultText;
    entry.stan = step.stan;
    entry.surchargeAmount = step.surchargeAmount;
    entry.terminalId = step.terminalId;
    co_await log->log(step.event, step.gateway, step.operation, std::move(entry));
}

// A poll record takes over no amounts, authorisation code, stan, terminal id or request payload:
// values set for those on the step are dropped here.
QCoro::Task<bool> logTerminalPoll(paymentlog::PaymentLogService* log, TerminalStep step, QString statusKey)
{
    if (!log)
        co_return false;
    paymentlog::PaymentStatusPoll poll;
    poll.correlationId = step.correlationId;
    // An unmeasured duration is stored as 0, not as absent.
    poll.durationMs = step.durationMs.value_or(0);
    poll.event = step.event;
    poll.failureReason = step.failureReason;
    poll.gateway = step.gateway;
    poll.gatewayTxnId = step.gatewayTxnId;
    poll.httpStatus = step.httpStatus;
    poll.operation = step.operation;
    poll.orderId = step.orderId;
    poll.responsePayload = step.responsePayload;
    poll.resultCode = step.resultCode;
    poll.resultText = step.resultText;
    poll.statusKey = std::move(statusKey);
    co_return co_await log->logStatusChange(std::move(poll));
}

}  // namespace tabrune::card_terminal
