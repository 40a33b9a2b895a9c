#pragma once
// One job of the persistent print queue: the ESC/POS bytes of one ticket for one printer,
// with the order it belongs to, a snapshot of the printer target, copies, state, timings,
// failure details and the upload state of its print log. One row of "PrintJobs".

#include "core/database/db_value.h"
#include "domain/entities/print/print_enums.h"

#include <QByteArray>

namespace tabrune::records::print {

// The durable key of one printed kitchen-ticket line: {"u": item uuid, "p": punch time}.
struct KotItemKey {
    QString itemUuid;
    qint64 punchAt = 0;

    // "u" must be text, "p" a number (cut to a whole number); anything else throws.
    static KotItemKey fromJson(const Json& json);
    Json toJson() const;
    // "KotItemKey(<uuid> @ <punchAt>)"
    QString toString() const;
    size_t hash() const;
    friend bool operator==(const KotItemKey& a, const KotItemKey& b)
    {
        return a.itemUuid == b.itemUuid && a.punchAt == b.punchAt;
    }
    friend size_t qHash(const KotItemKey& k, size_t seed = 0) { return k.hash() ^ seed; }
};

// Longest "ErrorMessage" and "Remarks" a row may hold.
inline constexpr int kPrintJobTextLimit = 512;
// `text` cut to at most `limit` characters (never splitting a surrogate pair).
Text cutText(const Text& text, int limit = kPrintJobTextLimit);

struct PrintJob {
    QString jobId;
    Text parentJobId;
    Text restaurantId;
    Text storeId;
    Text orderId;
    Text posOrderId;
    Text kotId;
    Text tableId;
    Text tokenNo;
    Text posId;
    Text deviceId;
    Text deviceName;
    Text appVersion;
    Text printerId;
    Text printerName;
    Text printerIp;
    qint64 printerPort = 9100;
    PrinterType printerType = PrinterType::unknown;
    PrintType printType = PrintType::kot;
    Text encoderName;
    std::optional<QByteArray> payload;
    qint64 copies = 1;
    qint64 copiesPrinted = 0;
    std::optional<List<QString>> itemIds;
    std::optional<List<KotItemKey>> itemKeys;
    std::optional<List<QString>> printedLines;
    PrintJobStatus status = PrintJobStatus::queued;
    MicroDateTime createdAt;
    OptionalDateTime processingAt;
    OptionalDateTime printedAt;
    OptionalDateTime completedAt;
    MicroDateTime updatedAt;
    Whole connectionTimeMs;
    Whole sendTimeMs;
    Whole totalDurationMs;
    Flag socketConnected;
    Whole bytesSent;
    Text errorCode;
    Text errorMessage;
    std::optional<FailureReason> failureReason;
    SyncStatus syncStatus = SyncStatus::pending;
    OptionalDateTime syncedAt;
    Text remarks;
    Text createdBy;
    Text employeeName;
    std::optional<PrintAction> actionType;
    Text backendOrderId;

    // What the queue knows when it builds a job.
    struct NewJob {
        std::optional<PrintAction> action = PrintAction::cartPlaceOrder;  // none: asked for by no action
        QString appVersion;
        QString createdBy;
        QString employeeName;
        QString deviceId;
        QString deviceName;
        QString encoderName;
        QString jobId;
        MicroDateTime now;
        Text orderId;
        std::optional<QByteArray> payload;
        QString posId;
        Text posOrderId;
        PrintType printType = PrintType::kot;
        std::optional<List<QString>> printedLines;
        Text printerId;
        Text printerIp;
        Text printerName;
        qint64 printerPort = 9100;
        PrinterType printerType = PrinterType::unknown;
        Text remarks;
        Text restaurantId;
        PrintJobStatus status = PrintJobStatus::queued;
        // optional
        Text backendOrderId;
        qint64 copies = 1;
        Text errorCode;
        std::optional<FailureReason> failureReason;
        std::optional<List<QString>> itemIds;
        std::optional<List<KotItemKey>> itemKeys;
        Text kotId;
        Text parentJobId;
        Text storeId;
        Text tableId;
        Text tokenNo;
        Text errorMessage;  // used by encodeFailure
    };

    // A new job: copies printed 0, sync pending, created and updated at `now`, completed at
    // `now` when the status is final (printed, failed, skipped, cancelled). Remarks are cut
    // to 512 characters.
    static PrintJob create(const NewJob& job);
    // A ticket whose encoder failed before producing bytes: FAILED, ENCODE_FAILED,
    // "E_ENCODE_FAILED", the message cut to 512 characters, port 9100, one copy, no payload,
    // no store id and no remarks.
    static PrintJob encodeFailure(const NewJob& job);

    // The 48-column "PrintJobs" row ("JobId" first, "BackendOrderId" last, "PayloadSize"
    // after "Payload"); every column present, none as null.
    DbRow toMap() const;
    // Reads a "PrintJobs" row with type checks; an unknown enum text throws
    // RecordArgumentError, a cell of the wrong kind RecordTypeError.
    static PrintJob fromMap(const DbRow& row);

    QString toString() const;
    size_t hash() const;
    friend bool operator==(const PrintJob& a, const PrintJob& b);
    friend size_t qHash(const PrintJob& j, size_t seed = 0) { return j.hash() ^ seed; }
};

// One job as the printer log screens list it (no payload).
struct PrintJobSummary {
    QString jobId;
    Text parentJobId;
    Text posOrderId;
    Text kotId;
    Text printerId;
    Text printerName;
    Text printerIp;
    PrintType printType = PrintType::kot;
    Text deviceName;
    Whole payloadSize;
    PrintJobStatus status = PrintJobStatus::queued;
    MicroDateTime createdAt;
    OptionalDateTime processingAt;
    OptionalDateTime printedAt;
    OptionalDateTime completedAt;
    Text encoderName;
    Whole connectionTimeMs;
    Whole sendTimeMs;
    Whole totalDurationMs;
    Flag socketConnected;
    Whole bytesSent;
    Text errorCode;
    Text errorMessage;
    std::optional<FailureReason> failureReason;
    SyncStatus syncStatus = SyncStatus::pending;
    Text remarks;
    Text employeeName;
    std::optional<PrintAction> actionType;
    Text backendOrderId;

    // Reads a history row; refuses every row that PrintJob::fromMap would refuse on the
    // columns it selects.
    static PrintJobSummary fromMap(const DbRow& row);
    friend bool operator==(const PrintJobSummary&, const PrintJobSummary&) = default;
};

}  // namespace tabrune::records::print
