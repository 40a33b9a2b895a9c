/*
 * Keeps customer accounts and their ledger in step, on the connection the caller passes in and
 * without opening a transaction. writeMovement adds a charge or payment and can mark the account
 * as unsent along with the row; constructAccountJson gathers data for upload; markAccountPushed
 * clears the marks; mergeCopy takes in an account copy from the back office or another till. Owed
 * and cleared amounts are summed anew from the ledger through AccountLedger::totals, not adjusted
 * in place. Several functions make more than one write, so a caller that needs all or nothing must
 * wrap them in a transaction.
 */
#include "data/accounts/account_store.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "domain/entities/account/account_rules.h"

#include <QSet>

#include <cmath>

namespace tabrune::data {

using column_text::n;
using column_text::placeholders;
using records::account::AccountModel;
using records::account::AccountTransactionList;
using Json = nlohmann::ordered_json;
namespace acct = db::accountTable;
namespace txn = db::accountTransactionTable;
namespace AS = accounts::AccountStatus;

namespace account_store_impl {

// SQLite limits how many values one statement may bind, so long id lists are cut up: 1200 ids run
// as groups of 500, 500 and 200.
constexpr int kIdsPerStatement = 500;

QString col(const char* name) { return QString::fromLatin1(name); }

QString textOr(const std::optional<QString>& v) { return v.value_or(QString()); }

// A stored value read as a whole number (text parsed; 0 otherwise).
qint64 storedWhole(const DbValue& v)
{
    if (v.isInteger())
        return *v.integer();
    if (v.isReal())
        return static_cast<qint64>(*v.real());
    if (v.isText()) {
        bool ok = false;
        const qint64 w = v.text()->trimmed().toLongLong(&ok);
        return ok ? w : 0;
    }
    return 0;
}

// Keeps the stored type: a time held as text goes into the JSON as a string, not a number. Blobs
// become null.
Json storedJson(const DbValue& v)
{
    switch (v.type()) {
    case DbValue::Type::Null: return nullptr;
    case DbValue::Type::Integer: return *v.integer();
    case DbValue::Type::Real: return *v.real();
    case DbValue::Type::Text: return v.text()->toStdString();
    case DbValue::Type::Blob: return nullptr;
    }
    return nullptr;
}

// A remark as stored: trimmed, none for empty or "null", at most 200 characters.
DbValue remarkOrNull(const std::optional<QString>& remark)
{
    const QString t = remark.value_or(QString()).trimmed();
    if (t.isEmpty() || t == QLatin1String("null"))
        return {};
    return t.left(200);
}

// A JSON amount in minor units back to currency units: null 0, a number as is, text parsed.
double localAmount(const Json& v, qint64 subdivision)
{
    return accounts::fromMinorUnits(records::account::flexibleDouble(v), subdivision);
}

DbValue optionalLocalAmount(const Json& v, qint64 subdivision)
{
    if (v.is_null())
        return {};
    return localAmount(v, subdivision);
}

std::optional<QString> nonEmpty(const std::optional<QString>& v)
{
    // Treats an empty text like a missing one, so the status rules meet a single form of "no
    // status".
    if (!v || v->isEmpty())
        return std::nullopt;
    return v;
}

std::optional<QString> storedText(const DbValue& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// The status and hold flag to store after a merge. Without a status, mergeCopy leaves the status
// column out of its write.
struct MergedStatus {
    bool adminHold = false;
    std::optional<QString> status;
};

// Decides which status wins between a copy and the local row. An admin-owned status in the copy is
// taken unchanged and clears the local hold flag; otherwise the status in force goes through
// AS::afterBalance with the owed amount and limit, so that it fits the balance just computed.
MergedStatus mergedStatus(const std::optional<QString>& copyStatus, const std::optional<QString>& localStatus, bool localFlag,
                          double owed, double limit)
{
    if (AS::isAdminOwned(copyStatus))
        return {false, copyStatus};
    // A copy without a status leaves the local one in charge. The hold flag then survives only
    // beside a hold status; with no local status at all it is passed on as it was.
    if (!copyStatus) {
        if (!localStatus)
            return {localFlag, std::nullopt};
        const bool flag = localFlag && *localStatus == QLatin1String(AS::kHold);
        return {flag, AS::afterBalance(localStatus, owed, limit, flag)};
    }
    const bool flag = AS::adminHoldOnPull(*copyStatus, localFlag, limit, owed);
    return {flag, AS::afterBalance(copyStatus, owed, limit, flag)};
}

// Gives a change only when there is a new status that differs from the old one. A status that
// merely follows the balance is not reported: either the old or the new status must be
// admin-owned, or the hold flag must have changed.
std::optional<AccountStatusChange> adminChange(const QString& localId, const std::optional<QString>& oldStatus,
                                               const std::optional<QString>& newStatus, bool newFlag, bool oldFlag, double owed,
                                               double limit)
{
    if (!newStatus || newStatus == oldStatus)
        return std::nullopt;
    if (!AS::isAdminOwned(oldStatus) && !AS::isAdminOwned(newStatus) && newFlag == oldFlag)
        return std::nullopt;
    return AccountStatusChange{oldStatus, *newStatus, localId, owed, limit};
}

DbResult<std::optional<DbRow>> firstRow(SqliteConnection& c, const QString& sql, const DbArgs& args)
{
    auto rows = c.query(sql, args);
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<DbRow>();
    return std::optional<DbRow>(rows->front());
}

// Runs one statement per group of ids, with sqlFor building the SQL around that group's marks. The
// values in before are bound ahead of the ids, so their marks must come first in the SQL. An empty
// list runs nothing and succeeds. An error stops the loop, and groups already run stay applied
// unless the caller's transaction is rolled back.
DbStatus inGroups(SqliteConnection& c, const QStringList& ids, const std::function<QString(const QString&)>& sqlFor,
                  const DbArgs& before = {})
{
    for (qsizetype i = 0; i < ids.size(); i += kIdsPerStatement) {
        const QStringList group = ids.mid(i, kIdsPerStatement);
        DbArgs args = before;
        for (const QString& id : group)
            args.push_back(id);
        auto done = c.execute(sqlFor(placeholders(group.size())), args);
        if (!done)
            return done.error();
    }
    return {};
}

}  // namespace account_store_impl

using namespace account_store_impl;

DbResult<AccountTotals> AccountLedger::totals(SqliteConnection& c, const QString& localAccountId)
{
    auto row = c.query(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN %1 = 'LESS' THEN %2 END), 0) AS lessSum, "
                                      "COALESCE(SUM(CASE WHEN %1 = 'ADD' THEN %2 END), 0) AS addSum FROM %3 WHERE %4 = ?")
                           .arg(n(txn::transactionType), n(txn::transactionAmount), n(txn::table), n(txn::localAccountId)),
                       {localAccountId});
    if (!row)
        return row.error();
    const DbRow& r = row->front();
    const double less = r.value(QStringLiteral("lessSum")).toFiniteNumber();
    const double add = r.value(QStringLiteral("addSum")).toFiniteNumber();
    return AccountTotals{accounts::round2(add), accounts::round2(less - add)};
}

