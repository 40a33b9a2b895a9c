#pragma once
// The durable log of one card-terminal transaction (one row of "PaymentTransactionLogs")
// with its ordered steps, and the enums of the payment log. Rows keep times as decimal
// text; the upload carries them as numbers under keys ending in "TimeStamp".

#include "core/database/db_value.h"
#include "domain/entities/record/record.h"
#include "domain/entities/record/wire_enum.h"

#include <vector>

namespace tabrune::records::logs {

enum class PaymentGateway { windcave, sektor, adyen, pos };
enum class PaymentLogOperation { txnId, purchase, refund, status, cancel, signature, merchantList, teardown, backendUpdate };
enum class PaymentLogEvent { initiated, request, response, approved, declined, cancelled, timeout, error };
enum class PaymentTxnStatus { inProgress, approved, declined, cancelled, timeout, error };
enum class PaymentLogStatusFilter { failure, success, cancelled };
enum class PaymentBackendUpdateStatus { none, ok, failed };
enum class PaymentRecoveryStatus { notApplicable, pendingRecovery, recovering, recovered, recoveryFailed };
enum class PaymentLogSyncStatus { pending, synced };

// Readers of wire texts (exact, case-sensitive); none for none or an unknown text.
std::optional<PaymentGateway> paymentGatewayFromWire(const Text& text);
std::optional<PaymentLogOperation> paymentLogOperationFromWire(const Text& text);
std::optional<PaymentLogEvent> paymentLogEventFromWire(const Text& text);
// These fall back: in progress, none, not applicable; synced only for exactly "SYNCED".
PaymentTxnStatus paymentTxnStatusFromWire(const Text& text);
PaymentBackendUpdateStatus paymentBackendUpdateStatusFromWire(const Text& text);
PaymentRecoveryStatus paymentRecoveryStatusFromWire(const Text& text);
PaymentLogSyncStatus paymentLogSyncStatusFromWire(const Text& text);

// Operations whose final event decides the transaction's status.
bool settlesTransaction(PaymentLogOperation op);
// approved, declined, cancelled, timeout and error.
bool isFinal(PaymentLogEvent event);
// The status of a final event; none for initiated, request and response.
std::optional<PaymentTxnStatus> paymentTxnStatusFromEvent(PaymentLogEvent event);
// Whether `status` may replace `stored`: any final status replaces in-progress, an approval
// replaces any other final status, and nothing else replaces anything.
bool outranks(PaymentTxnStatus status, PaymentTxnStatus stored);

QString enumText(PaymentLogStatusFilter v);  // "PaymentLogStatusFilter.failure"

// One request, response or final event of a transaction, in its compact JSON form.
struct PaymentLogStep {
    PaymentLogOperation operation = PaymentLogOperation::status;
    PaymentLogEvent event = PaymentLogEvent::response;
    qint64 at = 0;
    Whole lastAt;
    qint64 repeatCount = 1;
    Text statusText;
    Text resultCode;
    Text failureReason;
    Whole httpStatus;
    Whole durationMs;
    Text requestPayload;   // already redacted
    Text responsePayload;  // already redacted

    // {"seq"?, "op", "ev", "at", "la"?, "n"?, "st"?, "rc"?, "fr"?, "hs"?, "ms"?, "rq"?, "rs"?}
    Json toJson(std::optional<qint64> seq = std::nullopt) const;
    // Never fails: unknown operation and event texts fall back to status and response.
    static PaymentLogStep fromJson(const Json& json);
    // A copy with a new last-repeat time and count; without payloads when `dropPayloads`.
    PaymentLogStep copyWith(std::optional<qint64> lastAt = std::nullopt,
                            std::optional<qint64> repeatCount = std::nullopt, bool dropPayloads = false) const;
    // Whether the request or the response text is present and not empty.
    bool hasPayload() const;
};

struct PaymentTransactionLog {
    Whole id;
    QString logId;
    QString txnId;
    PaymentGateway gateway = PaymentGateway::pos;
    PaymentLogOperation operation = PaymentLogOperation::purchase;
    PaymentTxnStatus status = PaymentTxnStatus::inProgress;
    qint64 startedAt = 0;
    qint64 updatedAt = 0;
    Whole completedAt;
    Text gatewayTxnId;
    Text authCode;
    Text stan;
    Text orderId;
    Text serverOrderId;
    Real amount;
    Text currency;
    Real surchargeAmount;
    Text terminalId;
    Text merchantId;
    Text lastStatusText;
    Text resultCode;
    Text resultText;
    Text failureReason;
    PaymentBackendUpdateStatus backendUpdate = PaymentBackendUpdateStatus::none;
    Text backendFailureReason;
    std::vector<PaymentLogStep> steps;
    QString employeeUuid;
    QString employeeName;
    QString deviceId;
    QString deviceName;
    PaymentLogSyncStatus syncStatus = PaymentLogSyncStatus::pending;
    Whole syncedAt;
    PaymentRecoveryStatus recoveryStatus = PaymentRecoveryStatus::notApplicable;
    qint64 recoveryAttempts = 0;
    Text recoveryFailureReason;
    Whole recoveredAt;
    bool settlementLinked = false;
    // A stored "Steps" text that could not be read. It is written back in place of an empty
    // step list, so the evidence of a transaction is never replaced by "[]".
    Text unreadableStepsText;

