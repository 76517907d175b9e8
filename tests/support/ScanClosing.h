#pragma once
// Closes an open scan for the volume tests and benchmarks: the border edges (edges of one
// triangle) are chained into closed loops, the base rim of an intraoral scan and every hole,
// and each loop gets a fan of triangles around the centroid of its points, oriented against
// its border edges so that the result is closed and consistently oriented. A vertex where two
// loops touch (a scan's singular border vertex) is passed once per loop, so every border edge
// gets its cap. The caps may cut through the scan (a curved rim); scan conversion keeps the
// outer envelope.

#include <unordered_map>
#include <vector>

#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"

// Returns the number of loops capped.
inline int CloseScanWithCaps(CObjTriMesh& mesh)
{
    mesh.BuildEdges();
    const CQNLMeshEdges* edges = mesh.GetEdges();
    // Border edges as (from, to) in their triangle's direction, listed per start vertex.
    std::vector<std::pair<int, int>> border;
    std::unordered_multimap<int, int> leaving;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                leaving.emplace(mesh.m_Triangles[t].v[k], static_cast<int>(border.size()));
                border.emplace_back(mesh.m_Triangles[t].v[k], mesh.m_Triangles[t].v[(k + 1) % 3]);
            }
    std::vector<bool> used(border.size(), false);
    auto take = [&](int from) {
        auto range = leaving.equal_range(from);
        for (auto it = range.first; it != range.second; ++it)
            if (!used[it->second]) {
                used[it->second] = true;
                return it->second;
            }
        return -1;
    };
    std::vector<CQNLMeshTri> caps;
    int loops = 0;
    for (size_t first = 0; first < border.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        std::vector<int> loop = {static_cast<int>(first)};
        const int start = border[first].first;
        for (int e = static_cast<int>(first); border[e].second != start;) {
            e = take(border[e].second);
            if (e < 0)
                break; // an unbalanced border (inconsistent orientation): the chain stays open
            loop.push_back(e);
        }
        if (loop.size() < 3)
            continue;
        double c[3] = {0, 0, 0};
        for (int e : loop) {
            const CQNLPt& p = mesh.m_Points[border[e].first];
            c[0] += p.x, c[1] += p.y, c[2] += p.z;
        }
        CQNLPt centre;
        centre.x = static_cast<float>(c[0] / loop.size());
        centre.y = static_cast<float>(c[1] / loop.size());
        centre.z = static_cast<float>(c[2] / loop.size());
        const int ci = mesh.GetNumPoints();
        mesh.AddPoint(centre);
        for (int e : loop) {
            CQNLMeshTri cap;
            cap.v[0] = border[e].second;
            cap.v[1] = border[e].first;
            cap.v[2] = ci;
            caps.push_back(cap);
        }
        ++loops;
    }
    for (const CQNLMeshTri& t : caps)
        mesh.AddTriangle(t);
    mesh.DropDerivedData();
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
    return loops;
}
