// The bounding elements: the outer and the inner circle of a 100,000-point section band (an
// annulus 1 mm wide, spread with the golden angle) and the enclosing box of the vertices of
// upper_ios_100k.stl (its full program would hold 6 N + 2 rows of 11 floats; the steps solve it
// on the points whose rows bind). When CGAL is installed its smallest enclosing circle and its
// oriented bounding box run beside them. Each reports the result and the process's peak
// resident memory (run one benchmark per process for its own peak).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/services/CQNLMonitor.h"
#include "fitting/minmax/CBoundingElements.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"

#if QNL_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Min_circle_2.h>
#include <CGAL/Min_circle_2_traits_2.h>
#endif
#if QNL_HAVE_CGAL_OBB
#include <CGAL/Simple_cartesian.h>
#include <CGAL/optimal_bounding_box.h>

#include <algorithm>
#include <array>
#include <vector>
#endif

namespace {

double PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

CObjPointCloud& Band()
{
    static std::unique_ptr<CObjPointCloud> band = [] {
        auto cloud = std::make_unique<CObjPointCloud>(0, true);
        for (int i = 0; i < 100000; ++i) {
            const float t = 2.39996323f * i, r = 20.0f + static_cast<float>(i % 1000) / 1000.0f;
            cloud->AddPoint(r * std::cos(t), r * std::sin(t), 0.001f * std::sin(0.37f * i));
        }
        cloud->CalcBoundingBox();
        return cloud;
    }();
    return *band;
}

CObjPointCloud* ScanVertices(benchmark::State& state)
{
    static const std::unique_ptr<CObjPointCloud> vertices = []() -> std::unique_ptr<CObjPointCloud> {
        CObjTriMesh mesh;
        if (CQNLImportData(1).ReadSTL(std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.stl", &mesh) != 0)
            return nullptr;
        auto cloud = std::make_unique<CObjPointCloud>(0, true);
        for (const CQNLPt& p : mesh.m_Points)
            cloud->AddPoint(p.x, p.y, p.z);
        cloud->CalcBoundingBox();
        return cloud;
    }();
    if (!vertices)
        state.SkipWithError("upper_ios_100k.stl not available");
    return vertices.get();
}

void Quiet()
{
    CQNLMonitor::GetInstance()->m_bEnabled = getenv("QNL_BENCH_LOG") != nullptr;
}

void BM_OuterCircle(benchmark::State& state)
{
    Quiet();
    CObjPointCloud& cloud = Band();
    float normal[3], centre[3], radius = 0.0f;
    for (auto _ : state) {
        CBoundingElements fit;
        benchmark::DoNotOptimize(fit.FitOuterCircle(&cloud, normal, centre, &radius));
    }
    state.counters["radius_mm"] = radius;
    state.counters["peak_MB"] = PeakMemoryMB();
}
BENCHMARK(BM_OuterCircle)->Unit(benchmark::kMillisecond);

#if QNL_HAVE_CGAL
// CGAL's smallest enclosing circle of the same band, in the plane z = 0 it nearly lies in.
void BM_CgalMinCircle(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Traits = CGAL::Min_circle_2_traits_2<K>;
    std::vector<K::Point_2> points;
    for (const CQNLPoint* p : Band().m_Points)
        points.emplace_back(p->x, p->y);
    double radius = 0.0;
    for (auto _ : state) {
        CGAL::Min_circle_2<Traits> circle(points.begin(), points.end(), true);
        radius = std::sqrt(CGAL::to_double(circle.circle().squared_radius()));
    }
    state.counters["radius_mm"] = radius;
}
BENCHMARK(BM_CgalMinCircle)->Unit(benchmark::kMillisecond);
#endif

void BM_InnerCircle(benchmark::State& state)
{
    Quiet();
    CObjPointCloud& cloud = Band();
    float normal[3], centre[3], radius = 0.0f;
    for (auto _ : state) {
        CBoundingElements fit;
        benchmark::DoNotOptimize(fit.FitInnerCircle(&cloud, normal, centre, &radius));
    }
    state.counters["radius_mm"] = radius;
    state.counters["peak_MB"] = PeakMemoryMB();
}
BENCHMARK(BM_InnerCircle)->Unit(benchmark::kMillisecond);

void BM_EnclosingBox(benchmark::State& state)
{
    Quiet();
    CObjPointCloud* cloud = ScanVertices(state);
    if (!cloud)
        return;
    float centre[3], angles[3], sizes[3];
    for (auto _ : state) {
        CBoundingElements fit;
        benchmark::DoNotOptimize(fit.FitEnclosingBox(cloud, centre, angles, sizes));
    }
    state.counters["volume_mm3"] = sizes[0] * sizes[1] * sizes[2];
    state.counters["points"] = cloud->GetNumPoints();
    state.counters["peak_MB"] = PeakMemoryMB();
}
BENCHMARK(BM_EnclosingBox)->Unit(benchmark::kMillisecond)->Iterations(1);

#if QNL_HAVE_CGAL_OBB
// CGAL's oriented bounding box of the same vertices (its default: on their convex hull).
void BM_CgalOrientedBox(benchmark::State& state)
{
    using K = CGAL::Simple_cartesian<double>;
    CObjPointCloud* cloud = ScanVertices(state);
    if (!cloud)
        return;
    std::vector<K::Point_3> points;
    for (const CQNLPoint* p : cloud->m_Points)
        points.emplace_back(p->x, p->y, p->z);
    std::array<K::Point_3, 8> corners;
    for (auto _ : state)
        CGAL::oriented_bounding_box(points, corners);
    // The three corners nearest to the first are its neighbours along the edges.
    std::array<double, 7> d;
    for (int k = 1; k < 8; ++k)
        d[static_cast<size_t>(k - 1)] = std::sqrt(CGAL::squared_distance(corners[0], corners[static_cast<size_t>(k)]));
    std::sort(d.begin(), d.end());
    state.counters["volume_mm3"] = d[0] * d[1] * d[2];
}
BENCHMARK(BM_CgalOrientedBox)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

} // namespace

QNL_BENCHMARK_MAIN();