// Falls back to 100 minor units per currency unit when the currency table has no row or its value
// is not a whole number; a database error is still returned as such.
DbResult<qint64> AccountStore::unitSubdivision(SqliteConnection& c)
{
    auto row = firstRow(c, QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(n(db::currencyTable::unitSubdivision), n(db::currencyTable::table)), {});
    if (!row)
        return row.error();
    if (!*row)
        return qint64(100);
    bool ok = false;
    const qint64 value = (*row)->value(col(db::currencyTable::unitSubdivision)).toString().trimmed().toLongLong(&ok);
    return ok ? value : qint64(100);
}

// Takes one account copy into the local tables and returns the status change to report, if there
// is one. fromTill tells a copy sent by another till from the back office's own: only the latter
// replaces and confirms ledger rows, or reports a change on a fully rewritten row. The order of
// the steps matters, since the totals must see the ledger after the old rows have gone and the new
// ones are in, and the status depends on those totals.
DbResult<std::optional<AccountStatusChange>> AccountStore::mergeCopy(SqliteConnection& c, const AccountModel& copy,
                                                                     qint64 subdivision, bool fromTill, qint64 nowMs)
{
    using Change = std::optional<AccountStatusChange>;
    const QString copyLocal = textOr(copy.localAccountId);
    const QString copyServer = textOr(copy.accountId);

    // 1. The local row, by local id first, then by the back office's id.
    std::optional<DbRow> found;
    // The rowid is selected under a name of its own because the final update addresses the row by
    // it.
    const QString select = QStringLiteral("SELECT rowid AS _rowid, * FROM %1 WHERE %2 = ? LIMIT 1");
    if (!copyLocal.isEmpty()) {
        auto r = firstRow(c, select.arg(n(acct::table), n(acct::localAccountId)), {copyLocal});
        if (!r)
            return r.error();
        found = *r;
    }
    if (!found && !copyServer.isEmpty()) {
        auto r = firstRow(c, select.arg(n(acct::table), n(acct::accountId)), {copyServer});
        if (!r)
            return r.error();
        found = *r;
    }
    // Gives a null value when no row was found, so most reads below need no test of found.
    const auto cell = [&](const char* column) { return found ? found->value(col(column)) : DbValue(); };
    const QString rowLocal = cell(acct::localAccountId).toString();
    // The row's own local id wins over the copy's, because the ledger rows already here are filed
    // under it. It is empty only when neither side has one, and the ledger totals are then
    // skipped.
    const QString L = !rowLocal.isEmpty() ? rowLocal : copyLocal;
    const bool pending = cell(acct::syncStatus).toString() == QLatin1String(accounts::kPendingSync);

    // 3. The back office's ledger rows are replaced; this till's own, unsent and other tills'
    // unconfirmed rows stay.
    if (!fromTill) {
        QStringList conditions;
        DbArgs args;
        QSet<QString> localKeys;
        // Both local ids are covered, as ledger rows may sit under either; the set avoids a
        // repeated condition when they are the same. With no id at all, nothing is deleted.
        for (const QString& key : {L, copyLocal})
            if (!key.isEmpty() && !localKeys.contains(key)) {
                localKeys.insert(key);
                conditions << QStringLiteral("%1 = ?").arg(n(txn::localAccountId));
                args.push_back(key);
            }
        if (!copyServer.isEmpty()) {
            conditions << QStringLiteral("%1 = ?").arg(n(txn::accountId));
            args.push_back(copyServer);
        }
        if (!conditions.isEmpty()) {
            // The IS NULL tests are needed because in SQL a comparison of NULL with != is not
            // true, and rows with a null marker would otherwise escape the deletion. A row stays
            // when it is unsent, made on this till or not yet confirmed from another till.
            auto removed = c.execute(QStringLiteral("DELETE FROM %1 WHERE (%2) AND (%3 IS NULL OR %3 != 'PENDING') "
                                                    "AND (%4 IS NULL OR %4 != 'true') AND (%5 IS NULL OR %5 != 'true')")
                                         .arg(n(txn::table), conditions.join(QStringLiteral(" OR ")), n(txn::syncStatus),
                                              n(txn::createdOnThisDevice), n(txn::fromTill)),
                                     args);
            if (!removed)
                return removed.error();
        }
    }

    // 4. The copy's ledger rows; one already here (by its own id) or out of the table's lists is skipped.
    QStringList copyTxnIds;
    for (const AccountTransactionList& e : copy.accountTransactionList) {
        DbValues row;
        row.set(col(txn::id), e.id);
        row.set(col(txn::localAccountTransactionId), e.localAccountTransactionId);
        row.set(col(txn::accountId), e.accountId);
        // Rows are filed under the account's local id here, so that AccountLedger::totals finds
        // them even if the copy names another id.
        row.set(col(txn::localAccountId), !L.isEmpty() ? DbValue(L) : DbValue(e.localAccountId));
        row.set(col(txn::orderID), e.orderId);
        // The copy's amounts are in minor units: 1250 becomes 12.50 with a subdivision of 100.
        row.set(col(txn::transactionAmount), localAmount(e.transactionAmount, subdivision));
        row.set(col(txn::transactionType), e.transactionType);
        row.set(col(txn::paymentType), e.paymentType);
        // The id may come as a string or as another JSON type. A string is stored without its
        // quotes, anything else as its JSON text, so the number 42 is stored as "42".
        row.set(col(txn::paymentTransactionId),
                e.paymentTransactionId.is_null() ? DbValue()
                                                 : DbValue(e.paymentTransactionId.is_string()
                                                               ? QString::fromStdString(e.paymentTransactionId.get<std::string>())
                                                               : QString::fromStdString(e.paymentTransactionId.dump())));
        row.set(col(txn::note), e.note);
        row.set(col(txn::deviceId), e.deviceId);
        row.set(col(txn::otherPaymentType), e.otherPaymentType);
        row.set(col(txn::remark), remarkOrNull(e.remark));
        row.set(col(txn::discountAmount), optionalLocalAmount(e.discountAmount, subdivision));
        row.set(col(txn::openingBalance), optionalLocalAmount(e.openingBalance, subdivision));
        row.set(col(txn::closingBalance), optionalLocalAmount(e.closingBalance, subdivision));
        row.set(col(txn::createdOn), QString::number(e.createdAtTimeStamp));
        row.set(col(txn::clearBalance), e.clearBalance ? QString::fromLatin1(*e.clearBalance ? "true" : "false") : QStringLiteral("null"));
        row.set(col(txn::syncStatus), QString::fromLatin1(accounts::kSynced));
        // This mark keeps the row through a later back office copy that does not hold it yet, as
        // the deletion above passes over it.
        if (fromTill)
            row.set(col(txn::fromTill), QStringLiteral("true"));
        // Ignore lets the same copy be merged again: a row that conflicts with one already stored
        // is left out, and the stored one keeps its columns, including the marks for its origin.
        auto inserted = c.insert(n(txn::table), row, ConflictAlgorithm::Ignore);
        if (!inserted)
            return inserted.error();
        // The id is collected even when the insert was ignored. That covers a row another till
        // sent earlier, which the next step must confirm.
        if (e.localAccountTransactionId && !e.localAccountTransactionId->isEmpty())
            copyTxnIds << *e.localAccountTransactionId;
    }

    // 5. Rows another till sent are confirmed once the back office's copy holds them.
    if (!fromTill && !copyTxnIds.isEmpty()) {
        // Clearing the mark hands the row over to the back office: a later copy from there may
        // delete and replace it like its other rows.
        DbStatus confirmed = inGroups(c, copyTxnIds, [](const QString& marks) {
            return QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = 'true' AND %3 IN (%4)")
                .arg(n(txn::table), n(txn::fromTill), n(txn::localAccountTransactionId), marks);
        });
        if (!confirmed)
            return confirmed.error();
    }

    // 6. Totals from the ledger as it now stands.
    std::optional<AccountTotals> totals;
    if (!L.isEmpty()) {
        auto t = AccountLedger::totals(c, L);
        if (!t)
            return t.error();
        totals = *t;
    }

    const std::optional<QString> rowStatus = found ? nonEmpty(storedText(cell(acct::accountStatus))) : std::nullopt;
    const bool rowFlag = found && AS::isAdminHold(cell(acct::adminHold));
    const std::optional<QString> copyStatus = nonEmpty(copy.accountStatus);

    // 7. A row with local changes keeps its own fields.
    if (found && pending) {
        // The limit is the local one, as an unsent edit may have changed it, and the status is
        // judged against it.
        const double owed = totals ? totals->owed : cell(acct::usedLimit).toFiniteNumber();
        const double limit = cell(acct::accountLimit).toFiniteNumber();
        const MergedStatus merged = mergedStatus(copyStatus, rowStatus, rowFlag, owed, limit);
        DbValues update;
        const QString rowServer = cell(acct::accountId).toString();
        if (!copyServer.isEmpty() && rowServer.isEmpty())
            update.set(col(acct::accountId), copyServer);
        if (totals) {
            update.set(col(acct::usedLimit), totals->owed);
            update.set(col(acct::totalClearedBalance), totals->cleared);
        }
        if (merged.status && merged.status != rowStatus)
            update.set(col(acct::accountStatus), *merged.status);
        if (merged.adminHold != rowFlag)
            update.set(col(acct::adminHold), QString::fromLatin1(merged.adminHold ? "true" : "false"));
        // modifiedOn and syncStatus are left as they are, so the row is still sent and
        // markAccountPushed still recognises it by its change time. With nothing to change, no
        // update runs.
        if (!update.isEmpty()) {
            auto done = c.update(n(acct::table), update, QStringLiteral("%1 = ?").arg(n(acct::localAccountId)), {L});
            if (!done)
                return done.error();
        }
        return Change(adminChange(L, rowStatus, merged.status, merged.adminHold, rowFlag, owed, limit));
    }

    // 8. Otherwise the row is written from the copy.
    const double owed = totals ? totals->owed : localAmount(copy.usedLimit, subdivision);
    const double cleared = totals ? totals->cleared : localAmount(copy.totalClearedBalance, subdivision);
    const double limit = accounts::fromMinorUnits(copy.limit, subdivision);
    const MergedStatus merged = mergedStatus(copyStatus, rowStatus, rowFlag, owed, limit);
    // When the local balance gives another status than the back office sent, the row is stored as
    // unsent with the current time, so that the corrected status is uploaded. A copy from another
    // till never causes this.
    const bool goesBackUp = !fromTill && copyStatus && merged.status != copyStatus;

    DbValues values;
    QString serverId = copyServer;
    if (serverId.isEmpty())
        serverId = cell(acct::accountId).toString();  // a copy without the id never clears a known one
    values.set(col(acct::accountId), serverId);
    values.set(col(acct::localAccountId), L);
    values.set(col(acct::restaurantId), QString());
    values.set(col(acct::accountType), copy.accountType);
    values.set(col(acct::discountType), copy.discountType);
    values.set(col(acct::name), copy.name);
    values.set(col(acct::userName), copy.email);
    const std::pair<const char*, const std::optional<QString>*> profile[] = {
        {acct::businessName, &copy.businessName}, {acct::phone, &copy.phone}, {acct::isdCode, &copy.isdCode},
        {acct::billingAddress, &copy.billingAddress}, {acct::gstNumber, &copy.gstNumber}};
    // A profile field missing from the copy is left out of the values, so an update keeps what the
    // row has instead of clearing it.
    for (const auto& [column, value] : profile)
        if (*value)
            values.set(col(column), **value);
    if (merged.status)
        values.set(col(acct::accountStatus), *merged.status);
    values.set(col(acct::adminHold), QString::fromLatin1(merged.adminHold ? "true" : "false"));
    const double discount = copy.discountValue.value_or(0.0);
    // The discount is kept as a whole number: 12.7 becomes 12. The finite check comes first
    // because converting NaN or infinity to an integer is undefined.
    values.set(col(acct::discountValue), std::isfinite(discount) ? static_cast<qint64>(std::trunc(discount)) : qint64(0));
    values.set(col(acct::accountLimit), limit);
    values.set(col(acct::notes), copy.note);
    values.set(col(acct::usedLimit), owed);
    values.set(col(acct::totalClearedBalance), cleared);
    values.set(col(acct::lastClearBalanceAt), QString::number(copy.lastClearBalanceAtTimeStamp));
    values.set(col(acct::createdOn), QString::number(copy.createdAtTimeStamp));
    values.set(col(acct::modifiedOn), QString::number(goesBackUp ? nowMs : copy.modifiedAtTimeStamp));
    values.set(col(acct::syncStatus), QString::fromLatin1(goesBackUp ? accounts::kPendingSync : accounts::kSynced));
    values.set(col(acct::syncError), DbValue());
    if (!found) {
        // A new row has no earlier local status to compare with, so no change is reported.
        auto inserted = c.insert(n(acct::table), values);
        if (!inserted)
            return inserted.error();
        return Change();
    }
    // Addressed by rowid because this update may itself write the local id, for a row that had
    // none.
    auto updated = c.update(n(acct::table), values, QStringLiteral("rowid = ?"), {found->value(QStringLiteral("_rowid"))});
    if (!updated)
        return updated.error();
    if (fromTill)
        return Change();
    return Change(adminChange(L, rowStatus, merged.status, merged.adminHold, rowFlag, owed, limit));
}

