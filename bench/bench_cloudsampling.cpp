// Space sampling, grid sampling, outlier removal and cloud normals on the vertices of the 1.6 M-triangle
// benchmark scan (/tmp/upper_1m6.stl, about 800 000 points, made by
// ../shared/tools/make-bench-scan when missing), on one thread and on all processors. The space
// sampling uses 3 x the average point distance with smoothing, as the Space Sampling command
// opens with; the outlier removal 2 x the average point distance, as Remove Outliers does; the
// normals fit planes within 2.5 x the average point distance, without (argument 2 = 0) and with
// (1) the orientation along the spanning tree.
// Skipped when the scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <memory>
#include <omp.h>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// The scan's vertices; null when the scan is not available.
CObjPtCloud* Scan()
{
    static std::unique_ptr<CObjPtCloud> scan = []() -> std::unique_ptr<CObjPtCloud> {
        const std::unique_ptr<CObjTriMesh> mesh = ReadBenchScan();
        if (!mesh)
            return nullptr;
        auto cloud = std::make_unique<CObjPtCloud>();
        cloud->m_Points = mesh->m_Points;
        cloud->CalcBoundingBox();
        cloud->GetAvgPointDistance();
        return cloud;
    }();
    return scan.get();
}

// The scan for one run, with the run's thread count set (argument 1: one thread, 0: all
// processors); null, with the run marked skipped, when the scan is not available.
CObjPtCloud* ScanForRun(benchmark::State& state)
{
    CObjPtCloud* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return nullptr;
    }
    omp_set_num_threads(state.range(0) == 1 ? 1 : omp_get_num_procs());
    return scan;
}

void BM_SpaceSampleParallel(benchmark::State& state)
{
    CObjPtCloud* scan = ScanForRun(state);
    if (!scan)
        return;
    CQNLPtCloudFunc f;
    const float spacing = 3.0f * scan->GetAvgPointDistance();
    for (auto _ : state) {
        CObjPtCloud out;
        f.SpaceSampleParallel(scan, &out, spacing, 1, -1.0f, 0);
        benchmark::DoNotOptimize(out.GetNumPoints());
    }
    state.counters["points"] = scan->GetNumPoints();
}

void BM_ExtractFilteredPoints(benchmark::State& state)
{
    CObjPtCloud* scan = ScanForRun(state);
    if (!scan)
        return;
    CQNLPtCloudFunc f;
    const float cube = 3.0f * scan->GetAvgPointDistance();
    for (auto _ : state) {
        scan->DeleteGrid();
        CObjPtCloud out;
        f.ExtractFilteredPoints(scan, cube, &out);
        benchmark::DoNotOptimize(out.GetNumPoints());
    }
}

void BM_RemoveOutliers(benchmark::State& state)
{
    CObjPtCloud* scan = ScanForRun(state);
    if (!scan)
        return;
    CQNLPtCloudFunc f;
    const float radius = 2.0f * scan->GetAvgPointDistance();
    for (auto _ : state) {
        CObjPtCloud out;
        f.RemoveOutliers(scan, &out, radius, 1000);
        benchmark::DoNotOptimize(out.GetNumPoints());
    }
}

void BM_ComputeCloudNormals(benchmark::State& state)
{
    CObjPtCloud* scan = ScanForRun(state);
    if (!scan)
        return;
    CQNLPtCloudFunc f;
    const float radius = 2.5f * scan->GetAvgPointDistance();
    const unsigned char orient = state.range(1) != 0 ? 1 : 0;
    for (auto _ : state) {
        CObjPtCloud out;
        f.ComputeCloudNormals(scan, &out, radius, orient);
        benchmark::DoNotOptimize(out.GetNumPoints());
    }
}

} // namespace

BENCHMARK(BM_ComputeCloudNormals)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpaceSampleParallel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractFilteredPoints)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveOutliers)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

QNL_BENCHMARK_MAIN();
