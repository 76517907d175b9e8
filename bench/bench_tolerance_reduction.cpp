// Tolerance reduction (vertex removal within 0.14 mm, sharp edges kept, border fixed) of the
// 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by ../shared/tools/make-bench-scan
// when missing), on 1 thread and on 8. The scan's own multi-edges and single vertex
// connections are cleaned first (outside the timing), since the reduction's clean-up would
// otherwise cut them out of the result. The counters give the triangles before and after and
// the largest distance of the cleaned scan's vertices from the result (measured once, outside
// the timing). Skipped without the scan.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "tests/support/MeshDeviation.h"

namespace {

void BM_ToleranceReduction(benchmark::State& state)
{
    static std::unique_ptr<CObjTriMesh> cleaned = [] {
        std::unique_ptr<CObjTriMesh> raw = ReadBenchScan();
        if (raw) {
            CQNLMeshFunc func;
            func.RemoveMultiEdges(raw.get(), raw.get());
            func.ClearSingleVertexConnections(raw.get(), raw.get(), 1);
        }
        return raw;
    }();
    CObjTriMesh* scan = cleaned.get();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const int threads = static_cast<int>(state.range(0));
    CObjTriMesh out;
    for (auto _ : state) {
        CReduceSTLFunc reducer;
        reducer.m_nThreads = threads;
        reducer.m_bVerbose = 0;
        reducer.m_bProgress = 0;
        out.Clear();
        if (reducer.ReduceMesh(scan, &out, 0.14f, 0.0f, 0.05f, 1, 50, -1.0f) != 0) {
            state.SkipWithError("reduction failed");
            break;
        }
        benchmark::DoNotOptimize(out.m_Points.data());
    }
    state.counters["threads"] = threads;
    state.counters["triangles_before"] = scan->GetNumTriangles();
    state.counters["triangles_after"] = out.GetNumTriangles();
    state.counters["maxdev_mm"] = MaxDeviation(*scan, out);
}
BENCHMARK(BM_ToleranceReduction)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

QNL_BENCHMARK_MAIN();
