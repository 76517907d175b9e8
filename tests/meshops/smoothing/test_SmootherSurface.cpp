// Umbrella smoothing of mesh vertices on the surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

constexpr int kSide = 6; // squares per side of the test sheet

int SheetIndex(int i, int j) { return j * (kSide + 1) + i; }

// A flat 6 x 6 sheet whose inner vertices are pushed off their grid places within the plane
// (a fixed pattern, at most 0.2: no triangle turns over).
void MakeJitteredSheet(CObjTriMesh& sheet)
{
    MakeSheet(sheet, kSide, kSide);
    for (int j = 1; j < kSide; ++j)
        for (int i = 1; i < kSide; ++i) {
            CQNLPt& p = sheet.m_Points[SheetIndex(i, j)];
            p.x += 0.2f * std::sin(1.7f * static_cast<float>(i * 7 + j * 3));
            p.y += 0.2f * std::cos(2.3f * static_cast<float>(i * 5 + j * 11));
        }
    sheet.CalcNormals();
}

float Radius(const CQNLPt& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

} // namespace

TEST(SurfaceSmoothing, WithoutListBorderStaysAndInnerVerticesEvenOut)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeJitteredSheet(sheet);
    CObjTriMesh smoothed;
    CQNLSmoother smoother;
    smoother.SmoothMeshOnSurface(&sheet, &smoothed, 100, nullptr);
    ASSERT_EQ(smoothed.GetNumPoints(), sheet.GetNumPoints());
    for (int j = 0; j <= kSide; ++j)
        for (int i = 0; i <= kSide; ++i) {
            SCOPED_TRACE(testing::Message() << i << "," << j);
            const CQNLPt& p = smoothed.m_Points[SheetIndex(i, j)];
            EXPECT_EQ(p.z, 0.0f);
            if (i == 0 || j == 0 || i == kSide || j == kSide) {
                EXPECT_EQ(p.x, sheet.m_Points[SheetIndex(i, j)].x);
                EXPECT_EQ(p.y, sheet.m_Points[SheetIndex(i, j)].y);
            } else {
                // The regular grid is where every vertex is the mean of its ring.
                EXPECT_NEAR(p.x, static_cast<float>(i), 1e-5f);
                EXPECT_NEAR(p.y, static_cast<float>(j), 1e-5f);
            }
        }
    // Working in place gives the same positions as working into another mesh.
    CQNLSmoother inPlace;
    inPlace.SmoothMeshOnSurface(&sheet, &sheet, 100, nullptr);
    for (int v = 0; v < sheet.GetNumPoints(); ++v) {
        EXPECT_EQ(sheet.m_Points[v].x, smoothed.m_Points[v].x) << v;
        EXPECT_EQ(sheet.m_Points[v].y, smoothed.m_Points[v].y) << v;
    }
}

TEST(SurfaceSmoothing, OnlyListedVerticesMoveEvenOnTheBorder)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeJitteredSheet(sheet);
    const int listed[] = {SheetIndex(0, 3), SheetIndex(2, 2), SheetIndex(4, 3)};
    std::vector<CQNLPt*> list;
    for (int v : listed)
        list.push_back(&sheet.m_Points[v]);
    CObjTriMesh smoothed;
    CQNLSmoother smoother;
    smoother.SmoothMeshOnSurface(&sheet, &smoothed, 5, &list);
    for (int v = 0; v < sheet.GetNumPoints(); ++v) {
        const CQNLPt &a = sheet.m_Points[v], &b = smoothed.m_Points[v];
        const float moved = std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
        if (std::find(std::begin(listed), std::end(listed), v) != std::end(listed))
            EXPECT_GT(moved, 0.05f) << v;
        else
            EXPECT_EQ(moved, 0.0f) << v;
    }
    // The listed border vertex is pulled into the sheet, never off it.
    EXPECT_GE(smoothed.m_Points[SheetIndex(0, 3)].x, 0.0f);
    EXPECT_EQ(smoothed.m_Points[SheetIndex(0, 3)].z, 0.0f);
}

TEST(SurfaceSmoothing, VerticesStayOnTheSurfaceOfASphere)
{
    MeshTestApp();
    const float r = 5.0f;
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, r);
    // Move the twelve icosahedron corners (far apart) half-way along an edge: still on the
    // faceted surface, but off the centre of their rings.
    sphere.BuildEdges();
    const int n = sphere.GetNumPoints();
    for (int v = 0; v < 12; ++v) {
        const auto t = std::find_if(sphere.m_Triangles.begin(), sphere.m_Triangles.end(),
                                    [v](const CQNLMeshTri& t) { return t.v[0] == v; });
        ASSERT_NE(t, sphere.m_Triangles.end());
        const CQNLPt& w = sphere.m_Points[t->v[1]];
        CQNLPt& p = sphere.m_Points[v];
        p.x = 0.5f * (p.x + w.x), p.y = 0.5f * (p.y + w.y), p.z = 0.5f * (p.z + w.z);
    }
    sphere.DropDerivedData();
    sphere.CalcNormals();
    std::vector<CQNLPt*> corners;
    for (int v = 0; v < 12; ++v)
        corners.push_back(&sphere.m_Points[v]);

    // One pass: each corner lands on a triangle of its own (unchanged) fan.
    CObjTriMesh once;
    CQNLSmoother smoother;
    smoother.SmoothMeshOnSurface(&sphere, &once, 1, &corners);
    for (int v = 0; v < 12; ++v) {
        const CQNLPt &a = sphere.m_Points[v], &b = once.m_Points[v];
        EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.05f) << v;
        const float q[3] = {b.x, b.y, b.z};
        // The ring's mean itself lies about 0.05 inside; 1e-3 is the float noise of the
        // distance computed around radius 5.
        float s = 0, t = 0, dist = -1;
        ASSERT_NE(sphere.FindNearestTriangle(q, 0.0f, s, t, dist), nullptr);
        EXPECT_LT(dist, 1e-3f) << v;
    }

    // All vertices, ten passes: the faceted sphere hardly shrinks (ten plain umbrella steps
    // would pull the vertices inwards by about a tenth of the radius).
    std::vector<CQNLPt*> all;
    for (CQNLPt& p : sphere.m_Points)
        all.push_back(&p);
    CObjTriMesh smoothed;
    smoother.SmoothMeshOnSurface(&sphere, &smoothed, 10, &all);
    ASSERT_EQ(smoothed.GetNumPoints(), n);
    for (int v = 0; v < n; ++v) {
        EXPECT_GT(Radius(smoothed.m_Points[v]), 0.985f * r) << v;
        EXPECT_LE(Radius(smoothed.m_Points[v]), r + 1e-4f) << v;
    }
}
