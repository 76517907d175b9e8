// The comparison with nominal on the 1.6 M-triangle benchmark scan: the signed distance of each
// of its vertices, moved 0.05 mm along its normal, to the scan itself (the per-point loop of the
// distance engine, with its border check), beside CGAL's AABB-tree closest-point query over the
// same triangles and points with the same threads when CGAL is installed (a reference only; the
// program never uses CGAL). The scan's search grid and CGAL's tree are built before the timed
// runs. Argument: threads. Counters: points, defined distances and the
// mean absolute distance (near 0.05); load1 is the machine's load average.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/BenchLoad.h"
#include "analysis/inspection/CQNLNominalDistances.h"
#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"
#include "core/services/CQNLProgress.h"

#if QNL_HAVE_CGAL
#include "bench/CgalTriangleTree.h"
#endif

namespace {

struct CComparisonInput {
    std::unique_ptr<CObjTriMesh> scan;
    std::unique_ptr<CObjPtCloud> moved;
};

CComparisonInput* Input()
{
    static std::unique_ptr<CComparisonInput> input = [] {
        auto in = std::make_unique<CComparisonInput>();
        in->scan = ReadBenchScan();
        if (!in->scan)
            return std::unique_ptr<CComparisonInput>();
        in->scan->CalcNormals();
        in->scan->CalcBoundingBox();
        in->moved = std::make_unique<CObjPtCloud>();
        for (const CQNLPt& p : in->scan->m_Points) {
            CQNLPt q = p;
            q.x += 0.05f * p.nx, q.y += 0.05f * p.ny, q.z += 0.05f * p.nz;
            in->moved->AddPoint(q);
        }
        in->moved->CalcBoundingBox();
        return in;
    }();
    return input.get();
}


void BM_NominalDistances(benchmark::State& state)
{
    CComparisonInput* in = Input();
    if (!in) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const CBenchThreads threads(state.range(0));
    QnlProgress().m_bShowProgress = false;
    CQNLNominalDistances engine(1.0f);
    // The scan's edge list and search grid are built by the first run and kept, as CGAL's tree
    // is built before its loop.
    engine.Calculate({in->scan.get()}, {in->moved.get()});
    for (auto _ : state) {
        engine.Calculate({in->scan.get()}, {in->moved.get()});
        benchmark::DoNotOptimize(engine.Lists().data());
    }
    QnlProgress().m_bShowProgress = true;
    state.counters["points"] = in->moved->GetNumPoints();
    state.counters["defined"] = engine.Stats().count;
    state.counters["mean"] = engine.Stats().Average();
    ReportLoad(state);
}
BENCHMARK(BM_NominalDistances)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

#if QNL_HAVE_CGAL
using namespace cgal_tree;

void BM_CgalClosestPoint(benchmark::State& state)
{
    CComparisonInput* in = Input();
    if (!in) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const CBenchThreads threads(state.range(0));
    static Triangles triangles = TrianglesOf(*in->scan);
    static Tree tree = [] {
        Tree built(triangles.begin(), triangles.end());
        built.accelerate_distance_queries();
        return built;
    }();
    const int n = in->moved->GetNumPoints();
    std::vector<double> distance(n);
    for (auto _ : state) {
#pragma omp parallel for schedule(dynamic, 256)
        for (int i = 0; i < n; ++i) {
            const CQNLPt& p = in->moved->m_Points[i];
            const K::Point_3 q(p.x, p.y, p.z);
            distance[i] = std::sqrt(CGAL::to_double(CGAL::squared_distance(q, tree.closest_point(q))));
        }
        benchmark::DoNotOptimize(distance.data());
    }
    double sum = 0;
    for (double d : distance)
        sum += d;
    state.counters["points"] = n;
    state.counters["mean"] = n > 0 ? sum / n : 0.0;
    ReportLoad(state);
}
BENCHMARK(BM_CgalClosestPoint)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

QNL_BENCHMARK_MAIN();
