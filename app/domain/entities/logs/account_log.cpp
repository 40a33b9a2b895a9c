#include "domain/entities/logs/account_log.h"

#include "core/database/schema/columns.h"
#include "domain/entities/logs/log_cells.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

namespace col = db::AccountLogs;

std::optional<AccountLogType> accountLogTypeFromWire(const Text& text) { return findWire<AccountLogType>(text); }

AccountLogSource accountLogSourceFromWire(const Text& text)
{
    return findWire<AccountLogSource>(text).value_or(AccountLogSource::employee);
}

AccountLogSyncStatus accountLogSyncStatusFromWire(const Text& text)
{
    return text && *text == QLatin1String("SYNCED") ? AccountLogSyncStatus::synced : AccountLogSyncStatus::pending;
}

namespace {

constexpr const char* kRecord = "AccountLog";

Json minorUnits(double value, qint64 multiplier)
{
    return Json(static_cast<std::int64_t>(money::scaled(value, multiplier, money::Rounding::decimal)));
}

}  // namespace

AccountLog AccountLog::fromMap(const DbRow& row)
{
    using namespace cells;
    AccountLog l;
    l.id = rows::rowId(row, kRecord);
    l.logId = textOrEmpty(row, col::LogId);
    l.logType = accountLogTypeFromWire(textOrNone(row, col::LogType)).value_or(AccountLogType::edited);
    l.source = accountLogSourceFromWire(textOrNone(row, col::Source));
    l.createdAt = whole(row, col::CreatedAt).value_or(0);
    l.employeeUuid = textOrEmpty(row, col::EmployeeUuid);
    l.employeeName = textOrEmpty(row, col::EmployeeName);
    l.deviceId = textOrEmpty(row, col::DeviceId);
    l.deviceName = textOrEmpty(row, col::DeviceName);
    l.localAccountId = textOrEmpty(row, col::LocalAccountId);
    l.accountId = textOrEmpty(row, col::AccountId);
    l.accountName = textOrEmpty(row, col::AccountName);
    l.localOrderId = textOrNone(row, col::LocalOrderId);
    l.orderNumber = textOrNone(row, col::OrderNumber);
    l.localAccountTransactionId = textOrNone(row, col::LocalAccountTransactionId);
    l.paymentType = textOrNone(row, col::PaymentType);
    l.otherPaymentType = textOrNone(row, col::OtherPaymentType);
    l.amount = rows::strictLenientReal(row, kRecord, col::Amount);
    l.balanceBefore = rows::strictLenientReal(row, kRecord, col::BalanceBefore);
    l.balanceAfter = rows::strictLenientReal(row, kRecord, col::BalanceAfter);
    l.creditLimit = rows::strictLenientReal(row, kRecord, col::CreditLimit);
    l.statusBefore = textOrNone(row, col::StatusBefore);
    l.statusAfter = textOrNone(row, col::StatusAfter);
    l.detail = textOrNone(row, col::Detail);
    l.remark = textOrNone(row, col::Remark);
    l.syncStatus = accountLogSyncStatusFromWire(textOrNone(row, col::SyncStatus));
    l.syncedAt = whole(row, col::SyncedAt);
    return l;
}

DbRow AccountLog::toMap() const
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
    r.set(col::LocalAccountId, localAccountId);
    r.set(col::AccountId, accountId);
    r.set(col::AccountName, accountName);
    r.set(col::LocalOrderId, localOrderId);
    r.set(col::OrderNumber, orderNumber);
    r.set(col::LocalAccountTransactionId, localAccountTransactionId);
    r.set(col::PaymentType, paymentType);
    r.set(col::OtherPaymentType, otherPaymentType);
    r.set(col::Amount, amount);
    r.set(col::BalanceBefore, balanceBefore);
    r.set(col::BalanceAfter, balanceAfter);
    r.set(col::CreditLimit, creditLimit);
    r.set(col::StatusBefore, statusBefore);
    r.set(col::StatusAfter, statusAfter);
    r.set(col::Detail, detail);
    r.set(col::Remark, remark);
    r.set(col::SyncStatus, wireText(syncStatus));
    r.set(col::SyncedAt, rows::msText(syncedAt));
    return r;
}

Json AccountLog::toJson(qint64 multiplier) const
{
    using cells::putNonEmpty;
    Json j = Json::object();
    j["logId"] = logId.toStdString();
    j["logType"] = wireText(logType).toStdString();
    j["source"] = wireText(source).toStdString();
    j["createdAtTimeStamp"] = static_cast<std::int64_t>(createdAt);
    j["employeeUuid"] = employeeUuid.toStdString();
    j["employeeName"] = employeeName.toStdString();
    j["deviceId"] = deviceId.toStdString();
    j["deviceName"] = deviceName.toStdString();
    j["accountId"] = accountId.toStdString();
    j["localAccountId"] = localAccountId.toStdString();
    j["accountName"] = accountName.toStdString();
    putNonEmpty(j, "localOrderId", localOrderId);
    putNonEmpty(j, "orderNumber", orderNumber);
    putNonEmpty(j, "localAccountTransactionId", localAccountTransactionId);
    putNonEmpty(j, "paymentType", paymentType);
    putNonEmpty(j, "otherPaymentType", otherPaymentType);
    if (amount)
        j["amount"] = minorUnits(*amount, multiplier);
    if (balanceBefore)
        j["balanceBefore"] = minorUnits(*balanceBefore, multiplier);
    if (balanceAfter)
        j["balanceAfter"] = minorUnits(*balanceAfter, multiplier);
    if (creditLimit)
        j["creditLimit"] = minorUnits(*creditLimit, multiplier);
    putNonEmpty(j, "statusBefore", statusBefore);
    putNonEmpty(j, "statusAfter", statusAfter);
    if (auto d = detailForWire(multiplier))
        j["detail"] = std::move(*d);
    putNonEmpty(j, "remark", remark);
    return j;
}

std::optional<Json> AccountLog::detailForWire(qint64 multiplier) const
{
    if (!cells::present(detail))
        return std::nullopt;
    Json decoded;
    try {
        decoded = parseJsonText(detail->toUtf8());
    } catch (const std::exception&) {
        return Json(detail->toStdString());
    }
    if (!decoded.is_object())
        return decoded;
    auto it = decoded.find("limit");
    if (it == decoded.end() || it->is_null())
        return decoded;
    if (it->is_object()) {
        Json converted = Json::object();
        for (auto e = it->begin(); e != it->end(); ++e)
            converted[e.key()] = e.value().is_number() ? minorUnits(e.value().get<double>(), multiplier) : e.value();
        *it = std::move(converted);
    } else if (it->is_number()) {
        *it = minorUnits(it->get<double>(), multiplier);
    }
    return decoded;
}

std::optional<Json> AccountLog::detailMap() const
{
    if (!cells::present(detail))
        return std::nullopt;
    try {
        Json decoded = parseJsonText(detail->toUtf8());
        if (decoded.is_object())
            return decoded;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace tabrune::records::logs
