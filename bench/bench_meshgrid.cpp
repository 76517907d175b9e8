// Mesh grid and cloud grid on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing). Builds are measured apart from the queries;
// every query batch holds 10^6 queries of one of these sets (fixed seeds):
// - RandomRays: origins uniform in the scan's bounding box, directions uniform;
// - AimedRays: origins 2 mm above a random surface point along its triangle's normal, aimed
//   back at the surface, tilted up to 30 degrees from the normal;
// - NearPoints: points up to 1 mm off a random surface point (uniform in the ball), for the
//   closest surface point within 1 mm and the nearest vertex within 1 mm (cloud grid over the
//   scan's vertices, cubes of 3 and of 12 times the average point distance), and the vertices
//   within 3 average point distances of them (cubes of 3, from their filed positions).
// The rays are answered as the program answers many: from the grid's ray tree (PrepareRays);
// their second argument 0 walks the cubes of a grid without one instead, 2 asks the tree with
// its node tests four wide where the processor would take eight. Beside them, when
// Embree 3 is installed (a reference only; the program never uses Embree): the same rays as
// Embree's first-hit queries (rtcIntersect1) on the same OpenMP team, and Embree's scene build
// beside the grid's build with its ray tree, on as many threads, the two also built one after
// the other in one run (BM_MeshGridWithRaysBesideEmbree: their ratio, and the grid's hash).
// Beside the cloud grid, when nanoflann is installed (a reference only; the program never uses
// it): nanoflann's k-d tree over the same vertices (leaves of 10 points, its default) built, and
// its one-nearest-neighbour query for the same points, counted as found within 1 mm.
// The first argument of a query batch is the number of threads. Skipped when the scan can be
// neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/CQNLRayTree.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"

#ifdef QNL_HAVE_NANOFLANN
#include <nanoflann.hpp>
#endif
#ifdef QNL_HAVE_EMBREE
#include <string>

#include "bench/EmbreeScene.h"
#endif

