#include "domain/entities/logs/payment_transaction_log.h"

#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/converters.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

// ---------------------------------------------------------------------------------------
// Enums

std::optional<PaymentGateway> paymentGatewayFromWire(const Text& text) { return findWire<PaymentGateway>(text); }
std::optional<PaymentLogOperation> paymentLogOperationFromWire(const Text& text)
{
    return findWire<PaymentLogOperation>(text);
}
std::optional<PaymentLogEvent> paymentLogEventFromWire(const Text& text) { return findWire<PaymentLogEvent>(text); }
PaymentTxnStatus paymentTxnStatusFromWire(const Text& text)
{
    return findWire<PaymentTxnStatus>(text).value_or(PaymentTxnStatus::inProgress);
}
PaymentBackendUpdateStatus paymentBackendUpdateStatusFromWire(const Text& text)
{
    return findWire<PaymentBackendUpdateStatus>(text).value_or(PaymentBackendUpdateStatus::none);
}
PaymentRecoveryStatus paymentRecoveryStatusFromWire(const Text& text)
{
    return findWire<PaymentRecoveryStatus>(text).value_or(PaymentRecoveryStatus::notApplicable);
}
PaymentLogSyncStatus paymentLogSyncStatusFromWire(const Text& text)
{
    return text && *text == QLatin1String("SYNCED") ? PaymentLogSyncStatus::synced : PaymentLogSyncStatus::pending;
}

bool settlesTransaction(PaymentLogOperation op)
{
    switch (op) {
    case PaymentLogOperation::purchase:
    case PaymentLogOperation::refund:
    case PaymentLogOperation::cancel:
    case PaymentLogOperation::txnId:
    case PaymentLogOperation::merchantList:
        return true;
    default:
        return false;
    }
}

bool isFinal(PaymentLogEvent event) { return paymentTxnStatusFromEvent(event).has_value(); }

std::optional<PaymentTxnStatus> paymentTxnStatusFromEvent(PaymentLogEvent event)
{
    switch (event) {
    case PaymentLogEvent::approved:
        return PaymentTxnStatus::approved;
    case PaymentLogEvent::declined:
        return PaymentTxnStatus::declined;
    case PaymentLogEvent::cancelled:
        return PaymentTxnStatus::cancelled;
    case PaymentLogEvent::timeout:
        return PaymentTxnStatus::timeout;
    case PaymentLogEvent::error:
        return PaymentTxnStatus::error;
    default:
        return std::nullopt;
    }
}

bool outranks(PaymentTxnStatus status, PaymentTxnStatus stored)
{
    if (status == stored)
        return false;
    return stored == PaymentTxnStatus::inProgress || status == PaymentTxnStatus::approved;
}

QString enumText(PaymentLogStatusFilter v)
{
    static const char* names[] = {"failure", "success", "cancelled"};
    return QStringLiteral("PaymentLogStatusFilter.") + QLatin1String(names[static_cast<int>(v)]);
}

// ---------------------------------------------------------------------------------------
// Steps

namespace {

bool present(const Text& t) { return t && !t->isEmpty(); }

Text nonEmptyText(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    const QString t = jsonText(v);
    return t.isEmpty() ? Text() : Text(t);
}

// A whole number, a text that parses as one, or a real (or real text) cut toward zero.
Whole lenientWholeJson(const Json& v)
{
    if (v.is_number())
        return detail::wholeFromNumber(v);
    if (v.is_string()) {
        const QString t = jsonText(v);
        if (auto w = parseWholeText(t))
            return w;
        if (auto r = parseRealText(t))
            return detail::wholeFromNumber(Json(*r));
    }
    return std::nullopt;
}

const Json& member(const Json& obj, const char* key)
{
    static const Json kNull;
    const auto it = obj.find(key);
    return it == obj.end() ? kNull : *it;
}

void putText(Json& obj, const char* key, const Text& t)
{
    if (present(t))
        obj[key] = t->toStdString();
}

}  // namespace

