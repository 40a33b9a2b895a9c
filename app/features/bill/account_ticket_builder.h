#pragma once
// The tickets of customer accounts, printed on the bill printer through the print queue. The
// payment receipt ("ACCOUNT PAYMENT", job "account_payment_receipt") shows one payment into an
// account: the balance before and after it, the tender, the orders still (partly) unpaid after
// it (oldest first, at most fifteen rows and one "Earlier" row), the credit limit and what is
// available. A reprint carries "DUPLICATE RECEIPT".
//
// The payment is always named by its ledger row id, also right after it was taken: a receipt
// never prints "the latest payment" of an account, which another till's or a quick second
// payment could have replaced. Everything the receipt shows of the ledger is worked out up to
// that row's position (its time, then the order it was stored in).
//
// The text rules are shared with the on-screen previews: `money`, `ascii`, `currency`,
// `ticketShopInfo`.

#include "core/database/db_value.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace tabrune {
class DatabaseHelper;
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

// The shop's texts on the account tickets (each trimmed; "null" and a tax number "0" empty).
struct AccountShopInfo {
    QString name;
    QString address;
    QString phone;
    QString signOff;
    QString taxNumber;
};

class AccountTicketBuilder {
public:
    static constexpr const char* kPaymentEncoder = "account_payment_receipt";

    AccountTicketBuilder(DatabaseHelper& helper, kitchen::PrintQueueManager& queue) : helper_(helper), queue_(queue) {}
    // The till's builder, on its database and print queue.
    static AccountTicketBuilder& instance();

    // Queues the receipt of the payment `localAccountTransactionId` just taken into the account.
    // True when a job was stored. Never throws.
    QCoro::Task<bool> printPayment(QString localAccountId, QString localAccountTransactionId);
    // The same receipt again, with "DUPLICATE RECEIPT".
    QCoro::Task<bool> reprintPayment(QString localAccountId, QString localAccountTransactionId);
    // None for an empty id, a missing account or a missing payment row.
    QCoro::Task<std::optional<AccountPaymentData>> loadPayment(QString localAccountId, QString localAccountTransactionId,
                                                               bool duplicate);

    // One receipt ticket, with the job-id footer when `jobId` is not empty.
    static QByteArray encodePaymentReceipt(const AccountPaymentData& data, const AccountShopInfo& shop, const QString& currency,
                                           const QString& cashier, const QString& jobId);

    // The shop header of the account tickets (name, address, phone, tax number, the time, the
    // title) and their footer (the separator and the sign-off).
    static QByteArray shopHeader(const AccountShopInfo& shop, const QString& title, qint64 timeMs);
    static QByteArray shopFooter(const AccountShopInfo& shop);

    // Two decimals, no symbol, never "-0.00".
    static QString money(double x);
    // Every character below 32 or above 126 becomes "?".
    static QString ascii(const QString& text);
    // "ClearBalance" is "Cleared", an empty tender "Payment".
    static QString tenderLabel(const QString& paymentType);
    // A stored number: numbers as they are, text parsed, anything else 0.
    static double num(const DbValue& value);
    // The store's currency symbol; empty when none is set.
    static QString currency();
    static AccountShopInfo ticketShopInfo();

private:
    QCoro::Task<bool> print(QString localAccountId, QString localAccountTransactionId, bool duplicate);

    DatabaseHelper& helper_;
    kitchen::PrintQueueManager& queue_;
};

}  // namespace tabrune::bill
