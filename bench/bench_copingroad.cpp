// The stages of the road from a stump to a coping, each timed alone as the program runs them
// after the user's answers, on the synthetic stump with its shoulder (tests/prepline/
// StumpFixtures.h: 120 segments, 0.1 mm profile steps, as read back from an STL file):
// - Prepline: the stump detection on 200 slices, the line resampled, the cut into jaw and cap.
// - Shape: Build Shape of the cap along the cut line at 0.3 mm, meshed.
// - CheckAnatomic: the shape pushed out onto the hull, the stump's offset surface 0.4 mm outside it.
// - FullyReduced: the preset reductions of Fully Reduced Coping against the hull.
// - Glue: the closed coping: the reduced coping shaped again along its own margin at 0.5 mm
//   (the outer layer), the cap shaped along the line (the inner layer), Glue Crown.
// - Bridge: a second closed coping (the first moved 10 mm, on a second stump there), Build
//   Cylinder Connector on a tube between them, Add Crown, Connect Elements.
// - SelfIntersections: Check Intersections on the reduced coping, the bridge and, where the stage applies to a
//   whole scan, on the 1.6 M-triangle benchmark scan (bench/BenchScan.h).
// - Export: the reduced coping, the bridge and the benchmark scan written as binary STL.
// Counters: triangles of the stage's result (or of the mesh checked or written).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchScan.h"
#include "coping/CVorlo_GlueTool.h"
#include "coping/CVorlo_OffsetTable.h"
#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_Tools.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"
#include "prepline/CQNLPLCorrectionInlay.h"
#include "prepline/CQNLPLDetection.h"
#include "tests/prepline/StumpFixtures.h"

