// Undercuts on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing), turned so that its occlusal side faces +z as
// the insertion-direction tool leaves it: the depth display of one drag end, one undercut share
// of the direction search, the whole search, and the blocked-out model. Skipped when the scan
// can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdio>
#include <cstdlib>
#include <omp.h>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"
#include "bench/MeshFingerprint.h"
#include "core/services/CQNLMonitor.h"
#include "core/math/CQNLQTrafo.h"
#include "objects/CObjTriMesh.h"

namespace {

const float kUp[3] = {0, 0, 1};

// Sets the OpenMP thread limit for one run (0: all processors) and puts the old one back.
class CThreadsForRun {
public:
    explicit CThreadsForRun(benchmark::State& state)
        : m_nOld(omp_get_max_threads()),
          m_nThreads(state.range(0) > 0 ? static_cast<int>(state.range(0)) : omp_get_num_procs())
    {
        omp_set_num_threads(m_nThreads);
        state.counters["threads"] = m_nThreads;
    }
    ~CThreadsForRun() { omp_set_num_threads(m_nOld); }

private:
    int m_nOld, m_nThreads;
};

// The scan with its occlusal side up (the upper jaw arrives occlusal side down).
CObjTriMesh* Scan()
{
    static std::unique_ptr<CObjTriMesh> scan = [] {
        std::unique_ptr<CObjTriMesh> mesh = ReadBenchScan();
        if (mesh) {
            CQNLQTrafo flip;
            flip.SetRotationAboutAxis(0, 0, 0, 1, 0, 0, 3.14159265);
            mesh->Transform(flip);
            mesh->CalcBoundingBox();
        }
        return mesh;
    }();
    return scan.get();
}

void BM_ShowUndercuts(benchmark::State& state)
{
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    std::vector<float> depths;
    for (auto _ : state) {
        float maxDepth = 0.0f;
        CQNLUndercuts().ShowUndercuts(scan, kUp, depths, maxDepth);
        benchmark::DoNotOptimize(maxDepth);
    }
    long marked = 0;
    for (float d : depths)
        marked += d < 0.0f;
    state.counters["undercut_vertices"] = static_cast<double>(marked);
}
BENCHMARK(BM_ShowUndercuts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One direction of the search: the share of samples 0.5 mm apart.
void BM_UndercutShare(benchmark::State& state)
{
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    CThreadsForRun threads(state);
    CQNLUndercuts undercuts;
    undercuts.m_bShowProgress = 0;
    CObjPtCloud samples;
    undercuts.SampleMesh(scan, 0.5f, &samples);
    float share = 0.0f;
    for (auto _ : state)
        share = undercuts.UndercutShare(scan, &samples, kUp);
    state.counters["samples"] = samples.GetNumPoints();
    state.counters["share"] = share;
}
// Threads (0: all).
BENCHMARK(BM_UndercutShare)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole search (361 + up to 81 directions) with the equator's 0.4 mm spacing.
void BM_OptimalInsertionDirection(benchmark::State& state)
{
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    CThreadsForRun threads(state);
    float d[3] = {0, 0, 1};
    for (auto _ : state)
        CQNLUndercuts().OptimalInsertionDirection(scan, 0.4f, 1, d);
    state.counters["dx"] = d[0];
    state.counters["dy"] = d[1];
    state.counters["dz"] = d[2];
}
BENCHMARK(BM_OptimalInsertionDirection)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Block Out's call: cell = half the average edge length. The argument is the number of
// threads (0: all).
void BM_RemoveUndercuts(benchmark::State& state)
{
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CThreadsForRun threads(state);
    // QNL_BENCH_LOG keeps the monitor's step times (Logfile.txt in the working folder).
    CQNLMonitor::GetInstance()->m_bEnabled = getenv("QNL_BENCH_LOG") != nullptr;
    int triangles = 0;
    uint64_t fingerprint = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh model(*scan), blocked;
        state.ResumeTiming();
        float distance = 0.0f;
        if (CQNLUndercuts().RemoveUndercuts(&model, kUp, 0.5f * model.GetAverageEdgeLength(), &blocked, distance) != 0) {
            state.SkipWithError("block-out failed");
            return;
        }
        triangles = blocked.GetNumTriangles();
        state.PauseTiming();
        fingerprint = MeshFingerprint(blocked);
        state.ResumeTiming();
    }
    state.counters["triangles_out"] = triangles;
    ReportLoad(state);
    // The blocked model's points and triangles, bit for bit (printed in hexadecimal).
    std::fprintf(stderr, "blocked model fingerprint %016llx (%d threads)\n", static_cast<unsigned long long>(fingerprint),
                 omp_get_max_threads());
}
BENCHMARK(BM_RemoveUndercuts)->Arg(5)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
QNL_BENCHMARK_MAIN();
