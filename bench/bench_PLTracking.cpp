// The preparation-line trackers on synthetic stumps (no real slice data exists): the closed
// tracker, and the partial tracker whose part searches from many start candidates run on
// several threads. Argument 0: slice count; argument 1: threads (0 = every processor).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchThreads.h"
#include "prepline/tracking/CQNLPLTracking.h"
#include "prepline/tracking/CQNLPLTracking2.h"
#include "tests/prepline/tracking/TrackingFixtures.h"

using namespace tracking_fixtures;

namespace {

// A noisy stump with a shoulder on 70 % of the ring and eight distractor candidates per slice
// that can start parts (score 5), so both passes of the partial tracker run.
Stump BusyStump(int n, bool open)
{
    StumpOptions o;
    o.n = n;
    o.noise = 0.03f;
    o.edge = false;
    if (open)
        for (int j = n * 7 / 10; j < n; ++j)
            o.gaps.insert(j);
    Stump stump = MakeStump(o);
    CNoise noise(11);
    for (PLSlice& s : stump.slices)
        for (int k = 0; k < 8; ++k) {
            s.m_pCandidates->AddPoint(Pt(3.0f + 0.2f * static_cast<float>(k), 1.5f + noise.Next(0.3f)));
            s.m_CandidateTypes.push_back(5);
        }
    return stump;
}

} // namespace

static void BM_ClosedStumpTracking(benchmark::State& state)
{
    CBenchThreads threads(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        Stump stump = BusyStump(static_cast<int>(state.range(0)), false);
        state.ResumeTiming();
        CQNLPLTracking tracker;
        benchmark::DoNotOptimize(tracker.Track(stump.slices, 5.5f, 1.0f, 0, -1));
    }
}
BENCHMARK(BM_ClosedStumpTracking)->Args({200, 1})->Args({400, 1})->Unit(benchmark::kMillisecond);

static void BM_PartialStumpTracking(benchmark::State& state)
{
    CBenchThreads threads(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        Stump stump = BusyStump(static_cast<int>(state.range(0)), true);
        state.ResumeTiming();
        CQNLPLTracking2 tracker;
        benchmark::DoNotOptimize(tracker.Track(stump.slices, 5.5f, 1.0f, -1));
    }
}
BENCHMARK(BM_PartialStumpTracking)->Args({200, 1})->Args({200, 3})->Args({400, 1})->Args({400, 3})->Unit(benchmark::kMillisecond);

QNL_BENCHMARK_MAIN();