DbStatus AccountStore::markAccountPushed(SqliteConnection& c, const AccountModel& copy)
{
    const QString L = textOr(copy.localAccountId);
    if (L.isEmpty())
        return {};
    // The change time must still be the one that was sent. If writeMovement has set a newer
    // modifiedOn while the upload ran, the update matches nothing and the account stays unsent.
    // The ledger rows below are marked by id regardless, as they were part of the copy.
    auto marked = c.execute(QStringLiteral("UPDATE %1 SET %2 = 'SYNCED', %3 = NULL WHERE %4 = ? AND %5 = ?")
                                .arg(n(acct::table), n(acct::syncStatus), n(acct::syncError), n(acct::localAccountId), n(acct::modifiedOn)),
                            {L, QString::number(copy.modifiedAtTimeStamp)});
    if (!marked)
        return marked.error();
    QStringList ids;
    for (const AccountTransactionList& e : copy.accountTransactionList)
        if (e.localAccountTransactionId && !e.localAccountTransactionId->isEmpty())
            ids << *e.localAccountTransactionId;
    return inGroups(c, ids, [](const QString& marks) {
        return QStringLiteral("UPDATE %1 SET %2 = 'SYNCED' WHERE %3 IN (%4)")
            .arg(n(txn::table), n(txn::syncStatus), n(txn::localAccountTransactionId), marks);
    });
}

