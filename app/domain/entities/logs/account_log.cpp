/*
 * Carries an account log entry between its database row, the record in memory and the JSON sent
 * out. fromMap and toMap mirror each other column by column and keep amounts as they are, in major
 * units. toJson alone scales amounts to minor units, including those inside the detail text, so
 * its multiplier must suit the currency of the entry. The row id and the sync state belong to the
 * local database and do not appear in the JSON.
 */
#include "domain/entities/logs/account_log.h"

#include "core/database/schema/columns.h"
#include "domain/entities/logs/log_cells.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

namespace accountCol = db::AccountLogs;

std::optional<AccountLogType> accountLogTypeFromWire(const Text& text) { return findWire<AccountLogType>(text); }

// A missing or unknown source counts as employee, so callers get a value in every case.
AccountLogSource accountLogSourceFromWire(const Text& text)
{
    return findWire<AccountLogSource>(text).value_or(AccountLogSource::employee);
}

// Only the exact text "SYNCED" counts as synced; none, "synced" or an unknown word leaves the
// entry pending.
AccountLogSyncStatus accountLogSyncStatusFromWire(const Text& text)
{
    return text && *text == QLatin1String("SYNCED") ? AccountLogSyncStatus::synced : AccountLogSyncStatus::pending;
}

namespace {

constexpr const char* kAccountLogRecord = "AccountLog";

// Turns a major amount into a whole number of minor units: 12.34 with multiplier 100 gives 1234.
// The decimal rounding is used because a double cannot hold most decimal fractions exactly, and a
// plain cut could lose a unit.
Json minorUnits(double value, qint64 multiplier)
{
    return Json(static_cast<std::int64_t>(money::scaled(value, multiplier, money::Rounding::decimal)));
}

}  // namespace

AccountLog AccountLog::fromMap(const DbRow& row)
{
    using namespace cells;
    AccountLog l;
    l.id = rows::rowId(row, kAccountLogRecord);
    l.logId = textOrEmpty(row, accountCol::LogId);
    // An unknown type reads as edited, so a row with a newer type still loads; writing that entry
    // back would store edited in its place.
    l.logType = accountLogTypeFromWire(textOrNone(row, accountCol::LogType)).value_or(AccountLogType::edited);
    l.source = accountLogSourceFromWire(textOrNone(row, accountCol::Source));
    l.createdAt = whole(row, accountCol::CreatedAt).value_or(0);
    l.employeeUuid = textOrEmpty(row, accountCol::EmployeeUuid);
    l.employeeName = textOrEmpty(row, accountCol::EmployeeName);
    l.deviceId = textOrEmpty(row, accountCol::DeviceId);
    l.deviceName = textOrEmpty(row, accountCol::DeviceName);
    l.localAccountId = textOrEmpty(row, accountCol::LocalAccountId);
    l.accountId = textOrEmpty(row, accountCol::AccountId);
    l.accountName = textOrEmpty(row, accountCol::AccountName);
    l.localOrderId = textOrNone(row, accountCol::LocalOrderId);
    l.orderNumber = textOrNone(row, accountCol::OrderNumber);
    l.localAccountTransactionId = textOrNone(row, accountCol::LocalAccountTransactionId);
    l.paymentType = textOrNone(row, accountCol::PaymentType);
    l.otherPaymentType = textOrNone(row, accountCol::OtherPaymentType);
    // An amount that is not set stays none and does not become 0, because toJson leaves out the
    // one and sends the other.
    l.amount = rows::strictLenientReal(row, kAccountLogRecord, accountCol::Amount);
    l.balanceBefore = rows::strictLenientReal(row, kAccountLogRecord, accountCol::BalanceBefore);
    l.balanceAfter = rows::strictLenientReal(row, kAccountLogRecord, accountCol::BalanceAfter);
    l.creditLimit = rows::strictLenientReal(row, kAccountLogRecord, accountCol::CreditLimit);
    l.statusBefore = textOrNone(row, accountCol::StatusBefore);
    l.statusAfter = textOrNone(row, accountCol::StatusAfter);
    l.detail = textOrNone(row, accountCol::Detail);
    l.remark = textOrNone(row, accountCol::Remark);
    l.syncStatus = accountLogSyncStatusFromWire(textOrNone(row, accountCol::SyncStatus));
    l.syncedAt = whole(row, accountCol::SyncedAt);
    return l;
}

