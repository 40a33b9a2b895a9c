#pragma once
// The kitchen-display send log: one row per HTTP attempt against one display ("SENT" on a 200
// answer, "FAILED" otherwise) and one per send the till decided not to make ("NOT_SENT", with
// the reason), with the order's identifiers as the till knows them, a summary of the lines the
// message carried, the exact JSON sent, the answer and its timing, and the signed-in employee.
// A row is written once the display has answered (or the attempt has failed), never before.
// Writers never throw: a failure is reported and the send goes on. Uploaded rows are deleted
// 48 hours after they were written; rows never uploaded stay.
//
// The reading side: filtered pages newest first continued by key, the display addresses,
// per-display statistics, and the upload rows with their acknowledgement.

#include "core/database/db_value.h"
#include "core/network/http_exchange.h"
#include "features/cart/order_ports.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace tabrune {
class DatabaseHelper;
class MenuListController;
}  // namespace tabrune

namespace tabrune::kdslog {

using cartport::KdsLogAction;
using cartport::KdsLogMessage;
using cartport::KdsLogReason;
using cartport::KdsSendContext;
using Json = nlohmann::ordered_json;

// The status choice of a log query: labels "All", "Sent", "Failed", "Not sent".
enum class KdsLogStatusFilter { all, sent, failed, notSent };
QString labelOf(KdsLogStatusFilter filter);
std::optional<QString> statusOf(KdsLogStatusFilter filter);  // "SENT", "FAILED", "NOT_SENT"; none for all

// The time window of a log list: "All (48 h)", "Last 1 Hour", ... "Last 24 Hours".
enum class HistoryTimeRange { all, last1, last3, last6, last12, last24 };
QString labelOf(HistoryTimeRange range);
std::optional<qint64> windowMsOf(HistoryTimeRange range);  // none for all

// One row as the screens read it.
struct KdsLogEntry {
    qint64 id = 0;
    QString logId;
    std::optional<QString> backendOrderId, posOrderId, tableId, tableName, tokenNo, actionType, messageType;
    QString status;
    std::optional<QString> kdsIp;
    std::optional<qint64> kdsPort, kdsDevicesFound, httpStatusCode;
    std::optional<QString> errorCode, errorMessage;
    qint64 itemCount = 0;
    std::optional<QString> itemsJson;
    std::optional<QString> payload;
    std::optional<qint64> payloadSize;
    qint64 createdAtMs = 0;
    std::optional<qint64> completedAtMs;
    std::optional<qint64> durationMs;
    std::optional<QString> deviceName, employeeName;
    QString syncStatus = QStringLiteral("PENDING");
    std::optional<QString> remarks;

    bool isSynced() const { return syncStatus == QLatin1String("SYNCED"); }
    std::optional<KdsLogAction> action() const;
    std::optional<KdsLogMessage> message() const;
    std::optional<KdsLogReason> reason() const;
    QDateTime createdAt() const { return QDateTime::fromMSecsSinceEpoch(createdAtMs); }
    // The item summaries: the maps of the stored list; empty when it does not decode.
    QList<QVariantMap> items() const;

    // From a row of a page read (with "LiveBackendOrderId") or of a plain read. Throws
    // std::runtime_error when an integer column holds something else.
    static KdsLogEntry fromMap(const DbRow& row);
};

// Two reads of the same row in the same upload state.
inline bool operator==(const KdsLogEntry& a, const KdsLogEntry& b) { return a.logId == b.logId && a.syncStatus == b.syncStatus; }

struct KdsLogFilter {
    KdsLogStatusFilter status = KdsLogStatusFilter::all;
    std::optional<KdsLogAction> action;
    std::optional<QString> kdsIp;
    std::optional<QString> search;
    std::optional<qint64> sinceMs;
};

struct KdsLogPage {
    std::vector<KdsLogEntry> entries;
    bool hasMore = false;
};

struct KdsDeviceStats {
    qint64 sentCount = 0;
    qint64 failedCount = 0;
    std::optional<KdsLogEntry> lastEntry;
    std::optional<qint64> lastSuccessAtMs;
    std::optional<double> successRate() const;
};

class KdsSendLog {
public:
    static constexpr qint64 kRetentionMs = 48LL * 3600 * 1000;
    static constexpr int kUploadBatch = 50;
    static constexpr int kErrorTextMax = 512;
    static inline const QString kNotFoundHere = QStringLiteral("Order not found on this till");

    // Holds nothing but the helper it runs on and where it finds the menu: a plain value, made
    // where it is used (the till's own database in the running till). `menu` gives the running
    // start's cart.
    KdsSendLog(DatabaseHelper& helper, std::function<const MenuListController*()> menu);
    // The database the rows go to.
    DatabaseHelper& database() const { return helper_; }

    // Whose restaurant, displays and invoice preference the rows record and show (none: no
    // restaurant, no displays, the plain invoice number).
    std::function<const MenuListController*()> menu;
    // One device (its address and the kitchen-display port it was reached on), one attempt:
    // "SENT" when the answer is exactly 200 and no reason was given.
    QCoro::Task<> recordAttempt(KdsSendContext context, QString kdsIp, quint16 kdsPort, Json payload, qint64 startedMs, qint64 completedMs,
                                std::optional<QString> errorText, std::optional<KdsLogReason> reason,
                                std::optional<int> httpStatus);
    // A send the till decided not to make; written only when worth a row (see the reasons).
    QCoro::Task<> recordNotSent(KdsLogAction action, KdsLogMessage message, QString orderId, KdsLogReason reason,
                                std::optional<QString> detail = std::nullopt, Json items = {},
                                std::optional<QString> remarks = std::nullopt);
    // The reason of an attempt that got no answer.
    static KdsLogReason reasonFor(const HttpOutcome& outcome);
    static Json itemsFromPayload(const Json& payload);
    static Json itemsFromCart(const QList<QVariantMap>& lines);

    QCoro::Task<int> purgeOldSynced();

    // Reading side; database errors are thrown as std::runtime_error.
    QCoro::Task<qint64> pendingCount();
    QCoro::Task<std::vector<Json>> pendingUploadRows();
    QCoro::Task<qint64> markSynced(QStringList logIds);
    QCoro::Task<KdsLogPage> page(KdsLogFilter filter, int limit, std::optional<KdsLogEntry> after = std::nullopt);
    QCoro::Task<QStringList> kdsIps();
    QCoro::Task<KdsDeviceStats> statsFor(QString kdsIp);

    // The upload form of one row of `pendingUploadRows`' read.
    static Json toUploadJson(const DbRow& row);

private:
    const MenuListController* menuController() const;
    bool showYearInvoiceNumber() const;

    DatabaseHelper& helper_;
};

}  // namespace tabrune::kdslog
