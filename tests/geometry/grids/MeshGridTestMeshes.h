#pragma once
// Meshes built in code and brute-force answers for the mesh grid tests: every grid query is
// checked against a plain loop over all triangles that uses the same math core routines.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/CQNLMathCore.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace meshgrid_test {

inline const float* Pos(const CObjTriMesh& mesh, const CQNLMeshTri& T, int corner)
{
    return &mesh.m_Points[T.v[corner]].x;
}

// A mesh of the listed corner triples (three points per triangle, no shared vertices).
inline std::unique_ptr<CObjTriMesh> SoupMesh(const std::vector<std::vector<float>>& triangles)
{
    auto mesh = std::make_unique<CObjTriMesh>();
    for (const std::vector<float>& t : triangles) {
        const int base = mesh->GetNumPoints();
        for (int k = 0; k < 3; ++k)
            AddTestPoint(*mesh, t[3 * k], t[3 * k + 1], t[3 * k + 2]);
        AddTestTriangle(*mesh, base, base + 1, base + 2);
    }
    mesh->CalcBoundingBox();
    return mesh;
}

// Closed sphere of the given radius around the origin with 20 x 4^levels triangles.
inline std::unique_ptr<CObjTriMesh> IcoSphere(float radius, int levels)
{
    auto mesh = std::make_unique<CObjTriMesh>();
    MakeIcosphere(*mesh, levels, radius);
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
            AddTestPoint(*mesh, x, y, amplitude * std::sin(x) * std::cos(0.7f * y));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            AddTestTriangle(*mesh, a, b, d);
            AddTestTriangle(*mesh, a, d, c);
        }
    mesh->CalcBoundingBox();
    return mesh;
}

// The real lower-jaw scan the closest-point tests share (check SharedDataAvailable() first).
inline std::unique_ptr<CObjTriMesh> LowerFullScan()
{
    auto mesh = std::make_unique<CObjTriMesh>();
    EXPECT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/lower_full_16k.ply"), mesh.get()), 0);
    mesh->CalcBoundingBox();
    return mesh;
}
// Makes each case's mesh (case.make) in turn and runs body(case, mesh) under a trace of its
// name; without the shared scans the real scan's case is skipped with a message.
template <class Case, size_t N, class Body>
void ForEachMeshCase(const Case (&cases)[N], Body body)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.make == LowerFullScan && !SharedDataAvailable()) {
            std::printf("shared scan folder ../shared/data is absent: the real scan's case is skipped\n");
            continue;
        }
        std::unique_ptr<CObjTriMesh> mesh = c.make();
        if (mesh->GetNumTriangles() <= 0) {
            ADD_FAILURE() << "the case's mesh could not be made";
            continue;
        }
        body(c, std::move(mesh));
    }
}

// A flat sheet of 60 x 60 squares and a sphere of 10 mm: exact ties and smooth curvature.
inline std::unique_ptr<CObjTriMesh> FlatSheet() { return WavySheet(60, 0.5f, 0.0f); }
inline std::unique_ptr<CObjTriMesh> Sphere() { return IcoSphere(10.0f, 4); }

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