// Fills the back office's id into the account and its ledger rows where it is still null or empty,
// as writeMovement leaves it in new rows; an id already there is kept.
DbStatus AccountStore::recordServerAccountId(SqliteConnection& c, const QString& localAccountId, const QString& accountId)
{
    if (localAccountId.isEmpty() || accountId.isEmpty())
        return {};
    for (const auto& [table, idColumn, localColumn] :
         {std::tuple{acct::table, acct::accountId, acct::localAccountId}, std::tuple{txn::table, txn::accountId, txn::localAccountId}}) {
        auto done = c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND (%2 IS NULL OR %2 = '')")
                                  .arg(n(table), n(idColumn), n(localColumn)),
                              {accountId, localAccountId});
        if (!done)
            return done.error();
    }
    return {};
}

// Stores the message only; the sync status is untouched, so an unsent account stays unsent.
// markAccountPushed and a full rewrite in mergeCopy clear the message.
DbStatus AccountStore::setAccountSyncError(SqliteConnection& c, const QString& localAccountId, const QString& message)
{
    if (localAccountId.isEmpty())
        return {};
    auto done = c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(n(acct::table), n(acct::syncError), n(acct::localAccountId)),
                          {message, localAccountId});
    return done ? DbStatus() : DbStatus(done.error());
}

