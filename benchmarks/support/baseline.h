#pragma once
// Runs a measured operation and its baseline in the same iterations, one after the other, so
// that the machine's load weighs on both alike. The benchmark's time is the operation's; the
// counters give the baseline's time per iteration ("baseline_us") and the operation's time as
// a multiple of the baseline's ("x_baseline").

#include <benchmark/benchmark.h>

#include <chrono>

namespace tabrune::bench {

template <class Operation, class Baseline>
void againstBaseline(benchmark::State& state, Operation&& operation, Baseline&& baseline)
{
    using Clock = std::chrono::steady_clock;
    double operationSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        operation();
        const auto t1 = Clock::now();
        baseline();
        const auto t2 = Clock::now();
        const double op = std::chrono::duration<double>(t1 - t0).count();
        operationSeconds += op;
        baselineSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(op);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["baseline_us"] = n > 0 ? baselineSeconds / n * 1e6 : 0;
    state.counters["x_baseline"] = baselineSeconds > 0 ? operationSeconds / baselineSeconds : 0;
}

}  // namespace tabrune::bench
