#pragma once
// The customers, addresses and customer accounts that travel between tills as plain table rows
// (column name to stored value). A till sends the rows it created or changed recently; a
// receiving till only inserts rows it does not hold yet (by uuid) and never changes a row it
// has, so a till's own edits are never overwritten by another till's copy.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace tabrune::till_sync {

class TillRowExchange {
public:
    explicit TillRowExchange(DatabaseHelper& db) : db_(db) {}

    // {"customers": [...], "addresses": [...]}: rows not yet uploaded, changed, or created
    // since `windowStart` (ms), without the uuids in `skip`; none when both lists are empty.
    QCoro::Task<std::optional<nlohmann::ordered_json>> pendingCustomers(qint64 windowStart, QSet<QString> skip);
    // The account rows not yet uploaded or created or changed since `windowStart`, without the
    // ids in `skip`; possibly empty.
    QCoro::Task<nlohmann::ordered_json> pendingAccounts(qint64 windowStart, QSet<QString> skip);

    // Inserts the customers and addresses of a "customers" payload that this till lacks, in one
    // transaction; the uuids inserted. A row that cannot be stored is reported and passed over.
    QCoro::Task<QStringList> applyCustomerRows(nlohmann::ordered_json payload);
    // The same for an array of account rows (key "localAccountId").
    QCoro::Task<QStringList> applyAccountRows(nlohmann::ordered_json accounts);

    static constexpr int kMaxRowsPerTable = 2000;

private:
    DatabaseHelper& db_;
};

}  // namespace tabrune::till_sync
