#pragma once
// Largest distance from the vertices of one mesh to the surface of another, measured with the
// target's mesh grid (closest-point query, at most 5 mm; a vertex with nothing within 5 mm
// counts 5). The grid is built for the query and deleted afterwards.
#include <algorithm>
#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

inline float MaxDeviation(const CObjTriMesh& from, CObjTriMesh& to)
{
    to.BuildMeshGrid(2.0f * to.GetAverageEdgeLength());
    const CQNLMeshGrid* grid = to.GetMeshGrid();
    float worst = 0.0f;
#pragma omp parallel for reduction(max : worst)
    for (long long i = 0; i < static_cast<long long>(from.m_Points.size()); ++i) {
        float s, t, d;
        int code;
        const CQNLMeshTri* hit = grid->FindClosestTriangle(&from.m_Points[i].x, 5.0f, s, t, d, code, 0);
        worst = std::max(worst, hit ? std::fabs(d) : 5.0f);
    }
    to.DeleteMeshGrid();
    return worst;
}
