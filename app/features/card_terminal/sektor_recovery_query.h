#pragma once
// The Sektor terminal's answer to payment recovery: the status query that asks the terminal a
// stored payment log row names ("<ip>:<port>" in TerminalId) about the row's session
// (GatewayTxnId), logged under the row's transaction id. Recovery plugs it in with
// `setTerminalQuery(PaymentGateway::sektor, sektorRecoveryQuery())`.

#include "features/card_terminal/terminal_status_port.h"
#include "features/card_terminal/sektor_responses.h"

namespace tabrune {
class IdleLockService;
}

namespace tabrune::paymentlog {
class PaymentLogService;
}

namespace tabrune::card_terminal::sektor {

// A session the terminal does not know is not taken for "never charged": it is unknown.
cardrecovery::TerminalVerdict toTerminalVerdict(const SektorVerdict& verdict);
// `idleLock`: the till's, held while the terminal is asked (none: nothing is held);
// `paymentLog`: the till's, where the query is logged (none: nothing is written).
cardrecovery::TerminalStatusQuery sektorRecoveryQuery(IdleLockService* idleLock = nullptr,
                                                      paymentlog::PaymentLogService* paymentLog = nullptr);

}  // namespace tabrune::card_terminal::sektor
