#pragma once
// The account statement ticket: one account's statement for a period as the bill printer prints
// it and as the print-statement dialog previews it. Both are drawn from the same list of ticket
// lines (rows of cells on the printer's twelve-part grid and centred texts), so the preview is
// exactly what prints.
//
// Amounts print with two decimals and no currency symbol (a value that rounds to zero is
// "0.00"); the balance-due line carries the store's symbol.

#include "features/bill/bill_ticket_builder.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tabrune {
class DatabaseHelper;
}

namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::account_screens {

// One cell of a ticket row: its text, its share of the twelve-part grid and its alignment.
struct TicketCell {
    QString text;
    int weight = 12;
    bool right = false;
};

// One ticket line: a row of cells, or a text centred across the paper (wrapping when long).
struct TicketLine {
    bool centred = false;
    bool bold = false;
    std::vector<TicketCell> cells;  // a row
    QString text;                   // a centred line
};

// The shop lines of account tickets, each trimmed; empty when missing or "null"; a tax number of
// "0" counts as empty.
struct TicketShopInfo {
    QString name;
    QString address;
    QString phone;
    QString signOff;
    QString taxNumber;

    // From the restaurant detail the till holds: the printer setup's name, else the title.
    static TicketShopInfo fromControllers();
};

// The building blocks of account tickets, shared by the printed ticket and its preview.
namespace TicketLines {
inline constexpr int kRuleWidth = 47;
TicketLine row(std::vector<TicketCell> cells, bool bold = false);
TicketLine label(const QString& label, const QString& value);
TicketLine amount(const QString& label, double amount);
TicketLine total(double amount, const QString& currencySymbol);
TicketLine center(const QString& text, bool bold = false);
TicketLine rule();
TicketLine shortRule();
std::vector<TicketLine> header(const TicketShopInfo& shop, const QString& title, const QDateTime& at);
std::vector<TicketLine> footer(const TicketShopInfo& shop);

// Two decimals, a value that rounds to zero "0.00".
QString money(double amount);
// A balance: money when 0 or more, else "Adv " and the absolute value.
QString balanceCell(double balance);
// Every character outside the codes 32 to 126 replaced by "?".
QString ascii(const QString& text);
}  // namespace TicketLines

// One line of the statement ticket: a charge (amount above 0), a payment or a write-off
// (negative; a write-off is labelled "Written off").
struct AccountStatementLine {
    qint64 at = 0;
    QString label;
    double amount = 0.0;
    double balance = 0.0;
    QString second;  // "Acct disc 1.50" on a discounted charge
};

// The data of one account's statement ticket.
struct AccountSummaryData {
    QString name;
    QString accountType;
    QString businessName;
    QString billingAddress;
    QString phone;
    QString taxNumber;
    QString status;
    qint64 fromMs = 0;
    qint64 toMs = 0;
    double creditLimit = 0.0;
    double openingBalance = 0.0;
    std::vector<AccountStatementLine> lines;

    double balanceDue() const;
    int chargeCount() const;
    int paymentCount() const;
    static double sum(const std::vector<const AccountStatementLine*>& lines);
};

class AccountSummaryTickets {
public:
    static constexpr const char* kEncoder = "account_summary";
    static constexpr int kShownLines = 30;

    static AccountSummaryTickets& instance();
    AccountSummaryTickets(kitchen::PrintQueueManager& queue, DatabaseHelper& helper) : queue_(queue), helper_(helper) {}

    // The account's identity and its statement from `start`'s day to the end of `end`'s day; none
    // when the account does not exist or cannot be read.
    QCoro::Task<std::optional<AccountSummaryData>> loadSummary(QString localAccountId, QDateTime start, QDateTime end);
    // Loads the same data and queues the statement ticket for the bill printer: true once queued.
    QCoro::Task<bool> printSummary(QString localAccountId, QDateTime start, QDateTime end);

    // The ticket's lines (header to footer) as printed and previewed.
    static std::vector<TicketLine> statementLines(const AccountSummaryData& data, const QDateTime& printedAt, const TicketShopInfo& shop,
                                                  const QString& cashier, const QString& currencySymbol);
    // Printer bytes of `lines`, with the job's footer when `jobId` is not empty, and the cut.
    static QByteArray encode(const std::vector<TicketLine>& lines, const QString& jobId);

private:
    kitchen::PrintQueueManager& queue_;
    DatabaseHelper& helper_;
};

}  // namespace tabrune::account_screens
