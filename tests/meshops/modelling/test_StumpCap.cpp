// The stump cap with its cone root and pin hole, and the jaw model with its sockets: the bore
// cylinder, the radius fitted to the margin, the root's columns and directions, and the whole
// caps and jaw model on teeth cut out of a real scan.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/modelling/CQNLCreateModelNew.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/MeshVolume.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StumpScans.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using cloud_fixtures::Pt;

// A closed ring of n points of the radius at height z around the z axis.
CObjPtCloud Ring(int n, float radius, float z)
{
    CObjPtCloud ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / n;
        ring.AddPoint(Pt(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), z));
    }
    ring.CalcBoundingBox();
    return ring;
}

// A 20 x 10 box-shaped cap stand-in: only its x-y extent matters to the bore.
CObjTriMesh BoxCap()
{
    CObjTriMesh cap;
    cap.AddPoint(Pt(-10, -5, 0));
    cap.AddPoint(Pt(10, 5, 8));
    cap.AddPoint(Pt(0, 0, 4));
    CQNLMeshTri t;
    t.v[0] = 0;
    t.v[1] = 1;
    t.v[2] = 2;
    cap.AddTriangle(t);
    cap.CalcBoundingBox();
    return cap;
}

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

} // namespace

TEST(PinHole, CylinderIsClosedStartsAboveTheApexAndRunsAcrossTheAxis)
{
    CQNLCreateModelNew model;
    CObjTriMesh cap = BoxCap(), bore;
    const float axis[3] = {0, 0, 1}, apex[3] = {1, 2, 3};
    const float r = 2.0f;
    model.BuildPinHoleCylinder(&cap, axis, apex, r, &bore);
    ASSERT_EQ(bore.GetNumPoints(), 202);
    ASSERT_EQ(bore.GetNumTriangles(), 400);
    const EdgeCensus census = CountEdges(bore);
    EXPECT_EQ(census.open + census.inconsistent + census.nonManifold, 0);
    const CQNLPt& start = bore.m_Points[200];
    const CQNLPt& end = bore.m_Points[201];
    EXPECT_NEAR(start.x, 1.0f, 1e-5f);
    EXPECT_NEAR(start.y, 2.0f, 1e-5f);
    EXPECT_NEAR(start.z, 3.0f + r + 1.1f, 1e-5f);
    // L = the larger box extent (20 in x); the bore is perpendicular to the stump axis.
    EXPECT_NEAR(Distance(start, end), 20.0f, 1e-4f);
    EXPECT_NEAR(end.z, start.z, 1e-4f);
    for (int k = 0; k < 100; ++k)
        EXPECT_NEAR(Distance(bore.m_Points[static_cast<size_t>(k)], start), r, 1e-4f);
}

TEST(PinHole, RadiusShrinksByHalfTheDepthOfTheDeepestMarginPoint)
{
    CQNLCreateModelNew model;
    CObjTriMesh cap = BoxCap();
    const float axis[3] = {0, 0, 1}, apex[3] = {0, 0, 0};
    const float r = 2.0f;
    CObjTriMesh bore;
    model.BuildPinHoleCylinder(&cap, axis, apex, r, &bore);
    const CQNLPt onAxis = bore.m_Points[200], alongAxis = bore.m_Points[201];
    const float mid[3] = {(onAxis.x + alongAxis.x) / 2, (onAxis.y + alongAxis.y) / 2, onAxis.z};
    struct Case {
        const char* what;
        CQNLPt point;
        float radius;
    };
    const Case cases[] = {
        {"far from the bore", Pt(mid[0], mid[1], onAxis.z + 10.0f), r},
        {"just outside r + 0.5", Pt(mid[0], mid[1], onAxis.z + r + 0.6f), r},
        {"on the bore axis", Pt(mid[0], mid[1], mid[2]), (r - 0.5f) / 2},
        {"1 mm off the axis", Pt(mid[0], mid[1], onAxis.z + 1.0f), r - 0.5f * (r + 0.5f - 1.0f)},
    };
    for (const Case& c : cases) {
        CObjPtCloud border;
        border.AddPoint(c.point);
        float radius = r;
        model.FitPinHoleRadius(&cap, &border, axis, apex, radius);
        EXPECT_NEAR(radius, c.radius, 1e-4f) << c.what;
    }
}

