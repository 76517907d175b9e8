// Edge division by maximum length (RefineParallel), centroid subdivision with edge swaps
// (Subdivide), the swaps alone (RelaxEdges) and the border marks.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <map>
#include <numbers>
#include <omp.h>
#include <utility>

#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshVolume.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

double Area(const CObjTriMesh& mesh, const CQNLMeshTri& t)
{
    const CQNLPt &a = mesh.m_Points[t.v[0]], &b = mesh.m_Points[t.v[1]], &c = mesh.m_Points[t.v[2]];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

// Uses of every undirected edge.
std::map<std::pair<int, int>, int> EdgeUses(const CObjTriMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k)
            ++uses[std::minmax(t.v[k], t.v[(k + 1) % 3])];
    return uses;
}

struct RefineCase {
    unsigned char keepBorders;
    int points, triangles, openEdges;
};

// Square 0.5 x 0.5 of two triangles, L = 0.2: sides get 2 new points each (n = 3), the
// diagonal (0.707) gets 3 (n = 4); with borders kept only the diagonal is divided.
TEST(RefineMeshTest, LongEdgesAreDividedOnceForBothTrianglesAndTheSurfaceIsKept)
{
    MeshTestApp();
    for (const RefineCase& c : {RefineCase{0, 4 + 8 + 3, 16, 12}, RefineCase{1, 4 + 3, 8, 4}}) {
        CObjTriMesh square, refined;
        MakeSheet(square, 1, 1, 0.5f);
        ASSERT_EQ(CQNLRefineMesh().RefineParallel(&square, &refined, 0.2f, c.keepBorders), 0);
        EXPECT_EQ(refined.GetNumPoints(), c.points);
        ASSERT_EQ(refined.GetNumTriangles(), c.triangles);
        double area = 0.0;
        for (const CQNLMeshTri& t : refined.m_Triangles) {
            EXPECT_GT(Area(refined, t), 1e-6) << "degenerate piece";
            EXPECT_FLOAT_EQ(t.nz, 1.0f);
            area += Area(refined, t);
        }
        EXPECT_NEAR(area, 0.25, 1e-6);
        int open = 0;
        for (const auto& [edge, uses] : EdgeUses(refined)) {
            EXPECT_LE(uses, 2);
            open += uses == 1;
        }
        EXPECT_EQ(open, c.openEdges) << "keepBorders " << int(c.keepBorders);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(refined.m_Points[i].x, square.m_Points[i].x);
    }
}

