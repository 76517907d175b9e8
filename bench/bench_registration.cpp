// Registration on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing): its vertices, turned 2 degrees about a slanted
// axis through the scan's centre and moved 0.5 mm, are registered onto the scan mesh with every
// vertex as a sample (best fit in one level, search radius factor 10, at most 200 iterations,
// minimum 15 pairs), on one thread and on all processors.
//
// Counters: iterations of the run, final RMS pair distance, the error of the recovered motion
// (RMS over all vertices of the distance between a vertex and its moved and recovered copy),
// and - from a replay of the same iterations outside the timing - the first iteration at which
// that error fell below 1 micrometre and the seconds spent up to it, which tell whether the
// search or the stop rule sets the time, and the share of the closest-triangle queries that
// the samples' triangle lists answered without a grid search. Skipped when the scan can be
// neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "core/math/CMathFloatVector.h"
#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLTrackedClosest.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "core/math/CMultiDiffCheck.h"
#include "registration/CQNLMatchingFunc.h"
#include "registration/CQNLRegiMatching.h"
#include "registration/CRegiMatchingData.h"

namespace {

constexpr int kAllPoints = 1 << 30;
constexpr float kPeerError = 0.001f; // mm

struct CBenchCase {
    std::unique_ptr<CObjTriMesh> scan;
    std::unique_ptr<CObjPtCloud> moved;
    float R[9], t[3]; // the applied motion, rotation row by row
};

CBenchCase* Case()
{
    static std::unique_ptr<CBenchCase> c = []() -> std::unique_ptr<CBenchCase> {
        auto bench = std::make_unique<CBenchCase>();
        bench->scan = ReadBenchScan();
        if (!bench->scan)
            return nullptr;
        bench->scan->CalcBoundingBox();
        float b[6];
        bench->scan->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        const float centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
        const float s = 1.0f / std::sqrt(3.0f);
        const float axis[3] = {s, -s, s};
        CQNLMathCore math;
        math.RotationAboutAxis(centre, axis, 2.0f * std::numbers::pi_v<float> / 180.0f, bench->R, bench->t);
        bench->t[0] += 0.3f;
        bench->t[1] -= 0.4f;
        bench->moved = std::make_unique<CObjPtCloud>();
        for (CQNLPt p : bench->scan->m_Points) {
            math.TransformPoint(&p.x, &p.x, bench->R, bench->t);
            bench->moved->AddPoint(p);
        }
        bench->moved->CalcBoundingBox();
        std::fprintf(stderr, "bench scan: %d vertices, %d triangles\n", bench->scan->GetNumPoints(),
                     bench->scan->GetNumTriangles());
        return bench;
    }();
    return c.get();
}

// RMS distance between each vertex and its moved and recovered copy (transform as 12 floats).
float MotionError(const CBenchCase& c, const float* transform)
{
    CQNLMathCore math;
    float R[9];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            R[3 * r + k] = transform[3 * k + r];
    double sum = 0;
    for (const CQNLPt& p : c.scan->m_Points) {
        float q[3];
        math.TransformPoint(&p.x, q, c.R, c.t);
        math.TransformPoint(q, q, R, transform + 9);
        sum += math.SquaredDistance(q, &p.x);
    }
    return static_cast<float>(std::sqrt(sum / c.scan->m_Points.size()));
}

// The best fit's iterations replayed step by step: iterations run and the first iteration (and
// the seconds up to it) at which the motion error fell below the peer's accuracy.
void Replay(CBenchCase& c, int& iterations, int& peerIteration, double& peerSeconds, double& listShare)
{
    const auto start = std::chrono::steady_clock::now();
    CRegiMatchingData data;
    data.PrepareClouds(c.scan.get(), {c.moved.get()}, kAllPoints, 15, false);
    data.SetSearchRadii(10.0f);
    CQNLTrackedClosest* tracked = (data.m_Records[0].tracked = std::make_unique<CQNLTrackedClosest>()).get();
    tracked->m_bStatistics = true;
    CMultiDiffCheck criterion;
    criterion.Init(50, 0.01f, false);
    CQNLMatchingFunc solver;
    peerIteration = -1;
    for (iterations = 0; iterations < 200;) {
        if (data.FindProjections() < 0)
            break;
        CMathFloatVector parameters(6);
        const float d = solver.SolveTransforms(data.GetMatchMatrix(), parameters, nullptr);
        data.ApplySolution(parameters);
        ++iterations;
        float transform[12];
        data.GetTransforms(transform);
        if (peerIteration < 0 && MotionError(c, transform) < kPeerError) {
            peerIteration = iterations;
            peerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (criterion.Update(d) == 0)
            break;
    }
    listShare = static_cast<double>(tracked->GetListAnswers()) / (static_cast<double>(iterations) * c.moved->GetNumPoints());
}

void BM_RegisterBenchScan(benchmark::State& state)
{
    CBenchCase* c = Case();
    if (!c) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    const bool enabled = monitor->m_bEnabled;
    monitor->m_bEnabled = false;
    const CBenchThreads threads(state.range(0));
    float transform[12], distance = 0;
    int pairs = 0;
    for (auto _ : state) {
        CQNLRegiMatching matcher;
        matcher.BestFitLevel1(c->scan.get(), {c->moved.get()}, 10.0f, kAllPoints, 200, 15, false, false, transform,
                              distance, pairs);
        benchmark::DoNotOptimize(transform);
    }
    int iterations = 0, peerIteration = -1;
    double peerSeconds = 0, listShare = 0;
    Replay(*c, iterations, peerIteration, peerSeconds, listShare);
    monitor->m_bEnabled = enabled;
    state.counters["iterations"] = iterations;
    state.counters["rms_mm"] = distance;
    state.counters["pairs"] = pairs;
    state.counters["motion_error_mm"] = MotionError(*c, transform);
    state.counters["peer_accuracy_iteration"] = peerIteration;
    state.counters["peer_accuracy_s"] = peerSeconds;
    state.counters["list_answer_share"] = listShare;
}

} // namespace

BENCHMARK(BM_RegisterBenchScan)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
