/*
 * Carries an order synchronisation failure between its database row, the struct and the upload
 * object. fromMap reads leniently and replaces missing or unknown values with defaults; toMap
 * writes the same columns back. toJson renames some fields for the receiver and drops empty ones.
 * Two separate states run through the code: status and resolvedAt tell whether the order is still
 * stuck, while uploadStatus and uploadedAt track the log entry itself and are not part of the
 * upload.
 */
#include "domain/entities/logs/order_sync_failure_log.h"

#include "core/database/schema/columns.h"
#include "domain/entities/logs/log_cells.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

namespace failureCol = db::OrderSyncFailureLogs;

// The match is exact, so "item" in lower case reads as order. The scope also decides which fields
// title() looks at.
OrderSyncFailureScope orderSyncFailureScopeFromWire(const Text& text)
{
    return text && *text == QLatin1String("ITEM") ? OrderSyncFailureScope::item : OrderSyncFailureScope::order;
}

// The fallback replaces an unknown text for good once the entry is written back with toMap.
OrderSyncFailureKind orderSyncFailureKindFromWire(const Text& text)
{
    return findWire<OrderSyncFailureKind>(text).value_or(OrderSyncFailureKind::rejected);
}

OrderStuckStatus orderStuckStatusFromWire(const Text& text)
{
    return text && *text == QLatin1String("SYNCED") ? OrderStuckStatus::synced : OrderStuckStatus::pending;
}

OrderSyncFailureUploadStatus orderSyncFailureUploadStatusFromWire(const Text& text)
{
    return text && *text == QLatin1String("SYNCED") ? OrderSyncFailureUploadStatus::synced
                                                    : OrderSyncFailureUploadStatus::pending;
}

namespace {
constexpr const char* kFailureLogRecord = "OrderSyncFailureLog";
}

// Order, item and employee texts become empty when their cell is missing, so the code tests them
// with isEmpty. The numbers that may be unknown, such as errorCode and orderTotal, stay optional.
OrderSyncFailureLog OrderSyncFailureLog::fromMap(const DbRow& row)
{
    using namespace cells;
    OrderSyncFailureLog l;
    l.id = rows::rowId(row, kFailureLogRecord);
    l.logId = textOrEmpty(row, failureCol::LogId);
    l.scope = orderSyncFailureScopeFromWire(textOrNone(row, failureCol::Scope));
    l.failureKind = orderSyncFailureKindFromWire(textOrNone(row, failureCol::FailureKind));
    l.reason = textOrEmpty(row, failureCol::Reason);
    l.errorCode = whole(row, failureCol::ErrorCode);
    // A row stands for at least one failure, so a missing count reads as 1, the same as the
    // struct's default.
    l.attempts = whole(row, failureCol::Attempts).value_or(1);
    l.firstFailedAt = whole(row, failureCol::FirstFailedAt).value_or(0);
    l.lastFailedAt = whole(row, failureCol::LastFailedAt).value_or(0);
    l.localOrderId = textOrEmpty(row, failureCol::LocalOrderId);
    l.serverOrderId = textOrEmpty(row, failureCol::ServerOrderId);
    l.fyInvoiceNumber = textOrEmpty(row, failureCol::FyInvoiceNumber);
    l.orderType = textOrEmpty(row, failureCol::OrderType);
    l.tableNumber = textOrEmpty(row, failureCol::TableNumber);
    l.orderTotal = rows::strictLenientReal(row, kFailureLogRecord, failureCol::OrderTotal);
    l.itemUuid = textOrEmpty(row, failureCol::ItemUuid);
    l.itemTitle = textOrEmpty(row, failureCol::ItemTitle);
    l.itemQuantity = rows::strictLenientReal(row, kFailureLogRecord, failureCol::ItemQuantity);
    l.employeeUuid = textOrEmpty(row, failureCol::EmployeeUuid);
    l.employeeName = textOrEmpty(row, failureCol::EmployeeName);
    l.deviceId = textOrEmpty(row, failureCol::DeviceId);
    l.deviceName = textOrEmpty(row, failureCol::DeviceName);
    // Kept as the raw text, not parsed here, so that toMap can store it back unchanged even when
    // it is not valid JSON.
    l.orderSnapshot = textOrNone(row, failureCol::OrderSnapshot);
    l.status = orderStuckStatusFromWire(textOrNone(row, failureCol::Status));
    l.resolvedAt = whole(row, failureCol::ResolvedAt);
    // Read apart from status: an entry can be uploaded while its order is still pending, and an
    // order can be resolved before its entry is uploaded.
    l.uploadStatus = orderSyncFailureUploadStatusFromWire(textOrNone(row, failureCol::UploadStatus));
    l.uploadedAt = whole(row, failureCol::UploadedAt);
    return l;
}

