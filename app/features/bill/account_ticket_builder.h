#pragma once
// The tickets of customer accounts, printed on the bill printer through the print queue, each
// built as one list of ticket lines (account_ticket_lines.h) that the screens also draw as their
// preview:
// - the payment receipt ("ACCOUNT PAYMENT", job "account_payment_receipt") shows one payment into
//   an account: the balance before and after it, the tender, the orders still (partly) unpaid
//   after it (oldest first, at most fifteen rows and one "Earlier" row), the credit limit and
//   what is available. A reprint carries "DUPLICATE RECEIPT";
// - the statement ("ACCOUNT STATEMENT", job "account_summary") of one account for a period: its
//   last 30 ledger lines (the earlier ones folded into one row), the period's totals, the balance
//   due, the credit limit and what is available;
// - the accounts report ("ACCOUNTS REPORT", job "all_accounts_summary"): the accounts chosen for
//   paper with their limit, credit available and due, then the period's totals.
//
// The payment is always named by its ledger row id, also right after it was taken: a receipt
// never prints "the latest payment" of an account, which another till's or a quick second
// payment could have replaced. Everything the receipt shows of the ledger is worked out up to
// that row's position (its time, then the order it was stored in).
//
// The text rules are shared with the on-screen previews and the part-payment receipt: `money`,
// `ascii`, `balanceCell`, `currency`, `ticketShopInfo`.

#include "core/database/db_value.h"
#include "data/accounts/accounts_summary.h"
#include "features/bill/account_ticket_lines.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tabrune {
class DatabaseHelper;
class MenuListController;
}

namespace tabrune::records::venue {
struct RestaurentDetailModel;
}

namespace tabrune::kitchen {
class PrintQueueManager;
}


namespace tabrune::bill {

// A charge not yet fully paid by the payments up to a receipt's payment.
struct AccountDueOrder {
    qint64 chargeTime = 0;
    QString label;
    double chargeAmount = 0.0;
    double stillDue = 0.0;

    struct Charge {
        double amount = 0.0;
        qint64 time = 0;
        QString label;
    };
    // `paid` spent on the charges oldest first; the charges left with something due, in order.
    static std::vector<AccountDueOrder> oldestFirst(const std::vector<Charge>& charges, double paid);
};

struct AccountPaymentData {
    QString accountName;
    QString accountType;
    qint64 paymentTime = 0;
    bool duplicate = false;
    QString tenderLabel;
    double amount = 0.0;
    double balanceAfter = 0.0;
    double creditLimit = 0.0;
    QString businessName;
    QString billingAddress;
    std::vector<AccountDueOrder> dueOrders;

    double balanceBefore() const;
    double available() const;
};

// One line of the statement: a charge (amount above 0), a payment or a write-off (negative; a
// write-off is labelled "Written off").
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

class AccountTicketBuilder {
public:
    static constexpr const char* kPaymentEncoder = "account_payment_receipt";
    static constexpr const char* kSummaryEncoder = "account_summary";
    static constexpr const char* kAccountsSummaryEncoder = "all_accounts_summary";
    // The statement lines a ticket shows; the earlier ones fold into one row.
    static constexpr int kShownStatementLines = 30;

    // Built once in the start order, on the till's database and print queue; `cart` gives the
    // running start's cart, whose store settings (shop texts, currency) the tickets print (none:
    // no shop texts and no symbol).
    AccountTicketBuilder(DatabaseHelper& helper, kitchen::PrintQueueManager& queue, std::function<const MenuListController*()> cart)
        : helper_(helper), queue_(queue), cart_(std::move(cart))
    {
    }

    // Queues the receipt of the payment `localAccountTransactionId` just taken into the account.
    // True when a job was stored. Never throws.
    QCoro::Task<bool> printPayment(QString localAccountId, QString localAccountTransactionId);
    // The same receipt again, with "DUPLICATE RECEIPT".
    QCoro::Task<bool> reprintPayment(QString localAccountId, QString localAccountTransactionId);
    // None for an empty id, a missing account or a missing payment row.
    QCoro::Task<std::optional<AccountPaymentData>> loadPayment(QString localAccountId, QString localAccountTransactionId,
                                                               bool duplicate);

    // The account's identity and its statement from `start`'s day to the end of `end`'s day; none
    // when the account does not exist or cannot be read (a failure is reported).
    QCoro::Task<std::optional<AccountSummaryData>> loadSummary(QString localAccountId, QDateTime start, QDateTime end);
    // Loads the same data and queues the statement ticket for the bill printer: true once queued.
    QCoro::Task<bool> printSummary(QString localAccountId, QDateTime start, QDateTime end);
    // Queues the accounts report of `data` (no further read): true once queued; a failure is
    // reported.
    QCoro::Task<bool> printAccountsSummary(data::AccountsSummaryData data);

    // The tickets' lines, header to footer, as printed and previewed.
    static std::vector<TicketLine> paymentLines(const AccountPaymentData& data, const TicketShopInfo& shop, const QString& currency,
                                                const QString& cashier);
    static std::vector<TicketLine> summaryLines(const AccountSummaryData& data, const QDateTime& printedAt, const TicketShopInfo& shop,
                                                const QString& cashier, const QString& currency);
    static std::vector<TicketLine> accountsSummaryLines(const data::AccountsSummaryData& data, const QDateTime& printedAt,
                                                        const TicketShopInfo& shop, const QString& cashier, const QString& currency);

    // One receipt ticket, with the job-id footer when `jobId` is not empty.
    static QByteArray encodePaymentReceipt(const AccountPaymentData& data, const TicketShopInfo& shop, const QString& currency,
                                           const QString& cashier, const QString& jobId);

    // The shop header (name, address, phone, tax number, the time, the title) and footer (the
    // separator and the sign-off) as printer bytes, for receipts built beside these tickets.
    static QByteArray shopHeader(const TicketShopInfo& shop, const QString& title, qint64 timeMs);
    static QByteArray shopFooter(const TicketShopInfo& shop);

    // Two decimals, no symbol, never "-0.00".
    static QString money(double x);
    // A balance: money when 0 or more, else "Adv " and the absolute value.
    static QString balanceCell(double balance);
    // Every character below 32 or above 126 becomes "?".
    static QString ascii(const QString& text);
    // "ClearBalance" is "Cleared", an empty tender "Payment".
    static QString tenderLabel(const QString& paymentType);
    // A stored number: numbers as they are, text parsed, anything else 0.
    static double num(const DbValue& value);
    // The store's currency symbol; empty when none is set.
    QString currency() const;
    // The shop's texts from the printer setup of the restaurant the till holds (its title when
    // the setup has no name).
    TicketShopInfo ticketShopInfo() const;
    // The same of `restaurant`.
    static TicketShopInfo ticketShopInfoOf(const records::venue::RestaurentDetailModel& restaurant);

private:
    QCoro::Task<bool> print(QString localAccountId, QString localAccountTransactionId, bool duplicate);
    // Queues `lines` as one bill-printer ticket under `encoderName`.
    QCoro::Task<bool> enqueue(std::vector<TicketLine> lines, QString encoderName, QString what);

    DatabaseHelper& helper_;
    kitchen::PrintQueueManager& queue_;
    std::function<const MenuListController*()> cart_;
};

}  // namespace tabrune::bill
