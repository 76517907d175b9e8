// The cloud filters on the vertices of the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl,
// about 800 000 points, made by ../shared/tools/make-bench-scan when missing), on one thread
// and on all processors: the LOP filter, the Laplacian smoothing along normals and the general
// smoothing. When CGAL's headers are installed its WLOP simplification and jet smoothing run
// beside them on the same neighbourhood radius (a reference only: the program never uses
// CGAL; CGAL runs sequentially here). Every run reports the load average as "load1".
// Skipped when the scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdlib>
#include <iterator>
#include <vector>

#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"

#if QNL_HAVE_CGAL
#include <CGAL/Simple_cartesian.h>
#include <CGAL/wlop_simplify_and_regularize_point_set.h>
#if QNL_HAVE_CGAL_JET
#include <CGAL/jet_smooth_point_set.h>
#endif
#endif

namespace {

// Radii in average point distances of the scan: the Laplacian smoothing's first meshing
// level (3.5, 3 iterations, limit 0.05 mm), the general smoothing's dialog start (3, 10
// iterations, limit 0.05 mm), and the LOP filter's samples (2) and support (6, 5 iterations).
constexpr float kLaplaceRadius = 3.5f, kGeneralRadius = 3.0f, kLopSample = 2.0f, kLopSupport = 6.0f;
constexpr int kLopIterations = 5;

// The scan's vertices with their normals, read once per process; null when not available.
CObjPtCloud* Vertices()
{
    static std::unique_ptr<CObjPtCloud> cloud = []() -> std::unique_ptr<CObjPtCloud> {
        auto mesh = ReadBenchScan();
        if (!mesh)
            return nullptr;
        mesh->BuildEdges();
        mesh->CalcNormals();
        auto out = std::make_unique<CObjPtCloud>();
        CQNLEditFunc().CopyMeshVerticesToPtCloud(mesh.get(), out.get());
        out->GetAvgPointDistance();
        return out;
    }();
    return cloud.get();
}

CObjPtCloud* ForRun(benchmark::State& state)
{
    ReportLoad(state);
    CObjPtCloud* cloud = Vertices();
    if (!cloud)
        state.SkipWithError("benchmark scan not available");
    return cloud;
}

void BM_LopFilter(benchmark::State& state)
{
    CObjPtCloud* cloud = ForRun(state);
    if (!cloud)
        return;
    CBenchThreads threads(state.range(0));
    const float a = cloud->GetAvgPointDistance();
    CQNLPtCloudFunc f;
    for (auto _ : state) {
        CObjPtCloud out;
        f.LopFilter(cloud, kLopSample * a, kLopSupport * a, 0.3f, kLopIterations, &out);
        state.counters["samples"] = out.GetNumPoints();
    }
}

void BM_SmoothCloudWithNormals(benchmark::State& state)
{
    CObjPtCloud* cloud = ForRun(state);
    if (!cloud)
        return;
    CBenchThreads threads(state.range(0));
    const float a = cloud->GetAvgPointDistance();
    CQNLSmoother s;
    for (auto _ : state) {
        CObjPtCloud out;
        s.SmoothCloudWithNormals(cloud, &out, kLaplaceRadius * a, 3, 0.05f, 1);
    }
}

void BM_SmoothGeneralCloud(benchmark::State& state)
{
    CObjPtCloud* cloud = ForRun(state);
    if (!cloud)
        return;
    CBenchThreads threads(state.range(0));
    const float a = cloud->GetAvgPointDistance();
    CQNLSmoother s;
    for (auto _ : state) {
        CObjPtCloud out;
        s.SmoothGeneralCloud(cloud, &out, kGeneralRadius * a, 10, 0.05f, -1.0f, 1, 1, 0);
    }
}

#if QNL_HAVE_CGAL
using CgalKernel = CGAL::Simple_cartesian<double>;
using CgalPoint = CgalKernel::Point_3;

std::vector<CgalPoint> CgalPoints(const CObjPtCloud& cloud)
{
    std::vector<CgalPoint> points;
    points.reserve(cloud.m_Points.size());
    for (const CQNLPt& p : cloud.m_Points)
        points.emplace_back(p.x, p.y, p.z);
    return points;
}

// WLOP with as many samples as our first sampling keeps, the same support and iterations.
void BM_CgalWlop(benchmark::State& state)
{
    CObjPtCloud* cloud = ForRun(state);
    if (!cloud)
        return;
    const float a = cloud->GetAvgPointDistance();
    CObjPtCloud probe(*cloud), first;
    CQNLPtCloudFunc().SpaceSampleWithNormals(&probe, &first, kLopSample * a, 1, 0.5f);
    const double percentage = 100.0 * first.GetNumPoints() / cloud->GetNumPoints();
    const std::vector<CgalPoint> points = CgalPoints(*cloud);
    for (auto _ : state) {
        // WLOP reorders its input: each run works on a copy.
        std::vector<CgalPoint> input = points, out;
        CGAL::wlop_simplify_and_regularize_point_set<CGAL::Sequential_tag>(
            input, std::back_inserter(out),
            CGAL::parameters::select_percentage(percentage).neighbor_radius(kLopSupport * a).number_of_iterations(kLopIterations));
        state.counters["samples"] = static_cast<double>(out.size());
    }
}

#if QNL_HAVE_CGAL_JET
// Jet smoothing within the radius (at most 64 neighbours): one fit per point.
void CgalJet(benchmark::State& state, float radius)
{
    CObjPtCloud* cloud = ForRun(state);
    if (!cloud)
        return;
    const float a = cloud->GetAvgPointDistance();
    const std::vector<CgalPoint> source = CgalPoints(*cloud);
    for (auto _ : state) {
        std::vector<CgalPoint> points = source;
        CGAL::jet_smooth_point_set<CGAL::Sequential_tag>(points, 64, CGAL::parameters::neighbor_radius(radius * a));
    }
}

void BM_CgalJetSmoothLaplaceRadius(benchmark::State& state) { CgalJet(state, kLaplaceRadius); }
void BM_CgalJetSmoothGeneralRadius(benchmark::State& state) { CgalJet(state, kGeneralRadius); }
#endif
#endif

} // namespace

BENCHMARK(BM_LopFilter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmoothCloudWithNormals)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmoothGeneralCloud)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
#if QNL_HAVE_CGAL
BENCHMARK(BM_CgalWlop)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
#if QNL_HAVE_CGAL_JET
BENCHMARK(BM_CgalJetSmoothLaplaceRadius)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalJetSmoothGeneralRadius)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
QNL_BENCHMARK_MAIN();
