/*
 * Declares the failure record, its four enums and the tables that tie each enumerator to its
 * stored text and its label. The FromWire functions turn stored texts into enumerators with a
 * fallback, so fromMap gives a value even for unknown texts. The defaults of the struct's enum
 * fields equal those fallbacks, which makes a fresh entry and one read from a row without these
 * texts agree.
 */
#pragma once
// One failure to synchronise an order (or one line of it) with the back office: one row of
// "OrderSyncFailureLogs", with its upload object.

#include "core/database/db_value.h"
#include "domain/entities/record/record.h"
#include "domain/entities/record/wire_enum.h"

namespace tabrune::records::logs {

enum class OrderSyncFailureScope { order, item };
enum class OrderSyncFailureKind { rejected, invalidJson, conflict, conflictItemSkipped, transport, exception };
// State of the order the entry is about; its labels are "Stuck" and "Resolved".
enum class OrderStuckStatus { pending, synced };
// State of the log entry's own upload, independent of OrderStuckStatus although the wire texts are
// the same.
enum class OrderSyncFailureUploadStatus { pending, synced };

// "ITEM" is item, anything else order.
OrderSyncFailureScope orderSyncFailureScopeFromWire(const Text& text);
// Exact match, anything else rejected.
OrderSyncFailureKind orderSyncFailureKindFromWire(const Text& text);
// "SYNCED" is synced, anything else pending.
OrderStuckStatus orderStuckStatusFromWire(const Text& text);
OrderSyncFailureUploadStatus orderSyncFailureUploadStatusFromWire(const Text& text);

struct OrderSyncFailureLog {
    Whole id;
    QString logId;
    OrderSyncFailureScope scope = OrderSyncFailureScope::order;
    OrderSyncFailureKind failureKind = OrderSyncFailureKind::rejected;
    QString reason;
    // None when no code is known, which differs from a code of 0.
    Whole errorCode;
    // Starts at 1 because creating an entry already stands for one failure.
    qint64 attempts = 1;
    qint64 firstFailedAt = 0;
    qint64 lastFailedAt = 0;
    QString localOrderId;
    QString serverOrderId;
    QString fyInvoiceNumber;
    QString orderType;
    QString tableNumber;
    Real orderTotal;
    QString itemUuid;
    QString itemTitle;
    Real itemQuantity;
    QString employeeUuid;
    QString employeeName;
    QString deviceId;
    QString deviceName;
    // JSON or plain text, decoded only when toJson builds the upload.
    Text orderSnapshot;
    OrderStuckStatus status = OrderStuckStatus::pending;
    // Uploaded as "syncedAtTimeStamp"; not to be confused with uploadedAt, which is not sent.
    Whole resolvedAt;
    OrderSyncFailureUploadStatus uploadStatus = OrderSyncFailureUploadStatus::pending;
    Whole uploadedAt;

    static OrderSyncFailureLog fromMap(const DbRow& row);
    DbRow toMap() const;
    Json toJson() const;
    // Item scope: the item title, else the item uuid; order scope: the server order id,
    // else the local order id.
    QString title() const;
};

}  // namespace tabrune::records::logs

// Builds one table entry: the enumerator, its name as text, the wire text and the label. Names are
// fully qualified because the tables stand outside the namespace. The macro is undefined again at
// the end, so other headers can define their own.
#define TABRUNE_LE(E, v, w, l) {tabrune::records::logs::E::v, #v, w, l}
// The number is the count of entries that follow, so adding an enumerator means changing both.
// Wire texts are stored in rows and uploaded; changing one makes existing rows read as the
// fallback.
TABRUNE_WIRE_ENUM(tabrune::records::logs::OrderSyncFailureScope, "OrderSyncFailureScope", 2,
    TABRUNE_LE(OrderSyncFailureScope, order, "ORDER", "ORDER"),
    TABRUNE_LE(OrderSyncFailureScope, item, "ITEM", "ITEM"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::OrderSyncFailureKind, "OrderSyncFailureKind", 6,
    TABRUNE_LE(OrderSyncFailureKind, rejected, "REJECTED", "Rejected by server"),
    TABRUNE_LE(OrderSyncFailureKind, invalidJson, "INVALID_JSON", "Invalid payload"),
    TABRUNE_LE(OrderSyncFailureKind, conflict, "CONFLICT", "Sync conflict"),
    TABRUNE_LE(OrderSyncFailureKind, conflictItemSkipped, "CONFLICT_ITEM_SKIPPED", "Item missing on server"),
    TABRUNE_LE(OrderSyncFailureKind, transport, "TRANSPORT", "Network failure"),
    TABRUNE_LE(OrderSyncFailureKind, exception, "EXCEPTION", "App error"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::OrderStuckStatus, "OrderStuckStatus", 2,
    TABRUNE_LE(OrderStuckStatus, pending, "PENDING", "Stuck"),
    TABRUNE_LE(OrderStuckStatus, synced, "SYNCED", "Resolved"))
TABRUNE_WIRE_ENUM(tabrune::records::logs::OrderSyncFailureUploadStatus, "OrderSyncFailureUploadStatus", 2,
    TABRUNE_LE(OrderSyncFailureUploadStatus, pending, "PENDING", "PENDING"),
    TABRUNE_LE(OrderSyncFailureUploadStatus, synced, "SYNCED", "SYNCED"))
#undef TABRUNE_LE
