/*
 * Feeds the PrintJobs table to the shared log-upload mechanism and sets the limits that mechanism
 * works with. The source class does the table side: it purges old synced rows, turns pending rows
 * into a batch of JSON entries with their job ids, and marks the ids handed back to it as
 * uploaded. The service owns that source and describes the upload to its base class; the worker
 * owns the service and runs it on a timer. A logout flush goes through the running worker's
 * service when there is one and otherwise through a service made for that single call.
 */
#include "features/print_queue/print_log_sync.h"

#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/app_url.h"
#include "data/repositories/print_job_repository.h"
#include "domain/entities/record/json_value.h"
#include "features/print_queue/print_queue_worker.h"

#include <QDebug>

#include <stdexcept>

namespace tabrune::kitchen {

namespace {

// Keeps the column's own type, so numbers go up as JSON numbers and not as text. NULL and blobs
// both become JSON null, which means raw bytes cannot reach an upload through this function.
Json cell(const DbValue& v)
{
    switch (v.type()) {
    case DbValue::Type::Null:
        return nullptr;
    case DbValue::Type::Integer:
        return static_cast<std::int64_t>(v.toInt());
    case DbValue::Type::Real:
        return v.toDouble();
    case DbValue::Type::Text:
        return v.toString().toStdString();
    case DbValue::Type::Blob:
        return nullptr;
    }
    return nullptr;
}

// The PrintJobs table as a log of the upload mechanism.
class PrintLogSource final : public logupload::LogUploadSource {
public:
    explicit PrintLogSource(DatabaseHelper& helper) : helper_(helper) {}

    // Housekeeping must not stop an upload: a failed purge is reported and answered with 0 instead
    // of being thrown, unlike the two steps below.
    QCoro::Task<int> purge() override
    {
        data::PrintJobRepository repo(helper_);
        // The cutoff is the present time less 172,800,000 ms, that is 48 hours.
        const QDateTime cutoff = Clock::instance().now().addMSecs(-PrintLogSyncService::kRetentionMs);
        const auto purged = co_await repo.purgeSyncedBefore(cutoff);
        if (!purged) {
            AppErrors::report(purged.error().message, {}, QStringLiteral("PrintLogSyncService._purge"), ErrorSeverity::recoverable);
            co_return 0;
        }
        if (*purged > 0)
            qDebug().noquote() << QStringLiteral("[LOGSYNC] purged %1 synced log(s) older than %2").arg(*purged).arg(cutoff.toMSecsSinceEpoch());
        // Logs as old that never reached the back office stay; only their number is told.
        const auto backlog = co_await repo.unsyncedBacklogBefore(cutoff);
        // The count feeds this log line alone, so an error in reading it is passed over.
        if (backlog && *backlog > 0)
            qDebug().noquote() << QStringLiteral("[LOGSYNC] %1 log(s) past retention are still unsynced — kept, not deleted").arg(*backlog);
        co_return static_cast<int>(*purged);
    }

    // Entries and ids are filled in the same loop, so position i in both lists belongs to the same
    // row. With nothing pending the batch comes back empty; a failed read throws.
    QCoro::Task<logupload::LogBatch> nextBatch() override
    {
        data::PrintJobRepository repo(helper_);
        const auto rows = co_await repo.pendingSyncRows();
        if (!rows)
            throw std::runtime_error(rows.error().message.toStdString());
        logupload::LogBatch batch;
        for (const DbRow& row : *rows) {
            batch.logs.push_back(printLogEntryJson(row));
            batch.ids << row.value(QStringLiteral("JobId")).toString();
        }
        co_return batch;
    }

    // Marks the ids passed in, not the whole batch, because the back office may have taken only
    // some of it. The result is the number of ids given, not a count of changed rows.
    QCoro::Task<qint64> markUploaded(const logupload::LogBatch&, QStringList ids) override
    {
        data::PrintJobRepository repo(helper_);
        const DbStatus marked = co_await repo.markSynced(ids, Clock::instance().now());
        if (!marked)
            throw std::runtime_error(marked.error().message.toStdString());
        co_return ids.size();
    }

