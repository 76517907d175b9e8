#pragma once
// Meshes built in code and brute-force answers for the mesh grid tests: every grid query is
// checked against a plain loop over all triangles that uses the same math core routines.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/CQNLMathCore.h"
#include "geometry/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

namespace meshgrid_test {

inline const float* Pos(const CObjTriMesh& mesh, const CQNLMeshTri& T, int corner)
{
    return &mesh.m_Points[T.v[corner]].x;
}

// Stores unit triangle normals and the bounding box of a mesh whose records were filled.
inline void FinishMesh(CObjTriMesh& mesh)
{
    CQNLMathCore math;
    for (CQNLMeshTri& T : mesh.m_Triangles)
        math.TriangleNormal(Pos(mesh, T, 0), Pos(mesh, T, 1), Pos(mesh, T, 2), &T.nx);
    mesh.CalcBoundingBox();
}

inline void AddPoint(CObjTriMesh& mesh, float x, float y, float z)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    mesh.m_Points.push_back(p);
}

inline void AddTriangle(CObjTriMesh& mesh, int a, int b, int c)
{
    CQNLMeshTri T;
    T.v[0] = a, T.v[1] = b, T.v[2] = c;
    mesh.m_Triangles.push_back(T);
}

// A mesh of the listed corner triples (three points per triangle, no shared vertices).
inline std::unique_ptr<CObjTriMesh> SoupMesh(const std::vector<std::vector<float>>& triangles)
{
    auto mesh = std::make_unique<CObjTriMesh>();
    for (const std::vector<float>& t : triangles) {
        const int base = mesh->GetNumPoints();
        for (int k = 0; k < 3; ++k)
            AddPoint(*mesh, t[3 * k], t[3 * k + 1], t[3 * k + 2]);
        AddTriangle(*mesh, base, base + 1, base + 2);
    }
    FinishMesh(*mesh);
    return mesh;
}

// Closed sphere of the given radius around the origin: an icosahedron whose faces are split
// into four `levels` times (20 x 4^levels triangles), normals pointing outwards.
inline std::unique_ptr<CObjTriMesh> IcoSphere(float radius, int levels)
{
    auto mesh = std::make_unique<CObjTriMesh>();
    const float g = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const float v[12][3] = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                            {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    auto addOnSphere = [&](float x, float y, float z) {
        const float s = radius / std::sqrt(x * x + y * y + z * z);
        AddPoint(*mesh, x * s, y * s, z * s);
        return mesh->GetNumPoints() - 1;
    };
    for (const auto& p : v)
        addOnSphere(p[0], p[1], p[2]);
    std::vector<std::array<int, 3>> faces = {
        {0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
        {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> mid;
        auto midpoint = [&](int a, int b) {
            const std::pair<int, int> key(std::min(a, b), std::max(a, b));
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            const CQNLPt &pa = mesh->m_Points[a], &pb = mesh->m_Points[b];
            const int i = addOnSphere(pa.x + pb.x, pa.y + pb.y, pa.z + pb.z);
            mid.emplace(key, i);
            return i;
        };
        std::vector<std::array<int, 3>> next;
        for (const auto& f : faces) {
            const int ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]), ca = midpoint(f[2], f[0]);
            next.push_back({f[0], ab, ca});
            next.push_back({ab, f[1], bc});
            next.push_back({ca, bc, f[2]});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    for (const auto& f : faces)
        AddTriangle(*mesh, f[0], f[1], f[2]);
    FinishMesh(*mesh);
    return mesh;
}

// Open wavy sheet z = amplitude sin(x) cos(0.7 y) over [0, n x step]^2, two triangles per
// square, normals pointing upwards.
inline std::unique_ptr<CObjTriMesh> WavySheet(int n, float step, float amplitude)
{
    auto mesh = std::make_unique<CObjTriMesh>();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = i * step, y = j * step;
            AddPoint(*mesh, x, y, amplitude * std::sin(x) * std::cos(0.7f * y));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            AddTriangle(*mesh, a, b, d);
            AddTriangle(*mesh, a, d, c);
        }
    FinishMesh(*mesh);
    return mesh;
}

// Average edge length, the usual base of a cube size.
inline float AverageEdge(const CObjTriMesh& mesh)
{
    double sum = 0;
    for (const CQNLMeshTri& T : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const float* a = Pos(mesh, T, k);
            const float* b = Pos(mesh, T, (k + 1) % 3);
            sum += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                             (a[2] - b[2]) * (a[2] - b[2]));
        }
    return static_cast<float>(sum / (3.0 * mesh.m_Triangles.size()));
}

// Smallest squared point-triangle distance over all triangles (-1 for an empty mesh).
inline float BruteNearestSq(const CObjTriMesh& mesh, const float* P, const float* facing = nullptr)
{
    CQNLMathCore math;
    float best = -1.0f;
    for (const CQNLMeshTri& T : mesh.m_Triangles) {
        if (facing && T.nx * facing[0] + T.ny * facing[1] + T.nz * facing[2] < 0.0f)
            continue;
        float s, t;
        int code;
        const float d = math.PointTriangleDistanceSq(P, Pos(mesh, T, 0), Pos(mesh, T, 1),
                                                     Pos(mesh, T, 2), &s, &t, &code);
        if (best < 0.0f || d < best)
            best = d;
    }
    return best;
}

// Nearest crossing at or ahead of W (line parameter >= 0, at most tMax) over all triangles:
// its triangle index (-1 for none) and point.
inline int BruteFirstHit(const CObjTriMesh& mesh, const float* W, const float* d, float tMax,
                         float* hit)
{
    CQNLMathCore math;
    int best = -1;
    float bestSq = 0.0f;
    for (size_t i = 0; i < mesh.m_Triangles.size(); ++i) {
        const CQNLMeshTri& T = mesh.m_Triangles[i];
        float X[3], tau;
        int code;
        if (!math.IntersectRayTriangle(W, d, Pos(mesh, T, 0), Pos(mesh, T, 1), Pos(mesh, T, 2),
                                       &T.nx, X, &tau, &code) ||
            tau < 0.0f || tau > tMax)
            continue;
        const float dSq = math.SquaredDistance(W, X);
        if (best < 0 || dSq < bestSq) {
            best = static_cast<int>(i);
            bestSq = dSq;
            hit[0] = X[0], hit[1] = X[1], hit[2] = X[2];
        }
    }
    return best;
}

// Random point in the box [lo, hi]^3 of the generator.
inline void RandomPoint(std::mt19937& rng, float lo, float hi, float* p)
{
    std::uniform_real_distribution<float> u(lo, hi);
    for (int a = 0; a < 3; ++a)
        p[a] = u(rng);
}

// Random unit direction.
inline void RandomDirection(std::mt19937& rng, float* d)
{
    std::normal_distribution<float> n(0.0f, 1.0f);
    float len = 0.0f;
    while (len < 1e-3f) {
        for (int a = 0; a < 3; ++a)
            d[a] = n(rng);
        len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    for (int a = 0; a < 3; ++a)
        d[a] /= len;
}

} // namespace meshgrid_test