// Lists each account once, whether the account, its ledger or both are unsent. GROUP BY merges the
// two sources and the earliest time decides: an account changed at 300 with an unsent row from 100
// sorts as 100, ahead of one changed at 200. Ties go by id, which keeps the order stable.
DbResult<QStringList> AccountStore::pendingLocalAccountIds(SqliteConnection& c)
{
    // Accounts by their change time, then accounts that only have unsent ledger rows.
    auto rows = c.query(QStringLiteral("SELECT id FROM ("
                                       " SELECT %1 AS id, CAST(%2 AS INTEGER) AS at FROM %3 WHERE %4 = 'PENDING'"
                                       " UNION ALL SELECT %5, CAST(%6 AS INTEGER) FROM %7 WHERE %8 = 'PENDING')"
                                       " WHERE id IS NOT NULL AND id != '' GROUP BY id ORDER BY MIN(at), id")
                            .arg(n(acct::localAccountId), n(acct::modifiedOn), n(acct::table), n(acct::syncStatus),
                                 n(txn::localAccountId), n(txn::createdOn), n(txn::table), n(txn::syncStatus)));
    if (!rows)
        return rows.error();
    QStringList ids;
    for (const DbRow& r : *rows)
        ids << r.value(QStringLiteral("id")).toString();
    return ids;
}

