#pragma once
// The plain table rows that travel between tills (customers, their addresses, customer
// accounts): the rows a till sends, and the checks and inserts of the rows it receives, which run
// inside the caller's transaction. Table and key names are those of columns.h, never a peer's.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <set>
#include <utility>

namespace tabrune::data {

class TillRowRepository {
public:
    explicit TillRowRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Customers and addresses not yet uploaded, changed (customers), or created since
    // `windowStart` (ms), each list in row order and at most `limit` long.
    QCoro::Task<DbResult<std::pair<DbRows, DbRows>>> pendingCustomers(qint64 windowStart, int limit);
    // Accounts not yet uploaded, or created or changed since `windowStart`, at most `limit`.
    QCoro::Task<DbResult<DbRows>> pendingAccounts(qint64 windowStart, int limit);

    // Inside the caller's job: the column names of `table`.
    static DbResult<std::set<QString>> columnsOf(SqliteConnection& c, const QString& table);
    // Whether `table` holds a row whose `key` column is `value`.
    static DbResult<bool> holdsKey(SqliteConnection& c, const QString& table, const QString& key, const QString& value);
    // Inserts `row` into `table`; its row id.
    static DbResult<qint64> insert(SqliteConnection& c, const QString& table, const DbValues& row);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
