#pragma once
// The account log ("AccountLogs"): one audit entry for every change of a customer account made
// on this till (created, edited, status changed, charged, paid, written off), kept until the
// upload has delivered it and a day has passed. Writing an entry never fails the caller's
// operation: a failure is reported and swallowed. Diagnostic lines name accounts by their local
// id only.

#include "core/database/database_helper.h"
#include "domain/entities/logs/account_log.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune::data {

class AccountLogService {
public:
    static constexpr int kPageSize = 100;
    static constexpr qint64 kRetentionMs = 86'400'000;

    // Holds nothing but the helper it runs on: a plain value, made where it is used.
    explicit AccountLogService(DatabaseHelper& helper) : helper_(helper) {}
    // The till's one account log, on the till's database.
    static AccountLogService& instance();

    // `account`: the new "accountTable" row as stored.
    QCoro::Task<> logCreated(DbRow account);
    // `newValues`: the columns just written; `oldAccount`: the row before the edit.
    QCoro::Task<> logEdited(DbRow newValues, DbRow oldAccount, QString localAccountId);
    QCoro::Task<> logStatusChange(std::optional<double> creditLimit, std::optional<QString> statusBefore, QString localAccountId,
                                  QString reason, records::logs::AccountLogSource source, double balanceAfter, double balanceBefore,
                                  std::optional<QString> statusAfter, std::optional<QString> localOrderId = std::nullopt);
    // `row`: the ledger row just stored.
    QCoro::Task<> logTransaction(const DbRow& row);

    QCoro::Task<std::vector<records::logs::AccountLog>> recent(QString search, std::optional<records::logs::AccountLogType> type,
                                                               int offset = 0);
    QCoro::Task<DbResult<std::vector<records::logs::AccountLog>>> pending();
    QCoro::Task<DbResult<qint64>> pendingCount();
    QCoro::Task<DbResult<qint64>> markSynced(QStringList logIds);
    QCoro::Task<qint64> purgeOldSynced();
    QCoro::Task<DbResult<qint64>> unitSubdivision();

    // A profile field normalised for storing and comparing: numbers ("discountValue", "limit")
    // rounded to two decimals, texts trimmed; none for missing or empty.
    static std::optional<nlohmann::ordered_json> normalised(const QString& key, const DbValue& value);

private:
    struct AccountFacts {
        QString accountId;
        QString name;
        std::optional<double> creditLimit;
    };
    QCoro::Task<AccountFacts> accountFacts(QString localAccountId);
    // `entry` lives in the caller, which awaits this at once.
    QCoro::Task<> insert(const records::logs::AccountLog& entry);
    records::logs::AccountLog base(const AccountFacts& facts, const QString& localAccountId, records::logs::AccountLogSource source,
                                   records::logs::AccountLogType type) const;

    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