// Finds accounts with ledger rows made at or after sinceMs. The bound 1 or 0 switches the device
// test within a single statement: with allDevices it passes every row, otherwise only rows made on
// this till. A missing time counts as 0.
DbResult<QStringList> AccountStore::localAccountIdsWithOwnTransactionsSince(SqliteConnection& c, qint64 sinceMs, bool allDevices)
{
    auto rows = c.query(QStringLiteral("SELECT DISTINCT %1 AS id FROM %2 WHERE %1 IS NOT NULL AND %1 != '' "
                                       "AND CAST(COALESCE(%3, 0) AS INTEGER) >= ? AND (? = 1 OR %4 = 'true')")
                            .arg(n(txn::localAccountId), n(txn::table), n(txn::createdOn), n(txn::createdOnThisDevice)),
                        {sinceMs, qint64(allDevices ? 1 : 0)});
    if (!rows)
        return rows.error();
    QStringList ids;
    for (const DbRow& r : *rows)
        ids << r.value(QStringLiteral("id")).toString();
    return ids;
}

// Builds the upload for the wanted accounts: each account with its unsent ledger rows and, when
// alsoOwnSince is given, this till's rows made since then even if already sent. anyOrigin widens
// that second group to rows from other tills. Both tables are read whole and matched in memory, so
// the cost follows the table sizes more than the number of ids.
DbResult<Json> AccountStore::constructAccountJson(SqliteConnection& c, QStringList ids, std::optional<qint64> alsoOwnSince, bool anyOrigin)
{
    ids.removeDuplicates();
    Json out = Json::array();
    if (ids.isEmpty())
        return out;
    auto sub = unitSubdivision(c);
    if (!sub)
        return sub.error();
    const QSet<QString> wanted(ids.begin(), ids.end());
    auto accountsRows = c.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(n(acct::table)));
    if (!accountsRows)
        return accountsRows.error();
    auto ledgerRows = c.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(n(txn::table)));
    if (!ledgerRows)
        return ledgerRows.error();

    QHash<QString, Json> entriesOf;
    QHash<QString, QString> serverIdOf;
    for (const DbRow& a : *accountsRows)
        serverIdOf.insert(a.value(col(acct::localAccountId)).toString(), a.value(col(acct::accountId)).toString());
    const auto minor = [&](const DbValue& v) { return accounts::toMinorUnits(v.toFiniteNumber(), *sub); };
    for (const DbRow& t : *ledgerRows) {
        const QString local = t.value(col(txn::localAccountId)).toString();
        if (!wanted.contains(local))
            continue;
        const bool pending = t.value(col(txn::syncStatus)).toString() == QLatin1String(accounts::kPendingSync);
        const bool own = t.value(col(txn::createdOnThisDevice)).toString() == QLatin1String("true");
        const bool recent = alsoOwnSince && (own || anyOrigin) && storedWhole(t.value(col(txn::createdOn))) >= *alsoOwnSince;
        if (!pending && !recent)
            continue;
        const bool isAdd = t.value(col(txn::transactionType)).toString() == QLatin1String(accounts::kAdd);
        Json e = Json::object();
        e["id"] = storedJson(t.value(col(txn::id)));
        e["localAccountTransactionId"] = storedJson(t.value(col(txn::localAccountTransactionId)));
        e["createdAtTimeStamp"] = storedJson(t.value(col(txn::createdOn)));
        QString accountId = t.value(col(txn::accountId)).toString();
        // A row written before the account had its back office id takes the id from the account
        // row now.
        if (accountId.isEmpty())
            accountId = serverIdOf.value(local);
        e["accountId"] = accountId.toStdString();
        e["orderId"] = isAdd ? Json(nullptr) : storedJson(t.value(col(txn::orderID)));
        e["transactionAmount"] = minor(t.value(col(txn::transactionAmount)));
        e["transactionType"] = storedJson(t.value(col(txn::transactionType)));
        e["paymentType"] = storedJson(t.value(col(txn::paymentType)));
        e["otherPaymentType"] = storedJson(t.value(col(txn::otherPaymentType)));
        e["paymentTransactionId"] = storedJson(t.value(col(txn::paymentTransactionId)));
        e["note"] = storedJson(t.value(col(txn::note)));
        e["remark"] = storedJson(remarkOrNull(storedText(t.value(col(txn::remark)))));
        // Derived from the payment type, not from the stored clearBalance column, which may hold
        // the text "null" after a merge.
        e["clearBalance"] = t.value(col(txn::paymentType)).toString() == QLatin1String(accounts::kClearBalance);
        e["deviceId"] = t.value(col(txn::deviceId)).toString().toStdString();
        for (const char* key : {txn::openingBalance, txn::closingBalance, txn::discountAmount}) {
            const DbValue v = t.value(col(key));
            // Null stays null, so a balance that was never recorded does not go out as 0.
            e[key] = v.isNull() ? Json(nullptr) : Json(minor(v));
        }
        entriesOf[local].push_back(std::move(e));
    }
    // The result follows the table's order, not that of ids. An id without an account row is left
    // out, along with its ledger rows.
    for (const DbRow& a : *accountsRows) {
        const QString local = a.value(col(acct::localAccountId)).toString();
        if (!wanted.contains(local))
            continue;
        Json o = Json::object();
        o["accountId"] = storedJson(a.value(col(acct::accountId)));
        o["localAccountId"] = storedJson(a.value(col(acct::localAccountId)));
        o["createdAtTimeStamp"] = storedJson(a.value(col(acct::createdOn)));
        o["modifiedAtTimeStamp"] = storedJson(a.value(col(acct::modifiedOn)));
        o["accountType"] = storedJson(a.value(col(acct::accountType)));
        o["name"] = storedJson(a.value(col(acct::name)));
        o["email"] = storedJson(a.value(col(acct::userName)));
        for (const char* key : {acct::businessName, acct::phone, acct::isdCode, acct::billingAddress, acct::gstNumber})
            o[key] = storedJson(a.value(col(key)));
        o["accountStatus"] = storedJson(a.value(col(acct::accountStatus)));
        o["discountType"] = storedJson(a.value(col(acct::discountType)));
        o["discountValue"] = storedJson(a.value(col(acct::discountValue)));
        o["limit"] = minor(a.value(col(acct::accountLimit)));
        o["note"] = storedJson(a.value(col(acct::notes)));
        o["usedLimit"] = minor(a.value(col(acct::usedLimit)));
        o["totalClearedBalance"] = minor(a.value(col(acct::totalClearedBalance)));
        o["lastClearBalanceAtTimeStamp"] = storedJson(a.value(col(acct::lastClearBalanceAt)));
        o["accountTransactionList"] = entriesOf.value(local, Json::array());
        out.push_back(std::move(o));
    }
    return out;
}

