// Hot paths on a busy machine: while as many busy processes as the machine has processors
// (QNL_BENCH_BUSY overrides the count; 0 runs without them) keep every core loaded, each path
// runs on 1 and on 8 threads, so that the two times stand side by side. The benchmark starts as
// the program does (QnlSleepingWorkers: OpenMP's waiting threads sleep), so it measures the
// program's own set-up. The paths, on the shared 100 k-triangle scan (upper_ios_100k.stl):
// - Registration: its vertices, turned 2 degrees about a slanted axis through the scan's centre
//   and moved 0.5 mm, registered onto the scan (best fit in one level, every vertex a sample);
// - FillHoles: the scan with 20 vertex fans removed, holes up to 10 mm^2;
// - MeshGrid: the search grid of the scan built (cubes of 2 average edges);
// - RayTree: the ray tree of that grid built (PrepareRays; the grid is built untimed);
// - Rays: Shoot Cloud Ray's split of the vertices lifted 0.05 mm along +z;
// - NearestVertices: for each of those lifted vertices, the nearest scan vertex within 1 mm
//   (cloud grid over the vertices, cubes of 3 average point distances, built untimed).
// Skipped when the scan is absent.
#include <benchmark/benchmark.h>

#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <omp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/math/CQNLMathCore.h"
#include "core/model/CQNLMeshTri.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/editfunc/CQNLCloudRay.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlSleepingWorkers.h"
#include "registration/CQNLRegiMatching.h"

namespace {

constexpr int kAllPoints = 1 << 30;
const float kUp[3] = {0, 0, 1};

// The busy processes: each spins until it is killed.
class CBusyProcesses {
public:
    explicit CBusyProcesses(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_Pids.push_back(pid);
        }
    }
    ~CBusyProcesses()
    {
        for (pid_t pid : m_Pids)
            kill(pid, SIGKILL);
        for (pid_t pid : m_Pids)
            waitpid(pid, nullptr, 0);
    }
    int Count() const { return static_cast<int>(m_Pids.size()); }

private:
    std::vector<pid_t> m_Pids;
};

CObjTriMesh* Scan()
{
    static std::unique_ptr<CObjTriMesh> scan = [] {
        std::unique_ptr<CObjTriMesh> mesh = ReadBenchMesh(std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.stl");
        if (mesh) {
            mesh->CalcBoundingBox();
            mesh->CalcNormals();
        }
        return mesh;
    }();
    return scan.get();
}

// Silences the log and reports the load; false (the run skipped) without the scan.
bool Ready(benchmark::State& state)
{
    ReportLoad(state);
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    if (!Scan())
        state.SkipWithError("upper_ios_100k.stl not available");
    return Scan() != nullptr;
}

void BM_Registration(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const CBenchThreads threads(state.range(0));
    CObjTriMesh& scan = *Scan();
    float b[6];
    scan.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    const float s = 1.0f / std::sqrt(3.0f);
    const float axis[3] = {s, -s, s};
    CQNLMathCore math;
    float R[9], t[3];
    math.RotationAboutAxis(centre, axis, 2.0f * std::numbers::pi_v<float> / 180.0f, R, t);
    t[0] += 0.3f;
    t[1] -= 0.4f;
    CObjPtCloud moved;
    for (CQNLPt p : scan.m_Points) {
        math.TransformPoint(&p.x, &p.x, R, t);
        moved.AddPoint(p);
    }
    moved.CalcBoundingBox();
    float transform[12], distance = 0;
    int pairs = 0;
    for (auto _ : state) {
        CQNLRegiMatching matcher;
        matcher.BestFitLevel1(&scan, {&moved}, 10.0f, kAllPoints, 200, 15, false, false, transform, distance, pairs);
        benchmark::DoNotOptimize(transform);
    }
    state.counters["pairs"] = pairs;
}

void BM_FillHoles(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const CBenchThreads threads(state.range(0));
    static std::unique_ptr<CObjTriMesh> holed = [] {
        auto mesh = std::make_unique<CObjTriMesh>(*Scan());
        std::vector<char> centre(mesh->m_Points.size(), 0);
        const int stride = mesh->GetNumTriangles() / 21;
        for (int i = 1; i <= 20; ++i)
            centre[static_cast<size_t>(mesh->m_Triangles[static_cast<size_t>(i) * stride].v[0])] = 1;
        for (CQNLMeshTri& T : mesh->m_Triangles)
            T.flag = centre[T.v[0]] || centre[T.v[1]] || centre[T.v[2]] ? -1 : 0;
        mesh->DeleteMarkedTriangles();
        mesh->CalcBoundingBox();
        mesh->CalcNormals();
        return mesh;
    }();
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh mesh(*holed);
        state.ResumeTiming();
        CQNLFillHole filler;
        benchmark::DoNotOptimize(filler.FillHoles(&mesh, &mesh, true, 10.0f, false));
        added = mesh.GetNumTriangles() - holed->GetNumTriangles();
    }
    state.counters["triangles_added"] = added;
}

void BM_MeshGrid(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const CBenchThreads threads(state.range(0));
    const float cube = 2.0f * Scan()->GetAverageEdgeLength();
    for (auto _ : state) {
        CQNLMeshGrid grid(Scan(), cube);
        benchmark::DoNotOptimize(grid.GetNumCubes());
    }
}

void BM_Rays(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const CBenchThreads threads(state.range(0));
    CObjPtCloud lifted;
    lifted.m_Points = Scan()->m_Points;
    for (CQNLPt& p : lifted.m_Points)
        p.z += 0.05f;
    CQNLCloudRay rays;
    size_t visible = 0;
    for (auto _ : state) {
        CObjPtCloud seen, hidden;
        rays.SeparateByRays(&lifted, &seen, &hidden, Scan(), kUp);
        visible = seen.m_Points.size();
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = static_cast<double>(visible);
}

void BM_RayTree(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const CBenchThreads threads(state.range(0));
    const float cube = 2.0f * Scan()->GetAverageEdgeLength();
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<CQNLMeshGrid>(Scan(), cube);
        state.ResumeTiming();
        grid->PrepareRays();
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}

void BM_NearestVertices(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const CBenchThreads threads(state.range(0));
    static CObjPtCloud vertices;
    static std::unique_ptr<CQNLCloudGrid> grid;
    if (!grid) {
        vertices.m_Points = Scan()->m_Points;
        vertices.CalcBoundingBox();
        grid = std::make_unique<CQNLCloudGrid>(&vertices, 3.0f * vertices.GetAvgPointDistance());
    }
    const std::vector<CQNLPt>& points = Scan()->m_Points;
    const int n = static_cast<int>(points.size());
    int found = 0;
    for (auto _ : state) {
        found = 0;
#pragma omp parallel for schedule(dynamic, 1024) reduction(+ : found)
        for (int i = 0; i < n; ++i)
            found += grid->FindNearestPoint(points[i].x, points[i].y, points[i].z + 0.05f, 1.0f) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}

} // namespace

BENCHMARK(BM_Registration)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FillHoles)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MeshGrid)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RayTree)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Rays)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_NearestVertices)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    QnlSleepingWorkers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char* busy = std::getenv("QNL_BENCH_BUSY");
    const CBusyProcesses load(busy ? std::atoi(busy) : omp_get_num_procs());
    benchmark::AddCustomContext("busy_processes", std::to_string(load.Count()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
