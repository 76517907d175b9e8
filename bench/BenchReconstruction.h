#pragma once
// What the surface reconstruction benchmarks share: the 1.6 M-triangle benchmark scan with its
// search grid, the counters for the distance of a result's vertices from the scan and for the
// load average, and CGAL's advancing-front surface reconstruction of the scan's vertices as the
// reference run beside them (when CGAL is installed; a reference only, never in the program).

#include <benchmark/benchmark.h>

#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

#if QNL_HAVE_CGAL
#include <CGAL/Advancing_front_surface_reconstruction.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace bench_reconstruction {

// The scan with its vertex normals and its search grid (for the distances); null when missing.
inline CObjTriMesh* Scan()
{
    static std::unique_ptr<CObjTriMesh> scan = []() {
        auto mesh = ReadBenchScan();
        if (mesh)
            mesh->BuildMeshGrid(2.0f * mesh->GetAverageEdgeLength());
        return mesh;
    }();
    return scan.get();
}

// Mean and largest distance of the positions (three floats each) from the scan (5 mm at most).
inline void ReportDistances(benchmark::State& state, const CObjTriMesh& scan, const std::vector<float>& xyz)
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


// The scan's point count, the result's triangle count and its vertices' distances from the scan.
inline void ReportMesh(benchmark::State& state, const CObjTriMesh& scan, const CObjTriMesh& mesh)
{
    std::vector<float> vertices;
    vertices.reserve(3 * mesh.m_Points.size());
    for (const CQNLPt& p : mesh.m_Points)
        vertices.insert(vertices.end(), {p.x, p.y, p.z});
    state.counters["points"] = static_cast<double>(scan.GetNumPoints());
    state.counters["triangles"] = mesh.GetNumTriangles();
    ReportDistances(state, scan, vertices);
}

#if QNL_HAVE_CGAL
// CGAL's advancing-front reconstruction of the scan's vertices with its default parameters.
inline void CgalAdvancingFront(benchmark::State& state)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    CObjTriMesh* scan = BenchScanOrSkip(state, Scan());
    if (!scan)
        return;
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
#endif

} // namespace bench_reconstruction