TEST(RefineMeshTest, ClosedMeshStaysClosedAndResultDoesNotDependOnThreads)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2, 1.0f);
    CObjTriMesh one, many;
    omp_set_num_threads(1);
    ASSERT_EQ(CQNLRefineMesh().RefineParallel(&sphere, &one, 0.12f, 0), 0);
    omp_set_num_threads(4);
    ASSERT_EQ(CQNLRefineMesh().RefineParallel(&sphere, &many, 0.12f, 0), 0);
    ASSERT_GT(one.GetNumTriangles(), sphere.GetNumTriangles());
    for (const auto& [edge, uses] : EdgeUses(one))
        EXPECT_EQ(uses, 2);
    ASSERT_EQ(one.GetNumPoints(), many.GetNumPoints());
    ASSERT_EQ(one.GetNumTriangles(), many.GetNumTriangles());
    for (int i = 0; i < one.GetNumTriangles(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(one.m_Triangles[i].v[k], many.m_Triangles[i].v[k]);
}

TEST(RefineMeshTest, BadArgumentsAreRefused)
{
    MeshTestApp();
    CObjTriMesh sheet, busy, out;
    MakeSheet(sheet, 2, 2);
    MakeSheet(busy, 1, 1);
    CQNLRefineMesh refiner;
    EXPECT_EQ(refiner.RefineParallel(&sheet, &sheet, 0.2f, 0), -1);
    EXPECT_EQ(refiner.RefineParallel(&sheet, &busy, 0.2f, 0), -1);
    EXPECT_EQ(busy.GetNumTriangles(), 2);
    EXPECT_EQ(refiner.RefineParallel(&sheet, &out, 0.0f, 0), -1);
    EXPECT_EQ(refiner.RefineParallel(&sheet, &out, NAN, 0), -1);
    sheet.m_Triangles[0].v[1] = 99;
    EXPECT_EQ(refiner.RefineParallel(&sheet, &out, 0.2f, 0), -1);
    EXPECT_EQ(out.GetNumPoints(), 0);
}

// A pass is counted from its edges' pieces before it sizes anything: a fan of thin slivers
// (tiny area, long edges) beyond the budget leaves the destination without a byte.
TEST(RefineMeshTest, APassBeyondTheBudgetIsRefusedBeforeItAllocates)
{
    MeshTestApp();
    CObjTriMesh fan;
    MakeSliverFan(fan, 100, 10.0f, 0.01f);
    // 50 pieces on each long edge: 3 + 49 + 49 corners, 99 triangles a sliver.
    const int64_t count = 100 * 99;
    CQNLRefineMesh refiner;
    CObjTriMesh within, beyond;
    ASSERT_EQ(refiner.RefineParallel(&fan, &within, 0.2f, 0, count), 0);
    EXPECT_EQ(within.GetNumTriangles(), count);
    EXPECT_EQ(refiner.RefineParallel(&fan, &beyond, 0.2f, 0, count - 1), CQNLRefineMesh::kTooLarge);
    EXPECT_EQ(beyond.m_Points.capacity(), 0u);
    EXPECT_EQ(beyond.m_Triangles.capacity(), 0u);
}

// Counts of the log lines "k: swaps: n" in order.
std::vector<int> SwapCounts(const std::string& log)
{
    std::vector<int> counts;
    for (size_t at = 0; (at = log.find(": swaps: ", at)) != std::string::npos; at += 9)
        counts.push_back(std::atoi(log.c_str() + at + 9));
    return counts;
}

double TotalArea(const CObjTriMesh& mesh)
{
    double area = 0.0;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        area += Area(mesh, t);
    return area;
}

// Smallest interior angle over the mesh (degrees).
double SmallestAngle(const CObjTriMesh& mesh)
{
    double smallest = 180.0;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const CQNLPt &o = mesh.m_Points[t.v[k]], &u = mesh.m_Points[t.v[(k + 1) % 3]], &w = mesh.m_Points[t.v[(k + 2) % 3]];
            const double ax = u.x - o.x, ay = u.y - o.y, az = u.z - o.z, bx = w.x - o.x, by = w.y - o.y, bz = w.z - o.z;
            const double c = (ax * bx + ay * by + az * bz) /
                             (std::sqrt(ax * ax + ay * ay + az * az) * std::sqrt(bx * bx + by * by + bz * bz));
            smallest = std::min(smallest, std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / M_PI);
        }
    return smallest;
}

// A single triangle with the given corners (normal +z when counter-clockwise).
void OneTriangle(CObjTriMesh& mesh, std::array<std::array<float, 2>, 3> corners)
{
    for (const auto& c : corners)
        AddTestPoint(mesh, c[0], c[1], 0.0f);
    AddTestTriangle(mesh, 0, 1, 2);
    mesh.CalcNormals();
}

struct SplitCase {
    const char* name;
    std::array<std::array<float, 2>, 3> corners;
    float length;
    bool split;
};

// Which single triangles (all edges open) Subdivide splits: two long edges and a corner that
// stands off every edge by half its length.
TEST(SubdivideTest, OnlyTrianglesWithTwoLongEdgesAwayFromThinBordersAreSplit)
{
    MeshTestApp();
    const SplitCase cases[] = {
        {"all edges shorter", {{{0, 0}, {1, 0}, {0.5f, 0.8f}}}, 2.0f, false},
        {"one long edge only", {{{0, 0}, {3, 0}, {1.5f, 0.5f}}}, 1.7f, false},
        {"thin triangle on an open edge", {{{0, 0}, {10, 0}, {5, 1}}}, 1.0f, false},
        {"fat triangle", {{{0, 0}, {4, 0}, {2, 3.5f}}}, 1.0f, true},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMonitorLogCapture log;
        CObjTriMesh mesh, out;
        OneTriangle(mesh, c.corners);
        ASSERT_EQ(CQNLRefineMesh().Subdivide(&mesh, &out, c.length, nullptr), 0);
        EXPECT_EQ(out.GetNumTriangles() > 1, c.split);
        EXPECT_NEAR(TotalArea(out), TotalArea(mesh), 1e-4);
        if (!c.split) {
            EXPECT_TRUE(log.Has("Subdivision: Added 0 tris\n"));
            EXPECT_TRUE(SwapCounts(log.Text()).empty()) << "no relaxation pass without a split";
            EXPECT_TRUE(log.Has("Subdivision: 0 iterations, relax: 0\n"));
        }
    }
}