DbRow OrderSyncFailureLog::toMap() const
{
    DbRow r;
    // Without an id the column is left out of the row, not set to null.
    if (id)
        r.set(failureCol::Id, *id);
    r.set(failureCol::LogId, logId);
    r.set(failureCol::Scope, wireText(scope));
    r.set(failureCol::FailureKind, wireText(failureKind));
    r.set(failureCol::Reason, reason);
    r.set(failureCol::ErrorCode, errorCode);
    r.set(failureCol::Attempts, attempts);
    r.set(failureCol::FirstFailedAt, rows::msText(firstFailedAt));
    r.set(failureCol::LastFailedAt, rows::msText(lastFailedAt));
    // Empty texts are stored as empty, not as null; they are dropped later, in toJson.
    r.set(failureCol::LocalOrderId, localOrderId);
    r.set(failureCol::ServerOrderId, serverOrderId);
    r.set(failureCol::FyInvoiceNumber, fyInvoiceNumber);
    r.set(failureCol::OrderType, orderType);
    r.set(failureCol::TableNumber, tableNumber);
    r.set(failureCol::OrderTotal, orderTotal);
    r.set(failureCol::ItemUuid, itemUuid);
    r.set(failureCol::ItemTitle, itemTitle);
    r.set(failureCol::ItemQuantity, itemQuantity);
    r.set(failureCol::EmployeeUuid, employeeUuid);
    r.set(failureCol::EmployeeName, employeeName);
    r.set(failureCol::DeviceId, deviceId);
    r.set(failureCol::DeviceName, deviceName);
    r.set(failureCol::OrderSnapshot, orderSnapshot);
    r.set(failureCol::Status, wireText(status));
    r.set(failureCol::ResolvedAt, rows::msText(resolvedAt));
    r.set(failureCol::UploadStatus, wireText(uploadStatus));
    r.set(failureCol::UploadedAt, rows::msText(uploadedAt));
    return r;
}

// Some upload keys differ from the field names: serverOrderId goes out as "orderId", status as
// "syncStatus" and resolvedAt as "syncedAtTimeStamp". Renaming a field here must leave those keys
// alone.
Json OrderSyncFailureLog::toJson() const
{
    using cells::putNonEmpty;
    Json j = Json::object();
    j["logId"] = logId.toStdString();
    j["scope"] = wireText(scope).toStdString();
    j["failureKind"] = wireText(failureKind).toStdString();
    j["reason"] = reason.toStdString();
    // An error code of 0 is still sent, since the test is for presence.
    if (errorCode)
        j["errorCode"] = static_cast<std::int64_t>(*errorCode);
    j["attempts"] = static_cast<std::int64_t>(attempts);
    j["firstFailedAtTimeStamp"] = static_cast<std::int64_t>(firstFailedAt);
    j["lastFailedAtTimeStamp"] = static_cast<std::int64_t>(lastFailedAt);
    putNonEmpty(j, "localOrderId", localOrderId);
    putNonEmpty(j, "orderId", serverOrderId);
    putNonEmpty(j, "fyInvoiceNumber", fyInvoiceNumber);
    putNonEmpty(j, "orderType", orderType);
    putNonEmpty(j, "tableNumber", tableNumber);
    // Sent as stored, without scaling, and a total of 0 is kept.
    if (orderTotal)
        j["orderTotal"] = *orderTotal;
    putNonEmpty(j, "itemUuid", itemUuid);
    putNonEmpty(j, "itemTitle", itemTitle);
    if (itemQuantity)
        j["itemQuantity"] = *itemQuantity;
    j["employeeUuid"] = employeeUuid.toStdString();
    j["employeeName"] = employeeName.toStdString();
    j["deviceId"] = deviceId.toStdString();
    j["deviceName"] = deviceName.toStdString();
    // This is the state of the order, not of this log entry, whose uploadStatus is left out.
    j["syncStatus"] = wireText(status).toStdString();
    if (resolvedAt)
        j["syncedAtTimeStamp"] = static_cast<std::int64_t>(*resolvedAt);
    // A snapshot holding valid JSON is nested as JSON, not sent as an escaped string; other text
    // goes out as it is.
    if (cells::present(orderSnapshot))
        j["orderSnapshot"] = cells::decodedOrText(*orderSnapshot);
    return j;
}

// With item scope, an empty itemTitle and itemUuid "u1", the result is "u1". When both candidates
// are empty the title is empty too, so a caller that shows it must allow for that.
QString OrderSyncFailureLog::title() const
{
    if (scope == OrderSyncFailureScope::item)
        return itemTitle.isEmpty() ? itemUuid : itemTitle;
    return serverOrderId.isEmpty() ? localOrderId : serverOrderId;
}

}  // namespace tabrune::records::logs
