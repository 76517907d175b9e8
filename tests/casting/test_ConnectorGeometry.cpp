// The connector between two crowns on two boxes whose faces look at each other: the borders on
// the facing faces, the middle section, the transition, the profiles' count and direction, the
// failures, and an unmoved border rebuilt in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "casting/construction/CCastConnector.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

class ConnectorGeometry : public ::testing::Test {
protected:
    // Crown 0 ends at x = -gap / 2, crown 1 begins at x = +gap / 2; both 8 mm high and wide
    // (crown 1 only `width1` wide in y).
    void MakeCrowns(float gap, float width1 = 8.0f)
    {
        MakeBox(m_Crown0, -8.0f, -4.0f, -4.0f, -gap / 2, 4.0f, 4.0f);
        MakeBox(m_Crown1, gap / 2, -width1 / 2, -4.0f, 8.0f, width1 / 2, 4.0f);
        m_C.m_Crowns = {&m_Crown0, &m_Crown1};
        CCastConnector::PrepareCrownGrids(m_C.m_Crowns);
        m_C.m_Picked.Clear();
        Pick(-gap / 2, 0, 0, 0);
        Pick(gap / 2, 0, 0, 1);
    }
    void Pick(float x, float y, float z, int crown)
    {
        CQNLPt p;
        p.x = x, p.y = y, p.z = z;
        p.state = crown;
        m_C.m_Picked.AddPoint(p);
    }
    // Distance of a point from the x axis in the ellipse's metric of the radii (1 on it).
    static float EllipseRadius(const CQNLPt& p, float ry, float rz)
    {
        return std::sqrt(p.y * p.y / (ry * ry) + p.z * p.z / (rz * rz));
    }

    CObjTriMesh m_Crown0, m_Crown1, m_Tube;
    CCastConnector m_C;
};

} // namespace