// Maps local account ids to back office ids for the settlements of type "Account". A local id
// without a known back office id is missing from the map, so the caller has to expect a lookup
// that finds nothing.
DbResult<QHash<QString, QString>> AccountIdResolver::serverIdsForSettlements(SqliteConnection& c, const DbRows& settlements)
{
    QStringList ids;
    for (const DbRow& s : settlements) {
        if (s.value(QStringLiteral("settlementType")).toString() != QLatin1String("Account"))
            continue;
        const QString id = s.value(QStringLiteral("accountId")).toString();
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    QHash<QString, QString> map;
    if (ids.isEmpty())
        return map;
    DbArgs args;
    for (const QString& id : ids)
        args.push_back(id);
    auto rows = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4) AND %2 IS NOT NULL AND %2 != ''")
                            .arg(n(acct::localAccountId), n(acct::accountId), n(acct::table), placeholders(ids.size())),
                        args);
    if (!rows)
        return rows.error();
    for (const DbRow& r : *rows)
        map.insert(r.value(col(acct::localAccountId)).toString(), r.value(col(acct::accountId)).toString());
    return map;
}

DbResult<std::optional<DbRow>> AccountStore::account(SqliteConnection& c, const QString& localAccountId)
{
    if (localAccountId.isEmpty())
        return std::optional<DbRow>();
    return firstRow(c, QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(acct::table), n(acct::localAccountId)),
                    {localAccountId});
}

// Finds an account by either id and returns the few fields that describe its current state. The
// extra test in the SQL keeps an empty local id from matching a row whose local id is empty too.
DbResult<std::optional<AccountEventState>> AccountStore::eventState(SqliteConnection& c, const QString& accountId,
                                                                    const QString& localAccountId)
{
    auto row = firstRow(c,
                        QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ? OR (%1 = ? AND %1 != '') LIMIT 1")
                            .arg(n(acct::localAccountId), n(acct::modifiedOn), n(acct::syncStatus), n(acct::accountStatus),
                                 n(acct::table), n(acct::accountId)),
                        {accountId, localAccountId});
    if (!row)
        return row.error();
    if (!*row)
        return std::optional<AccountEventState>();
    auto cell = [&row](const char* column) { return (*row)->value(n(column)).toString(); };
    return std::optional<AccountEventState>(AccountEventState{cell(acct::localAccountId), cell(acct::modifiedOn),
                                                              cell(acct::syncStatus), cell(acct::accountStatus)});
}

