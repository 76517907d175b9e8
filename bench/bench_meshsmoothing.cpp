// Mesh smoothing of the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing): the limited smoothing (10 iterations) and the
// plain umbrella smoothing (3 passes) with 1 thread and with all threads (the argument), and
// the implicit fairing of a region of about 20,000 vertices. Skipped without the scan.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "meshops/smoothing/CQNLSmoother.h"

namespace {

CObjTriMesh* Scan() { return BenchScanWithEdges(); }

// Runs the benchmark loop with the team size of the argument (0: all threads).
template <class Work>
void RunWithThreads(benchmark::State& state, Work work)
{
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const CBenchThreads threads(state.range(0));
    CQNLSmoother smoother;
    smoother.m_pMonitor->m_bEnabled = false;
    for (auto _ : state) {
        CObjTriMesh out;
        work(smoother, scan, out);
        benchmark::DoNotOptimize(out.m_Points.data());
    }
    smoother.m_pMonitor->m_bEnabled = true;
    state.counters["threads"] = threads.Count();
    state.counters["vertices"] = scan->GetNumPoints();
}

void BM_SmoothMeshLimited(benchmark::State& state)
{
    RunWithThreads(state, [](CQNLSmoother& s, CObjTriMesh* scan, CObjTriMesh& out) {
        s.SmoothMeshLimited(scan, &out, 10, 0.05f, 0);
    });
}
BENCHMARK(BM_SmoothMeshLimited)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmoothMeshLaplacian(benchmark::State& state)
{
    RunWithThreads(state, [](CQNLSmoother& s, CObjTriMesh* scan, CObjTriMesh& out) {
        s.SmoothMeshLaplacian(scan, &out, 3, nullptr);
    });
}
BENCHMARK(BM_SmoothMeshLaplacian)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmoothMeshImplicit(benchmark::State& state)
{
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    // The 20,000 vertices nearest to the first vertex: a compact region of the surface.
    const CQNLPt& seed = scan->m_Points[0];
    std::vector<std::pair<float, int>> byDistance;
    for (int i = 0; i < scan->GetNumPoints(); ++i) {
        const CQNLPt& p = scan->m_Points[static_cast<size_t>(i)];
        byDistance.push_back({(p.x - seed.x) * (p.x - seed.x) + (p.y - seed.y) * (p.y - seed.y) + (p.z - seed.z) * (p.z - seed.z), i});
    }
    std::nth_element(byDistance.begin(), byDistance.begin() + 20000, byDistance.end());
    std::vector<int> region;
    for (int k = 0; k < 20000; ++k)
        region.push_back(byDistance[static_cast<size_t>(k)].second);
    CQNLSmoother smoother;
    smoother.m_pMonitor->m_bEnabled = false;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh mesh = *scan;
        mesh.BuildEdges();
        state.ResumeTiming();
        smoother.SmoothMeshImplicit(&mesh, region, 1.0f);
        benchmark::DoNotOptimize(mesh.m_Points.data());
    }
    smoother.m_pMonitor->m_bEnabled = true;
    state.counters["region"] = 20000;
}
BENCHMARK(BM_SmoothMeshImplicit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

QNL_BENCHMARK_MAIN();
