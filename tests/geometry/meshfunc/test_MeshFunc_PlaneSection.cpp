// The mesh toolbox: plane sections into oriented contours, the plane cut and polyline crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

struct Contours {
    std::vector<CObjPtCloud*> list;
    ~Contours()
    {
        for (CObjPtCloud* c : list)
            delete c;
    }
};

float DistanceToSegment(const CQNLPt& p, const CQNLPt& a, const CQNLPt& b)
{
    const float ab[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, ap[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
    const float len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    float t = len2 > 0 ? (ab[0] * ap[0] + ab[1] * ap[1] + ab[2] * ap[2]) / len2 : 0;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    const float d[3] = {ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Every point lies on the mesh edge its state names and on the plane.
void ExpectOnNamedEdges(const CObjTriMesh& mesh, const CObjPtCloud& c, const float* q, const float* n, float tol)
{
    for (const CQNLPt& p : c.m_Points) {
        ASSERT_GE(p.state, 0);
        ASSERT_LT(p.state, 3 * mesh.GetNumTriangles());
        const CQNLMeshTri& t = mesh.m_Triangles[p.state / 3];
        const int k = p.state % 3;
        EXPECT_LT(DistanceToSegment(p, mesh.m_Points[t.v[k]], mesh.m_Points[t.v[(k + 1) % 3]]), tol);
        EXPECT_NEAR((p.x - q[0]) * n[0] + (p.y - q[1]) * n[1] + (p.z - q[2]) * n[2], 0.0f, tol);
    }
}

bool SamePosition(const CQNLPt& a, const CQNLPt& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Twice the signed area of the contour projected along z (positive: counter-clockwise from +z).
float SignedAreaXY(const CObjPtCloud& c)
{
    float s = 0;
    for (size_t i = 0; i + 1 < c.m_Points.size(); ++i)
        s += c.m_Points[i].x * c.m_Points[i + 1].y - c.m_Points[i + 1].x * c.m_Points[i].y;
    return s;
}

} // namespace

TEST(MeshFuncPlaneSection, UnitCubeGivesOneSquareOrientedByTheNormal)
{
    MeshTestApp();
    CObjTriMesh cube;
    MakeCube(cube);
    for (int t = 0; t < cube.GetNumTriangles(); ++t)
        cube.m_Triangles[t].flag = 100 + t;
    const float q[3] = {0.5f, 0.5f, 0.5f};
    for (float nz : {1.0f, -1.0f}) {
        const float n[3] = {0, 0, nz};
        Contours c;
        CQNLMeshFunc func;
        func.PlaneSection(&cube, q, n, c.list, true);
        ASSERT_EQ(c.list.size(), 1u);
        const CObjPtCloud& s = *c.list[0];
        // Four side edges and four face diagonals, closed by repeating the first position.
        ASSERT_EQ(s.GetNumPoints(), 9);
        EXPECT_TRUE(SamePosition(s.m_Points.front(), s.m_Points.back()));
        ExpectOnNamedEdges(cube, s, q, n, 1e-5f);
        for (const CQNLPt& p : s.m_Points) // on the square's sides
            EXPECT_NEAR(std::fmin(std::fmin(p.x, 1 - p.x), std::fmin(p.y, 1 - p.y)), 0.0f, 1e-6f);
        EXPECT_NEAR(SignedAreaXY(s), 2.0f * nz, 1e-5f); // counter-clockwise seen from the normal's side
        for (int t = 0; t < cube.GetNumTriangles(); ++t)
            ASSERT_EQ(cube.m_Triangles[t].flag, 100 + t);
    }
    // With triangle indices every state names a triangle holding the point on its border.
    const float n[3] = {0, 0, 1};
    Contours c;
    CQNLMeshFunc func;
    func.PlaneSection(&cube, q, n, c.list, false);
    ASSERT_EQ(c.list.size(), 1u);
    for (const CQNLPt& p : c.list[0]->m_Points) {
        const CQNLMeshTri& t = cube.m_Triangles[p.state];
        float best = 1;
        for (int k = 0; k < 3; ++k)
            best = std::fmin(best, DistanceToSegment(p, cube.m_Points[t.v[k]], cube.m_Points[t.v[(k + 1) % 3]]));
        EXPECT_LT(best, 1e-6f);
    }
}

TEST(MeshFuncPlaneSection, OpenSheetIsolatedTriangleAndMiss)
{
    MeshTestApp();
    CQNLMeshFunc func;
    {   // A sheet cut across gives one open contour from border to border.
        CObjTriMesh sheet;
        MakeSheet(sheet, 4, 3);
        const float q[3] = {1.5f, 0, 0}, n[3] = {1, 0, 0};
        Contours c;
        func.PlaneSection(&sheet, q, n, c.list, true);
        ASSERT_EQ(c.list.size(), 1u);
        const CObjPtCloud& s = *c.list[0];
        ExpectOnNamedEdges(sheet, s, q, n, 1e-5f);
        EXPECT_FALSE(SamePosition(s.m_Points.front(), s.m_Points.back()));
        std::set<float> ends = {s.m_Points.front().y, s.m_Points.back().y};
        EXPECT_EQ(ends, (std::set<float>{0.0f, 3.0f}));
        sheet.UpdateEdges();
        for (const CQNLPt* e : {&s.m_Points.front(), &s.m_Points.back()})
            EXPECT_EQ(sheet.GetEdges()->GetNeighbourIndex(e->state / 3, e->state % 3), -1);
    }
    {   // A plane through one lone triangle: two points inside it.
        CObjTriMesh tri;
        AddTestPoint(tri, 0, 0, 0);
        AddTestPoint(tri, 2, 0, 0);
        AddTestPoint(tri, 0, 2, 0);
        AddTestTriangle(tri, 0, 1, 2);
        const float q[3] = {1, 0, 0}, n[3] = {1, 0, 0};
        Contours c;
        func.PlaneSection(&tri, q, n, c.list, false);
        ASSERT_EQ(c.list.size(), 1u);
        ASSERT_EQ(c.list[0]->GetNumPoints(), 2);
        EXPECT_FALSE(SamePosition(c.list[0]->m_Points[0], c.list[0]->m_Points[1]));
        // A plane that misses leaves the joined output untouched.
        const float far[3] = {5, 0, 0};
        CObjPtCloud out;
        out.AddPoint(CQNLPt{});
        func.PlaneSectionJoined(&tri, far, n, &out);
        EXPECT_EQ(out.GetNumPoints(), 1);
    }
}

TEST(MeshFuncPlaneSection, BandSectionThroughVerticesAndCubeCornersIsWhole)
{
    MeshTestApp();
    // Planes through a column of vertices, which also run along the grid's cube faces.
    CObjTriMesh sheet;
    MakeSheet(sheet, 20, 20, 0.5f, 0.0f, 0.0f, 0.0f);
    CQNLMeshFunc func;
    for (const float x : {2.0f, 2.5f, 4.0f}) {
        SCOPED_TRACE(x);
        const float q[3] = {x, 0, 0}, n[3] = {1, 0, 0};
        CObjPtCloud band, whole;
        func.PlaneSectionNearPlane(&sheet, q, n, &band, -1, false);
        func.PlaneSectionJoined(&sheet, q, n, &whole);
        ASSERT_EQ(whole.GetNumPoints(), 41);
        EXPECT_EQ(band.GetNumPoints(), whole.GetNumPoints());
        for (const CQNLPt& p : band.m_Points)
            EXPECT_FLOAT_EQ(p.x, x);
    }
}

TEST(MeshFuncPlaneSection, BandVariantsMatchTheWholeSection)
{
    MeshTestApp();
    // Two equal cubes: two equally long squares; the longest-only variant takes the first.
    CObjTriMesh a, b, two;
    MakeCube(a);
    MakeCube(b);
    for (CQNLPt& p : b.m_Points)
        p.x += 3;
    CQNLMeshFunc func;
    func.MergeMeshes({&a, &b}, &two);
    two.CalcNormals();
    const float q[3] = {0, 0, 0.25f}, n[3] = {0, 0, 1};
    CObjPtCloud longest;
    func.PlaneSectionNearPlane(&two, q, n, &longest, -1, true);
    ASSERT_EQ(longest.GetNumPoints(), 9);
    for (const CQNLPt& p : longest.m_Points)
        EXPECT_LE(p.x, 1.0f);
    // Joined: both squares in one polyline, end points marked 1.
    CObjPtCloud joined;
    func.PlaneSectionNearPlane(&two, q, n, &joined, -1, false);
    ASSERT_EQ(joined.GetNumPoints(), 18);
    EXPECT_EQ(joined.m_Points.front().state, 1);
    EXPECT_EQ(joined.m_Points.back().state, 1);
    // The radius keeps the triangles near the plane point only.
    const float q2[3] = {4, 0.5f, 0.25f};
    CObjPtCloud near;
    func.PlaneSectionNearPlane(&two, q2, n, &near, 1.5f, false);
    ASSERT_GT(near.GetNumPoints(), 0);
    for (const CQNLPt& p : near.m_Points)
        EXPECT_GE(p.x, 3.0f);
    // Contours appended after one already held: only the new ones are renumbered.
    Contours c;
    c.list.push_back(new CObjPtCloud);
    c.list[0]->AddPoint(CQNLPt{});
    c.list[0]->m_Points[0].state = 12345;
    func.PlaneSectionContours(&two, q, n, c.list, true);
    ASSERT_EQ(c.list.size(), 3u);
    EXPECT_EQ(c.list[0]->m_Points[0].state, 12345);
    ExpectOnNamedEdges(two, *c.list[1], q, n, 1e-5f);
    ExpectOnNamedEdges(two, *c.list[2], q, n, 1e-5f);
}

TEST(MeshFuncPlaneSection, ScanSectionsAgreeWithBorders)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), &scan), 0);
    scan.CalcNormals();
    scan.CalcBoundingBox();
    float box[6];
    scan.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    CQNLMeshFunc func;
    scan.UpdateEdges();
    for (int axis = 0; axis < 3; ++axis) {
        float q[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
        float n[3] = {0, 0, 0};
        n[axis] = 1;
        q[axis] += 0.013f; // off the grid of any scanner coordinates
        Contours whole, band;
        func.PlaneSection(&scan, q, n, whole.list, true);
        func.PlaneSectionContours(&scan, q, n, band.list, true);
        ASSERT_FALSE(whole.list.empty()) << axis;
        ASSERT_EQ(whole.list.size(), band.list.size()) << axis;
        int open = 0;
        for (size_t i = 0; i < whole.list.size(); ++i) {
            const CObjPtCloud& s = *whole.list[i];
            ASSERT_EQ(s.GetNumPoints(), band.list[i]->GetNumPoints());
            ExpectOnNamedEdges(scan, s, q, n, 1e-3f);
            ExpectOnNamedEdges(scan, *band.list[i], q, n, 1e-3f);
            const CQNLPt &f = s.m_Points.front(), &l = s.m_Points.back();
            const bool closed = SamePosition(f, l) && s.GetNumPoints() > 2;
            // An open contour ends on border edges at both ends, or where the scan's topology is
            // broken (the triangle across is paired with a third triangle on that edge); a closed
            // one repeats its start.
            if (!closed) {
                ++open;
                for (const CQNLPt* e : {&f, &l}) {
                    const int t = e->state / 3, nb = scan.GetEdges()->GetNeighbourIndex(t, e->state % 3);
                    if (nb < 0)
                        continue;
                    bool mutual = false;
                    for (int k = 0; k < 3; ++k)
                        mutual = mutual || scan.GetEdges()->GetNeighbourIndex(nb, k) == t;
                    EXPECT_FALSE(mutual) << "contour end inside the surface at triangle " << t;
                }
            }
        }
        EXPECT_GT(open, 0) << axis; // a jaw scan is an open surface
    }
}

TEST(MeshFuncPlaneSection, CutMeshByPlane)
{
    MeshTestApp();
    CQNLMeshFunc func;
    {   // A closed sphere through its centre: an open hemisphere with one border in the plane.
        CObjTriMesh sphere, half;
        MakeIcosphere(sphere, 3);
        const float q[3] = {0, 0, 0.01f}, n[3] = {0, 0, 1};
        EXPECT_EQ(func.CutMeshByPlane(&sphere, q, n, &half), 0);
        std::set<std::tuple<float, float, float>> positions;
        for (const CQNLPt& p : half.m_Points) {
            EXPECT_GE(p.z, 0.01f - 1e-5f);
            positions.insert({p.x, p.y, p.z});
        }
        EXPECT_EQ(positions.size(), half.m_Points.size()); // no duplicated cut points
        Contours borders;
        func.GetBorders(&half, borders.list);
        ASSERT_EQ(borders.list.size(), 1u);
        for (const CQNLPt& p : borders.list[0]->m_Points)
            EXPECT_NEAR(p.z, 0.01f, 1e-5f);
        EXPECT_EQ(func.EulerCharacteristic(&half), 1);
        for (const CQNLMeshTri& t : half.m_Triangles) { // orientation kept: outward
            const CQNLPt &a = half.m_Points[t.v[0]], &b = half.m_Points[t.v[1]], &c = half.m_Points[t.v[2]];
            EXPECT_GT(t.nx * (a.x + b.x + c.x) + t.ny * (a.y + b.y + c.y) + t.nz * (a.z + b.z + c.z), 0.0f);
        }
        EXPECT_NEAR(func.Area(&half), func.Area(&sphere) * 0.495f, func.Area(&sphere) * 0.01f);
        // In place gives the same.
        func.CutMeshByPlane(&sphere, q, n, &sphere);
        EXPECT_EQ(sphere.GetNumTriangles(), half.GetNumTriangles());
    }
    {   // Vertices on the plane count as positive.
        struct Case { float z[3]; int triangles; };
        const Case cases[] = {{{0, 1, 1}, 1}, {{0, 0, -1}, 0}, {{1, -1, 0}, 1}, {{1, -1, -1}, 1},
                              {{-1, 1, 1}, 2}, {{-1, -1, -1}, 0}};
        for (const Case& c : cases) {
            CObjTriMesh tri, out;
            AddTestPoint(tri, 0, 0, c.z[0]);
            AddTestPoint(tri, 1, 0, c.z[1]);
            AddTestPoint(tri, 0, 1, c.z[2]);
            AddTestTriangle(tri, 0, 1, 2);
            tri.m_Triangles[0].flag = -1; // a caller's mark decides nothing
            const float q[3] = {0, 0, 0}, n[3] = {0, 0, 1};
            func.CutMeshByPlane(&tri, q, n, &out);
            ASSERT_EQ(out.GetNumTriangles(), c.triangles) << c.z[0] << c.z[1] << c.z[2];
            for (const CQNLMeshTri& t : out.m_Triangles) {
                EXPECT_GT(t.nz, 0.0f); // orientation of the source kept
                for (int v : t.v)
                    EXPECT_GE(out.m_Points[v].z, 0.0f);
            }
        }
    }
}

TEST(MeshFuncPlaneSection, PolylineCrossingsAndStretch)
{
    MeshTestApp();
    CQNLMeshFunc func;
    CObjTriMesh cube;
    MakeCube(cube);
    CObjPtCloud through, miss, two;
    for (float z : {-1.0f, 0.5f, 2.0f}) {
        CQNLPt p{};
        p.x = 0.3f, p.y = 0.6f, p.z = z;
        through.AddPoint(p);
        p.x = 5;
        miss.AddPoint(p);
    }
    two.AddPoint(through.m_Points[0]);
    EXPECT_EQ(func.IntersectPolylineWithMesh(&cube, &through, 0, nullptr), 1);
    EXPECT_EQ(func.IntersectPolylineWithMesh(&cube, &miss, 0, nullptr), 0);
    EXPECT_EQ(func.IntersectPolylineWithMesh(&cube, &two, 0, nullptr), 0); // too short
    CObjPtCloud hits;
    ASSERT_EQ(func.IntersectPolylineWithMesh(&cube, &through, 0, &hits), 2);
    std::set<float> zs = {hits.m_Points[0].z, hits.m_Points[1].z};
    EXPECT_EQ(zs, (std::set<float>{0.0f, 1.0f}));
    EXPECT_EQ(func.IntersectPolylineWithMesh(&cube, &through, 1, &hits), 4); // closed: back again
    EXPECT_EQ(hits.GetNumPoints(), 6);

    // A stretch from 5 to 2 of a closed 8-point polyline above a sheet covers 5, 6, 7, 0, 1.
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 2, 1.0f, 0.0f, -1.0f, -1.0f);
    sheet.UpdateMeshGrid(1.0f);
    CObjPtCloud line;
    for (int i = 0; i < 8; ++i) {
        CQNLPt p{};
        p.x = static_cast<float>(i), p.y = 0, p.z = i == 3 ? 5.0f : 1.0f; // point 3 is too far
        p.nz = -1;
        line.AddPoint(p);
    }
    for (int closed : {0, 1}) {
        CObjPtCloud out;
        func.ProjectPolylineStretch(&sheet, &line, 5, 2, closed, &out);
        std::vector<float> xs;
        for (const CQNLPt& p : out.m_Points) {
            xs.push_back(p.x);
            EXPECT_NEAR(p.z, 0.0f, 1e-6f);
        }
        std::vector<float> want = {5, 6, 7, 0, 1};
        if (closed)
            want.push_back(2);
        EXPECT_EQ(xs, want);
    }
    CObjPtCloud out;
    func.ProjectPolylineStretch(&sheet, &line, 2, 5, 1, &out); // 2, 3 (too far), 4, 5
    EXPECT_EQ(out.GetNumPoints(), 3);
}