// Writes one ledger row and, if updateAccount is set, carries the result over to the account. The
// input checks and the limit test come before the first write, so a refused movement leaves
// nothing behind. A database error after the insert leaves the row in place until the caller rolls
// back.
DbResult<LedgerMovement> AccountStore::writeMovement(SqliteConnection& c, const NewLedgerRow& in, bool updateAccount, bool clearBalance,
                                                     qint64 nowMs)
{
    if (in.localAccountId.isEmpty())
        return DbError{1, QStringLiteral("Account is not selected")};
    // Amounts carry no sign; the direction comes from isCharge alone. The finite test keeps NaN
    // and infinity out of the ledger sums.
    if (!std::isfinite(in.amount) || in.amount < 0)
        return DbError{1, QStringLiteral("A ledger amount must be a number of at least 0")};
    auto accountRow = account(c, in.localAccountId);
    if (!accountRow)
        return accountRow.error();
    auto before = AccountLedger::totals(c, in.localAccountId);
    if (!before)
        return before.error();

    LedgerMovement m;
    // A missing account row does not stop the movement: the ledger row is written, and the limit
    // test and the account update are skipped.
    m.accountFound = accountRow->has_value();
    m.owedBefore = before->owed;
    const double amount = accounts::round2(in.amount);
    if (m.accountFound) {
        const DbRow& a = **accountRow;
        m.limit = a.value(col(acct::accountLimit)).toFiniteNumber();
        m.statusBefore = nonEmpty(storedText(a.value(col(acct::accountStatus))));
        // The row's two balances are available credit, not money owed: with a limit of 100 and 30
        // owed, 70 is available; a charge of 20 leaves 50, a payment of 20 leaves 90.
        const double available = m.limit - before->owed;
        m.openingBalance = accounts::round2(available);
        m.closingBalance = accounts::round2(in.isCharge ? available - in.amount : available + in.amount);
        // The limit holds against the ledger as it stands in this transaction.
        if (in.isCharge && updateAccount && !accounts::AccountCredit::canCharge(before->owed, amount, m.limit))
            return DbError{1, QStringLiteral("The charge is over the account's available credit")};
    }

    DbValues row;
    row.set(col(txn::localAccountTransactionId), in.localAccountTransactionId);
    row.set(col(txn::id), QString());
    // The back office's account id is left empty here; recordServerAccountId fills it in later,
    // and constructAccountJson takes it from the account row if it is still empty.
    row.set(col(txn::accountId), QString());
    row.set(col(txn::localAccountId), in.localAccountId);
    row.set(col(txn::orderID), in.isCharge ? DbValue(in.orderId) : DbValue());
    row.set(col(txn::transactionAmount), amount);
    row.set(col(txn::transactionType), QString::fromLatin1(in.isCharge ? accounts::kLess : accounts::kAdd));
    row.set(col(txn::paymentType), in.isCharge ? DbValue() : DbValue(in.paymentType));
    row.set(col(txn::paymentTransactionId), in.isCharge ? DbValue() : DbValue(QString()));
    row.set(col(txn::note), nonEmpty(in.note));
    row.set(col(txn::createdOn), QString::number(in.createdOn));
    row.set(col(txn::clearBalance),
            QString::fromLatin1(!in.isCharge && in.paymentType == QLatin1String(accounts::kClearBalance) ? "true" : "false"));
    // PENDING selects the row for upload. Either this status or the mark for this till is enough
    // to keep mergeCopy from deleting it, so the row survives after it has been sent as well.
    row.set(col(txn::syncStatus), QString::fromLatin1(accounts::kPendingSync));
    row.set(col(txn::createdOnThisDevice), QStringLiteral("true"));
    row.set(col(txn::deviceId), in.deviceId);
    row.set(col(txn::openingBalance), m.openingBalance);
    row.set(col(txn::closingBalance), m.closingBalance);
    row.set(col(txn::otherPaymentType), in.isCharge ? DbValue() : DbValue(nonEmpty(in.otherPaymentType)));
    row.set(col(txn::remark), remarkOrNull(in.remark));
    // A discount of 0 or less is stored as null, and a payment never carries one.
    row.set(col(txn::discountAmount),
            in.isCharge && in.discountAmount && *in.discountAmount > 0 ? DbValue(*in.discountAmount) : DbValue());
    auto inserted = c.insert(n(txn::table), row);
    if (!inserted)
        return inserted.error();
    m.row = row;

    // Summed again with the new row in, so the owed amount stored on the account is what the
    // ledger itself gives.
    auto after = AccountLedger::totals(c, in.localAccountId);
    if (!after)
        return after.error();
    m.owedAfter = after->owed;
    m.statusAfter = m.statusBefore.value_or(QString());
    if (updateAccount && m.accountFound) {
        const DbRow& a = **accountRow;
        m.statusAfter = AS::afterBalance(m.statusBefore, after->owed, m.limit, AS::isAdminHold(a.value(col(acct::adminHold))));
        DbValues update;
        update.set(col(acct::usedLimit), after->owed);
        update.set(col(acct::totalClearedBalance), after->cleared);
        if (clearBalance)
            update.set(col(acct::lastClearBalanceAt), QString::number(nowMs));
        // With the new change time, an upload built before this movement no longer matches in
        // markAccountPushed and cannot mark the account as sent.
        update.set(col(acct::modifiedOn), QString::number(nowMs));
        update.set(col(acct::accountStatus), m.statusAfter);
        update.set(col(acct::syncStatus), QString::fromLatin1(accounts::kPendingSync));
        auto done = c.update(n(acct::table), update, QStringLiteral("%1 = ?").arg(n(acct::localAccountId)), {in.localAccountId});
        if (!done)
            return done.error();
    }
    return m;
}

}  // namespace tabrune::data
