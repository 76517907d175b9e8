// Meshing a scan's vertices with their normals: the meshing library's one-call triangulation
// (plane fits, marching cubes, welding, hole checker) on the 802,572 vertices of the 1.6 M-triangle
// benchmark scan (/tmp/upper_1m6.stl, made by ../shared/tools/make-bench-scan when missing), beside
// a reference reconstruction of the same points in the same run: CGAL's advancing-front surface
// reconstruction when CGAL is installed. The library runs with the meshing dialog's default
// factors of the average point distance c (fit plane 4 c, cube 1.2 c, distance 3 c). Counters:
// triangles and the mean and largest distance of the result's vertices from the scan (mm), and
// the 1-minute load average when the run began. Skipped when the scan can be neither found nor
// made.
#include "bench/BenchMain.h"
#include "bench/BenchReconstruction.h"

#include <memory>
#include <vector>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"
#include "objects/CObjTriMesh.h"

namespace {

using bench_reconstruction::ReportDistances;
using bench_reconstruction::Scan;

// The scan's average point distance as the meshing library estimates it.
float AvgPointDistance(const CObjTriMesh& scan)
{
    CTesk_PointCloud cloud(true);
    for (const CQNLPt& p : scan.m_Points)
        cloud.AddPoint(p.x, p.y, p.z);
    cloud.UpdateBox();
    return cloud.GetAvgPointDistance();
}

void BM_TeskTriangulate(benchmark::State& state)
{
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const float c = AvgPointDistance(*scan);
    ReportLoad(state);
    std::vector<float> vertices;
    int triangles = 0;
    for (auto _ : state) {
        auto cloud = std::make_unique<CTesk_PointCloud>(true);
        auto normals = std::make_unique<CTesk_PointCloud>(true);
        for (const CQNLPt& p : scan->m_Points) {
            cloud->AddPoint(p.x, p.y, p.z);
            normals->AddPoint(p.nx, p.ny, p.nz);
        }
        cloud->UpdateBox();
        CTesk_TriangCloud result(true);
        CTesk_Triangulation triangulation;
        triangulation.Triangulate(std::move(cloud), result, 4 * c, 3 * c, 1.2f * c, std::move(normals));
        state.PauseTiming();
        triangles = result.GetNumTriangles();
        vertices.clear();
        for (const CTesk_Point* p : result.GetPoints())
            vertices.insert(vertices.end(), {p->x, p->y, p->z});
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(scan->GetNumPoints());
    state.counters["triangles"] = triangles;
    ReportDistances(state, *scan, vertices);
}
BENCHMARK(BM_TeskTriangulate)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

#if QNL_HAVE_CGAL
void BM_CgalAdvancingFront(benchmark::State& state)
{
    bench_reconstruction::CgalAdvancingFront(state);
}
BENCHMARK(BM_CgalAdvancingFront)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
#endif

}  // namespace

QNL_BENCHMARK_MAIN();