    bool busy() const override { return printWorkerBusy && printWorkerBusy(); }

    // Public so that the service can hand out a reference to it. While it is unset, busy() answers
    // false.
    std::function<bool()> printWorkerBusy;

private:
    DatabaseHelper& helper_;
};

}  // namespace

Json printLogEntryJson(const DbRow& row)
{
    auto v = [&row](const char* column) { return cell(row.value(QLatin1String(column))); };
    Json j = Json::object();
    j["jobId"] = v("JobId");
    j["parentJobId"] = v("ParentJobId");
    j["restaurantId"] = v("RestaurantId");
    j["storeId"] = v("StoreId");
    j["orderId"] = v("OrderId");
    j["backendOrderId"] = v("BackendOrderId");
    j["kotId"] = v("KOTId");
    j["tableId"] = v("TableId");
    j["tokenNo"] = v("TokenNo");
    j["posId"] = v("PosId");
    j["deviceId"] = v("DeviceId");
    j["deviceName"] = v("DeviceName");
    j["appVersion"] = v("AppVersion");
    j["printerId"] = v("PrinterId");
    j["printerName"] = v("PrinterName");
    j["printerIp"] = v("PrinterIP");
    j["printerPort"] = v("PrinterPort");
    j["printerType"] = v("PrinterType");
    const QString printType = row.value(QStringLiteral("PrintType")).toString();
    // A payment receipt is stored as an ordinary bill job, and only its encoder name tells the two
    // apart. The name must stay equal to the one enqueuePaymentReceipt sets, or receipts would go
    // up as plain bills.
    const bool receipt = printType == QLatin1String("BOT") &&
                         row.value(QStringLiteral("EncoderName")).toString() == QLatin1String("partial_payment_receipt");
    j["printType"] = receipt ? Json("Payment Receipt") : v("PrintType");
    // The ticket's bytes stay on the till: a kitchen ticket or bill prints the customer's name,
    // phone and address, which no log upload carries. Its size goes up instead.
    j["payloadBase64"] = nullptr;
    j["payloadSize"] = v("PayloadSize");
    j["copies"] = v("Copies");
    j["copiesPrinted"] = v("CopiesPrinted");
    j["itemIds"] = v("ItemIds");
    // The column holds a JSON array as text. Each element goes up as one string, so an array of
    // three lines gives three strings; a value that cannot be read, or is not an array, goes up as
    // null.
    Json lines = nullptr;
    const JsonReadResult read = readBoundedJson(row.value(QStringLiteral("PrintedLines")).toString().toUtf8());
    if (read && read->is_array()) {
        lines = Json::array();
        for (const Json& l : *read)
            lines.push_back(records::jsonText(l).toStdString());
    }
    j["printedLines"] = lines;
    j["posOrderId"] = v("PosOrderId");
    j["status"] = v("Status");
    j["createdAtTimeStamp"] = v("CreatedAt");
    j["processingAtTimeStamp"] = v("ProcessingAt");
    j["printedAtTimeStamp"] = v("PrintedAt");
    j["completedAtTimeStamp"] = v("CompletedAt");
    j["updatedAtTimeStamp"] = v("UpdatedAt");
    j["connectionTimeMs"] = v("ConnectionTimeMs");
    j["sendTimeMs"] = v("SendTimeMs");
    j["totalDurationMs"] = v("TotalDurationMs");
    const DbValue connected = row.value(QStringLiteral("SocketConnected"));
    // NULL stays null, so a job with no recorded connection result is not told as a failed
    // connection. Otherwise 1 is true and other numbers are false.
    j["socketConnected"] = connected.isNull() ? Json(nullptr) : Json(connected.toInt() == 1);
    j["bytesSent"] = v("BytesSent");
    j["errorCode"] = v("ErrorCode");
    j["errorMessage"] = v("ErrorMessage");
    j["failureReason"] = v("FailureReason");
    j["remarks"] = v("Remarks");
    j["createdBy"] = v("CreatedBy");
    j["employeeName"] = v("EmployeeName");
    j["actionType"] = v("ActionType");
    return j;
}

logupload::LogUploadMember PrintLogSyncService::member()
{
    logupload::LogUploadMember m;
    m.tag = QStringLiteral("[LOGSYNC]");
    m.errorTag = QStringLiteral("PrintLogSync");
    m.endpoint = &AppUrl::syncPrintLogs;
    m.acknowledgement = {"acceptedJobIds", "jobId"};
    m.logName = QStringLiteral("print-log");
    m.idName = QStringLiteral("job");
    // At 50 rows a batch, a pass carries at most 5 × 50 = 250 rows and a flush at most 200 × 50 =
    // 10,000.
    m.batchesPerPass = kMaxBatchesPerCycle;
    m.batchesPerFlush = kMaxBatchesPerFlush;
    m.flushNeedsOnline = true;
    m.batchSize = 50;
    // The purge itself works from kRetentionMs, so the two values must change together.
    m.retentionHours = 48;
    m.typeStem = QStringLiteral("SyncCycle");
    m.marksSynced = true;
    m.namesAcknowledgedIds = true;
    m.busyStopText = QStringLiteral("print worker became busy — stopping after %1");
    return m;
}

PrintLogSyncService::PrintLogSyncService(DatabaseHelper& helper)
    : LogUploadService(member(), std::make_unique<PrintLogSource>(helper))
{
}

std::function<bool()>& PrintLogSyncService::printWorkerBusy()
{
    // The cast has no run-time check. It holds because the constructor above gives the base class
    // a PrintLogSource; a different source there would make this undefined behaviour.
    return static_cast<PrintLogSource&>(source()).printWorkerBusy;
}

PrintLogSyncWorker::PrintLogSyncWorker(DatabaseHelper& helper, logupload::SyncReach reach)
    : LogUploadWorker(std::make_unique<PrintLogSyncService>(helper), logupload::LogUploadTiming{}, std::move(reach))
{
}

QCoro::Task<logupload::LogUploadResult> PrintLogSyncWorker::flushBeforeLogout(PrintLogSyncWorker* running)
{
    logupload::LogUploadResult r;
    DatabaseHelper* helper = &DatabaseHelper::instance();
    if (running) {
        r = co_await running->service().flushAll();
    } else {
        // This service's source has no busy callback, so its flush does not hold back for the
        // print queue.
        PrintLogSyncService service;
        r = co_await service.flushAll();
    }
    using logupload::LogUploadOutcome;
    if (r.outcome == LogUploadOutcome::uploaded || r.outcome == LogUploadOutcome::idle) {
        qDebug().noquote() << "[LOGSYNC] flush before logout: " + r.toString(QStringLiteral("SyncCycle"));
        co_return r;
    }
    data::PrintJobRepository repo(*helper);
    auto counting = repo.pendingSyncCount();
    const auto pending = co_await std::move(counting);
    // A failed count reads as 0. It appears in the log text only; the returned result stays as the
    // flush gave it.
    const qint64 left = pending ? *pending : 0;
    if (r.outcome == LogUploadOutcome::offline)
        qDebug().noquote() << QStringLiteral("[LOGSYNC] flush skipped — offline. %1 log(s) stay PENDING").arg(left);
    else
        qDebug().noquote() << QStringLiteral("[LOGSYNC] flush stopped after %1 batch(es): %2 uploaded, %3 still PENDING (%4)")
                                  .arg(r.batches)
                                  .arg(r.uploaded)
                                  .arg(left)
                                  .arg(r.message.value_or(QString()));
    co_return r;
}

}  // namespace tabrune::kitchen
