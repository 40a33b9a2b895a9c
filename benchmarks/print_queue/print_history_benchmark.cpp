// What the print history costs over 100,000 finished print jobs: its first page, each next page
// (continued behind the last row), and a filtered first page (failed kitchen tickets of one
// printer), through the repository on the database worker, against the raw page query on a
// SQLite connection of its own, in the same iterations. The label names the index SQLite uses.
#include "../support/baseline.h"
#include "data/repositories/print_job_repository.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace tabrune;
using namespace tabrune::records::print;

// Builds one database of kJobs finished jobs on first use and shares it among three benchmarks,
// which only read it, so their order does not matter. Each benchmark hands againstBaseline a
// repository call and a rawPage call for the same page. The repository goes through the
// DatabaseHelper, the raw query through a separate read-only handle on the same file. Paging state
// lives in a cursor made of completedAt and jobId, which the next-page benchmark carries from one
// iteration to the next.
constexpr int kJobs = 100'000;
// CompletedAt of job i is kNewest - i * 1000, so job 1 is the newest row and a higher i lies
// further back in the history.
constexpr qint64 kNewest = 1'765'000'000'000;

template <class T>
T awaitHistory(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// Member order matters: the helper needs path, and path needs dir. On destruction the raw handle
// is closed first, then the helper goes, and the directory is removed last.
struct HundredThousandJobs {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("history-bench.db"));
    std::unique_ptr<DatabaseHelper> helper = std::make_unique<DatabaseHelper>(path);
    sqlite3* raw = nullptr;

    HundredThousandJobs()
    {
        auto opened = awaitHistory(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
        // One job a second going back; every seventh failed; kitchen tickets and bills; four printers.
        auto filled = awaitHistory(helper->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < JOBS) "
            "INSERT INTO PrintJobs (JobId, PrinterId, PrinterName, PrinterIP, PrintType, ItemIds, Payload, PayloadSize, Copies, "
            "CopiesPrinted, Status, FailureReason, ErrorCode, CreatedAt, UpdatedAt, PrintedAt, CompletedAt, PosOrderId, OrderId) "
            "SELECT printf('%08d-0000-4000-8000-%012d', i, i), 'p' || (i % 4), 'Printer ' || (i % 4), '10.0.0.' || (i % 4), "
            "CASE WHEN i % 2 = 0 THEN 'KOT' ELSE 'BOT' END, '[\"line\"]', zeroblob(16), 16, 1, "
            "CASE WHEN i % 7 = 0 THEN 0 ELSE 1 END, CASE WHEN i % 7 = 0 THEN 'FAILED' ELSE 'PRINTED' END, "
            "CASE WHEN i % 7 = 0 THEN 'SOCKET_ERROR' END, CASE WHEN i % 7 = 0 THEN 'E_CONNECT_REFUSED' END, "
            "NEWEST - i * 1000 - 500, NEWEST - i * 1000, CASE WHEN i % 7 = 0 THEN NULL ELSE NEWEST - i * 1000 END, NEWEST - i * 1000, "
            "'POS-' || i, 'order-' || (i / 3) FROM n")
                                                       .replace(QStringLiteral("JOBS"), QString::number(kJobs))
                                                       .replace(QStringLiteral("NEWEST"), QString::number(kNewest))));
        if (!filled)
            qFatal("%s", qPrintable(filled.error().message));
        // Opened after the fill because SQLITE_OPEN_READONLY does not create a missing file, and
        // the table must exist before rawPage() can prepare against it.
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("raw open failed");
    }
    ~HundredThousandJobs() { sqlite3_close(raw); }

    // The raw page: the same order and limit, the same filter, no order look-up.
    int rawPage(const char* where, std::optional<PrintHistoryCursor> after)
    {
        // The where fragment is appended to an existing condition, so it must be empty or begin
        // with " AND". The cursor clause continues strictly behind the last row: older rows, or
        // rows of the same CompletedAt with a smaller JobId. It matches the descending sort on
        // both columns, so rows sharing a time are neither repeated nor skipped. The limit of 21
        // is one more than the 20 rows a full page has in these benchmarks.
        const std::string sql = std::string("SELECT JobId, CompletedAt, PrinterName, Status, PrintType FROM PrintJobs WHERE CompletedAt IS NOT NULL") +
                                where + (after ? " AND (CompletedAt < ?1 OR (CompletedAt = ?1 AND JobId < ?2))" : "") +
                                " ORDER BY CompletedAt DESC, JobId DESC LIMIT 21";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            qFatal("raw prepare failed: %s", sqlite3_errmsg(raw));
        // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so these bytes
        // have to live until the statement is finalized.
        const QByteArray job = after ? after->jobId.toUtf8() : QByteArray();
        if (after) {
            sqlite3_bind_int64(statement, 1, after->completedAt);
            sqlite3_bind_text(statement, 2, job.constData(), -1, SQLITE_STATIC);
        }
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(statement);
        return rows;
    }

    // Describes a query that selects JobId alone and takes no cursor. Column 3 of each EXPLAIN
    // QUERY PLAN row is the readable step. If preparing fails, the statement stays null,
    // finalizing it does nothing, and the label is empty.
    QString plan(const char* where)
    {
        const std::string sql = std::string("EXPLAIN QUERY PLAN SELECT JobId FROM PrintJobs WHERE CompletedAt IS NOT NULL") + where +
                                " ORDER BY CompletedAt DESC, JobId DESC LIMIT 21";
        sqlite3_stmt* statement = nullptr;
        QStringList steps;
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
        sqlite3_finalize(statement);
        return steps.join(QStringLiteral("; "));
    }
};