namespace {

constexpr float kMinimumWall = 0.4f;
const float kBuccal[3] = {0, -1, 0}, kMesial[3] = {1, 0, 0}, kOcclusal[3] = {0, 0, 1};

// What each stage hands to the next, made once.
struct Road {
    CObjTriMesh stump, hull, cap, shape, checked, reduced, glued, bridge;
    CObjPtCloud line;
    bool ok = false;
};

// The stump as the program has it after opening its STL file.
bool ReadStump(CObjTriMesh& stump)
{
    CObjTriMesh synthetic;
    stump_fixtures::MakeStumpMesh(synthetic, 120, 0.1f);
    const std::string file = (std::filesystem::temp_directory_path() / "qnl_bench_stump.stl").string();
    if (CQNLExportData().WriteBinarySTL(file, &synthetic) != 0 || CQNLImportData(1).ReadSTL(file, &stump) != 0)
        return false;
    std::filesystem::remove(file);
    stump.CalcNormals();
    stump.CalcBoundingBox();
    return true;
}

bool CutAtPrepline(CObjTriMesh& stump, CObjTriMesh& cap, CObjPtCloud& newLine)
{
    CQNLPLDetection detection;
    CObjPtCloud detected, line;
    CObjTriMesh jaw;
    if (detection.DetectPL(&stump, 200, &detected) != 0)
        return false;
    CQNLPtCloudFunc().ResampleBySpacing(&detected, &line, 0.1f, 0);
    CQNLPLCorrectionInlay().ResampleCurve(&line);
    return detection.CutAlongPL(&stump, &line, &cap, &jaw, &newLine) >= 0;
}

bool BuildShape(CObjTriMesh& cap, CObjPtCloud& line, CObjTriMesh& shape, float distance = 0.3f)
{
    CObjPtCloud grid, border;
    if (CVorlo_Shaping().BuildShape(&cap, &line, 0, &grid, distance) != 0 || CVorlo_Tools().MeshShape(&grid, &shape, &border) != 0)
        return false;
    shape.CalcAvgEdgeLength();
    return true;
}

// The table negated and the coping offset by it against the hull, as the coping commands do.
bool Offset(CObjTriMesh& coping, std::vector<float> table, CObjTriMesh& hull, CObjTriMesh& result)
{
    for (float& v : table)
        v = -v;
    coping.CalcAvgEdgeLength();
    return CVorlo_Tools().OffsetAndClip(&coping, &result, table, &hull) == 0;
}

bool CheckAnatomic(CObjTriMesh& shape, CObjTriMesh& hull, CObjTriMesh& result)
{
    std::vector<float> table;
    CVorlo_OffsetTable().BuildCheckAnatomicTable(&shape, &hull, table);
    return Offset(shape, table, hull, result);
}

bool FullyReduce(CObjTriMesh& coping, CObjTriMesh& hull, CObjTriMesh& result)
{
    std::vector<float> table;
    if (CVorlo_OffsetTable().CalcFullyReducedTable(table, kBuccal, kMesial, kOcclusal, CVorlo_RegionValues(), &coping,
                                                  &hull, false) < 0)
        return false;
    return Offset(coping, table, hull, result);
}

// The closed coping: the outer layer shaped along the reduced coping's margin (as Get Mesh
// Boundaries gives it), the inner layer along the cut line, glued.
bool Glue(CObjTriMesh& reduced, CObjTriMesh& cap, CObjPtCloud& line, CObjTriMesh& glued)
{
    std::vector<CObjPtCloud*> loops;
    CQNLMeshBoundaries().GetBoundaries(&reduced, loops, true);
    const bool one = loops.size() == 1;
    CObjTriMesh outer, inner;
    const bool shaped = one && BuildShape(reduced, *loops[0], outer, 0.5f) && BuildShape(cap, line, inner);
    for (CObjPtCloud* loop : loops)
        delete loop;
    return shaped && CVorlo_GlueTool().GlueCrownLayers(&inner, &outer, &glued) == 0;
}

// The bridge of the coping and its copy 10 mm along x: the cylinder between them, the copings
// in one element, the cylinder glued in.
bool Bridge(const CObjTriMesh& glued, CObjTriMesh& bridge)
{
    CObjTriMesh pre(glued), post(glued), tube, cylinder;
    for (CQNLPt& p : post.m_Points)
        p.x += 10.0f;
    post.CalcNormals();
    post.CalcBoundingBox();
    CObjPtCloud grid;
    for (int r = 0; r < 12; ++r)
        for (int m = 0; m < 24; ++m) {
            const float a = 6.2831853f * (static_cast<float>(m) + 0.3f) / 24.0f;
            CQNLPt p;
            p.x = 3.0f + 4.0f * static_cast<float>(r) / 11.0f;
            p.y = 0.8f * std::cos(a);
            p.z = 5.2f + 0.8f * std::sin(a);
            grid.AddPoint(p);
        }
    vorlo::SetGridSize(&grid, 24, 12);
    CVorlo_GlueTool tool;
    if (CVorlo_Tools().MeshConnector(&grid, &tube) < 0 || tool.MakeCylinderConnector(&tube, &pre, &post, 7.0f, &cylinder) != 0)
        return false;
    std::vector<CObjPtCloud> curves;
    CObjTriMesh element(pre);
    if (tool.UniteCrown(&element, &post, curves) != 0)
        return false;
    return tool.GlueConnectorToElement(&element, &cylinder, &bridge) == 0;
}

const Road& TheRoad()
{
    static const Road road = [] {
        CQNLMonitor::GetInstance()->m_bEnabled = false;
        Road r;
        r.ok = ReadStump(r.stump);
        r.hull = stump_fixtures::OffsetHull(r.stump, kMinimumWall);
        r.ok = r.ok && CutAtPrepline(r.stump, r.cap, r.line) && BuildShape(r.cap, r.line, r.shape) &&
               CheckAnatomic(r.shape, r.hull, r.checked) && FullyReduce(r.checked, r.hull, r.reduced) &&
               Glue(r.reduced, r.cap, r.line, r.glued) && Bridge(r.glued, r.bridge);
        return r;
    }();
    return road;
}

// Runs the stage on copies of the road's inputs; its result's triangles as the counter.
template <class Stage>
void RunStage(benchmark::State& state, Stage stage)
{
    const Road& road = TheRoad();
    if (!road.ok) {
        state.SkipWithError("the road broke before this stage");
        return;
    }
    int triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Road copy = road;
        CObjTriMesh result;
        state.ResumeTiming();
        if (!stage(copy, result)) {
            state.SkipWithError("the stage failed");
            return;
        }
        triangles = result.GetNumTriangles();
    }
    state.counters["triangles"] = triangles;
}

