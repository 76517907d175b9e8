// Tolerance decimation of the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing): the import's tolerance (0.01 mm, colour limit
// 20, edge length 1.0) and larger tolerances, each with 1 thread and with all threads (second
// argument 0). The counters give the triangles left, the share kept and the largest distance
// of the scan's vertices from the result and back (measured once, outside the timing). Skipped without
// the scan.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "meshops/decimation/CQNLMeshDecimation.h"
#include "tests/support/MeshDeviation.h"

namespace {

void BM_Decimate(benchmark::State& state)
{
    CObjTriMesh* scan = BenchScanWithEdges();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const float tolerance = static_cast<float>(state.range(0)) / 1000.0f;
    const CBenchThreads threads(state.range(1));
    CObjTriMesh out;
    for (auto _ : state) {
        CQNLMeshDecimation decimation;
        decimation.m_bVerbose = 0;
        decimation.Decimate(scan, tolerance, 0, 3, 1.0f, 20, &out);
        benchmark::DoNotOptimize(out.m_Points.data());
    }
    state.counters["threads"] = threads.Count();
    state.counters["triangles"] = out.GetNumTriangles();
    state.counters["kept_pct"] = 100.0 * out.GetNumTriangles() / std::max(1, scan->GetNumTriangles());
    state.counters["maxdev_mm"] = MaxDeviation(*scan, out);
    state.counters["maxdev_back_mm"] = MaxDeviation(out, *scan);
}
// Tolerance in micrometres, threads (0: all).
BENCHMARK(BM_Decimate)
    ->Args({10, 1})
    ->Args({10, 0})
    ->Args({50, 0})
    ->Args({140, 1})
    ->Args({140, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

QNL_BENCHMARK_MAIN();
