#pragma once
// What a customer account's payment receipt reads: the account, the one payment row (by its
// ledger id), the account's charges up to that payment (oldest first) and the sum of its payments
// and write-offs up to it. "Up to" is by the ledger's position: the time a row was made, then
// the order it was stored in.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"

#include <QString>

#include <optional>

namespace tabrune::data {

struct AccountPaymentRows {
    DbRow account;   // name, accountType, businessName, billingAddress, accountLimit, usedLimit
    DbRow payment;   // paymentType, transactionAmount, createdOn
    DbRows charges;  // transactionAmount, note, createdOn
    double paidSum = 0.0;
};

class AccountReceiptStore {
public:
    // None when the account or its payment ("ADD") row `localAccountTransactionId` is missing.
    static DbResult<std::optional<AccountPaymentRows>> paymentRows(SqliteConnection& c, const QString& localAccountId,
                                                                  const QString& localAccountTransactionId);
};

}  // namespace tabrune::data
