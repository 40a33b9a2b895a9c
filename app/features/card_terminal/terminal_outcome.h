#pragma once
// What the clients answer recovery when it asks what became of a payment: the verdict of the
// recovery's own port, built from a stored payment-log row (its TxnId, GatewayTxnId and
// TerminalId name the transaction and the terminal it used).

#include "features/card_terminal/terminal_status_port.h"

#include <QString>

namespace tabrune::card_terminal {

using cardrecovery::TerminalVerdict;
using cardrecovery::TerminalVerdictKind;

// Nothing is known, and why.
inline TerminalVerdict unknownVerdict(QString why)
{
    TerminalVerdict v;
    v.detail = std::move(why);
    return v;
}

}  // namespace tabrune::card_terminal
