#pragma once
// One audit entry of the trading-day cycle: one row of "CashUpLogs", with its upload
// object. Balances are currency units in the row and in the upload alike.

#include "core/database/db_value.h"
#include "domain/entities/record/record.h"
#include "domain/entities/record/wire_enum.h"

namespace tabrune::records::logs {

enum class CashUpLogType { autoOpenDay, autoCloseDay, manualOpenDay, manualCloseDay, editDayOpening, editDayClosing };
enum class CashUpLogSource { system, employee };
enum class CashUpLogSyncStatus { pending, synced };

// None for none or an unknown text.
std::optional<CashUpLogType> cashUpLogTypeFromWire(const Text& text);
// "EMPLOYEE" is employee, anything else system.
CashUpLogSource cashUpLogSourceFromWire(const Text& text);
// "SYNCED" is synced, anything else pending.
CashUpLogSyncStatus cashUpLogSyncStatusFromWire(const Text& text);

struct CashUpLog {
    Whole id;
    QString logId;
    CashUpLogType logType = CashUpLogType::editDayClosing;
    CashUpLogSource source = CashUpLogSource::system;
    qint64 createdAt = 0;
    QString employeeUuid;
    QString employeeName;
    QString deviceId;
    QString deviceName;
    Text cashUpUuid;
    Whole dayOpeningAt;
    Whole dayClosingAt;
    Real oldBalance;
    Real newBalance;
    Text detail;
    Text remark;
    CashUpLogSyncStatus syncStatus = CashUpLogSyncStatus::pending;
    Whole syncedAt;

    static CashUpLog fromMap(const DbRow& row);
    DbRow toMap() const;
    Json toJson() const;
    // "100.00 → 150.50"; a missing balance counts as 0; none when both are missing.
    Text balanceChange() const;
};

}  // namespace tabrune::records::logs

#define TABRUNE_LE(E, v, w, l) {tabrune::records::logs::E::v, #v, w, l}
TABRUNE_WIRE_ENUM(tabrune::records::logs::CashUpLogType, "CashUpLogType", 6,
    TABRUNE_LE(CashUpLogType, autoOpenDay, "AUTO_OPEN_DAY", "Auto Open Day"),
    TABRUNE_LE(CashUpLogType, autoCloseDay, "AUTO_CLOSE_DAY", "Auto Close Day"),
    TABRUNE_LE(CashUpLogType, manualOpenDay, "MANUAL_OPEN_DAY", "Manual Open Day"),
    TABRUNE_LE(CashUpLogType, manualCloseDay, "MANUAL_CLOSE_DAY", "Manual Close Day"),
    TABRUNE_LE(CashUpLogType, editDayOpening, "EDIT_DAY_OPENING", "Edit Day Opening"),
    TABRUNE_LE(CashUpLogType, editDayClosing, "EDIT_DAY_CLOSING", "Edit Day Closing"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::CashUpLogSource, "CashUpLogSource", 2,
    TABRUNE_LE(CashUpLogSource, system, "SYSTEM", "SYSTEM"),
    TABRUNE_LE(CashUpLogSource, employee, "EMPLOYEE", "EMPLOYEE"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::CashUpLogSyncStatus, "CashUpLogSyncStatus", 2,
    TABRUNE_LE(CashUpLogSyncStatus, pending, "PENDING", "PENDING"),
    TABRUNE_LE(CashUpLogSyncStatus, synced, "SYNCED", "SYNCED"))
#undef TABRUNE_LE
