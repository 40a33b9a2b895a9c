/*
 * Picks the customer, address and account rows that are due to be sent, and gives the receiving
 * side its column check, key check and insert. The two pending reads are coroutines on the helper
 * given at construction, while the static functions use the connection passed in, so they share
 * whatever transaction is open on it. Table and column names go into the SQL as text because
 * SQLite cannot bind identifiers; compared values and limits are bound.
 */
#include "data/repositories/till_row_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"

namespace tabrune::data {

namespace {

namespace till_cust = db::CustomerDetails;
namespace till_addr = db::CustomerAddress;
namespace till_acct = db::accountTable;

using column_text::n;

}  // namespace

QCoro::Task<DbResult<std::pair<DbRows, DbRows>>> TillRowRepository::pendingCustomers(qint64 windowStart, int limit)
{
    // Any non-empty modifiedAt qualifies a customer, whatever its age; only the creation time is
    // held against windowStart. A missing creation time counts as 0.
    const QString customersSql =
        QStringLiteral("SELECT * FROM %1 WHERE (%2 IS NULL OR %2 = '') OR (%3 IS NOT NULL AND %3 != '') OR "
                       "CAST(IFNULL(%4, '0') AS INTEGER) >= ? ORDER BY %5 LIMIT ?")
            .arg(n(till_cust::table), n(till_cust::customerId), n(till_cust::modifiedAt), n(till_cust::createdAtTimeStamp),
                 n(till_cust::autoId));
    const QString addressesSql = QStringLiteral("SELECT * FROM %1 WHERE (%2 IS NULL OR %2 = '') OR "
                                                "CAST(IFNULL(%3, '0') AS INTEGER) >= ? ORDER BY %4 LIMIT ?")
                                     .arg(n(till_addr::table), n(till_addr::addressId), n(till_addr::createdAtTimeStamp),
                                          n(till_addr::autoId));
    // Serves both statements, as each takes the window and then the limit. The limit holds per
    // list: 50 can give 50 customers and 50 addresses.
    const DbArgs args{windowStart, qint64(limit)};
    auto customers = co_await helper_.rawQuery(customersSql, args);
    if (!customers)
        co_return customers.error();
    auto addresses = co_await helper_.rawQuery(addressesSql, args);
    if (!addresses)
        co_return addresses.error();
    co_return std::make_pair(std::move(*customers), std::move(*addresses));
}

QCoro::Task<DbResult<DbRows>> TillRowRepository::pendingAccounts(qint64 windowStart, int limit)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE (%2 IS NULL OR %2 = '') OR CAST(IFNULL(%3, '0') AS INTEGER) >= ? "
                                       "OR CAST(IFNULL(%4, '0') AS INTEGER) >= ? LIMIT ?")
                            .arg(n(till_acct::table), n(till_acct::accountId), n(till_acct::createdOn), n(till_acct::modifiedOn));
    // windowStart is bound twice, once for createdOn and once for modifiedOn.
    const DbArgs args{windowStart, windowStart, qint64(limit)};
    co_return co_await helper_.rawQuery(sql, args);
}

DbResult<std::set<QString>> TillRowRepository::columnsOf(SqliteConnection& c, const QString& table)
{
    // SQLite answers with no rows for an unknown table, which gives an empty set and not an error.
    auto info = c.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    if (!info)
        return info.error();
    std::set<QString> columns;
    for (const DbRow& r : *info)
        columns.insert(r.value(QStringLiteral("name")).toString());
    return columns;
}

DbResult<bool> TillRowRepository::holdsKey(SqliteConnection& c, const QString& table, const QString& key, const QString& value)
{
    auto present = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? LIMIT 1").arg(key, table), {value});
    if (!present)
        return present.error();
    return !present->empty();
}

DbResult<qint64> TillRowRepository::insert(SqliteConnection& c, const QString& table, const DbValues& row)
{
    return c.insert(table, row);
}

}  // namespace tabrune::data
