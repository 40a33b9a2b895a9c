#include "domain/entities/logs/account_log.h"

#include "domain/entities/logs/log_cells.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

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
    l.logId = textOrEmpty(row, "LogId");
    l.logType = accountLogTypeFromWire(textOrNone(row, "LogType")).value_or(AccountLogType::edited);
    l.source = accountLogSourceFromWire(textOrNone(row, "Source"));
    l.createdAt = whole(row, "CreatedAt").value_or(0);
    l.employeeUuid = textOrEmpty(row, "EmployeeUuid");
    l.employeeName = textOrEmpty(row, "EmployeeName");
    l.deviceId = textOrEmpty(row, "DeviceId");
    l.deviceName = textOrEmpty(row, "DeviceName");
    l.localAccountId = textOrEmpty(row, "LocalAccountId");
    l.accountId = textOrEmpty(row, "AccountId");
    l.accountName = textOrEmpty(row, "AccountName");
    l.localOrderId = textOrNone(row, "LocalOrderId");
    l.orderNumber = textOrNone(row, "OrderNumber");
    l.localAccountTransactionId = textOrNone(row, "LocalAccountTransactionId");
    l.paymentType = textOrNone(row, "PaymentType");
    l.otherPaymentType = textOrNone(row, "OtherPaymentType");
    l.amount = rows::strictLenientReal(row, kRecord, "Amount");
    l.balanceBefore = rows::strictLenientReal(row, kRecord, "BalanceBefore");
    l.balanceAfter = rows::strictLenientReal(row, kRecord, "BalanceAfter");
    l.creditLimit = rows::strictLenientReal(row, kRecord, "CreditLimit");
    l.statusBefore = textOrNone(row, "StatusBefore");
    l.statusAfter = textOrNone(row, "StatusAfter");
    l.detail = textOrNone(row, "Detail");
    l.remark = textOrNone(row, "Remark");
    l.syncStatus = accountLogSyncStatusFromWire(textOrNone(row, "SyncStatus"));
    l.syncedAt = whole(row, "SyncedAt");
    return l;
}

DbRow AccountLog::toMap() const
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
    r.set(QStringLiteral("LocalAccountId"), localAccountId);
    r.set(QStringLiteral("AccountId"), accountId);
    r.set(QStringLiteral("AccountName"), accountName);
    r.set(QStringLiteral("LocalOrderId"), localOrderId);
    r.set(QStringLiteral("OrderNumber"), orderNumber);
    r.set(QStringLiteral("LocalAccountTransactionId"), localAccountTransactionId);
    r.set(QStringLiteral("PaymentType"), paymentType);
    r.set(QStringLiteral("OtherPaymentType"), otherPaymentType);
    r.set(QStringLiteral("Amount"), amount);
    r.set(QStringLiteral("BalanceBefore"), balanceBefore);
    r.set(QStringLiteral("BalanceAfter"), balanceAfter);
    r.set(QStringLiteral("CreditLimit"), creditLimit);
    r.set(QStringLiteral("StatusBefore"), statusBefore);
    r.set(QStringLiteral("StatusAfter"), statusAfter);
    r.set(QStringLiteral("Detail"), detail);
    r.set(QStringLiteral("Remark"), remark);
    r.set(QStringLiteral("SyncStatus"), wireText(syncStatus));
    r.set(QStringLiteral("SyncedAt"), rows::msText(syncedAt));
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