Json PaymentLogStep::toJson(std::optional<qint64> seq) const
{
    Json j = Json::object();
    if (seq)
        j["seq"] = static_cast<std::int64_t>(*seq);
    j["op"] = wireText(operation).toStdString();
    j["ev"] = wireText(event).toStdString();
    j["at"] = static_cast<std::int64_t>(at);
    if (lastAt && *lastAt != at)
        j["la"] = static_cast<std::int64_t>(*lastAt);
    if (repeatCount > 1)
        j["n"] = static_cast<std::int64_t>(repeatCount);
    putText(j, "st", statusText);
    putText(j, "rc", resultCode);
    putText(j, "fr", failureReason);
    if (httpStatus)
        j["hs"] = static_cast<std::int64_t>(*httpStatus);
    if (durationMs)
        j["ms"] = static_cast<std::int64_t>(*durationMs);
    putText(j, "rq", requestPayload);
    putText(j, "rs", responsePayload);
    return j;
}

PaymentLogStep PaymentLogStep::fromJson(const Json& json)
{
    PaymentLogStep s;
    if (!json.is_object())
        return s;
    s.operation = paymentLogOperationFromWire(convert::textOrNone(member(json, "op"))).value_or(PaymentLogOperation::status);
    s.event = paymentLogEventFromWire(convert::textOrNone(member(json, "ev"))).value_or(PaymentLogEvent::response);
    s.at = lenientWholeJson(member(json, "at")).value_or(0);
    s.lastAt = lenientWholeJson(member(json, "la"));
    s.repeatCount = lenientWholeJson(member(json, "n")).value_or(1);
    s.statusText = nonEmptyText(member(json, "st"));
    s.resultCode = nonEmptyText(member(json, "rc"));
    s.failureReason = nonEmptyText(member(json, "fr"));
    s.httpStatus = lenientWholeJson(member(json, "hs"));
    s.durationMs = lenientWholeJson(member(json, "ms"));
    s.requestPayload = nonEmptyText(member(json, "rq"));
    s.responsePayload = nonEmptyText(member(json, "rs"));
    return s;
}

PaymentLogStep PaymentLogStep::copyWith(std::optional<qint64> newLastAt, std::optional<qint64> newRepeatCount,
                                        bool dropPayloads) const
{
    PaymentLogStep c = *this;
    if (newLastAt)
        c.lastAt = *newLastAt;
    if (newRepeatCount)
        c.repeatCount = *newRepeatCount;
    if (dropPayloads) {
        c.requestPayload.reset();
        c.responsePayload.reset();
    }
    return c;
}

bool PaymentLogStep::hasPayload() const { return present(requestPayload) || present(responsePayload); }

QString PaymentTransactionLog::encodeSteps(const std::vector<PaymentLogStep>& steps)
{
    Json a = Json::array();
    for (const auto& s : steps)
        a.push_back(s.toJson());
    return QString::fromStdString(a.dump());
}

std::vector<PaymentLogStep> PaymentTransactionLog::decodeSteps(const Text& text, bool* unreadable)
{
    if (unreadable)
        *unreadable = false;
    std::vector<PaymentLogStep> out;
    if (!text || text->isEmpty())
        return out;
    Json doc;
    try {
        doc = parseJsonText(text->toUtf8());
    } catch (const std::exception&) {
        if (unreadable)
            *unreadable = true;
        return out;
    }
    if (!doc.is_array()) {
        if (unreadable)
            *unreadable = true;
        return out;
    }
    for (const Json& e : doc)
        if (e.is_object())
            out.push_back(PaymentLogStep::fromJson(e));
    return out;
}

// ---------------------------------------------------------------------------------------
// Row and upload

namespace {
constexpr const char* kRecord = "PaymentTransactionLog";

QString textOrEmpty(const DbRow& row, const char* column)
{
    return rows::lenientText(row.value(QLatin1String(column))).value_or(QString());
}

Text textOrNone(const DbRow& row, const char* column)
{
    const Text t = rows::lenientText(row.value(QLatin1String(column)));
    return present(t) ? t : Text();
}

Whole wholeCell(const DbRow& row, const char* column) { return rows::lenientWhole(row.value(QLatin1String(column))); }

}  // namespace

