#pragma once
// One audit entry about a customer account: one row of "AccountLogs", with its upload
// object, which carries money in whole minor units.

#include "core/database/db_value.h"
#include "domain/entities/record/record.h"
#include "domain/entities/record/wire_enum.h"

namespace tabrune::records::logs {

enum class AccountLogType { created, edited, statusChanged, charge, payment, clearBalance };
enum class AccountLogSource { employee, system, admin };
enum class AccountLogSyncStatus { pending, synced };

// None for none or an unknown text.
std::optional<AccountLogType> accountLogTypeFromWire(const Text& text);
// Unknown texts give employee.
AccountLogSource accountLogSourceFromWire(const Text& text);
// "SYNCED" is synced, anything else pending.
AccountLogSyncStatus accountLogSyncStatusFromWire(const Text& text);

struct AccountLog {
    Whole id;
    QString logId;
    AccountLogType logType = AccountLogType::edited;
    AccountLogSource source = AccountLogSource::employee;
    qint64 createdAt = 0;
    QString employeeUuid;
    QString employeeName;
    QString deviceId;
    QString deviceName;
    QString localAccountId;
    QString accountId;
    QString accountName;
    Text localOrderId;
    Text orderNumber;
    Text localAccountTransactionId;
    Text paymentType;
    Text otherPaymentType;
    Real amount;
    Real balanceBefore;
    Real balanceAfter;
    Real creditLimit;
    Text statusBefore;
    Text statusAfter;
    Text detail;
    Text remark;
    AccountLogSyncStatus syncStatus = AccountLogSyncStatus::pending;
    Whole syncedAt;

    static AccountLog fromMap(const DbRow& row);
    DbRow toMap() const;
    // The upload object; money (and the detail's "limit") times `multiplier`, the currency's
    // unit subdivision, to the nearest whole number with halves away from zero.
    Json toJson(qint64 multiplier) const;
    // The detail prepared for the upload, or none when the key is left out.
    std::optional<Json> detailForWire(qint64 multiplier) const;
    // The detail decoded as an object, or none (missing, empty, not JSON, not an object).
    std::optional<Json> detailMap() const;
};

}  // namespace tabrune::records::logs

#define TABRUNE_LE(E, v, w, l) {tabrune::records::logs::E::v, #v, w, l}
TABRUNE_WIRE_ENUM(tabrune::records::logs::AccountLogType, "AccountLogType", 6,
    TABRUNE_LE(AccountLogType, created, "ACCOUNT_CREATED", "Created"),
    TABRUNE_LE(AccountLogType, edited, "ACCOUNT_EDITED", "Edited"),
    TABRUNE_LE(AccountLogType, statusChanged, "STATUS_CHANGED", "Status"),
    TABRUNE_LE(AccountLogType, charge, "CHARGE", "Charge"),
    TABRUNE_LE(AccountLogType, payment, "PAYMENT", "Payment"),
    TABRUNE_LE(AccountLogType, clearBalance, "CLEAR_BALANCE", "Clear Balance"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::AccountLogSource, "AccountLogSource", 3,
    TABRUNE_LE(AccountLogSource, employee, "EMPLOYEE", "EMPLOYEE"),
    TABRUNE_LE(AccountLogSource, system, "SYSTEM", "SYSTEM"),
    TABRUNE_LE(AccountLogSource, admin, "ADMIN", "ADMIN"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::AccountLogSyncStatus, "AccountLogSyncStatus", 2,
    TABRUNE_LE(AccountLogSyncStatus, pending, "PENDING", "PENDING"),
    TABRUNE_LE(AccountLogSyncStatus, synced, "SYNCED", "SYNCED"))
#undef TABRUNE_LE
