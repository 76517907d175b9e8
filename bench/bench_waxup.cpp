// "Mesh Subtraction" (33444) on the 1.6 M-triangle benchmark scan against a copy of it whose
// vertices are moved 0.05 mm along their normals, with the command's start values (0.05 mm,
// 45 degrees, 1000), beside CGAL's AABB-tree closest-point queries for the same triangle centroids
// of the scan on the copy's triangles with the same threads when CGAL is installed (a reference
// only; the program never uses CGAL). Each run builds its search structure: the copy's triangle
// grid for the subtraction, the tree and its distance acceleration for CGAL. Argument: threads.
// Counters: triangles in, triangles kept; load1 is the machine's load average.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"
#include "scanmodules/plenk/CPlenk_WaxUpDiff.h"

#if QNL_HAVE_CGAL
#include "bench/CgalTriangleTree.h"
#endif

namespace {

struct CSubtractionInput {
    std::unique_ptr<CObjTriMesh> scan;
    std::unique_ptr<CObjTriMesh> offset;
};

CSubtractionInput* Input()
{
    static std::unique_ptr<CSubtractionInput> input = [] {
        auto in = std::make_unique<CSubtractionInput>();
        in->scan = ReadBenchScan();
        if (!in->scan)
            return std::unique_ptr<CSubtractionInput>();
        in->scan->CalcNormals();
        in->scan->CalcBoundingBox();
        in->offset = std::make_unique<CObjTriMesh>(*in->scan);
        for (CQNLPt& p : in->offset->m_Points) {
            p.x += 0.05f * p.nx;
            p.y += 0.05f * p.ny;
            p.z += 0.05f * p.nz;
        }
        in->offset->CalcNormals();
        in->offset->CalcBoundingBox();
        return in;
    }();
    return input.get();
}


void BM_MeshSubtraction(benchmark::State& state)
{
    CSubtractionInput* in = Input();
    if (!in) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const CBenchThreads threads(state.range(0));
    int kept = 0;
    for (auto _ : state) {
        in->offset->DeleteMeshGrid();
        CObjTriMesh result;
        CPlenk_WaxUpDiff().SubtractMesh(in->scan.get(), in->offset.get(), &result, 0.05f, 45.0f * 3.1415927f / 180.0f,
                                        1000);
        kept = result.GetNumTriangles();
        benchmark::DoNotOptimize(result.m_Triangles.data());
    }
    state.counters["triangles"] = in->scan->GetNumTriangles();
    state.counters["kept"] = kept;
    ReportLoad(state);
}
BENCHMARK(BM_MeshSubtraction)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

#if QNL_HAVE_CGAL
using namespace cgal_tree;

void BM_CgalClosestCentroids(benchmark::State& state)
{
    CSubtractionInput* in = Input();
    if (!in) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const CBenchThreads threads(state.range(0));
    static Triangles triangles = TrianglesOf(*in->offset);
    std::vector<K::Point_3> centroids;
    for (const CQNLMeshTri& tri : in->scan->m_Triangles) {
        const CQNLPt& a = in->scan->m_Points[tri.v[0]];
        const CQNLPt& b = in->scan->m_Points[tri.v[1]];
        const CQNLPt& c = in->scan->m_Points[tri.v[2]];
        centroids.emplace_back((a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0);
    }
    const int n = static_cast<int>(centroids.size());
    std::vector<double> distance(static_cast<size_t>(n));
    for (auto _ : state) {
        Tree tree(triangles.begin(), triangles.end());
        tree.accelerate_distance_queries();
#pragma omp parallel for schedule(dynamic, 256)
        for (int i = 0; i < n; ++i) {
            const K::Point_3& q = centroids[static_cast<size_t>(i)];
            distance[static_cast<size_t>(i)] = std::sqrt(CGAL::to_double(CGAL::squared_distance(q, tree.closest_point(q))));
        }
        benchmark::DoNotOptimize(distance.data());
    }
    int near = 0;
    for (double d : distance)
        near += d < 0.05 + 1e-4;
    state.counters["triangles"] = n;
    state.counters["near"] = near;
    ReportLoad(state);
}
BENCHMARK(BM_CgalClosestCentroids)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

QNL_BENCHMARK_MAIN();
