// Hole filling on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing): finding the holes, and filling every hole
// below 10 mm² with merging and the clean-up pass, as the model creation calls it. The scan
// gets 64 extra holes first (the one-rings of vertices spread over the mesh removed), so that
// both the search and the filling have work. Skipped when the scan can be neither found nor
// made.
#include <benchmark/benchmark.h>

#include "bench/BenchScan.h"

#include <memory>

#include "core/CQNLMonitor.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr int kPunchedHoles = 64;

// The benchmark scan with kPunchedHoles vertex fans removed; null when not available.
const CObjTriMesh* HoledScan()
{
    static std::unique_ptr<CObjTriMesh> scan = []() {
        auto mesh = ReadBenchScan();
        if (!mesh)
            return mesh;
        std::vector<char> centre(mesh->m_Points.size(), 0);
        const int stride = mesh->GetNumTriangles() / (kPunchedHoles + 1);
        for (int i = 1; i <= kPunchedHoles; ++i)
            centre[static_cast<size_t>(mesh->m_Triangles[static_cast<size_t>(i) * stride].v[0])] = 1;
        for (CQNLMeshTri& t : mesh->m_Triangles)
            t.flag = centre[t.v[0]] || centre[t.v[1]] || centre[t.v[2]] ? -1 : 0;
        mesh->DeleteMarkedTriangles();
        mesh->CalcBoundingBox();
        mesh->CalcNormals();
        return mesh;
    }();
    return scan.get();
}

// Runs op (mesh -> counter value) on a fresh copy of the holed scan per iteration, the copy
// untimed, and reports the last value under the counter's name.
template <class Op> void RunOnCopies(benchmark::State& state, const char* counter, Op op)
{
    const CObjTriMesh* scan = HoledScan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh mesh(*scan);
        state.ResumeTiming();
        value = op(mesh);
        benchmark::DoNotOptimize(value);
    }
    state.counters[counter] = value;
}

void BM_FindHoles(benchmark::State& state)
{
    RunOnCopies(state, "holes", [](CObjTriMesh& mesh) { return CQNLFillHole2().FindHoles(&mesh); });
}
BENCHMARK(BM_FindHoles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillAllHoles(benchmark::State& state)
{
    RunOnCopies(state, "triangles_added", [](CObjTriMesh& mesh) {
        const int before = mesh.GetNumTriangles();
        CQNLFillHole2().FillAllHoles(&mesh, &mesh, 10.0f);
        return mesh.GetNumTriangles() - before;
    });
}
BENCHMARK(BM_FillAllHoles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
