/*
 * Reads the rows behind one payment receipt with four queries on the caller's connection: the
 * account, the payment, then the charges and the payments up to it. The payment is read before the
 * last two because its time and rowid set the cut-off that both share. A failed query ends the
 * work with its error, while a missing account or payment ends it with an empty optional. Nothing
 * is written.
 */
#include "data/accounts/account_receipt_store.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"

#include <cmath>

namespace tabrune::data {

using column_text::n;
namespace acct = db::accountTable;
namespace txn = db::accountTransactionTable;

namespace {

}  // namespace

DbResult<std::optional<AccountPaymentRows>> AccountReceiptStore::paymentRows(SqliteConnection& c, const QString& localAccountId,
                                                                            const QString& localAccountTransactionId)
{
    AccountPaymentRows out;
    auto account = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = ? LIMIT 1")
                               .arg(n(acct::name), n(acct::accountType), n(acct::businessName), n(acct::billingAddress),
                                    n(acct::accountLimit), n(acct::usedLimit), n(acct::table), n(acct::localAccountId)),
                           {localAccountId});
    if (!account)
        return account.error();
    if (account->empty())
        return std::optional<AccountPaymentRows>();
    out.account = account->front();

    // The rowid comes along as the tie-breaker between rows of the same time. The account id is
    // part of the condition, so a payment id that belongs to another account finds nothing.
    auto payment = c.query(QStringLiteral("SELECT rowid AS position, CAST(%1 AS INTEGER) AS createdAt, %2, %3, %1 FROM %4 "
                                          "WHERE %5 = ? AND %6 = 'ADD' AND %7 = ? LIMIT 1")
                               .arg(n(txn::createdOn), n(txn::paymentType), n(txn::transactionAmount), n(txn::table),
                                    n(txn::localAccountId), n(txn::transactionType), n(txn::localAccountTransactionId)),
                           {localAccountId, localAccountTransactionId});
    if (!payment)
        return payment.error();
    if (payment->empty())
        return std::optional<AccountPaymentRows>();
    out.payment = payment->front();
    const qint64 at = out.payment.value(QStringLiteral("createdAt")).toInt(0);
    const qint64 position = out.payment.value(QStringLiteral("position")).toInt(0);

    // Rows at or before the payment: made earlier, or at the same time and stored before it.
    const QString upTo = QStringLiteral("(CAST(%1 AS INTEGER) < ? OR (CAST(%1 AS INTEGER) = ? AND rowid <= ?))").arg(n(txn::createdOn));
    // For a payment at time 500 with rowid 8, a row at 400 with rowid 12 and one at 500 with rowid
    // 7 count, one at 500 with rowid 9 does not. The four bound values follow the marks: the
    // account id, then the time twice and the rowid.
    auto charges = c.query(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? AND %6 = 'LESS' AND %7 "
                                          "ORDER BY CAST(%3 AS INTEGER), rowid")
                               .arg(n(txn::transactionAmount), n(txn::note), n(txn::createdOn), n(txn::table), n(txn::localAccountId),
                                    n(txn::transactionType), upTo),
                           {localAccountId, at, at, position});
    if (!charges)
        return charges.error();
    out.charges = *charges;
    // The same cut-off lets the payment itself in, since its rowid equals the bound position, so
    // the sum includes the amount this receipt is for.
    auto paid = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = 'ADD' AND %5")
                            .arg(n(txn::transactionAmount), n(txn::table), n(txn::localAccountId), n(txn::transactionType), upTo),
                        {localAccountId, at, at, position});
    if (!paid)
        return paid.error();
    for (const DbRow& row : *paid)
        out.paidSum += row.value(QLatin1String(txn::transactionAmount)).toFiniteNumber();
    return std::optional<AccountPaymentRows>(std::move(out));
}

}  // namespace tabrune::data
