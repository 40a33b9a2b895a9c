/*
 * Turns an accounts summary into a list of ticket lines and queues that list as one job for the
 * bill printer. reportLines takes the time, shop, cashier and currency as arguments, so the same
 * inputs can feed a preview or a print. printAccountsSummary gathers them from the shared
 * controllers, gives the finished lines to the job's encoder and waits for the printer to be
 * resolved before it enqueues. The shared instance works on the shared print queue manager, which
 * it holds by reference.
 */
#include "features/account_screens/accounts_report_ticket.h"

#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "features/kitchen_ticket/kot_encoder.h"
#include "features/menu/menu_list_controller.h"
#include "features/print_queue/print_queue_manager.h"

#include <QLocale>

namespace tabrune::account_screens {

AccountsReportTickets& AccountsReportTickets::instance()
{
    static AccountsReportTickets tickets(kitchen::PrintQueueManager::instance());
    return tickets;
}

std::vector<TicketLine> AccountsReportTickets::reportLines(const data::AccountsSummaryData& d, const QDateTime& printedAt,
                                                           const TicketShopInfo& shop, const QString& cashier, const QString& currencySymbol)
{
    using namespace TicketLines;
    using data::AccountActivityFilter;
    const QLocale english(QLocale::English);
    std::vector<TicketLine> out = header(shop, QStringLiteral("ACCOUNTS REPORT"), printedAt);
    out.push_back(label(QStringLiteral("Period:"), english.toString(d.from, QStringLiteral("dd MMM yyyy")) + QStringLiteral(" - ") +
                                                       english.toString(d.to, QStringLiteral("dd MMM yyyy"))));
    if (d.filter != AccountActivityFilter::all)
        out.push_back(label(QStringLiteral("Showing:"), data::activityLabel(d.filter)));
    if (!cashier.trimmed().isEmpty())
        out.push_back(label(QStringLiteral("Cashier:"), cashier.trimmed()));
    out.push_back(rule());
    // The column weights add up to 12 (4 + 2 + 3 + 3), here and in each account row; the
    // single-cell count row further down takes all 12.
    out.push_back(row({{QStringLiteral("Account"), 4, false}, {QStringLiteral("Limit"), 2, true}, {QStringLiteral("Available"), 3, true},
                       {QStringLiteral("Due"), 3, true}},
                      true));
    for (const auto& r : d.rows) {
        // The name goes through ascii() before the cut, so the 15 characters are counted on the
        // converted text.
        const QString name = ascii(r.displayName());
        out.push_back(row({{name.left(15), 4, false}, {money(r.limit), 2, true}, {money(r.available()), 3, true}, {money(r.due()), 3, true}}));
    }
    if (d.rows.empty())
        out.push_back(center(QStringLiteral("No accounts to show")));
    out.push_back(rule());
    out.push_back(row({{QStringLiteral("Accounts (%1)").arg(d.rows.size()), 12, false}}));
    // The filter decides which totals appear: charged orders alone leave out payments and
    // write-offs, transactions alone leave out charges, and the unfiltered report has both.
    if (d.filter != AccountActivityFilter::transactions)
        out.push_back(amount(QStringLiteral("Charges (%1)").arg(d.chargedCount()), d.chargedTotal()));
    if (d.filter != AccountActivityFilter::chargedOrders) {
        // Negated to show money that lowers the balance: a paid total of 50 is passed on as -50.
        out.push_back(amount(QStringLiteral("Payments (%1)").arg(d.paidCount()), -d.paidTotal()));
        out.push_back(amount(QStringLiteral("Written off"), -d.writtenOff()));
    }
    out.push_back(shortRule());
    out.push_back(total(d.totalDue(), currencySymbol));
    if (d.totalAdvance() > 0)
        out.push_back(amount(QStringLiteral("Advance"), d.totalAdvance()));
    out.push_back(amount(QStringLiteral("Credit Limit"), d.totalLimit()));
    out.push_back(amount(QStringLiteral("Available"), d.totalAvailable()));
    for (auto& l : footer(shop))
        out.push_back(std::move(l));
    return out;
}

QCoro::Task<bool> AccountsReportTickets::printAccountsSummary(data::AccountsSummaryData data)
{
    try {
        const std::vector<TicketLine> lines = reportLines(data, Clock::instance().now(), TicketShopInfo::fromControllers(),
                                                          Session::instance().employeeFullName(),
                                                          MenuListController::shared().currencySymbol.get());
        kitchen::SingleJob job;
        // The lambda holds its own copy of the lines, so the encoder does not depend on this
        // coroutine's locals still being there.
        job.encoder = [lines](kitchen::PayloadRecorder& recorder) { recorder.printTicket(AccountSummaryTickets::encode(lines, recorder.jobId())); };
        job.encoderName = QString::fromLatin1(kEncoder);
        job.printType = records::print::PrintType::bot;
        job.action = records::print::PrintAction::settlementPaymentReceipt;
        auto resolving = queue_.resolveBillPrinter();
        job.target = co_await std::move(resolving);
        auto enqueued = queue_.enqueueSingle(std::move(job));
        const kitchen::EnqueueResult result = co_await std::move(enqueued);
        // An enqueue that returns without throwing still counts as a failure when it queued
        // nothing.
        co_return !result.queued.isEmpty();
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AccountTicketBuilder.printAccountsSummary"), ErrorSeverity::recoverable);
        co_return false;
    }
}

}  // namespace tabrune::account_screens
