#pragma once
// The main function of a benchmark that starts as the program does (QnlSleepingWorkers:
// OpenMP's waiting threads sleep), so that its figures are the program's own on a loaded machine.
#include <benchmark/benchmark.h>

#include "platform/QnlSleepingWorkers.h"

inline int RunBenchmarksAsTheProgramStarts(int argc, char** argv)
{
    QnlSleepingWorkers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main function of every benchmark, in place of Google Benchmark's BENCHMARK_MAIN.
#define QNL_BENCHMARK_MAIN()                                                                       \
    int main(int argc, char** argv) { return RunBenchmarksAsTheProgramStarts(argc, argv); }      \
    static_assert(true, "")
