#include "domain/entities/logs/cash_up_log.h"

#include "core/database/schema/columns.h"
#include "domain/entities/logs/log_cells.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

namespace col = db::CashUpLogs;

std::optional<CashUpLogType> cashUpLogTypeFromWire(const Text& text) { return findWire<CashUpLogType>(text); }

CashUpLogSource cashUpLogSourceFromWire(const Text& text)
{
    return text && *text == QLatin1String("EMPLOYEE") ? CashUpLogSource::employee : CashUpLogSource::system;
}

CashUpLogSyncStatus cashUpLogSyncStatusFromWire(const Text& text)
{
    return text && *text == QLatin1String("SYNCED") ? CashUpLogSyncStatus::synced : CashUpLogSyncStatus::pending;
}

namespace {
constexpr const char* kRecord = "CashUpLog";
}

CashUpLog CashUpLog::fromMap(const DbRow& row)
{
    using namespace cells;
    CashUpLog l;
    l.id = rows::rowId(row, kRecord);
    l.logId = textOrEmpty(row, col::LogId);
    l.logType = cashUpLogTypeFromWire(textOrNone(row, col::LogType)).value_or(CashUpLogType::editDayClosing);
    l.source = cashUpLogSourceFromWire(textOrNone(row, col::Source));
    l.createdAt = whole(row, col::CreatedAt).value_or(0);
    l.employeeUuid = textOrEmpty(row, col::EmployeeUuid);
    l.employeeName = textOrEmpty(row, col::EmployeeName);
    l.deviceId = textOrEmpty(row, col::DeviceId);
    l.deviceName = textOrEmpty(row, col::DeviceName);
    l.cashUpUuid = textOrNone(row, col::CashUpUuid);
    l.dayOpeningAt = whole(row, col::DayOpeningAt);
    l.dayClosingAt = whole(row, col::DayClosingAt);
    l.oldBalance = rows::strictLenientReal(row, kRecord, col::OldBalance);
    l.newBalance = rows::strictLenientReal(row, kRecord, col::NewBalance);
    l.detail = textOrNone(row, col::Detail);
    l.remark = textOrNone(row, col::Remark);
    l.syncStatus = cashUpLogSyncStatusFromWire(textOrNone(row, col::SyncStatus));
    l.syncedAt = whole(row, col::SyncedAt);
    return l;
}

DbRow CashUpLog::toMap() const
{
    DbRow r;
    if (id)
        r.set(col::Id, *id);
    r.set(col::LogId, logId);
    r.set(col::LogType, wireText(logType));
    r.set(col::Source, wireText(source));
    r.set(col::CreatedAt, rows::msText(createdAt));
    r.set(col::EmployeeUuid, employeeUuid);
    r.set(col::EmployeeName, employeeName);
    r.set(col::DeviceId, deviceId);
    r.set(col::DeviceName, deviceName);
    r.set(col::CashUpUuid, cashUpUuid);
    r.set(col::DayOpeningAt, rows::msText(dayOpeningAt));
    r.set(col::DayClosingAt, rows::msText(dayClosingAt));
    r.set(col::OldBalance, oldBalance);
    r.set(col::NewBalance, newBalance);
    r.set(col::Detail, detail);
    r.set(col::Remark, remark);
    r.set(col::SyncStatus, wireText(syncStatus));
    r.set(col::SyncedAt, rows::msText(syncedAt));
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
    if (dayOpeningAt)
        j["dayOpeningAtTimeStamp"] = static_cast<std::int64_t>(*dayOpeningAt);
    if (dayClosingAt)
        j["dayClosingAtTimeStamp"] = static_cast<std::int64_t>(*dayClosingAt);
    if (oldBalance)
        j["oldBalance"] = *oldBalance;
    if (newBalance)
        j["newBalance"] = *newBalance;
    if (cells::present(detail))
        j["detail"] = cells::decodedOrText(*detail);
    cells::putNonEmpty(j, "remark", remark);
    return j;
}

Text CashUpLog::balanceChange() const
{
    if (!oldBalance && !newBalance)
        return std::nullopt;
    return money::fixed(oldBalance.value_or(0.0), 2, money::Rounding::decimal) + QStringLiteral(" → ")
        + money::fixed(newBalance.value_or(0.0), 2, money::Rounding::decimal);
}

}  // namespace tabrune::records::logs
