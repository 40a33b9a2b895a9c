/*
 * Reads and writes the till's printer tables and works out per-printer figures from its print
 * jobs. The coroutines wrap their SQL in a lambda that receives the connection and await it
 * through runJob, or through runTransaction where several writes must land together; a database
 * error comes back as the result. The static printer list methods take a connection instead, so
 * their caller decides which transaction they belong to. Print jobs are only read here, so busy
 * printers, last print times, failures and statistics follow the queue's current rows at each
 * call.
 */
#include "data/repositories/printer_health_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/record/json_value.h"

namespace tabrune::data {

using namespace records::print;

namespace {

namespace health = db::PrinterHealth;
namespace jobs = db::PrintJobs;

QString name(const char* column) { return QString::fromLatin1(column); }

}  // namespace

QCoro::Task<DbResult<std::vector<PrinterModel>>> PrinterRepository::getPrinters()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<PrinterModel>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM ") + name(db::PrinterTable::table));
        if (!rows)
            return rows.error();
        std::vector<PrinterModel> out;
        for (const DbRow& row : *rows)
            out.push_back(PrinterModel::fromMap(row));
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Stops at the first row that cannot be stored. No transaction is opened here, so undoing the
// earlier inserts is left to the caller's transaction. Stored printers missing from `printers` are
// not touched either, which is why clearPrinters has to run first when the list is replaced.
DbResult<qint64> PrinterRepository::storePrinters(SqliteConnection& c, const std::vector<PrinterModel>& printers)
{
    qint64 written = 0;
    for (const PrinterModel& p : printers) {
        if (auto done = c.insert(name(db::PrinterTable::table), printerRow(p), ConflictAlgorithm::Replace); !done)
            return done.error();
        ++written;
    }
    return written;
}

DbStatus PrinterRepository::clearPrinters(SqliteConnection& c) { return c.remove(name(db::PrinterTable::table)); }

DbValues PrinterRepository::printerRow(const PrinterModel& p)
{
    namespace col = db::PrinterTable;
    // A JSON null address skips jsonText and leaves `ip` as a default DbValue, so null is not
    // stored as JSON text.
    DbValue ip;
    if (!p.ipAddress.is_null())
        ip = records::jsonText(p.ipAddress);
    return DbValues({{name(col::id), DbValue(p.id)},
                     {name(col::name), DbValue(p.name)},
                     {name(col::defaultPrinter), p.defaultPrinter.value_or(false) ? 1 : 0},
                     {name(col::ipAddress), ip}});
}

QCoro::Task<DbResult<qint64>> PrinterHealthRepository::upsertAll(std::vector<PrinterHealth> records)
{
    if (records.empty())
        co_return qint64(0);
    // The rows are built before the job is made, so the lambda owns all it needs and does only the
    // inserts inside the transaction.
    std::vector<DbRow> rows;
    for (const PrinterHealth& h : records)
        rows.push_back(h.toMap());
    auto job = [rows = std::move(rows)](SqliteConnection& c) -> DbResult<qint64> {
        for (const DbRow& row : rows)
            if (auto done = c.insert(name(health::table), row, ConflictAlgorithm::Replace); !done)
                return done.error();
        // Counts the records handed in, not the rows left behind: two records for one printer give
        // 2, though the later one has replaced the earlier.
        return static_cast<qint64>(rows.size());
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<PrinterHealth>>> PrinterHealthRepository::all()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<PrinterHealth>> {
        auto rows = c.query(
            QStringLiteral("SELECT * FROM %1 ORDER BY %2 ASC").arg(name(health::table), name(health::PrinterId)));
        if (!rows)
            return rows.error();
        std::vector<PrinterHealth> out;
        for (const DbRow& row : *rows)
            out.push_back(PrinterHealth::fromMap(row));
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Runs no SQL of its own: it awaits all() and indexes the result, passing on its error unchanged.
QCoro::Task<DbResult<QHash<QString, PrinterHealth>>> PrinterHealthRepository::allById()
{
    auto rows = co_await all();
    if (!rows)
        co_return rows.error();
    QHash<QString, PrinterHealth> byId;
    for (const PrinterHealth& h : *rows)
        byId.insert(h.printerId, h);
    co_return byId;
}

QCoro::Task<DbResult<QSet<QString>>> PrinterHealthRepository::busyPrinterIds()
{
    auto job = [](SqliteConnection& c) -> DbResult<QSet<QString>> {
        // Jobs without a printer id are filtered out in SQL; otherwise they would add an entry to
        // the set that stands for no printer.
        auto rows = c.query(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = 'PROCESSING' AND %1 IS NOT NULL")
                                .arg(name(jobs::PrinterId), name(jobs::table), name(jobs::Status)));
        if (!rows)
            return rows.error();
        QSet<QString> ids;
        for (const DbRow& row : *rows)
            ids.insert(row.value(name(jobs::PrinterId)).toString());
        return ids;
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Takes the maximum per printer over PRINTED jobs only. With prints at 100 and 250 and a later
// failed job, the entry is 250. A printer that has not printed gets no entry, so a missing key
// means "no print known", not time zero.
QCoro::Task<DbResult<QHash<QString, qint64>>> PrinterHealthRepository::lastPrintTimes()
{
    auto job = [](SqliteConnection& c) -> DbResult<QHash<QString, qint64>> {
        auto rows = c.query(QStringLiteral("SELECT %1, MAX(%2) AS last FROM %3 "
                                           "WHERE %4 = 'PRINTED' AND %1 IS NOT NULL AND %2 IS NOT NULL GROUP BY %1")
                                .arg(name(jobs::PrinterId), name(jobs::PrintedAt), name(jobs::table),
                                     name(jobs::Status)));
        if (!rows)
            return rows.error();
        QHash<QString, qint64> out;
        for (const DbRow& row : *rows)
            if (auto last = row.value(QStringLiteral("last")).integer())
                out.insert(row.value(name(jobs::PrinterId)).toString(), *last);
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PrinterHealthRepository::pruneExcept(QSet<QString> keep)
{
    // This guard carries the rule for an empty set: without it the condition would become NOT IN
    // (), which SQLite accepts and finds true for every row, and the whole table would be deleted.
    if (keep.isEmpty())
        co_return qint64(0);
    QStringList marks;
    DbArgs args;
    // One placeholder and one argument are added per id in the same pass, so their counts match:
    // three ids give "?, ?, ?" with three bound values. The ids themselves never enter the SQL
    // text.
    for (const QString& id : keep) {
        marks << QStringLiteral("?");
        args.emplace_back(id);
    }
    const QString where =
        QStringLiteral("%1 NOT IN (%2)").arg(name(health::PrinterId), marks.join(QStringLiteral(", ")));
    auto job = [where, args = std::move(args)](SqliteConnection& c) {
        return c.remove(name(health::table), where, args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<FailurePage>> PrinterHealthRepository::failuresPage(QString printerId)
{
    auto job = [printerId](SqliteConnection& c) -> DbResult<FailurePage> {
        // The job id breaks ties between failures completed at the same moment, which keeps the
        // choice of rows at the page's edge stable.
        const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = ? AND %9 = 'FAILED' "
                                           "ORDER BY %2 DESC, %1 DESC LIMIT ?")
                                .arg(name(jobs::JobId), name(jobs::CompletedAt), name(jobs::PrintType),
                                     name(jobs::FailureReason), name(jobs::ErrorCode), name(jobs::ErrorMessage),
                                     name(jobs::table), name(jobs::PrinterId), name(jobs::Status));
        // One row more than a page is asked for, only to learn whether more exist: with 25
        // failures 11 rows come back, `hasMore` is set and the eleventh is dropped; with exactly
        // 10, `hasMore` stays false.
        auto rows = c.query(sql, {printerId, kFailurePageSize + 1});
        if (!rows)
            return rows.error();
        FailurePage page;
        page.hasMore = static_cast<int>(rows->size()) > kFailurePageSize;
        if (page.hasMore)
            rows->resize(kFailurePageSize);
        // `hasMore` was settled on the raw rows, so a page with damaged rows can hold fewer than
        // 10 entries and still announce more.
        for (const DbRow& row : *rows) {
            try {
                page.entries.push_back(PrintFailureEntry::fromMap(row));
            } catch (const records::RecordReadError&) {
                // A damaged row is left out of the screen; it stays in the table.
            }
        }
        return page;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<PrinterStats>> PrinterHealthRepository::statsFor(QString printerId)
{
    auto job = [printerId](SqliteConnection& c) -> DbResult<PrinterStats> {
        // The total covers jobs in every status, so successful and failed need not add up to it:
        // three printed, one failed and one in flight give 5, 3 and 1. Over no rows COUNT yields 0
        // and SUM yields NULL; the zero total then leads to the empty statistics below.
        auto counts = c.query(QStringLiteral("SELECT COUNT(*) AS total, "
                                             "SUM(CASE WHEN %1 = 'PRINTED' THEN 1 ELSE 0 END) AS ok, "
                                             "SUM(CASE WHEN %1 = 'FAILED' THEN 1 ELSE 0 END) AS failed "
                                             "FROM %2 WHERE %3 = ?")
                                  .arg(name(jobs::Status), name(jobs::table), name(jobs::PrinterId)),
                              {printerId});
        if (!counts)
            return counts.error();
        PrinterStats stats;
        if (!counts->empty()) {
            stats.total = counts->front().value(QStringLiteral("total")).toInt(0);
            stats.successful = counts->front().value(QStringLiteral("ok")).toInt(0);
            stats.failed = counts->front().value(QStringLiteral("failed")).toInt(0);
        }
        if (stats.total == 0)
            return PrinterStats::empty();
        // Reached only when the printer has jobs. MIN looks at all of them, whatever their status,
        // so the date marks the start of the period that the counts cover.
        auto earliest = c.scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = ?")
                                     .arg(name(jobs::CreatedAt), name(jobs::table), name(jobs::PrinterId)),
                                 {printerId});
        if (!earliest)
            return earliest.error();
        stats.earliestCreatedAt = earliest->integer();
        return stats;
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
