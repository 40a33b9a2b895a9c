#pragma once
// The only reader and writer of "PrintJobs", the till's persistent print queue.
//
// The queue's rules live here: a job is claimed by exactly one caller (the select and the update
// of a claim are one job on the database worker, and the update is conditioned on the job still
// being queued), at most one job per printer key is in flight, an outcome is written only while
// the job is still claimed, a job left in flight by a crash is closed as failed, and a kitchen
// ticket already queued or printed for a printer is not queued again.
//
// A row that cannot be read as a job (an unknown type text, a damaged list) never stops the
// queue: the claim closes it as FAILED with the reason in its error message and goes on to the
// next job; list reads leave it out.

#include "core/database/database_helper.h"
#include "data/repositories/kitchen_ticket_repository.h"
#include "domain/entities/print/print_history.h"
#include "domain/entities/print/print_job.h"

#include <QDateTime>
#include <QSet>

#include <optional>
#include <vector>

namespace tabrune::data {

// One page of the printer history: at most 20 finished jobs, newest first.
struct PrintHistoryPage {
    std::vector<records::print::PrintJobSummary> rows;
    bool hasMore = false;
    // The cursor of the next page (the last row read), when `hasMore`.
    std::optional<records::print::PrintHistoryCursor> next;
};

// Optional details of a failed send; a field left empty clears the stored timing, and
// `bytesSent` and `remarks` left empty keep their stored values.
struct PrintFailureDetails {
    std::optional<qint64> connectionTimeMs;
    std::optional<qint64> sendTimeMs;
    std::optional<qint64> totalDurationMs;
    std::optional<bool> socketConnected;
    std::optional<qint64> bytesSent;
    std::optional<QString> remarks;
};

class PrintJobRepository {
public:
    static constexpr int kHistoryPageSize = 20;
    static constexpr int kUploadBatchSize = 50;
    // The error code of a job closed because its row could not be read.
    static inline const QString kUnreadableJobCode = QStringLiteral("E_UNREADABLE_JOB");

    explicit PrintJobRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Stores every job or none (one transaction).
    // Stores the jobs in one write; the kitchen lines `printedLineIds` are marked printed in the
    // same write, so a line counts as sent to the kitchen exactly when its ticket job exists.
    QCoro::Task<DbStatus> enqueueAll(std::vector<records::print::PrintJob> jobs, QStringList printedLineIds = {});
    // The same for kitchen tickets made from the lines `seen` of `orderId`: stored only while
    // each is still as seen and unprinted; false (nothing stored) when one changed meanwhile.
    QCoro::Task<DbResult<bool>> enqueueWhileLinesAsSeen(std::vector<records::print::PrintJob> jobs,
                                                        QStringList printedLineIds, QString orderId,
                                                        std::vector<KitchenLineSeen> seen);

    // Claims the oldest queued job whose printer key has nothing in flight (limited to
    // `printerKey` when given) and marks it PROCESSING; none when there is no such job.
    QCoro::Task<DbResult<std::optional<records::print::PrintJob>>> claim(QDateTime now,
                                                                          std::optional<QString> printerKey = {});

    // Outcomes, written only while the job is PROCESSING; the number of rows changed (0 or 1).
    QCoro::Task<DbResult<qint64>> markPrinted(QString jobId, QDateTime now, qint64 bytesSent, qint64 connectionTimeMs,
                                              qint64 sendTimeMs, qint64 totalDurationMs);
    QCoro::Task<DbResult<qint64>> markFailed(QString jobId, QDateTime now, QString errorCode,
                                             std::optional<QString> errorMessage,
                                             records::print::FailureReason reason, PrintFailureDetails details = {});
    QCoro::Task<DbResult<qint64>> markCopyPrinted(QString jobId, qint64 copiesPrinted, QDateTime now);
    // Records that a send is still progressing (UpdatedAt), only while PROCESSING.
    QCoro::Task<DbResult<qint64>> touchProcessing(QString jobId, QDateTime now);
    // Closes every job PROCESSING whose last update (a claim, a copy written, a send's progress)
    // lies before `cutoff` as failed ("E_STALE"); the count. A slow printer that keeps taking
    // bytes is not closed mid-send.
    QCoro::Task<DbResult<qint64>> failStaleProcessing(QDateTime cutoff, QDateTime now);

    // True when this kitchen ticket is queued, in flight or printed for this printer.
    QCoro::Task<DbResult<bool>> hasActiveKotJob(QString kotId, QString orderId, QString printerId);
    QCoro::Task<DbResult<std::vector<records::print::PrintJobSummary>>> byOrder(QString orderId);
    QCoro::Task<DbResult<std::optional<records::print::PrintJob>>> findById(QString jobId);

    QCoro::Task<DbResult<PrintHistoryPage>> historyPage(records::print::PrintHistoryFilter filter,
                                                        bool showInvoiceNumber,
                                                        std::optional<records::print::PrintHistoryCursor> after = {});
    QCoro::Task<DbResult<std::vector<records::print::HistoryPrinter>>> historyPrinters();

    // Print-log upload bookkeeping: only finished jobs are ever uploaded.
    QCoro::Task<DbResult<qint64>> pendingSyncCount();
    QCoro::Task<DbResult<DbRows>> pendingSyncRows();
    QCoro::Task<DbStatus> markSynced(QStringList jobIds, QDateTime now);
    QCoro::Task<DbResult<qint64>> unsyncedBacklogBefore(QDateTime cutoff);
    QCoro::Task<DbResult<qint64>> purgeSyncedBefore(QDateTime cutoff);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
