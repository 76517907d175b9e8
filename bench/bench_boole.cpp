// Mesh Booleans: the union of two overlapping closed spheres of 200 k triangles each, and the
// difference of a closed element (a capsule across the teeth) minus the 1.6 M-triangle scan
// (/tmp/upper_1m6.stl, made by ../shared/tools/make-bench-scan when missing), closed by a cap
// over each of its boundary loops (the open base and the few holes). The set-up checks once
// that each result passes the mesh checks (no open edge, multi-edge, single-vertex
// connection, inconsistent normal or degenerate triangle) and adds no self-crossing; the
// timed loop runs the whole Boolean. Threads: OMP_NUM_THREADS (set 1 for the one-thread
// figure).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <cstdio>

#include "bench/BenchScan.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "meshops/intersection/CQNLBoole.h"
#include "tests/meshops/intersection/BooleChecks.h"
#include "tests/support/ScanClosing.h"

namespace {

// Latitude-longitude sphere: rings x segments quads, fans at the poles; outward, closed.
void MakeUvSphere(CObjTriMesh& m, float radius, const float* c, int rings, int segments)
{
    auto add = [&](float x, float y, float z) {
        CQNLPt p;
        p.x = c[0] + radius * x;
        p.y = c[1] + radius * y;
        p.z = c[2] + radius * z;
        m.AddPoint(p);
        return m.GetNumPoints() - 1;
    };
    const int north = add(0, 0, 1);
    for (int r = 1; r < rings; ++r) {
        const double th = M_PI * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double ph = 2 * M_PI * s / segments;
            add(float(std::sin(th) * std::cos(ph)), float(std::sin(th) * std::sin(ph)), float(std::cos(th)));
        }
    }
    const int south = add(0, 0, -1);
    auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    auto tri = [&](int a, int b, int d) {
        CQNLMeshTri t;
        t.v[0] = a;
        t.v[1] = b;
        t.v[2] = d;
        m.AddTriangle(t);
    };
    for (int s = 0; s < segments; ++s)
        tri(north, at(1, s), at(1, s + 1));
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            tri(at(r, s), at(r + 1, s), at(r + 1, s + 1));
            tri(at(r, s), at(r + 1, s + 1), at(r, s + 1));
        }
    for (int s = 0; s < segments; ++s)
        tri(south, at(rings - 1, s + 1), at(rings - 1, s));
    m.CalcBoundingBox();
    m.CalcNormals();
}

void RunBoolean(benchmark::State& state, CObjTriMesh* a, CObjTriMesh* b, int op)
{
    {
        CQNLBoole boole;
        CObjTriMesh result;
        const int rc = boole.Run(a, b, op, &result);
        const BooleCheckReport report = CheckBooleResult(result);
        const int crossings = rc == 0 ? SelfCrossings(result) : -1;
        std::fprintf(stderr, "result %d: %d triangles, %s, %d self-crossings\n", rc, result.GetNumTriangles(),
                     report.Text().c_str(), crossings);
        if (rc != 0 || !report.AllNone() || crossings != 0) {
            state.SkipWithError("the Boolean result is not as expected");
            return;
        }
    }
    for (auto _ : state) {
        CQNLBoole boole;
        CObjTriMesh result;
        benchmark::DoNotOptimize(boole.Run(a, b, op, &result));
    }
}

void BM_UnionOfSpheres200k(benchmark::State& state)
{
    static CObjTriMesh a, b;
    if (a.GetNumTriangles() == 0) {
        const float ca[3] = {0, 0, 0}, cb[3] = {0.9f, 0.3f, 0.2f};
        MakeUvSphere(a, 1.0f, ca, 250, 400);
        MakeUvSphere(b, 0.9f, cb, 250, 400);
    }
    state.counters["triangles"] = a.GetNumTriangles();
    RunBoolean(state, &a, &b, 1);
}
BENCHMARK(BM_UnionOfSpheres200k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ElementMinusScan1m6(benchmark::State& state)
{
    static std::unique_ptr<CObjTriMesh> scan = ReadBenchScan();
    static CObjTriMesh capsule;
    if (!scan) {
        state.SkipWithError("no benchmark scan");
        return;
    }
    if (capsule.GetNumTriangles() == 0) {
        // Across the highest teeth (the scan's occlusal side faces +y), at least 5 mm from the
        // scan's borders, which are then capped.
        scan->UpdateEdges();
        CObjPtCloud border;
        for (int t = 0; t < scan->GetNumTriangles(); ++t)
            for (int k = 0; k < 3; ++k)
                if (scan->GetEdges()->GetNeighbourIndex(t, k) < 0)
                    border.AddPoint(scan->m_Points[static_cast<size_t>(scan->m_Triangles[static_cast<size_t>(t)].v[k])]);
        border.CalcBoundingBox();
        border.BuildGrid(5.0f);
        size_t top = scan->m_Points.size();
        for (size_t i = 0; i < scan->m_Points.size(); ++i) {
            const CQNLPt& p = scan->m_Points[i];
            if ((top == scan->m_Points.size() || p.y > scan->m_Points[top].y) &&
                (border.GetNumPoints() == 0 || !border.GetGrid()->FindNearestPoint(p.x, p.y, p.z, 5.0f)))
                top = i;
        }
        const CQNLPt& T = scan->m_Points[top];
        const float start[3] = {T.x - 6.0f, T.y - 0.8f, T.z - 1.0f}, end[3] = {T.x + 6.0f, T.y - 0.8f, T.z + 1.0f};
        CQNLMeshFunc func;
        func.MakeTubeMesh(start, end, 1.5f, &capsule);
        CloseScanWithCaps(*scan);
        scan->UpdateEdges();
    }
    state.counters["triangles"] = scan->GetNumTriangles();
    RunBoolean(state, &capsule, scan.get(), 3);
}
BENCHMARK(BM_ElementMinusScan1m6)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

QNL_BENCHMARK_MAIN();
