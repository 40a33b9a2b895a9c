/*
 * Keeps print jobs as rows of one SQLite table that serves as the printers' queue, the print
 * history and the outbox of the upload. A row goes from QUEUED to PROCESSING in claim, and the
 * updates of a running job match it just while it is PROCESSING, so a count of 0 means the job was
 * already closed. The methods hand a lambda to runJob, or to runTransaction where several
 * statements must stand together. History and upload skip rows without CompletedAt, which the
 * closing updates stamp. Values are bound by position, in the order of the ? marks.
 */
#include "data/repositories/print_job_repository.h"

#include "data/repositories/kitchen_ticket_repository.h"

#include "data/repositories/column_text.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/like_pattern.h"
#include "domain/entities/record/record.h"

namespace tabrune::data {

using namespace records::print;

namespace {

namespace pj = db::PrintJobs;
namespace ot = db::OrderTable;

using column_text::n;

// Joins the names into the column list of a SELECT, in the order given.
QString columnList(std::initializer_list<const char*> columns)
{
    QStringList names;
    for (const char* column : columns)
        names << n(column);
    return names.join(QStringLiteral(", "));
}

// "A = ?, B = ?" for the given columns.
QString boundSets(std::initializer_list<const char*> columns)
{
    // Leaves one open mark per column, so the caller must bind its values in the same order: three
    // columns give three marks and need three values before whatever the WHERE clause binds.
    QStringList sets;
    for (const char* column : columns)
        sets << QStringLiteral("%1 = ?").arg(n(column));
    return sets.join(QStringLiteral(", "));
}

// The printer a job goes to: its address without surrounding blanks, or its printer id.
const QString kPrinterKey = QStringLiteral("COALESCE(NULLIF(TRIM(%1), ''), %2)").arg(n(pj::PrinterIP), n(pj::PrinterId));

// The columns list views read: never the payload bytes.
const QString kSummaryColumns = columnList(
    {pj::JobId,         pj::ParentJobId,    pj::OrderId,          pj::PosOrderId,    pj::KOTId,
     pj::PrinterId,     pj::PrinterName,    pj::PrinterIP,        pj::PrinterType,   pj::DeviceName,
     pj::PrintType,     pj::EncoderName,    pj::PayloadSize,      pj::Copies,        pj::CopiesPrinted,
     pj::Status,        pj::CreatedAt,      pj::ProcessingAt,     pj::PrintedAt,     pj::CompletedAt,
     pj::UpdatedAt,     pj::ConnectionTimeMs, pj::SendTimeMs,     pj::TotalDurationMs, pj::SocketConnected,
     pj::BytesSent,     pj::ErrorCode,      pj::ErrorMessage,     pj::FailureReason, pj::SyncStatus,
     pj::Remarks,       pj::EmployeeName,   pj::ActionType});

// Every column but ItemKeys, in the table's order: what the print-log upload sends.
const QString kUploadColumns = columnList(
    {pj::JobId,         pj::ParentJobId,    pj::RestaurantId,     pj::StoreId,       pj::OrderId,
     pj::PosOrderId,    pj::KOTId,          pj::TableId,          pj::TokenNo,       pj::PosId,
     pj::DeviceId,      pj::DeviceName,     pj::AppVersion,       pj::PrinterId,     pj::PrinterName,
     pj::PrinterIP,     pj::PrinterPort,    pj::PrinterType,      pj::PrintType,     pj::EncoderName,
     pj::Payload,       pj::PayloadSize,    pj::Copies,           pj::CopiesPrinted, pj::ItemIds,
     pj::PrintedLines,  pj::Status,         pj::CreatedAt,        pj::ProcessingAt,  pj::PrintedAt,
     pj::CompletedAt,   pj::UpdatedAt,      pj::ConnectionTimeMs, pj::SendTimeMs,    pj::TotalDurationMs,
     pj::SocketConnected, pj::BytesSent,    pj::ErrorCode,        pj::ErrorMessage,  pj::FailureReason,
     pj::SyncStatus,    pj::SyncedAt,       pj::Remarks,          pj::CreatedBy,     pj::EmployeeName,
     pj::ActionType,    pj::BackendOrderId});

// Each use of this fragment or the next one leaves one ? open; the value has to be added to the
// arguments at the same step, or every later value shifts to the wrong mark.
const QString kStatusIs = QStringLiteral("%1 = ?").arg(n(pj::Status));
const QString kPrintTypeIs = QStringLiteral("%1 = ?").arg(n(pj::PrintType));

// A job the claim could not read is given up after this many in one claim, so a table full of
// damaged rows cannot hold the worker; the next claim goes on with the rest.
constexpr int kUnreadableRowsPerClaim = 32;

// Epoch milliseconds do not depend on the time zone of the QDateTime, so times from different
// zones compare correctly in SQL.
qint64 ms(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

// Shortens free text to kPrintJobTextLimit before it is stored; a missing text becomes SQL NULL,
// not an empty string.
DbValue cut(const std::optional<QString>& text)
{
    const records::Text cutOne = cutText(text, kPrintJobTextLimit);
    return cutOne ? DbValue(*cutOne) : DbValue();
}

DbValue wire(FailureReason reason) { return DbValue(records::wireText(reason)); }

// The condition of one status group of the history filter.
void appendStatus(HistoryStatusGroup group, QStringList& where, DbArgs& args)
{
    // Conditions and values are added together, so the two lists stay in step. The group `all`
    // adds neither, which leaves the query open to every status.
    switch (group) {
    case HistoryStatusGroup::all:
        return;
    case HistoryStatusGroup::success:
        where << kStatusIs;
        args.emplace_back(QStringLiteral("PRINTED"));
        return;
    case HistoryStatusGroup::failed:
        where << kStatusIs;
        args.emplace_back(QStringLiteral("FAILED"));
        return;
    // Two statuses share this group, so it needs two marks and two values where the groups above
    // need one.
    case HistoryStatusGroup::other:
        where << QStringLiteral("%1 IN (?, ?)").arg(n(pj::Status));
        args.emplace_back(QStringLiteral("SKIPPED"));
        args.emplace_back(QStringLiteral("CANCELLED"));
        return;
    }
}


// Adds the condition for one kind of print. Several kinds share the print type BOT and differ just
// by their encoder, so those are told apart by encoder name.
void appendKind(HistoryPrintKind kind, QStringList& where, DbArgs& args)
{
    // Binds BOT first and the encoders after it, matching the marks in the text. For a kind with
    // two encoders the condition ends in IN (?, ?) and three values are added.
    auto billWith = [&](HistoryPrintKind k) {
        QStringList marks;
        args.emplace_back(QStringLiteral("BOT"));
        for (const QString& encoder : encodersOf(k)) {
            marks << QStringLiteral("?");
            args.emplace_back(encoder);
        }
        where << QStringLiteral("(%1 = ? AND %2 IN (%3))").arg(n(pj::PrintType), n(pj::EncoderName), marks.join(QStringLiteral(", ")));
    };
    switch (kind) {
    case HistoryPrintKind::kot:
        where << kPrintTypeIs;
        args.emplace_back(QStringLiteral("KOT"));
        return;
    // A plain bill is a BOT job whose encoder is not one of the special ones. The IS NULL test is
    // needed because NULL NOT IN (...) is not true in SQL, so jobs without an encoder name would
    // drop out of the list.
    case HistoryPrintKind::bot: {
        QStringList marks;
        args.emplace_back(QStringLiteral("BOT"));
        for (const QString& encoder : specialBillEncoders()) {
            marks << QStringLiteral("?");
            args.emplace_back(encoder);
        }
        where << QStringLiteral("(%1 = ? AND (%2 IS NULL OR %2 NOT IN (%3)))")
                     .arg(n(pj::PrintType), n(pj::EncoderName), marks.join(QStringLiteral(", ")));
        return;
    }
    case HistoryPrintKind::historyBot:
        return billWith(kind);
    case HistoryPrintKind::signatureSlip:
        return billWith(kind);
    case HistoryPrintKind::accountSettlement:
        return billWith(kind);
    case HistoryPrintKind::accountStatement:
        return billWith(kind);
    case HistoryPrintKind::accountsSummary:
        return billWith(kind);
    case HistoryPrintKind::paymentReceipt:
        return billWith(kind);
    case HistoryPrintKind::cashUp:
        where << kPrintTypeIs;
        args.emplace_back(QStringLiteral("CASHUP"));
        return;
    case HistoryPrintKind::drawer:
        where << kPrintTypeIs;
        args.emplace_back(QStringLiteral("DRAWER"));
        return;
    }
}

// Reads summary rows, leaving out the ones that cannot be read.
std::vector<PrintJobSummary> summaries(const DbRows& rows)
{
    // The result can be shorter than the rows given. Paging must therefore count rows and take its
    // cursor from them, not from this result, as historyPage does.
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
    // CompletedAt is stamped too, because the upload queries pass over rows without it and the
    // damaged job would never be reported.
    const QString sets = QStringLiteral("%1 = 'FAILED', %2 = ?, %3 = ?, %4 = 'ENCODE_FAILED', %5 = ?, %6 = ?")
                             .arg(n(pj::Status), n(pj::CompletedAt), n(pj::UpdatedAt), n(pj::FailureReason),
                                  n(pj::ErrorCode), n(pj::ErrorMessage));
    // The QUEUED condition keeps this from overwriting a job that has already moved on; the count
    // is then 0.
    return c.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4 = 'QUEUED'")
                         .arg(n(pj::table), sets, n(pj::JobId), n(pj::Status)),
                     {now, now, PrintJobRepository::kUnreadableJobCode,
                      cut(QStringLiteral("The print job could not be read: ") + why), jobId});
}

// Turns the jobs into rows ahead of the transaction, so the work on the connection is down to the
// inserts.
std::vector<DbRow> jobRows(const std::vector<PrintJob>& jobs)
{
    std::vector<DbRow> rows;
    rows.reserve(jobs.size());
    for (const PrintJob& job : jobs)
        rows.push_back(job.toMap());
    return rows;
}

// Stops at the first insert that fails and marks the kitchen lines as printed after the last job
// is stored. It opens no transaction itself, so the caller must run it inside one; otherwise a
// failure halfway would leave some jobs queued and the lines unmarked.
DbStatus storeJobs(SqliteConnection& c, const std::vector<DbRow>& rows, const QStringList& printedLineIds)
{
    for (const DbRow& row : rows)
        if (auto done = c.insert(n(pj::table), row); !done)
            return done.error();
    return KitchenTicketRepository::markPrinted(c, printedLineIds);
}

}  // namespace

QCoro::Task<DbStatus> PrintJobRepository::enqueueAll(std::vector<PrintJob> jobs, QStringList printedLineIds)
{
    // Without jobs nothing is written, and printedLineIds are not marked either.
    if (jobs.empty())
        co_return DbStatus::success();
    auto job = [rows = jobRows(jobs), printedLineIds](SqliteConnection& c) -> DbStatus {
        return storeJobs(c, rows, printedLineIds);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Stores the jobs provided that the order's kitchen lines still match what the caller saw when it
// built them. True means stored, false means the lines had changed and nothing was written, and an
// error means a statement failed.
QCoro::Task<DbResult<bool>> PrintJobRepository::enqueueWhileLinesAsSeen(std::vector<PrintJob> jobs, QStringList printedLineIds,
                                                                       QString orderId, std::vector<KitchenLineSeen> seen)
{
    // An empty list gives true without comparing the lines, since there is nothing to store.
    if (jobs.empty())
        co_return true;
    auto job = [rows = jobRows(jobs), printedLineIds, orderId, seen](SqliteConnection& c) -> DbResult<bool> {
        // The comparison runs in the same transaction as the inserts, so no other write can change
        // the lines between the two.
        const DbResult<bool> same = KitchenTicketRepository::stillAsSeen(c, orderId, seen);
        // Covers two outcomes at once: a failed comparison passes its error on, and a mismatch
        // passes on its false.
        if (!same || !*same)
            return same;
        if (const DbStatus stored = storeJobs(c, rows, printedLineIds); !stored)
            return stored.error();
        return true;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Takes the oldest queued job, of one printer when a key is given, and marks it PROCESSING in the
// same transaction. An empty result means that no job could be taken now, not that the queue is
// empty.
QCoro::Task<DbResult<std::optional<PrintJob>>> PrintJobRepository::claim(QDateTime now,
                                                                         std::optional<QString> printerKey)
{
    const qint64 at = ms(now);
    // Made from the same milliseconds that go into the row, so the returned job and the stored row
    // carry the same moment.
    const QDateTime claimedAt = QDateTime::fromMSecsSinceEpoch(at);
    // Built before the await: GCC 12 releases the captures of a lambda made inside an awaited
    // expression twice (the printer key's text was freed under a later claim).
    auto job = [at, claimedAt, printerKey](SqliteConnection& c) -> DbResult<std::optional<PrintJob>> {
            QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(n(pj::table), kStatusIs);
            DbArgs args{QStringLiteral("QUEUED")};
            // The key must have the form that kPrinterKey computes, which is the trimmed address,
            // or the printer id when the address is blank or missing. A printer id does not match
            // jobs that carry an address.
            if (printerKey) {
                sql += QStringLiteral(" AND %1 = ?").arg(kPrinterKey);
                args.emplace_back(*printerKey);
            }
            // Leaves out printers that already have a job in progress, so one printer gets one job
            // at a time. Say printer A has one job PROCESSING and the oldest one QUEUED, and B has
            // a newer one QUEUED: the claim gives B's job. The IS NOT NULL test matters because a
            // single NULL in the list would keep NOT IN from ever being true and block every
            // printer. rowid settles equal creation times in order of insertion.
            sql += QStringLiteral(" AND %1 NOT IN (SELECT %1 FROM %2 WHERE %3 AND %1 IS NOT NULL)"
                                  " ORDER BY %4 ASC, rowid ASC LIMIT 1")
                       .arg(kPrinterKey, n(pj::table), kStatusIs, n(pj::CreatedAt));
            // Added last because its mark stands in the subquery, after those of the status and
            // the printer key.
            args.emplace_back(QStringLiteral("PROCESSING"));

            // The query runs again in each round, since closing a damaged row changes what it
            // finds.
            for (int attempt = 0; attempt < kUnreadableRowsPerClaim; ++attempt) {
                auto rows = c.query(sql, args);
                if (!rows)
                    return rows.error();
                if (rows->empty())
                    return std::optional<PrintJob>();
                const DbRow& row = rows->front();
                // Read from the raw row before the conversion, because the id is still needed to
                // close the row when the conversion throws.
                const QString jobId = row.value(n(pj::JobId)).toString();
                PrintJob job;
                try {
                    job = PrintJob::fromMap(row);
                } catch (const records::RecordReadError& error) {
                    if (auto closed = closeUnreadable(c, jobId, QString::fromUtf8(error.what()), at); !closed)
                        return closed.error();
                    // The closed row is now FAILED and no longer matches, so the next round meets
                    // the job behind it.
                    continue;
                }
                // Repeats the QUEUED condition at the moment of writing, so a job is not taken
                // twice; the count tells whether this call got it.
                auto taken = c.execute(QStringLiteral("UPDATE %1 SET %2 = 'PROCESSING', %3 WHERE %4 = ? AND %2 = 'QUEUED'")
                                           .arg(n(pj::table), n(pj::Status), boundSets({pj::ProcessingAt, pj::UpdatedAt}),
                                                n(pj::JobId)),
                                       {at, at, jobId});
                if (!taken)
                    return taken.error();
                if (*taken == 0)
                    return std::optional<PrintJob>();
                // The job was read before the update and still says QUEUED, so the changed fields
                // are set by hand to match the row.
                job.status = PrintJobStatus::processing;
                job.processingAt = records::MicroDateTime::fromQDateTime(claimedAt);
                job.updatedAt = records::MicroDateTime::fromQDateTime(claimedAt);
                return std::optional<PrintJob>(std::move(job));
            }
            // Reached when every round met a damaged row. Readable jobs may still be waiting, and
            // a later claim finds them.
            return std::optional<PrintJob>();
        };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Closes a job whose copies have all been sent. The count is 0 when the row was no longer
// PROCESSING, for example because failStaleProcessing had closed it, and the earlier result then
// stands.
QCoro::Task<DbResult<qint64>> PrintJobRepository::markPrinted(QString jobId, QDateTime now, qint64 bytesSent,
                                                              qint64 connectionTimeMs, qint64 sendTimeMs,
                                                              qint64 totalDurationMs)
{
    const qint64 at = ms(now);
    // The moment appears three times, for PrintedAt, CompletedAt and UpdatedAt; the job id comes
    // last because the WHERE clause follows the SET list.
    DbArgs args{at, at, at, connectionTimeMs, sendTimeMs, totalDurationMs, bytesSent, jobId};
    auto job = [args = std::move(args)](SqliteConnection& c) {
        // CopiesPrinted is copied from the row's own Copies, so the caller need not know the
        // number. SocketConnected is set to 1, as bytes cannot have been sent without a
        // connection.
        const QString sets =
            QStringLiteral("%1 = 'PRINTED', %2, %3 = %4, %5, %6 = 1, %7")
                .arg(n(pj::Status), boundSets({pj::PrintedAt, pj::CompletedAt, pj::UpdatedAt}), n(pj::CopiesPrinted),
                     n(pj::Copies), boundSets({pj::ConnectionTimeMs, pj::SendTimeMs, pj::TotalDurationMs}),
                     n(pj::SocketConnected), boundSets({pj::BytesSent}));
        return c.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4 = 'PROCESSING'")
                             .arg(n(pj::table), sets, n(pj::JobId), n(pj::Status)),
                         args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Closes a job that could not be printed, with the reason and the timings reached so far. Like
// markPrinted it changes nothing unless the row is PROCESSING, so it cannot turn a printed job
// into a failed one.
QCoro::Task<DbResult<qint64>> PrintJobRepository::markFailed(QString jobId, QDateTime now, QString errorCode,
                                                             std::optional<QString> errorMessage,
                                                             FailureReason reason, PrintFailureDetails details)
{
    const qint64 at = ms(now);
    QString sets = QStringLiteral("%1 = 'FAILED', %2")
                       .arg(n(pj::Status), boundSets({pj::CompletedAt, pj::UpdatedAt, pj::FailureReason, pj::ErrorCode,
                                                      pj::ErrorMessage, pj::ConnectionTimeMs, pj::SendTimeMs,
                                                      pj::TotalDurationMs, pj::SocketConnected}));
    // These nine values follow the nine columns of `sets` one for one; a column added there needs
    // its value at the same place here.
    DbArgs args{at,
                at,
                wire(reason),
                errorCode,
                cut(errorMessage),
                DbValue(details.connectionTimeMs),
                DbValue(details.sendTimeMs),
                DbValue(details.totalDurationMs),
                DbValue(details.socketConnected)};
    // BytesSent and Remarks join the statement just when given, so a missing value leaves what the
    // row holds instead of clearing it. Text and value are added together to keep the marks in
    // step.
    if (details.bytesSent) {
        sets += QStringLiteral(", %1 = ?").arg(n(pj::BytesSent));
        args.emplace_back(*details.bytesSent);
    }
    if (details.remarks) {
        sets += QStringLiteral(", %1 = ?").arg(n(pj::Remarks));
        args.push_back(cut(details.remarks));
    }
    // Has to come after the optional values, since its mark stands behind the whole SET list.
    args.emplace_back(jobId);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4 = 'PROCESSING'")
                            .arg(n(pj::table), sets, n(pj::JobId), n(pj::Status));
    auto job = [sql, args = std::move(args)](SqliteConnection& c) {
        return c.execute(sql, args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Records progress between the copies of one job. It leaves the status alone, and the new
// UpdatedAt also restarts the quiet time that failStaleProcessing measures.
QCoro::Task<DbResult<qint64>> PrintJobRepository::markCopyPrinted(QString jobId, qint64 copiesPrinted, QDateTime now)
{
    DbArgs args{copiesPrinted, ms(now), jobId};
    auto job = [args = std::move(args)](SqliteConnection& c) {
        return c.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4 = 'PROCESSING'")
                             .arg(n(pj::table), boundSets({pj::CopiesPrinted, pj::UpdatedAt}), n(pj::JobId),
                                  n(pj::Status)),
                         args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Shows that a long send is still alive. Without such updates failStaleProcessing would judge the
// job by its last recorded change and close it in the middle of printing. A count of 0 tells the
// sender that the job is no longer PROCESSING.
QCoro::Task<DbResult<qint64>> PrintJobRepository::touchProcessing(QString jobId, QDateTime now)
{
    DbArgs args{ms(now), jobId};
    auto job = [args = std::move(args)](SqliteConnection& c) {
        return c.execute(QStringLiteral("UPDATE PrintJobs SET UpdatedAt = ? WHERE JobId = ? AND Status = 'PROCESSING'"),
                         args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Closes jobs left PROCESSING without an update since `cutoff`, which also frees their printers,
// as claim passes over a printer with a job in progress. They become FAILED and do not return to
// QUEUED, because part of the paper may already be out and a new claim could print it twice. With
// a cutoff of 12:00, a job begun at 11:50 and touched at 12:01 stays, while one last touched at
// 11:59 is closed.
QCoro::Task<DbResult<qint64>> PrintJobRepository::failStaleProcessing(QDateTime cutoff, QDateTime now)
{
    DbArgs args{ms(now), ms(now), QStringLiteral("abandoned mid-send (app killed or crashed); outcome unknown"),
                ms(cutoff)};
    auto job = [args = std::move(args)](SqliteConnection& c) {
        const QString sets = QStringLiteral("%1 = 'FAILED', %2 = ?, %3 = ?, %4 = 'SOCKET_ERROR', %5 = 'E_STALE', %6 = ?")
                                 .arg(n(pj::Status), n(pj::CompletedAt), n(pj::UpdatedAt), n(pj::FailureReason),
                                      n(pj::ErrorCode), n(pj::ErrorMessage));
        // A slow printer's job is judged by its last update, not by when its send began.
        return c.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = 'PROCESSING' AND COALESCE(%4, %5) < ?")
                             .arg(n(pj::table), sets, n(pj::Status), n(pj::UpdatedAt), n(pj::ProcessingAt)),
                         args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Tells whether this kitchen ticket of the order already has a job for this printer that is
// waiting, running or printed. Failed, skipped and cancelled jobs do not count, so the ticket may
// be queued again after one of those.
QCoro::Task<DbResult<bool>> PrintJobRepository::hasActiveKotJob(QString kotId, QString orderId, QString printerId)
{
    DbArgs args{QStringLiteral("KOT"), orderId, kotId, printerId};
    auto job = [args = std::move(args)](SqliteConnection& c) -> DbResult<bool> {
        auto rows = c.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 = ? AND %4 = ? AND %5 = ? "
                                           "AND %6 IN ('QUEUED', 'PROCESSING', 'PRINTED') LIMIT 1")
                                .arg(n(pj::table), n(pj::PrintType), n(pj::OrderId), n(pj::KOTId), n(pj::PrinterId),
                                     n(pj::Status)),
                            args);
        if (!rows)
            return rows.error();
        return !rows->empty();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<PrintJobSummary>>> PrintJobRepository::byOrder(QString orderId)
{
    // BackendOrderId here is the value stored in the job row; historyPage gives the same name to a
    // value looked up from the order.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %5 ASC, rowid ASC")
                            .arg(kSummaryColumns, n(pj::BackendOrderId), n(pj::table), n(pj::OrderId), n(pj::CreatedAt));
    auto job = [sql, orderId](SqliteConnection& c) -> DbResult<std::vector<PrintJobSummary>> {
        auto rows = c.query(sql, {orderId});
        if (!rows)
            return rows.error();
        return summaries(*rows);
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Gives the full job with its payload. An unknown id gives an empty result, while a damaged row
// gives an error, unlike the lists, which leave such rows out.
QCoro::Task<DbResult<std::optional<PrintJob>>> PrintJobRepository::findById(QString jobId)
{
    auto job = [jobId](SqliteConnection& c) -> DbResult<std::optional<PrintJob>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(pj::table), n(pj::JobId)), {jobId});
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

// Gives one page of finished jobs, newest first. Conditions gather in `where` and their values in
// `args`, so each filter must add to both in the same order.
QCoro::Task<DbResult<PrintHistoryPage>> PrintJobRepository::historyPage(PrintHistoryFilter filter,
                                                                        bool showInvoiceNumber,
                                                                        std::optional<PrintHistoryCursor> after)
{
    QStringList where{QStringLiteral("%1 IS NOT NULL").arg(n(pj::CompletedAt))};
    // Comes first because its mark sits in the SELECT list, ahead of those in the WHERE clause.
    DbArgs args{showInvoiceNumber ? 1 : 0};
    appendStatus(filter.statusGroup, where, args);
    if (filter.printKind)
        appendKind(*filter.printKind, where, args);
    if (filter.printerId) {
        where << QStringLiteral("%1 = ?").arg(n(pj::PrinterId));
        args.emplace_back(*filter.printerId);
    }
    // Matches the text against the job's own PosOrderId or against either number of its order.
    // EXISTS is used instead of a join so that a job cannot appear twice. The one pattern is bound
    // three times, once per LIKE.
    if (filter.search && !filter.search->isEmpty()) {
        const QString pattern = containsPattern(*filter.search);
        where << QStringLiteral("(%1 LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM %2 o WHERE o.%3 = %4.%5 "
                                "AND (o.%6 LIKE ? ESCAPE '\\' OR o.%7 LIKE ? ESCAPE '\\')))")
                     .arg(n(pj::PosOrderId), n(ot::table), n(ot::orderId), n(pj::table), n(pj::OrderId),
                          n(ot::orderId1), n(ot::fyInvoiceNumber));
        args.emplace_back(pattern);
        args.emplace_back(pattern);
        args.emplace_back(pattern);
    }
    // The range includes `from` and excludes `to`, so adjoining ranges neither share a job nor
    // miss one.
    if (filter.from) {
        where << QStringLiteral("%1 >= ?").arg(n(pj::CompletedAt));
        args.emplace_back(*filter.from);
    }
    if (filter.to) {
        where << QStringLiteral("%1 < ?").arg(n(pj::CompletedAt));
        args.emplace_back(*filter.to);
    }
    // Continues behind the last row of the previous page by value, not by offset, so jobs finished
    // meanwhile do not shift the pages. JobId decides between equal times: after the cursor (5000,
    // "b") come the row (5000, "a") and everything before 5000, while (5000, "c") was already
    // shown. The comparison must match the ORDER BY below.
    if (after) {
        where << QStringLiteral("(%1 < ? OR (%1 = ? AND %2 < ?))").arg(n(pj::CompletedAt), n(pj::JobId));
        args.emplace_back(after->completedAt);
        args.emplace_back(after->completedAt);
        args.emplace_back(after->jobId);
    }
    // One row more than a page is read, just to learn whether another page follows. With a page
    // size of 50, 51 rows mean that there is more, and the extra row is dropped below.
    args.emplace_back(kHistoryPageSize + 1);
    // The order's invoice number when the till shows invoice numbers and the order has one,
    // else its back-office id.
    const QString backendOrderId =
        QStringLiteral("(SELECT CASE WHEN ? = 1 AND COALESCE(o.%1, '') <> '' THEN o.%1 "
                       "WHEN COALESCE(o.%2, '') <> '' THEN o.%2 END FROM %3 o "
                       "WHERE o.%4 = %5.%6 LIMIT 1) AS %7")
            .arg(n(ot::fyInvoiceNumber), n(ot::orderId1), n(ot::table), n(ot::orderId), n(pj::table), n(pj::OrderId),
                 n(pj::BackendOrderId));
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %5 DESC, %6 DESC LIMIT ?")
                            .arg(kSummaryColumns, backendOrderId, n(pj::table), where.join(QStringLiteral(" AND ")),
                                 n(pj::CompletedAt), n(pj::JobId));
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
            // A cursor is given just when more rows follow; on the last page `next` stays as
            // constructed.
            page.next = PrintHistoryCursor{last.value(n(pj::CompletedAt)).toInt(),
                                           last.value(n(pj::JobId)).toString()};
        }
        return page;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<HistoryPrinter>>> PrintJobRepository::historyPrinters()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<HistoryPrinter>> {
        // With MAX in the list, SQLite takes the plain PrinterName column from the row holding the
        // greatest CreatedAt. A renamed printer thus appears once, under the name on its newest
        // job; without the MAX the name could come from any of its rows.
        auto rows = c.query(QStringLiteral("SELECT %1 AS pid, %2 AS pname, MAX(%3) AS latest "
                                           "FROM %4 WHERE %1 IS NOT NULL GROUP BY %1 ORDER BY pname COLLATE NOCASE")
                                .arg(n(pj::PrinterId), n(pj::PrinterName), n(pj::CreatedAt), n(pj::table)));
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

// Counts the whole backlog of finished jobs awaiting upload, so the number can be greater than one
// batch of pendingSyncRows.
QCoro::Task<DbResult<qint64>> PrintJobRepository::pendingSyncCount()
{
    auto job = [](SqliteConnection& c) -> DbResult<qint64> {
        auto count = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'PENDING' AND %3 IS NOT NULL")
                                  .arg(n(pj::table), n(pj::SyncStatus), n(pj::CompletedAt)));
        if (!count)
            return count.error();
        return count->toInt(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Gives the oldest finished jobs first, at most one batch. The rows stay raw and are not read as
// PrintJob, so a damaged one is uploaded as well. The same rows come back until markSynced changes
// them.
QCoro::Task<DbResult<DbRows>> PrintJobRepository::pendingSyncRows()
{
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'PENDING' AND %4 IS NOT NULL ORDER BY %4 ASC LIMIT %5")
                            .arg(kUploadColumns, n(pj::table), n(pj::SyncStatus), n(pj::CompletedAt),
                                 QString::number(kUploadBatchSize));
    auto job = [sql](SqliteConnection& c) { return c.query(sql); };
    co_return co_await runJob(helper_, std::move(job));
}

// Marks uploaded jobs, which takes them out of pendingSyncRows and opens them to
// purgeSyncedBefore. Call it after the upload has succeeded, or jobs could be deleted without
// having been sent.
QCoro::Task<DbStatus> PrintJobRepository::markSynced(QStringList jobIds, QDateTime now)
{
    if (jobIds.isEmpty())
        co_return DbStatus::success();
    DbArgs args{ms(now), ms(now)};
    QStringList marks;
    // Every id takes one bound value, and SQLite limits how many a statement may have, so the list
    // should stay near the size of an upload batch.
    for (const QString& id : jobIds) {
        marks << QStringLiteral("?");
        args.emplace_back(id);
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = 'SYNCED', %3 WHERE %4 IN (%5)")
                            .arg(n(pj::table), n(pj::SyncStatus), boundSets({pj::SyncedAt, pj::UpdatedAt}), n(pj::JobId),
                                 marks.join(QStringLiteral(", ")));
    auto job = [sql, args = std::move(args)](SqliteConnection& c) -> DbStatus {
        return c.execute(sql, args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Counts finished jobs created before `cutoff` that are not uploaded. It takes in any state other
// than SYNCED, so it can exceed the PENDING count.
QCoro::Task<DbResult<qint64>> PrintJobRepository::unsyncedBacklogBefore(QDateTime cutoff)
{
    const qint64 before = ms(cutoff);
    auto job = [before](SqliteConnection& c) -> DbResult<qint64> {
        auto count = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 <> 'SYNCED' AND %3 IS NOT NULL AND %4 < ?")
                                  .arg(n(pj::table), n(pj::SyncStatus), n(pj::CompletedAt), n(pj::CreatedAt)),
                              {before});
        if (!count)
            return count.error();
        return count->toInt(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Deletes by creation time, and just rows already marked SYNCED, so an old job that was not
// uploaded stays in the table. The result is the number of rows deleted.
QCoro::Task<DbResult<qint64>> PrintJobRepository::purgeSyncedBefore(QDateTime cutoff)
{
    const qint64 before = ms(cutoff);
    auto job = [before](SqliteConnection& c) {
        return c.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = 'SYNCED' AND %3 < ?")
                             .arg(n(pj::table), n(pj::SyncStatus), n(pj::CreatedAt)),
                         {before});
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
