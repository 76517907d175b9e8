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
// search or the stop rule sets the time, and the shares of the closest-triangle queries by
// route: the last answer again, the sample's triangle list, the search (box hierarchy, and the
// grid where the hierarchy leaves the answer undecided: grid_only_share), with the
// iterations that each route led (answered the most queries of) and their seconds, which tell
// where the time goes. With QNL_BENCH_CURVE set, the replay prints each iteration's RMS pair
// distance, pairs and motion error to stderr. Skipped when the scan can be neither found nor
// made.
//
// With Open3D installed (a reference only; the program never uses it), BM_Open3DPointToPlane
// registers the same moved vertices onto the scan's vertices with their normals by Open3D's
// point-to-plane ICP (the same search radius, at most 200 iterations, its own stop rule) and
// reports its time, iterations and motion error beside ours. Both report the machine's load.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/math/CMathFloatVector.h"
#include "core/math/CQNLMathCore.h"
#include "core/model/CQNLMeshTri.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLClosestTree.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/CQNLTrackedClosest.h"
#include "geometry/grids/QnlSpatialOrder.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "core/math/CMultiDiffCheck.h"
#include "registration/CQNLMatchingFunc.h"
#include "registration/CQNLRegiMatching.h"
#include "registration/CRegiMatchingData.h"

#ifdef QNL_HAVE_OPEN3D
#include <open3d/geometry/PointCloud.h>
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/pipelines/registration/Registration.h>
#include <open3d/pipelines/registration/TransformationEstimation.h>
#endif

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

// What a replay of the best fit's iterations, step by step, tells.
struct CReplay {
    int iterations = 0;
    // The first iteration (and the seconds up to it) at which the motion error fell below the
    // peer's accuracy; -1 when it never did.
    int peerIteration = -1;
    double peerSeconds = 0;
    // The shares of all queries by route: the last answer again, a list answer.
    double repeatShare = 0, listShare = 0;
    // Of the searches, the share of all queries the grid answered (the box hierarchy left
    // them undecided).
    double gridOnlyShare = 0;
    // Per route (grid, list, repeat): the iterations in which that route answered the most
    // queries and their seconds (search, solve and move; without the error measurement).
    int phaseIterations[3] = {};
    double phaseSeconds[3] = {};
};

