/*
 * Reads what a bill needs about a charged account, using the connection the caller passes in and
 * keeping nothing between calls. `latestCharge` comes before `totalsUpTo`: its account id,
 * creation time and "chargeRow" are the cut-off for the sums. Column names are written into the
 * SQL, while ids and types are bound as values in placeholder order. A database error is returned
 * as an error, distinct from finding nothing.
 */
#include "data/repositories/account_charge_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"

namespace tabrune::data {

namespace {

namespace charge_a = db::accountTable;
namespace charge_t = db::accountTransactionTable;

using column_text::n;

// The ledger's stored transaction types; the accounts summary spells the same two words in its own
// SQL, so they have to change together.
const QString kCharge = QStringLiteral("LESS");
const QString kCredit = QStringLiteral("ADD");

}  // namespace

DbResult<std::optional<QString>> AccountChargeRepository::accountName(SqliteConnection& c, const QString& localId,
                                                                     const QString& serverId)
{
    QStringList where;
    DbArgs args;
    // Each condition is added together with its value, which keeps placeholders and arguments in
    // step whichever ids are given.
    if (!localId.isEmpty()) {
        where << QStringLiteral("%1 = ?").arg(n(charge_a::localAccountId));
        args.emplace_back(localId);
    }
    if (!serverId.isEmpty()) {
        where << QStringLiteral("%1 = ?").arg(n(charge_a::accountId));
        args.emplace_back(serverId);
    }
    if (where.isEmpty())
        return std::optional<QString>();
    auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                            .arg(n(charge_a::name), n(charge_a::table), where.join(QStringLiteral(" OR "))),
                        args);
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<QString>();
    // A name of only spaces counts as no name.
    const QString name = rows->front().value(n(charge_a::name)).toString().trimmed();
    return name.isEmpty() ? std::optional<QString>() : std::optional<QString>(name);
}

DbResult<std::optional<DbRow>> AccountChargeRepository::latestCharge(SqliteConnection& c, const QStringList& orderIds)
{
    if (orderIds.isEmpty())
        return std::optional<DbRow>();
    QStringList marks;
    // The type comes first because its placeholder precedes the IN list: orders A and B give IN
    // (?,?) with LESS, A, B.
    DbArgs args{kCharge};
    for (const QString& id : orderIds) {
        marks << QStringLiteral("?");
        args.emplace_back(id);
    }
    // The cast makes times compare as numbers; as text, "999" would rank above "1000". The row id
    // settles equal times in favour of the higher row.
    auto charge = c.query(QStringLiteral("SELECT rowid AS chargeRow, %1, %2, %3, %4 FROM %5 WHERE %6 = ? AND %7 IN (%8) "
                                         "ORDER BY CAST(%4 AS INTEGER) DESC, rowid DESC LIMIT 1")
                              .arg(n(charge_t::localAccountId), n(charge_t::transactionAmount), n(charge_t::discountAmount),
                                   n(charge_t::createdOn), n(charge_t::table), n(charge_t::transactionType), n(charge_t::orderID),
                                   marks.join(QLatin1Char(','))),
                          args);
    if (!charge)
        return charge.error();
    if (charge->empty())
        return std::optional<DbRow>();
    return std::optional<DbRow>(charge->front());
}

// Uses the same order as `latestCharge`, time and then row id. For a charge at 1000 in row 7, row
// 5 at 1000 is counted, row 8 at 1000 is not, and anything at 999 is.
DbResult<DbRow> AccountChargeRepository::totalsUpTo(SqliteConnection& c, const QString& localAccountId, qint64 createdOn,
                                                    qint64 rowId)
{
    auto sums = c.query(QStringLiteral("SELECT SUM(CASE WHEN %1 = ? THEN %2 ELSE 0 END) AS lessTotal, "
                                       "SUM(CASE WHEN %1 = ? THEN %2 ELSE 0 END) AS addTotal FROM %3 "
                                       "WHERE %4 = ? AND (CAST(%5 AS INTEGER) < ? OR (CAST(%5 AS INTEGER) = ? AND rowid <= ?))")
                            .arg(n(charge_t::transactionType), n(charge_t::transactionAmount), n(charge_t::table),
                                 n(charge_t::localAccountId), n(charge_t::createdOn)),
                        {kCharge, kCredit, localAccountId, createdOn, createdOn, rowId});
    if (!sums)
        return sums.error();
    // A sum without GROUP BY returns one row even when nothing matches, and both totals are then
    // null, not 0.
    return sums->empty() ? DbRow() : sums->front();
}

}  // namespace tabrune::data