TEST(PinHole, NoRadiusLeftFailsTheDrillAndLeavesTheCap)
{
    CQNLCreateModelNew model;
    CObjTriMesh cap;
    MakeIcosphere(cap, 2, 5.0f);
    cap.CalcBoundingBox();
    const float axis[3] = {0, 0, 1}, apex[3] = {0, 0, -5};
    // A hole radius of 0.4 is fitted to (0.4 - 0.5) / 2 < 0 by a margin point on the bore axis.
    CObjTriMesh bore;
    model.BuildPinHoleCylinder(&cap, axis, apex, 0.4f, &bore);
    CObjPtCloud border;
    border.AddPoint(bore.m_Points[200]);
    const int triangles = cap.GetNumTriangles();
    EXPECT_EQ(model.DrillPinHole(&cap, &border, axis, apex, 0.4f), -1);
    EXPECT_EQ(cap.GetNumTriangles(), triangles);
}

TEST(ConeRoot, ColumnsDirectionsAndApex)
{
    CQNLCreateModelNew model;
    const CObjPtCloud ring = Ring(100, 4.0f, 0.0f);
    const float axis[3] = {0, 0, 1};
    struct Case {
        float angle, distance, enlargement;
        int perColumn;
    };
    const Case cases[] = {{0.0f, 2.0f, 0.0f, 4}, {5.0f, 2.0f, 0.5f, 5}, {5.0f, 0.3f, -1.0f, 4}};
    for (const Case& c : cases) {
        CObjPtCloud baseLine = ring, directions, rim;
        model.CalcRootDirections(&baseLine, axis, c.angle, &directions);
        ASSERT_EQ(directions.GetNumPoints(), 100);
        if (c.angle == 0.0f)
            for (const CQNLPt& d : directions.m_Points) {
                EXPECT_NEAR(d.x, 0.0f, 1e-6f);
                EXPECT_NEAR(d.z, -1.0f, 1e-6f);
            }
        CObjTriMesh root;
        model.BuildRoot(&baseLine, &directions, &rim, axis, 10.0f, c.distance, c.enlargement, &root);
        // Columns of the given length, then the centre: the root is closed but for its top ring.
        EXPECT_EQ(root.GetNumPoints(), 100 * c.perColumn + 1) << c.perColumn;
        EXPECT_EQ(rim.GetNumPoints(), 200);
        EXPECT_EQ(CountEdges(root).open, 100);
        // The first step along the root direction is distance - 0.3, at least 0.1.
        const float first = c.distance - 0.3f > 0.1f ? c.distance - 0.3f : 0.1f;
        EXPECT_NEAR(Distance(root.m_Points[0], root.m_Points[1]), first, 1e-5f);
        // The bottom centre lies at the apex, the root length below the margin (the base line
        // lies 0.3 below it); the taper lifts it by a little over 0.1.
        float apex[3];
        model.CalcRootApex(&baseLine, axis, 10.0f, apex);
        EXPECT_NEAR(apex[2], -9.7f, 1e-5f);
        EXPECT_NEAR(root.m_Points.back().z, apex[2], c.angle == 0.0f ? 1e-4f : 0.15f);
        // With root angle 0 the side runs parallel to the axis: the lower point below the rim.
        if (c.angle == 0.0f) {
            EXPECT_NEAR(rim.m_Points[0].x, rim.m_Points[1].x, 1e-5f);
            EXPECT_NEAR(rim.m_Points[0].y, rim.m_Points[1].y, 1e-5f);
        }
    }
}

