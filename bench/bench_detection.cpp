// Region growing on the vertex cloud of the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl,
// made by ../shared/tools/make-bench-scan when missing): the plane detection from one seed with
// the inlay tools' factors of the average point distance a (grow radius 3.5 a, initial radius
// 4 a, deviation 10 a, 25 degrees), beside PCL's region-growing segmentation grown from the same
// seed when PCL is installed (normals estimated within the same radius; a neighbour joins when
// its normal lies within 25 degrees of the seed's, and grows on when it lies within 10 a of the
// tangent plane it was reached from); and the border finding of the 100,000-triangle scan's
// vertices.
// Each run starts from a fresh copy of the cloud (no grid, no normals), as a detection in the
// program does. Counters: the region's point count.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <memory>
#include <string>

#include "analysis/detection/CQNLDetectPlane.h"
#include "analysis/detection/CQNLFindBorder.h"
#include "core/services/CQNLMonitorSilence.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjPlane.h"

#if QNL_HAVE_PCL
#include <pcl/features/normal_3d_omp.h>
#include <pcl/point_types.h>
#include <pcl/search/kdtree.h>
#include <pcl/segmentation/region_growing.h>
#endif

namespace {

constexpr float kPi = 3.1415927f;

// The bench scan's vertices as a point list; null (the benchmark skipped) when unavailable.
const CObjPtCloud* Vertices(benchmark::State& state)
{
    const CObjPtCloud* cloud = BenchScanVertices();
    if (!cloud)
        state.SkipWithError("bench scan not available");
    return cloud;
}

void BM_PlaneGrowing(benchmark::State& state)
{
    const CObjPtCloud* scan = Vertices(state);
    if (!scan)
        return;
    CQNLMonitorSilence quiet;
    const float a = const_cast<CObjPtCloud*>(scan)->GetAvgPointDistance();
    const int seed = scan->GetNumPoints() / 2;
    int region = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjPtCloud cloud(*scan);
        CObjPtCloud regionCloud;
        CObjPlane plane(0);
        state.ResumeTiming();
        CQNLDetectPlane().DetectInCloud(&cloud, seed, 3.5f * a, 4 * a, 10 * a, 25 * kPi / 180, &regionCloud, &plane, true);
        region = regionCloud.GetNumPoints();
    }
    state.counters["points"] = scan->GetNumPoints();
    state.counters["region"] = region;
}

void BM_FindBorder100k(benchmark::State& state)
{
    CObjTriMesh mesh;
    if (CQNLImportData(1).ReadSTL(std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.stl", &mesh) != 0) {
        state.SkipWithError("shared scan not available");
        return;
    }
    CQNLMonitorSilence quiet;
    int loop = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjPtCloud cloud, border;
        cloud.m_Points = mesh.m_Points;
        cloud.CalcBoundingBox();
        state.ResumeTiming();
        const float a = cloud.GetAvgPointDistance();
        CQNLFindBorder().FindBorder(&cloud, 4 * a, 120 * kPi / 180, &border, true);
        loop = border.GetNumPoints();
    }
    state.counters["points"] = static_cast<double>(mesh.GetNumPoints());
    state.counters["border"] = loop;
}

BENCHMARK(BM_PlaneGrowing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindBorder100k)->Unit(benchmark::kMillisecond)->UseRealTime();

#if QNL_HAVE_PCL

void BM_PclRegionGrowing(benchmark::State& state)
{
    const CObjPtCloud* scan = Vertices(state);
    if (!scan)
        return;
    const float a = const_cast<CObjPtCloud*>(scan)->GetAvgPointDistance();
    const int seed = scan->GetNumPoints() / 2;
    int region = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pcl::PointCloud<pcl::PointXYZ>::Ptr points(new pcl::PointCloud<pcl::PointXYZ>);
        points->reserve(scan->m_Points.size());
        for (const CQNLPt& p : scan->m_Points)
            points->push_back(pcl::PointXYZ(p.x, p.y, p.z));
        state.ResumeTiming();
        pcl::search::KdTree<pcl::PointXYZ>::Ptr tree(new pcl::search::KdTree<pcl::PointXYZ>);
        pcl::PointCloud<pcl::Normal>::Ptr normals(new pcl::PointCloud<pcl::Normal>);
        pcl::NormalEstimationOMP<pcl::PointXYZ, pcl::Normal> estimate;
        estimate.setSearchMethod(tree);
        estimate.setInputCloud(points);
        estimate.setRadiusSearch(3.5f * a);
        estimate.compute(*normals);
        pcl::RegionGrowing<pcl::PointXYZ, pcl::Normal> growing;
        growing.setSearchMethod(tree);
        growing.setNumberOfNeighbours(30);
        growing.setInputCloud(points);
        growing.setInputNormals(normals);
        // Normals against the seed's normal, as the plane detection tests them against its plane.
        growing.setSmoothModeFlag(false);
        growing.setSmoothnessThreshold(25 * kPi / 180);
        growing.setCurvatureTestFlag(false);
        growing.setResidualTestFlag(true);
        growing.setResidualThreshold(10 * a);
        pcl::PointIndices segment;
        growing.getSegmentFromPoint(seed, segment);
        region = static_cast<int>(segment.indices.size());
    }
    state.counters["points"] = scan->GetNumPoints();
    state.counters["region"] = region;
}

BENCHMARK(BM_PclRegionGrowing)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace

QNL_BENCHMARK_MAIN();
