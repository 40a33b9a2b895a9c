#pragma once
// The account reads a bill makes for an order charged to a customer account: the account's
// name, the order's latest charge ("LESS") and the account's balance up to that charge. Each runs
// inside the caller's job.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tabrune::data {

class AccountChargeRepository {
public:
    // The non-empty name of the account with local id `localId` or server id `serverId` (an
    // empty id is not looked up); none when neither finds a named account.
    static DbResult<std::optional<QString>> accountName(SqliteConnection& c, const QString& localId, const QString& serverId);
    // The latest charge of any of `orderIds` (by its creation time, then its row): its row with
    // "chargeRow" (the row id), the local account id, the amount, discount and creation time.
    static DbResult<std::optional<DbRow>> latestCharge(SqliteConnection& c, const QStringList& orderIds);
    // The sums of the account's charges ("lessTotal") and credits ("addTotal") up to and
    // including the transaction created at `createdOn` with row id `rowId`.
    static DbResult<DbRow> totalsUpTo(SqliteConnection& c, const QString& localAccountId, qint64 createdOn, qint64 rowId);
};

}  // namespace tabrune::data
