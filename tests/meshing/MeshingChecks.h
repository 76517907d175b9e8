#pragma once
// Checks shared by the polyline and polygon mesher tests: how often each directed and
// undirected edge of a mesh is used.

#include <algorithm>
#include <map>
#include <utility>

#include "objects/CObjTriMesh.h"

namespace meshing_checks {

// Uses of each directed edge (a -> b) by the triangles' corner order.
inline std::map<std::pair<int, int>, int> DirectedEdges(const CObjTriMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int e = 0; e < 3; ++e)
            ++uses[{t.v[e], t.v[(e + 1) % 3]}];
    return uses;
}

// Uses of each undirected edge.
inline std::map<std::pair<int, int>, int> Edges(const CObjTriMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const auto& [edge, count] : DirectedEdges(mesh))
        uses[{std::min(edge.first, edge.second), std::max(edge.first, edge.second)}] += count;
    return uses;
}

// True when every triangle has three distinct corners within [0, vertices).
inline bool CornersValid(const CObjTriMesh& mesh)
{
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        for (int v : t.v)
            if (v < 0 || v >= mesh.GetNumPoints())
                return false;
        if (t.v[0] == t.v[1] || t.v[1] == t.v[2] || t.v[0] == t.v[2])
            return false;
    }
    return true;
}

} // namespace meshing_checks