PaymentTransactionLog PaymentTransactionLog::fromMap(const DbRow& row)
{
    PaymentTransactionLog l;
    l.id = rows::rowId(row, kRecord);
    l.logId = textOrEmpty(row, "LogId");
    l.txnId = textOrEmpty(row, "TxnId");
    l.gateway = paymentGatewayFromWire(rows::lenientText(row.value(QStringLiteral("Gateway")))).value_or(PaymentGateway::pos);
    l.operation = paymentLogOperationFromWire(rows::lenientText(row.value(QStringLiteral("Operation"))))
                      .value_or(PaymentLogOperation::purchase);
    l.status = paymentTxnStatusFromWire(rows::lenientText(row.value(QStringLiteral("Status"))));
    const Whole started = wholeCell(row, "StartedAt");
    l.startedAt = started.value_or(0);
    l.updatedAt = wholeCell(row, "UpdatedAt").value_or(l.startedAt);
    l.completedAt = wholeCell(row, "CompletedAt");
    l.gatewayTxnId = textOrNone(row, "GatewayTxnId");
    l.authCode = textOrNone(row, "AuthCode");
    l.stan = textOrNone(row, "Stan");
    l.orderId = textOrNone(row, "OrderId");
    l.serverOrderId = textOrNone(row, "ServerOrderId");
    l.amount = rows::strictLenientReal(row, kRecord, "Amount");
    l.currency = textOrNone(row, "Currency");
    l.surchargeAmount = rows::strictLenientReal(row, kRecord, "SurchargeAmount");
    l.terminalId = textOrNone(row, "TerminalId");
    l.merchantId = textOrNone(row, "MerchantId");
    l.lastStatusText = textOrNone(row, "LastStatusText");
    l.resultCode = textOrNone(row, "ResultCode");
    l.resultText = textOrNone(row, "ResultText");
    l.failureReason = textOrNone(row, "FailureReason");
    l.backendUpdate = paymentBackendUpdateStatusFromWire(rows::lenientText(row.value(QStringLiteral("BackendUpdate"))));
    l.backendFailureReason = textOrNone(row, "BackendFailureReason");
    const Text stepsText = rows::lenientText(row.value(QStringLiteral("Steps")));
    bool unreadable = false;
    l.steps = decodeSteps(stepsText, &unreadable);
    if (unreadable)
        l.unreadableStepsText = stepsText;
    l.employeeUuid = textOrEmpty(row, "EmployeeUuid");
    l.employeeName = textOrEmpty(row, "EmployeeName");
    l.deviceId = textOrEmpty(row, "DeviceId");
    l.deviceName = textOrEmpty(row, "DeviceName");
    l.syncStatus = paymentLogSyncStatusFromWire(rows::lenientText(row.value(QStringLiteral("SyncStatus"))));
    l.syncedAt = wholeCell(row, "SyncedAt");
    l.recoveryStatus = paymentRecoveryStatusFromWire(rows::lenientText(row.value(QStringLiteral("RecoveryStatus"))));
    l.recoveryAttempts = wholeCell(row, "RecoveryAttempts").value_or(0);
    l.recoveryFailureReason = textOrNone(row, "RecoveryFailureReason");
    l.recoveredAt = wholeCell(row, "RecoveredAt");
    l.settlementLinked = wholeCell(row, "SettlementLinked").value_or(0) == 1;
    return l;
}

