// Scan import on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing): the edge division that the geometry import
// repeats, and the whole scan import (read, clean-up, hole filling, reduction check). Skipped
// when the scan can be neither found nor made. And the geometry import (Import Geometry,
// Import Crown) of a crown stored finer than the refinement's edge: a sphere of radius 5 mm
// (314 mm^2) with 1,310,720 triangles, written to a binary STL once.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include "bench/BenchLoad.h"
#include "casting/archive/CCastIO.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/io/CQNLExportData.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjTriMesh.h"

namespace {

const CObjTriMesh* Scan()
{
    static std::unique_ptr<CObjTriMesh> scan = ReadBenchScan();
    return scan.get();
}

// One pass dividing every edge longer than 0.75 x the average edge length.
void BM_RefineParallel(benchmark::State& state)
{
    const CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    CObjTriMesh source(*scan);
    source.CalcAvgEdgeLength();
    const float length = 0.75f * source.GetAverageEdgeLength();
    int triangles = 0;
    for (auto _ : state) {
        CObjTriMesh refined;
        if (CQNLRefineMesh().RefineParallel(&source, &refined, length, 0) != 0) {
            state.SkipWithError("refinement failed");
            return;
        }
        triangles = refined.GetNumTriangles();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles_out"] = triangles;
}
BENCHMARK(BM_RefineParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole import with hole filling, from the file.
void BM_ImportScan(benchmark::State& state)
{
    if (!Scan()) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    int triangles = 0;
    for (auto _ : state) {
        CObjTriMesh mesh;
        if (CCastIO().ImportScan(kBenchScanPath, &mesh, 1) != 0) {
            state.SkipWithError("import failed");
            return;
        }
        triangles = mesh.GetNumTriangles();
    }
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_ImportScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The fine crown read, cleaned, found to gain nothing from the refinement and reduced.
void BM_ImportFineCrown(benchmark::State& state)
{
    static const std::string path = "/tmp/qnl_bench_crown_1m3.stl";
    static const bool written = [] {
        const float centre[3] = {0, 0, 0};
        CObjTriMesh crown;
        CQNLMeshFunc().MakeIcosphere(centre, 5.0f, 8, &crown);
        return CQNLExportData().WriteBinarySTL(path, &crown) == 0;
    }();
    if (!written) {
        state.SkipWithError("crown file not written");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    int triangles = 0;
    for (auto _ : state) {
        CObjTriMesh mesh;
        if (CCastIO().ImportGeometry(path, &mesh) != 0) {
            state.SkipWithError("import failed");
            return;
        }
        triangles = mesh.GetNumTriangles();
    }
    state.counters["triangles_in"] = 1310720;
    state.counters["triangles"] = triangles;
    ReportLoad(state);
}
BENCHMARK(BM_ImportFineCrown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
QNL_BENCHMARK_MAIN();
