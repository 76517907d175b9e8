// Meshing a scan's vertices with their normals: the meshing library's one-call triangulation
// (plane fits, marching cubes, welding, hole checker) on the 802,572 vertices of the 1.6 M-triangle
// benchmark scan (/tmp/upper_1m6.stl, made by ../shared/tools/make-bench-scan when missing), beside
// a reference reconstruction of the same points in the same run: CGAL's advancing-front surface
// reconstruction when CGAL is installed. The library runs with the meshing dialog's default
// factors of the average point distance c (fit plane 4 c, cube 1.2 c, distance 3 c). Counters:
// triangles and the mean and largest distance of the result's vertices from the scan (mm), and
// the 1-minute load average when the run began. Skipped when the scan can be neither found nor
// made.
#include <benchmark/benchmark.h>

#include "bench/BenchScan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"
#include "objects/CObjTriMesh.h"

#if QNL_HAVE_CGAL
#include <CGAL/Advancing_front_surface_reconstruction.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

// The scan with its vertex normals and its search grid (for the distances); null when missing.
CObjTriMesh* Scan()
{
    static std::unique_ptr<CObjTriMesh> scan = []() {
        auto mesh = ReadBenchScan();
        if (mesh)
            mesh->BuildMeshGrid(2.0f * mesh->GetAverageEdgeLength());
        return mesh;
    }();
    return scan.get();
}

// The scan's average point distance as the meshing library estimates it.
float AvgPointDistance(const CObjTriMesh& scan)
{
    CTesk_PointCloud cloud(true);
    for (const CQNLPt& p : scan.m_Points)
        cloud.AddPoint(p.x, p.y, p.z);
    cloud.UpdateBox();
    return cloud.GetAvgPointDistance();
}

// Mean and largest distance of the positions (three floats each) from the scan (5 mm at most).
void ReportDistances(benchmark::State& state, const CObjTriMesh& scan, const std::vector<float>& xyz)
{
    const CQNLMeshGrid* grid = scan.GetMeshGrid();
    const long long n = static_cast<long long>(xyz.size() / 3);
    double sum = 0.0;
    float worst = 0.0f;
#pragma omp parallel for reduction(+ : sum) reduction(max : worst)
    for (long long i = 0; i < n; ++i) {
        float s, t, d;
        int code;
        const CQNLMeshTri* hit = grid->FindClosestTriangle(&xyz[static_cast<size_t>(3 * i)], 5.0f, s, t, d, code, 0);
        const float distance = hit ? std::fabs(d) : 5.0f;
        sum += distance;
        worst = std::max(worst, distance);
    }
    state.counters["mean_mm"] = n ? sum / static_cast<double>(n) : 0.0;
    state.counters["max_mm"] = worst;
}

void ReportLoad(benchmark::State& state)
{
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1)
        state.counters["load1"] = load[0];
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
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    CObjTriMesh* scan = Scan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    ReportLoad(state);
    std::vector<std::array<std::size_t, 3>> facets;
    for (auto _ : state) {
        std::vector<Kernel::Point_3> points;
        points.reserve(scan->m_Points.size());
        for (const CQNLPt& p : scan->m_Points)
            points.emplace_back(p.x, p.y, p.z);
        facets.clear();
        CGAL::advancing_front_surface_reconstruction(points.begin(), points.end(), std::back_inserter(facets));
    }
    // Its vertices are the input points, so the distances are those of the used points.
    std::vector<char> used(scan->m_Points.size(), 0);
    for (const auto& f : facets)
        for (std::size_t v : f)
            used[v] = 1;
    std::vector<float> vertices;
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i])
            vertices.insert(vertices.end(), {scan->m_Points[i].x, scan->m_Points[i].y, scan->m_Points[i].z});
    state.counters["points"] = static_cast<double>(scan->GetNumPoints());
    state.counters["triangles"] = static_cast<double>(facets.size());
    ReportDistances(state, *scan, vertices);
}
BENCHMARK(BM_CgalAdvancingFront)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
