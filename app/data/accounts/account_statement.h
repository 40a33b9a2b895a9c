#pragma once
// A customer account's statement for a period, worked out from the till's own ledger on every
// load and never stored: the balance owed before the period, each charge, payment and write-off
// in the period (oldest first, rows of the same time in the order they were written) with the
// balance after it, the period's totals and the closing balance. Also the order lines stored
// when an order was charged to the account, and the pricing of one such line.
//
// A balance is money owed: positive the customer owes the restaurant, negative an advance.

#include "core/database/database_helper.h"
#include "core/database/db_value.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

namespace tabrune::data {

enum class AccountStatementKind { charge, payment, writeOff };

struct AccountStatementEntry {
    QString id;            // the ledger row's local id
    qint64 createdOn = 0;  // ms since the epoch; 0 when not a whole number
    AccountStatementKind kind = AccountStatementKind::charge;
    QString orderId;        // charges only
    QString note;           // charges only: the order number
    QString paymentType;    // payments and write-offs only
    QString otherPaymentType;
    double amount = 0.0;          // as stored, without sign
    double runningBalance = 0.0;  // owed after this row, two decimals
    QString remark;
    double discountAmount = 0.0;  // charges only
};

struct AccountStatement {
    std::optional<QDateTime> from;  // local midnight of the first day; none over all time
    QDateTime to;                   // 23:59:59.999 of the last day
    double openingBalance = 0.0;
    std::vector<AccountStatementEntry> entries;  // oldest first

    double chargesTotal() const;
    double paymentsTotal() const;
    double writtenOffTotal() const;
    double closingBalance() const;

    // A stored order line's amount without tax and its tax, both to two decimals; `pricesIncludeTax`
    // is the restaurant's "item prices include tax" flag.
    static std::pair<double, double> lineAmounts(const QVariantMap& line, bool pricesIncludeTax);
};

class AccountStatementService {
public:
    explicit AccountStatementService(DatabaseHelper& helper) : helper_(helper) {}

    // The statement from the start of `start`'s day (none: all time) to the end of `to`'s day (the
    // current time when none). A database failure comes back as the error.
    QCoro::Task<DbResult<AccountStatement>> load(QString localAccountId, std::optional<QDateTime> start,
                                                 std::optional<QDateTime> to = std::nullopt);
    // The order lines stored when orders were charged to the account, by order id.
    QCoro::Task<DbResult<QHash<QString, QVariantList>>> localOrderItems(QString localAccountId);

    // 23:59:59.999 local time on `day`'s date.
    static QDateTime endOfDay(const QDateTime& day);
    // A lenient number: numbers as they are, anything else parsed from its text, 0 when that fails.
    static double num(const DbValue& value);
    static double num(const QVariant& value);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
