#pragma once
// What a terminal says, asked afterwards, about one card transaction: the question is built
// from what a stored payment-log row holds, the answer is the terminal's verdict. Recovery of
// interrupted payments asks through it; only an explicit answer of the terminal counts.

#include <QString>

#include <optional>

namespace tabrune::card_terminal {

// The ids of a payment-log row that name the transaction on its terminal.
struct TerminalQuery {
    QString txnId;         // our transaction id (the row's TxnId)
    QString gatewayTxnId;  // the row's GatewayTxnId (may be empty)
    QString terminalId;    // the row's TerminalId: the terminal the payment used
};

struct TerminalVerdict {
    enum class Kind {
        approved,
        declined,
        cancelled,
        inProgress,  // the terminal still works on it: ask again later
        unknown      // no answer, an unreadable answer, or no such terminal: nothing is known
    };
    Kind kind = Kind::unknown;
    QString reference;  // the gateway's transaction reference (approved)
    QString authCode;   // (approved)
    std::optional<double> amount;           // charged, currency units, without cash-out where the terminal tells
    std::optional<double> surchargeAmount;  // currency units
    QString detail;     // the terminal's text or why nothing is known

    static TerminalVerdict unknownBecause(QString why)
    {
        TerminalVerdict v;
        v.detail = std::move(why);
        return v;
    }
};

// "approved", "declined", "cancelled", "inProgress", "unknown".
inline QString toString(TerminalVerdict::Kind kind)
{
    switch (kind) {
    case TerminalVerdict::Kind::approved: return QStringLiteral("approved");
    case TerminalVerdict::Kind::declined: return QStringLiteral("declined");
    case TerminalVerdict::Kind::cancelled: return QStringLiteral("cancelled");
    case TerminalVerdict::Kind::inProgress: return QStringLiteral("inProgress");
    case TerminalVerdict::Kind::unknown: break;
    }
    return QStringLiteral("unknown");
}

}  // namespace tabrune::card_terminal