TEST(StumpCapOnScan, MillingIsClosedAndRpIsHollowAndDrilled)
{
    QNL_REQUIRE_SHARED_DATA();
    StumpScan scan;
    ASSERT_TRUE(LoadStumpScan({14}, scan));
    CObjTriMesh& stump = scan.stumps[0];
    CQNLCreateModelNew model;
    CObjTriMesh milled, printed;
    CObjPtCloud rimMilled, rimPrinted;
    ASSERT_EQ(model.BuildStumpCap(&stump, &milled, &rimMilled, 10, 5, 2, 0.5f, 1, 0, 0.5f, 2), 0);
    EdgeCensus census = CountEdges(milled);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    EXPECT_GT(EnclosedVolume(milled), 0.0);
    EXPECT_EQ(rimMilled.GetNumPoints(), 200);
    float b[6], s[6];
    milled.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    stump.GetBoundingBox(s[0], s[1], s[2], s[3], s[4], s[5]);
    EXPECT_LT(b[4], s[4] - 8.0f);
    ASSERT_EQ(model.BuildStumpCap(&stump, &printed, &rimPrinted, 10, 5, 2, 0.5f, 1, 1, 0.5f, 2), 0);
    census = CountEdges(printed);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_GT(printed.GetNumTriangles(), milled.GetNumTriangles());
}

TEST(JawSockets, RayMissingTheJawFailsTheOpeningAndLeavesTheJaw)
{
    CQNLCreateModelNew model;
    CObjTriMesh jaw;
    MakeIcosphere(jaw, 2, 5.0f);
    jaw.CalcBoundingBox();
    // Pairs beside the sphere whose rays point away from it.
    CObjPtCloud rim;
    for (const CQNLPt& p : Ring(10, 20.0f, 0.0f).m_Points) {
        rim.AddPoint(Pt(p.x, p.y, 5.0f));
        rim.AddPoint(Pt(p.x, p.y, 4.0f));
    }
    CObjPtCloud outline;
    const int triangles = jaw.GetNumTriangles();
    EXPECT_EQ(model.CutSocketOpening(&jaw, &rim, &outline, 1.0f), -1);
    EXPECT_EQ(jaw.GetNumTriangles(), triangles);
    EXPECT_EQ(model.BuildSocket(&jaw, &rim, &outline), -1);
}

TEST(JawSockets, MatchingBorderIsTheNearestNotTheLongest)
{
    CQNLCreateModelNew model;
    CObjPtCloud near = Ring(30, 1.0f, 0.0f), far = Ring(300, 10.0f, 0.0f), probe = Ring(30, 1.1f, 0.0f);
    EXPECT_LT(model.MeanSquaredBorderDistance(&probe, &near), model.MeanSquaredBorderDistance(&probe, &far));
    // Every tenth point is sampled: 3 samples of 30 points, each 0.1 away.
    EXPECT_NEAR(model.MeanSquaredBorderDistance(&probe, &near), 0.01f, 1e-4f);
}

TEST(StumpModelsOnScan, CapsAreClosedAndTheJawKeepsOnlyItsOuterBorder)
{
    QNL_REQUIRE_SHARED_DATA();
    StumpScan scan;
    ASSERT_TRUE(LoadStumpScan({3, 14}, scan));
    CQNLCreateModelNew model;
    std::vector<CQNLObject*> stumps = {&scan.stumps[0], &scan.stumps[1]};
    std::vector<CObjTriMesh*> caps;
    CObjTriMesh jawModel;
    ASSERT_EQ(model.BuildStumpModels(stumps, &scan.jaw, 10, 5, 2, 0.5f, 0, 1, 0.5f, 2, caps, &jawModel), 0);
    std::vector<std::unique_ptr<CObjTriMesh>> owned(caps.begin(), caps.end());
    ASSERT_EQ(caps.size(), 2u);
    for (CObjTriMesh* cap : caps) {
        const EdgeCensus census = CountEdges(*cap);
        EXPECT_EQ(census.open + census.nonManifold, 0);
    }
    // The holes the stumps left in the jaw are closed by the socket cups; the scan's own
    // outer border stays open.
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(&jawModel, borders);
    EXPECT_EQ(borders.size(), 1u);
    for (CObjPtCloud* b : borders)
        delete b;
    EXPECT_EQ(CountEdges(jawModel).nonManifold, 0);
}
