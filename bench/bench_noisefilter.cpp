// The coping module's noise filter on the vertex cloud of the 1.6 M-triangle benchmark scan
// (/tmp/upper_1m6.stl, made by ../shared/tools/make-bench-scan when missing): the cluster split
// at 3 average point distances, and the constrained Laplacian smoothing (3 iterations, radius
// 5 average point distances, the Smooth Laplace defaults); beside PCL's Euclidean cluster
// extraction at the same radius when PCL is installed (the kd-tree build counted, as the
// split's grid build is). Each run starts from a fresh copy of the cloud (no grid).
// Counters: points and clusters; "same" is 1 when the split and PCL found the same cluster
// sizes.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <algorithm>
#include <vector>

#include "coping/CVorlo_NoiseFilter.h"
#include "core/services/CQNLMonitorSilence.h"
#include "objects/CObjPtCloud.h"

#if QNL_HAVE_PCL
#include "bench/PclClusters.h"
#endif

namespace {

const CObjPtCloud* Vertices(benchmark::State& state)
{
    const CObjPtCloud* cloud = BenchScanVertices();
    if (!cloud)
        state.SkipWithError("bench scan not available");
    return cloud;
}

float Radius(const CObjPtCloud* scan, float factor)
{
    return factor * const_cast<CObjPtCloud*>(scan)->GetAvgPointDistance();
}

// The cluster sizes of the split, largest first.
std::vector<int> SplitSizes(const CObjPtCloud* scan)
{
    CObjPtCloud cloud(*scan);
    std::vector<CObjPtCloud*> clusters;
    CVorlo_NoiseFilter().SplitIntoClusters(&cloud, clusters, Radius(scan, 3.0f));
    std::vector<int> sizes;
    for (CObjPtCloud* c : clusters) {
        sizes.push_back(c->GetNumPoints());
        delete c;
    }
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

void BM_SplitIntoClusters(benchmark::State& state)
{
    const CObjPtCloud* scan = Vertices(state);
    if (!scan)
        return;
    CQNLMonitorSilence quiet;
    const float radius = Radius(scan, 3.0f);
    size_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjPtCloud cloud(*scan);
        std::vector<CObjPtCloud*> clusters;
        state.ResumeTiming();
        CVorlo_NoiseFilter().SplitIntoClusters(&cloud, clusters, radius);
        state.PauseTiming();
        count = clusters.size();
        for (CObjPtCloud* c : clusters)
            delete c;
        state.ResumeTiming();
    }
    state.counters["points"] = scan->GetNumPoints();
    state.counters["clusters"] = static_cast<double>(count);
}

void BM_SmoothCloud3(benchmark::State& state)
{
    const CObjPtCloud* scan = Vertices(state);
    if (!scan)
        return;
    CBenchThreads threads(state.range(0));
    CQNLMonitorSilence quiet;
    const float radius = Radius(scan, 5.0f);
    for (auto _ : state) {
        state.PauseTiming();
        CObjPtCloud source(*scan), smoothed;
        state.ResumeTiming();
        CVorlo_NoiseFilter().SmoothCloud(&source, &smoothed, radius, 3, 1);
        benchmark::DoNotOptimize(smoothed.m_Points.data());
    }
    state.counters["points"] = scan->GetNumPoints();
    state.counters["threads"] = threads.Count();
}

#if QNL_HAVE_PCL
void BM_PclEuclideanClusters(benchmark::State& state)
{
    const CObjPtCloud* scan = Vertices(state);
    if (!scan)
        return;
    pcl::PointCloud<pcl::PointXYZ>::Ptr points(new pcl::PointCloud<pcl::PointXYZ>);
    points->reserve(scan->m_Points.size());
    for (const CQNLPt& p : scan->m_Points)
        points->push_back(pcl::PointXYZ(p.x, p.y, p.z));
    const float radius = Radius(scan, 3.0f);
    std::vector<pcl::PointIndices> clusters;
    for (auto _ : state)
        PclEuclideanClusters(points, radius, clusters);
    std::vector<int> sizes;
    for (const pcl::PointIndices& c : clusters)
        sizes.push_back(static_cast<int>(c.indices.size()));
    std::sort(sizes.rbegin(), sizes.rend());
    state.counters["points"] = scan->GetNumPoints();
    state.counters["clusters"] = static_cast<double>(clusters.size());
    state.counters["same"] = sizes == SplitSizes(scan) ? 1 : 0;
}
BENCHMARK(BM_PclEuclideanClusters)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

} // namespace

BENCHMARK(BM_SplitIntoClusters)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SmoothCloud3)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

QNL_BENCHMARK_MAIN();
