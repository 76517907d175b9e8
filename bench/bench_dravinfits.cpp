// The Dravin cylinder fit on a 50,000-point calibration patch (radius 5 mm, a 90 degree arc of
// 40 mm, noise 0.01 mm, tilted axis), beside PCL's RANSAC cylinder model (normals by PCL's
// estimator, then SACSegmentationFromNormals) when PCL is installed, as a reference figure.
// Counters: axis_deg, the angle between fitted and true axis; radius_mm, the fitted radius.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <algorithm>
#include <cmath>

#include "objects/primitives/CObjCylinder.h"
#include "scanmodules/dravin/CDravinFitCylinder.h"
#include "scanmodules/dravin/DravinOptions.h"
#include "tests/scanmodules/DravinShapes.h"

#ifdef QNL_HAVE_PCL
#include <pcl/features/normal_3d.h>
#include <pcl/point_types.h>
#include <pcl/sample_consensus/method_types.h>
#include <pcl/sample_consensus/model_types.h>
#include <pcl/search/kdtree.h>
#include <pcl/segmentation/sac_segmentation.h>
#endif

namespace {

// AxisAngle divides only by the length of the fitted direction, so this vector must keep length 1.
const shapes::V kAxis = shapes::Unit({0.1f, 0.2f, 1.0f});

const CObjPtCloud& Patch()
{
    static CObjPtCloud patch = [] {
        CObjPtCloud c;
        // 0.0793 mm spacing: 100 x 505 = 50,500 points.
        dravin_shapes::NoisyCylinderPatch(c, {0, 0, 0}, kAxis, 5.0f, 1.5707963f, 40.0f, 0.0793f, 0.01f);
        return c;
    }();
    return patch;
}

// Angle in degrees between d, of any length but zero, and the true axis. The sine carries no sign,
// so d and -d give the same result, between 0 and 90. For d = (0, 0, 1) the sine is sqrt(0.05 /
// 1.05) = 0.218, about 12.6 degrees.
double AxisAngle(const float* d)
{
    // From the cross product: exact for small angles, where the cosine is not.
    const double a[3] = {kAxis.x, kAxis.y, kAxis.z};
    const double c[3] = {d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0]};
    const double sine = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) /
                        std::sqrt(static_cast<double>(d[0]) * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Rounding can lift the sine just above 1, where asin would return NaN.
    return std::asin(std::min(1.0, sine)) * 180.0 / M_PI;
}

void BM_DravinFitCylinder(benchmark::State& state)
{
    DravinOptions options;
    // The same radius as the patch is made with.
    options.XYCalibRadius = 5.0f;
    SetQnlDravinOptions(&options);
    float d[3] = {0, 0, 1}, radius = 0.0f;
    for (auto _ : state) {
        // Each fit gets its own copy of the patch, made with the clock stopped.
        state.PauseTiming();
        CObjPtCloud cloud(Patch());
        state.ResumeTiming();
        CDravinFitCylinder fit;
        CObjCylinder cylinder(0);
        fit.FitCloud(&cloud, -1.0f, &cylinder);
        cylinder.GetDirectionNonZero(d[0], d[1], d[2]);
        radius = cylinder.GetRadius();
    }
    // The options were passed by the address of a local, so they are withdrawn before it goes out
    // of scope.
    SetQnlDravinOptions(nullptr);
    state.counters["axis_deg"] = AxisAngle(d);
    state.counters["radius_mm"] = radius;
    state.counters["points"] = Patch().GetNumPoints();
}
BENCHMARK(BM_DravinFitCylinder)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

#ifdef QNL_HAVE_PCL
void BM_PclRansacCylinder(benchmark::State& state)
{
    // Converted once, as PCL only reads its input cloud.
    pcl::PointCloud<pcl::PointXYZ>::Ptr cloud(new pcl::PointCloud<pcl::PointXYZ>);
    for (const CQNLPt& p : Patch().m_Points)
        cloud->push_back(pcl::PointXYZ(p.x, p.y, p.z));
    float d[3] = {0, 0, 1}, radius = 0.0f;
    for (auto _ : state) {
        // The normals are estimated inside the timing, because the segmentation cannot run without
        // them.
        pcl::NormalEstimation<pcl::PointXYZ, pcl::Normal> estimator;
        pcl::search::KdTree<pcl::PointXYZ>::Ptr tree(new pcl::search::KdTree<pcl::PointXYZ>);
        pcl::PointCloud<pcl::Normal>::Ptr normals(new pcl::PointCloud<pcl::Normal>);
        estimator.setSearchMethod(tree);
        estimator.setInputCloud(cloud);
        estimator.setKSearch(30);
        estimator.compute(*normals);
        pcl::SACSegmentationFromNormals<pcl::PointXYZ, pcl::Normal> seg;
        seg.setOptimizeCoefficients(true);
        seg.setModelType(pcl::SACMODEL_CYLINDER);
        seg.setMethodType(pcl::SAC_RANSAC);
        seg.setNormalDistanceWeight(0.1);
        seg.setMaxIterations(10000);
        // Five times the patch's noise of 0.01 mm.
        seg.setDistanceThreshold(0.05);
        seg.setRadiusLimits(0, 10);
        seg.setInputCloud(cloud);
        seg.setInputNormals(normals);
        pcl::PointIndices inliers;
        pcl::ModelCoefficients coefficients;
        seg.segment(inliers, coefficients);
        // A cylinder has seven coefficients: a point on the axis (0 to 2), the direction (3 to 5)
        // and the radius (6). When no model is found the earlier values stay; if no iteration
        // finds one, the counters show 12.6 degrees and radius 0.
        if (coefficients.values.size() == 7) {
            d[0] = coefficients.values[3], d[1] = coefficients.values[4], d[2] = coefficients.values[5];
            radius = coefficients.values[6];
        }
    }
    state.counters["axis_deg"] = AxisAngle(d);
    state.counters["radius_mm"] = radius;
    state.counters["points"] = static_cast<double>(cloud->size());
}
BENCHMARK(BM_PclRansacCylinder)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
#endif

} // namespace

QNL_BENCHMARK_MAIN();
