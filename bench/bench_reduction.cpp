// Quadric edge-collapse reduction of the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made
// by ../shared/tools/make-bench-scan when missing) to 1 % (16,000 triangles), edge midpoints
// and optimal placement, on 1 thread and on all threads (the threads serve the initial quadrics
// and costs only). The counters give the triangles left and the largest distance both ways
// between scan and result (measured once, outside the timing). Skipped without the scan.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include "core/services/CQNLMonitor.h"
#include "meshops/reduction/CQNLMeshReducer.h"
#include "tests/support/MeshDeviation.h"

namespace {

void BM_ReduceMesh(benchmark::State& state)
{
    CObjTriMesh* scan = BenchScanWithEdges();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const int placement = static_cast<int>(state.range(0));
    const CBenchThreads threads(state.range(1));
    const int target = scan->GetNumTriangles() / 100;
    CObjTriMesh out;
    for (auto _ : state) {
        CQNLMeshReducer reducer;
        reducer.m_nPlacement = placement;
        out.Clear();
        if (reducer.ReduceMesh(scan, &out, target, 0, 0) != 0) {
            state.SkipWithError("reduction failed");
            break;
        }
        benchmark::DoNotOptimize(out.m_Points.data());
    }
    state.counters["threads"] = threads.Count();
    state.counters["triangles"] = out.GetNumTriangles();
    state.counters["maxdev_mm"] = MaxDeviation(*scan, out);
    state.counters["maxdev_back_mm"] = MaxDeviation(out, *scan);
}
// Placement (0 edge midpoint, 1 optimized QEM), threads (0: all).
BENCHMARK(BM_ReduceMesh)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

QNL_BENCHMARK_MAIN();
