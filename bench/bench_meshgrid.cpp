// Mesh grid on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing): the grid build, and batches of 10^6 nearest
// surface point and 10^6 first-hit ray queries, on one thread and on all processors. Query
// points lie within 0.1 mm (a projection onto the model) or 1 mm (ten edge lengths) of a
// random vertex in each axis; rays start there in random directions. Skipped when the scan
// can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchScan.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <omp.h>
#include <random>
#include <string>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"

namespace {

constexpr int kQueries = 1000000;

// The scan with its grid at three times the average edge length (the usual cube size); null
// when the scan is not available.
CObjTriMesh* Scan()
{
    static std::unique_ptr<CObjTriMesh> scan = []() -> std::unique_ptr<CObjTriMesh> {
        auto mesh = ReadBenchScan();
        if (!mesh)
            return nullptr;
        mesh->BuildMeshGrid(3.0f * mesh->GetAverageEdgeLength());
        std::fprintf(stderr, "scan: %d triangles, cube size %.4f mm, %d cubes\n",
                     mesh->GetNumTriangles(), mesh->GetMeshGrid()->GetCubeSize(),
                     mesh->GetMeshGrid()->GetNumCubes());
        return mesh;
    }();
    return scan.get();
}

// Query points within `spread` of random vertices in each axis and random unit directions,
// fixed seed.
struct Queries {
    std::vector<float> points, directions;
};

const Queries& MakeQueries(float spread)
{
    static std::map<float, Queries> cache;
    Queries& q = cache[spread];
    if (!q.points.empty())
        return q;
    const CObjTriMesh* mesh = Scan();
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> vertex(0, mesh->GetNumPoints() - 1);
    std::uniform_real_distribution<float> offset(-spread, spread);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    q.points.resize(3 * kQueries);
    q.directions.resize(3 * kQueries);
    for (int i = 0; i < kQueries; ++i) {
        const CQNLPt& p = mesh->m_Points[vertex(rng)];
        q.points[3 * i] = p.x + offset(rng);
        q.points[3 * i + 1] = p.y + offset(rng);
        q.points[3 * i + 2] = p.z + offset(rng);
        float* d = &q.directions[3 * i];
        float len = 0.0f;
        while (len < 1e-3f) {
            d[0] = normal(rng), d[1] = normal(rng), d[2] = normal(rng);
            len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        }
        d[0] /= len, d[1] /= len, d[2] /= len;
    }
    return q;
}

// Threads of a batch: the first argument, or all processors for 0.
int Threads(const benchmark::State& state)
{
    return state.range(0) > 0 ? static_cast<int>(state.range(0)) : omp_get_num_procs();
}

// Spread of the query points in mm: the second argument in micrometres.
float Spread(const benchmark::State& state)
{
    return static_cast<float>(state.range(1)) * 0.001f;
}

void BM_GridBuild(benchmark::State& state)
{
    CObjTriMesh* mesh = Scan();
    if (!mesh) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const float size = mesh->GetMeshGrid()->GetCubeSize();
    for (auto _ : state) {
        CQNLMeshGrid grid(mesh, size);
        benchmark::DoNotOptimize(grid.GetNumCubes());
    }
    state.counters["triangles"] = mesh->GetNumTriangles();
    state.counters["threads"] = omp_get_num_procs();
    state.SetItemsProcessed(state.iterations() * mesh->GetNumTriangles());
}
BENCHMARK(BM_GridBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs kQueries queries per iteration on the requested threads; query(grid, point, direction)
// returns 1 for a query that found something.
template <class QueryFn>
void RunBatch(benchmark::State& state, const char* counted, QueryFn&& query)
{
    CObjTriMesh* mesh = Scan();
    if (!mesh) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const CQNLMeshGrid& grid = *mesh->GetMeshGrid();
    const Queries& q = MakeQueries(Spread(state));
    const int threads = Threads(state);
    int count = 0;
    for (auto _ : state) {
        count = 0;
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1024) reduction(+ : count)
        for (int i = 0; i < kQueries; ++i)
            count += query(grid, &q.points[3 * i], &q.directions[3 * i]);
    }
    state.counters[counted] = count;
    state.counters["threads"] = threads;
    state.counters["us_per_query"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kQueries * 1e-6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

// Nearest surface point within 5 mm.
void BM_NearestPoint(benchmark::State& state)
{
    RunBatch(state, "found", [](const CQNLMeshGrid& grid, const float* point, const float*) {
        float s, t, dist;
        int code;
        return grid.FindClosestTriangle(point, 5.0f, s, t, dist, code, 0) != nullptr ? 1 : 0;
    });
}
BENCHMARK(BM_NearestPoint)->ArgsProduct({{1, 0}, {100, 1000}})->Unit(benchmark::kMillisecond)->UseRealTime();

// First triangle hit along the ray.
void BM_FirstHitOnRay(benchmark::State& state)
{
    RunBatch(state, "hits", [](const CQNLMeshGrid& grid, const float* origin, const float* dir) {
        int tri;
        float hit[3];
        grid.FirstHitOnRay(origin, dir, tri, hit);
        return tri >= 0 ? 1 : 0;
    });
}
BENCHMARK(BM_FirstHitOnRay)->ArgsProduct({{1, 0}, {100, 1000}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
