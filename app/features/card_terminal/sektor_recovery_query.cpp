/*
 * Adapts the Sektor status query to the form payment recovery expects: a callable that takes a
 * stored log row and yields a verdict. The row's terminal and session go to
 * `SectorPaymentService::queryOutcome`, and the answer is translated into recovery's own verdict
 * type.
 */
#include "features/card_terminal/sektor_recovery_query.h"

#include "features/card_terminal/sektor_payment_service.h"

namespace tabrune::card_terminal::sektor {

using cardrecovery::TerminalVerdict;
using cardrecovery::TerminalVerdictKind;

// Amounts, authorisation code and reference are carried over for an approved verdict only; with
// the other kinds those fields keep their defaults.
TerminalVerdict toTerminalVerdict(const SektorVerdict& v)
{
    TerminalVerdict out;
    out.detail = v.detail;
    switch (v.kind) {
    case SektorVerdict::Kind::approved:
        out.kind = TerminalVerdictKind::approved;
        out.amount = v.amount;
        out.surchargeAmount = v.surchargeAmount;
        out.authCode = v.authCode;
        out.reference = v.reference;
        break;
    case SektorVerdict::Kind::declined: out.kind = TerminalVerdictKind::declined; break;
    case SektorVerdict::Kind::cancelled: out.kind = TerminalVerdictKind::cancelled; break;
    case SektorVerdict::Kind::inProgress: out.kind = TerminalVerdictKind::inProgress; break;
    // The detail copied above is replaced here, so an unknown session can be told from other
    // unknown verdicts by its text.
    case SektorVerdict::Kind::notFound:
        out.kind = TerminalVerdictKind::unknown;
        out.detail = QStringLiteral("The terminal does not know the session: ") + v.detail;
        break;
    case SektorVerdict::Kind::unknown: out.kind = TerminalVerdictKind::unknown; break;
    }
    return out;
}

namespace {

// A plain coroutine: the query's lambda captures the lock and only forwards to it.
QCoro::Task<TerminalVerdict> askSektor(records::logs::PaymentTransactionLog row, IdleLockService* idleLock,
                                       paymentlog::PaymentLogService* paymentLog)
{
    // A row without a terminal or session id is still asked about, with empty text in its place.
    const SektorVerdict verdict = co_await SectorPaymentService::queryOutcome(
        row.terminalId.value_or(QString()), row.gatewayTxnId.value_or(QString()), row.txnId, std::nullopt, idleLock, paymentLog);
    co_return toTerminalVerdict(verdict);
}

}  // namespace

cardrecovery::TerminalStatusQuery sektorRecoveryQuery(IdleLockService* idleLock, paymentlog::PaymentLogService* paymentLog)
{
    // Both pointers are captured unowned, so the services must outlive the returned query and its
    // running tasks. The lambda is no coroutine itself: `askSektor` keeps its arguments in its own
    // frame, so a task can outlive the lambda.
    return [idleLock, paymentLog](records::logs::PaymentTransactionLog row) -> QCoro::Task<TerminalVerdict> {
        return askSektor(std::move(row), idleLock, paymentLog);
    };
}

}  // namespace tabrune::card_terminal::sektor
