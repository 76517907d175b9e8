// The clasp dialog's OK on the 1.6 M-triangle scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing): a clasp bar of about 20 k triangles swept
// along a line across the highest teeth (the scan's occlusal side faces +y), laid onto them,
// is
// healed and the scan is subtracted from it. The set-up checks once that the result passes
// the casting mesh checks. Also the sweep of that bar alone. Threads: OMP_NUM_THREADS (set 1
// for the one-thread figure).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <cstdio>

#include "bench/BenchScan.h"
#include "casting/construction/CCastSweptFinish.h"
#include "casting/construction/CCastVolume.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"

namespace {

struct CClaspSetup {
    std::unique_ptr<CObjTriMesh> scan;
    CObjPtCloud curve;
    CObjTriMesh bar;
};

// The line over the scan's highest point along x, each point dropped onto the scan along -y
// with that triangle's normal, sizes half width 1 mm and height 1 mm.
CClaspSetup* Setup()
{
    static CClaspSetup setup;
    static bool done = false;
    if (done)
        return setup.scan ? &setup : nullptr;
    done = true;
    setup.scan = ReadBenchScan();
    if (!setup.scan)
        return nullptr;
    CObjTriMesh& scan = *setup.scan;
    scan.CalcBoundingBox();
    scan.CalcNormals();
    scan.UpdateMeshGrid(3 * scan.GetAverageEdgeLength());
    // The highest point at least 5 mm inside the scan's borders (as the Boolean benchmark's
    // element), and a 20 mm line across it in x-z dropped onto the teeth (where the teeth are).
    scan.UpdateEdges();
    CObjPtCloud border;
    for (int t = 0; t < scan.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (scan.GetEdges()->GetNeighbourIndex(t, k) < 0)
                border.AddPoint(scan.m_Points[static_cast<size_t>(scan.m_Triangles[static_cast<size_t>(t)].v[k])]);
    border.CalcBoundingBox();
    border.BuildGrid(5.0f);
    const CQNLPt* top = nullptr;
    for (const CQNLPt& p : scan.m_Points)
        if ((!top || p.y > top->y) && (border.GetNumPoints() == 0 || !border.GetGrid()->FindNearestPoint(p.x, p.y, p.z, 5.0f)))
            top = &p;
    const float down[3] = {0, -1, 0};
    for (int i = 0; i <= 80; ++i) {
        const float t = -10 + 0.25f * i;
        const float from[3] = {top->x + t, top->y + 5, top->z + t / 6};
        int triangle = -1;
        float hit[3];
        scan.GetMeshGrid()->FirstHitOnRay(from, down, triangle, hit);
        if (triangle < 0 || hit[1] < top->y - 8)
            continue;
        const CQNLMeshTri& tri = scan.m_Triangles[static_cast<size_t>(triangle)];
        CQNLPt p;
        p.x = hit[0], p.y = hit[1], p.z = hit[2];
        p.nx = tri.nx, p.ny = tri.ny, p.nz = tri.nz;
        p.state = CCastVolume::PackSizes(1.0f, 1.0f);
        setup.curve.AddPoint(p);
    }
    setup.curve.m_nScanId = CCastVolume::kCircle;
    CCastVolume volume;
    volume.m_fMaxWidth = volume.m_fMaxHeight = 3;
    volume.CreateVolume(&setup.curve, nullptr, &setup.bar, nullptr);
    float box[6];
    setup.curve.CalcBoundingBox();
    setup.curve.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    std::fprintf(stderr, "curve %d points, box %.2f..%.2f %.2f..%.2f %.2f..%.2f; control %d points; edge %.3f\n",
                 setup.curve.GetNumPoints(), box[0], box[1], box[2], box[3], box[4], box[5],
                 volume.m_ControlCurve.GetNumPoints(), scan.GetAverageEdgeLength());
    return &setup;
}

void BM_ClaspOkOnScan1m6(benchmark::State& state)
{
    CClaspSetup* setup = Setup();
    if (!setup || setup->bar.m_Triangles.empty()) {
        state.SkipWithError("no benchmark scan or no bar");
        return;
    }
    {
        CObjTriMesh result;
        const int rc = CCastSweptFinish().FinalizeOnModel(setup->bar, setup->scan.get(), &result);
        const CCastMeshCheckResult checks = CheckCastingMesh(&result);
        std::fprintf(stderr, "bar %d triangles; result %d: %d triangles, checks %s\n", setup->bar.GetNumTriangles(),
                     rc, result.GetNumTriangles(), checks.Passes() ? "passed" : "FAILED");
        if (rc != 0 || !checks.Passes()) {
            state.SkipWithError("the finished clasp is not as expected");
            return;
        }
    }
    state.counters["bar_triangles"] = setup->bar.GetNumTriangles();
    state.counters["scan_triangles"] = setup->scan->GetNumTriangles();
    for (auto _ : state) {
        CObjTriMesh result;
        benchmark::DoNotOptimize(CCastSweptFinish().FinalizeOnModel(setup->bar, setup->scan.get(), &result));
    }
}
BENCHMARK(BM_ClaspOkOnScan1m6)->Unit(benchmark::kMillisecond)->Iterations(3);



void BM_ClaspSweep(benchmark::State& state)
{
    CClaspSetup* setup = Setup();
    if (!setup) {
        state.SkipWithError("no benchmark scan");
        return;
    }
    for (auto _ : state) {
        CCastVolume volume;
        CObjTriMesh bar;
        benchmark::DoNotOptimize(volume.CreateVolume(&setup->curve, nullptr, &bar, nullptr));
    }
}
BENCHMARK(BM_ClaspSweep)->Unit(benchmark::kMillisecond);

} // namespace

QNL_BENCHMARK_MAIN();
