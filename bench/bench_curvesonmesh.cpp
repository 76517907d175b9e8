// Curves on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing): projecting a closed curve drawn around a tooth
// onto the scan, offsetting it on the surface and fitting a dense spline onto the surface.
// The curve is every 10th point of the longest closed horizontal section contour, lifted
// 0.3 mm off the surface. Grid and edge topology are built before timing. Skipped when the scan
// can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

struct CurveScene {
    std::unique_ptr<CObjTriMesh> mesh;
    CObjPtCloud curve;
};

// The scan and a closed curve around a tooth; null mesh when not available.
CurveScene* Scene()
{
    static CurveScene scene = []() {
        CurveScene s;
        s.mesh = ReadBenchScan();
        if (!s.mesh)
            return s;
        CObjTriMesh* mesh = s.mesh.get();
        mesh->CalcBoundingBox();
        mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
        mesh->UpdateEdges();
        float b[6];
        mesh->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        CQNLMeshFunc func;
        const float normal[3] = {0, 0, 1};
        std::vector<CQNLPt> best;
        for (int level = 1; level < 10; ++level) {
            const float point[3] = {b[0], b[2], b[4] + (b[5] - b[4]) * static_cast<float>(level) / 10.0f};
            std::vector<CObjPtCloud*> contours;
            func.PlaneSection(mesh, point, normal, contours, true);
            for (CObjPtCloud* c : contours) {
                const std::vector<CQNLPt>& P = c->m_Points;
                const bool closed = P.size() > 3 && P.front().x == P.back().x && P.front().y == P.back().y &&
                                    P.front().z == P.back().z;
                if (closed && P.size() > best.size())
                    best = P;
                delete c;
            }
        }
        for (size_t i = 0; i + 1 < best.size(); i += 10) {
            CQNLPt p = best[i];
            p.z += 0.3f;
            p.state = 0;
            s.curve.AddPoint(p);
        }
        return s;
    }();
    return scene.mesh && scene.curve.GetNumPoints() >= 3 ? &scene : nullptr;
}

// The scene with the log silenced (QNL_BENCH_LOG set keeps it), or null after marking the
// benchmark skipped.
CurveScene* ReadyScene(benchmark::State& state)
{
    CurveScene* s = Scene();
    if (!s)
        state.SkipWithError("benchmark scan not available");
    CQNLMonitor::GetInstance()->m_bEnabled = std::getenv("QNL_BENCH_LOG") != nullptr;
    return s;
}

void BM_ProjectClosedCurve(benchmark::State& state)
{
    CurveScene* s = ReadyScene(state);
    if (!s)
        return;
    int points = 0;
    for (auto _ : state) {
        CObjPtCloud out;
        CQNLClipMesh clip;
        benchmark::DoNotOptimize(clip.ProjectPolyline(&s->curve, true, s->mesh.get(), &out, 1.0f));
        points = out.GetNumPoints();
    }
    state.counters["curve_points"] = s->curve.GetNumPoints();
    state.counters["projected_points"] = points;
}
BENCHMARK(BM_ProjectClosedCurve)->Unit(benchmark::kMillisecond);

void BM_OffsetCurveOnScan(benchmark::State& state)
{
    CurveScene* s = ReadyScene(state);
    if (!s)
        return;
    const float offset = static_cast<float>(state.range(0)) / 10.0f;
    int result = 0, points = 0;
    for (auto _ : state) {
        CObjPtCloud out;
        CQNLMeshFunc func;
        result = func.OffsetCurveOnMesh(&s->curve, 0, s->mesh.get(), offset, &out);
        points = out.GetNumPoints();
    }
    state.counters["result"] = result;
    state.counters["offset_points"] = points;
}
BENCHMARK(BM_OffsetCurveOnScan)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_FitSplineOnScan(benchmark::State& state)
{
    CurveScene* s = ReadyScene(state);
    if (!s)
        return;
    // The spline wants a finer search grid than the projection: build it before timing.
    s->mesh->UpdateMeshGrid(s->mesh->GetAverageEdgeLength());
    int points = 0;
    for (auto _ : state) {
        CObjPtCloud out;
        CQNLMeshFunc func;
        benchmark::DoNotOptimize(func.FitSplineOnMesh(&s->curve, s->mesh.get(), 0.1f, 1, &out));
        points = out.GetNumPoints();
    }
    state.counters["spline_points"] = points;
}
BENCHMARK(BM_FitSplineOnScan)->Unit(benchmark::kMillisecond);

} // namespace
QNL_BENCHMARK_MAIN();
