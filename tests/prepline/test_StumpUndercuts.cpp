// Undercuts along the stump's slices: the pairs of one profile and the regions linked across
// neighbouring slices.
#include <cmath>
#include <gtest/gtest.h>

#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLUndercuts.h"
#include "tests/support/LogCapture.h"

namespace {

CQNLPt Pt(float x, float y)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.nx = -1.0f;
    return p;
}

// A profile from the top (y 10) down at x = 5 with an inward dent of the depth between the
// heights from and to; openBottom lets the dent run to the end.
std::unique_ptr<CObjPtCloud> DentedProfile(float depth, float from = 6.0f, float to = 5.0f)
{
    auto profile = std::make_unique<CObjPtCloud>();
    for (int k = 0; k <= 100; ++k) {
        const float y = 10.0f - 0.1f * k;
        const bool inDent = depth > 0.0f && y < from - 1e-4f && y > to + 1e-4f;
        profile->AddPoint(Pt(inDent ? 5.0f - depth : 5.0f, y));
    }
    return profile;
}

// n slices around the axis at j x 360 / n degrees, slice j dented where dent(j) says.
std::vector<PLSlice> Slices(int n, const std::function<float(int)>& depth, float from = 6.0f, float to = 5.0f)
{
    std::vector<PLSlice> slices(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        const float a = 2.0f * 3.1415927f * j / n, c = std::cos(a), s = std::sin(a);
        const float R[9] = {c, s, 0, 0, 0, 1, s, -c, 0};
        std::copy(R, R + 9, slices[j].m_Rotation);
        slices[j].m_pProfile = DentedProfile(depth(j), from, to);
    }
    return slices;
}

} // namespace

TEST(StumpUndercuts, OnlyDentsOfAtLeastTheMinimumDepthArePaired)
{
    struct Case {
        const char* what;
        float depth;
        int pairs;
    };
    for (const Case& c : {Case{"straight wall", 0.0f, 0}, Case{"0.04 mm", 0.04f, 0}, Case{"0.05 mm", 0.05f, 1},
                          Case{"0.2 mm", 0.2f, 1}}) {
        PLSlice slice;
        slice.m_pProfile = DentedProfile(c.depth);
        CQNLPLUndercuts undercuts;
        EXPECT_EQ(undercuts.FindSliceUndercuts(slice), c.pairs) << c.what;
        ASSERT_EQ(slice.m_Undercuts.GetNumPoints(), 2 * c.pairs) << c.what;
        if (c.pairs == 1) {
            const CQNLPt& top = slice.m_Undercuts.m_Points[0];
            const CQNLPt& exit = slice.m_Undercuts.m_Points[1];
            EXPECT_NEAR(top.y, 6.0f, 1e-4f) << c.what;    // the last point before the dent
            EXPECT_FLOAT_EQ(exit.x, 5.0f) << c.what;      // back at the top's distance
            EXPECT_NEAR(exit.y, 5.0f, 1e-4f) << c.what;   // where the profile comes back out
            EXPECT_EQ(exit.state, 1);
        }
    }
}

TEST(StumpUndercuts, DentOpenAtTheBottomExitsAtTheLastHeight)
{
    PLSlice slice;
    slice.m_pProfile = DentedProfile(0.3f, 3.0f, -1.0f);
    CQNLPLUndercuts undercuts;
    ASSERT_EQ(undercuts.FindSliceUndercuts(slice), 1);
    const CQNLPt& exit = slice.m_Undercuts.m_Points[1];
    EXPECT_NEAR(exit.y, 0.0f, 1e-4f);
    EXPECT_NEAR(exit.nx, -0.0099995f, 1e-6f);
    EXPECT_NEAR(exit.ny, -0.99995f, 1e-5f);
    // The search replaces the pairs of an earlier one.
    EXPECT_EQ(undercuts.FindSliceUndercuts(slice), 1);
    EXPECT_EQ(slice.m_Undercuts.GetNumPoints(), 2);
}

TEST(StumpUndercuts, RegionsOfFiveSlicesAreKeptAndOfFourDropped)
{
    CMonitorLogCapture log;
    // Slices 2..6 (five) and 10..13 (four) of 20 are dented.
    std::vector<PLSlice> slices =
        Slices(20, [](int j) { return (j >= 2 && j <= 6) || (j >= 10 && j <= 13) ? 0.2f : 0.0f; });
    std::vector<CObjPtCloud*> regions;
    CQNLPLUndercuts undercuts;
    ASSERT_EQ(undercuts.FindUndercuts(slices, regions), 0);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0]->m_nScanId, 2);
    EXPECT_EQ(regions[0]->GetNumPoints(), 5);
    EXPECT_EQ(regions[1]->GetNumPoints(), 5);
    EXPECT_TRUE(log.Has("Undercut at 2 for 5 slices\n"));
    // In the local frame: point j of the region lies at the angle of slice 2 + j, at radius 5.
    for (int j = 0; j < 5; ++j) {
        const CQNLPt& p = regions[0]->m_Points[j];
        EXPECT_NEAR(std::atan2(p.y, p.x), 2.0f * 3.1415927f * (2 + j) / 20, 1e-4f) << j;
        EXPECT_NEAR(std::hypot(p.x, p.y), 5.0f, 1e-4f) << j;
        EXPECT_NEAR(p.z, 6.0f, 1e-4f) << j;
    }
    for (CObjPtCloud* r : regions)
        delete r;
}

TEST(StumpUndercuts, RegionWrapsOverTheFirstSliceAndDisjointHeightsDoNotJoin)
{
    // Slices 18, 19, 0, 1, 2 of 20 dented at 6..5; slices 5..9 dented, alternating between the
    // heights 6..5 and 3..2, so that no two neighbours overlap.
    std::vector<PLSlice> slices = Slices(20, [](int j) { return j >= 18 || j <= 2 ? 0.2f : 0.0f; });
    for (int j = 5; j <= 9; ++j)
        slices[j].m_pProfile = j % 2 ? DentedProfile(0.2f) : DentedProfile(0.2f, 3.0f, 2.0f);
    std::vector<CObjPtCloud*> regions;
    CQNLPLUndercuts undercuts;
    undercuts.FindUndercuts(slices, regions);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0]->m_nScanId, 18);
    EXPECT_EQ(regions[0]->GetNumPoints(), 5);
    EXPECT_NEAR(std::atan2(regions[0]->m_Points[2].y, regions[0]->m_Points[2].x), 0.0f, 1e-4f); // slice 0
    for (CObjPtCloud* r : regions)
        delete r;
}
