#pragma once
// The accounts report ticket: the accounts chosen for paper with their limit, credit available
// and due, then the period's charges, payments and write-offs and the totals. Printed on the
// bill printer and previewed line for line from the same ticket lines.

#include "data/accounts/accounts_summary.h"
#include "features/account_screens/account_statement_ticket.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <vector>

namespace tabrune::account_screens {

class AccountsReportTickets {
public:
    static constexpr const char* kEncoder = "all_accounts_summary";

    static AccountsReportTickets& instance();
    explicit AccountsReportTickets(kitchen::PrintQueueManager& queue) : queue_(queue) {}

    static std::vector<TicketLine> reportLines(const data::AccountsSummaryData& data, const QDateTime& printedAt, const TicketShopInfo& shop,
                                               const QString& cashier, const QString& currencySymbol);
    // Queues the report of `data` for the bill printer: true once queued; a failure is reported.
    QCoro::Task<bool> printAccountsSummary(data::AccountsSummaryData data);

private:
    kitchen::PrintQueueManager& queue_;
};

}  // namespace tabrune::account_screens
