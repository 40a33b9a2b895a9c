#pragma once
// The accounts report's figures: one row per account of the till with its limit, its balance
// over the whole ledger and its activity in a period (charges, payments, write-offs), read with
// one aggregate query and one read of the account table; then filtered, sorted and totalled in
// memory. Every total is rounded to two decimals once, after adding in row order.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <vector>

namespace tabrune::data {

enum class AccountActivityFilter { all, chargedOrders, transactions, due, advance };
// The filter's printed label ("" for all, "Charged Orders", "Transactions", "Due", "Advance").
QString activityLabel(AccountActivityFilter filter);

struct AccountsSummaryRow {
    QString localAccountId;
    QString name;
    QString businessName;
    QString accountType;
    QString accountStatus;
    double limit = 0.0;
    double balance = 0.0;  // owed over the whole ledger: positive due, negative advance
    int chargedCount = 0;
    int transactionCount = 0;
    double chargedTotal = 0.0;
    int paidCount = 0;
    double paidTotal = 0.0;
    double writtenOff = 0.0;

    double due() const;
    double advance() const;
    double available() const;
    QString displayName() const;
};

bool activityMatches(AccountActivityFilter filter, const AccountsSummaryRow& row);

struct AccountsSummaryData {
    QDate from;
    QDate to;
    std::vector<AccountsSummaryRow> rows;
    AccountActivityFilter filter = AccountActivityFilter::all;

    double totalDue() const;
    double totalAdvance() const;
    double totalLimit() const;
    double totalAvailable() const;
    double chargedTotal() const;
    double paidTotal() const;
    double writtenOff() const;
    int chargedCount() const;
    int paidCount() const;

    // Every account that existed by the end of the period, in the account table's order.
    static QCoro::Task<DbResult<std::vector<AccountsSummaryRow>>> load(DatabaseHelper& helper, QDate from, QDate to);
    // The rows the filter keeps, the largest balance first, equal balances by name.
    static AccountsSummaryData build(std::vector<AccountsSummaryRow> rows, AccountActivityFilter filter, QDate from, QDate to);
    static bool byDueThenName(const AccountsSummaryRow& a, const AccountsSummaryRow& b);
};

}  // namespace tabrune::data
