/*
 * Carries a cash-up audit entry between three shapes: a database row, the struct, and the JSON
 * object for the upload. fromMap falls back to a default for a missing or unknown enum text, so an
 * odd row still gives a usable entry. toMap writes the fields back under the same columns fromMap
 * reads. toJson leaves out optional values that are absent, and also the row id and the sync
 * state, which stay in the local table. balanceChange only formats the two balances for display.
 */
#include "domain/entities/logs/cash_up_log.h"

#include "core/database/schema/columns.h"
#include "domain/entities/logs/log_cells.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

namespace cashUpCol = db::CashUpLogs;

std::optional<CashUpLogType> cashUpLogTypeFromWire(const Text& text) { return findWire<CashUpLogType>(text); }

// The match is exact and case-sensitive, so "employee" in lower case reads as system.
CashUpLogSource cashUpLogSourceFromWire(const Text& text)
{
    return text && *text == QLatin1String("EMPLOYEE") ? CashUpLogSource::employee : CashUpLogSource::system;
}

CashUpLogSyncStatus cashUpLogSyncStatusFromWire(const Text& text)
{
    return text && *text == QLatin1String("SYNCED") ? CashUpLogSyncStatus::synced : CashUpLogSyncStatus::pending;
}

namespace {
constexpr const char* kCashUpLogRecord = "CashUpLog";
}

// Fields held as plain QString turn a missing cell into empty text, while those held as Text keep
// none and empty text apart.
CashUpLog CashUpLog::fromMap(const DbRow& row)
{
    using namespace cells;
    CashUpLog l;
    l.id = rows::rowId(row, kCashUpLogRecord);
    l.logId = textOrEmpty(row, cashUpCol::LogId);
    // An unknown type text is not kept: the entry becomes editDayClosing, and a later toMap writes
    // "EDIT_DAY_CLOSING" in its place.
    l.logType = cashUpLogTypeFromWire(textOrNone(row, cashUpCol::LogType)).value_or(CashUpLogType::editDayClosing);
    l.source = cashUpLogSourceFromWire(textOrNone(row, cashUpCol::Source));
    // After this, a missing time can't be told from a stored 0.
    l.createdAt = whole(row, cashUpCol::CreatedAt).value_or(0);
    l.employeeUuid = textOrEmpty(row, cashUpCol::EmployeeUuid);
    l.employeeName = textOrEmpty(row, cashUpCol::EmployeeName);
    l.deviceId = textOrEmpty(row, cashUpCol::DeviceId);
    l.deviceName = textOrEmpty(row, cashUpCol::DeviceName);
    l.cashUpUuid = textOrNone(row, cashUpCol::CashUpUuid);
    l.dayOpeningAt = whole(row, cashUpCol::DayOpeningAt);
    l.dayClosingAt = whole(row, cashUpCol::DayClosingAt);
    // The balances stay optional so that a missing one differs from a real 0.00; toJson and
    // balanceChange both depend on that.
    l.oldBalance = rows::strictLenientReal(row, kCashUpLogRecord, cashUpCol::OldBalance);
    l.newBalance = rows::strictLenientReal(row, kCashUpLogRecord, cashUpCol::NewBalance);
    l.detail = textOrNone(row, cashUpCol::Detail);
    l.remark = textOrNone(row, cashUpCol::Remark);
    l.syncStatus = cashUpLogSyncStatusFromWire(textOrNone(row, cashUpCol::SyncStatus));
    l.syncedAt = whole(row, cashUpCol::SyncedAt);
    return l;
}

DbRow CashUpLog::toMap() const
{
    DbRow r;
    // An entry without an id leaves the column out of the row instead of setting it to null.
    if (id)
        r.set(cashUpCol::Id, *id);
    r.set(cashUpCol::LogId, logId);
    r.set(cashUpCol::LogType, wireText(logType));
    r.set(cashUpCol::Source, wireText(source));
    r.set(cashUpCol::CreatedAt, rows::msText(createdAt));
    r.set(cashUpCol::EmployeeUuid, employeeUuid);
    r.set(cashUpCol::EmployeeName, employeeName);
    r.set(cashUpCol::DeviceId, deviceId);
    r.set(cashUpCol::DeviceName, deviceName);
    r.set(cashUpCol::CashUpUuid, cashUpUuid);
    r.set(cashUpCol::DayOpeningAt, rows::msText(dayOpeningAt));
    r.set(cashUpCol::DayClosingAt, rows::msText(dayClosingAt));
    r.set(cashUpCol::OldBalance, oldBalance);
    r.set(cashUpCol::NewBalance, newBalance);
    r.set(cashUpCol::Detail, detail);
    r.set(cashUpCol::Remark, remark);
    r.set(cashUpCol::SyncStatus, wireText(syncStatus));
    r.set(cashUpCol::SyncedAt, rows::msText(syncedAt));
    return r;
}

Json CashUpLog::toJson() const
{
    Json j = Json::object();
    j["logId"] = logId.toStdString();
    j["logType"] = wireText(logType).toStdString();
    j["source"] = wireText(source).toStdString();
    j["createdAtTimeStamp"] = static_cast<std::int64_t>(createdAt);
    j["employeeUuid"] = employeeUuid.toStdString();
    j["employeeName"] = employeeName.toStdString();
    j["deviceId"] = deviceId.toStdString();
    j["deviceName"] = deviceName.toStdString();
    cells::putNonEmpty(j, "cashUpUuid", cashUpUuid);
    // This tests presence, not value, so a time of 0 is still sent.
    if (dayOpeningAt)
        j["dayOpeningAtTimeStamp"] = static_cast<std::int64_t>(*dayOpeningAt);
    if (dayClosingAt)
        j["dayClosingAtTimeStamp"] = static_cast<std::int64_t>(*dayClosingAt);
    if (oldBalance)
        j["oldBalance"] = *oldBalance;
    if (newBalance)
        j["newBalance"] = *newBalance;
    // A detail such as {"a":1} is uploaded as a nested object, and plain text such as "closed
    // late" as a string.
    if (cells::present(detail))
        j["detail"] = cells::decodedOrText(*detail);
    cells::putNonEmpty(j, "remark", remark);
    return j;
}

Text CashUpLog::balanceChange() const
{
    if (!oldBalance && !newBalance)
        return std::nullopt;
    // With no old balance and a new one of 150.5 this gives "0.00 → 150.50".
    return money::fixed(oldBalance.value_or(0.0), 2, money::Rounding::decimal) + QStringLiteral(" → ")
        + money::fixed(newBalance.value_or(0.0), 2, money::Rounding::decimal);
}

}  // namespace tabrune::records::logs
