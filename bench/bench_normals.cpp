// Neighbour cloud and normal orientation on the vertices of the 1.6 M-triangle benchmark scan
// (/tmp/upper_1m6.stl, about 800 000 points, made by ../shared/tools/make-bench-scan when
// missing), with the mesh's vertex normals flipped at random: the neighbourhood lists, the
// neighbour graph, the spanning forest with the orientation walk, and the whole normal
// estimation (plane fits, orientation, outward test), on one thread and on all processors.
// The radius is 2.8 x the average point distance, as the program's normal estimation uses.
// Skipped when the scan can be neither found nor made.
//
// With Open3D installed (a reference only; the program never uses it), BM_Open3DNormals
// estimates the normals of the same points by Open3D's radius search of the same radius, and
// with argument 1 also orients them by its consistent tangent-plane walk (k = 10 neighbours),
// as ours does; each on one thread and on all processors. Every benchmark reports the load.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <omp.h>
#include <string>

#include "geometry/graphs/CMinSpanningTree.h"
#include "geometry/grids/CQNLNbCloud.h"
#include "geometry/CQNLRandom.h"
#include "geometry/graphs/CRiemannianGraph.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"

#ifdef QNL_HAVE_OPEN3D
#include <open3d/geometry/KDTreeSearchParam.h>
#include <open3d/geometry/PointCloud.h>
#endif

namespace {


// The scan's vertices with their normals, about half of them flipped; null when the scan is
// not available.
const CObjPtCloud* Scan()
{
    static std::unique_ptr<CObjPtCloud> scan = []() -> std::unique_ptr<CObjPtCloud> {
        const std::unique_ptr<CObjTriMesh> scanMesh = ReadBenchScan();
        if (!scanMesh)
            return nullptr;
        const CObjTriMesh& mesh = *scanMesh;
        auto cloud = std::make_unique<CObjPtCloud>();
        cloud->m_Points = mesh.m_Points;
        QnlSrand(3);
        for (CQNLPt& p : cloud->m_Points)
            if (QnlRand() & 1)
                p.nx = -p.nx, p.ny = -p.ny, p.nz = -p.nz;
        cloud->CalcBoundingBox();
        cloud->CalcAvgPointDistance();
        std::fprintf(stderr, "scan: %d points, average point distance %.4f mm\n", cloud->GetNumPoints(),
                     cloud->m_fAvgPointDistance);
        return cloud;
    }();
    return scan.get();
}

// A fresh copy of the scan's points (the grid is rebuilt on first use).
std::unique_ptr<CObjPtCloud> Copy()
{
    auto cloud = std::make_unique<CObjPtCloud>();
    cloud->m_Points = Scan()->m_Points;
    cloud->CalcBoundingBox();
    cloud->m_fAvgPointDistance = Scan()->m_fAvgPointDistance;
    cloud->UpdateGrid(3.0f * cloud->m_fAvgPointDistance);
    return cloud;
}

// Sets the thread count of the run (argument 0: all processors) and skips without the scan.
bool Prepare(benchmark::State& state)
{
    if (!Scan()) {
        state.SkipWithError("benchmark scan not available");
        return false;
    }
    omp_set_num_threads(state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0)));
    state.counters["points"] = Scan()->GetNumPoints();
    return true;
}

void BM_NbCloudBuild(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    auto cloud = Copy();
    const float radius = 2.8f * cloud->m_fAvgPointDistance;
    size_t entries = 0;
    for (auto _ : state) {
        CQNLNbCloud nb(cloud.get(), radius, 3.0f);
        entries = nb.m_Neighbours.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_NbCloudBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GraphBuild(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    auto cloud = Copy();
    const float radius = 2.8f * cloud->m_fAvgPointDistance;
    size_t edges = 0;
    for (auto _ : state) {
        CRiemannianGraph graph(cloud.get(), radius, false, true);
        edges = graph.m_Edges.size();
    }
    state.counters["edges"] = static_cast<double>(edges);
}
BENCHMARK(BM_GraphBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpanningTreeAndOrientation(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    auto cloud = Copy();
    CRiemannianGraph graph(cloud.get(), 2.8f * cloud->m_fAvgPointDistance, false, true);
    for (auto _ : state) {
        CMinSpanningTree tree;
        tree.Build(graph, true);
        tree.OrientNormals();
        state.counters["roots"] = tree.GetNumRoots();
    }
}
BENCHMARK(BM_SpanningTreeAndOrientation)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EstimateNormals(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    int without = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto cloud = Copy();
        state.ResumeTiming();
        CQNLNbCloud nb(cloud.get(), 2.8f * cloud->m_fAvgPointDistance, 3.0f);
        nb.EstimateNormals(0.5f);
        state.PauseTiming();
        without = static_cast<int>(std::count_if(cloud->m_Points.begin(), cloud->m_Points.end(),
                                                 [](const CQNLPt& p) { return p.state == -1; }));
        state.ResumeTiming();
    }
    // The points whose neighbourhood holds fewer than half the average count: no normal.
    state.counters["without_normal"] = without;
    ReportLoad(state);
}
BENCHMARK(BM_EstimateNormals)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

#ifdef QNL_HAVE_OPEN3D
// Open3D's normals of the same points (argument 0: estimate only; 1: estimate and orient), on
// the thread count of the second argument (0: all processors).
void BM_Open3DNormals(benchmark::State& state)
{
    if (!Scan()) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const int threads = state.range(1) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(1));
    omp_set_num_threads(threads);
    const double radius = 2.8 * Scan()->m_fAvgPointDistance;
    open3d::geometry::PointCloud points;
    for (const CQNLPt& p : Scan()->m_Points)
        points.points_.emplace_back(p.x, p.y, p.z);
    for (auto _ : state) {
        state.PauseTiming();
        open3d::geometry::PointCloud cloud = points;
        state.ResumeTiming();
        cloud.EstimateNormals(open3d::geometry::KDTreeSearchParamRadius(radius), false);
        if (state.range(0) == 1)
            cloud.OrientNormalsConsistentTangentPlane(10);
        benchmark::DoNotOptimize(cloud.normals_.data());
    }
    state.counters["points"] = Scan()->GetNumPoints();
    ReportLoad(state);
}
BENCHMARK(BM_Open3DNormals)
    ->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
#endif

} // namespace

QNL_BENCHMARK_MAIN();
