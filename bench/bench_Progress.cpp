// Cost of reporting progress from a tight loop: one SetProgress call per element of a
// million-element loop, with the per-mille value changing every thousand elements.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "app/program/CQNLApp.h"
#include "platform/headless/CHeadlessUserInterface.h"

static void BM_SetProgressPerElement(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CQNLApp app;
    for (auto _ : state) {
        HeadlessUI().m_Progress.clear();
        int cancelled = 0;
        for (int i = 0; i < n; ++i)
            cancelled += app.SetProgress(static_cast<int>(static_cast<long long>(i) * 1000 / n));
        app.SetProgress(0);
        benchmark::DoNotOptimize(cancelled);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SetProgressPerElement)->Arg(1000000)->Unit(benchmark::kMillisecond);

QNL_BENCHMARK_MAIN();
