// The stages of the casting workflow that run without the user, each timed alone on one scan:
// argument 0 the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing), 1 the 100 k-triangle intraoral scan
// upper_ios_100k.stl; both turned occlusal side up (+z) as the insertion-direction step leaves
// the working model. Second argument: OpenMP threads (0: every processor).
// - Improvement: a cut-out of the scan (9 mm about its highest cusp) moved by a known motion is
//   registered back from one pick pair, then merged into the scan with a 3 mm hole at the cusp.
// - Undercuts: the undercut depths along +z, as the insertion-direction dialog shows them.
// - BlockOut: the blocked model, the closed working model, the block-out marks and depths (Block
//   Out's steps) from the working model that carries those depths.
// - FinalizeModel: the blocked model healed as Finalize Model heals it.
// - Finishing: Merge Elements on a framework made from the scan's surface (a plate, a
//   retention area, two clasps, a connector and a retention offset).
// - Export: the merged casting written as binary STL.
// Skipped when the scan can be neither found nor made; a stage that fails reports an error.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"
#include "casting/finishing/CCastFinalize.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "casting/preparation/CCastBlockOut.h"
#include "casting/preparation/CCastImproveModel.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLExportData.h"
#include "tests/support/ScanElements.h"

namespace {

const float kUp[3] = {0, 0, 1};

// The scan of the argument, turned occlusal side up (the upper jaw arrives occlusal side down);
// null when not available.
CObjTriMesh* Scan(int which)
{
    static std::unique_ptr<CObjTriMesh> scans[2];
    static bool read[2] = {false, false};
    if (!read[which]) {
        read[which] = true;
        scans[which] = which == 0 ? ReadBenchScan()
                                  : ReadBenchMesh(std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.stl");
        if (CObjTriMesh* scan = scans[which].get()) {
            const float R[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1}, t[3] = {0, 0, 0};
            CQNLMeshFunc().TransformMesh(scan, scan, R, t);
            scan->DropDerivedData();
            scan->CalcBoundingBox();
            scan->CalcNormals();
        }
    }
    return scans[which].get();
}

// The scan's vertices within the radius of c (inside) or the rest (outside), as a mesh of the
// triangles whose corners all lie there.
void Region(CObjTriMesh& scan, const CQNLPt& c, float radius, bool inside, CObjTriMesh& out)
{
    for (CQNLMeshTri& t : scan.m_Triangles) {
        bool in = true;
        for (int v : t.v) {
            const CQNLPt& p = scan.m_Points[static_cast<size_t>(v)];
            in = in && std::hypot(p.x - c.x, p.y - c.y, p.z - c.z) < radius;
        }
        t.flag = in == inside ? 0 : -1;
    }
    scan.CopyUnmarkedTo(&out);
    for (CQNLMeshTri& t : scan.m_Triangles)
        t.flag = 0;
    out.CalcBoundingBox();
    out.CalcNormals();
}

// The highest vertex of the scan's middle third across x: a cusp.
int Cusp(const CObjTriMesh& scan)
{
    float x0, x1, y0, y1, z0, z1;
    scan.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    int best = -1;
    for (int i = 0; i < scan.GetNumPoints(); ++i) {
        const CQNLPt& p = scan.m_Points[static_cast<size_t>(i)];
        if (p.x > x0 + (x1 - x0) / 3 && p.x < x1 - (x1 - x0) / 3 &&
            (best < 0 || p.z > scan.m_Points[static_cast<size_t>(best)].z))
            best = i;
    }
    return best;
}

CQNLPt PickAt(const CQNLPt& p, const float* n)
{
    CQNLPt q = p;
    q.nx = n[0], q.ny = n[1], q.nz = n[2];
    q.colour = 0xC0C0C0;
    q.state = 0;
    return q;
}

// Per scan: the data of the improvement, and the results later stages start from.
struct CStages {
    CObjTriMesh moved, holed, crown;
    CObjPtCloud scanPicks, modelPicks, crownPicks;
    std::unique_ptr<CObjTriMesh> undercuts, blocked;
    std::unique_ptr<CObjTriMesh> casting;
    std::vector<std::unique_ptr<CObjTriMesh>> elements, extras;
};

CStages& StagesOf(int which)
{
    static CStages stages[2];
    return stages[which];
}

// The threads of the run and the scan; null (the run skipped) when the scan is missing.
CObjTriMesh* StartRun(benchmark::State& state)
{
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    CObjTriMesh* scan = Scan(static_cast<int>(state.range(0)));
    if (!scan)
        state.SkipWithError("scan not available");
    else
        state.counters["triangles"] = scan->GetNumTriangles();
    return scan;
}

// One run of a stage: the scan (null when the run is skipped), the threads it runs on and the
// data the stages pass on.
struct CStageRun {
    explicit CStageRun(benchmark::State& state)
        : scan(StartRun(state)), threads(state.range(1)), stages(StagesOf(static_cast<int>(state.range(0))))
    {
        state.counters["threads"] = threads.Count();
    }
    CObjTriMesh* scan;
    CBenchThreads threads;
    CStages& stages;
};

void BM_Improvement(benchmark::State& state)
{
    CStageRun run(state);
    if (!run.scan)
        return;
    CObjTriMesh* scan = run.scan;
    CStages& s = run.stages;
    const CQNLPt cusp = scan->m_Points[static_cast<size_t>(Cusp(*scan))];
    if (s.moved.m_Triangles.empty()) {
        CObjTriMesh cutOut;
        Region(*scan, cusp, 9.0f, true, cutOut);
        const float c = std::cos(0.14f), n = std::sin(0.14f);
        const float R[9] = {c, -n, 0, n, c, 0, 0, 0, 1};
        const float t[3] = {2.0f - (c * cusp.x - n * cusp.y - cusp.x), -1.0f - (n * cusp.x + c * cusp.y - cusp.y), 1.5f};
        CQNLMeshFunc().TransformMesh(&cutOut, &s.moved, R, t);
        s.moved.CalcBoundingBox();
        s.moved.CalcNormals();
        CQNLPt at = cusp;
        at.x = R[0] * cusp.x + R[1] * cusp.y + t[0];
        at.y = R[3] * cusp.x + R[4] * cusp.y + t[1];
        at.z = cusp.z + t[2];
        s.scanPicks.AddPoint(PickAt(at, kUp));
        s.modelPicks.AddPoint(PickAt(cusp, kUp));
        Region(*scan, cusp, 3.0f, false, s.holed);
        Region(*scan, cusp, 9.0f, true, s.crown);
        s.crownPicks.AddPoint(PickAt(cusp, kUp));
    }
    for (auto _ : state) {
        CObjTriMesh registered(s.moved);
        CObjPtCloud scanPicks(s.scanPicks), modelPicks(s.modelPicks);
        if (CCastImproveModel().RegisterScanToModel(&registered, scan, &scanPicks, &modelPicks) != 0) {
            state.SkipWithError("registration failed");
            return;
        }
        CObjTriMesh merged;
        if (CCastImproveModel().DoMerging(&s.holed, &s.crown, &s.crownPicks, &merged) != 0) {
            state.SkipWithError("merging failed");
            return;
        }
        benchmark::DoNotOptimize(merged.m_Triangles.data());
    }
}

void BM_Undercuts(benchmark::State& state)
{
    CStageRun run(state);
    if (!run.scan)
        return;
    for (auto _ : state) {
        auto work = std::make_unique<CObjTriMesh>(*run.scan);
        std::vector<float> depths;
        float deepest = 0.0f;
        if (CQNLUndercuts().ShowUndercuts(work.get(), kUp, depths, deepest) != 0) {
            state.SkipWithError("undercuts failed");
            return;
        }
        // The working model carries the depths into Block Out as the dialog leaves them.
        for (size_t i = 0; i < depths.size(); ++i)
            work->m_Points[i].state = static_cast<int>(std::fabs(depths[i]) * 1000.0f);
        state.counters["deepest"] = deepest;
        run.stages.undercuts = std::move(work);
    }
}

void BM_BlockOut(benchmark::State& state)
{
    CStageRun run(state);
    if (!run.scan)
        return;
    CStages& s = run.stages;
    if (!s.undercuts) {
        state.SkipWithError("no undercut depths (run BM_Undercuts first)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh work(*s.undercuts);
        state.ResumeTiming();
        auto blocked = std::make_unique<CObjTriMesh>();
        CObjTriMesh closed;
        CCastBlockOut blockOut;
        float z0 = 0.0f;
        if (blockOut.BuildBlockedModel(&work, z0, blocked.get()) != 0 ||
            blockOut.CloseWorkModel(&work, z0, &closed) != 0) {
            state.SkipWithError("block-out failed");
            return;
        }
        blockOut.MarkBlockOutVertices(&work, blocked.get());
        blockOut.MeasureBlockOutDepth(blocked.get(), &closed);
        state.counters["blocked"] = blocked->GetNumTriangles();
        s.blocked = std::move(blocked);
    }
}

void BM_FinalizeModel(benchmark::State& state)
{
    CStageRun run(state);
    if (!run.scan)
        return;
    CStages& s = run.stages;
    if (!s.blocked) {
        state.SkipWithError("no blocked model (run BM_BlockOut first)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh model(*s.blocked);
        state.ResumeTiming();
        CCastMeshHealing().HealMesh(&model, 0, 1, -1);
        benchmark::DoNotOptimize(model.m_Triangles.data());
    }
}

const std::vector<ScanElementPlan>& FrameworkPlans()
{
    static const std::vector<ScanElementPlan> plans = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, 9.0f, 0.6f, 0.1f, "Upper Base", false},
        {{0.3f, 0.6f}, {0.3f, 0.6f}, 5.0f, 0.5f, 0.1f, "Retention Area", false},
        {{0.5f, 0.5f}, {0.2f, 0.4f}, 1.2f, 0.6f, 0.08f, "Clasp", false},
        {{0.5f, 0.5f}, {0.8f, 0.4f}, 1.2f, 0.6f, 0.08f, "Clasp", false},
        {{0.3f, 0.6f}, {0.5f, 0.5f}, 2.0f, 0.7f, 0.1f, "Connector", false},
        {{0.3f, 0.6f}, {0.3f, 0.6f}, 3.0f, 0.8f, 0.1f, "RetentionOffset", true},
    };
    return plans;
}

void BM_Finishing(benchmark::State& state)
{
    CStageRun run(state);
    if (!run.scan)
        return;
    CObjTriMesh* scan = run.scan;
    CStages& s = run.stages;
    if (s.elements.empty()) {
        std::vector<std::unique_ptr<CObjTriMesh>> made;
        if (!MakeScanElements(*scan, FrameworkPlans(), made)) {
            state.SkipWithError("framework not made");
            return;
        }
        for (size_t i = 0; i < made.size(); ++i)
            (FrameworkPlans()[i].extra ? s.extras : s.elements).push_back(std::move(made[i]));
    }
    std::vector<CObjTriMesh*> elements, extras;
    for (const auto& e : s.elements)
        elements.push_back(e.get());
    for (const auto& e : s.extras)
        extras.push_back(e.get());
    for (auto _ : state) {
        auto result = std::make_unique<CObjTriMesh>();
        if (CCastFinalize().Merge(scan, elements, extras, result.get()) != 0) {
            state.SkipWithError("merge failed");
            return;
        }
        state.counters["casting"] = result->GetNumTriangles();
        s.casting = std::move(result);
    }
}

void BM_Export(benchmark::State& state)
{
    if (!StartRun(state))
        return;
    CStages& s = StagesOf(static_cast<int>(state.range(0)));
    if (!s.casting) {
        state.SkipWithError("no casting (run BM_Finishing first)");
        return;
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_workflow_" + std::to_string(state.range(0)) + ".stl"))
            .string();
    for (auto _ : state)
        if (CQNLExportData().WriteBinarySTL(path, s.casting.get()) != 0) {
            state.SkipWithError("export failed");
            return;
        }
    std::filesystem::remove(path);
}

// Stages in workflow order, each on both scans with one thread and with eight.
void Arguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scan", "threads"})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    for (int scan : {1, 0})
        for (int threads : {1, 8})
            b->Args({scan, threads});
}

BENCHMARK(BM_Improvement)->Apply(Arguments);
BENCHMARK(BM_Undercuts)->Apply(Arguments);
BENCHMARK(BM_BlockOut)->Apply(Arguments);
BENCHMARK(BM_FinalizeModel)->Apply(Arguments);
BENCHMARK(BM_Finishing)->Apply(Arguments);
BENCHMARK(BM_Export)->Apply(Arguments);

} // namespace

QNL_BENCHMARK_MAIN();
