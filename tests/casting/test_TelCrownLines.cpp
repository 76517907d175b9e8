// Control marks and the zone lines of a telescopic crown on a stump built in code.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "casting/construction/MarkEvenlySpacedPoints.h"
#include "casting/crowns/CCastTelCrown.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/support/LineMeanHeight.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

// Checks the closed lines that divide a telescopic crown into zones: spacing control marks,
// offsetting a line over the surface, aligning its start, and finding the occlusal, margin and
// lateral lines. The tests share a stump with a wall of radius 3 up to z = 4 and a round cap
// reaching z = 7, plus a ring around the wall at z = 2. On the wall an offset along the surface is
// simply a change in z, so expected mean heights can be worked out by hand. Marks are kept in the
// state of a point, where a negative value means no mark.
std::vector<int> States(const CObjPtCloud& line)
{
    std::vector<int> s;
    for (const CQNLPt& p : line.m_Points)
        s.push_back(p.state);
    return s;
}

} // namespace

TEST(MarkEvenlySpacedPoints, MarksCountPointsFromTheFirstAndLeavesShortCurves)
{
    CObjPtCloud single;
    CQNLPt p;
    p.state = 42;
    single.AddPoint(p);
    // A single point has no length to divide, so its state must survive.
    MarkEvenlySpacedPoints(&single, 8);
    EXPECT_EQ(single.m_Points[0].state, 42);

    // 8 does not divide the 100 points evenly and 10 does, so both the rounded and the exact
    // spacing are covered.
    for (const int count : {8, 10}) {
        CObjPtCloud circle;
        MakeCircle(circle, 5.0f, 0.0f, 100);
        MarkEvenlySpacedPoints(&circle, count);
        std::vector<int> marks;
        for (const CQNLPt& q : circle.m_Points)
            if (q.state >= 0)
                marks.push_back(q.state);
        std::vector<int> expected(static_cast<size_t>(count));
        std::iota(expected.begin(), expected.end(), 0);
        // The marks are collected in point order, so equality also proves that they ascend along
        // the curve and that none is missing or repeated.
        EXPECT_EQ(marks, expected) << count;
        EXPECT_EQ(circle.m_Points[0].state, 0);
        // Evenly spread: the marks lie about 100 / count points apart.
        for (size_t i = 0; i < circle.m_Points.size(); ++i)
            if (circle.m_Points[i].state > 0)
                EXPECT_NEAR(static_cast<double>(i), circle.m_Points[i].state * 100.0 / count, 1.5);
    }
}

class TelCrownLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeStump(stump);
        MakeCircle(ring, 3.0f, 2.0f, 120);
    }
    CObjTriMesh stump;
    CObjPtCloud ring;
    CCastTelCrown crown;
};

TEST_F(TelCrownLines, TinyOffsetCopiesAndOppositeSignsGoToOppositeSides)
{
    CObjPtCloud copy;
    ASSERT_EQ(crown.OffsetCurveOnSurface(&stump, &ring, 0.0005f, &copy), 0);
    ASSERT_EQ(copy.GetNumPoints(), ring.GetNumPoints()) << "a tiny offset is not resampled";
    // Exact comparison: the points must be copied as they are, since projecting them onto the mesh
    // could already shift them slightly.
    for (size_t i = 0; i < ring.m_Points.size(); ++i) {
        EXPECT_EQ(copy.m_Points[i].x, ring.m_Points[i].x);
        EXPECT_EQ(copy.m_Points[i].z, ring.m_Points[i].z);
    }
    CObjPtCloud up, down;
    ASSERT_EQ(crown.OffsetCurveOnSurface(&stump, &ring, 0.5f, &up), 0);
    ASSERT_EQ(crown.OffsetCurveOnSurface(&stump, &ring, -0.5f, &down), 0);
    // On the wall the two offsets run 0.5 mm above and below the ring.
    EXPECT_NEAR(LineMeanHeight(up), 2.5f, 0.05f);
    EXPECT_NEAR(LineMeanHeight(down), 1.5f, 0.05f);
}