DbRow AccountLog::toMap() const
{
    DbRow r;
    // An entry not stored yet has no id, and its row then carries no id column at all instead of a
    // null one.
    if (id)
        r.set(accountCol::Id, *id);
    r.set(accountCol::LogId, logId);
    r.set(accountCol::LogType, wireText(logType));
    r.set(accountCol::Source, wireText(source));
    r.set(accountCol::CreatedAt, rows::msText(createdAt));
    r.set(accountCol::EmployeeUuid, employeeUuid);
    r.set(accountCol::EmployeeName, employeeName);
    r.set(accountCol::DeviceId, deviceId);
    r.set(accountCol::DeviceName, deviceName);
    r.set(accountCol::LocalAccountId, localAccountId);
    r.set(accountCol::AccountId, accountId);
    r.set(accountCol::AccountName, accountName);
    r.set(accountCol::LocalOrderId, localOrderId);
    r.set(accountCol::OrderNumber, orderNumber);
    r.set(accountCol::LocalAccountTransactionId, localAccountTransactionId);
    r.set(accountCol::PaymentType, paymentType);
    r.set(accountCol::OtherPaymentType, otherPaymentType);
    // Amounts go into the row unscaled, matching what fromMap reads. Scaling here would multiply
    // them again each time toJson runs on a reloaded entry.
    r.set(accountCol::Amount, amount);
    r.set(accountCol::BalanceBefore, balanceBefore);
    r.set(accountCol::BalanceAfter, balanceAfter);
    r.set(accountCol::CreditLimit, creditLimit);
    r.set(accountCol::StatusBefore, statusBefore);
    r.set(accountCol::StatusAfter, statusAfter);
    r.set(accountCol::Detail, detail);
    r.set(accountCol::Remark, remark);
    r.set(accountCol::SyncStatus, wireText(syncStatus));
    r.set(accountCol::SyncedAt, rows::msText(syncedAt));
    return r;
}

// Identity fields are written even when empty, while optional texts and unset amounts leave their
// key out, so a receiver must expect those keys to be missing.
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
    // Tests whether an amount is set, not whether it is nonzero: an amount of 0.0 is sent as 0.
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

// Prepares the detail text for sending. With multiplier 100, {"limit":{"from":10,"to":25.5}}
// becomes {"limit":{"from":1000,"to":2550}}; a single number under "limit" is scaled the same way.
// Other keys pass unchanged, so a new money value in the detail needs its own scaling here.
std::optional<Json> AccountLog::detailForWire(qint64 multiplier) const
{
    if (!cells::present(detail))
        return std::nullopt;
    Json decoded;
    try {
        decoded = parseJsonText(detail->toUtf8());
    } catch (const std::exception&) {
        // A detail that is not JSON is an ordinary note and goes out as a plain string.
        return Json(detail->toStdString());
    }
    // An array, a number or a quoted text has no "limit" to scale and is sent as decoded.
    if (!decoded.is_object())
        return decoded;
    auto it = decoded.find("limit");
    if (it == decoded.end() || it->is_null())
        return decoded;
    if (it->is_object()) {
        // Built apart from the old map and moved in once the loop is done, so the map being walked
        // does not change. Values that are not numbers, such as null for no limit, are copied as
        // they are.
        Json converted = Json::object();
        for (auto e = it->begin(); e != it->end(); ++e)
            converted[e.key()] = e.value().is_number() ? minorUnits(e.value().get<double>(), multiplier) : e.value();
        *it = std::move(converted);
    } else if (it->is_number()) {
        *it = minorUnits(it->get<double>(), multiplier);
    }
    return decoded;
}

// The detail for use inside the program: amounts keep their major units, unlike in detailForWire.
// Plain notes, arrays and malformed text all give none, so a caller that wants to show a note must
// read the detail text itself.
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
