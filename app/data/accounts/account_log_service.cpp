/*
 * Builds audit entries about customer accounts, stores them as rows of one log table, and reads
 * them back for display and for upload. The methods that log an event gather the account's facts,
 * pass them through `base` for the shared fields, add what is particular to the event and hand the
 * entry to `insert`. A failed write is reported there and goes no further, so logging does not
 * stop the work that caused it. Upload takes rows marked PENDING, oldest first, and `markSynced`
 * turns them to SYNCED, the only state that `purgeOldSynced` deletes.
 */
#include "data/accounts/account_log_service.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/accounts/account_store.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/log_rows.h"
#include "domain/entities/account/account_rules.h"

#include <QDebug>
#include <QUuid>

#include <cmath>

namespace tabrune::data {

using column_text::n;
using records::Text;
using records::logs::AccountLog;
using records::logs::AccountLogSource;
using records::logs::AccountLogType;
using Json = nlohmann::ordered_json;
namespace logcol = db::AccountLogs;
namespace acct = db::accountTable;
namespace txn = db::accountTransactionTable;

namespace account_log_impl {

// Ties a key of the entry's JSON detail to the account column it is read from; the two can differ,
// as "email" is read from `acct::userName`. `number` decides whether `normalised` treats the value
// as a number or as trimmed text, and which empty value `logEdited` puts in for a missing one.
struct ProfileField {
    const char* key;
    const char* column;
    bool number;
};

// The profile fields of creation and edit entries, in their order.
const ProfileField kProfile[] = {
    {"accountType", acct::accountType, false}, {"name", acct::name, false},
    {"email", acct::userName, false},          {"businessName", acct::businessName, false},
    {"isdCode", acct::isdCode, false},         {"phone", acct::phone, false},
    {"billingAddress", acct::billingAddress, false}, {"gstNumber", acct::gstNumber, false},
    {"discountValue", acct::discountValue, true},    {"limit", acct::accountLimit, true},
    {"note", acct::notes, false},
};

// Accepts numbers stored as text as well as real numeric columns: " 12.5 " gives 12.5. Null, empty
// text, "abc" and texts that parse to infinity or NaN give no value, so the caller chooses what a
// missing number means.
std::optional<double> numberOf(const DbValue& v)
{
    if (v.isInteger() || v.isReal())
        return v.toDouble();
    if (v.isText()) {
        bool ok = false;
        const double d = v.text()->trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

// Turns an empty string into an unset value, so that an entry holds either a real text or nothing.
Text nonEmptyText(const QString& v) { return v.isEmpty() ? Text() : Text(v); }

QString logText(AccountLogType type) { return records::wireText(type); }

Json fromTo(const Json& from, const Json& to)
{
    Json change = Json::object();
    change["from"] = from;
    change["to"] = to;
    return change;
}

QString clearBalanceDetail(bool cleared)
{
    Json detail = Json::object();
    detail["clearBalance"] = cleared;
    return QString::fromStdString(detail.dump());
}

// The order matters: the text binds to the first placeholder of the statement and the number to
// the second.
DbArgs argsOf(const QString& text, qint64 number)
{
    DbArgs args;
    args.push_back(text);
    args.push_back(number);
    return args;
}

}  // namespace account_log_impl

using namespace account_log_impl;

// The instance is built on the first call and shared from then on; initialising a function-local
// static is thread-safe in C++.
AccountLogService& AccountLogService::instance()
{
    static AccountLogService log(DatabaseHelper::instance());
    return log;
}

// Brings a column value to one comparable form, so that the same value stored in two ways does not
// look like a change: the text "15" and the real 15.0 both become the number 15.0. Blank text, an
// unreadable number and a key outside `kProfile` give no value; the callers then leave the field
// out or put an empty value in its place.
std::optional<Json> AccountLogService::normalised(const QString& key, const DbValue& value)
{
    for (const ProfileField& f : kProfile) {
        if (key != QLatin1String(f.key))
            continue;
        if (f.number) {
            const auto d = numberOf(value);
            if (!d)
                return std::nullopt;
            return Json(accounts::round2(*d));
        }
        const QString t = value.isNull() ? QString() : value.toString().trimmed();
        if (t.isEmpty())
            return std::nullopt;
        return Json(t.toStdString());
    }
    return std::nullopt;
}

// An empty id, a failed read and an account that is not found all end in facts without values. The
// caller still writes its entry then, with the local id but without name, account id or limit.
QCoro::Task<AccountLogService::AccountFacts> AccountLogService::accountFacts(QString localAccountId)
{
    AccountFacts facts;
    if (localAccountId.isEmpty())
        co_return facts;
    auto job11 = runJob(helper_, [localAccountId](SqliteConnection& c) { return AccountStore::account(c, localAccountId); });
    auto row = co_await std::move(job11);
    if (!row || !*row)
        co_return facts;
    const DbRow& a = **row;
    facts.accountId = a.value(QLatin1String(acct::accountId)).toString();
    facts.name = a.value(QLatin1String(acct::name)).toString();
    facts.creditLimit = numberOf(a.value(QLatin1String(acct::accountLimit)));
    co_return facts;
}

// Fills what entries of all types share; the caller adds amounts, statuses and detail afterwards.
// Each call makes a new log id and takes the current time, so calling it twice for one event would
// give two separate entries.
AccountLog AccountLogService::base(const AccountFacts& facts, const QString& localAccountId, AccountLogSource source,
                                   AccountLogType type) const
{
    const Session& s = Session::instance();
    AccountLog e;
    e.logId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.logType = type;
    e.source = source;
    e.createdAt = Clock::instance().nowMs();
    // A change with the admin source is not put down to the employee of this device's session; the
    // device itself is still recorded.
    if (source != AccountLogSource::admin) {
        e.employeeUuid = s.employeeUuid;
        e.employeeName = s.employeeFullName();
    }
    e.deviceId = s.serverDeviceId;
    e.deviceName = s.deviceName;
    e.localAccountId = localAccountId;
    e.accountId = facts.accountId;
    e.accountName = facts.name;
    e.creditLimit = facts.creditLimit;
    return e;
}

// Returns nothing on failure, so a caller cannot tell whether the entry was stored. `entry` is a
// reference that is used again after the await: the caller has to keep its object alive until this
// task has finished, which the log methods do by awaiting it with the entry as a local.
QCoro::Task<> AccountLogService::insert(const AccountLog& entry)
{
    const QString type = logText(entry.logType);
    auto stored = co_await helper_.insert(QString::fromLatin1(logcol::table), entry.toMap());
    if (!stored) {
        AppErrors::report(stored.error().message, {}, QStringLiteral("AccountLogService._insert(%1)").arg(type), ErrorSeverity::recoverable);
        co_return;
    }
    qDebug().noquote() << QStringLiteral("🧾 account log: %1 %2 (%3)").arg(type, entry.accountName, records::wireText(entry.source));
}

// Works from the row it is given and does not read the account again. The detail holds only the
// profile fields that have a value, so a blank phone leaves no key at all.
QCoro::Task<> AccountLogService::logCreated(DbRow account)
{
    const QString localId = account.value(QLatin1String(acct::localAccountId)).toString();
    const Text status = nonEmptyText(account.value(QLatin1String(acct::accountStatus)).toString());
    Json detail = Json::object();
    for (const ProfileField& f : kProfile)
        if (auto v = normalised(QLatin1String(f.key), account.value(QLatin1String(f.column))))
            detail[f.key] = *v;
    AccountFacts facts;
    facts.accountId = account.value(QLatin1String(acct::accountId)).toString();
    facts.name = account.value(QLatin1String(acct::name)).toString();
    facts.creditLimit = numberOf(account.value(QLatin1String(acct::accountLimit)));
    AccountLog e = base(facts, localId, AccountLogSource::employee, AccountLogType::created);
    e.statusAfter = status;
    // A new account with any status but pending did not wait for approval, and the remark says so.
    // Without a status there is no remark.
    if (status && *status != QLatin1String(accounts::AccountStatus::kPending))
        e.remark = QStringLiteral("Auto-approved");
    e.detail = QString::fromStdString(detail.dump());
    auto inserting = insert(e);
    co_await std::move(inserting);
}

// `newValues` may be partial: a column it lacks counts as untouched, not as cleared. Raising the
// limit from 100 to 250 gives "limit" with from 100.0 and to 250.0, while saving the same values
// again writes no entry.
QCoro::Task<> AccountLogService::logEdited(DbRow newValues, DbRow oldAccount, QString localAccountId)
{
    Json detail = Json::object();
    for (const ProfileField& f : kProfile) {
        const QString column = QLatin1String(f.column);
        if (!newValues.contains(column))
            continue;
        // A missing value compares equal to 0 for numbers and to "" for texts. A discount going
        // from null to 0 is therefore no change, and clearing a note is logged with "" as its new
        // value.
        const Json empty = f.number ? Json(0.0) : Json("");
        const Json from = normalised(QLatin1String(f.key), oldAccount.value(column)).value_or(empty);
        const Json to = normalised(QLatin1String(f.key), newValues.value(column)).value_or(empty);
        if (from != to)
            detail[f.key] = fromTo(from, to);
    }
    if (detail.empty())
        co_return;
    AccountFacts facts;
    facts.accountId = oldAccount.value(QLatin1String(acct::accountId)).toString();
    const QString nameColumn = QLatin1String(acct::name);
    // The entry shows the account as it is after the edit: a renamed account is logged under its
    // new name, and the limit below follows the same rule. The old row fills in only for columns
    // that were not part of the edit.
    facts.name = newValues.contains(nameColumn) ? newValues.value(nameColumn).toString() : oldAccount.value(nameColumn).toString();
    const QString limitColumn = QLatin1String(acct::accountLimit);
    facts.creditLimit = numberOf(newValues.contains(limitColumn) ? newValues.value(limitColumn) : oldAccount.value(limitColumn));
    AccountLog e = base(facts, localAccountId, AccountLogSource::employee, AccountLogType::edited);
    e.detail = QString::fromStdString(detail.dump());
    auto inserting = insert(e);
    co_await std::move(inserting);
}

QCoro::Task<> AccountLogService::logStatusChange(std::optional<double> creditLimit, std::optional<QString> statusBefore,
                                                 QString localAccountId, QString reason, AccountLogSource source,
                                                 double balanceAfter, double balanceBefore, std::optional<QString> statusAfter,
                                                 std::optional<QString> localOrderId)
{
    // Only a real change to a known status is logged. An unset `statusBefore` differs from any set
    // status, so a first status counts as a change.
    if (!statusAfter || statusAfter->isEmpty() || statusAfter == statusBefore)
        co_return;
    {
        auto reading = accountFacts(localAccountId);
        AccountFacts facts = co_await std::move(reading);
        // The caller's limit wins over the one just read from the account, which serves only when
        // none was passed.
        if (creditLimit)
            facts.creditLimit = creditLimit;
        AccountLog e = base(facts, localAccountId, source, AccountLogType::statusChanged);
        e.localOrderId = localOrderId && !localOrderId->isEmpty() ? localOrderId : Text();
        e.balanceBefore = accounts::round2(balanceBefore);
        e.balanceAfter = accounts::round2(balanceAfter);
        e.statusBefore = statusBefore && !statusBefore->isEmpty() ? statusBefore : Text();
        e.statusAfter = statusAfter;
        e.remark = nonEmptyText(reason);
        auto inserting = insert(e);
    co_await std::move(inserting);
    }
}

// Call it once the ledger row is stored and before the account's next movement: the balance after
// is the ledger total at this moment, and the balance before is worked back from it. `row` is a
// reference read again after the awaits, so the caller must keep it alive until the task ends.
QCoro::Task<> AccountLogService::logTransaction(const DbRow& row)
{
    {
        const QString localId = row.value(QLatin1String(txn::localAccountId)).toString();
        auto reading = accountFacts(localId);
        const AccountFacts facts = co_await std::move(reading);
        const bool charge = row.value(QLatin1String(txn::transactionType)).toString() == QLatin1String(accounts::kLess);
        const QString paymentType = row.value(QLatin1String(txn::paymentType)).toString();
        // The transaction type decides first: a "LESS" row is a charge whatever its payment type
        // says. Other rows are payments, with balance clearing told apart by the payment type.
        const AccountLogType type = charge ? AccountLogType::charge
                                    : paymentType == QLatin1String(accounts::kClearBalance) ? AccountLogType::clearBalance
                                                                                            : AccountLogType::payment;
        const double amount = numberOf(row.value(QLatin1String(txn::transactionAmount))).value_or(0.0);
        auto summing = runJob(helper_, [localId](SqliteConnection& c) { return AccountLedger::totals(c, localId); });
        auto totals = co_await std::move(summing);
        if (!totals) {
            // Balances that could not be read are not written as 0: the entry would tell a
            // wrong story of the account.
            AppErrors::report(totals.error().message, {}, QStringLiteral("AccountLogService.logTransaction"),
                              ErrorSeverity::recoverable);
            co_return;
        }
        const double after = totals->owed;
        // Undoes the movement: a charge of 20 that leaves 70 owed started from 50, and a payment
        // of 20 that leaves 30 owed also started from 50.
        const double before = accounts::round2(charge ? after - amount : after + amount);
        AccountLog e = base(facts, localId, AccountLogSource::employee, type);
        e.amount = amount;
        e.balanceBefore = before;
        e.balanceAfter = accounts::round2(after);
        if (charge) {
            e.localOrderId = nonEmptyText(row.value(QLatin1String(txn::orderID)).toString());
            // For a charge, the ledger row's note carries the order number.
            e.orderNumber = nonEmptyText(row.value(QLatin1String(txn::note)).toString());
        } else {
            e.paymentType = nonEmptyText(paymentType);
        }
        e.localAccountTransactionId = nonEmptyText(row.value(QLatin1String(txn::localAccountTransactionId)).toString());
        e.otherPaymentType = nonEmptyText(row.value(QLatin1String(txn::otherPaymentType)).toString());
        // Marks an ordinary payment that happened to settle the whole debt. The margin of 0.005
        // absorbs floating-point remainders: from 20 down to 0.004 counts as cleared, while a
        // payment on an account that owed nothing does not.
        if (type == AccountLogType::payment)
            e.detail = clearBalanceDetail(before > 0 && after <= 0.005);
        auto inserting = insert(e);
    co_await std::move(inserting);
    }
}

// Gives one page of entries, newest first, narrowed by type and by a part of the account name when
// these are given. A failed query is reported and comes back as an empty list, which looks the
// same to the caller as no matches.
QCoro::Task<std::vector<AccountLog>> AccountLogService::recent(QString search, std::optional<AccountLogType> type, int offset)
{
    QStringList conditions;
    DbArgs args;
    if (type) {
        conditions << QStringLiteral("%1 = ?").arg(n(logcol::LogType));
        args.push_back(logText(*type));
    }
    const QString trimmed = search.trimmed();
    if (!trimmed.isEmpty()) {
        conditions << QStringLiteral("%1 LIKE ? COLLATE NOCASE").arg(n(logcol::AccountName));
        args.push_back(QStringLiteral("%") + trimmed + QStringLiteral("%"));
    }
    // Page size and offset must be added last, because their placeholders follow those of the
    // WHERE clause. A negative offset is read as 0.
    args.push_back(qint64(kPageSize));
    args.push_back(qint64(std::max(0, offset)));
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The cast makes times sort as numbers even if they are held as text, where "9" would come
    // after "10". The id settles entries with the same time, which keeps their order the same from
    // page to page.
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT * FROM %1%2 ORDER BY CAST(%3 AS INTEGER) DESC, %4 DESC LIMIT ? OFFSET ?")
                                              .arg(n(logcol::table), where, n(logcol::CreatedAt), n(logcol::Id)),
                                          args);
    if (!rows) {
        AppErrors::report(rows.error().message, QString(), QStringLiteral("AccountLogService.recent"),
                          ErrorSeverity::recoverable);
        co_return {};
    }
    // A row that cannot be read is left off the screen; the others are still listed.
    co_return readableLogRows<AccountLog>(*rows, &AccountLog::fromMap, logcol::LogId,
                                          QStringLiteral("AccountLogService.recent"));
}

QCoro::Task<DbResult<std::vector<AccountLog>>> AccountLogService::pending()
{
    // A pending row that cannot be read is set aside, and the rows after it still go up.
    const QString select = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY CAST(%3 AS INTEGER) ASC, %4 ASC LIMIT ? OFFSET ?")
                               .arg(n(logcol::table), n(logcol::SyncStatus), n(logcol::CreatedAt), n(logcol::Id));
    auto job = [select](SqliteConnection& c) {
        // Only the status is bound here; the statement's LIMIT and OFFSET placeholders are left to
        // `firstReadableLogRows`, which gets the page size separately.
        return firstReadableLogRows<AccountLog>(c, select, DbArgs(1, DbValue(QStringLiteral("PENDING"))), kPageSize,
                                                &AccountLog::fromMap, logcol::LogId,
                                                QStringLiteral("AccountLogService.pending"));
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Counts all PENDING rows without checking that they can be read, so the number can be higher than
// the entries `pending` delivers.
QCoro::Task<DbResult<qint64>> AccountLogService::pendingCount()
{
    auto rows = co_await helper_.rawQuery(
        QStringLiteral("SELECT COUNT(*) c FROM %1 WHERE %2 = ?").arg(n(logcol::table), n(logcol::SyncStatus)),
        DbArgs(1, DbValue(QStringLiteral("PENDING"))));
    if (!rows)
        co_return rows.error();
    co_return rows->empty() ? qint64(0) : rows->front().value(QStringLiteral("c")).toInt(0);
}

// Returns how many rows were changed, so ids not found in the table lower the number without being
// an error. The current status is not checked: marking a row a second time counts it again and
// renews its sync time.
QCoro::Task<DbResult<qint64>> AccountLogService::markSynced(QStringList logIds)
{
    if (logIds.isEmpty())
        co_return qint64(0);
    QStringList marks;
    DbArgs args;
    args.push_back(QStringLiteral("SYNCED"));
    args.push_back(QString::number(Clock::instance().nowMs()));
    // One placeholder goes in for each id, in step with the arguments: three ids give "?,?,?" and,
    // with the status and time before them, five arguments.
    for (const QString& id : logIds) {
        marks << QStringLiteral("?");
        args.push_back(id);
    }
    auto changed = co_await helper_.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 IN (%5)")
                                                .arg(n(logcol::table), n(logcol::SyncStatus), n(logcol::SyncedAt), n(logcol::LogId),
                                                     marks.join(QLatin1Char(','))),
                                            args);
    if (changed)
        qDebug().noquote() << QStringLiteral("🧾 account log: %1 row(s) marked SYNCED").arg(*changed);
    co_return changed;
}

// Age is counted from the entry's creation, not from its upload, and a row exactly at the cutoff
// stays. PENDING rows are kept however old they are, since they have not been marked as uploaded.
// A failed delete is reported and returns 0, the same as having nothing to delete.
QCoro::Task<qint64> AccountLogService::purgeOldSynced()
{
    const qint64 cutoff = Clock::instance().nowMs() - kRetentionMs;
    auto deleted = co_await helper_.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND CAST(%3 AS INTEGER) < ?")
                                                .arg(n(logcol::table), n(logcol::SyncStatus), n(logcol::CreatedAt)),
                                            argsOf(QStringLiteral("SYNCED"), cutoff));
    if (!deleted) {
        AppErrors::report(deleted.error().message, {}, QStringLiteral("AccountLogService.purgeOldSynced"), ErrorSeverity::recoverable);
        co_return 0;
    }
    if (*deleted > 0)
        qDebug().noquote() << QStringLiteral("🧾 account log: purged %1 synced row(s)").arg(*deleted);
    co_return *deleted;
}

// Hands the store's result on as it is, so an error reaches the caller here and is not reported by
// this service.
QCoro::Task<DbResult<qint64>> AccountLogService::unitSubdivision()
{
    auto job12 = runJob(helper_, [](SqliteConnection& c) { return AccountStore::unitSubdivision(c); });
    co_return co_await std::move(job12);
}

}  // namespace tabrune::data