TEST(SubdivideTest, NonPositiveLengthIsRefusedWithTheCopyInPlace)
{
    MeshTestApp();
    CObjTriMesh sheet, out;
    MakeSheet(sheet, 2, 2, 3.0f);
    for (float length : {0.0f, -1.0f}) {
        EXPECT_EQ(CQNLRefineMesh().Subdivide(&sheet, &out, length, nullptr), -1);
        EXPECT_EQ(out.GetNumTriangles(), sheet.GetNumTriangles());
    }
}

// A coarse sphere subdivided in place: the old points stay where they were (the swaps only
// change which diagonal of a bent quad is taken, so the area changes a little), the mesh stays
// closed and two-manifold, and no triangle keeps two edges over the limit when fewer than ten
// passes ran.
TEST(SubdivideTest, SubdividedSphereKeepsItsSurfaceAndGetsShortEdges)
{
    MeshTestApp();
    CMonitorLogCapture log;
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 1, 10.0f);
    const CObjTriMesh before = sphere;
    const double area = TotalArea(sphere);
    const int points = sphere.GetNumPoints();
    ASSERT_EQ(CQNLRefineMesh().Subdivide(&sphere, &sphere, 1.5f, nullptr), 0);
    EXPECT_GT(sphere.GetNumTriangles(), 20 * 80);
    EXPECT_NEAR(TotalArea(sphere), area, 0.05 * area);
    for (int i = 0; i < points; ++i)
        ASSERT_EQ(sphere.m_Points[i].x, before.m_Points[i].x);
    for (const auto& [edge, uses] : EdgeUses(sphere))
        ASSERT_EQ(uses, 2);
    for (int i = points; i < sphere.GetNumPoints(); ++i)
        EXPECT_EQ(sphere.m_Points[i].state, -1);
    EXPECT_FALSE(log.Has("Subdivision: 10 iterations"));
    for (const CQNLMeshTri& t : sphere.m_Triangles) {
        int longEdges = 0;
        for (int k = 0; k < 3; ++k) {
            const CQNLPt &a = sphere.m_Points[t.v[k]], &b = sphere.m_Points[t.v[(k + 1) % 3]];
            longEdges += (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z) > 1.5f * 1.5f;
        }
        ASSERT_LT(longEdges, 2);
    }
    EXPECT_TRUE(log.Has("#tris: 80 -> "));
}

// A flat box of 12 triangles with sharp edges: neither the subdivision nor either relaxation
// may cut its edges off (swaps across them once left 47 of its 1600 mm3).
TEST(SubdivideTest, BoxKeepsItsVolume)
{
    MeshTestApp();
    CObjTriMesh box;
    MakeBox(box, 0, 0, 0, 20, 20, 4);
    ASSERT_NEAR(EnclosedVolume(box), 1600.0, 1e-3);
    CObjTriMesh refined;
    ASSERT_EQ(CQNLRefineMesh().Subdivide(&box, &refined, 0.7f, nullptr), 0);
    EXPECT_GT(refined.GetNumTriangles(), 1000);
    EXPECT_NEAR(EnclosedVolume(refined), 1600.0, 1.0);
    for (const auto& [edge, uses] : EdgeUses(refined))
        ASSERT_EQ(uses, 2);
    for (int criterion : {0, 1}) {
        SCOPED_TRACE(criterion);
        CObjTriMesh relaxed;
        ASSERT_EQ(CQNLRefineMesh().RelaxEdges(&box, &relaxed, criterion), 0);
        EXPECT_NEAR(EnclosedVolume(relaxed), 1600.0, 1.0);
    }
}

