// Offsets, short-edge collapse and boundary loops on the 1.6 M-triangle benchmark scan: the
// 0.5 mm parallel offset at 0.1 mm cells with and without clipping (with the mean and maximum
// of |distance to the scan - 0.5| over the result's vertices), the collapse at half the average
// edge length, and the boundary search. The offsets also give the CPU time of all threads and
// the fingerprint of the result's points and triangles.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/BenchScan.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "objects/CObjPtCloud.h"
#include "bench/MeshFingerprint.h"

namespace {

CObjTriMesh* Scan()
{
    static CObjTriMesh* scan = [] {
        CObjTriMesh* s = BenchScanWithEdges();
        if (s) {
            s->CalcNormals();
            s->CalcBoundingBox();
        }
        return s;
    }();
    return scan;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Mean and maximum of | distance to the scan - offset | over the mesh's vertices.
void DistanceError(CObjTriMesh* scan, const CObjTriMesh& mesh, float offset, double& mean, double& worst)
{
    scan->UpdateMeshGrid(3.0f * scan->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = scan->GetMeshGrid();
    const int n = mesh.GetNumPoints();
    double sum = 0.0, high = 0.0;
#pragma omp parallel for schedule(static) reduction(+ : sum) reduction(max : high)
    for (int v = 0; v < n; ++v) {
        const CQNLPt& p = mesh.m_Points[v];
        const float P[3] = {p.x, p.y, p.z};
        float s, t, d;
        int code;
        if (!grid->FindClosestTriangle(P, 4.0f * offset, s, t, d, code, 0))
            d = 4.0f * offset;
        const double e = std::fabs(std::fabs(d) - offset);
        sum += e;
        high = std::max(high, e);
    }
    mean = n > 0 ? sum / n : 0.0;
    worst = high;
}

void BM_Offset(benchmark::State& state)
{
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan missing");
        return;
    }
    const unsigned char clip = static_cast<unsigned char>(state.range(0));
    const std::vector<float> offsets(scan->m_Points.size(), 0.5f);
    CObjTriMesh result;
    double cpu = 0.0;
    for (auto _ : state) {
        result.Clear();
        const double before = ProcessCpuSeconds();
        const int r = CQNLOffsetParallel().Offset(scan, &result, 0.1f, &offsets, 0.0f, 1.0f, 1, clip);
        cpu += ProcessCpuSeconds() - before;
        if (r != 0) {
            state.SkipWithError("offset failed");
            return;
        }
    }
    double mean = 0, worst = 0;
    DistanceError(scan, result, 0.5f, mean, worst);
    state.counters["threads"] = omp_get_max_threads();
    // The work of all threads, which the machine's load hardly changes (OMP_WAIT_POLICY=passive
    // keeps idle threads from spinning into it).
    state.counters["cpuAllThreads_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["triangles"] = result.GetNumTriangles();
    state.counters["meanErr_mm"] = mean;
    state.counters["maxErr_mm"] = worst;
    // Equal on every thread count: compare runs with OMP_NUM_THREADS set apart.
    char print[32];
    std::snprintf(print, sizeof print, "fingerprint %016llx", static_cast<unsigned long long>(MeshFingerprint(result)));
    state.SetLabel(print);
}
BENCHMARK(BM_Offset)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_CollapseShortEdges(benchmark::State& state)
{
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan missing");
        return;
    }
    const float length = 0.5f * scan->GetAverageEdgeLength();
    CObjTriMesh result;
    for (auto _ : state)
        benchmark::DoNotOptimize(CQNLCollapseEdge().CollapseShortEdges(scan, &result, length, state.range(0) != 0, -1));
    state.counters["triangles"] = result.GetNumTriangles();
}
BENCHMARK(BM_CollapseShortEdges)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MeshBoundaries(benchmark::State& state)
{
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan missing");
        return;
    }
    size_t loops = 0;
    for (auto _ : state) {
        std::vector<CObjPtCloud*> out;
        CQNLMeshBoundaries().GetBoundaries(scan, out, true);
        loops = out.size();
        for (CObjPtCloud* c : out)
            delete c;
    }
    state.counters["loops"] = static_cast<double>(loops);
}
BENCHMARK(BM_MeshBoundaries)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QNL_BENCHMARK_MAIN();
