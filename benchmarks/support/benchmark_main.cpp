/*
 * Collects a program's needs before `main` starts, then has `main` choose the application type
 * from them and call the hooks on either side of the benchmarks.
 */
#include "benchmark_main.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

#include <benchmark/benchmark.h>

namespace tabrune::bench {

namespace {
Needs& programNeeds()
{
    // Made on first use, so a ProgramNeeds global in another source file can fill it whatever the
    // order of static initialisation.
    static Needs needs;
    return needs;
}
}  // namespace

ProgramNeeds::ProgramNeeds(Needs needs) { programNeeds() = std::move(needs); }

}  // namespace tabrune::bench

int main(int argc, char** argv)
{
    const tabrune::bench::Needs& needs = tabrune::bench::programNeeds();
    std::unique_ptr<QCoreApplication> app;
    if (needs.widgets) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (needs.beforeRuns)
        needs.beforeRuns();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (needs.afterRuns)
        needs.afterRuns();
    return 0;
}
