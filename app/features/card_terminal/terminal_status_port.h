#pragma once
// How the recovery of interrupted card payments asks a terminal what became of a payment. One
// query per gateway, plugged in by whoever owns that gateway's client. The query is handed the
// stored payment log row and must ask the terminal that row names (TerminalId, the terminal
// session or gateway reference in GatewayTxnId, the transaction id in TxnId), never merely the
// first terminal of its kind. It only asks: it never starts, cancels or refunds anything.
// It lives with the terminal clients that answer it, below the recovery that asks.

#include "domain/entities/logs/payment_transaction_log.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tabrune::cardrecovery {

enum class TerminalVerdictKind {
    approved,    // the card was charged
    declined,
    cancelled,
    inProgress,  // the terminal still works on it: ask again later
    unknown,     // no usable answer (unreachable, time-out, unreadable answer, no settings)
};

struct TerminalVerdict {
    TerminalVerdictKind kind = TerminalVerdictKind::unknown;
    // For an approval, when the terminal tells them (currency units): the total the card was
    // charged, of which the card surcharge and any cash handed out.
    std::optional<double> amount;
    std::optional<double> surchargeAmount;
    std::optional<double> cashOutAmount;
    QString authCode;
    QString reference;  // the gateway's transaction reference, when it has one
    QString detail;     // the terminal's own words, for the log and staff

    static TerminalVerdict of(TerminalVerdictKind kind) { return TerminalVerdict{kind}; }
};

// Never throws: a failure is the verdict unknown. Must finish within the terminal's time-out.
using TerminalStatusQuery = std::function<QCoro::Task<TerminalVerdict>(records::logs::PaymentTransactionLog row)>;

}  // namespace tabrune::cardrecovery
