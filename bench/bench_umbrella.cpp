// Umbrella sampling of the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing), with the edge topology built beforehand
// (untimed), and the share of vertices it keeps as a counter. Skipped without the scan.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <memory>

#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"

namespace {

void BM_UmbrellaSampling(benchmark::State& state)
{
    static std::unique_ptr<CObjTriMesh> scan = []() {
        auto mesh = ReadBenchScan();
        if (mesh)
            mesh->BuildEdges();
        return mesh;
    }();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMeshFunc f;
    f.m_pMonitor->m_bEnabled = false;
    int kept = 0;
    for (auto _ : state) {
        CObjPtCloud out;
        f.UmbrellaSampling(scan.get(), &out);
        kept = out.GetNumPoints();
        benchmark::DoNotOptimize(out.m_Points.data());
    }
    f.m_pMonitor->m_bEnabled = true;
    state.counters["vertices"] = scan->GetNumPoints();
    state.counters["kept"] = kept;
}
BENCHMARK(BM_UmbrellaSampling)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QNL_BENCHMARK_MAIN();
