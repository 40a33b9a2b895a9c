#pragma once
// The customer accounts' tables ("accountTable" with its ledger "accountTransactionTable"): the
// ledger totals, the merge of an account copy from the back office or another till, the
// bookkeeping after an upload, what waits for upload, the account JSON that leaves the till, and
// the ledger writer's one-step movement (the row and the account's balance and status together).
// Every operation runs inside the caller's job on the database worker.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"
#include "domain/entities/account/account_model.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tabrune::data {

struct AccountTotals {
    double cleared = 0.0;
    double owed = 0.0;
};

class AccountLedger {
public:
    // Sums of the account's LESS and ADD rows: owed (difference, then rounded) and cleared (ADD, rounded).
    static DbResult<AccountTotals> totals(SqliteConnection& c, const QString& localAccountId);
};

// The back office changed an account's state by hand.
struct AccountStatusChange {
    std::optional<QString> from;
    QString to;
    QString localAccountId;
    double owed = 0.0;
    double limit = 0.0;
};

// What a ledger movement did to its account.
struct LedgerMovement {
    bool accountFound = false;
    std::optional<double> openingBalance;  // available credit before the row
    std::optional<double> closingBalance;  // and after it
    double owedBefore = 0.0;
    double owedAfter = 0.0;
    double limit = 0.0;
    std::optional<QString> statusBefore;
    QString statusAfter;
    DbRow row;  // the row as inserted
};

struct NewLedgerRow {
    QString localAccountTransactionId;
    QString localAccountId;
    std::optional<QString> orderId;  // a charge's order
    double amount = 0.0;             // currency units, rounded here
    bool isCharge = false;           // LESS; else ADD
    std::optional<QString> paymentType;
    std::optional<QString> otherPaymentType;
    std::optional<QString> note;
    std::optional<QString> remark;
    std::optional<double> discountAmount;
    QString deviceId;
    qint64 createdOn = 0;
};

// What an account event from the back office is weighed against: the account as this till holds it.
struct AccountEventState {
    QString localAccountId;
    QString modifiedOn;
    QString syncStatus;
    QString accountStatus;
};

// The back office's ids of the accounts an order was charged to, for the order JSON builders.
class AccountIdResolver {
public:
    // Local account id → back-office account id for the "Account" settlements (exactly that
    // type) of an order; accounts the back office has not numbered yet have no entry.
    static DbResult<QHash<QString, QString>> serverIdsForSettlements(SqliteConnection& c, const DbRows& settlements);
};

class AccountStore {
public:
    // The currency's minor units per unit: the first "currencyTable" row's value read as a whole
    // number, 100 when there is none or it is not one.
    static DbResult<qint64> unitSubdivision(SqliteConnection& c);

    // Merges one copy (inside the caller's transaction). A server merge replaces the back
    // office's ledger rows but never this till's own or unsent ones, nor rows from another till
    // that the back office has not confirmed. Gives the status change the back office made.
    static DbResult<std::optional<AccountStatusChange>> mergeCopy(SqliteConnection& c, const records::account::AccountModel& copy,
                                                                  qint64 subdivision, bool fromTill, qint64 nowMs);

    // After an accepted upload of `copy`: the row SYNCED when it did not change since, its sent
    // ledger rows SYNCED.
    static DbStatus markAccountPushed(SqliteConnection& c, const records::account::AccountModel& copy);
    // The back office's id on the account and its ledger rows where they have none.
    static DbStatus recordServerAccountId(SqliteConnection& c, const QString& localAccountId, const QString& accountId);
    static DbStatus setAccountSyncError(SqliteConnection& c, const QString& localAccountId, const QString& message);

    // The accounts with something to upload (pending rows of either table), oldest change first.
    static DbResult<QStringList> pendingLocalAccountIds(SqliteConnection& c);
    static DbResult<QStringList> localAccountIdsWithOwnTransactionsSince(SqliteConnection& c, qint64 sinceMs, bool allDevices);

    // The account JSON of `ids` (a JSON array, one object per account found).
    static DbResult<nlohmann::ordered_json> constructAccountJson(SqliteConnection& c, QStringList ids,
                                                                 std::optional<qint64> alsoOwnSince, bool anyOrigin);

    // The account row, none when there is none.
    static DbResult<std::optional<DbRow>> account(SqliteConnection& c, const QString& localAccountId);
    // The account an event names, by its back office id or else this till's own id (an empty
    // own id matches nothing); none when the till holds neither.
    static DbResult<std::optional<AccountEventState>> eventState(SqliteConnection& c, const QString& accountId,
                                                                 const QString& localAccountId);

    // Writes a ledger row and, with `updateAccount`, the account's totals, status, change time
    // and sync state in the same job (the caller's transaction). A payment with `clearBalance`
    // also stamps "lastClearBalanceAt".
    static DbResult<LedgerMovement> writeMovement(SqliteConnection& c, const NewLedgerRow& row, bool updateAccount,
                                                  bool clearBalance, qint64 nowMs);
};

}  // namespace tabrune::data
