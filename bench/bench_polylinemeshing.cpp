// Polyline meshers on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing): the strip between every 4th point of the
// longest closed horizontal section contour and of a shrunk, raised copy of it (the parallel
// start-shift search, on one thread and on all), and the best-weight band between every 16th
// point of both.
// Skipped when the scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMWTriangulation.h"
#include "meshing/CQNLMeshingStructured.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

struct LinePair {
    CObjPtCloud contour;
    CObjPtCloud offset;
};

// The longest closed section contour of the scan (closing duplicate dropped) and its copy
// scaled by 0.9 towards its centroid and raised 1 mm; empty when the scan is missing.
const LinePair& Lines()
{
    static LinePair lines = []() {
        LinePair l;
        std::unique_ptr<CObjTriMesh> mesh = ReadBenchScan();
        if (!mesh)
            return l;
        mesh->CalcBoundingBox();
        float b[6];
        mesh->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        CQNLMeshFunc func;
        const float normal[3] = {0, 0, 1};
        std::vector<CQNLPt> best;
        for (int level = 1; level < 10; ++level) {
            const float point[3] = {b[0], b[2], b[4] + (b[5] - b[4]) * static_cast<float>(level) / 10.0f};
            std::vector<CObjPtCloud*> contours;
            func.PlaneSection(mesh.get(), point, normal, contours, true);
            for (CObjPtCloud* c : contours) {
                const std::vector<CQNLPt>& P = c->m_Points;
                const bool closed = P.size() > 3 && P.front().x == P.back().x && P.front().y == P.back().y &&
                                    P.front().z == P.back().z;
                if (closed && P.size() > best.size())
                    best = P;
                delete c;
            }
        }
        if (best.size() < 4)
            return l;
        best.pop_back();
        double c[2] = {0, 0};
        for (const CQNLPt& p : best) {
            c[0] += p.x;
            c[1] += p.y;
        }
        c[0] /= static_cast<double>(best.size());
        c[1] /= static_cast<double>(best.size());
        for (size_t i = 0; i < best.size(); i += 4) {
            CQNLPt p = best[i];
            l.contour.AddPoint(p);
            p.x = static_cast<float>(c[0] + 0.9 * (p.x - c[0]));
            p.y = static_cast<float>(c[1] + 0.9 * (p.y - c[1]));
            p.z += 1.0f;
            l.offset.AddPoint(p);
        }
        return l;
    }();
    return lines;
}

bool Ready(benchmark::State& state)
{
    if (Lines().contour.GetNumPoints() < 3) {
        state.SkipWithError("benchmark scan not available");
        return false;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = std::getenv("QNL_BENCH_LOG") != nullptr;
    return true;
}

// Argument: threads (0 = all).
void BM_StripBetweenContours(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const CBenchThreads threads(state.range(0));
    for (auto _ : state) {
        CObjPtCloud a(Lines().contour);
        CObjPtCloud b(Lines().offset);
        CObjTriMesh mesh;
        benchmark::DoNotOptimize(CQNLMeshingStructured().MeshBetweenPolylines(&a, &b, &mesh, 1, 0));
    }
    state.counters["points"] = Lines().contour.GetNumPoints() + Lines().offset.GetNumPoints();
}
BENCHMARK(BM_StripBetweenContours)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_BandBetweenContours(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CObjPtCloud a;
    CObjPtCloud b;
    for (int i = 0; i < Lines().contour.GetNumPoints(); i += 4) { // every 16th scan contour point
        a.AddPoint(Lines().contour.m_Points[static_cast<size_t>(i)]);
        b.AddPoint(Lines().offset.m_Points[static_cast<size_t>(i)]);
    }
    for (auto _ : state) {
        CObjTriMesh mesh;
        benchmark::DoNotOptimize(CQNLMWTriangulation().MeshBetweenPolylines(&a, &b, &mesh));
    }
    state.counters["points"] = a.GetNumPoints() + b.GetNumPoints();
}
BENCHMARK(BM_BandBetweenContours)->Unit(benchmark::kMillisecond);

} // namespace
QNL_BENCHMARK_MAIN();
