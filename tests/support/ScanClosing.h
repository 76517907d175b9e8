#pragma once
// Closes an open scan for the volume tests and benchmarks: the border edges (edges of one
// triangle) are chained into closed loops, the base rim of an intraoral scan and every hole,
// and each loop gets a cap around the centroid of its points, oriented against its border
// edges so that the result is closed and consistently oriented. A cap is the fan of triangles
// from the centroid to the border edges, cut by rings into pieces no longer than about ten of
// the scan's average edges: a base cap of long slivers would fill the search grids of scan
// conversion with triangles whose boxes span the whole base. A vertex where two loops touch (a
// scan's singular border vertex) is passed once per loop, so every border edge gets its cap.
// The caps may cut through the scan (a curved rim); scan conversion keeps the outer envelope.
// Before the border is chained, triangles on edges of more than two triangles are removed and
// the orientation is made consistent (each part turned to its majority): a scan's few flipped
// or fin triangles leave border edges that run against their neighbours, the chains break
// there, and a cap over a broken chain is a flap with an open rim that rays pass through
// once, so the closed scan would leak (whole columns of the volume inside up to the box).

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

// Returns the number of loops capped.
inline int CloseScanWithCaps(CObjTriMesh& mesh)
{
    {
        CQNLMeshFunc func;
        const bool enabled = func.m_pMonitor->m_bEnabled;
        func.m_pMonitor->m_bEnabled = false;
        func.RemoveMultiEdges(&mesh, &mesh);
        func.AlignNormals(&mesh, &mesh);
        func.m_pMonitor->m_bEnabled = enabled;
    }
    mesh.BuildEdges();
    const CQNLMeshEdges* edges = mesh.GetEdges();
    const double edge = std::max(1e-3f, mesh.GetAverageEdgeLength());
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
        for (double& x : c)
            x /= static_cast<double>(loop.size());
        double radius = 0;
        for (int e : loop) {
            const CQNLPt& p = mesh.m_Points[border[e].first];
            radius = std::max(radius, std::sqrt((p.x - c[0]) * (p.x - c[0]) + (p.y - c[1]) * (p.y - c[1]) +
                                                (p.z - c[2]) * (p.z - c[2])));
        }
        const int rings = std::clamp(static_cast<int>(std::ceil(radius / (10.0 * edge))), 1, 200);
        // Ring r (1 .. rings - 1) of loop point j at rings[r - 1][j]; ring 0 is the border itself.
        const int m = static_cast<int>(loop.size());
        std::vector<int> ring((rings - 1) * static_cast<size_t>(m));
        for (int r = 1; r < rings; ++r)
            for (int j = 0; j < m; ++j) {
                const CQNLPt& p = mesh.m_Points[border[loop[j]].first];
                const double t = 1.0 - static_cast<double>(r) / rings;
                CQNLPt q;
                q.x = static_cast<float>(c[0] + t * (p.x - c[0]));
                q.y = static_cast<float>(c[1] + t * (p.y - c[1]));
                q.z = static_cast<float>(c[2] + t * (p.z - c[2]));
                ring[(r - 1) * static_cast<size_t>(m) + j] = mesh.GetNumPoints();
                mesh.AddPoint(q);
            }
        CQNLPt centre;
        centre.x = static_cast<float>(c[0]), centre.y = static_cast<float>(c[1]), centre.z = static_cast<float>(c[2]);
        const int ci = mesh.GetNumPoints();
        mesh.AddPoint(centre);
        auto at = [&](int r, int j) {
            j %= m;
            return r == 0 ? border[loop[j]].first : ring[(r - 1) * static_cast<size_t>(m) + j];
        };
        auto add = [&](int a, int b, int d) {
            CQNLMeshTri cap;
            cap.v[0] = a, cap.v[1] = b, cap.v[2] = d;
            caps.push_back(cap);
        };
        // Border edge j runs from point j to point j + 1; its cap piece runs b, a, inwards.
        for (int j = 0; j < m; ++j) {
            for (int r = 0; r + 1 < rings; ++r) {
                add(at(r, j + 1), at(r, j), at(r + 1, j));
                add(at(r, j + 1), at(r + 1, j), at(r + 1, j + 1));
            }
            add(at(rings - 1, j + 1), at(rings - 1, j), ci);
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
