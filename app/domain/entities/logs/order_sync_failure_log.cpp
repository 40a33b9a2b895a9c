#include "domain/entities/logs/order_sync_failure_log.h"

#include "domain/entities/logs/log_cells.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs {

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
    l.logId = textOrEmpty(row, "LogId");
    l.scope = orderSyncFailureScopeFromWire(textOrNone(row, "Scope"));
    l.failureKind = orderSyncFailureKindFromWire(textOrNone(row, "FailureKind"));
    l.reason = textOrEmpty(row, "Reason");
    l.errorCode = whole(row, "ErrorCode");
    l.attempts = whole(row, "Attempts").value_or(1);
    l.firstFailedAt = whole(row, "FirstFailedAt").value_or(0);
    l.lastFailedAt = whole(row, "LastFailedAt").value_or(0);
    l.localOrderId = textOrEmpty(row, "LocalOrderId");
    l.serverOrderId = textOrEmpty(row, "ServerOrderId");
    l.fyInvoiceNumber = textOrEmpty(row, "FyInvoiceNumber");
    l.orderType = textOrEmpty(row, "OrderType");
    l.tableNumber = textOrEmpty(row, "TableNumber");
    l.orderTotal = rows::strictLenientReal(row, kRecord, "OrderTotal");
    l.itemUuid = textOrEmpty(row, "ItemUuid");
    l.itemTitle = textOrEmpty(row, "ItemTitle");
    l.itemQuantity = rows::strictLenientReal(row, kRecord, "ItemQuantity");
    l.employeeUuid = textOrEmpty(row, "EmployeeUuid");
    l.employeeName = textOrEmpty(row, "EmployeeName");
    l.deviceId = textOrEmpty(row, "DeviceId");
    l.deviceName = textOrEmpty(row, "DeviceName");
    l.orderSnapshot = textOrNone(row, "OrderSnapshot");
    l.status = orderStuckStatusFromWire(textOrNone(row, "Status"));
    l.resolvedAt = whole(row, "ResolvedAt");
    l.uploadStatus = orderSyncFailureUploadStatusFromWire(textOrNone(row, "UploadStatus"));
    l.uploadedAt = whole(row, "UploadedAt");
    return l;
}

DbRow OrderSyncFailureLog::toMap() const
{
    DbRow r;
    if (id)
        r.set(QStringLiteral("Id"), *id);
    r.set(QStringLiteral("LogId"), logId);
    r.set(QStringLiteral("Scope"), wireText(scope));
    r.set(QStringLiteral("FailureKind"), wireText(failureKind));
    r.set(QStringLiteral("Reason"), reason);
    r.set(QStringLiteral("ErrorCode"), errorCode);
    r.set(QStringLiteral("Attempts"), attempts);
    r.set(QStringLiteral("FirstFailedAt"), rows::msText(firstFailedAt));
    r.set(QStringLiteral("LastFailedAt"), rows::msText(lastFailedAt));
    r.set(QStringLiteral("LocalOrderId"), localOrderId);
    r.set(QStringLiteral("ServerOrderId"), serverOrderId);
    r.set(QStringLiteral("FyInvoiceNumber"), fyInvoiceNumber);
    r.set(QStringLiteral("OrderType"), orderType);
    r.set(QStringLiteral("TableNumber"), tableNumber);
    r.set(QStringLiteral("OrderTotal"), orderTotal);
    r.set(QStringLiteral("ItemUuid"), itemUuid);
    r.set(QStringLiteral("ItemTitle"), itemTitle);
    r.set(QStringLiteral("ItemQuantity"), itemQuantity);
    r.set(QStringLiteral("EmployeeUuid"), employeeUuid);
    r.set(QStringLiteral("EmployeeName"), employeeName);
    r.set(QStringLiteral("DeviceId"), deviceId);
    r.set(QStringLiteral("DeviceName"), deviceName);
    r.set(QStringLiteral("OrderSnapshot"), orderSnapshot);
    r.set(QStringLiteral("Status"), wireText(status));
    r.set(QStringLiteral("ResolvedAt"), rows::msText(resolvedAt));
    r.set(QStringLiteral("UploadStatus"), wireText(uploadStatus));
    r.set(QStringLiteral("UploadedAt"), rows::msText(uploadedAt));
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