namespace {

constexpr int kQueries = 1000000;

struct BenchData {
    std::unique_ptr<CObjTriMesh> mesh;
    std::unique_ptr<CObjPtCloud> vertices; // the scan's vertices as a cloud
    float pointDistance = 0.0f;
    std::vector<float> randomO, randomD, aimedO, aimedD, nearP;
};

void RandomUnit(std::mt19937& rng, float* d)
{
    std::normal_distribution<float> normal(0.0f, 1.0f);
    float len = 0.0f;
    while (len < 1e-3f) {
        d[0] = normal(rng), d[1] = normal(rng), d[2] = normal(rng);
        len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    d[0] /= len, d[1] /= len, d[2] /= len;
}

// A random point on a random triangle, with the triangle's unit normal.
void SurfacePoint(const CObjTriMesh& mesh, std::mt19937& rng, float* P, float* n)
{
    const CQNLMeshTri& T = mesh.m_Triangles[std::uniform_int_distribution<int>(0, mesh.GetNumTriangles() - 1)(rng)];
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float u = unit(rng), v = unit(rng);
    if (u + v > 1.0f)
        u = 1.0f - u, v = 1.0f - v;
    const float* A = &mesh.m_Points[T.v[0]].x;
    const float* B = &mesh.m_Points[T.v[1]].x;
    const float* C = &mesh.m_Points[T.v[2]].x;
    for (int a = 0; a < 3; ++a)
        P[a] = A[a] + u * (B[a] - A[a]) + v * (C[a] - A[a]);
    const float len = std::sqrt(T.nx * T.nx + T.ny * T.ny + T.nz * T.nz);
    n[0] = T.nx / len, n[1] = T.ny / len, n[2] = T.nz / len;
}

// The scan, its grid at three times the average edge length (the usual cube size), its vertex
// cloud and the query sets; null mesh when the scan is not available.
const BenchData& Data()
{
    static BenchData data = [] {
        BenchData d;
        d.mesh = ReadBenchScan();
        if (!d.mesh)
            return d;
        CObjTriMesh& mesh = *d.mesh;
        mesh.BuildMeshGrid(3.0f * mesh.GetAverageEdgeLength());
        mesh.GetMeshGrid()->PrepareRays();
        d.vertices = std::make_unique<CObjPtCloud>();
        for (const CQNLPt& p : mesh.m_Points)
            d.vertices->AddPoint(p);
        d.vertices->CalcBoundingBox();
        d.pointDistance = d.vertices->GetAvgPointDistance();
        std::fprintf(stderr, "scan: %d triangles, cube size %.4f mm, %d cubes; point distance %.4f mm\n",
                     mesh.GetNumTriangles(), mesh.GetMeshGrid()->GetCubeSize(), mesh.GetMeshGrid()->GetNumCubes(),
                     d.pointDistance);

        float box[6];
        mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        std::mt19937 rng(2024);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const float pi = 3.14159265f;
        for (std::vector<float>* v : {&d.randomO, &d.randomD, &d.aimedO, &d.aimedD, &d.nearP})
            v->resize(3 * kQueries);
        for (int i = 0; i < kQueries; ++i) {
            float* O = &d.randomO[3 * i];
            for (int a = 0; a < 3; ++a)
                O[a] = box[2 * a] + unit(rng) * (box[2 * a + 1] - box[2 * a]);
            RandomUnit(rng, &d.randomD[3 * i]);

            // Aimed: 2 mm above the surface, back along the normal tilted by up to 30 degrees.
            float P[3], n[3], side[3];
            SurfacePoint(mesh, rng, P, n);
            RandomUnit(rng, side);
            const float along = side[0] * n[0] + side[1] * n[1] + side[2] * n[2];
            float sideLen = 0.0f;
            for (int a = 0; a < 3; ++a) {
                side[a] -= along * n[a];
                sideLen += side[a] * side[a];
            }
            sideLen = std::sqrt(sideLen);
            const float tilt = std::tan(unit(rng) * pi / 6.0f);
            float* A = &d.aimedO[3 * i];
            float* D = &d.aimedD[3 * i];
            for (int a = 0; a < 3; ++a) {
                A[a] = P[a] + 2.0f * n[a];
                D[a] = -n[a] + (sideLen > 1e-6f ? tilt * side[a] / sideLen : 0.0f);
            }

            // Near: uniform in the 1 mm ball around a surface point.
            SurfacePoint(mesh, rng, P, n);
            RandomUnit(rng, side);
            const float r = std::cbrt(unit(rng));
            for (int a = 0; a < 3; ++a)
                d.nearP[3 * i + a] = P[a] + r * side[a];
        }
        return d;
    }();
    return data;
}

// Runs kQueries queries per iteration on the requested number of threads; query(i) returns 1
// for a query that found something. Reports the count and the time per query in nanoseconds.
template <class QueryFn> void RunBatch(benchmark::State& state, const char* counted, QueryFn&& query)
{
    const int threads = static_cast<int>(state.range(0));
    int count = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        count = 0;
        const auto start = std::chrono::steady_clock::now();
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1024) reduction(+ : count)
        for (int i = 0; i < kQueries; ++i)
            count += query(i);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters[counted] = count;
    state.counters["threads"] = threads;
    state.counters["ns_per_query"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * kQueries);
    state.SetItemsProcessed(state.iterations() * kQueries);
    ReportLoad(state);
}

bool HaveScan(benchmark::State& state)
{
    if (Data().mesh)
        return true;
    state.SkipWithError("benchmark scan not available");
    return false;
}

void BM_MeshGridBuild(benchmark::State& state)
{
    if (!HaveScan(state))
        return;
    CObjTriMesh* mesh = Data().mesh.get();
    const float size = mesh->GetMeshGrid()->GetCubeSize();
    const CBenchThreads threads(state.range(0));
    for (auto _ : state) {
        CQNLMeshGrid grid(mesh, size);
        benchmark::DoNotOptimize(grid.GetNumCubes());
    }
    state.counters["triangles"] = mesh->GetNumTriangles();
    state.counters["threads"] = threads.Count();
    ReportLoad(state);
}
BENCHMARK(BM_MeshGridBuild)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Cloud grid over the scan's vertices; the second argument is the cube size in average point
// distances.
void BM_CloudGridBuild(benchmark::State& state)
{
    if (!HaveScan(state))
        return;
    const CBenchThreads threads(state.range(0));
    for (auto _ : state) {
        CQNLCloudGrid grid(Data().vertices.get(), static_cast<float>(state.range(1)) * Data().pointDistance);
        benchmark::DoNotOptimize(grid.GetNumCubes());
    }
    state.counters["threads"] = threads.Count();
    ReportLoad(state);
}
BENCHMARK(BM_CloudGridBuild)->ArgsProduct({{1, 8}, {3, 12}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The scan's grid without a ray tree, for the rays that walk the cubes.
const CQNLMeshGrid& WalkGrid()
{
    static const std::unique_ptr<CQNLMeshGrid> grid = [] {
        auto walk = std::make_unique<CQNLMeshGrid>(Data().mesh.get(), Data().mesh->GetMeshGrid()->GetCubeSize());
        walk->SetRaysBeforeTree(CQNLMeshGrid::kNeverBuildTree);
        return walk;
    }();
    return *grid;
}

// First hits of the rays of one set; the second argument 0 walks the cubes.
void RunRays(benchmark::State& state, const std::vector<float>& origins, const std::vector<float>& directions)
{
    if (!HaveScan(state))
        return;
    const CQNLMeshGrid& grid = state.range(1) != 0 ? *Data().mesh->GetMeshGrid() : WalkGrid();
    const bool wide = CQNLRayTree::UsesWideNodeTests();
    CQNLRayTree::SetWideNodeTests(wide && state.range(1) != 2);
    RunBatch(state, "hits", [&](int i) {
        int tri;
        float hit[3];
        grid.FirstHitOnRay(&origins[3 * i], &directions[3 * i], tri, hit);
        return tri >= 0 ? 1 : 0;
    });
    CQNLRayTree::SetWideNodeTests(wide);
}

void BM_RandomRays(benchmark::State& state)
{
    RunRays(state, Data().randomO, Data().randomD);
}
BENCHMARK(BM_RandomRays)->ArgsProduct({{1, 8}, {1, 0, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AimedRays(benchmark::State& state)
{
    RunRays(state, Data().aimedO, Data().aimedD);
}
BENCHMARK(BM_AimedRays)->ArgsProduct({{1, 8}, {1, 0, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The grid with the ray tree its rays are answered from, as the program prepares it.
void BM_MeshGridWithRaysBuild(benchmark::State& state)
{
    if (!HaveScan(state))
        return;
    CObjTriMesh* mesh = Data().mesh.get();
    const float size = mesh->GetMeshGrid()->GetCubeSize();
    const CBenchThreads threads(state.range(0));
    for (auto _ : state) {
        CQNLMeshGrid grid(mesh, size);
        grid.PrepareRays();
        benchmark::DoNotOptimize(grid.GetNumCubes());
    }
    state.counters["threads"] = threads.Count();
    ReportLoad(state);
}
BENCHMARK(BM_MeshGridWithRaysBuild)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QNL_HAVE_EMBREE
// Embree's scene over the scan (device, buffers, committed BVH) on as many threads as the
// argument, which Embree starts itself.
void BM_EmbreeBuild(benchmark::State& state)
{
    if (!HaveScan(state))
        return;
    const std::string config = "threads=" + std::to_string(state.range(0));
    for (auto _ : state) {
        const CEmbreeScene embree(*Data().mesh, config.c_str());
        benchmark::DoNotOptimize(embree.Scene());
    }
    state.counters["threads"] = static_cast<double>(state.range(0));
    ReportLoad(state);
}
BENCHMARK(BM_EmbreeBuild)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grid with its ray tree and Embree's scene built one after the other in every iteration,
// on as many threads as the argument: their median times ("ours_ms", "embree_ms") and
// "ratio" come from the same moments of the machine. The grid's Fingerprint (cubes, lists,
// records and tree) is printed for each thread count; "fingerprints_differing" counts the
// iterations whose build hashed otherwise than the first.
void BM_MeshGridWithRaysBesideEmbree(benchmark::State& state)
{
    if (!HaveScan(state))
        return;
    CObjTriMesh* mesh = Data().mesh.get();
    const float size = mesh->GetMeshGrid()->GetCubeSize();
    const CBenchThreads threads(state.range(0));
    const std::string config = "threads=" + std::to_string(threads.Count());
    std::vector<double> ours, peer;
    uint64_t fingerprint = 0;
    int differing = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            CQNLMeshGrid grid(mesh, size);
            grid.PrepareRays();
            ours.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            const uint64_t built = grid.Fingerprint();
            if (ours.size() == 1)
                fingerprint = built;
            differing += built != fingerprint;
            start = std::chrono::steady_clock::now();
        }
        ours.back() += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        {
            const CEmbreeScene embree(*mesh, config.c_str());
            benchmark::DoNotOptimize(embree.Scene());
        }
        peer.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(1e-3 * (ours.back() + peer.back()));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : 0.5 * (v[(v.size() - 1) / 2] + v[v.size() / 2]);
    };
    state.counters["ours_ms"] = median(ours);
    state.counters["embree_ms"] = median(peer);
    state.counters["ratio"] = median(ours) / median(peer);
    state.counters["fingerprints_differing"] = differing;
    state.counters["threads"] = threads.Count();
    ReportLoad(state);
    std::fprintf(stderr, "grid with ray tree fingerprint %016llx (%d threads)\n",
                 static_cast<unsigned long long>(fingerprint), threads.Count());
}
BENCHMARK(BM_MeshGridWithRaysBesideEmbree)
    ->Arg(5)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void RunEmbreeRays(benchmark::State& state, const std::vector<float>& origins, const std::vector<float>& directions)
{
    if (!HaveScan(state))
        return;
    // Built for this run only (before the timing): Embree's task scheduler keeps the thread
    // count of the first device while any device lives, so a scene kept across runs would
    // make every later BM_EmbreeBuild run on all processors whatever its argument says.
    const CEmbreeScene embree(*Data().mesh);
    RunBatch(state, "hits", [&](int i) {
        const float* O = &origins[3 * i];
        const float* D = &directions[3 * i];
        return embree.Hits(O[0], O[1], O[2], D[0], D[1], D[2]) ? 1 : 0;
    });
}

void BM_EmbreeRandomRays(benchmark::State& state)
{
    RunEmbreeRays(state, Data().randomO, Data().randomD);
}
BENCHMARK(BM_EmbreeRandomRays)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmbreeAimedRays(benchmark::State& state)
{
    RunEmbreeRays(state, Data().aimedO, Data().aimedD);
}
BENCHMARK(BM_EmbreeAimedRays)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// Closest surface point within 1 mm.
void BM_ClosestPoints(benchmark::State& state)
{
    if (!HaveScan(state))
        return;
    const CQNLMeshGrid& grid = *Data().mesh->GetMeshGrid();
    const float* P = Data().nearP.data();
    RunBatch(state, "found", [&](int i) {
        float s, t, dist;
        int code;
        return grid.FindClosestTriangle(P + 3 * i, 1.0f, s, t, dist, code, 0) != nullptr ? 1 : 0;
    });
}
BENCHMARK(BM_ClosestPoints)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nearest vertex within 1 mm (third argument 1) or anywhere (0: no search radius, as
// nanoflann's query); the second argument is the cube size in average point distances.
void BM_NearestVertices(benchmark::State& state)
{
    if (!HaveScan(state))
        return;
    static std::unique_ptr<CQNLCloudGrid> grid;
    static long long gridFactor = 0;
    if (gridFactor != state.range(1)) {
        gridFactor = state.range(1);
        grid = std::make_unique<CQNLCloudGrid>(Data().vertices.get(),
                                               static_cast<float>(gridFactor) * Data().pointDistance);
    }
    const float* P = Data().nearP.data();
    const float radius = state.range(2) != 0 ? 1.0f : std::numeric_limits<float>::max();
    RunBatch(state, "found", [&](int i) {
        const float* q = P + 3 * i;
        const CQNLPt* p = grid->FindNearestPoint(q[0], q[1], q[2], radius);
        return p && (p->x - q[0]) * (p->x - q[0]) + (p->y - q[1]) * (p->y - q[1]) + (p->z - q[2]) * (p->z - q[2]) <= 1.0f
                   ? 1
                   : 0;
    });
}
BENCHMARK(BM_NearestVertices)->ArgsProduct({{1, 8}, {3, 12}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The vertices within 3 average point distances of the near points, read from their filed
// positions over cubes of 3 point distances (as an advancing front asks for the neighbours of
// its edges); counted as the points found.
void BM_FiledRadiusVertices(benchmark::State& state)
{
    if (!HaveScan(state))
        return;
    static const CQNLCloudGrid grid(Data().vertices.get(), 3.0f * Data().pointDistance);
    const float* P = Data().nearP.data();
    const float radius = 3.0f * Data().pointDistance;
    RunBatch(state, "found", [&](int i) {
        thread_local std::vector<CQNLPt*> near;
        near.clear();
        const float* q = P + 3 * i;
        return grid.GetFiledPointsInRadius(q[0], q[1], q[2], near, radius);
    });
}
BENCHMARK(BM_FiledRadiusVertices)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QNL_HAVE_NANOFLANN
// The scan's vertices as nanoflann's data set.
struct CVertexSource {
    const std::vector<CQNLPt>& points;
    size_t kdtree_get_point_count() const { return points.size(); }
    float kdtree_get_pt(size_t i, size_t axis) const { return (&points[i].x)[axis]; }
    template <class Box> bool kdtree_get_bbox(Box&) const { return false; }
};
using CVertexTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, CVertexSource>, CVertexSource, 3, unsigned>;

void BM_NanoflannBuild(benchmark::State& state)
{
    if (!HaveScan(state))
        return;
    const CVertexSource source{Data().vertices->m_Points};
    for (auto _ : state) {
        CVertexTree tree(3, source, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        benchmark::DoNotOptimize(tree.size(tree));
    }
    ReportLoad(state);
}
BENCHMARK(BM_NanoflannBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NanoflannNearest(benchmark::State& state)
{
    if (!HaveScan(state))
        return;
    static const CVertexSource source{Data().vertices->m_Points};
    static const CVertexTree tree(3, source, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    const float* P = Data().nearP.data();
    RunBatch(state, "found", [&](int i) {
        unsigned index = 0;
        float distance2 = 0.0f;
        tree.knnSearch(P + 3 * i, 1, &index, &distance2);
        return distance2 <= 1.0f ? 1 : 0;
    });
}
BENCHMARK(BM_NanoflannNearest)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

QNL_BENCHMARK_MAIN();
