// Self-intersection test and mesh repair on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing) and on the real 100 k-triangle intraoral scan:
// the full test with every crossing point listed, and the yes/no form. The search grid and the
// edge topology are built once before timing (the first call builds them, later calls reuse
// them). The test runs on all processors; set OMP_THREAD_LIMIT=1 for the one-thread figure.
// Skipped when a scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"

namespace {

const char* const kScanPath = "/tmp/upper_1m6.stl";

// Reads the scan and runs the test once, so that grid and edges exist; null when missing.
std::unique_ptr<CObjTriMesh> LoadScan(const std::string& path)
{
    auto mesh = std::make_unique<CObjTriMesh>();
    if (!std::filesystem::exists(path) || CQNLImportData(1).ReadSTL(path, mesh.get()) != 0)
        return nullptr;
    CQNLMeshFunc func;
    CObjPtCloud points;
    const int n = func.FindSelfIntersections(mesh.get(), &points);
    std::fprintf(stderr, "%s: %d triangles, %d intersection points\n", path.c_str(),
                 mesh->GetNumTriangles(), n);
    return mesh;
}

CObjTriMesh* BenchScan()
{
    static std::unique_ptr<CObjTriMesh> scan = [] {
        if (!std::filesystem::exists(kScanPath)) {
            const std::string tool = std::string(QNL_SHARED_DATA_DIR) + "/../tools/make-bench-scan";
            if (std::filesystem::exists(tool))
                std::system((tool + " >&2").c_str());
        }
        return LoadScan(kScanPath);
    }();
    return scan.get();
}

CObjTriMesh* RealScan()
{
    static std::unique_ptr<CObjTriMesh> scan =
        LoadScan(std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.stl");
    return scan.get();
}

// Argument 1: list every crossing point; 0: stop at the first (yes/no).
void RunTest(benchmark::State& state, CObjTriMesh* mesh)
{
    if (!mesh) {
        state.SkipWithError("scan not available");
        return;
    }
    CQNLMeshFunc func;
    int result = 0;
    for (auto _ : state) {
        CObjPtCloud points;
        result = func.FindSelfIntersections(mesh, state.range(0) ? &points : nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.counters["result"] = result;
    state.counters["triangles"] = mesh->GetNumTriangles();
}

void BM_SelfIntersectBenchScan(benchmark::State& state) { RunTest(state, BenchScan()); }
void BM_SelfIntersectRealScan(benchmark::State& state) { RunTest(state, RealScan()); }

// The "Repair Mesh" command's work with its parameters (wall distance 0.75 mm, holes below
// 7 mm², parts below 1000 vertices) into a new mesh: self-intersection repair, thin walls,
// smoothing around the new vertices.
void RunRepair(benchmark::State& state, CObjTriMesh* mesh)
{
    if (!mesh) {
        state.SkipWithError("scan not available");
        return;
    }
    CQNLMeshFunc func;
    int triangles = 0;
    for (auto _ : state) {
        CObjTriMesh repaired;
        func.RepairMesh(mesh, &repaired, 0.75f, 7.0f, 1000);
        triangles = repaired.GetNumTriangles();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = mesh->GetNumTriangles();
    state.counters["repaired"] = triangles;
}

void BM_RepairMeshBenchScan(benchmark::State& state) { RunRepair(state, BenchScan()); }
void BM_RepairMeshRealScan(benchmark::State& state) { RunRepair(state, RealScan()); }

} // namespace

BENCHMARK(BM_SelfIntersectBenchScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelfIntersectRealScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepairMeshBenchScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RepairMeshRealScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

QNL_BENCHMARK_MAIN();
