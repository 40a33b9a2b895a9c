#pragma once
// The SQL of the kitchen-display send log ("KdsLogs"): one row per attempt against one display
// or per send the till decided not to make, the filtered pages of the log screen (newest first,
// continued by key), the distinct display addresses, the per-display statistics, the rows due
// for upload (oldest first) and their acknowledgement, and the purge of uploaded rows.
//
// Every page and upload read joins the order's live back-office number in as
// "LiveBackendOrderId", so a row written before the order had one still shows and uploads it.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tabrune::data {

// One row as the send log writes it; the order's identifiers are looked up when it is written.
struct KdsLogWrite {
    QString logId;
    std::optional<QString> restaurantId;
    QString posId;
    QString deviceId;
    QString deviceName;
    QString appVersion;
    QString orderId;
    std::optional<QString> tableName;
    QString actionType;
    QString messageType;
    QString status;
    std::optional<QString> kdsIp;
    std::optional<qint64> kdsPort;
    qint64 kdsDevicesFound = 0;
    std::optional<qint64> httpStatusCode;
    std::optional<QString> errorCode;
    std::optional<QString> errorMessage;
    qint64 itemCount = 0;
    QString items = QStringLiteral("[]");
    std::optional<QString> payload;
    std::optional<qint64> payloadSize;
    qint64 createdAt = 0;
    qint64 completedAt = 0;
    QString createdBy;
    QString employeeName;
    std::optional<QString> remarks;
};

// The conditions of one page; each unset part matches everything.
struct KdsLogQuery {
    std::optional<QString> status;      // "SENT", "FAILED", "NOT_SENT"
    std::optional<QString> actionType;  // wire text
    std::optional<QString> kdsIp;
    std::optional<QString> search;      // part of a POS order id or a back-office order number
    std::optional<qint64> sinceMs;      // CreatedAt at or after
    // The page continues strictly after this (CreatedAt, Id).
    std::optional<std::pair<qint64, qint64>> after;
};

struct KdsDeviceCounts {
    qint64 sent = 0;
    qint64 failed = 0;
    std::optional<DbRow> last;                // the device's newest row of any status
    std::optional<qint64> lastSuccessAt;      // CreatedAt of its newest "SENT" row
};

class KdsLogRepository {
public:
    explicit KdsLogRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Writes the row with its order's identifiers as they are now, then deletes the uploaded rows
    // created before `purgeBeforeMs`; one transaction. The number purged.
    QCoro::Task<DbResult<qint64>> insert(KdsLogWrite row, bool showYearInvoiceNumber, qint64 purgeBeforeMs);
    // Deletes the "SYNCED" rows created before `beforeMs` ("PENDING" rows always stay).
    QCoro::Task<DbResult<qint64>> purgeSyncedBefore(qint64 beforeMs);
    // At most `limit` + 1 rows, newest first (CreatedAt, then Id), with "LiveBackendOrderId".
    QCoro::Task<DbResult<DbRows>> page(KdsLogQuery query, int limit, bool showYearInvoiceNumber);
    // The distinct non-empty display addresses, sorted.
    QCoro::Task<DbResult<QStringList>> kdsIps();
    QCoro::Task<DbResult<KdsDeviceCounts>> countsFor(QString kdsIp);
    QCoro::Task<DbResult<qint64>> pendingCount();
    // The oldest `limit` "PENDING" rows, with "LiveBackendOrderId".
    QCoro::Task<DbResult<DbRows>> pendingUploadRows(int limit, bool showYearInvoiceNumber);
    // Marks the rows "SYNCED" with SyncedAt the decimal text of `nowMs`; the number changed.
    QCoro::Task<DbResult<qint64>> markSynced(QStringList logIds, qint64 nowMs);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
