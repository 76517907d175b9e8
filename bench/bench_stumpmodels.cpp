// The models with insertable stumps on teeth cut out of the shared labelled scan
// (dental/upper_ios_100k.ply; teeth 3 and 14 as stumps, the rest as jaw): one hollow (RP) stump
// cap with its cone root and pin hole, the jaw model with two sockets, and the Z-level
// unification of one stump 10 mm below its preparation line. Skipped when the scan is absent.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <string>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "meshops/modelling/CQNLCreateModel.h"
#include "meshops/modelling/CQNLCreateModelNew.h"
#include "tests/support/StumpScans.h"

namespace {

const StumpScan* Scan()
{
    static StumpScan scan;
    static const bool loaded =
        LoadStumpScanFrom(std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.ply", {3, 14}, scan);
    return loaded ? &scan : nullptr;
}

void BM_StumpCapRP(benchmark::State& state)
{
    const StumpScan* scan = Scan();
    if (!scan) {
        state.SkipWithError("shared scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    int triangles = 0;
    for (auto _ : state) {
        CObjTriMesh stump(scan->stumps[1]), cap;
        CObjPtCloud rim;
        if (CQNLCreateModelNew().BuildStumpCap(&stump, &cap, &rim, 10, 5, 2, 0.5f, 1, 1, 0.5f, 2) < 0) {
            state.SkipWithError("cap failed");
            return;
        }
        triangles = cap.GetNumTriangles();
    }
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_StumpCapRP)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JawWithTwoSockets(benchmark::State& state)
{
    const StumpScan* scan = Scan();
    if (!scan) {
        state.SkipWithError("shared scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    std::vector<CObjPtCloud> rims(2);
    for (int i = 0; i < 2; ++i) {
        CObjTriMesh stump(scan->stumps[static_cast<size_t>(i)]), cap;
        CQNLCreateModelNew().BuildStumpCap(&stump, &cap, &rims[static_cast<size_t>(i)], 10, 5, 2, 0.5f, 0, 0, 0.5f, 0);
    }
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh jaw(scan->jaw), model;
        std::vector<CObjPtCloud> work = rims;
        std::vector<CObjPtCloud*> pointers = {&work[0], &work[1]};
        state.ResumeTiming();
        if (CQNLCreateModelNew().BuildJawWithSockets(&jaw, &model, pointers) < 0) {
            state.SkipWithError("sockets failed");
            return;
        }
    }
}
BENCHMARK(BM_JawWithTwoSockets)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnifyStump(benchmark::State& state)
{
    const StumpScan* scan = Scan();
    if (!scan) {
        state.SkipWithError("shared scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    float b[6];
    scan->lines[1].GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (auto _ : state) {
        CObjTriMesh stump(scan->stumps[1]), out;
        if (CQNLCreateModel().UnifyStump(&stump, b[4] - 10.0f, 0, &out) < 0) {
            state.SkipWithError("unification failed");
            return;
        }
    }
}
BENCHMARK(BM_UnifyStump)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

QNL_BENCHMARK_MAIN();
