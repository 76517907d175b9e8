// The slice-based preparation-line finder on a synthetic tilted stump (no stump scan exists):
// the whole run (axis, slicing, ordering, analysis, tracking, cut) and the slicing alone.
// Argument: the number of sections.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PrepLineFinder.h"
#include "tests/meshing/tesk/StumpFixtures.h"

static void BM_TeskFindPrepLine(benchmark::State& state)
{
    CTesk_PointCloud source(true);
    BuildStump(StumpShape(), source);
    for (auto _ : state) {
        state.PauseTiming();
        CTesk_PointCloud stump(true), cut(true), line(true);
        for (const CTesk_Point* p : source.GetPoints())
            stump.AddPoint(p->x, p->y, p->z);
        stump.UpdateBox();
        state.ResumeTiming();
        CTesk_PrepLineFinder finder;
        int tracked = 0;
        const bool ok = finder.FindPrepLine(stump, cut, line, 6, 1, static_cast<int>(state.range(0)), 14, 4.5f, 0.75f,
                                            tracked);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["points"] = source.GetNumPoints();
}
BENCHMARK(BM_TeskFindPrepLine)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

static void BM_TeskSliceCloud(benchmark::State& state)
{
    CTesk_PointCloud stump(true);
    BuildStump(StumpShape(), stump);
    const float t = stump.GetAvgPointDistance();
    for (auto _ : state) {
        CTesk_SliceData data;
        benchmark::DoNotOptimize(data.SliceCloud(stump, static_cast<int>(state.range(0)), t));
    }
}
BENCHMARK(BM_TeskSliceCloud)->Arg(200)->Unit(benchmark::kMillisecond);

QNL_BENCHMARK_MAIN();