// The smallest cosine between the normals of two triangles that share an edge.
double SharpestBend(CObjTriMesh& mesh)
{
    mesh.CalcNormals();
    std::map<std::pair<int, int>, std::vector<int>> sides;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            sides[std::minmax(mesh.m_Triangles[t].v[k], mesh.m_Triangles[t].v[(k + 1) % 3])].push_back(t);
    double smallest = 1.0;
    for (const auto& [edge, triangles] : sides) {
        if (triangles.size() != 2)
            continue;
        const CQNLMeshTri &s = mesh.m_Triangles[triangles[0]], &t = mesh.m_Triangles[triangles[1]];
        smallest = std::min(smallest, static_cast<double>(s.nx * t.nx + s.ny * t.ny + s.nz * t.nz));
    }
    return smallest;
}

// A coarse cone of n triangles: apex at height h over a ring of radius 2.
void MakeCone(CObjTriMesh& mesh, int n, float h)
{
    AddTestPoint(mesh, 0, 0, h);
    for (int i = 0; i < n; ++i)
        AddTestPoint(mesh, 2 * std::cos(2 * std::numbers::pi_v<float> * i / n),
                     2 * std::sin(2 * std::numbers::pi_v<float> * i / n), 0);
    for (int i = 0; i < n; ++i)
        AddTestTriangle(mesh, 0, 1 + i, 1 + (i + 1) % n);
    mesh.CalcBoundingBox();
}