    // Reads a row. Unknown enum texts fall back; an "Id" that is not a whole number or an
    // amount text that is not a number throws RecordTypeError.
    static PaymentTransactionLog fromMap(const DbRow& row);
    DbRow toMap() const;
    // The upload object of one transaction.
    Json toJson() const;

    static QString encodeSteps(const std::vector<PaymentLogStep>& steps);
    // Empty or none gives no steps; text that is not JSON or not a list also gives no steps
    // (and sets `*unreadable` when given); elements that are not objects are skipped.
    static std::vector<PaymentLogStep> decodeSteps(const Text& text, bool* unreadable = nullptr);

    // None without an amount; else `prefix` and the amount with two decimals.
    Text amountLabel(const QString& prefix) const;
    // True for the row of a card start whose transaction id the back office never issued: its
    // steps are that refusal alone, so no terminal was ever asked to charge anything.
    bool neverReachedTerminal() const;
};

}  // namespace tabrune::records::logs

#define TABRUNE_LE(E, v, w, l) {tabrune::records::logs::E::v, #v, w, l}
TABRUNE_WIRE_ENUM(tabrune::records::logs::PaymentGateway, "PaymentGateway", 4,
    TABRUNE_LE(PaymentGateway, windcave, "WINDCAVE", "Windcave"),
    TABRUNE_LE(PaymentGateway, sektor, "SEKTOR", "Sektor"),
    TABRUNE_LE(PaymentGateway, adyen, "ADYEN", "Adyen"),
    TABRUNE_LE(PaymentGateway, pos, "POS", "POS"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::PaymentLogOperation, "PaymentLogOperation", 9,
    TABRUNE_LE(PaymentLogOperation, txnId, "TXN_ID", "Txn ID"),
    TABRUNE_LE(PaymentLogOperation, purchase, "PURCHASE", "Purchase"),
    TABRUNE_LE(PaymentLogOperation, refund, "REFUND", "Refund"),
    TABRUNE_LE(PaymentLogOperation, status, "STATUS", "Status"),
    TABRUNE_LE(PaymentLogOperation, cancel, "CANCEL", "Cancel"),
    TABRUNE_LE(PaymentLogOperation, signature, "SIGNATURE", "Signature"),
    TABRUNE_LE(PaymentLogOperation, merchantList, "MERCHANT_LIST", "Merchant List"),
    TABRUNE_LE(PaymentLogOperation, teardown, "TEARDOWN", "Teardown"),
    TABRUNE_LE(PaymentLogOperation, backendUpdate, "BACKEND_UPDATE", "Backend Update"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::PaymentLogEvent, "PaymentLogEvent", 8,
    TABRUNE_LE(PaymentLogEvent, initiated, "INITIATED", "Initiated"),
    TABRUNE_LE(PaymentLogEvent, request, "REQUEST", "Request"),
    TABRUNE_LE(PaymentLogEvent, response, "RESPONSE", "Response"),
    TABRUNE_LE(PaymentLogEvent, approved, "APPROVED", "Approved"),
    TABRUNE_LE(PaymentLogEvent, declined, "DECLINED", "Declined"),
    TABRUNE_LE(PaymentLogEvent, cancelled, "CANCELLED", "Cancelled"),
    TABRUNE_LE(PaymentLogEvent, timeout, "TIMEOUT", "Timeout"),
    TABRUNE_LE(PaymentLogEvent, error, "ERROR", "Error"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::PaymentTxnStatus, "PaymentTxnStatus", 6,
    TABRUNE_LE(PaymentTxnStatus, inProgress, "IN_PROGRESS", "In Progress"),
    TABRUNE_LE(PaymentTxnStatus, approved, "APPROVED", "Approved"),
    TABRUNE_LE(PaymentTxnStatus, declined, "DECLINED", "Declined"),
    TABRUNE_LE(PaymentTxnStatus, cancelled, "CANCELLED", "Cancelled"),
    TABRUNE_LE(PaymentTxnStatus, timeout, "TIMEOUT", "Timeout"),
    TABRUNE_LE(PaymentTxnStatus, error, "ERROR", "Error"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::PaymentBackendUpdateStatus, "PaymentBackendUpdateStatus", 3,
    TABRUNE_LE(PaymentBackendUpdateStatus, none, "NONE", "—"),
    TABRUNE_LE(PaymentBackendUpdateStatus, ok, "OK", "Saved"),
    TABRUNE_LE(PaymentBackendUpdateStatus, failed, "FAILED", "Not saved"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::PaymentRecoveryStatus, "PaymentRecoveryStatus", 5,
    TABRUNE_LE(PaymentRecoveryStatus, notApplicable, "NOT_APPLICABLE", "NOT_APPLICABLE"),
    TABRUNE_LE(PaymentRecoveryStatus, pendingRecovery, "PENDING_RECOVERY", "PENDING_RECOVERY"),
    TABRUNE_LE(PaymentRecoveryStatus, recovering, "RECOVERING", "RECOVERING"),
    TABRUNE_LE(PaymentRecoveryStatus, recovered, "RECOVERED", "RECOVERED"),
    TABRUNE_LE(PaymentRecoveryStatus, recoveryFailed, "RECOVERY_FAILED", "RECOVERY_FAILED"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::PaymentLogSyncStatus, "PaymentLogSyncStatus", 2,
    TABRUNE_LE(PaymentLogSyncStatus, pending, "PENDING", "PENDING"),
    TABRUNE_LE(PaymentLogSyncStatus, synced, "SYNCED", "SYNCED"))
#undef TABRUNE_LE
