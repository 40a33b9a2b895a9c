#include "data/repositories/printer_health_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/master_data_store.h"
#include "domain/entities/record/json_value.h"

namespace tabrune::data {

using namespace records::print;

PrinterRepository& PrinterRepository::instance()
{
    static PrinterRepository repository(DatabaseHelper::instance());
    return repository;
}

QCoro::Task<DbResult<std::vector<PrinterModel>>> PrinterRepository::getPrinters()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<PrinterModel>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM ") + QLatin1String(db::PrinterTable::table));
        if (!rows)
            return rows.error();
        std::vector<PrinterModel> out;
        for (const DbRow& row : *rows)
            out.push_back(PrinterModel::fromMap(row));
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> PrinterRepository::storePrinters(std::vector<PrinterModel> printers)
{
    auto job = [printers = std::move(printers)](SqliteConnection& c) -> DbStatus {
        for (const PrinterModel& p : printers)
            if (auto done = c.insert(QLatin1String(db::PrinterTable::table), MenuLocalStore::printerRow(p),
                                     ConflictAlgorithm::Replace);
                !done)
                return done.error();
        return DbStatus::success();
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> PrinterRepository::replacePrinters(std::vector<PrinterModel> printers)
{
    auto job = [printers = std::move(printers)](SqliteConnection& c) -> DbStatus {
        return MenuLocalStore::storePrinterInLocalDB(c, printers);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> PrinterRepository::clearPrinters()
{
    auto job = [](SqliteConnection& c) -> DbStatus { return c.remove(QLatin1String(db::PrinterTable::table)); };
    co_return co_await runJob(helper_, std::move(job));
}

PrinterHealthRepository& PrinterHealthRepository::instance()
{
    static PrinterHealthRepository repository(DatabaseHelper::instance());
    return repository;
}

QCoro::Task<DbResult<qint64>> PrinterHealthRepository::upsertAll(std::vector<PrinterHealth> records)
{
    if (records.empty())
        co_return qint64(0);
    std::vector<DbRow> rows;
    for (const PrinterHealth& h : records)
        rows.push_back(h.toMap());
    auto job = [rows = std::move(rows)](SqliteConnection& c) -> DbResult<qint64> {
        for (const DbRow& row : rows)
            if (auto done = c.insert(QStringLiteral("PrinterHealth"), row, ConflictAlgorithm::Replace); !done)
                return done.error();
        return static_cast<qint64>(rows.size());
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<PrinterHealth>>> PrinterHealthRepository::all()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<PrinterHealth>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM PrinterHealth ORDER BY PrinterId ASC"));
        if (!rows)
            return rows.error();
        std::vector<PrinterHealth> out;
        for (const DbRow& row : *rows)
            out.push_back(PrinterHealth::fromMap(row));
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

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
        auto rows = c.query(QStringLiteral("SELECT DISTINCT PrinterId FROM PrintJobs "
                                           "WHERE Status = 'PROCESSING' AND PrinterId IS NOT NULL"));
        if (!rows)
            return rows.error();
        QSet<QString> ids;
        for (const DbRow& row : *rows)
            ids.insert(row.value(QStringLiteral("PrinterId")).toString());
        return ids;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<QHash<QString, qint64>>> PrinterHealthRepository::lastPrintTimes()
{
    auto job = [](SqliteConnection& c) -> DbResult<QHash<QString, qint64>> {
        auto rows = c.query(QStringLiteral("SELECT PrinterId, MAX(PrintedAt) AS last FROM PrintJobs "
                                           "WHERE Status = 'PRINTED' AND PrinterId IS NOT NULL "
                                           "AND PrintedAt IS NOT NULL GROUP BY PrinterId"));
        if (!rows)
            return rows.error();
        QHash<QString, qint64> out;
        for (const DbRow& row : *rows)
            if (auto last = row.value(QStringLiteral("last")).integer())
                out.insert(row.value(QStringLiteral("PrinterId")).toString(), *last);
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PrinterHealthRepository::pruneExcept(QSet<QString> keep)
{
    if (keep.isEmpty())
        co_return qint64(0);
    QStringList marks;
    DbArgs args;
    for (const QString& id : keep) {
        marks << QStringLiteral("?");
        args.emplace_back(id);
    }
    const QString where = QStringLiteral("PrinterId NOT IN (%1)").arg(marks.join(QStringLiteral(", ")));
    auto job = [where, args = std::move(args)](SqliteConnection& c) {
        return c.remove(QStringLiteral("PrinterHealth"), where, args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<FailurePage>> PrinterHealthRepository::failuresPage(QString printerId)
{
    auto job = [printerId](SqliteConnection& c) -> DbResult<FailurePage> {
        auto rows = c.query(QStringLiteral("SELECT JobId, CompletedAt, PrintType, FailureReason, ErrorCode, ErrorMessage "
                                           "FROM PrintJobs WHERE PrinterId = ? AND Status = 'FAILED' "
                                           "ORDER BY CompletedAt DESC, JobId DESC LIMIT ?"),
                            {printerId, kFailurePageSize + 1});
        if (!rows)
            return rows.error();
        FailurePage page;
        page.hasMore = static_cast<int>(rows->size()) > kFailurePageSize;
        if (page.hasMore)
            rows->resize(kFailurePageSize);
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
        auto counts = c.query(QStringLiteral("SELECT COUNT(*) AS total, "
                                             "SUM(CASE WHEN Status = 'PRINTED' THEN 1 ELSE 0 END) AS ok, "
                                             "SUM(CASE WHEN Status = 'FAILED' THEN 1 ELSE 0 END) AS failed "
                                             "FROM PrintJobs WHERE PrinterId = ?"),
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
        auto earliest = c.scalar(QStringLiteral("SELECT MIN(CreatedAt) FROM PrintJobs WHERE PrinterId = ?"), {printerId});
        if (!earliest)
            return earliest.error();
        stats.earliestCreatedAt = earliest->integer();
        return stats;
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