DbRow PaymentTransactionLog::toMap() const
{
    DbRow r;
    if (id)
        r.set(QStringLiteral("Id"), *id);
    r.set(QStringLiteral("LogId"), logId);
    r.set(QStringLiteral("TxnId"), txnId);
    r.set(QStringLiteral("Gateway"), wireText(gateway));
    r.set(QStringLiteral("Operation"), wireText(operation));
    r.set(QStringLiteral("Status"), wireText(status));
    r.set(QStringLiteral("StartedAt"), rows::msText(startedAt));
    r.set(QStringLiteral("UpdatedAt"), rows::msText(updatedAt));
    r.set(QStringLiteral("CompletedAt"), rows::msText(completedAt));
    r.set(QStringLiteral("GatewayTxnId"), gatewayTxnId);
    r.set(QStringLiteral("AuthCode"), authCode);
    r.set(QStringLiteral("Stan"), stan);
    r.set(QStringLiteral("OrderId"), orderId);
    r.set(QStringLiteral("ServerOrderId"), serverOrderId);
    r.set(QStringLiteral("Amount"), amount);
    r.set(QStringLiteral("Currency"), currency);
    r.set(QStringLiteral("SurchargeAmount"), surchargeAmount);
    r.set(QStringLiteral("TerminalId"), terminalId);
    r.set(QStringLiteral("MerchantId"), merchantId);
    r.set(QStringLiteral("LastStatusText"), lastStatusText);
    r.set(QStringLiteral("ResultCode"), resultCode);
    r.set(QStringLiteral("ResultText"), resultText);
    r.set(QStringLiteral("FailureReason"), failureReason);
    r.set(QStringLiteral("BackendUpdate"), wireText(backendUpdate));
    r.set(QStringLiteral("BackendFailureReason"), backendFailureReason);
    if (steps.empty() && present(unreadableStepsText))
        r.set(QStringLiteral("Steps"), *unreadableStepsText);
    else
        r.set(QStringLiteral("Steps"), encodeSteps(steps));
    r.set(QStringLiteral("StepCount"), static_cast<qint64>(steps.size()));
    r.set(QStringLiteral("EmployeeUuid"), employeeUuid);
    r.set(QStringLiteral("EmployeeName"), employeeName);
    r.set(QStringLiteral("DeviceId"), deviceId);
    r.set(QStringLiteral("DeviceName"), deviceName);
    r.set(QStringLiteral("SyncStatus"), wireText(syncStatus));
    r.set(QStringLiteral("SyncedAt"), rows::msText(syncedAt));
    r.set(QStringLiteral("RecoveryStatus"), wireText(recoveryStatus));
    r.set(QStringLiteral("RecoveryAttempts"), recoveryAttempts);
    r.set(QStringLiteral("RecoveryFailureReason"), recoveryFailureReason);
    r.set(QStringLiteral("RecoveredAt"), rows::msText(recoveredAt));
    r.set(QStringLiteral("SettlementLinked"), static_cast<qint64>(settlementLinked ? 1 : 0));
    return r;
}

Json PaymentTransactionLog::toJson() const
{
    Json j = Json::object();
    j["logId"] = logId.toStdString();
    j["txnId"] = txnId.toStdString();
    j["gateway"] = wireText(gateway).toStdString();
    j["operation"] = wireText(operation).toStdString();
    j["status"] = wireText(status).toStdString();
    j["startedAtTimeStamp"] = static_cast<std::int64_t>(startedAt);
    j["updatedAtTimeStamp"] = static_cast<std::int64_t>(updatedAt);
    if (completedAt) {
        j["completedAtTimeStamp"] = static_cast<std::int64_t>(*completedAt);
        j["durationMs"] = static_cast<std::int64_t>(*completedAt - startedAt);
    }
    putText(j, "gatewayTxnId", gatewayTxnId);
    putText(j, "authCode", authCode);
    putText(j, "stan", stan);
    putText(j, "orderId", orderId);
    putText(j, "serverOrderId", serverOrderId);
    if (amount)
        j["amount"] = *amount;
    putText(j, "currency", currency);
    if (surchargeAmount)
        j["surchargeAmount"] = *surchargeAmount;
    putText(j, "terminalId", terminalId);
    putText(j, "merchantId", merchantId);
    putText(j, "resultCode", resultCode);
    putText(j, "resultText", resultText);
    putText(j, "failureReason", failureReason);
    if (backendUpdate != PaymentBackendUpdateStatus::none)
        j["backendUpdateStatus"] = wireText(backendUpdate).toStdString();
    putText(j, "backendFailureReason", backendFailureReason);
    j["employeeUuid"] = employeeUuid.toStdString();
    j["employeeName"] = employeeName.toStdString();
    j["deviceId"] = deviceId.toStdString();
    j["deviceName"] = deviceName.toStdString();
    Json stepArray = Json::array();
    qint64 seq = 1;
    for (const auto& s : steps)
        stepArray.push_back(s.toJson(seq++));
    j["steps"] = std::move(stepArray);
    if (recoveryStatus != PaymentRecoveryStatus::notApplicable)
        j["recoveryStatus"] = wireText(recoveryStatus).toStdString();
    if (recoveryAttempts > 0)
        j["recoveryAttempts"] = static_cast<std::int64_t>(recoveryAttempts);
    putText(j, "recoveryFailureReason", recoveryFailureReason);
    j["settlementLinked"] = settlementLinked;
    if (recoveredAt)
        j["recoveredAtTimeStamp"] = static_cast<std::int64_t>(*recoveredAt);
    return j;
}

Text PaymentTransactionLog::amountLabel(const QString& prefix) const
{
    if (!amount)
        return std::nullopt;
    return prefix + money::fixed(*amount, 2, money::Rounding::decimal);
}

}  // namespace tabrune::records::logs
