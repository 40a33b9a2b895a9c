#include "domain/entities/logs/order_sync_failure_log.h"

#include "core/database/schema/columns.h"
#include "domain/entities/logs/log_cells.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

namespace col = db::OrderSyncFailureLogs;

OrderSyncFailureScope orderSyncFailureScopeFromWire(const Text& text)
{
    return text && *text == QLatin1String("ITEM") ? OrderSyncFailureScope::item : OrderSyncFailureScope::order;
}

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
constexpr const char* kRecord = "OrderSyncFailureLog";
}

OrderSyncFailureLog OrderSyncFailureLog::fromMap(const DbRow& row)
{
    using namespace cells;
    OrderSyncFailureLog l;
    l.id = rows::rowId(row, kRecord);
    l.logId = textOrEmpty(row, col::LogId);
    l.scope = orderSyncFailureScopeFromWire(textOrNone(row, col::Scope));
    l.failureKind = orderSyncFailureKindFromWire(textOrNone(row, col::FailureKind));
    l.reason = textOrEmpty(row, col::Reason);
    l.errorCode = whole(row, col::ErrorCode);
    l.attempts = whole(row, col::Attempts).value_or(1);
    l.firstFailedAt = whole(row, col::FirstFailedAt).value_or(0);
    l.lastFailedAt = whole(row, col::LastFailedAt).value_or(0);
    l.localOrderId = textOrEmpty(row, col::LocalOrderId);
    l.serverOrderId = textOrEmpty(row, col::ServerOrderId);
    l.fyInvoiceNumber = textOrEmpty(row, col::FyInvoiceNumber);
    l.orderType = textOrEmpty(row, col::OrderType);
    l.tableNumber = textOrEmpty(row, col::TableNumber);
    l.orderTotal = rows::strictLenientReal(row, kRecord, col::OrderTotal);
    l.itemUuid = textOrEmpty(row, col::ItemUuid);
    l.itemTitle = textOrEmpty(row, col::ItemTitle);
    l.itemQuantity = rows::strictLenientReal(row, kRecord, col::ItemQuantity);
    l.employeeUuid = textOrEmpty(row, col::EmployeeUuid);
    l.employeeName = textOrEmpty(row, col::EmployeeName);
    l.deviceId = textOrEmpty(row, col::DeviceId);
    l.deviceName = textOrEmpty(row, col::DeviceName);
    l.orderSnapshot = textOrNone(row, col::OrderSnapshot);
    l.status = orderStuckStatusFromWire(textOrNone(row, col::Status));
    l.resolvedAt = whole(row, col::ResolvedAt);
    l.uploadStatus = orderSyncFailureUploadStatusFromWire(textOrNone(row, col::UploadStatus));
    l.uploadedAt = whole(row, col::UploadedAt);
    return l;
}

DbRow OrderSyncFailureLog::toMap() const
{
    DbRow r;
    if (id)
        r.set(col::Id, *id);
    r.set(col::LogId, logId);
    r.set(col::Scope, wireText(scope));
    r.set(col::FailureKind, wireText(failureKind));
    r.set(col::Reason, reason);
    r.set(col::ErrorCode, errorCode);
    r.set(col::Attempts, attempts);
    r.set(col::FirstFailedAt, rows::msText(firstFailedAt));
    r.set(col::LastFailedAt, rows::msText(lastFailedAt));
    r.set(col::LocalOrderId, localOrderId);
    r.set(col::ServerOrderId, serverOrderId);
    r.set(col::FyInvoiceNumber, fyInvoiceNumber);
    r.set(col::OrderType, orderType);
    r.set(col::TableNumber, tableNumber);
    r.set(col::OrderTotal, orderTotal);
    r.set(col::ItemUuid, itemUuid);
    r.set(col::ItemTitle, itemTitle);
    r.set(col::ItemQuantity, itemQuantity);
    r.set(col::EmployeeUuid, employeeUuid);
    r.set(col::EmployeeName, employeeName);
    r.set(col::DeviceId, deviceId);
    r.set(col::DeviceName, deviceName);
    r.set(col::OrderSnapshot, orderSnapshot);
    r.set(col::Status, wireText(status));
    r.set(col::ResolvedAt, rows::msText(resolvedAt));
    r.set(col::UploadStatus, wireText(uploadStatus));
    r.set(col::UploadedAt, rows::msText(uploadedAt));
    return r;
}

Json OrderSyncFailureLog::toJson() const
{
    using cells::putNonEmpty;
    Json j = Json::object();
    j["logId"] = logId.toStdString();
    j["scope"] = wireText(scope).toStdString();
    j["failureKind"] = wireText(failureKind).toStdString();
    j["reason"] = reason.toStdString();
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
    j["syncStatus"] = wireText(status).toStdString();
    if (resolvedAt)
        j["syncedAtTimeStamp"] = static_cast<std::int64_t>(*resolvedAt);
    if (cells::present(orderSnapshot))
        j["orderSnapshot"] = cells::decodedOrText(*orderSnapshot);
    return j;
}

QString OrderSyncFailureLog::title() const
{
    if (scope == OrderSyncFailureScope::item)
        return itemTitle.isEmpty() ? itemUuid : itemTitle;
    return serverOrderId.isEmpty() ? localOrderId : serverOrderId;
}

}  // namespace tabrune::records::logs