void BM_CopingPrepline(benchmark::State& state)
{
    RunStage(state, [](Road& r, CObjTriMesh& cap) {
        CObjPtCloud line;
        return CutAtPrepline(r.stump, cap, line);
    });
}
BENCHMARK(BM_CopingPrepline)->Unit(benchmark::kMillisecond);

void BM_CopingShape(benchmark::State& state)
{
    RunStage(state, [](Road& r, CObjTriMesh& shape) { return BuildShape(r.cap, r.line, shape); });
}
BENCHMARK(BM_CopingShape)->Unit(benchmark::kMillisecond);

void BM_CopingCheckAnatomic(benchmark::State& state)
{
    RunStage(state, [](Road& r, CObjTriMesh& coping) { return CheckAnatomic(r.shape, r.hull, coping); });
}
BENCHMARK(BM_CopingCheckAnatomic)->Unit(benchmark::kMillisecond);

void BM_CopingFullyReduced(benchmark::State& state)
{
    RunStage(state, [](Road& r, CObjTriMesh& coping) { return FullyReduce(r.checked, r.hull, coping); });
}
BENCHMARK(BM_CopingFullyReduced)->Unit(benchmark::kMillisecond);

void BM_CopingGlue(benchmark::State& state)
{
    RunStage(state, [](Road& r, CObjTriMesh& glued) { return Glue(r.reduced, r.cap, r.line, glued); });
}
BENCHMARK(BM_CopingGlue)->Unit(benchmark::kMillisecond);

void BM_CopingBridge(benchmark::State& state)
{
    RunStage(state, [](Road& r, CObjTriMesh& bridge) { return Bridge(r.glued, bridge); });
}
BENCHMARK(BM_CopingBridge)->Unit(benchmark::kMillisecond);

// The road's mesh of the argument: 0 the reduced coping, 2 the bridge (1 is the benchmark scan).
const CObjTriMesh* RoadMesh(int which)
{
    if (!TheRoad().ok)
        return nullptr;
    return which == 0 ? &TheRoad().reduced : &TheRoad().bridge;
}

// Check Intersections on the mesh: argument 0 the reduced coping, 1 the benchmark scan, 2 the
// bridge.
void BM_CopingSelfIntersections(benchmark::State& state)
{
    CObjTriMesh mesh;
    if (state.range(0) != 1) {
        if (!RoadMesh(static_cast<int>(state.range(0)))) {
            state.SkipWithError("the road broke before this stage");
            return;
        }
        mesh = *RoadMesh(static_cast<int>(state.range(0)));
    } else {
        std::unique_ptr<CObjTriMesh> scan = ReadBenchScan();
        if (!scan) {
            state.SkipWithError("the benchmark scan is not available");
            return;
        }
        mesh = *scan;
    }
    int found = 0;
    for (auto _ : state) {
        CObjPtCloud points;
        found = CQNLMeshFunc().FindSelfIntersections(&mesh, &points);
    }
    state.counters["triangles"] = mesh.GetNumTriangles();
    state.counters["intersections"] = found;
}
BENCHMARK(BM_CopingSelfIntersections)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// Export as binary STL: argument 0 the reduced coping, 1 the benchmark scan, 2 the bridge.
void BM_CopingExport(benchmark::State& state)
{
    std::unique_ptr<CObjTriMesh> scan;
    const CObjTriMesh* mesh = RoadMesh(static_cast<int>(state.range(0)));
    if (state.range(0) == 1) {
        scan = ReadBenchScan();
        mesh = scan.get();
    }
    if (!mesh || mesh->GetNumTriangles() == 0) {
        state.SkipWithError("no mesh to write");
        return;
    }
    const std::string file = (std::filesystem::temp_directory_path() / "qnl_bench_coping.stl").string();
    for (auto _ : state)
        if (CQNLExportData().WriteBinarySTL(file, mesh) != 0) {
            state.SkipWithError("the file could not be written");
            return;
        }
    state.counters["triangles"] = mesh->GetNumTriangles();
    std::filesystem::remove(file);
}
BENCHMARK(BM_CopingExport)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
QNL_BENCHMARK_MAIN();
