#include "domain/entities/logs/cash_up_log.h"

#include "domain/entities/logs/log_cells.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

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
    l.logId = textOrEmpty(row, "LogId");
    l.logType = cashUpLogTypeFromWire(textOrNone(row, "LogType")).value_or(CashUpLogType::editDayClosing);
    l.source = cashUpLogSourceFromWire(textOrNone(row, "Source"));
    l.createdAt = whole(row, "CreatedAt").value_or(0);
    l.employeeUuid = textOrEmpty(row, "EmployeeUuid");
    l.employeeName = textOrEmpty(row, "EmployeeName");
    l.deviceId = textOrEmpty(row, "DeviceId");
    l.deviceName = textOrEmpty(row, "DeviceName");
    l.cashUpUuid = textOrNone(row, "CashUpUuid");
    l.dayOpeningAt = whole(row, "DayOpeningAt");
    l.dayClosingAt = whole(row, "DayClosingAt");
    l.oldBalance = rows::strictLenientReal(row, kRecord, "OldBalance");
    l.newBalance = rows::strictLenientReal(row, kRecord, "NewBalance");
    l.detail = textOrNone(row, "Detail");
    l.remark = textOrNone(row, "Remark");
    l.syncStatus = cashUpLogSyncStatusFromWire(textOrNone(row, "SyncStatus"));
    l.syncedAt = whole(row, "SyncedAt");
    return l;
}

DbRow CashUpLog::toMap() const
{
    DbRow r;
    if (id)
        r.set(QStringLiteral("Id"), *id);
    r.set(QStringLiteral("LogId"), logId);
    r.set(QStringLiteral("LogType"), wireText(logType));
    r.set(QStringLiteral("Source"), wireText(source));
    r.set(QStringLiteral("CreatedAt"), rows::msText(createdAt));
    r.set(QStringLiteral("EmployeeUuid"), employeeUuid);
    r.set(QStringLiteral("EmployeeName"), employeeName);
    r.set(QStringLiteral("DeviceId"), deviceId);
    r.set(QStringLiteral("DeviceName"), deviceName);
    r.set(QStringLiteral("CashUpUuid"), cashUpUuid);
    r.set(QStringLiteral("DayOpeningAt"), rows::msText(dayOpeningAt));
    r.set(QStringLiteral("DayClosingAt"), rows::msText(dayClosingAt));
    r.set(QStringLiteral("OldBalance"), oldBalance);
    r.set(QStringLiteral("NewBalance"), newBalance);
    r.set(QStringLiteral("Detail"), detail);
    r.set(QStringLiteral("Remark"), remark);
    r.set(QStringLiteral("SyncStatus"), wireText(syncStatus));
    r.set(QStringLiteral("SyncedAt"), rows::msText(syncedAt));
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
