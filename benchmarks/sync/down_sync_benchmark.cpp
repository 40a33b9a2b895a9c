// A full down-sync of a store with a 2,000-item menu from a back office on a loopback port:
// every download of the full sync, reading the menu into rows and one transaction writing
// every table, into a file with the real schema (WAL, synchronous=FULL). Reports the wall time
// per sync and the process's peak resident memory.
#include "../support/benchmark_main.h"
#include "core/database/database_helper.h"
#include "core/di/container.h"
#include "features/store_data_sync/down_sync.h"
#include "support/sample_store.h"
#include "support/signed_in_till.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>

namespace {

using namespace tabrune;

template <class T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

struct Till {
    QTemporaryDir dir;
    test::BackOfficeStandIn backOffice;
    std::unique_ptr<DatabaseHelper> database;

    Till()
    {
        test::signInOnLoopback(QDir(dir.path()), backOffice);
        test::SampleStore store;
        store.items = 2000;
        store.categories = 20;
        store.serve(backOffice);
        database = std::make_unique<DatabaseHelper>(dir.filePath(QStringLiteral("till.db")));
        if (!await(database->database()))
            qFatal("the database did not open");
    }
};

void BM_FullDownSync2000Items(benchmark::State& state)
{
    static Till till;
    const double before = peakRssMb();
    int items = 0;
    for (auto _ : state) {
        const auto outcome = await(sync::DownSync::run(nullptr, sync::DownSync::fullSyncSteps(),
                                                      sync::DownSync::fullSyncStageTexts(), nullptr, till.database.get()));
        if (!outcome.ok)
            state.SkipWithError(qPrintable(outcome.error));
        const auto count = await(till.database->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM itemTable")));
        items = count ? static_cast<int>(count->front().value(QStringLiteral("n")).toInt()) : -1;
    }
    state.counters["items"] = items;
    state.counters["peak_rss_MB"] = peakRssMb();
    state.counters["rss_before_MB"] = before;
    std::printf("full down-sync of %d items: peak RSS %.1f MB (%.1f MB before the first sync)\n", items, peakRssMb(),
                before);
}
BENCHMARK(BM_FullDownSync2000Items)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Runs under a QApplication, as the till does.
const tabrune::bench::ProgramNeeds needs({.widgets = true});

}  // namespace
