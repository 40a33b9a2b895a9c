/*
 * Holds the payment transaction log: its enum rules, the steps recorded within a transaction, and
 * the conversions to a database row and to the upload object. Steps live in one row cell as a JSON
 * array with short keys; fromMap decodes that array and toMap encodes it again. A steps text that
 * can't be decoded is kept aside and written back as it was, so reading and saving a row does not
 * destroy it. The status helpers map events to final statuses and decide which status may replace
 * another.
 */
#include "domain/entities/logs/payment_transaction_log.h"

#include "core/database/schema/columns.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/converters.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

namespace col = db::PaymentTransactionLogs;

// ---------------------------------------------------------------------------------------
// Enums

std::optional<PaymentGateway> paymentGatewayFromWire(const Text& text) { return findWire<PaymentGateway>(text); }
// Gives none for an unknown text and leaves the fallback to the caller: fromMap takes purchase,
// PaymentLogStep::fromJson takes status.
std::optional<PaymentLogOperation> paymentLogOperationFromWire(const Text& text)
{
    return findWire<PaymentLogOperation>(text);
}
std::optional<PaymentLogEvent> paymentLogEventFromWire(const Text& text) { return findWire<PaymentLogEvent>(text); }
// An unknown status reads as inProgress, which in outranks() gives way to every other status.
PaymentTxnStatus paymentTxnStatusFromWire(const Text& text)
{
    return findWire<PaymentTxnStatus>(text).value_or(PaymentTxnStatus::inProgress);
}
// The fallback none is also the value toJson leaves out of the upload.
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

// Operations not listed here, including ones added later, count as not settling until they get a
// case.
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

// Derived from the status mapping, so an event is final exactly when it has a status and the two
// can't drift apart.
bool isFinal(PaymentLogEvent event) { return paymentTxnStatusFromEvent(event).has_value(); }

// Events that do not end a transaction give none, so a caller must test the result before storing
// it as a status.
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

// Tells whether status may replace stored. Anything else replaces inProgress, and approved
// replaces any other status, but a failure does not replace another failure. So declined over
// inProgress is true, approved over timeout is true, while timeout over declined and declined over
// approved are false.
bool outranks(PaymentTxnStatus status, PaymentTxnStatus stored)
{
    // Handled first, since otherwise inProgress over inProgress and approved over approved would
    // count as a change.
    if (status == stored)
        return false;
    return stored == PaymentTxnStatus::inProgress || status == PaymentTxnStatus::approved;
}

QString enumText(PaymentLogStatusFilter v)
{
    // Picked by the enumerator's number, so the names must follow the enum's order, and a new
    // enumerator needs a name here to keep the index in range.
    static const char* names[] = {"failure", "success", "cancelled"};
    return QStringLiteral("PaymentLogStatusFilter.") + QLatin1String(names[static_cast<int>(v)]);
}

// ---------------------------------------------------------------------------------------
// Steps

namespace {

bool present(const Text& t) { return t && !t->isEmpty(); }

// JSON null, a missing member (which member() gives as null) and empty text all read as none.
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
        // Whole numbers are tried first because a double can't hold every whole number above 2^53;
        // going through the real parser could change a large value. A text such as "12.9" falls
        // through to the real parser and gives 12.
        if (auto w = parseWholeText(t))
            return w;
        if (auto r = parseRealText(t))
            return detail::wholeFromNumber(Json(*r));
    }
    // Booleans, null, arrays, objects and texts that are not numbers end here.
    return std::nullopt;
}

// Returns a reference, either into obj or to the shared null, so the result must not outlive obj.
// The null is static so that the reference stays valid after the return.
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

