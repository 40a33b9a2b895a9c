#include "data/repositories/print_job_repository.h"

#include "data/repositories/db_jobs.h"
#include "data/repositories/like_pattern.h"
#include "domain/entities/record/record.h"

namespace tabrune::data {

using namespace records::print;

namespace {

// The printer a job goes to: its address without surrounding blanks, or its printer id.
const QString kPrinterKey = QStringLiteral("COALESCE(NULLIF(TRIM(PrinterIP), ''), PrinterId)");

// The columns list views read: never the payload bytes.
const QString kSummaryColumns = QStringLiteral(
    "JobId, ParentJobId, OrderId, PosOrderId, KOTId, PrinterId, PrinterName, PrinterIP, PrinterType, "
    "DeviceName, PrintType, EncoderName, PayloadSize, Copies, CopiesPrinted, Status, CreatedAt, "
    "ProcessingAt, PrintedAt, CompletedAt, UpdatedAt, ConnectionTimeMs, SendTimeMs, TotalDurationMs, "
    "SocketConnected, BytesSent, ErrorCode, ErrorMessage, FailureReason, SyncStatus, Remarks, "
    "EmployeeName, ActionType");

// Every column but ItemKeys, in the table's order: what the print-log upload sends.
const QString kUploadColumns = QStringLiteral(
    "JobId, ParentJobId, RestaurantId, StoreId, OrderId, PosOrderId, KOTId, TableId, TokenNo, PosId, "
    "DeviceId, DeviceName, AppVersion, PrinterId, PrinterName, PrinterIP, PrinterPort, PrinterType, "
    "PrintType, EncoderName, Payload, PayloadSize, Copies, CopiesPrinted, ItemIds, PrintedLines, Status, "
    "CreatedAt, ProcessingAt, PrintedAt, CompletedAt, UpdatedAt, ConnectionTimeMs, SendTimeMs, "
    "TotalDurationMs, SocketConnected, BytesSent, ErrorCode, ErrorMessage, FailureReason, SyncStatus, "
    "SyncedAt, Remarks, CreatedBy, EmployeeName, ActionType, BackendOrderId");

// A job the claim could not read is given up after this many in one claim, so a table full of
// damaged rows cannot hold the worker; the next claim goes on with the rest.
constexpr int kUnreadableRowsPerClaim = 32;

qint64 ms(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

DbValue cut(const std::optional<QString>& text)
{
    const records::Text cutOne = cutText(text, kPrintJobTextLimit);
    return cutOne ? DbValue(*cutOne) : DbValue();
}

DbValue wire(FailureReason reason) { return DbValue(records::wireText(reason)); }

// The condition of one status group of the history filter.
void appendStatus(HistoryStatusGroup group, QStringList& where, DbArgs& args)
{
    switch (group) {
    case HistoryStatusGroup::all:
        return;
    case HistoryStatusGroup::success:
        where << QStringLiteral("Status = ?");
        args.emplace_back(QStringLiteral("PRINTED"));
        return;
    case HistoryStatusGroup::failed:
        where << QStringLiteral("Status = ?");
        args.emplace_back(QStringLiteral("FAILED"));
        return;
    case HistoryStatusGroup::other:
        where << QStringLiteral("Status IN (?, ?)");
        args.emplace_back(QStringLiteral("SKIPPED"));
        args.emplace_back(QStringLiteral("CANCELLED"));
        return;
    }
}

// The encoders of bill-type tickets that have a history kind of their own.
const QStringList kSpecialBillEncoders = {
    QStringLiteral("printHistoryBillFunction"), QStringLiteral("signature_transaction_receipt"),
    QStringLiteral("eftpos_receipt"),           QStringLiteral("account_payment_receipt"),
    QStringLiteral("account_summary"),          QStringLiteral("all_accounts_summary"),
    QStringLiteral("partial_payment_receipt"),
};

void appendKind(HistoryPrintKind kind, QStringList& where, DbArgs& args)
{
    auto billWith = [&](std::initializer_list<const char*> encoders) {
        QStringList marks;
        args.emplace_back(QStringLiteral("BOT"));
        for (const char* encoder : encoders) {
            marks << QStringLiteral("?");
            args.emplace_back(QString::fromUtf8(encoder));
        }
        where << QStringLiteral("(PrintType = ? AND EncoderName IN (%1))").arg(marks.join(QStringLiteral(", ")));
    };
    switch (kind) {
    case HistoryPrintKind::kot:
        where << QStringLiteral("PrintType = ?");
        args.emplace_back(QStringLiteral("KOT"));
        return;
    case HistoryPrintKind::bot: {
        QStringList marks;
        args.emplace_back(QStringLiteral("BOT"));
        for (const QString& encoder : kSpecialBillEncoders) {
            marks << QStringLiteral("?");
            args.emplace_back(encoder);
        }
        where << QStringLiteral("(PrintType = ? AND (EncoderName IS NULL OR EncoderName NOT IN (%1)))")
                     .arg(marks.join(QStringLiteral(", ")));
        return;
    }
    case HistoryPrintKind::historyBot:
        return billWith({"printHistoryBillFunction"});
    case HistoryPrintKind::signatureSlip:
        return billWith({"signature_transaction_receipt", "eftpos_receipt"});
    case HistoryPrintKind::accountSettlement:
        return billWith({"account_payment_receipt"});
    case HistoryPrintKind::accountStatement:
        return billWith({"account_summary"});
    case HistoryPrintKind::accountsSummary:
        return billWith({"all_accounts_summary"});
    case HistoryPrintKind::paymentReceipt:
        return billWith({"partial_payment_receipt"});
    case HistoryPrintKind::cashUp:
        where << QStringLiteral("PrintType = ?");
        args.emplace_back(QStringLiteral("CASHUP"));
        return;
    case HistoryPrintKind::drawer:
        where << QStringLiteral("PrintType = ?");
        args.emplace_back(QStringLiteral("DRAWER"));
        return;
    }
}

// Reads summary rows, leaving out the ones that cannot be read.
std::vector<PrintJobSummary> summaries(const DbRows& rows)
{
    std::vector<PrintJobSummary> out;
    out.reserve(rows.size());
    for (const DbRow& row : rows) {
        try {
            out.push_back(PrintJobSummary::fromMap(row));
        } catch (const records::RecordReadError&) {
            // A damaged row stays in the table for the upload to carry; the views skip it.
        }
    }
    return out;
}

// Closes a job whose row cannot be read: FAILED, with what was wrong in its error message.
DbResult<qint64> closeUnreadable(SqliteConnection& c, const QString& jobId, const QString& why, qint64 now)
{
    return c.execute(QStringLiteral("UPDATE PrintJobs SET Status = 'FAILED', CompletedAt = ?, UpdatedAt = ?, "
                                    "FailureReason = 'ENCODE_FAILED', ErrorCode = ?, ErrorMessage = ? "
                                    "WHERE JobId = ? AND Status = 'QUEUED'"),
                     {now, now, PrintJobRepository::kUnreadableJobCode,
                      cut(QStringLiteral("The print job could not be read: ") + why), jobId});
}

}  // namespace

PrintJobRepository& PrintJobRepository::instance()
{
    static PrintJobRepository repository(DatabaseHelper::instance());
    return repository;
}

QCoro::Task<DbStatus> PrintJobRepository::enqueueAll(std::vector<PrintJob> jobs)
{
    if (jobs.empty())
        co_return DbStatus::success();
    std::vector<DbRow> rows;
    rows.reserve(jobs.size());
    for (const PrintJob& job : jobs)
        rows.push_back(job.toMap());
    auto job = [rows = std::move(rows)](SqliteConnection& c) -> DbStatus {
        for (const DbRow& row : rows)
            if (auto done = c.insert(QStringLiteral("PrintJobs"), row); !done)
                return done.error();
        return DbStatus::success();
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<PrintJob>>> PrintJobRepository::claim(QDateTime now,
                                                                         std::optional<QString> printerKey)
{
    const qint64 at = ms(now);
    const QDateTime claimedAt = QDateTime::fromMSecsSinceEpoch(at);
    // Built before the await: GCC 12 releases the captures of a lambda made inside an awaited
    // expression twice (the printer key's text was freed under a later claim).
    auto job = [at, claimedAt, printerKey](SqliteConnection& c) -> DbResult<std::optional<PrintJob>> {
            QString sql = QStringLiteral("SELECT * FROM PrintJobs WHERE Status = ?");
            DbArgs args{QStringLiteral("QUEUED")};
            if (printerKey) {
                sql += QStringLiteral(" AND %1 = ?").arg(kPrinterKey);
                args.emplace_back(*printerKey);
            }
            sql += QStringLiteral(" AND %1 NOT IN (SELECT %1 FROM PrintJobs WHERE Status = ? AND %1 IS NOT NULL)"
                                  " ORDER BY CreatedAt ASC, rowid ASC LIMIT 1")
                       .arg(kPrinterKey);
            args.emplace_back(QStringLiteral("PROCESSING"));

            for (int attempt = 0; attempt < kUnreadableRowsPerClaim; ++attempt) {
                auto rows = c.query(sql, args);
                if (!rows)
                    return rows.error();
                if (rows->empty())
                    return std::optional<PrintJob>();
                const DbRow& row = rows->front();
                const QString jobId = row.value(QStringLiteral("JobId")).toString();
                PrintJob job;
                try {
                    job = PrintJob::fromMap(row);
                } catch (const records::RecordReadError& error) {
                    if (auto closed = closeUnreadable(c, jobId, QString::fromUtf8(error.what()), at); !closed)
                        return closed.error();
                    continue;
                }
                auto taken = c.execute(QStringLiteral("UPDATE PrintJobs SET Status = 'PROCESSING', "
                                                      "ProcessingAt = ?, UpdatedAt = ? "
                                                      "WHERE JobId = ? AND Status = 'QUEUED'"),
                                       {at, at, jobId});
                if (!taken)
                    return taken.error();
                if (*taken == 0)
                    return std::optional<PrintJob>();
                job.status = PrintJobStatus::processing;
                job.processingAt = records::MicroDateTime::fromQDateTime(claimedAt);
                job.updatedAt = records::MicroDateTime::fromQDateTime(claimedAt);
                return std::optional<PrintJob>(std::move(job));
            }
            return std::optional<PrintJob>();
        };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PrintJobRepository::markPrinted(QString jobId, QDateTime now, qint64 bytesSent,
                                                              qint64 connectionTimeMs, qint64 sendTimeMs,
                                                              qint64 totalDurationMs)
{
    const qint64 at = ms(now);
    DbArgs args{at, at, at, connectionTimeMs, sendTimeMs, totalDurationMs, bytesSent, jobId};
    auto job = [args = std::move(args)](SqliteConnection& c) {
        return c.execute(QStringLiteral("UPDATE PrintJobs SET Status = 'PRINTED', PrintedAt = ?, CompletedAt = ?, "
                                        "UpdatedAt = ?, CopiesPrinted = Copies, ConnectionTimeMs = ?, "
                                        "SendTimeMs = ?, TotalDurationMs = ?, SocketConnected = 1, BytesSent = ? "
                                        "WHERE JobId = ? AND Status = 'PROCESSING'"),
                         args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PrintJobRepository::markFailed(QString jobId, QDateTime now, QString errorCode,
                                                             std::optional<QString> errorMessage,
                                                             FailureReason reason, PrintFailureDetails details)
{
    const qint64 at = ms(now);
    QString sets = QStringLiteral(
        "Status = 'FAILED', CompletedAt = ?, UpdatedAt = ?, FailureReason = ?, ErrorCode = ?, ErrorMessage = ?, "
        "ConnectionTimeMs = ?, SendTimeMs = ?, TotalDurationMs = ?, SocketConnected = ?");
    DbArgs args{at,
                at,
                wire(reason),
                errorCode,
                cut(errorMessage),
                DbValue(details.connectionTimeMs),
                DbValue(details.sendTimeMs),
                DbValue(details.totalDurationMs),
                DbValue(details.socketConnected)};
    if (details.bytesSent) {
        sets += QStringLiteral(", BytesSent = ?");
        args.emplace_back(*details.bytesSent);
    }
    if (details.remarks) {
        sets += QStringLiteral(", Remarks = ?");
        args.push_back(cut(details.remarks));
    }
    args.emplace_back(jobId);
    const QString sql = QStringLiteral("UPDATE PrintJobs SET %1 WHERE JobId = ? AND Status = 'PROCESSING'").arg(sets);
    auto job = [sql, args = std::move(args)](SqliteConnection& c) {
        return c.execute(sql, args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PrintJobRepository::markCopyPrinted(QString jobId, qint64 copiesPrinted, QDateTime now)
{
    DbArgs args{copiesPrinted, ms(now), jobId};
    auto job = [args = std::move(args)](SqliteConnection& c) {
        return c.execute(QStringLiteral("UPDATE PrintJobs SET CopiesPrinted = ?, UpdatedAt = ? "
                                        "WHERE JobId = ? AND Status = 'PROCESSING'"),
                         args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PrintJobRepository::touchProcessing(QString jobId, QDateTime now)
{
    DbArgs args{ms(now), jobId};
    auto job = [args = std::move(args)](SqliteConnection& c) {
        return c.execute(QStringLiteral("UPDATE PrintJobs SET UpdatedAt = ? WHERE JobId = ? AND Status = 'PROCESSING'"),
                         args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PrintJobRepository::failStaleProcessing(QDateTime cutoff, QDateTime now)
{
    DbArgs args{ms(now), ms(now), QStringLiteral("abandoned mid-send (app killed or crashed); outcome unknown"),
                ms(cutoff)};
    auto job = [args = std::move(args)](SqliteConnection& c) {
        return c.execute(QStringLiteral("UPDATE PrintJobs SET Status = 'FAILED', CompletedAt = ?, UpdatedAt = ?, "
                                        "FailureReason = 'SOCKET_ERROR', ErrorCode = 'E_STALE', ErrorMessage = ? "
                                        "WHERE Status = 'PROCESSING' AND COALESCE(UpdatedAt, ProcessingAt) < ?"),
                         args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<bool>> PrintJobRepository::hasActiveKotJob(QString kotId, QString orderId, QString printerId)
{
    DbArgs args{QStringLiteral("KOT"), orderId, kotId, printerId};
    auto job = [args = std::move(args)](SqliteConnection& c) -> DbResult<bool> {
        auto rows = c.query(QStringLiteral("SELECT 1 FROM PrintJobs WHERE PrintType = ? AND OrderId = ? AND KOTId = ? "
                                           "AND PrinterId = ? AND Status IN ('QUEUED', 'PROCESSING', 'PRINTED') "
                                           "LIMIT 1"),
                            args);
        if (!rows)
            return rows.error();
        return !rows->empty();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<PrintJobSummary>>> PrintJobRepository::byOrder(QString orderId)
{
    const QString sql = QStringLiteral("SELECT %1, BackendOrderId FROM PrintJobs WHERE OrderId = ? "
                                       "ORDER BY CreatedAt ASC, rowid ASC")
                            .arg(kSummaryColumns);
    auto job = [sql, orderId](SqliteConnection& c) -> DbResult<std::vector<PrintJobSummary>> {
        auto rows = c.query(sql, {orderId});
        if (!rows)
            return rows.error();
        return summaries(*rows);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<PrintJob>>> PrintJobRepository::findById(QString jobId)
{
    auto job = [jobId](SqliteConnection& c) -> DbResult<std::optional<PrintJob>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM PrintJobs WHERE JobId = ? LIMIT 1"), {jobId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<PrintJob>();
        try {
            return std::optional<PrintJob>(PrintJob::fromMap(rows->front()));
        } catch (const records::RecordReadError& error) {
            return DbError{1, QStringLiteral("The print job %1 could not be read: %2")
                                  .arg(jobId, QString::fromUtf8(error.what()))};
        }
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<PrintHistoryPage>> PrintJobRepository::historyPage(PrintHistoryFilter filter,
                                                                        bool showInvoiceNumber,
                                                                        std::optional<PrintHistoryCursor> after)
{
    QStringList where{QStringLiteral("CompletedAt IS NOT NULL")};
    DbArgs args{showInvoiceNumber ? 1 : 0};
    appendStatus(filter.statusGroup, where, args);
    if (filter.printKind)
        appendKind(*filter.printKind, where, args);
    if (filter.printerId) {
        where << QStringLiteral("PrinterId = ?");
        args.emplace_back(*filter.printerId);
    }
    if (filter.search && !filter.search->isEmpty()) {
        const QString pattern = containsPattern(*filter.search);
        where << QStringLiteral(
            "(PosOrderId LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM OrderTable o WHERE o.orderId = PrintJobs.OrderId "
            "AND (o.orderId1 LIKE ? ESCAPE '\\' OR o.fyInvoiceNumber LIKE ? ESCAPE '\\')))");
        args.emplace_back(pattern);
        args.emplace_back(pattern);
        args.emplace_back(pattern);
    }
    if (filter.from) {
        where << QStringLiteral("CompletedAt >= ?");
        args.emplace_back(*filter.from);
    }
    if (filter.to) {
        where << QStringLiteral("CompletedAt < ?");
        args.emplace_back(*filter.to);
    }
    if (after) {
        where << QStringLiteral("(CompletedAt < ? OR (CompletedAt = ? AND JobId < ?))");
        args.emplace_back(after->completedAt);
        args.emplace_back(after->completedAt);
        args.emplace_back(after->jobId);
    }
    args.emplace_back(kHistoryPageSize + 1);
    const QString sql = QStringLiteral(
        "SELECT %1, (SELECT CASE WHEN ? = 1 AND COALESCE(o.fyInvoiceNumber, '') <> '' THEN o.fyInvoiceNumber "
        "WHEN COALESCE(o.orderId1, '') <> '' THEN o.orderId1 END FROM OrderTable o "
        "WHERE o.orderId = PrintJobs.OrderId LIMIT 1) AS BackendOrderId "
        "FROM PrintJobs WHERE %2 ORDER BY CompletedAt DESC, JobId DESC LIMIT ?")
                            .arg(kSummaryColumns, where.join(QStringLiteral(" AND ")));
    auto job = [sql, args = std::move(args)](SqliteConnection& c) -> DbResult<PrintHistoryPage> {
        auto rows = c.query(sql, args);
        if (!rows)
            return rows.error();
        PrintHistoryPage page;
        page.hasMore = static_cast<int>(rows->size()) > kHistoryPageSize;
        if (page.hasMore)
            rows->resize(kHistoryPageSize);
        page.rows = summaries(*rows);
        if (page.hasMore && !rows->empty()) {
            // From the last row read, so a damaged row at the end of a page is not read again.
            const DbRow& last = rows->back();
            page.next = PrintHistoryCursor{last.value(QStringLiteral("CompletedAt")).toInt(),
                                           last.value(QStringLiteral("JobId")).toString()};
        }
        return page;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<HistoryPrinter>>> PrintJobRepository::historyPrinters()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<HistoryPrinter>> {
        auto rows = c.query(QStringLiteral("SELECT PrinterId AS pid, PrinterName AS pname, MAX(CreatedAt) AS latest "
                                           "FROM PrintJobs WHERE PrinterId IS NOT NULL GROUP BY PrinterId "
                                           "ORDER BY pname COLLATE NOCASE"));
        if (!rows)
            return rows.error();
        std::vector<HistoryPrinter> out;
        for (const DbRow& row : *rows) {
            try {
                out.push_back(HistoryPrinter::fromMap(row));
            } catch (const records::RecordReadError&) {
            }
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PrintJobRepository::pendingSyncCount()
{
    auto job = [](SqliteConnection& c) -> DbResult<qint64> {
        auto n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM PrintJobs WHERE SyncStatus = 'PENDING' "
                                         "AND CompletedAt IS NOT NULL"));
        if (!n)
            return n.error();
        return n->toInt(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> PrintJobRepository::pendingSyncRows()
{
    const QString sql = QStringLiteral("SELECT %1 FROM PrintJobs WHERE SyncStatus = 'PENDING' AND CompletedAt IS NOT NULL "
                                       "ORDER BY CompletedAt ASC LIMIT %2")
                            .arg(kUploadColumns)
                            .arg(kUploadBatchSize);
    auto job = [sql](SqliteConnection& c) { return c.query(sql); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> PrintJobRepository::markSynced(QStringList jobIds, QDateTime now)
{
    if (jobIds.isEmpty())
        co_return DbStatus::success();
    DbArgs args{ms(now), ms(now)};
    QStringList marks;
    for (const QString& id : jobIds) {
        marks << QStringLiteral("?");
        args.emplace_back(id);
    }
    const QString sql = QStringLiteral("UPDATE PrintJobs SET SyncStatus = 'SYNCED', SyncedAt = ?, UpdatedAt = ? "
                                       "WHERE JobId IN (%1)")
                            .arg(marks.join(QStringLiteral(", ")));
    auto job = [sql, args = std::move(args)](SqliteConnection& c) -> DbStatus {
        return c.execute(sql, args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> PrintJobRepository::markSyncRejected(QStringList jobIds, QDateTime now)
{
    if (jobIds.isEmpty())
        co_return DbStatus::success();
    DbArgs args{ms(now)};
    QStringList marks;
    for (const QString& id : jobIds) {
        marks << QStringLiteral("?");
        args.emplace_back(id);
    }
    const QString sql = QStringLiteral("UPDATE PrintJobs SET SyncStatus = 'FAILED', UpdatedAt = ? "
                                       "WHERE JobId IN (%1) AND SyncStatus = 'PENDING'")
                            .arg(marks.join(QStringLiteral(", ")));
    auto job = [sql, args = std::move(args)](SqliteConnection& c) -> DbStatus {
        return c.execute(sql, args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PrintJobRepository::unsyncedBacklogBefore(QDateTime cutoff)
{
    const qint64 before = ms(cutoff);
    auto job = [before](SqliteConnection& c) -> DbResult<qint64> {
        auto n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM PrintJobs WHERE SyncStatus <> 'SYNCED' "
                                         "AND CompletedAt IS NOT NULL AND CreatedAt < ?"),
                          {before});
        if (!n)
            return n.error();
        return n->toInt(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PrintJobRepository::purgeSyncedBefore(QDateTime cutoff)
{
    const qint64 before = ms(cutoff);
    auto job = [before](SqliteConnection& c) {
        return c.execute(QStringLiteral("DELETE FROM PrintJobs WHERE SyncStatus = 'SYNCED' AND CreatedAt < ?"),
                         {before});
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
