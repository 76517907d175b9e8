#pragma once
// The machine's one-minute load average as the benchmark's "load1" counter, so that every
// figure carries the load it was measured under.
#include <benchmark/benchmark.h>

#include <cstdlib>

inline void ReportLoad(benchmark::State& state)
{
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1)
        state.counters["load1"] = load[0];
}
