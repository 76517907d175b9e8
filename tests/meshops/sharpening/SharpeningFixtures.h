#pragma once
// Meshes for the sharpening tests: a box with rounded, noisy edges, and the checks its results
// must pass (edge census, fold-overs, positions by original index).
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "objects/CObjTriMesh.h"
#include "tests/support/MeshEdgeCensus.h"

// The closed box [-1, 1]^3 with n x n squares per face, its edges and corners rounded to the
// radius, every vertex moved by a deterministic noise of the amplitude along its face normal.
// Point colours hold the point indices (they travel through the sharpening unchanged).
inline void MakeRoundedBox(CObjTriMesh& mesh, int n, float radius, float noise)
{
    mesh.Clear();
    std::map<std::tuple<int, int, int>, int> index;
    auto vertex = [&](int i, int j, int k) {
        const auto key = std::make_tuple(i, j, k);
        auto it = index.find(key);
        if (it != index.end())
            return it->second;
        float p[3] = {-1.0f + 2.0f * i / n, -1.0f + 2.0f * j / n, -1.0f + 2.0f * k / n};
        float q[3], d[3];
        for (int a = 0; a < 3; ++a) {
            q[a] = std::clamp(p[a], -1.0f + radius, 1.0f - radius);
            d[a] = p[a] - q[a];
        }
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float wobble = noise * std::sin(12.9898f * i + 78.233f * j + 37.719f * k);
        CQNLPt pt;
        pt.x = q[0] + d[0] / l * (radius + wobble);
        pt.y = q[1] + d[1] / l * (radius + wobble);
        pt.z = q[2] + d[2] / l * (radius + wobble);
        pt.colour = mesh.GetNumPoints();
        mesh.AddPoint(pt);
        index[key] = mesh.GetNumPoints() - 1;
        return mesh.GetNumPoints() - 1;
    };
    // Face with fixed axis a at grid value s (0 or n), spanned by the other two axes.
    for (int a = 0; a < 3; ++a)
        for (int s : {0, n}) {
            const int b = (a + 1) % 3, c = (a + 2) % 3;
            for (int u = 0; u < n; ++u)
                for (int v = 0; v < n; ++v) {
                    int corner[4] = {0, 0, 0, 0};
                    const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
                    for (int m = 0; m < 4; ++m) {
                        int g[3];
                        g[a] = s;
                        g[b] = u + du[m];
                        g[c] = v + dv[m];
                        corner[m] = vertex(g[0], g[1], g[2]);
                    }
                    // (b, c) turns about +a: outward on the face s = n, inward at s = 0.
                    auto tri = [&](int x, int y, int z) {
                        CQNLMeshTri t;
                        t.v[0] = corner[x];
                        t.v[1] = s == n ? corner[y] : corner[z];
                        t.v[2] = s == n ? corner[z] : corner[y];
                        mesh.AddTriangle(t);
                    };
                    tri(0, 1, 2);
                    tri(0, 2, 3);
                }
        }
    mesh.CalcBoundingBox();
    mesh.BuildEdges();
    mesh.CalcNormals();
}

// Distance of a point to the surface of the box [-1, 1]^3.
inline float BoxDistance(const CQNLPt& p)
{
    const float c[3] = {std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)};
    const float out[3] = {std::max(c[0] - 1.0f, 0.0f), std::max(c[1] - 1.0f, 0.0f), std::max(c[2] - 1.0f, 0.0f)};
    const float outside = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (outside > 0.0f)
        return outside;
    return std::min({1.0f - c[0], 1.0f - c[1], 1.0f - c[2]});
}

// Pairs of edge neighbours whose normals lie more than 150 degrees apart.
inline int CountFoldOvers(const CObjTriMesh& mesh)
{
    std::map<std::pair<int, int>, std::vector<int>> edges;
    for (size_t t = 0; t < mesh.m_Triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int a = mesh.m_Triangles[t].v[k], b = mesh.m_Triangles[t].v[(k + 1) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(t));
        }
    int folds = 0;
    for (const auto& [edge, tris] : edges) {
        if (tris.size() != 2)
            continue;
        const CQNLMeshTri& s = mesh.m_Triangles[tris[0]];
        const CQNLMeshTri& t = mesh.m_Triangles[tris[1]];
        folds += s.nx * t.nx + s.ny * t.ny + s.nz * t.nz < -0.866f;
    }
    return folds;
}

// The checks every result passes: no edge used more than twice, none run twice the same way,
// no fold-over (normals as computed by the finishing step).
inline void ExpectSoundMesh(const CObjTriMesh& mesh)
{
    const EdgeCensus census = CountEdges(mesh);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    EXPECT_EQ(CountFoldOvers(mesh), 0);
}