HundredThousandJobs& jobs()
{
    // Built on the first call and kept until the process exits, so the fill runs once and outside
    // the timed lambdas.
    static HundredThousandJobs all;
    return all;
}

void BM_HistoryFirstPageOver100000Jobs(benchmark::State& state)
{
    HundredThousandJobs& db = jobs();
    data::PrintJobRepository repo(*db.helper);
    bench::againstBaseline(
        state,
        [&] {
            auto page = awaitHistory(repo.historyPage(PrintHistoryFilter{}, false));
            if (!page || page->rows.size() != 20)
                state.SkipWithError("no first page");
        },
        [&] { benchmark::DoNotOptimize(db.rawPage("", std::nullopt)); });
    state.SetLabel(db.plan("").toStdString());
}
BENCHMARK(BM_HistoryFirstPageOver100000Jobs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

void BM_HistoryEachNextPageOver100000Jobs(benchmark::State& state)
{
    HundredThousandJobs& db = jobs();
    data::PrintJobRepository repo(*db.helper);
    auto first = awaitHistory(repo.historyPage(PrintHistoryFilter{}, false));
    // If the first page fails, both cursors are empty and the first iteration reads from the top
    // of the history.
    std::optional<PrintHistoryCursor> cursor = first ? first->next : std::nullopt;
    std::optional<PrintHistoryCursor> rawCursor = cursor;
    bench::againstBaseline(
        state,
        [&] {
            // Each call moves the cursor on by 20 rows. After the first page, 200 such steps end
            // at row 4,020, far from the end of the 100,000, so a short page signals an error.
            auto page = awaitHistory(repo.historyPage(PrintHistoryFilter{}, false, cursor));
            if (!page || page->rows.size() != 20)
                state.SkipWithError("no next page");
            else
                cursor = page->next;
        },
        [&] {
            benchmark::DoNotOptimize(db.rawPage("", rawCursor));
            // Catches up only after the raw read. With the repository call first in an iteration,
            // the cursor has already moved on by now, while rawCursor still pointed at the page
            // just fetched, so both sides read the same rows.
            rawCursor = cursor;
        });
}
BENCHMARK(BM_HistoryEachNextPageOver100000Jobs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void BM_HistoryFilteredFirstPageOver100000Jobs(benchmark::State& state)
{
    HundredThousandJobs& db = jobs();
    data::PrintJobRepository repo(*db.helper);
    PrintHistoryFilter filter;
    filter.statusGroup = HistoryStatusGroup::failed;
    filter.printKind = HistoryPrintKind::kot;
    filter.printerId = QStringLiteral("p2");
    // Must select the same rows as the filter above. Printer p2 has i % 4 = 2 and failures have i
    // % 7 = 0, which together give i = 14, 42, 70 and so on: 3,571 of the 100,000 jobs, and being
    // even they are all KOT.
    const char* where = " AND Status = 'FAILED' AND PrintType = 'KOT' AND PrinterId = 'p2'";
    bench::againstBaseline(
        state,
        [&] {
            auto page = awaitHistory(repo.historyPage(filter, false));
            if (!page || page->rows.empty())
                state.SkipWithError("no filtered page");
        },
        [&] { benchmark::DoNotOptimize(db.rawPage(where, std::nullopt)); });
    state.SetLabel(db.plan(where).toStdString());
}
BENCHMARK(BM_HistoryFilteredFirstPageOver100000Jobs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace
