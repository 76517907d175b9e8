// The Velt scan meshing and artefact chain on the 802,572 vertices with normals of the 1.6 M-
// triangle benchmark scan (/tmp/upper_1m6.stl, made by ../shared/tools/make-bench-scan when
// missing):
// - "Mesh Cloud" (projection radius 2.5, cube size 1.2 x the average point distance), beside
//   Open3D's Poisson reconstruction (depth 9) of the same points with their normals when
//   Open3D is installed;
// - the seven-stage artefact chain with every point of weight 1, so that the quadric test
//   examines every point (points of weight 2 or more pass untested), beside PCL's moving least
//   squares (radius 6 x the average
//   point distance, second order) when PCL is installed (a reference figure).
// Counters: triangles or points, the mean and largest distance of the result's vertices from
// the scan (mm) and the 1-minute load average when the run began. The peers are references
// only; the program never uses them.
#include "bench/BenchMain.h"
#include "bench/BenchReconstruction.h"

#include <memory>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "scanmodules/velt/CVeltFilterArtefacts.h"
#include "scanmodules/velt/CVeltMeshing.h"

#if QNL_HAVE_OPEN3D
#include <open3d/geometry/PointCloud.h>
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/utility/Logging.h>
#endif
#if QNL_HAVE_PCL
#include <pcl/point_types.h>
#include <pcl/search/kdtree.h>
#include <pcl/surface/mls.h>
#endif

namespace {

// The scan's vertices with their normals and weight 100 (inner scan points).
const CObjPtCloud* ScanCloud()
{
    static std::unique_ptr<CObjPtCloud> cloud = []() -> std::unique_ptr<CObjPtCloud> {
        CObjTriMesh* scan = bench_reconstruction::Scan();
        if (!scan)
            return nullptr;
        scan->CalcNormals();
        auto c = std::make_unique<CObjPtCloud>();
        c->m_Points = scan->m_Points;
        for (CQNLPt& p : c->m_Points)
            p.state = 100;
        c->m_bHasNormals = true;
        c->CalcBoundingBox();
        c->CalcAvgPointDistance();
        return c;
    }();
    return cloud.get();
}

void Report(benchmark::State& state, const std::vector<CQNLPt>& points)
{
    std::vector<float> xyz;
    xyz.reserve(3 * points.size());
    for (const CQNLPt& p : points)
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    bench_reconstruction::ReportDistances(state, *bench_reconstruction::Scan(), xyz);
}

void BM_VeltMeshCloud(benchmark::State& state)
{
    const CObjPtCloud* source = BenchScanOrSkip(state, ScanCloud());
    if (!source)
        return;
    ReportLoad(state);
    CObjTriMesh mesh;
    for (auto _ : state) {
        state.PauseTiming();
        CObjPtCloud cloud(*source);
        mesh.Clear();
        state.ResumeTiming();
        const float avg = cloud.GetAvgPointDistance();
        CVeltMeshing meshing;
        if (meshing.Triangulate(&cloud, &mesh, 2.5f * avg, 1.2f * avg, 0.0f, nullptr, false) != 0)
            state.SkipWithError("meshing failed");
    }
    state.counters["points"] = static_cast<double>(source->GetNumPoints());
    state.counters["triangles"] = mesh.GetNumTriangles();
    Report(state, mesh.m_Points);
}
BENCHMARK(BM_VeltMeshCloud)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_VeltArtefactChain(benchmark::State& state)
{
    const CObjPtCloud* source = BenchScanOrSkip(state, ScanCloud());
    if (!source)
        return;
    ReportLoad(state);
    CObjPtCloud out;
    for (auto _ : state) {
        state.PauseTiming();
        CObjPtCloud cloud(*source);
        for (CQNLPt& p : cloud.m_Points)
            p.state = 1;
        out.Clear();
        state.ResumeTiming();
        CVeltFilterArtefacts().FilterArtefactsOfCloud(&cloud, &out);
    }
    state.counters["points"] = out.GetNumPoints();
    Report(state, out.m_Points);
}
BENCHMARK(BM_VeltArtefactChain)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

#if QNL_HAVE_OPEN3D
void BM_Open3DPoisson(benchmark::State& state)
{
    const CObjPtCloud* source = BenchScanOrSkip(state, ScanCloud());
    if (!source)
        return;
    open3d::utility::SetVerbosityLevel(open3d::utility::VerbosityLevel::Error);
    ReportLoad(state);
    std::shared_ptr<open3d::geometry::TriangleMesh> mesh;
    for (auto _ : state) {
        open3d::geometry::PointCloud cloud;
        cloud.points_.reserve(source->m_Points.size());
        cloud.normals_.reserve(source->m_Points.size());
        for (const CQNLPt& p : source->m_Points) {
            cloud.points_.emplace_back(p.x, p.y, p.z);
            cloud.normals_.emplace_back(p.nx, p.ny, p.nz);
        }
        mesh = std::get<0>(open3d::geometry::TriangleMesh::CreateFromPointCloudPoisson(cloud, 9));
    }
    std::vector<CQNLPt> vertices(mesh->vertices_.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].x = static_cast<float>(mesh->vertices_[i].x());
        vertices[i].y = static_cast<float>(mesh->vertices_[i].y());
        vertices[i].z = static_cast<float>(mesh->vertices_[i].z());
    }
    state.counters["triangles"] = static_cast<double>(mesh->triangles_.size());
    Report(state, vertices);
}
BENCHMARK(BM_Open3DPoisson)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
#endif

#if QNL_HAVE_PCL
void BM_PclMovingLeastSquares(benchmark::State& state)
{
    const CObjPtCloud* source = BenchScanOrSkip(state, ScanCloud());
    if (!source)
        return;
    ReportLoad(state);
    const float avg = const_cast<CObjPtCloud*>(source)->GetAvgPointDistance();
    pcl::PointCloud<pcl::PointNormal> smoothed;
    for (auto _ : state) {
        pcl::PointCloud<pcl::PointXYZ>::Ptr points(new pcl::PointCloud<pcl::PointXYZ>);
        points->reserve(source->m_Points.size());
        for (const CQNLPt& p : source->m_Points)
            points->emplace_back(p.x, p.y, p.z);
        pcl::search::KdTree<pcl::PointXYZ>::Ptr tree(new pcl::search::KdTree<pcl::PointXYZ>);
        pcl::MovingLeastSquares<pcl::PointXYZ, pcl::PointNormal> mls;
        mls.setInputCloud(points);
        mls.setSearchMethod(tree);
        mls.setSearchRadius(6.0 * avg);
        mls.setPolynomialOrder(2);
        mls.setComputeNormals(true);
        smoothed.clear();
        mls.process(smoothed);
    }
    std::vector<CQNLPt> out(smoothed.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i].x = smoothed[i].x, out[i].y = smoothed[i].y, out[i].z = smoothed[i].z;
    state.counters["points"] = static_cast<double>(out.size());
    Report(state, out);
}
BENCHMARK(BM_PclMovingLeastSquares)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
#endif

} // namespace

QNL_BENCHMARK_MAIN();
