// Hole filling on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing) with 4 and with 100 holes punched into it (the
// one-rings of vertices spread over the mesh removed); every patch refined and faired. Finding
// the holes, filling the found holes (the parallel patches and their merge) and the whole calls
// FillHoles (automatic, parallel) and FillAllHoles (one hole at a time) are timed apart; holes
// up to 10 mm², as the model creation calls it. Skipped when the scan can be neither found nor
// made.
#include <benchmark/benchmark.h>

#include "bench/BenchScan.h"

#include <map>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "objects/CObjTriMesh.h"

namespace {

// The benchmark scan with `holes` vertex fans removed; null when not available.
const CObjTriMesh* HoledScan(int holes)
{
    static std::map<int, std::unique_ptr<CObjTriMesh>> scans;
    std::unique_ptr<CObjTriMesh>& scan = scans[holes];
    if (!scan) {
        scan = ReadBenchScan();
        if (!scan)
            return nullptr;
        std::vector<char> centre(scan->m_Points.size(), 0);
        const int stride = scan->GetNumTriangles() / (holes + 1);
        for (int i = 1; i <= holes; ++i)
            centre[static_cast<size_t>(scan->m_Triangles[static_cast<size_t>(i) * stride].v[0])] = 1;
        for (CQNLMeshTri& t : scan->m_Triangles)
            t.flag = centre[t.v[0]] || centre[t.v[1]] || centre[t.v[2]] ? -1 : 0;
        scan->DeleteMarkedTriangles();
        scan->CalcBoundingBox();
        scan->CalcNormals();
    }
    return scan.get();
}

// Runs prepare (untimed) and op (timed) on a fresh copy of the holed scan per iteration and
// reports op's last value under the counter's name.
template <class Prepare, class Op>
void RunOnCopies(benchmark::State& state, const char* counter, Prepare prepare, Op op)
{
    const CObjTriMesh* scan = HoledScan(static_cast<int>(state.range(0)));
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh mesh(*scan);
        CQNLFillHole filler;
        prepare(filler, mesh);
        state.ResumeTiming();
        value = op(filler, mesh);
        benchmark::DoNotOptimize(value);
    }
    state.counters[counter] = value;
}

void Nothing(CQNLFillHole&, CObjTriMesh&) {}

void BM_FindHoles(benchmark::State& state)
{
    RunOnCopies(state, "holes", Nothing,
                [](CQNLFillHole& f, CObjTriMesh& mesh) { return f.FindHoles(&mesh, 10.0f, true); });
}

void BM_FillFoundHoles(benchmark::State& state)
{
    RunOnCopies(
        state, "patches", [](CQNLFillHole& f, CObjTriMesh& mesh) { f.FindHoles(&mesh, 10.0f, true); },
        [](CQNLFillHole& f, CObjTriMesh&) {
            int built = 0;
            f.FillHolesParallel(built, 1);
            return built;
        });
}

void BM_FillHoles(benchmark::State& state)
{
    RunOnCopies(state, "triangles_added", Nothing, [](CQNLFillHole& f, CObjTriMesh& mesh) {
        const int before = mesh.GetNumTriangles();
        f.FillHoles(&mesh, &mesh, true, 10.0f, false);
        return mesh.GetNumTriangles() - before;
    });
}

void BM_FillAllHoles(benchmark::State& state)
{
    RunOnCopies(state, "triangles_added", Nothing, [](CQNLFillHole& f, CObjTriMesh& mesh) {
        const int before = mesh.GetNumTriangles();
        f.FillAllHoles(&mesh, &mesh, 10.0f);
        return mesh.GetNumTriangles() - before;
    });
}

// Punched holes.
BENCHMARK(BM_FindHoles)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillFoundHoles)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillHoles)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillAllHoles)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
