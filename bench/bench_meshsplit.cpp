// Splitting the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing) along a closed curve of 1000 points around a
// cusp (projected along its normals, inserted, region growing), and a vertex path search from
// one end of the arch to the other (at most 2000 steps). The scan gets the topology clean-up (multiple edges, single-vertex
// connections, orientation) once before timing. Skipped when the scan is not available.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLCalcAStar.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

struct SplitScene {
    std::unique_ptr<CObjTriMesh> mesh;
    CObjPtCloud curve;
    float tip[3] = {0, 0, 1e30f};
};

// The cleaned scan and a circle of 3 mm around its lowest cusp tip (the occlusal side of the
// upper arch faces -z), 5 mm below it, counter-clockwise seen from there, normals +z.
SplitScene* Scene()
{
    static SplitScene scene = []() {
        SplitScene s;
        s.mesh = ReadBenchScan();
        if (!s.mesh)
            return s;
        CObjTriMesh* mesh = s.mesh.get();
        CQNLMeshFunc func;
        func.m_pMonitor->m_bEnabled = false;
        func.RemoveMultiEdges(mesh, mesh);
        func.ClearSingleVertexConnections(mesh, mesh, 0);
        func.AlignNormals(mesh, mesh);
        func.m_pMonitor->m_bEnabled = true;
        mesh->CalcNormals();
        for (const CQNLPt& p : mesh->m_Points)
            if (p.z < s.tip[2])
                s.tip[0] = p.x, s.tip[1] = p.y, s.tip[2] = p.z;
        for (int i = 0; i < 1000; ++i) {
            const double a = 2 * std::numbers::pi * i / 1000;
            CQNLPt p{};
            p.x = static_cast<float>(s.tip[0] + 3 * std::sin(a));
            p.y = static_cast<float>(s.tip[1] + 3 * std::cos(a));
            p.z = s.tip[2] - 5;
            p.nz = 1;
            s.curve.m_Points.push_back(p);
        }
        return s;
    }();
    return scene.mesh ? &scene : nullptr;
}

void BM_SplitMesh(benchmark::State& state)
{
    SplitScene* scene = Scene();
    if (!scene) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLClipMesh clip;
    clip.m_pMonitor->m_bEnabled = false;
    size_t inner = 0, outer = 0, projected = 0;
    for (auto _ : state) {
        CObjTriMesh in, out;
        CObjPtCloud curve;
        if (clip.SplitMesh(scene->mesh.get(), &scene->curve, true, &in, &out, &curve, -1, -1, -1.0f) != 0) {
            state.SkipWithError("split failed");
            break;
        }
        inner = in.m_Triangles.size(), outer = out.m_Triangles.size(), projected = curve.m_Points.size();
    }
    clip.m_pMonitor->m_bEnabled = true;
    state.counters["triangles"] = static_cast<double>(scene->mesh->m_Triangles.size());
    state.counters["inner"] = static_cast<double>(inner);
    state.counters["outer"] = static_cast<double>(outer);
    state.counters["curve"] = static_cast<double>(projected);
}
BENCHMARK(BM_SplitMesh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A triangle that holds the vertex.
int TriangleOf(const CObjTriMesh& mesh, int vertex)
{
    for (size_t t = 0; t < mesh.m_Triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            if (mesh.m_Triangles[t].v[k] == vertex)
                return static_cast<int>(t);
    return -1;
}

void Centroid(const CObjTriMesh& mesh, int t, float* c)
{
    c[0] = c[1] = c[2] = 0;
    for (int k = 0; k < 3; ++k) {
        const CQNLPt& p = mesh.m_Points[mesh.m_Triangles[t].v[k]];
        c[0] += p.x / 3, c[1] += p.y / 3, c[2] += p.z / 3;
    }
}

// The path search from one end of the arch (smallest x) to the other (largest x), the longest
// shortest path this scan has (about 1400 vertices), cut at its 2000th vertex on a scan where it
// is longer (a piece of a shortest path is a shortest path, so that search takes 2000 steps);
// the counter "path" gives the vertices of the timed path.
void BM_VertexAStarAcrossArch(benchmark::State& state)
{
    SplitScene* scene = Scene();
    if (!scene) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CObjTriMesh* mesh = scene->mesh.get();
    CQNLCalcAStar search;
    search.m_pMonitor->m_bEnabled = false;
    search.Init(mesh, 0, false);
    int first = 0, last = 0;
    for (int i = 0; i < mesh->GetNumPoints(); ++i) {
        const CQNLPt &p = mesh->m_Points[i], &f = mesh->m_Points[first], &l = mesh->m_Points[last];
        if (p.x < f.x)
            first = i;
        if (p.x > l.x)
            last = i;
    }
    const int a = TriangleOf(*mesh, first), far = TriangleOf(*mesh, last);
    float P[3], Q[3];
    Centroid(*mesh, a, P);
    Centroid(*mesh, far, Q);
    CObjPtCloud whole;
    if (search.Search(a, P, far, Q, &whole, false) != 0) {
        state.SkipWithError("no path across the arch");
        return;
    }
    int b = far;
    if (whole.GetNumPoints() > 2002) {
        b = TriangleOf(*mesh, whole.m_Points[2000].state);
        Centroid(*mesh, b, Q);
    }
    size_t steps = 0;
    for (auto _ : state) {
        search.Reset();
        CObjPtCloud path;
        if (search.Search(a, P, b, Q, &path, false) != 0) {
            state.SkipWithError("search failed");
            break;
        }
        steps = path.m_Points.size();
    }
    search.m_pMonitor->m_bEnabled = true;
    state.counters["path"] = static_cast<double>(steps);
}
BENCHMARK(BM_VertexAStarAcrossArch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QNL_BENCHMARK_MAIN();
