// Triangle mesh hot paths on a large scan: normals, edge topology, crease normals, caches,
// picking, the reduced copy, and the full preparation a freshly read mesh needs before it can
// be drawn. The scan is /tmp/upper_1m6.stl (1.6 M triangles, made by
// ../shared/tools/make-bench-scan) or, when that is missing, the 100 k-triangle shared scan.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"

namespace {

// The function-local static runs its loader on the first call only, so the benchmarks of one run
// share one mesh and the file is read once. Callers reach it through Copy() before their timed
// loops, which keeps the reading out of the figures. The pointer is never null: a failed read is
// only reported on stderr.
const CObjTriMesh* Scan()
{
    static std::unique_ptr<CObjTriMesh> scan = [] {
        auto mesh = std::make_unique<CObjTriMesh>();
        std::string path = "/tmp/upper_1m6.stl";
        // Results from the two scans are not comparable, so the stderr line below names the file
        // that was used.
        if (!std::filesystem::exists(path))
            path = std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.stl";
        if (CQNLImportData(1).ReadSTL(path, mesh.get()) != 0)
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
        else
            std::fprintf(stderr, "scan %s: %d points, %d triangles\n", path.c_str(), mesh->GetNumPoints(),
                         mesh->GetNumTriangles());
        return mesh;
    }();
    return scan.get();
}

// A private copy of the scan's arrays (no derived data).
std::unique_ptr<CObjTriMesh> Copy()
{
    auto mesh = std::make_unique<CObjTriMesh>();
    mesh->m_Points = Scan()->m_Points;
    mesh->m_Triangles = Scan()->m_Triangles;
    // The box is the one derived value filled here; BM_Pick reads it to place its ray.
    mesh->CalcBoundingBox();
    return mesh;
}

// Call this after the timed loop, when state.iterations() holds the full count. The rate then
// reads as triangles per second: 10 iterations over 1.6 M triangles give 16 M items. The iteration
// count is 64-bit, so the product does not overflow an int on long runs.
void Report(benchmark::State& state, const CObjTriMesh& mesh)
{
    state.counters["triangles"] = mesh.GetNumTriangles();
    state.SetItemsProcessed(state.iterations() * mesh.GetNumTriangles());
}

// From bare arrays to drawable: edge topology, triangle, vertex and crease normals, box.
void BM_ReadyToDraw(benchmark::State& state)
{
    auto mesh = Copy();
    for (auto _ : state) {
        // Drops the topology left by the previous iteration, so that each one starts without
        // edges.
        mesh->DeleteEdges();
        mesh->CalcNormals();
        mesh->CalcBoundingBox();
        benchmark::DoNotOptimize(mesh->m_CreaseTriangles.data());
    }
    Report(state, *mesh);
}

void BM_BuildEdges(benchmark::State& state)
{
    auto mesh = Copy();
    for (auto _ : state) {
        mesh->BuildEdges();
        benchmark::DoNotOptimize(mesh->GetEdges());
    }
    Report(state, *mesh);
}

void BM_TriangleNormals(benchmark::State& state)
{
    auto mesh = Copy();
    for (auto _ : state)
        mesh->CalcTriangleNormals();
    Report(state, *mesh);
}

void BM_VertexNormals(benchmark::State& state)
{
    auto mesh = Copy();
    // Triangle normals and edges are prepared outside the loop, so that only the vertex normal
    // step is timed.
    mesh->CalcTriangleNormals();
    mesh->BuildEdges();
    for (auto _ : state)
        mesh->CalcVertexNormals();
    Report(state, *mesh);
}

void BM_CreaseNormals(benchmark::State& state)
{
    auto mesh = Copy();
    // The same untimed preparation as for the vertex normals, leaving the crease step alone in the
    // loop.
    mesh->CalcTriangleNormals();
    mesh->BuildEdges();
    for (auto _ : state)
        mesh->CalcCreaseNormals();
    state.counters["crease_triangles"] = static_cast<double>(mesh->m_CreaseTriangles.size());
    Report(state, *mesh);
}

// Times three calls as one figure, while Report() counts each triangle once per iteration.
void BM_EdgeLengthsAndBox(benchmark::State& state)
{
    auto mesh = Copy();
    for (auto _ : state) {
        mesh->CalcAvgEdgeLength();
        mesh->CalcMaxEdgeLength();
        mesh->CalcBoundingBox();
        benchmark::DoNotOptimize(mesh->GetAverageEdgeLength());
    }
    Report(state, *mesh);
}

void BM_MeasuresForInfo(benchmark::State& state)
{
    auto mesh = Copy();
    mesh->BuildEdges();
    CQNLMeshFunc func;
    for (auto _ : state) {
        // The three results are used nowhere else; DoNotOptimize keeps the compiler from dropping
        // their computation.
        benchmark::DoNotOptimize(func.Area(mesh.get()));
        benchmark::DoNotOptimize(func.Volume(mesh.get()));
        benchmark::DoNotOptimize(func.EulerCharacteristic(mesh.get()));
    }
    Report(state, *mesh);
}

void BM_Pick(benchmark::State& state)
{
    auto mesh = Copy();
    mesh->CalcTriangleNormals();
    float box[6];
    mesh->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The ray starts above the middle of the box and points straight down. A box of x -30 to 30, y
    // -20 to 40 and z 0 to 15 gives the origin (0, 10, 25).
    const float origin[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, box[5] + 10};
    const float down[3] = {0, 0, -1};
    int element, second;
    float hit[3];
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh->PickDistance(origin, down, 0.01f, element, second, hit));
    // The rate credits the whole mesh to each pick, however many triangles the pick really tests.
    Report(state, *mesh);
}

void BM_ReducedMesh(benchmark::State& state)
{
    auto mesh = Copy();
    mesh->CalcTriangleNormals();
    for (auto _ : state)
        mesh->BuildReducedMesh(0.02f, false);
    // Without a reduced mesh the counter shows 0.
    state.counters["reduced_triangles"] = mesh->GetReducedMesh() ? mesh->GetReducedMesh()->GetNumTriangles() : 0;
    Report(state, *mesh);
}

} // namespace

// No iteration count is fixed, so the library repeats each loop until its timing is steady enough.
// Without UseRealTime it goes by CPU time, not wall-clock time.
BENCHMARK(BM_ReadyToDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildEdges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangleNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreaseNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeLengthsAndBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasuresForInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducedMesh)->Unit(benchmark::kMillisecond);

QNL_BENCHMARK_MAIN();