CReplay Replay(CBenchCase& c)
{
    CReplay r;
    const auto start = std::chrono::steady_clock::now();
    CRegiMatchingData data;
    data.PrepareClouds(c.scan.get(), {c.moved.get()}, kAllPoints, 15, false);
    data.SetSearchRadii(10.0f);
    CQNLTrackedClosest* tracked = (data.m_Records[0].tracked = std::make_unique<CQNLTrackedClosest>()).get();
    tracked->m_bStatistics = true;
    CMultiDiffCheck criterion;
    criterion.Init(50, 0.01f, false);
    CQNLMatchingFunc solver;
    const long long n = c.moved->GetNumPoints();
    long long lists = 0, repeats = 0;
    const bool curve = std::getenv("QNL_BENCH_CURVE") != nullptr;
    while (r.iterations < 200) {
        const auto stepStart = std::chrono::steady_clock::now();
        if (data.FindProjections() < 0)
            break;
        CMathFloatVector parameters(6);
        const float d = solver.SolveTransforms(data.GetMatchMatrix(), parameters, nullptr);
        data.ApplySolution(parameters);
        ++r.iterations;
        const auto stepEnd = std::chrono::steady_clock::now();
        const long long repeatNow = tracked->GetRepeatAnswers() - repeats;
        const long long listNow = tracked->GetListAnswers() - lists - repeatNow;
        const long long routes[3] = {n - listNow - repeatNow, listNow, repeatNow};
        const int phase = static_cast<int>(std::max_element(routes, routes + 3) - routes);
        ++r.phaseIterations[phase];
        r.phaseSeconds[phase] += std::chrono::duration<double>(stepEnd - stepStart).count();
        lists = tracked->GetListAnswers();
        repeats = tracked->GetRepeatAnswers();
        float transform[12];
        data.GetTransforms(transform);
        const float error = MotionError(c, transform);
        if (curve)
            std::fprintf(stderr, "iteration %3d  rms %.6e mm  pairs %d  motion error %.6e mm\n", r.iterations, d,
                         data.GetMatchMatrix()->Get(0, 1)->GetNumPairs(), error);
        if (r.peerIteration < 0 && error < kPeerError) {
            r.peerIteration = r.iterations;
            r.peerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (criterion.Update(d) == 0)
            break;
    }
    const double queries = static_cast<double>(r.iterations) * n;
    r.listShare = static_cast<double>(tracked->GetListAnswers() - tracked->GetRepeatAnswers()) / queries;
    r.repeatShare = static_cast<double>(tracked->GetRepeatAnswers()) / queries;
    r.gridOnlyShare = static_cast<double>(tracked->GetGridAnswers()) / queries;
    return r;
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
    const CReplay r = Replay(*c);
    monitor->m_bEnabled = enabled;
    state.counters["iterations"] = r.iterations;
    state.counters["rms_mm"] = distance;
    state.counters["pairs"] = pairs;
    state.counters["motion_error_mm"] = MotionError(*c, transform);
    state.counters["peer_accuracy_iteration"] = r.peerIteration;
    state.counters["peer_accuracy_s"] = r.peerSeconds;
    // The routes of the closest-triangle queries: the last answer again (same place), the
    // point's certified triangle list, the grid's search started from the last answer.
    state.counters["repeat_share"] = r.repeatShare;
    state.counters["list_share"] = r.listShare;
    state.counters["grid_share"] = 1.0 - r.listShare - r.repeatShare;
    state.counters["grid_only_share"] = r.gridOnlyShare;
    // Where the time goes: the iterations led by each route and their seconds.
    const char* const names[3] = {"grid", "list", "repeat"};
    for (int k = 0; k < 3; ++k) {
        state.counters[std::string(names[k]) + "_led_iterations"] = r.phaseIterations[k];
        state.counters[std::string(names[k]) + "_led_s"] = r.phaseSeconds[k];
    }
    ReportLoad(state);
}

// The closest-triangle searches of the first rounds alone: every moved vertex (0.3 - 0.6 mm off
// the scan) asked once with the answer of a query 10 um nearer as its hint, through the box
// hierarchy (arg 1; the grid where it cannot tell, as the tracked search does) or the grid's
// search (arg 0), on one thread. Counters: microseconds a point (us_a_point, printed with an
// "s"), the share the grid's search answered.
void BM_FarClosestQueries(benchmark::State& state)
{
    CBenchCase* c = Case();
    if (!c) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CRegiMatchingData data;
    data.PrepareClouds(c->scan.get(), {c->moved.get()}, kAllPoints, 15, false);
    data.SetSearchRadii(10.0f);
    const CQNLMeshGrid* grid = c->scan->GetMeshGrid();
    const float radius = data.m_SearchRadii[0];
    static std::unique_ptr<CQNLClosestTree> tree;
    if (!tree)
        tree = std::make_unique<CQNLClosestTree>(*c->scan);
    const std::vector<uint32_t> order = QnlSpatialOrder::Of(c->moved->m_Points);
    const int n = c->moved->GetNumPoints();
    std::vector<int> hints(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = c->moved->m_Points[i];
        const CQNLPt& q = c->scan->m_Points[i];
        float P[3] = {p.x, p.y, p.z};
        const float d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int a = 0; a < 3 && len > 0; ++a)
            P[a] += 0.01f * d[a] / len;
        float s, t, dist;
        int code;
        const CQNLMeshTri* T = grid->FindClosestTriangle(P, radius, s, t, dist, code, 0);
        hints[i] = T ? static_cast<int>(T - c->scan->m_Triangles.data()) : -1;
    }
    const CBenchThreads threads(1);
    long long gridAnswers = 0;
    for (auto _ : state) {
        gridAnswers = 0;
        for (uint32_t i : order) {
            const CQNLPt& p = c->moved->m_Points[i];
            const float P[3] = {p.x, p.y, p.z};
            float s, t, dist = 0, dSq;
            int code;
            const CQNLMeshTri* T = nullptr;
            if (state.range(0) == 1) {
                CQNLClosestTree::CTies ties;
                const CQNLClosestTree::EAnswer a = tree->FindClosest(P, hints[i], radius, ties, dSq);
                const int k = a != CQNLClosestTree::EAnswer::Found ? -1
                              : ties.count == 1 ? (grid->SearchMeets(P, ties.tri[0], ties.s[0], ties.t[0], dSq) ? 0 : -1)
                                                : grid->FirstMetAmong(P, ties.tri, ties.count, dSq);
                if (k >= 0)
                    T = &c->scan->m_Triangles[static_cast<size_t>(ties.tri[k])];
                else if (a != CQNLClosestTree::EAnswer::None) {
                    ++gridAnswers;
                    T = grid->FindClosestTriangleFrom(P, hints[i], radius, s, t, dist, code, 0);
                }
            } else {
                T = grid->FindClosestTriangleFrom(P, hints[i], radius, s, t, dist, code, 0);
            }
            benchmark::DoNotOptimize(T);
        }
    }
    state.counters["us_a_point"] = benchmark::Counter(static_cast<double>(n) * state.iterations() * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["grid_share"] = static_cast<double>(gridAnswers) / n;
    ReportLoad(state);
}
BENCHMARK(BM_FarClosestQueries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The box hierarchy of the closest-triangle searches built over the scan (each best fit builds
// it once), on one thread and on 8.
void BM_ClosestTreeBuild(benchmark::State& state)
{
    CBenchCase* c = Case();
    if (!c) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const CBenchThreads threads(state.range(0));
    for (auto _ : state) {
        CQNLClosestTree tree(*c->scan);
        benchmark::DoNotOptimize(tree.GetNumNodes());
    }
    ReportLoad(state);
}
BENCHMARK(BM_ClosestTreeBuild)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QNL_HAVE_OPEN3D
void BM_Open3DPointToPlane(benchmark::State& state)
{
    CBenchCase* c = Case();
    if (!c) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const CBenchThreads threads(state.range(0));
    // The target: the scan's vertices with the normals of the mesh at them (made outside the
    // timing, as the scan's own normals are).
    open3d::geometry::TriangleMesh mesh;
    for (const CQNLPt& p : c->scan->m_Points)
        mesh.vertices_.emplace_back(p.x, p.y, p.z);
    for (const CQNLMeshTri& T : c->scan->m_Triangles)
        mesh.triangles_.emplace_back(T.v[0], T.v[1], T.v[2]);
    mesh.ComputeVertexNormals();
    open3d::geometry::PointCloud target;
    target.points_ = mesh.vertices_;
    target.normals_ = mesh.vertex_normals_;
    open3d::geometry::PointCloud source;
    for (const CQNLPt& p : c->moved->m_Points)
        source.points_.emplace_back(p.x, p.y, p.z);
    // Our search radius: 10 x the moved cloud's average point distance, as the best fit takes it.
    CRegiMatchingData radii;
    radii.PrepareClouds(c->scan.get(), {c->moved.get()}, 1, 3, false);
    radii.SetSearchRadii(10.0f);
    const double radius = radii.m_SearchRadii[0];
    open3d::pipelines::registration::RegistrationResult result;
    for (auto _ : state) {
        result = open3d::pipelines::registration::RegistrationICP(
            source, target, radius, Eigen::Matrix4d::Identity(),
            open3d::pipelines::registration::TransformationEstimationPointToPlane(),
            open3d::pipelines::registration::ICPConvergenceCriteria(1e-6, 1e-6, 200));
        benchmark::DoNotOptimize(result);
    }
    float transform[12];
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            transform[3 * col + row] = static_cast<float>(result.transformation_(row, col));
    for (int row = 0; row < 3; ++row)
        transform[9 + row] = static_cast<float>(result.transformation_(row, 3));
    state.counters["rms_mm"] = result.inlier_rmse_;
    state.counters["pairs"] = static_cast<double>(result.correspondence_set_.size());
    state.counters["motion_error_mm"] = MotionError(*c, transform);
    state.counters["radius_mm"] = radius;
    ReportLoad(state);
}
BENCHMARK(BM_Open3DPointToPlane)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif

} // namespace

BENCHMARK(BM_RegisterBenchScan)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

QNL_BENCHMARK_MAIN();
