#pragma once
// The one `main` of the benchmark programs (benchmark_main.cpp, linked into each): it makes the
// Qt application, runs the benchmarks the command line picks and shuts the library down. A
// program that needs more than a plain QCoreApplication says so once, at namespace scope:
//
//     const tabrune::bench::ProgramNeeds needs({.widgets = true, .beforeRuns = warmUp});

#include <functional>

namespace tabrune::bench {

struct Needs {
    bool widgets = false;              // a QApplication, on the offscreen platform unless one is named
    std::function<void()> beforeRuns;  // once the application is made
    std::function<void()> afterRuns;   // after the last benchmark, while the application lives
};

// Declares the program's needs; at most one per program.
class ProgramNeeds {
public:
    explicit ProgramNeeds(Needs needs);
};

}  // namespace tabrune::bench