TEST_F(TelCrownLines, AlignCurveStartTurnsThePointOrderOnlyAndTakesTheLaterPointOnATie)
{
    // A square of four corners; the reference starts exactly between corners 1 and 2.
    CObjPtCloud square, reference;
    for (const auto& [x, y] : {std::pair{0.f, 0.f}, std::pair{4.f, 0.f}, std::pair{4.f, 4.f}, std::pair{0.f, 4.f}}) {
        CQNLPt p;
        p.x = x, p.y = y;
        square.AddPoint(p);
    }
    CQNLPt start;
    // (5, 2) is the square root of 5 away from both (4, 0) and (4, 4), a true tie even in floats.
    start.x = 5.0f, start.y = 2.0f;
    reference.AddPoint(start);
    const std::vector<CQNLPt> before = square.m_Points;
    crown.AlignCurveStart(&reference, &square);
    ASSERT_EQ(square.GetNumPoints(), 4);
    for (int i = 0; i < 4; ++i) {
        // Starting at corner 2 shifts each index by two: the new order is old corners 2, 3, 0, 1.
        EXPECT_EQ(square.m_Points[static_cast<size_t>(i)].x, before[static_cast<size_t>((i + 2) % 4)].x);
        EXPECT_EQ(square.m_Points[static_cast<size_t>(i)].y, before[static_cast<size_t>((i + 2) % 4)].y);
    }
    // A start nearer to corner 1 keeps corner 1 first.
    square.m_Points = before;
    reference.m_Points[0].y = 0.5f;
    crown.AlignCurveStart(&reference, &square);
    EXPECT_EQ(square.m_Points[0].x, 4.0f);
    EXPECT_EQ(square.m_Points[0].y, 0.0f);
    // Corner 2 must follow corner 1; a reversed loop would have (0, 0) here, with y = 0.
    EXPECT_EQ(square.m_Points[1].y, 4.0f) << "the direction is kept";
}