TEST_F(ConnectorGeometry, BordersLieOnTheFacingFacesAndTheTubeLeavesThemAlongTheSurface)
{
    MakeCrowns(2.0f);
    ASSERT_EQ(m_C.Build(&m_Tube), 0);
    const float rx = m_C.m_fRadiusX, ry = m_C.m_fRadiusY, t = m_C.m_fTransition;
    ASSERT_EQ(m_C.m_Curve1.GetNumPoints(), 100);
    ASSERT_EQ(m_C.m_Curve2.GetNumPoints(), 100);
    ASSERT_EQ(m_C.m_Middle.GetNumPoints(), 100);
    for (int i = 0; i < 100; ++i) {
        const float a = static_cast<float>(i) / 100 * kTwoPi;
        const CQNLPt &b1 = m_C.m_Curve1.m_Points[static_cast<size_t>(i)], &b2 = m_C.m_Curve2.m_Points[static_cast<size_t>(i)],
                     &m = m_C.m_Middle.m_Points[static_cast<size_t>(i)];
        // Curve 1 on crown 1's face, curve 2 on crown 0's, each 5 micrometres inside; the
        // section's width across (y), its height along z.
        EXPECT_NEAR(b1.x, 1.005f, 1e-5f);
        EXPECT_NEAR(b2.x, -1.005f, 1e-5f);
        EXPECT_NEAR(b1.y, (t + rx) * std::cos(a), 1e-4f);
        EXPECT_NEAR(b1.z, (t + ry) * std::sin(a), 1e-4f);
        EXPECT_NEAR(m.x, 0.0f, 1e-5f);
        EXPECT_NEAR(m.y, rx * std::cos(a), 1e-4f);
        EXPECT_NEAR(m.z, ry * std::sin(a), 1e-4f);
        // Side vectors in the face; on crown 1 towards the axis, on crown 0 away from it.
        const float out[3] = {0, std::cos(a), std::sin(a)};
        EXPECT_NEAR(b1.nx, 0.0f, 1e-4f);
        EXPECT_LT(b1.ny * out[1] + b1.nz * out[2], -0.9f) << i;
        EXPECT_GT(b2.ny * out[1] + b2.nz * out[2], 0.9f) << i;
    }
    for (const CObjPtCloud* curve : {&m_C.m_Curve1, &m_C.m_Curve2}) {
        std::vector<int> marks;
        for (const CQNLPt& p : curve->m_Points)
            if (p.state >= 0)
                marks.push_back(p.state);
        EXPECT_EQ(marks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(curve->m_Points[0].state, 0);
    }
    // 80 points per profile (2.01 mm at 0.025), closed round and open at both crowns.
    const int d = 80;
    ASSERT_EQ(m_Tube.GetNumPoints(), 100 * d);
    EXPECT_EQ(m_Tube.GetNumTriangles(), 2 * 100 * (d - 1));
    CQNLFillHole2 holes;
    EXPECT_EQ(holes.FindHoles(&m_Tube), 2);
    for (int i = 0; i < 100; i += 7) {
        const CQNLPt &first = m_Tube.m_Points[static_cast<size_t>(i * d)], &second = m_Tube.m_Points[static_cast<size_t>(i * d + 1)],
                     &side = m_C.m_Curve1.m_Points[static_cast<size_t>(i)];
        EXPECT_NEAR(first.x, 1.005f, 1e-4f) << "profiles run from crown 1";
        EXPECT_GT((second.x - first.x) * side.nx + (second.y - first.y) * side.ny + (second.z - first.z) * side.nz, 0.0f);
        EXPECT_NEAR(m_Tube.m_Points[static_cast<size_t>(i * d + d - 1)].x, -1.005f, 1e-4f);
    }
}

TEST_F(ConnectorGeometry, TheTransitionWidensOrNarrowsTheBordersAgainstTheMiddle)
{
    const struct {
        float transition;
        int sign;
    } cases[] = {{0.3f, 1}, {0.0f, 0}, {-0.1f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transition);
        MakeCrowns(2.0f);
        m_C.m_fTransition = c.transition;
        m_Tube.Clear();
        ASSERT_EQ(m_C.Build(&m_Tube), 0);
        const float rx = m_C.m_fRadiusX, ry = m_C.m_fRadiusY;
        for (int i = 0; i < 100; i += 5) {
            const float border = EllipseRadius(m_C.m_Curve1.m_Points[static_cast<size_t>(i)], rx, ry);
            const float middle = EllipseRadius(m_C.m_Middle.m_Points[static_cast<size_t>(i)], rx, ry);
            EXPECT_NEAR(middle, 1.0f, 1e-4f);
            if (c.sign == 0)
                EXPECT_NEAR(border, middle, 1e-4f);
            else
                EXPECT_GT(c.sign * (border - middle), 0.05f);
        }
    }
}

TEST_F(ConnectorGeometry, CloseCrownsStillGetFivePointsPerProfile)
{
    MakeCrowns(0.1f);
    ASSERT_EQ(m_C.Build(&m_Tube), 0);
    EXPECT_EQ(m_Tube.GetNumPoints(), 500);
}

TEST_F(ConnectorGeometry, OneCrownOrAMissedRayFails)
{
    MakeCrowns(2.0f);
    m_C.m_Picked.m_Points[1].state = 0;
    EXPECT_EQ(m_C.Build(&m_Tube), -1);
    EXPECT_EQ(m_Tube.GetNumPoints(), 0);
    // Crown 1 narrower than the section: rays pass beside it.
    MakeCrowns(2.0f, 1.0f);
    EXPECT_EQ(m_C.Build(&m_Tube), -1);
    EXPECT_EQ(m_Tube.GetNumPoints(), 0);
    // The section's far side falls behind the facing face: border segments grow too long.
    MakeCrowns(2.0f);
    m_Crown1.Clear();
    MakeBox(m_Crown1, 1.0f, -4.0f, -4.0f, 8.0f, 0.2f, 4.0f);
    CObjTriMesh step;
    MakeBox(step, 6.0f, 0.2f, -4.0f, 8.0f, 4.0f, 4.0f);
    m_Crown1.Append(&step);
    CCastConnector::PrepareCrownGrids(m_C.m_Crowns);
    EXPECT_EQ(m_C.Build(&m_Tube), -1);
}

TEST_F(ConnectorGeometry, AVerticalConnectorAndAnUnmovedBorderRebuiltInPlace)
{
    MakeBox(m_Crown0, -4.0f, -4.0f, -8.0f, 4.0f, 4.0f, -1.0f);
    MakeBox(m_Crown1, -4.0f, -4.0f, 1.0f, 4.0f, 4.0f, 8.0f);
    m_C.m_Crowns = {&m_Crown0, &m_Crown1};
    CCastConnector::PrepareCrownGrids(m_C.m_Crowns);
    Pick(0, 0, -1, 0);
    Pick(0, 0, 1, 1);
    ASSERT_EQ(m_C.Build(&m_Tube), 0);
    for (const CQNLPt& p : m_C.m_Curve1.m_Points)
        EXPECT_NEAR(p.z, 1.005f, 1e-5f);
    // Rebuilding the unmoved control curve keeps the border's start (up to re-sampling).
    const CQNLPt start = m_C.m_Border1.m_Points.front();
    CCastConnector::RebuildBorder(m_C.m_Curve1, m_Crown1, m_C.m_Border1);
    ASSERT_EQ(m_C.m_Border1.GetNumPoints(), 100);
    const CQNLPt& now = m_C.m_Border1.m_Points.front();
    EXPECT_LT(std::hypot(now.x - start.x, now.y - start.y), 0.05f);
    EXPECT_NEAR(now.z, 1.01f, 1e-4f) << "moved 5 micrometres further inside along the face normal";
}

// Round crowns: the borders are bent, and the tube leaves each crown along its surface. The
// closed connector is sound, its ends lie flat inside the crowns just behind the borders' deepest
// points, and what is outside the crowns is the tube itself.
TEST_F(ConnectorGeometry, TheTubeIsClosedInsideRoundCrownsWithoutCrossingItself)
{
    MakeIcosphere(m_Crown0, 5, 4.0f, {-5.0f, 0.0f, 0.0f});
    MakeIcosphere(m_Crown1, 5, 4.0f, {5.0f, 0.3f, 0.4f});
    m_C.m_Crowns = {&m_Crown0, &m_Crown1};
    CCastConnector::PrepareCrownGrids(m_C.m_Crowns);
    Pick(-1.0f, 0, 0, 0);
    Pick(1.0f, 0.3f, 0.4f, 1);
    ASSERT_EQ(m_C.Build(&m_Tube), 0);
    // Heights along the line between the picks.
    const float axis[3] = {2.0f / 2.0616f, 0.3f / 2.0616f, 0.4f / 2.0616f};
    auto height = [&](const CQNLPt& p) { return p.x * axis[0] + p.y * axis[1] + p.z * axis[2]; };
    float lo = 1e9f, hi = -1e9f;
    for (const CQNLPt& p : m_C.m_Curve2.m_Points)
        lo = std::min(lo, height(p));
    for (const CQNLPt& p : m_C.m_Curve1.m_Points)
        hi = std::max(hi, height(p));
    ASSERT_GT(hi - lo, 2.2f) << "bent borders";

    CObjTriMesh closed;
    ASSERT_EQ(m_C.CloseTube(m_Tube, &closed), 0);
    const CCastMeshCheckResult checks = CheckCastingMesh(&closed);
    EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", multi " << checks.multiNeighbourEdges
                                 << ", inconsistent " << checks.inconsistentNormals << ", crossing "
                                 << checks.selfIntersections;
    // Each end lies flat, 0.1 mm behind the deepest point of its border.
    int onPlanes = 0;
    float top = -1e9f, bottom = 1e9f;
    for (const CQNLPt& p : closed.m_Points) {
        top = std::max(top, height(p)), bottom = std::min(bottom, height(p));
        onPlanes += std::fabs(height(p) - hi - CCastConnector::kEndDepth) < 1e-4f ||
                    std::fabs(height(p) - lo + CCastConnector::kEndDepth) < 1e-4f;
    }
    EXPECT_NEAR(top, hi + CCastConnector::kEndDepth, 1e-4f);
    EXPECT_NEAR(bottom, lo - CCastConnector::kEndDepth, 1e-4f);
    EXPECT_GE(onPlanes, 200) << "both end rings";
    // Every point outside both crowns is a point of the open tube.
    m_Tube.CalcBoundingBox();
    m_Tube.UpdateMeshGrid(m_Tube.GetAverageEdgeLength());
    int outside = 0, offTube = 0;
    for (const CQNLPt& p : closed.m_Points) {
        const float d0 = std::hypot(p.x + 5.0f, p.y, p.z), d1 = std::hypot(p.x - 5.0f, p.y - 0.3f, p.z - 0.4f);
        if (d0 < 3.99f || d1 < 3.99f)
            continue;
        ++outside;
        float s, t, distance;
        int code;
        if (!m_Tube.GetMeshGrid()->FindClosestTriangle(&p.x, 0.01f, s, t, distance, code, 0))
            ++offTube;
    }
    EXPECT_GT(outside, m_Tube.GetNumPoints() / 2);
    EXPECT_EQ(offTube, 0);

    CObjTriMesh notATube;
    MakeCube(notATube);
    EXPECT_EQ(m_C.CloseTube(notATube, &closed), -1);
}
