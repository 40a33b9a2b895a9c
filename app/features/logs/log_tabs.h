#pragma once
// The logs the logs hub offers, in their order, with their labels; four of them (account,
// cash-up, payment and printer logs) are not offered on a captain till that takes no payments.

#include <QString>

#include <vector>

namespace tabrune::logs {

enum class LogTab { account, cashUp, firebase, kds, orderSync, orderOutbox, payment, printer, refund };

QString logTabLabel(LogTab tab);  // "Account Log", ...
QString logTabName(LogTab tab);   // "account", "cashUp", ... (the tab's key ends with it)
// Read at the moment it is asked: the till device type "nosettlement" (any case) hides four.
bool isAvailable(LogTab tab);
std::vector<LogTab> available();

}  // namespace tabrune::logs