TEST_F(TelCrownLines, ZoneLinesStartBesideTheReferenceWithTenControlLabels)
{
    CObjPtCloud zone;
    ASSERT_EQ(crown.OffsetZoneLine(&stump, &ring, 1.0f, &zone), 0);
    EXPECT_NEAR(LineMeanHeight(zone), 3.0f, 0.05f);
    // Only x and y are compared, because the zone line runs 1 mm higher than the ring by design.
    const float dx = zone.m_Points[0].x - ring.m_Points[0].x, dy = zone.m_Points[0].y - ring.m_Points[0].y;
    EXPECT_LT(std::sqrt(dx * dx + dy * dy), 0.3f);
    std::vector<int> labels;
    for (int s : States(zone))
        if (s >= 0)
            labels.push_back(s);
    EXPECT_EQ(labels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(TelCrownLines, AFailedUpdateLeavesTheLineAsItWas)
{
    CObjPtCloud zone, far;
    ASSERT_EQ(crown.OffsetZoneLine(&stump, &ring, 1.0f, &zone), 0);
    zone.SetName("ZoneLine2");
    zone.SetColor(0xFFFF);
    const std::vector<CQNLPt> kept = zone.m_Points;
    // This ring lies about 140 mm from the stump, so no offset line can be found on the surface.
    MakeCircle(far, 3.0f, 2.0f, 120, false, 100.0f, 100.0f);
    EXPECT_EQ(crown.UpdateZoneLine(&far, &stump, 1.0f, &zone), -1);
    ASSERT_EQ(zone.m_Points.size(), kept.size());
    // States are compared along with coordinates, because a partly done update could keep the
    // points and still lose the control labels.
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(zone.m_Points[i].x, kept[i].x);
        EXPECT_EQ(zone.m_Points[i].state, kept[i].state);
    }
    EXPECT_EQ(zone.GetName(), "ZoneLine2");
    EXPECT_EQ(zone.GetColor(), 0xFFFF);
    // A good update moves it.
    EXPECT_EQ(crown.UpdateZoneLine(&ring, &stump, 0.5f, &zone), 0);
    EXPECT_NEAR(LineMeanHeight(zone), 2.5f, 0.05f);
}

TEST_F(TelCrownLines, OcclusalLineNeedsTrianglesFacingUp)
{
    CObjPtCloud occlusal;
    ASSERT_EQ(crown.FindOcclusalLine(&stump, &occlusal), 0);
    // The cap is within 60 degrees of +Z above r = 3 sin 60 degrees.
    float r = 0;
    for (const CQNLPt& p : occlusal.m_Points)
        r += std::sqrt(p.x * p.x + p.y * p.y) / static_cast<float>(occlusal.GetNumPoints());
    // 3 sin 60 degrees is 2.598; the tolerance covers the line following the edges of whole
    // triangles.
    EXPECT_NEAR(r, 3.0f * std::sin(1.0471976f), 0.15f);

    // Turned upside down, no triangle faces up.
    CObjTriMesh hanging(stump);
    // A half turn about x: y and z both change sign, which is a rotation and not a mirroring, so
    // the triangles keep their orientation and their normals turn with them.
    const float R[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1}, t[3] = {0, 0, 0};
    CQNLMeshFunc().TransformMesh(&hanging, &hanging, R, t);
    EXPECT_EQ(crown.FindOcclusalLine(&hanging, &occlusal), -1);
    // The search writes its selection into the flags of the mesh it is given, and on failure it
    // leaves -1 in every triangle.
    for (const CQNLMeshTri& tri : hanging.m_Triangles)
        ASSERT_EQ(tri.flag, -1);
}

TEST_F(TelCrownLines, MarginLinesOfEitherDirectionSplitAlike)
{
    CObjPtCloud ccw, cw;
    MakeCircle(ccw, 3.0f, 3.0f, 90);
    MakeCircle(cw, 3.0f, 3.0f, 90, true);
    CObjTriMesh upper[2], lower[2];
    CObjPtCloud projected[2];
    ASSERT_EQ(crown.SplitAtMarginLine(&stump, &ccw, &upper[0], &lower[0], &projected[0]), 0);
    ASSERT_EQ(crown.SplitAtMarginLine(&stump, &cw, &upper[1], &lower[1], &projected[1]), 0);
    // Without handling of the direction, the clockwise line would swap the upper and lower parts.
    EXPECT_EQ(upper[0].GetNumTriangles(), upper[1].GetNumTriangles());
    EXPECT_EQ(lower[0].GetNumTriangles(), lower[1].GetNumTriangles());
    EXPECT_NEAR(CQNLMeshFunc().Area(&upper[0]), CQNLMeshFunc().Area(&upper[1]), 1e-3);
    // The upper part is the crown above the line; the part below is closed.
    float box[6];
    upper[0].CalcBoundingBox();
    upper[0].GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // Entries 4 and 5 are the lowest and highest z: the cut at 3 and the top of the cap at 4 + 3 =
    // 7.
    EXPECT_NEAR(box[4], 3.0f, 0.05f);
    EXPECT_NEAR(box[5], 7.0f, 0.01f);
    EXPECT_EQ(CountEdges(lower[0]).open, 0);
}

TEST_F(TelCrownLines, HalfHeightIsReturnedEvenWhenTheLateralLineFails)
{
    CObjTriMesh upper, lower;
    CObjPtCloud margin, occlusal, lateral;
    MakeCircle(margin, 3.0f, 1.0f, 90);
    float h = 0;
    ASSERT_EQ(crown.CalcZoneLines(&stump, &margin, &upper, &lower, &occlusal, &lateral, &h), 0);
    // Margin at z = 1; the cap faces within 60 degrees of +Z above z = 4 + 3 sin 30.
    EXPECT_NEAR(h, (4.0f + 1.5f - 1.0f) / 2.0f, 0.1f);
    EXPECT_NEAR(LineMeanHeight(lateral), 1.0f + h, 0.1f);

    // A bowl: its flat bottom lies below the margin, so the half height is negative and the
    // lateral line would leave the surface; it lies halfway across the gap between the lines.
    CObjTriMesh bowl;
    MakeSheet(bowl, 48, 48, 0.25f, 0.0f, -6.0f, -6.0f);
    for (CQNLPt& p : bowl.m_Points) {
        const float r = std::sqrt(p.x * p.x + p.y * p.y);
        // Flat at -4 inside r = 1.5, flat at 0 outside r = 3, with a straight slope between: r =
        // 2.25 gives -2. The slope is about 69 degrees, too steep to count as facing up within 60
        // degrees.
        p.z = r < 1.5f ? -4.0f : r < 3.0f ? -4.0f * (3.0f - r) / 1.5f : 0.0f;
    }
    // The vertices were moved by hand, so whatever was derived from the flat sheet has to go
    // before normals and box are computed again.
    bowl.DropDerivedData();
    bowl.CalcNormals();
    bowl.CalcBoundingBox();
    MakeCircle(margin, 2.9f, 0.0f, 90);
    // Cleared so that the value checked below can only come from this call and not from the stump.
    h = 0;
    EXPECT_EQ(crown.CalcZoneLines(&bowl, &margin, &upper, &lower, &occlusal, &lateral, &h), 0);
    EXPECT_GT(crown.m_fZoneGap, 1.0f);
    // With the bottom about 4 below the margin the plain formula would give roughly -2; the
    // positive result shows that half the gap replaced it.
    EXPECT_NEAR(h, 0.5f * crown.m_fZoneGap, 1e-4f);
}
