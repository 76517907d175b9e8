#pragma once
// Welded triangle clouds of the meshing library built in code (grids of unit quads with holes
// cut out, separate pieces, closed solids) and the checks the tests apply to them: open edges,
// directed edges used twice (an orientation fault) and edge-connected parts.

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "meshing/tesk/CTesk_TriangCloud.h"

// Appends triangle (p, q, s) and links it to its points.
inline CTesk_Triangle* AddLinkedTriangle(CTesk_TriangCloud& cloud, CTesk_Point* p, CTesk_Point* q, CTesk_Point* s)
{
    auto* t = new CTesk_Triangle(p, q, s);
    for (CTesk_Point* v : {p, q, s})
        v->GetTriangles().push_back(t);
    t->CalcNormal();
    cloud.AddTriangle(t);
    return t;
}

// Appends an nx x ny grid of unit quads in the plane z at (x0 + i, y0 + j), each quad (i, j)
// split into halves 0 = (a, b, c) and 1 = (a, c, d) (a at its lower left, counter-clockwise, so
// the normals point to +z). keep(i, j, half) leaves a triangle out when false; points no triangle
// uses are not added.
inline void AddGrid(CTesk_TriangCloud& cloud, int nx, int ny, float x0, float y0, float z = 0.0f,
                    const std::function<bool(int, int, int)>& keep = {})
{
    std::vector<CTesk_Point*> p(static_cast<size_t>((nx + 1) * (ny + 1)));
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            p[static_cast<size_t>(j * (nx + 1) + i)] = new CTesk_Point(x0 + i, y0 + j, z);
    auto at = [&](int i, int j) { return p[static_cast<size_t>(j * (nx + 1) + i)]; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            if (!keep || keep(i, j, 0))
                AddLinkedTriangle(cloud, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            if (!keep || keep(i, j, 1))
                AddLinkedTriangle(cloud, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    for (CTesk_Point* q : p)
        if (q->GetTriangles().empty())
            delete q;
        else
            cloud.AddPoint(q);
}

// The closed octahedron with outward normals.
inline void AddOctahedron(CTesk_TriangCloud& cloud)
{
    const float v[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    CTesk_Point* p[6];
    for (int k = 0; k < 6; ++k) {
        p[k] = new CTesk_Point(v[k][0], v[k][1], v[k][2]);
        cloud.AddPoint(p[k]);
    }
    const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& f : faces)
        AddLinkedTriangle(cloud, p[f[0]], p[f[1]], p[f[2]]);
}

struct TeskEdgeCensus {
    int open = 0;          // edges used by one triangle
    int sameDirection = 0; // directed edges used by more than one triangle
};

inline TeskEdgeCensus CountEdges(const CTesk_TriangCloud& cloud)
{
    std::map<std::pair<const CTesk_Point*, const CTesk_Point*>, int> directed;
    for (const CTesk_Triangle* t : cloud.GetTriangles())
        for (int k = 0; k < 3; ++k)
            ++directed[{t->GetVertex(k), t->GetVertex((k + 1) % 3)}];
    TeskEdgeCensus census;
    for (const auto& [edge, count] : directed) {
        if (count > 1)
            ++census.sameDirection;
        if (!directed.count({edge.second, edge.first}))
            census.open += count;
    }
    return census;
}

// Number of edge-connected parts.
inline int CountParts(const CTesk_TriangCloud& cloud)
{
    std::map<std::pair<const CTesk_Point*, const CTesk_Point*>, std::vector<int>> byEdge;
    const int n = cloud.GetNumTriangles();
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const CTesk_Point *a = cloud.GetTriangle(i)->GetVertex(k), *b = cloud.GetTriangle(i)->GetVertex((k + 1) % 3);
            byEdge[{std::min(a, b), std::max(a, b)}].push_back(i);
        }
    std::vector<int> parent(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        parent[static_cast<size_t>(i)] = i;
    std::function<int(int)> root = [&](int i) {
        return parent[static_cast<size_t>(i)] == i ? i : parent[static_cast<size_t>(i)] = root(parent[static_cast<size_t>(i)]);
    };
    for (const auto& [edge, tris] : byEdge)
        for (int t : tris)
            parent[static_cast<size_t>(root(t))] = root(tris[0]);
    std::set<int> roots;
    for (int i = 0; i < n; ++i)
        roots.insert(root(i));
    return static_cast<int>(roots.size());
}