// Coarse surfaces bent by 40 to 60 degrees between their triangles, refined on their own: no
// swap folds two triangles onto each other or makes another edge sharper than 60 degrees (a
// swap in a bent quad that is not convex once folded them, and the fold, being sharp, stayed).
TEST(SubdivideTest, BentSurfaceGetsNoSharpEdge)
{
    MeshTestApp();
    const struct {
        const char* name;
        int cone;
        float height;
    } cases[] = {{"icosahedron", 0, 0}, {"cone 5", 5, 1.5f}, {"cone 6", 6, 1.0f}, {"cone 7", 7, 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CObjTriMesh source, refined;
        if (c.cone)
            MakeCone(source, c.cone, c.height);
        else
            MakeIcosphere(source, 0, 1.0f);
        ASSERT_GT(SharpestBend(source), 0.5) << "no sharp edge to begin with";
        ASSERT_EQ(CQNLRefineMesh().Subdivide(&source, &refined, 0.2f, nullptr), 0);
        EXPECT_GT(refined.GetNumTriangles(), 20 * source.GetNumTriangles());
        for (const auto& [edge, uses] : EdgeUses(refined))
            ASSERT_LE(uses, 2);
        EXPECT_GE(SharpestBend(refined), 0.5);
    }
}

// With a reference mesh, points of state 0 or more (rim points) are never joined by a swap:
// every edge between two of them in the result was an edge before.
TEST(SubdivideTest, ReferenceKeepsRimPointsApart)
{
    MeshTestApp();
    CObjTriMesh strip;
    // A long band whose points are all rim points: the swaps would like to join them anew.
    MakeSheet(strip, 12, 1, 1.0f);
    for (CQNLPt& p : strip.m_Points)
        p.state = 0;
    const std::map<std::pair<int, int>, int> before = EdgeUses(strip);
    CObjTriMesh refined;
    ASSERT_EQ(CQNLRefineMesh().Subdivide(&strip, &refined, 0.4f, &strip), 0);
    ASSERT_GT(refined.GetNumTriangles(), strip.GetNumTriangles());
    int swapsTried = 0;
    for (const auto& [edge, uses] : EdgeUses(refined)) {
        EXPECT_LE(uses, 2);
        if (refined.m_Points[edge.first].state >= 0 && refined.m_Points[edge.second].state >= 0)
            EXPECT_TRUE(before.count(edge)) << edge.first << "-" << edge.second;
        swapsTried += edge.first >= strip.GetNumPoints();
    }
    EXPECT_GT(swapsTried, 0);
}

// The relaxation loop ends after a pass without swap, after two passes with equal counts, or
// after ten passes; the minimum-angle test never lowers the smallest angle; an unknown criterion
// swaps nothing.
TEST(RelaxEdgesTest, CriteriaAndTheEndsOfTheLoop)
{
    MeshTestApp();
    CObjTriMesh scan;
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/lower_full_16k.stl"), &scan), 0);
    for (int criterion : {0, 1, 7}) {
        SCOPED_TRACE(criterion);
        CMonitorLogCapture log;
        CObjTriMesh out;
        CQNLRefineMesh refiner;
        ASSERT_EQ(refiner.RelaxEdges(&scan, &out, criterion), 0);
        const std::vector<int> counts = SwapCounts(log.Text());
        ASSERT_FALSE(counts.empty());
        ASSERT_LE(counts.size(), 10u);
        const bool ended = counts.back() == 0 || counts.size() == 10 ||
                           (counts.size() >= 2 && counts[counts.size() - 2] == counts.back());
        EXPECT_TRUE(ended);
        for (size_t i = 0; i + 1 < counts.size(); ++i)
            EXPECT_NE(counts[i], 0);
        EXPECT_NEAR(out.GetAverageEdgeLength(), scan.GetAverageEdgeLength(), 0.2 * scan.GetAverageEdgeLength());
        EXPECT_EQ(out.GetNumTriangles(), scan.GetNumTriangles());
        if (criterion == 7)
            EXPECT_EQ(counts, std::vector<int>{0});
        if (criterion == 1)
            EXPECT_GE(SmallestAngle(out), SmallestAngle(scan) - 1e-3);
        if (criterion != 7)
            EXPECT_GT(counts.front(), 0);
    }
}

// Every triangle shorter than L on all sides comes back as itself and counts as stretched; an
// open edge of 2.5 L gets points at one and two thirds when borders are divided.
TEST(RefineMeshTest, ShortTrianglesAreStretchedAndOpenEdgesDividedInThirds)
{
    MeshTestApp();
    {
        CMonitorLogCapture log;
        CObjTriMesh sphere, out;
        MakeIcosphere(sphere, 2, 1.0f);
        ASSERT_EQ(CQNLRefineMesh().RefineParallel(&sphere, &out, 5.0f, 0), 0);
        EXPECT_EQ(out.GetNumTriangles(), sphere.GetNumTriangles());
        EXPECT_EQ(out.GetNumPoints(), sphere.GetNumPoints());
        EXPECT_TRUE(log.Has("Refine 162 -> 162 points, 320 -> 320 tris, 320 stretched tris: ")) << log.Text();
    }
    CObjTriMesh tri, out;
    OneTriangle(tri, {{{0, 0}, {2.5f, 0}, {1.25f, 1.0f}}});
    ASSERT_EQ(CQNLRefineMesh().RefineParallel(&tri, &out, 1.0f, 0), 0);
    // Base 2.5 (n = 3) and the sides of 1.6 (n = 2): 2 + 1 + 1 new points, 5 + 2 triangles.
    ASSERT_EQ(out.GetNumPoints(), 3 + 4);
    EXPECT_EQ(out.GetNumTriangles(), 7 - 2);
    std::vector<float> onBase;
    for (int i = 3; i < out.GetNumPoints(); ++i)
        if (out.m_Points[i].y == 0.0f)
            onBase.push_back(out.m_Points[i].x);
    std::sort(onBase.begin(), onBase.end());
    ASSERT_EQ(onBase.size(), 2u);
    EXPECT_FLOAT_EQ(onBase[0], 2.5f / 3);
    EXPECT_FLOAT_EQ(onBase[1], 5.0f / 3);
    EXPECT_NEAR(TotalArea(out), TotalArea(tri), 1e-5);
}

TEST(RefineMeshTest, MarkBorderVerticesMarksBothEndsOfOpenEdgesOnly)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeSheet(sheet, 3, 3, 1.0f);
    for (CQNLPt& p : sheet.m_Points)
        p.state = 7;
    CQNLRefineMesh().MarkBorderVertices(&sheet);
    int marked = 0;
    for (const CQNLPt& p : sheet.m_Points) {
        const bool rim = p.x == 0.0f || p.y == 0.0f || p.x == 3.0f || p.y == 3.0f;
        EXPECT_EQ(p.state, rim ? -1 : 0);
        marked += p.state == -1;
    }
    EXPECT_EQ(marked, 12);
}

} // namespace
