// The six mesh checks on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing), one by one and all six as the check dialog runs
// them, with the edge topology built beforehand (untimed); and the topology clean-up (multi-edges,
// single vertex connections, normal alignment) on the 100 k-triangle intraoral scan, with what
// it repaired as counters. Skipped when a scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <omp.h>
#include <string>

#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"

namespace {

const std::string kIntraoralScan = std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.stl";

CObjTriMesh* Scan() { return BenchScanWithEdges(); }

// Runs check number `which` (dialog order) and returns the number in its result line.
int RunCheck(CQNLMeshFunc& f, CObjTriMesh* mesh, int which)
{
    CObjPtCloud cloud;
    std::vector<CQNLMeshTri*> triangles;
    std::string r;
    switch (which) {
    case 0: f.CheckOpenEdges(r, &cloud, mesh); break;
    case 1: f.CheckMultiNeighbourEdges(r, &cloud, mesh); break;
    case 2: f.CheckSingleVertexConnections(r, &cloud, mesh); break;
    case 3: f.CheckInconsistentNormals(r, &cloud, mesh); break;
    case 4: f.CheckRedundantTriangles(r, triangles, mesh); break;
    default: f.CheckDegeneratedTriangles(r, &cloud, mesh); break;
    }
    return std::atoi(r.c_str() + r.rfind(' ') + 1);
}

const char* const kCheckNames[] = {"open_edges", "multi_edges", "svc_points", "inconsistent", "redundant", "degenerated"};

// Check number state.range(0); 6 runs all six in order.
void BM_MeshCheck(benchmark::State& state)
{
    CObjTriMesh* mesh = Scan();
    if (!mesh) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMeshFunc f;
    f.m_pMonitor->m_bEnabled = false;
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state)
        for (int c = which == 6 ? 0 : which; c <= (which == 6 ? 5 : which); ++c)
            state.counters[which == 6 ? kCheckNames[c] : "found"] = RunCheck(f, mesh, c);
    f.m_pMonitor->m_bEnabled = true;
    state.SetLabel(which == 6 ? "all six" : kCheckNames[which]);
    state.counters["triangles"] = mesh->GetNumTriangles();
    state.counters["threads"] = omp_get_max_threads();
}
BENCHMARK(BM_MeshCheck)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Multi-edge removal, single vertex connections and normal alignment on a fresh copy of the
// intraoral scan per iteration (the copy untimed); the orientation check runs before the
// clean-up, before the alignment and after it.
void BM_CleanupIntraoralScan(benchmark::State& state)
{
    static std::unique_ptr<CObjTriMesh> scan = ReadBenchMesh(kIntraoralScan);
    if (!scan) {
        state.SkipWithError("intraoral scan not available");
        return;
    }
    CQNLMeshFunc f;
    f.m_pMonitor->m_bEnabled = false;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh mesh = *scan;
        const int before = mesh.GetNumTriangles();
        state.ResumeTiming();
        CObjPtCloud inScan;
        std::string r;
        mesh.UpdateEdges();
        f.CheckInconsistentNormals(r, &inScan, &mesh);
        std::vector<int> ids, multiplicities;
        f.FindMultiEdges(&mesh, ids, multiplicities);
        const int sides = f.RemoveMultiEdges(&mesh, &mesh);
        const int afterMulti = mesh.GetNumTriangles();
        const int points = mesh.GetNumPoints();
        f.ClearSingleVertexConnections(&mesh, &mesh, 0);
        mesh.UpdateEdges();
        CObjPtCloud flipped;
        f.CheckInconsistentNormals(r, &flipped, &mesh);
        f.AlignNormals(&mesh, &mesh);
        CObjPtCloud after;
        f.CheckInconsistentNormals(r, &after, &mesh);
        state.counters["flipped_edges_in_scan"] = inScan.GetNumPoints() / 2;
        state.counters["multi_edges"] = static_cast<double>(multiplicities.size());
        state.counters["sides_deleted"] = sides;
        state.counters["tris_removed"] = before - afterMulti;
        state.counters["svc_points_added"] = mesh.GetNumPoints() - points;
        state.counters["flipped_edges_before_align"] = flipped.GetNumPoints() / 2;
        state.counters["flipped_edges_after_align"] = after.GetNumPoints() / 2;
    }
    f.m_pMonitor->m_bEnabled = true;
}
BENCHMARK(BM_CleanupIntraoralScan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QNL_BENCHMARK_MAIN();
