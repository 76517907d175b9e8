// Grid Sampling and Split Clouds of indexed point clouds on the vertices of the 1.6 M-triangle
// benchmark scan (/tmp/upper_1m6.stl, about 800 000 points, made by ../shared/tools/make-bench-scan
// when missing), with the values the commands open with: cells of 3 x the average point
// distance (the hash grid built in every run, as the command drops it afterwards) and a split
// radius of 2 x the average point distance. Beside them, when PCL is installed, PCL's VoxelGrid
// with the same leaf size and its Euclidean cluster extraction at the same radius (the kd-tree
// build counted). Counters: points, cells or parts found.
// Skipped when the scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <memory>
#include <vector>

#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPointCloud.h"

#if QNL_HAVE_PCL
#include <pcl/filters/voxel_grid.h>

#include "bench/PclClusters.h"
#endif

namespace {

// The scan's vertices as an indexed cloud with its box and average point distance; null when
// the scan is not available.
CObjPointCloud* Cloud(benchmark::State& state)
{
    static std::unique_ptr<CObjPointCloud> cloud = []() -> std::unique_ptr<CObjPointCloud> {
        const CObjPtCloud* vertices = BenchScanVertices();
        if (!vertices)
            return nullptr;
        auto out = std::make_unique<CObjPointCloud>(0, true);
        for (const CQNLPt& p : vertices->m_Points)
            out->AddPoint(p.x, p.y, p.z);
        out->CalcBoundingBox();
        out->GetAvgPointDistance();
        return out;
    }();
    if (!cloud)
        state.SkipWithError("benchmark scan not available");
    return cloud.get();
}

void BM_GridSamplePointCloud(benchmark::State& state)
{
    CObjPointCloud* cloud = Cloud(state);
    if (!cloud)
        return;
    const float cell = 3.0f * cloud->GetAvgPointDistance();
    CQNLEditFunc func;
    int cells = 0;
    for (auto _ : state) {
        cloud->DeleteGrids();
        CObjPointCloud sampled(0, true);
        func.GridSamplePointCloud(cloud, &sampled, cell);
        cells = sampled.GetNumPoints();
    }
    cloud->DeleteGrids();
    state.counters["points"] = cloud->GetNumPoints();
    state.counters["cells"] = cells;
}
BENCHMARK(BM_GridSamplePointCloud)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SplitPointCloudByRadius(benchmark::State& state)
{
    CObjPointCloud* cloud = Cloud(state);
    if (!cloud)
        return;
    const float radius = 2.0f * cloud->GetAvgPointDistance();
    CQNLEditFunc func;
    size_t parts = 0;
    for (auto _ : state) {
        cloud->DeleteGrids();
        std::vector<CObjPointCloud*> found;
        func.SplitPointCloudByRadius(cloud, found, radius);
        parts = found.size();
        for (CObjPointCloud* part : found)
            delete part;
    }
    cloud->DeleteGrids();
    state.counters["points"] = cloud->GetNumPoints();
    state.counters["parts"] = static_cast<double>(parts);
}
BENCHMARK(BM_SplitPointCloudByRadius)->Unit(benchmark::kMillisecond)->Iterations(3);

#if QNL_HAVE_PCL
pcl::PointCloud<pcl::PointXYZ>::Ptr PclPoints(const CObjPointCloud* cloud)
{
    pcl::PointCloud<pcl::PointXYZ>::Ptr points(new pcl::PointCloud<pcl::PointXYZ>);
    points->reserve(cloud->m_Points.size());
    for (const CQNLPoint* p : cloud->m_Points)
        points->push_back(pcl::PointXYZ(p->x, p->y, p->z));
    return points;
}

void BM_PclVoxelGrid(benchmark::State& state)
{
    CObjPointCloud* cloud = Cloud(state);
    if (!cloud)
        return;
    const float cell = 3.0f * cloud->GetAvgPointDistance();
    const auto points = PclPoints(cloud);
    pcl::PointCloud<pcl::PointXYZ> sampled;
    for (auto _ : state) {
        pcl::VoxelGrid<pcl::PointXYZ> grid;
        grid.setInputCloud(points);
        grid.setLeafSize(cell, cell, cell);
        grid.filter(sampled);
    }
    state.counters["points"] = cloud->GetNumPoints();
    state.counters["cells"] = static_cast<double>(sampled.size());
}
BENCHMARK(BM_PclVoxelGrid)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PclEuclideanClusters(benchmark::State& state)
{
    CObjPointCloud* cloud = Cloud(state);
    if (!cloud)
        return;
    const float radius = 2.0f * cloud->GetAvgPointDistance();
    const auto points = PclPoints(cloud);
    std::vector<pcl::PointIndices> clusters;
    for (auto _ : state)
        PclEuclideanClusters(points, radius, clusters);
    state.counters["points"] = cloud->GetNumPoints();
    state.counters["parts"] = static_cast<double>(clusters.size());
}
BENCHMARK(BM_PclEuclideanClusters)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

} // namespace

QNL_BENCHMARK_MAIN();
