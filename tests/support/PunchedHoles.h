#pragma once
// Holes punched into meshes for the hole-filling tests: the triangle fans of chosen vertices
// removed, the vertices chosen away from the mesh's own borders so that each fan becomes a
// hole of its own.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "objects/CObjTriMesh.h"

// Removes the triangles around the given vertices (their one-ring fans); normals recomputed.
inline void PunchHoles(CObjTriMesh& mesh, const std::vector<int>& centres)
{
    std::vector<char> centre(mesh.m_Points.size(), 0);
    for (int c : centres)
        centre[static_cast<size_t>(c)] = 1;
    for (CQNLMeshTri& t : mesh.m_Triangles)
        t.flag = centre[t.v[0]] || centre[t.v[1]] || centre[t.v[2]] ? -1 : 0;
    mesh.DeleteMarkedTriangles();
    mesh.CalcNormals();
}

// count vertices, spread over the index range, that lie more than `rings` edge rings away from
// every open, non-manifold or inconsistently oriented edge (fewer when the mesh has no more).
inline std::vector<int> VerticesAwayFromBorder(const CObjTriMesh& mesh, int count, int rings = 3)
{
    std::map<std::pair<int, int>, int> uses; // lower vertex first; +1 forwards, +100 backwards
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            uses[{std::min(a, b), std::max(a, b)}] += a < b ? 1 : 100;
        }
    std::vector<char> near(mesh.m_Points.size(), 1);
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int v : t.v)
            near[static_cast<size_t>(v)] = 0;
    for (const auto& [edge, n] : uses)
        if (n != 101)
            near[edge.first] = near[edge.second] = 1;
    for (int ring = 0; ring < rings; ++ring) {
        std::vector<char> grown = near;
        for (const CQNLMeshTri& t : mesh.m_Triangles)
            if (near[t.v[0]] || near[t.v[1]] || near[t.v[2]])
                for (int v : t.v)
                    grown[static_cast<size_t>(v)] = 1;
        near.swap(grown);
    }
    std::vector<int> out;
    const int n = mesh.GetNumPoints();
    for (int i = 0; i < count; ++i)
        for (int v = static_cast<int>(static_cast<long long>(n) * (2 * i + 1) / (2 * count)); v < n; ++v)
            if (!near[static_cast<size_t>(v)] && std::find(out.begin(), out.end(), v) == out.end()) {
                out.push_back(v);
                break;
            }
    return out;
}
