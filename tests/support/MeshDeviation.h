#pragma once
// Mean and largest distance from the vertices of one mesh (or a list of points) to the surface
// of another, measured with the target's mesh grid (closest-point query, at most 5 mm; a vertex
// with nothing within 5 mm counts 5). The grid is built for the query and deleted afterwards.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

struct MeshDeviationFigures {
    double mean = 0.0;
    float max = 0.0f;
};

// Mean and largest distance of the vertices of from to the surface of to.
inline MeshDeviationFigures DeviationOf(const std::vector<CQNLPt>& from, CObjTriMesh& to)
{
    to.BuildMeshGrid(2.0f * to.GetAverageEdgeLength());
    const CQNLMeshGrid* grid = to.GetMeshGrid();
    float worst = 0.0f;
    double sum = 0.0;
#pragma omp parallel for reduction(max : worst) reduction(+ : sum)
    for (long long i = 0; i < static_cast<long long>(from.size()); ++i) {
        float s, t, d;
        int code;
        const CQNLMeshTri* hit = grid->FindClosestTriangle(&from[static_cast<size_t>(i)].x, 5.0f, s, t, d, code, 0);
        const float distance = hit ? std::fabs(d) : 5.0f;
        worst = std::max(worst, distance);
        sum += distance;
    }
    to.DeleteMeshGrid();
    return {from.empty() ? 0.0 : sum / static_cast<double>(from.size()), worst};
}

inline float MaxDeviation(const CObjTriMesh& from, CObjTriMesh& to)
{
    return DeviationOf(from.m_Points, to).max;
}
