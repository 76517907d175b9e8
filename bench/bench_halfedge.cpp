// Half-edge form and whole-mesh toolbox operations on the 1.6 M-triangle benchmark scan
// (/tmp/upper_1m6.stl, made by ../shared/tools/make-bench-scan when missing): the half-edge
// build (with and without the edge topology it starts from) and the write-back, the split into
// parts and the border loops. The scan has a few crowded and flipped edges, which the half-edge
// build refuses; the half-edge figures use a copy from which the triangles at those spots are
// removed beforehand (untimed). Skipped when the scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <omp.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/halfedge/CQNLHalfEdgeStructure.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"

namespace {


// Marks with flag -1 every triangle on an edge used more than twice or twice in one direction,
// and at each vertex every triangle outside the edge-connected fan of its lowest triangle.
void MarkNonManifold(CObjTriMesh& mesh)
{
    auto key = [](int a, int b) { return (static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b); };
    std::unordered_map<uint64_t, int> directed, undirected;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            ++directed[key(a, b)];
            ++undirected[key(std::min(a, b), std::max(a, b))];
        }
    for (CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            if (directed[key(a, b)] > 1 || undirected[key(std::min(a, b), std::max(a, b))] > 2)
                t.flag = -1;
        }
    mesh.BuildEdges();
    const CQNLMeshEdges* edges = mesh.GetEdges();
    std::vector<int> group;
    for (int v = 0; v < mesh.GetNumPoints(); ++v) {
        const int* tris;
        const int count = edges->GetVertexTriangleIndices(v, tris);
        group.resize(count);
        std::iota(group.begin(), group.end(), 0);
        auto find = [&](int x) {
            while (group[x] != x)
                x = group[x] = group[group[x]];
            return x;
        };
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                for (int a : mesh.m_Triangles[tris[i]].v)
                    if (a != v && std::count(mesh.m_Triangles[tris[j]].v, mesh.m_Triangles[tris[j]].v + 3, a))
                        group[find(i)] = find(j);
        for (int i = 0; i < count; ++i)
            if (find(i) != find(0))
                mesh.m_Triangles[tris[i]].flag = -1;
    }
}

// The scan as read; null when not available.
CObjTriMesh* Scan()
{
    static std::unique_ptr<CObjTriMesh> scan(ReadBenchScan());
    return scan.get();
}

// The scan without its non-manifold spots (a few rounds, as removing triangles can leave new
// ones); null when not available.
CObjTriMesh* ManifoldScan()
{
    static std::unique_ptr<CObjTriMesh> clean = []() -> std::unique_ptr<CObjTriMesh> {
        if (!Scan())
            return nullptr;
        auto mesh = std::make_unique<CObjTriMesh>(*Scan());
        for (int round = 0; round < 8; ++round) {
            CQNLHalfEdgeStructure probe;
            const int result = probe.BuildFromMesh(mesh.get());
            std::fprintf(stderr, "manifold copy: round %d, %d triangles, build result %d\n", round,
                         mesh->GetNumTriangles(), result);
            if (result == CQNLHalfEdgeStructure::kBuildOk)
                return mesh;
            for (CQNLMeshTri& t : mesh->m_Triangles)
                t.flag = 0;
            MarkNonManifold(*mesh);
            mesh->DeleteMarkedTriangles();
        }
        return nullptr;
    }();
    return clean.get();
}

void Counters(benchmark::State& state, const CObjTriMesh* mesh)
{
    state.counters["triangles"] = mesh->GetNumTriangles();
    state.counters["threads"] = omp_get_max_threads();
}

void BM_HalfEdgeBuild(benchmark::State& state)
{
    CObjTriMesh* mesh = ManifoldScan();
    if (!mesh) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const bool withEdges = state.range(0) != 0;
    mesh->UpdateEdges();
    for (auto _ : state) {
        if (withEdges)
            mesh->DeleteEdges();
        CQNLHalfEdgeStructure s;
        if (s.BuildFromMesh(mesh) != 0)
            state.SkipWithError("build refused");
        benchmark::DoNotOptimize(s.m_HalfEdges.data());
    }
    Counters(state, mesh);
}
BENCHMARK(BM_HalfEdgeBuild)->ArgName("with_edge_topology")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HalfEdgeWriteBack(benchmark::State& state)
{
    CObjTriMesh* mesh = ManifoldScan();
    if (!mesh) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLHalfEdgeStructure s;
    s.BuildFromMesh(mesh);
    CObjTriMesh out;
    for (auto _ : state) {
        out.Clear();
        s.WriteToMesh(&out);
        benchmark::DoNotOptimize(out.m_Triangles.data());
    }
    Counters(state, mesh);
}
BENCHMARK(BM_HalfEdgeWriteBack)->Unit(benchmark::kMillisecond)->UseRealTime();

// The refusal of the scan as read: build, twin check, and emptying.
void BM_HalfEdgeRefuseNonManifold(benchmark::State& state)
{
    CObjTriMesh* mesh = Scan();
    if (!mesh) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    mesh->UpdateEdges();
    for (auto _ : state) {
        CQNLHalfEdgeStructure s;
        benchmark::DoNotOptimize(s.BuildFromMesh(mesh));
    }
    Counters(state, mesh);
}
BENCHMARK(BM_HalfEdgeRefuseNonManifold)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times make(scan) on the scan as read; the objects it returns are counted and deleted untimed.
template <class T, class Make>
void TimeOnScan(benchmark::State& state, const char* counter, Make&& make)
{
    CObjTriMesh* mesh = Scan();
    if (!mesh) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    mesh->UpdateEdges();
    size_t count = 0;
    for (auto _ : state) {
        std::vector<T*> out = make(mesh);
        state.PauseTiming();
        count = out.size();
        for (T* object : out)
            delete object;
        state.ResumeTiming();
    }
    Counters(state, mesh);
    state.counters[counter] = static_cast<double>(count);
}

void BM_SplitIntoParts(benchmark::State& state)
{
    CQNLMeshFunc func;
    TimeOnScan<CObjTriMesh>(state, "parts", [&](CObjTriMesh* mesh) {
        std::vector<CObjTriMesh*> parts;
        func.SplitIntoParts(mesh, parts);
        return parts;
    });
}
BENCHMARK(BM_SplitIntoParts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BorderLoops(benchmark::State& state)
{
    CQNLMeshFunc func;
    TimeOnScan<CObjPtCloud>(state, "loops", [&](CObjTriMesh* mesh) {
        std::vector<CObjPtCloud*> loops;
        func.GetBorders(mesh, loops);
        return loops;
    });
}
BENCHMARK(BM_BorderLoops)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QNL_BENCHMARK_MAIN();
