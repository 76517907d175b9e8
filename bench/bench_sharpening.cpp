// Normal filtering and sharpening of the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl,
// made by ../shared/tools/make-bench-scan when missing): FilterMesh with the offset module's
// values (50 degrees, 10 normal and 5 vertex iterations) and the sharpening with the command's
// defaults, each on a fresh copy of the scan (the copy is not timed). The normal filtering uses
// all threads (the argument 1 runs it on one); the vertex update runs on the caller's thread.
// Skipped without the scan.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include "core/services/CQNLMonitor.h"
#include "meshops/sharpening/CQNLMeshSharpening.h"

namespace {

template <class Work>
void RunOnCopies(benchmark::State& state, Work work)
{
    CObjTriMesh* scan = BenchScanWithEdges();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const CBenchThreads threads(state.range(0));
    CQNLMeshSharpening sharpening;
    sharpening.m_bShowProgress = false;
    sharpening.m_pMonitor->m_bEnabled = false;
    CObjTriMesh copy;
    for (auto _ : state) {
        state.PauseTiming();
        copy = *scan;
        state.ResumeTiming();
        if (work(sharpening, copy) != 0)
            state.SkipWithError("the step failed");
        benchmark::DoNotOptimize(copy.m_Points.data());
    }
    sharpening.m_pMonitor->m_bEnabled = true;
    state.counters["threads"] = threads.Count();
    state.counters["triangles"] = scan->GetNumTriangles();
}

void BM_FilterMesh(benchmark::State& state)
{
    RunOnCopies(state, [](CQNLMeshSharpening& s, CObjTriMesh& mesh) {
        return s.FilterMesh(&mesh, 0.87266463f, 10, 5, &mesh);
    });
}
BENCHMARK(BM_FilterMesh)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_SharpenMesh(benchmark::State& state)
{
    RunOnCopies(state, [](CQNLMeshSharpening& s, CObjTriMesh& mesh) {
        return s.SharpenMesh(&mesh, CQNLMeshSharpening::SharpenParameters{});
    });
}
BENCHMARK(BM_SharpenMesh)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
QNL_BENCHMARK_MAIN();
