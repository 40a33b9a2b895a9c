// What the database costs the till: order lines written in one transaction against one at a time
// (every commit waits for the disk: WAL with synchronous=FULL), and the open of a file from the
// oldest version the upgrade ladder takes.
#include "core/database/database_helper.h"
#include "core/database/schema/schema_builder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void BM_OrderLinesInOneTransaction(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        OpenDatabase open;
        DbBatch batch;
        for (int n = 0; n < kLines; ++n)
            batch.insert(QStringLiteral("OrderItemTable"), orderLine(n));
        state.ResumeTiming();
        auto done = await(open.db.commit(std::move(batch), false));
        if (!done)
            state.SkipWithError(qPrintable(done.error().message));
    }
    state.counters["lines/s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OrderLinesInOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OrderLinesOneAtATime(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        OpenDatabase open;
        state.ResumeTiming();
        for (int n = 0; n < kLines; ++n) {
            auto id = await(open.db.insert(QStringLiteral("OrderItemTable"), orderLine(n)));
            if (!id) {
                state.SkipWithError(qPrintable(id.error().message));
                break;
            }
        }
    }
    state.counters["lines/s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OrderLinesOneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
