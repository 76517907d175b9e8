// Meshing of unstructured clouds on the 802,572 vertices of the 1.6 M-triangle benchmark scan
// (/tmp/upper_1m6.stl, made by ../shared/tools/make-bench-scan when missing): the iso-surface
// mesher ("Mesh" with its dialog defaults: Riemann 2.8, plane 3.5, projection 3.0, cube 1.2 x
// the average point distance, smoothing 0.5) and the local Delaunay mesher ("Meshing", search
// radius 4 x that distance, the scan's vertex normals), beside CGAL's advancing-front surface
// reconstruction and, when Eigen is installed too, CGAL's Poisson reconstruction of the same
// points with the same normals (references only; the program never uses CGAL). Counters:
// triangles, the mean and largest distance of the result's vertices from the scan (mm) and the
// 1-minute load average when the run began. Skipped when the scan can be neither found nor made.
#include "bench/BenchMain.h"
#include "bench/BenchReconstruction.h"

#include "meshing/CQNLMeshPoints.h"
#include "meshing/CQNLMeshingDelaunay.h"
#include "objects/CObjPtCloud.h"

#if QNL_HAVE_CGAL_POISSON
#include <CGAL/Polyhedron_3.h>
#include <CGAL/compute_average_spacing.h>
#include <CGAL/poisson_surface_reconstruction.h>
#include <CGAL/property_map.h>
#endif

namespace {

// Times mesh(cloud, result) on the scan's vertices as a fresh cloud (with the scan's vertex
// normals when normals is true) and reports the result.
template <class Mesher>
void MeshScanCloud(benchmark::State& state, bool normals, Mesher mesh)
{
    CObjTriMesh* scan = BenchScanOrSkip(state, bench_reconstruction::Scan());
    if (!scan)
        return;
    ReportLoad(state);
    CObjTriMesh result;
    for (auto _ : state) {
        state.PauseTiming();
        CObjPtCloud cloud;
        cloud.m_Points = scan->m_Points;
        cloud.m_bHasNormals = normals;
        cloud.CalcBoundingBox();
        result = CObjTriMesh();
        state.ResumeTiming();
        mesh(cloud, result);
    }
    bench_reconstruction::ReportMesh(state, *scan, result);
}

void BM_IsoSurface(benchmark::State& state)
{
    MeshScanCloud(state, false, [](CObjPtCloud& cloud, CObjTriMesh& mesh) {
        const float d = cloud.GetAvgPointDistance();
        CQNLMeshPoints().CalcIsoSurface(&cloud, &mesh, 2.8f * d, 3.5f * d, 3.0f * d, 1.2f * d, 0.5f);
    });
}
BENCHMARK(BM_IsoSurface)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_LocalDelaunay(benchmark::State& state)
{
    MeshScanCloud(state, true, [](CObjPtCloud& cloud, CObjTriMesh& mesh) {
        CQNLMeshingDelaunay().Mesh(&cloud, 4.0f * cloud.GetAvgPointDistance(), &mesh);
    });
}
BENCHMARK(BM_LocalDelaunay)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

#if QNL_HAVE_CGAL
void BM_CgalAdvancingFront(benchmark::State& state)
{
    bench_reconstruction::CgalAdvancingFront(state);
}
BENCHMARK(BM_CgalAdvancingFront)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
#endif

#if QNL_HAVE_CGAL_POISSON
// CGAL's Poisson reconstruction with its default parameters and the scan's vertex normals.
void BM_CgalPoisson(benchmark::State& state)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Pwn = std::pair<Kernel::Point_3, Kernel::Vector_3>;
    CObjTriMesh* scan = BenchScanOrSkip(state, bench_reconstruction::Scan());
    if (!scan)
        return;
    ReportLoad(state);
    CGAL::Polyhedron_3<Kernel> output;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Pwn> points;
        points.reserve(scan->m_Points.size());
        for (const CQNLPt& p : scan->m_Points)
            points.emplace_back(Kernel::Point_3(p.x, p.y, p.z), Kernel::Vector_3(p.nx, p.ny, p.nz));
        output.clear();
        state.ResumeTiming();
        const double spacing = CGAL::compute_average_spacing<CGAL::Sequential_tag>(
            points, 6, CGAL::parameters::point_map(CGAL::First_of_pair_property_map<Pwn>()));
        CGAL::poisson_surface_reconstruction_delaunay(points.begin(), points.end(),
                                                      CGAL::First_of_pair_property_map<Pwn>(),
                                                      CGAL::Second_of_pair_property_map<Pwn>(), output, spacing);
    }
    std::vector<float> vertices;
    for (auto v = output.vertices_begin(); v != output.vertices_end(); ++v) {
        const auto& p = v->point();
        vertices.insert(vertices.end(), {static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())});
    }
    state.counters["points"] = static_cast<double>(scan->GetNumPoints());
    state.counters["triangles"] = static_cast<double>(output.size_of_facets());
    bench_reconstruction::ReportDistances(state, *scan, vertices);
}
BENCHMARK(BM_CgalPoisson)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
#endif

} // namespace

QNL_BENCHMARK_MAIN();
