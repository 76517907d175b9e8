#pragma once
// Mesh checks for tests. Edge census of a mesh: open edges (one use), edges used twice in the
// same direction (inconsistent orientation) and edges used more than twice.
#include <algorithm>
#include <map>
#include <utility>

#include "objects/CObjTriMesh.h"

struct EdgeCensus {
    int open = 0, inconsistent = 0, nonManifold = 0;
};

inline EdgeCensus CountEdges(const CObjTriMesh& mesh)
{
    std::map<std::pair<int, int>, std::pair<int, int>> uses; // (lo, hi) -> (lo->hi, hi->lo)
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            auto& u = uses[{std::min(a, b), std::max(a, b)}];
            (a < b ? u.first : u.second)++;
        }
    EdgeCensus census;
    for (const auto& [edge, u] : uses) {
        const int total = u.first + u.second;
        if (total == 1)
            ++census.open;
        else if (total > 2)
            ++census.nonManifold;
        else if (u.first != 1)
            ++census.inconsistent;
    }
    return census;
}

// Same point positions and the same triangles in the same order.
inline bool SameMesh(const CObjTriMesh& a, const CObjTriMesh& b)
{
    if (a.GetNumPoints() != b.GetNumPoints() || a.GetNumTriangles() != b.GetNumTriangles())
        return false;
    for (size_t i = 0; i < a.m_Points.size(); ++i)
        if (a.m_Points[i].x != b.m_Points[i].x || a.m_Points[i].y != b.m_Points[i].y || a.m_Points[i].z != b.m_Points[i].z)
            return false;
    for (size_t i = 0; i < a.m_Triangles.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (a.m_Triangles[i].v[k] != b.m_Triangles[i].v[k])
                return false;
    return true;
}
