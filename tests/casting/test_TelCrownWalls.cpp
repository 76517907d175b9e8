// The inner crown's spacing zones, the minimum wall and the offset crown of a telescopic crown on
// a stump built in code.

#include <gtest/gtest.h>

#include <cmath>

#include "casting/crowns/CCastTelCrown.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

class TelCrownWalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeStump(stump);
        MakeCircle(limit, 3.0f, 2.0f, 120);
    }
    CObjTriMesh stump;
    CObjPtCloud limit;
    CCastTelCrown crown;
};

} // namespace

TEST(TelCrownZones, OcclusalWinsTiesAndTransitionalWinsATieWithLateral)
{
    const struct {
        float lateral, transitional, occlusal;
        int zone;
    } cases[] = {
        {0.0f, 10000.0f, 10000.0f, 0},        // on the lateral part only
        {10000.0f, 0.0f, 10000.0f, 1},        // transitional only
        {10000.0f, 10000.0f, 0.0f, 2},        // occlusal only
        {0.01f, 0.01f, 10000.0f, 1},          // transitional against lateral
        {0.01f, 10000.0f, 0.01f, 2},          // occlusal against lateral
        {10000.0f, 0.01f, 0.01f, 2},          // occlusal against transitional
        {10000.0f, 10000.0f, 10000.0f, 2},    // no part near: occlusal
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCastTelCrown::SpacingZone(c.lateral, c.transitional, c.occlusal), c.zone)
            << c.lateral << " " << c.transitional << " " << c.occlusal;
}

TEST_F(TelCrownWalls, ThinnerAtTheMarginThickerAboveTheLimitNeverBelowTheMinimum)
{
    std::vector<float> field;
    CObjPtCloud border;
    CObjTriMesh shell;
    ASSERT_EQ(crown.MinimumWallThickness(&stump, &limit, 0.5f, 0.3f, field, &border, &shell), 0);
    ASSERT_EQ(field.size(), stump.m_Points.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const float z = stump.m_Points[i].z;
        ASSERT_GE(field[i], 0.05f);
        // Ten passes over 5 edge lengths (1 mm here) carry the step about 2 mm each way.
        if (z < 0.01f)
            EXPECT_NEAR(field[i], 0.3f, 0.06f) << "margin";
        if (z > 6.0f)
            EXPECT_NEAR(field[i], 0.5f, 0.005f) << "high above the line";
        if (z < 2.0f)
            EXPECT_LT(field[i], 0.45f);
    }
    // The shell is the raw offset stitched onto the stump: closed, and the wall mesh keeps the
    // raw offset with its border marked in ten places.
    EXPECT_EQ(CountEdges(shell).open, 0);
    EXPECT_EQ(CountEdges(shell).inconsistent, 0);
    EXPECT_GT(crown.m_WallMesh.GetNumTriangles(), 0);
    EXPECT_GT(CountEdges(crown.m_WallMesh).open, 0);
    int marks = 0;
    for (const CQNLPt& p : border.m_Points)
        marks += p.state >= 0;
    EXPECT_EQ(marks, 10);

    // Both thicknesses 0: the minimum everywhere.
    ASSERT_EQ(crown.MinimumWallThickness(&stump, &limit, 0.0f, 0.0f, field, &border, &shell), 0);
    for (float v : field)
        ASSERT_EQ(v, 0.05f);
}

TEST_F(TelCrownWalls, OffsetCrownOfZeroThicknessIsTheRawMinimumWall)
{
    std::vector<float> minimum;
    CObjPtCloud wallBorder, border;
    CObjTriMesh shell, raw, outer;
    ASSERT_EQ(crown.MinimumWallThickness(&stump, &limit, 0.5f, 0.3f, minimum, &wallBorder, &shell), 0);
    ASSERT_EQ(crown.OffsetCrown(&stump, &limit, 0.0f, 0.0f, minimum, &border, &raw, &outer), 0);
    ASSERT_EQ(raw.GetNumPoints(), crown.m_WallMesh.GetNumPoints());
    ASSERT_EQ(raw.GetNumTriangles(), crown.m_WallMesh.GetNumTriangles());
    for (size_t i = 0; i < raw.m_Points.size(); ++i)
        ASSERT_EQ(raw.m_Points[i].x, crown.m_WallMesh.m_Points[i].x);
    EXPECT_EQ(CountEdges(outer).open, 0);

    // Larger values are used as they are: 1 mm everywhere puts the top 1 mm above the stump's.
    ASSERT_EQ(crown.OffsetCrown(&stump, &limit, 1.0f, 1.0f, minimum, &border, &raw, &outer), 0);
    float box[6];
    raw.CalcBoundingBox();
    raw.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[5], 7.0f + 1.0f, 0.05f);
    EXPECT_NEAR(box[1], 3.0f + 1.0f, 0.05f);
    // A minimum field made for another mesh is refused.
    minimum.pop_back();
    EXPECT_EQ(crown.OffsetCrown(&stump, &limit, 1.0f, 1.0f, minimum, &border, &raw, &outer), -1);
}

TEST_F(TelCrownWalls, InnerCrownSpacingByZoneAndTheCapOfUnspacedVertices)
{
    CObjPtCloud zone1, zone2;
    MakeCircle(zone1, 3.0f * std::cos(0.5f), 4.0f + 3.0f * std::sin(0.5f), 120); // on the cap
    MakeCircle(zone2, 3.0f, 2.0f, 120);                                          // on the wall
    CObjTriMesh inner, cap;
    // All spacings 0: an offset by 0, and the whole cap display lifted by 0.01 mm.
    ASSERT_EQ(crown.CreateInnerCrown(&stump, &zone1, &zone2, 0.0f, 0.0f, 0.0f, 0.0f, &inner, &cap), 0);
    ASSERT_EQ(cap.GetNumPoints(), stump.GetNumPoints());
    for (size_t i = 0; i < cap.m_Points.size(); ++i) {
        const CQNLPt &a = stump.m_Points[i], &b = cap.m_Points[i];
        ASSERT_NEAR(std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)),
                    0.01f, 1e-4f);
    }
    float box[6];
    inner.CalcBoundingBox();
    inner.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[5], 7.0f, 0.05f);

    // Lateral 0.02, transitional 0.04, occlusal 0.08 plus 0.01 everywhere: the top is spaced by
    // the occlusal value, the foot by the lateral one.
    ASSERT_EQ(crown.CreateInnerCrown(&stump, &zone1, &zone2, 0.02f, 0.04f, 0.08f, 0.01f, &inner, &cap), 0);
    inner.CalcBoundingBox();
    inner.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[5], 7.0f + 0.09f, 0.02f);
    float foot = 0;
    int count = 0;
    for (const CQNLPt& p : inner.m_Points)
        if (p.z < 0.5f) {
            foot += std::sqrt(p.x * p.x + p.y * p.y);
            ++count;
        }
    ASSERT_GT(count, 0);
    EXPECT_NEAR(foot / count, 3.0f + 0.03f, 0.015f);
}
