// What the database costs the till: order lines written in one transaction against one at a time
// (every commit waits for the disk: WAL with synchronous=FULL), and the open of a file from the
// oldest version the upgrade ladder takes. The writes run their baseline in the same iterations:
// the same rows inserted into the same table of a file set up alike, straight through SQLite's C
// interface on the calling thread, so "x_baseline" is what our layer (worker thread, jobs, values)
// costs on top of SQLite whatever the machine's load.
#include "../support/baseline.h"
#include "core/database/database_helper.h"
#include "core/database/schema/schema_builder.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

using namespace tabrune;

constexpr int kLines = 10000;

template <class T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

DbValues orderLine(int n)
{
    return DbValues({{QStringLiteral("localItemId"), QStringLiteral("line-%1").arg(n)},
                     {QStringLiteral("orderId"), QStringLiteral("order-%1").arg(n / 10)},
                     {QStringLiteral("itemUuid"), QStringLiteral("item-%1").arg(n % 97)},
                     {QStringLiteral("orderItemStatus"), QStringLiteral("Pending")},
                     {QStringLiteral("quantity"), 1 + n % 3},
                     {QStringLiteral("itemPrice"), 4.5 + (n % 7)},
                     {QStringLiteral("itemTitle"), QStringLiteral("Soup of the day")},
                     {QStringLiteral("createdAt"), QString::number(1700000000000LL + n)},
                     {QStringLiteral("itemSequenceNo"), 0}});
}

struct OpenDatabase {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> helper;
    Database db;

    OpenDatabase() : helper(std::make_unique<DatabaseHelper>(dir.filePath(QStringLiteral("bench.db"))))
    {
        auto opened = await(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
        db = *opened;
    }
};

// A file made by the till's own open (so the table is the real one), then written to through
// SQLite alone with the same durability settings.
class RawFile {
public:
    RawFile()
    {
        const QString path = dir_.filePath(QStringLiteral("raw.db"));
        {
            DatabaseHelper helper(path);
            if (auto made = await(helper.database()); !made)
                qFatal("%s", qPrintable(made.error().message));
        }
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
    }
    ~RawFile() { sqlite3_close_v2(db_); }

    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(db_));
    }

    // Inserts `lines` rows like orderLine(n), each in its own transaction or all in one.
    void insert(int lines, bool oneTransaction)
    {
        const DbValues first = orderLine(0);
        QStringList columns;
        QStringList marks;
        for (const auto& [name, value] : first.cells()) {
            columns << name;
            marks << QStringLiteral("?");
        }
        const QByteArray sql = QStringLiteral("INSERT INTO OrderItemTable (%1) VALUES (%2)")
                                   .arg(columns.join(u','), marks.join(u','))
                                   .toUtf8();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(db_));
        if (oneTransaction)
            exec("BEGIN IMMEDIATE");
        for (int n = 0; n < lines; ++n) {
            const DbValues row = orderLine(n);
            int index = 1;
            for (const auto& [name, value] : row.cells()) {
                switch (value.type()) {
                case DbValue::Type::Integer:
                    sqlite3_bind_int64(statement, index, *value.integer());
                    break;
                case DbValue::Type::Real:
                    sqlite3_bind_double(statement, index, *value.real());
                    break;
                case DbValue::Type::Text: {
                    const QByteArray text = value.text()->toUtf8();
                    sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    break;
                }
                default:
                    sqlite3_bind_null(statement, index);
                }
                ++index;
            }
            if (sqlite3_step(statement) != SQLITE_DONE)
                qFatal("%s", sqlite3_errmsg(db_));
            sqlite3_reset(statement);
        }
        if (oneTransaction)
            exec("COMMIT");
        sqlite3_finalize(statement);
    }

private:
    QTemporaryDir dir_;
    sqlite3* db_ = nullptr;
};

// Both sides are set up outside the timed part; the iteration time is ours, the baseline's goes
// into the counters.
template <class Ours>
void againstRawInserts(benchmark::State& state, bool oneTransaction, Ours ours)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        OpenDatabase open;
        RawFile raw;
        const auto t0 = Clock::now();
        if (!ours(open)) {
            state.SkipWithError("our insert failed");
            break;
        }
        const auto t1 = Clock::now();
        raw.insert(kLines, oneTransaction);
        const auto t2 = Clock::now();
        const double mine = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += mine;
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(mine);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["baseline_ms"] = n > 0 ? rawSeconds / n * 1e3 : 0;
    state.counters["x_baseline"] = rawSeconds > 0 ? oursSeconds / rawSeconds : 0;
    state.counters["lines/s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OrderLinesInOneTransaction(benchmark::State& state)
{
    againstRawInserts(state, true, [](OpenDatabase& open) {
        DbBatch batch;
        for (int n = 0; n < kLines; ++n)
            batch.insert(QStringLiteral("OrderItemTable"), orderLine(n));
        return await(open.db.commit(std::move(batch), false)).ok();
    });
}
BENCHMARK(BM_OrderLinesInOneTransaction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_OrderLinesOneAtATime(benchmark::State& state)
{
    againstRawInserts(state, false, [](OpenDatabase& open) {
        for (int n = 0; n < kLines; ++n)
            if (!await(open.db.insert(QStringLiteral("OrderItemTable"), orderLine(n))).ok())
                return false;
        return true;
    });
}
BENCHMARK(BM_OrderLinesOneAtATime)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A file of version 9 runs every step of the ladder, from the first (10) to the last (72).
void BM_OpenAndMigrateFromOldestVersion(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("old.db"));
        {
            auto c = SqliteConnection::open(file);
            DbStatus made = c->transaction([&] { return schema::SchemaBuilder(*c).createHistoricSchema(9); });
            if (!made)
                qFatal("%s", qPrintable(made.error().message));
        }
        state.ResumeTiming();
        DatabaseHelper helper(file);
        auto db = await(helper.database());
        if (!db)
            state.SkipWithError(qPrintable(db.error().message));
    }
}
BENCHMARK(BM_OpenAndMigrateFromOldestVersion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_OpenNewFile(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        DatabaseHelper helper(dir.filePath(QStringLiteral("new.db")));
        auto db = await(helper.database());
        if (!db)
            state.SkipWithError(qPrintable(db.error().message));
    }
}
BENCHMARK(BM_OpenNewFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_OpenCurrentFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("current.db"));
    { DatabaseHelper first(file); (void)await(first.database()); }
    for (auto _ : state) {
        DatabaseHelper helper(file);
        auto db = await(helper.database());
        if (!db)
            state.SkipWithError(qPrintable(db.error().message));
    }
}
BENCHMARK(BM_OpenCurrentFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