// Serves both the stored cell and the upload. Values equal to their default are left out to keep
// the text short, and fromJson puts the defaults back. The sequence number is written only when
// given, and fromJson does not read it.
Json PaymentLogStep::toJson(std::optional<qint64> seq) const
{
    Json j = Json::object();
    if (seq)
        j["seq"] = static_cast<std::int64_t>(*seq);
    j["op"] = wireText(operation).toStdString();
    j["ev"] = wireText(event).toStdString();
    j["at"] = static_cast<std::int64_t>(at);
    // A last time equal to the first adds nothing, so it is dropped; after decoding, lastAt is
    // then none.
    if (lastAt && *lastAt != at)
        j["la"] = static_cast<std::int64_t>(*lastAt);
    // A single occurrence has no "n", and fromJson reads the missing key as 1.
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

// Does not fail on odd input: a value that is not an object gives a default step, and each missing
// or unusable member gets its own fallback.
PaymentLogStep PaymentLogStep::fromJson(const Json& json)
{
    PaymentLogStep s;
    if (!json.is_object())
        return s;
    // An unknown operation or event is replaced by the fallback, and encoding the step again
    // stores that fallback.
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

// None means "keep the current value", so this can't clear lastAt or repeatCount. The step itself
// is unchanged.
PaymentLogStep PaymentLogStep::copyWith(std::optional<qint64> newLastAt, std::optional<qint64> newRepeatCount,
                                        bool dropPayloads) const
{
    PaymentLogStep c = *this;
    if (newLastAt)
        c.lastAt = *newLastAt;
    if (newRepeatCount)
        c.repeatCount = *newRepeatCount;
    // Removes just the request and response payloads; times, codes and the failure reason stay, so
    // the step still tells what happened.
    if (dropPayloads) {
        c.requestPayload.reset();
        c.responsePayload.reset();
    }
    return c;
}

bool PaymentLogStep::hasPayload() const { return present(requestPayload) || present(responsePayload); }

// Keeps the order of the steps and gives "[]" for an empty list. No sequence numbers are stored,
// as the position in the array already gives them.
QString PaymentTransactionLog::encodeSteps(const std::vector<PaymentLogStep>& steps)
{
    Json a = Json::array();
    for (const auto& s : steps)
        a.push_back(s.toJson());
    return QString::fromStdString(a.dump());
}

// Tells "no steps" from "steps that can't be read": both return an empty list, but only the second
// sets the flag. The flag is reset at the start, so a caller may reuse its variable, and the
// pointer may be null.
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
    // Valid JSON of another kind, such as {"op":"X"}, counts as unreadable too, so its text is
    // kept rather than replaced.
    if (!doc.is_array()) {
        if (unreadable)
            *unreadable = true;
        return out;
    }
    // Elements that are not objects are skipped without setting the flag: [1, {}] gives one step,
    // built from defaults.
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

// Unlike cells::textOrNone, this turns empty text into none as well.
Text textOrNone(const DbRow& row, const char* column)
{
    const Text t = rows::lenientText(row.value(QLatin1String(column)));
    return present(t) ? t : Text();
}

Whole wholeCell(const DbRow& row, const char* column) { return rows::lenientWhole(row.value(QLatin1String(column))); }

}  // namespace

// Missing or unknown enum texts take fallbacks, and optional texts that are empty become none, so
// a row written back may hold null where it held empty text.
PaymentTransactionLog PaymentTransactionLog::fromMap(const DbRow& row)
{
    PaymentTransactionLog l;
    l.id = rows::rowId(row, kRecord);
    l.logId = textOrEmpty(row, col::LogId);
    l.txnId = textOrEmpty(row, col::TxnId);
    l.gateway = paymentGatewayFromWire(rows::lenientText(row.value(col::Gateway))).value_or(PaymentGateway::pos);
    l.operation = paymentLogOperationFromWire(rows::lenientText(row.value(col::Operation)))
                      .value_or(PaymentLogOperation::purchase);
    l.status = paymentTxnStatusFromWire(rows::lenientText(row.value(col::Status)));
    const Whole started = wholeCell(row, col::StartedAt);
    l.startedAt = started.value_or(0);
    // A row without an update time takes its start time, so startedAt must be read before this.
    l.updatedAt = wholeCell(row, col::UpdatedAt).value_or(l.startedAt);
    l.completedAt = wholeCell(row, col::CompletedAt);
    l.gatewayTxnId = textOrNone(row, col::GatewayTxnId);
    l.authCode = textOrNone(row, col::AuthCode);
    l.stan = textOrNone(row, col::Stan);
    l.orderId = textOrNone(row, col::OrderId);
    l.serverOrderId = textOrNone(row, col::ServerOrderId);
    l.amount = rows::strictLenientReal(row, kRecord, col::Amount);
    l.currency = textOrNone(row, col::Currency);
    l.surchargeAmount = rows::strictLenientReal(row, kRecord, col::SurchargeAmount);
    l.terminalId = textOrNone(row, col::TerminalId);
    l.merchantId = textOrNone(row, col::MerchantId);
    l.lastStatusText = textOrNone(row, col::LastStatusText);
    l.resultCode = textOrNone(row, col::ResultCode);
    l.resultText = textOrNone(row, col::ResultText);
    l.failureReason = textOrNone(row, col::FailureReason);
    l.backendUpdate = paymentBackendUpdateStatusFromWire(rows::lenientText(row.value(col::BackendUpdate)));
    l.backendFailureReason = textOrNone(row, col::BackendFailureReason);
    // The raw text is held until decoding has succeeded or failed, because it is needed again in
    // the second case.
    const Text stepsText = rows::lenientText(row.value(col::Steps));
    bool unreadable = false;
    l.steps = decodeSteps(stepsText, &unreadable);
    // Set only on failure; toMap relies on it to put the original text back.
    if (unreadable)
        l.unreadableStepsText = stepsText;
    l.employeeUuid = textOrEmpty(row, col::EmployeeUuid);
    l.employeeName = textOrEmpty(row, col::EmployeeName);
    l.deviceId = textOrEmpty(row, col::DeviceId);
    l.deviceName = textOrEmpty(row, col::DeviceName);
    l.syncStatus = paymentLogSyncStatusFromWire(rows::lenientText(row.value(col::SyncStatus)));
    l.syncedAt = wholeCell(row, col::SyncedAt);
    l.recoveryStatus = paymentRecoveryStatusFromWire(rows::lenientText(row.value(col::RecoveryStatus)));
    l.recoveryAttempts = wholeCell(row, col::RecoveryAttempts).value_or(0);
    l.recoveryFailureReason = textOrNone(row, col::RecoveryFailureReason);
    l.recoveredAt = wholeCell(row, col::RecoveredAt);
    // Just the value 1 counts as linked; a missing cell, 0 or 2 reads as false.
    l.settlementLinked = wholeCell(row, col::SettlementLinked).value_or(0) == 1;
    return l;
}

DbRow PaymentTransactionLog::toMap() const
{
    DbRow r;
    // An entry without an id leaves the column out of the row.
    if (id)
        r.set(col::Id, *id);
    r.set(col::LogId, logId);
    r.set(col::TxnId, txnId);
    r.set(col::Gateway, wireText(gateway));
    r.set(col::Operation, wireText(operation));
    r.set(col::Status, wireText(status));
    r.set(col::StartedAt, rows::msText(startedAt));
    r.set(col::UpdatedAt, rows::msText(updatedAt));
    r.set(col::CompletedAt, rows::msText(completedAt));
    r.set(col::GatewayTxnId, gatewayTxnId);
    r.set(col::AuthCode, authCode);
    r.set(col::Stan, stan);
    r.set(col::OrderId, orderId);
    r.set(col::ServerOrderId, serverOrderId);
    r.set(col::Amount, amount);
    r.set(col::Currency, currency);
    r.set(col::SurchargeAmount, surchargeAmount);
    r.set(col::TerminalId, terminalId);
    r.set(col::MerchantId, merchantId);
    r.set(col::LastStatusText, lastStatusText);
    r.set(col::ResultCode, resultCode);
    r.set(col::ResultText, resultText);
    r.set(col::FailureReason, failureReason);
    r.set(col::BackendUpdate, wireText(backendUpdate));
    r.set(col::BackendFailureReason, backendFailureReason);
    // The kept text is written back only while there are no steps. Once a step has been added, the
    // new list takes its place, since one cell can't hold both.
    if (steps.empty() && present(unreadableStepsText))
        r.set(col::Steps, *unreadableStepsText);
    else
        r.set(col::Steps, encodeSteps(steps));
    // Derived from the list at each write and not read by fromMap. With a kept unreadable text the
    // count is 0.
    r.set(col::StepCount, static_cast<qint64>(steps.size()));
    r.set(col::EmployeeUuid, employeeUuid);
    r.set(col::EmployeeName, employeeName);
    r.set(col::DeviceId, deviceId);
    r.set(col::DeviceName, deviceName);
    r.set(col::SyncStatus, wireText(syncStatus));
    r.set(col::SyncedAt, rows::msText(syncedAt));
    r.set(col::RecoveryStatus, wireText(recoveryStatus));
    r.set(col::RecoveryAttempts, recoveryAttempts);
    r.set(col::RecoveryFailureReason, recoveryFailureReason);
    r.set(col::RecoveredAt, rows::msText(recoveredAt));
    r.set(col::SettlementLinked, static_cast<qint64>(settlementLinked ? 1 : 0));
    return r;
}

// Leaves out the row id, lastStatusText and the sync state. An unreadable steps text is not sent
// either; the upload then has an empty "steps" array.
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
        // The duration is derived here, not stored: a start of 1000 and an end of 3500 give 2500.
        // An end before the start gives a negative number.
        j["completedAtTimeStamp"] = static_cast<std::int64_t>(*completedAt);
        // Times read from a damaged row can be anything: a span that does not fit is left out.
        qint64 duration = 0;
        if (!__builtin_sub_overflow(*completedAt, startedAt, &duration))
            j["durationMs"] = static_cast<std::int64_t>(duration);
    }
    putText(j, "gatewayTxnId", gatewayTxnId);
    putText(j, "authCode", authCode);
    putText(j, "stan", stan);
    putText(j, "orderId", orderId);
    putText(j, "serverOrderId", serverOrderId);
    // Amounts go out as stored, and 0 is sent because only presence is tested.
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
    // The key appears only when there is something to report, so its absence stands for none.
    if (backendUpdate != PaymentBackendUpdateStatus::none)
        j["backendUpdateStatus"] = wireText(backendUpdate).toStdString();
    putText(j, "backendFailureReason", backendFailureReason);
    j["employeeUuid"] = employeeUuid.toStdString();
    j["employeeName"] = employeeName.toStdString();
    j["deviceId"] = deviceId.toStdString();
    j["deviceName"] = deviceName.toStdString();
    Json stepArray = Json::array();
    // Numbers start at 1 and follow the stored order: three steps get 1, 2 and 3. They are made
    // anew for each upload, so removing an early step would shift the later ones.
    qint64 seq = 1;
    for (const auto& s : steps)
        stepArray.push_back(s.toJson(seq++));
    j["steps"] = std::move(stepArray);
    if (recoveryStatus != PaymentRecoveryStatus::notApplicable)
        j["recoveryStatus"] = wireText(recoveryStatus).toStdString();
    if (recoveryAttempts > 0)
        j["recoveryAttempts"] = static_cast<std::int64_t>(recoveryAttempts);
    putText(j, "recoveryFailureReason", recoveryFailureReason);
    // Sent in both cases, unlike the recovery fields around it, so false is stated and not
    // implied.
    j["settlementLinked"] = settlementLinked;
    if (recoveredAt)
        j["recoveredAtTimeStamp"] = static_cast<std::int64_t>(*recoveredAt);
    return j;
}

// The prefix goes directly before the number: "$" and 12.5 give "$12.50". A missing amount gives
// none, while 0 gives "$0.00".
Text PaymentTransactionLog::amountLabel(const QString& prefix) const
{
    if (!amount)
        return std::nullopt;
    return prefix + money::fixed(*amount, 2, money::Rounding::decimal);
}

// True when each recorded step is a txnId operation and at least one of them ended in an error. A
// txnId response followed by a txnId error gives true; adding a purchase step, whatever its event,
// makes it false.
bool PaymentTransactionLog::neverReachedTerminal() const
{
    // No steps is no proof, and an unreadable steps text also leaves the list empty, so the answer
    // is false.
    if (steps.empty())
        return false;
    bool refused = false;
    for (const PaymentLogStep& step : steps) {
        if (step.operation != PaymentLogOperation::txnId)
            return false;
        // The loop goes on after an error, because a later step of another operation must still
        // turn the answer to false.
        refused = refused || step.event == PaymentLogEvent::error;
    }
    return refused;
}

}  // namespace tabrune::records::logs
