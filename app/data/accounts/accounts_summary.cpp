/*
 * Builds the accounts report in two stages. `load` sums the transaction ledger per account in SQL,
 * joins the sums in memory to the rows of the account table, and leaves out accounts created after
 * the period. `build` then filters and sorts those rows, and the totals add up whatever `build`
 * kept, so they describe the filtered report and not the whole till. Two time scopes run side by
 * side: the balance covers the entire ledger, while counts, charges, payments and write-offs cover
 * only the period. Pass `build` the same dates that `load` was given, because it records them
 * without checking the rows against them.
 */
#include "data/accounts/accounts_summary.h"

#include "core/database/schema/columns.h"
#include "data/accounts/account_statement.h"
#include "data/repositories/column_text.h"
#include "domain/entities/account/account_rules.h"

#include <QDateTime>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <functional>

namespace tabrune::data {

using column_text::n;
namespace txn = db::accountTransactionTable;
namespace acct = db::accountTable;

namespace accounts_summary_impl {

// Turns a nullable text column into display text. The word "null" stored as text counts as no
// value, so " null " becomes empty; the comparison is case-sensitive, so "NULL" stays as it is. An
// empty result matters to `displayName`, which then falls back to the other name.
QString summaryText(const DbValue& v)
{
    if (v.isNull())
        return {};
    const QString t = v.toString().trimmed();
    return t == QLatin1String("null") ? QString() : t;
}

// Adds the parts in row order and rounds only the finished sum, so rounding steps do not pile up
// in the loop. A part may already be rounded by itself, as `available()` is. With no rows it
// rounds 0.0.
double sumOf(const std::vector<AccountsSummaryRow>& rows, const std::function<double(const AccountsSummaryRow&)>& part)
{
    double s = 0.0;
    for (const auto& r : rows)
        s += part(r);
    return accounts::round2(s);
}

}  // namespace accounts_summary_impl

using namespace accounts_summary_impl;

QString activityLabel(AccountActivityFilter filter)
{
    switch (filter) {
    case AccountActivityFilter::chargedOrders:
        return QStringLiteral("Charged Orders");
    case AccountActivityFilter::transactions:
        return QStringLiteral("Transactions");
    case AccountActivityFilter::due:
        return QStringLiteral("Due");
    case AccountActivityFilter::advance:
        return QStringLiteral("Advance");
    // `all` leaves the switch for the empty label, so a heading can tell "no filter" from a named
    // one.
    case AccountActivityFilter::all:
        break;
    }
    return {};
}

double AccountsSummaryRow::due() const { return accounts::AccountCredit::due(balance); }
double AccountsSummaryRow::advance() const { return accounts::AccountCredit::advance(balance); }
// An advance raises what can still be charged: limit 500 with balance -50 gives 550. A balance
// above the limit gives a negative figure, which is not clamped here.
double AccountsSummaryRow::available() const { return accounts::round2(limit - balance); }
QString AccountsSummaryRow::displayName() const { return businessName.isEmpty() ? name : businessName; }

// Charged orders and transactions test the period's counts, but due and advance test the
// whole-ledger balance. An account with an old debt and no activity in the period therefore passes
// `due` and fails `transactions`.
bool activityMatches(AccountActivityFilter filter, const AccountsSummaryRow& row)
{
    switch (filter) {
    case AccountActivityFilter::all:
        return true;
    case AccountActivityFilter::chargedOrders:
        return row.chargedCount > 0;
    case AccountActivityFilter::transactions:
        return row.transactionCount > 0;
    case AccountActivityFilter::due:
        return row.due() > 0;
    case AccountActivityFilter::advance:
        return row.advance() > 0;
    }
    return false;
}

double AccountsSummaryData::totalDue() const { return sumOf(rows, [](const auto& r) { return r.due(); }); }
double AccountsSummaryData::totalAdvance() const { return sumOf(rows, [](const auto& r) { return r.advance(); }); }
double AccountsSummaryData::totalLimit() const { return sumOf(rows, [](const auto& r) { return r.limit; }); }
double AccountsSummaryData::totalAvailable() const { return sumOf(rows, [](const auto& r) { return r.available(); }); }
double AccountsSummaryData::chargedTotal() const { return sumOf(rows, [](const auto& r) { return r.chargedTotal; }); }
double AccountsSummaryData::paidTotal() const { return sumOf(rows, [](const auto& r) { return r.paidTotal; }); }
double AccountsSummaryData::writtenOff() const { return sumOf(rows, [](const auto& r) { return r.writtenOff; }); }

int AccountsSummaryData::chargedCount() const
{
    int n = 0;
    for (const auto& r : rows)
        n += r.chargedCount;
    return n;
}

int AccountsSummaryData::paidCount() const
{
    int n = 0;
    for (const auto& r : rows)
        n += r.paidCount;
    return n;
}

// Compares balances exactly, which works because `load` rounds them first. A tolerance here would
// break the strict ordering that the sort requires. Names compare in lower case, so "anna" comes
// before "Zed". Advances are negative and therefore sort last.
bool AccountsSummaryData::byDueThenName(const AccountsSummaryRow& a, const AccountsSummaryRow& b)
{
    if (a.balance != b.balance)
        return a.balance > b.balance;
    return a.displayName().toLower() < b.displayName().toLower();
}

AccountsSummaryData AccountsSummaryData::build(std::vector<AccountsSummaryRow> rows, AccountActivityFilter filter, QDate from, QDate to)
{
    AccountsSummaryData d;
    d.from = from;
    d.to = to;
    d.filter = filter;
    // Each row is tested before it is moved from; the list was taken by value, so the caller's own
    // copy is not disturbed unless it was moved in.
    for (auto& r : rows)
        if (activityMatches(filter, r))
            d.rows.push_back(std::move(r));
    // The stable sort keeps the incoming order, which is the account table's, for rows equal in
    // both balance and name.
    std::stable_sort(d.rows.begin(), d.rows.end(), &byDueThenName);
    return d;
}

QCoro::Task<DbResult<std::vector<AccountsSummaryRow>>> AccountsSummaryData::load(DatabaseHelper& helper, QDate from, QDate to)
{
    // Both dates are whole local days and BETWEEN includes both ends, so the same date given twice
    // covers that day from 00:00:00.000 to 23:59:59.999.
    const qint64 start = QDateTime(from, QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 end = QDateTime(to, QTime(23, 59, 59, 999)).toMSecsSinceEpoch();
    const QString inPeriod = QStringLiteral("CAST(%1 AS INTEGER) BETWEEN ? AND ?").arg(n(txn::createdOn));
    const QString type = n(txn::transactionType);
    const QString amount = n(txn::transactionAmount);
    // A missing payment type becomes ''. Without this, NULL <> 'ClearBalance' would be NULL, and
    // the payment would drop out of both the paid and the written-off figures.
    const QString payment = QStringLiteral("COALESCE(%1, '')").arg(n(txn::paymentType));
    // A CASE without ELSE yields NULL, which COUNT skips and SUM ignores; COALESCE turns a sum
    // over nothing into 0. `lessAll` and `addAll` carry no period test because they make up the
    // balance. ClearBalance credits count in `transactionCount` but go to `writtenOff` instead of
    // the paid figures.
    const QString sql =
        QStringLiteral("SELECT %1 AS id,"
                       " COALESCE(SUM(CASE WHEN %2 = 'LESS' THEN %3 END), 0) AS lessAll,"
                       " COALESCE(SUM(CASE WHEN %2 = 'ADD' THEN %3 END), 0) AS addAll,"
                       " COUNT(CASE WHEN %2 = 'LESS' AND %4 THEN 1 END) AS chargedCount,"
                       " COUNT(CASE WHEN %2 = 'ADD' AND %4 THEN 1 END) AS transactionCount,"
                       " COALESCE(SUM(CASE WHEN %2 = 'LESS' AND %4 THEN %3 END), 0) AS chargedTotal,"
                       " COUNT(CASE WHEN %2 = 'ADD' AND %4 AND %5 <> 'ClearBalance' THEN 1 END) AS paidCount,"
                       " COALESCE(SUM(CASE WHEN %2 = 'ADD' AND %4 AND %5 <> 'ClearBalance' THEN %3 END), 0) AS paidTotal,"
                       " COALESCE(SUM(CASE WHEN %2 = 'ADD' AND %4 AND %5 = 'ClearBalance' THEN %3 END), 0) AS writtenOff"
                       " FROM %6 GROUP BY %1")
            .arg(n(txn::localAccountId), type, amount, inPeriod, payment, n(txn::table));
    DbArgs args;
    // The period test %4 appears six times in the SQL, each with its own two placeholders, so
    // twelve values are bound. Adding or removing a use of %4 means changing this count too.
    for (int i = 0; i < 6; ++i) {
        args.push_back(DbValue(start));
        args.push_back(DbValue(end));
    }
    auto aggregating = helper.rawQuery(sql, args);
    auto aggregates = co_await std::move(aggregating);
    if (!aggregates)
        co_return aggregates.error();
    // The hash points into `aggregates`, which must stay alive and unchanged until the account
    // loop below has finished.
    QHash<QString, const DbRow*> byId;
    for (const DbRow& r : *aggregates)
        byId.insert(r.value(QStringLiteral("id")).toString(), &r);
    auto reading = helper.rawQuery(QStringLiteral("SELECT * FROM %1").arg(n(acct::table)));
    auto accounts = co_await std::move(reading);
    if (!accounts)
        co_return accounts.error();
    std::vector<AccountsSummaryRow> out;
    out.reserve(accounts->size());
    for (const DbRow& a : *accounts) {
        bool whole = false;
        const qint64 created = a.value(QString::fromLatin1(acct::createdOn)).toString().trimmed().toLongLong(&whole);
        // Only a readable, positive creation time can exclude an account; one with an empty,
        // non-numeric or zero time stays in the report.
        if (whole && created >= 1 && created > end)
            continue;  // created after the period
        AccountsSummaryRow row;
        row.localAccountId = a.value(QString::fromLatin1(acct::localAccountId)).toString();
        row.name = summaryText(a.value(QString::fromLatin1(acct::name)));
        row.businessName = summaryText(a.value(QString::fromLatin1(acct::businessName)));
        row.accountType = summaryText(a.value(QString::fromLatin1(acct::accountType)));
        row.accountStatus = summaryText(a.value(QString::fromLatin1(acct::accountStatus)));
        row.limit = AccountStatementService::num(a.value(QString::fromLatin1(acct::accountLimit)));
        // An account without ledger entries has no aggregate row and keeps the zero defaults, so
        // it is still listed with its full limit available.
        if (const DbRow* g = byId.value(row.localAccountId)) {
            const auto num = [g](const char* name) { return AccountStatementService::num(g->value(QString::fromLatin1(name))); };
            // Charges minus credits: 150 charged and 200 credited gives -50, an advance of 50.
            row.balance = accounts::round2(num("lessAll") - num("addAll"));
            row.chargedCount = static_cast<int>(num("chargedCount"));
            row.transactionCount = static_cast<int>(num("transactionCount"));
            row.chargedTotal = accounts::round2(num("chargedTotal"));
            row.paidCount = static_cast<int>(num("paidCount"));
            row.paidTotal = accounts::round2(num("paidTotal"));
            row.writtenOff = accounts::round2(num("writtenOff"));
        }
        out.push_back(std::move(row));
    }
    co_return out;
}

}  // namespace tabrune::data
