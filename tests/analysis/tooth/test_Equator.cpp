// The equator of a stump: the radial slicing (its output is read by other detections, so its
// layout is checked closely), the convexity test and its walks, the candidates of a profile,
// the tracked equator of a bulging stump (cloud and mesh) and the fallback section of a
// straight one.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/tooth/CQNLCalcEquator.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "tests/analysis/tooth/StumpFixtures.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/LogCapture.h"

using namespace stump_fixtures;

namespace {

using cloud_fixtures::Pt;

// A profile from the top down at x = radius(y), points `step` apart in height.
CObjPtCloud Profile(const std::function<float(float)>& radius, float top, float bottom, float step)
{
    CObjPtCloud profile;
    // The slack of 1e-4 keeps the last point when repeated subtraction of step drifts a little.
    // From 8 to 0 in steps of 0.1 this gives 81 points with index j at y = 8 - 0.1 j, so index 30
    // is the equator height 5.
    for (float y = top; y >= bottom - 1e-4f; y -= step)
        profile.AddPoint(Pt(radius(y), y, 0));
    profile.CalcBoundingBox();
    return profile;
}

// Distance from the axis and height along it of a world point.
void Cylindrical(const Axis& axis, const CQNLPt& p, float& radius, float& height)
{
    const float d[3] = {p.x - axis.origin[0], p.y - axis.origin[1], p.z - axis.origin[2]};
    // The projection on the axis gives the height, and what is left of d after taking that part
    // away is the radial vector. This holds only for a unit axis.dir.
    height = d[0] * axis.dir[0] + d[1] * axis.dir[1] + d[2] * axis.dir[2];
    float r2 = 0.0f;
    for (int k = 0; k < 3; ++k)
        r2 += (d[k] - height * axis.dir[k]) * (d[k] - height * axis.dir[k]);
    radius = std::sqrt(r2);
}

} // namespace

TEST(RadialSlicing, AnOddCountGetsOneMoreAndEveryHalfProfileLiesInItsOwnFrame)
{
    CObjPtCloud cloud;
    MakeStumpCloud(cloud, &BulgeRadius);
    // A value other than 0 beforehand makes the check after slicing show that the call itself
    // wrote the states.
    for (CQNLPt& p : cloud.m_Points)
        p.state = 7;
    CQNLCalcEquator context;
    std::vector<CQNLPLInlaySlice> slices;
    ASSERT_EQ(CQNLCalcEquator::SliceCloud(context, &cloud, 199, 0.2f, slices), 0);
    ASSERT_EQ(slices.size(), 200u);
    for (const CQNLPt& p : cloud.m_Points)
        ASSERT_EQ(p.state, 0) << "the states end as 0";
    // The 200 half-profiles are 100 planes through the axis, cut in two: k and k + n lie opposite
    // each other, for example k = 0 at azimuth 0 and k = 100 at pi.
    const int n = 100;
    for (int k = 0; k < 2 * n; ++k) {
        const CQNLPLInlaySlice& s = slices[static_cast<size_t>(k)];
        const double phi = k * kPi / n;
        // The rows are the radial direction, the axis, and their cross product, the plane's
        // normal. A rotated point therefore has its distance from the axis in x, its height in y
        // and its offset from the plane in z.
        const float expected[9] = {static_cast<float>(std::cos(phi)), static_cast<float>(std::sin(phi)), 0, 0, 0, 1,
                                   static_cast<float>(std::sin(phi)), static_cast<float>(-std::cos(phi)), 0};
        for (int m = 0; m < 9; ++m)
            ASSERT_NEAR(s.m_Rotation[m], expected[m], 1e-6f) << k << " " << m;
        EXPECT_EQ(s.m_Translation[0], 0.0f);
        ASSERT_TRUE(s.m_pSection);
        ASSERT_GT(s.m_pSection->GetNumPoints(), 50) << k;
        for (const CQNLPt& p : s.m_pSection->m_Points) {
            // A point exactly on the axis belongs to both halves of a plane; x = 0 is accepted
            // only in the first n slices, so that it is not taken twice.
            if (k < n)
                ASSERT_GE(p.x, 0.0f) << k;
            else
                ASSERT_GT(p.x, 0.0f) << k;
            ASSERT_NEAR(p.z, 0.0f, 1e-4f) << "on the slicing plane";
            ASSERT_GE(p.y, -1e-4f);
            ASSERT_LE(p.y, kHeight + 1e-4f) << "y is the height";
            // Back in the axis frame the point lies in the half-plane of azimuth k pi / n.
            const float X = s.m_Rotation[0] * p.x + s.m_Rotation[3] * p.y + s.m_Rotation[6] * p.z;
            const float Y = s.m_Rotation[1] * p.x + s.m_Rotation[4] * p.y + s.m_Rotation[7] * p.z;
            const float r = std::hypot(X, Y);
            // Dividing by r magnifies the offset from the plane near the axis. The 1e-4 allowed
            // above becomes at most 2e-4 at r = 0.5, well inside the tolerance of 1e-3.
            if (r > 0.5f) {
                ASSERT_NEAR(X / r, std::cos(phi), 1e-3) << k;
                ASSERT_NEAR(Y / r, std::sin(phi), 1e-3) << k;
            }
        }
    }
    std::vector<CQNLPLInlaySlice> even;
    ASSERT_EQ(CQNLCalcEquator::SliceCloud(context, &cloud, 200, 0.2f, even), 0);
    EXPECT_EQ(even.size(), 200u);
}

// The cloud covers only the azimuths from -1.2 to 1.2, while 8 half-profiles stand 45 degrees
// apart. Those from 90 to 270 degrees meet no wall, and the whole call has to fail.
TEST(RadialSlicing, AnObjectOnOneSideOfTheAxisFails)
{
    CObjPtCloud sliver;
    MakeStumpCloud(sliver, &BulgeRadius, {}, 0.1f, -1.2, 1.2);
    CQNLCalcEquator context;
    std::vector<CQNLPLInlaySlice> slices;
    EXPECT_EQ(CQNLCalcEquator::SliceCloud(context, &sliver, 8, 0.2f, slices), -1);
}

// With points 0.25 apart, a length of 0.6 allows two steps (0.5) but not a third (0.75), so index
// 5 goes to 7 and 3. A length of 0.2 allows none, and a walk that reaches the end of the line
// stops at index 9 or 0.
TEST(EquatorProfile, WalksStopBeforeTheLengthIsExceeded)
{
    CObjPtCloud line;
    for (int i = 0; i < 10; ++i)
        line.AddPoint(Pt(0, -0.25f * static_cast<float>(i), 0));
    const struct {
        int j;
        float length;
        int forward, backward;
    } cases[] = {{2, 0.6f, 4, 0}, {5, 0.6f, 7, 3}, {8, 0.6f, 9, 6}, {5, 0.2f, 5, 5}, {5, 10.0f, 9, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CQNLCalcEquator::WalkForward(&line, c.j, c.length), c.forward) << c.j << " " << c.length;
        EXPECT_EQ(CQNLCalcEquator::WalkBackward(&line, c.j, c.length), c.backward) << c.j << " " << c.length;
    }
}

TEST(EquatorProfile, OnlyAnOutwardBulgeRunningAlongTheAxisIsConvex)
{
    CQNLCalcEquator calc;
    const CObjPtCloud bulge = Profile(&BulgeRadius, 8.0f, 0.0f, 0.1f);
    EXPECT_EQ(calc.TestConvexity(&bulge, 30), 2) << "the equator height";
    // Index 10 is y = 7, two units above the equator; the Gaussian bulge curves outward only
    // within one unit of it.
    EXPECT_EQ(calc.TestConvexity(&bulge, 10), 0) << "concave above it";
    const CObjPtCloud straight = Profile(&CylinderRadius, 8.0f, 0.0f, 0.1f);
    EXPECT_EQ(calc.TestConvexity(&straight, 30), 0);
    // At index 30 (y = 5) this profile does curve outward, because of the cosine term. Its slope
    // of -0.5, about 27 degrees, is what must rule it out.
    const CObjPtCloud slanted = Profile([](float y) { return 6.0f - 0.5f * y + 0.2f * std::cos(y - 5.0f); }, 8.0f,
                                        0.0f, 0.1f);
    EXPECT_EQ(calc.TestConvexity(&slanted, 30), 0) << "the chord runs 27 degrees from the axis";
    // Index 4 is y = 5.2, still on the outward part of the bulge, so the wide spacing is what
    // differs from the accepted case.
    const CObjPtCloud coarse = Profile(&BulgeRadius, 8.0f, 0.0f, 0.7f);
    EXPECT_EQ(calc.TestConvexity(&coarse, 4), 0) << "the walks cannot move";
}

TEST(EquatorProfile, ARunOfOutwardPointsGivesItsMiddleFirstThenEveryMember)
{
    CQNLCalcEquator calc;
    // FindEquatorCandidates takes its height band from these two members, so they are set by hand
    // here; 8 and 0 give the band from 1 to 7.
    calc.m_fProfileTop = 8.0f;
    calc.m_fProfileBottom = 0.0f;
    CQNLPLInlaySlice slice;
    slice.m_pProfile = std::make_unique<CObjPtCloud>(Profile(&BulgeRadius, 8.0f, 0.0f, 0.1f));
    calc.FindEquatorCandidates(slice);
    ASSERT_TRUE(slice.m_pCandidates);
    const std::vector<int>& kinds = slice.m_CandidateLabels;
    ASSERT_GE(kinds.size(), 4u);
    ASSERT_EQ(kinds.size(), static_cast<size_t>(slice.m_pCandidates->GetNumPoints()));
    EXPECT_EQ(kinds[0], 5);
    int members = 0, first = -1;
    for (size_t j = 0; j < slice.m_Labels.size(); ++j)
        if (slice.m_Labels[j] == 2) {
            first = first < 0 ? static_cast<int>(j) : first;
            ++members;
        }
    // The middle point is listed twice, first as kind 5 and again among the members as kind 2,
    // hence one more entry than members. A second run would add another middle and break the
    // equality.
    EXPECT_EQ(static_cast<int>(kinds.size()), members + 1) << "one run";
    // The index assumes the members are consecutive. For an even number it picks the earlier,
    // higher one of the two middle points.
    EXPECT_EQ(slice.m_pCandidates->m_Points[0].y,
              slice.m_pProfile->m_Points[static_cast<size_t>(first + (members - 1) / 2)].y);
    EXPECT_NEAR(slice.m_pCandidates->m_Points[0].y, kEquatorHeight, 0.05f);
    for (size_t k = 1; k < kinds.size(); ++k)
        EXPECT_EQ(kinds[k], 2);

    // Points outside [bottom + 1, top - 1] are never candidates; a short profile gets none.
    calc.m_fProfileBottom = 4.5f;
    // The band is now 5.5 to 7 and leaves out the equator at 5. The candidate cloud still exists,
    // but is empty.
    CQNLPLInlaySlice high;
    high.m_pProfile = std::make_unique<CObjPtCloud>(Profile(&BulgeRadius, 8.0f, 0.0f, 0.1f));
    calc.FindEquatorCandidates(high);
    EXPECT_EQ(high.m_pCandidates->GetNumPoints(), 0);
    // This profile has only two points, at 5.1 and 5.0. Here no candidate cloud is created at all,
    // so callers must tell a null pointer from an empty cloud.
    CQNLPLInlaySlice tiny;
    tiny.m_pProfile = std::make_unique<CObjPtCloud>(Profile(&BulgeRadius, 5.1f, 4.95f, 0.1f));
    calc.FindEquatorCandidates(tiny);
    EXPECT_FALSE(tiny.m_pCandidates);
}

// The cloud and the mesh sample the same tilted and shifted surface, so both entry points are held
// to the same known axis.
TEST(Equator, ATiltedBulgingStumpGetsAClosedEquatorRoundItsWidestPart)
{
    const Axis truth = Axis::Tilted(0.1f, 2.0f, -1.0f, 0.5f);
    CObjPtCloud cloud;
    MakeStumpCloud(cloud, &BulgeRadius, truth);
    CObjTriMesh mesh;
    MakeStumpMesh(mesh, &BulgeRadius, 160, 0.1f, truth);
    for (int kind = 0; kind < 2; ++kind) {
        CMonitorLogCapture log;
        CQNLCalcEquator calc;
        CObjPtCloud equator;
        float point[3], dir[3];
        const int result = kind == 0 ? calc.CalcEquatorOfCloud(&cloud, &equator, point, dir, 0)
                                     : calc.CalcEquatorOfMesh(&mesh, &equator, point, dir, 0);
        ASSERT_EQ(result, 0) << kind << log.Text();
        // The fallback also returns 0, so only the log shows that the equator was really tracked.
        EXPECT_FALSE(log.Has("Fallback")) << kind;
        ASSERT_EQ(equator.GetNumPoints(), 200) << kind;
        for (const CQNLPt& p : equator.m_Points) {
            float r, h;
            Cylindrical(truth, p, r, h);
            // The radius alone would hardly fix the height: 0.35 away from the equator it is still
            // about 3.75 against 3.8.
            EXPECT_NEAR(h, kEquatorHeight, 0.35f) << kind;
            EXPECT_NEAR(r, kEquatorRadius, 0.1f) << kind;
        }
        // The sign of dir is left open; the absolute value below accepts an axis pointing either
        // way.
        const float cosine = dir[0] * truth.dir[0] + dir[1] * truth.dir[1] + dir[2] * truth.dir[2];
        // The sections of a leaning bulge are wider on its lower side, so the cloud's section
        // axis leans less than the stump; the equator is found all the same.
        EXPECT_GT(std::fabs(cosine), std::cos(0.2f)) << kind;
    }
}

// A cylinder has no outward bulge to track, so the result is a level section 3.5 below the top, at
// z = 8 - 3.5 = 4.5.
TEST(Equator, AStraightStumpFallsBackToTheSectionBelowItsTop)
{
    CObjPtCloud cloud;
    MakeStumpCloud(cloud, &CylinderRadius);
    CMonitorLogCapture log;
    CQNLCalcEquator calc;
    // This differs from the 200 points obtained when the member is left alone, so the size of the
    // result shows that the setting is used.
    calc.m_nSliceCount = 150;
    CObjPtCloud equator;
    float point[3], dir[3];
    ASSERT_EQ(calc.CalcEquatorOfCloud(&cloud, &equator, point, dir, 0), 0);
    EXPECT_TRUE(log.Has("Fallback: Section at")) << log.Text();
    ASSERT_EQ(equator.GetNumPoints(), 150) << "exactly the slice count";
    CQNLPtCloudFunc func;
    EXPECT_TRUE(func.IsCounterClockwiseXY(&equator));
    for (const CQNLPt& p : equator.m_Points) {
        EXPECT_NEAR(p.z, kHeight - 3.5f, 0.05f);
        EXPECT_NEAR(std::hypot(p.x, p.y), kBaseRadius, 0.05f);
    }
}

// In mode 1 the return value -2 is the expected outcome, and the results are read from the debug
// members of calc instead of the output arguments.
TEST(Equator, ModeOneKeepsTheAxisFrameDataAndReturnsMinusTwo)
{
    CObjPtCloud cloud;
    MakeStumpCloud(cloud, &BulgeRadius, Axis::Tilted(0.1f));
    CQNLCalcEquator calc;
    CObjPtCloud equator;
    float point[3], dir[3];
    ASSERT_EQ(calc.CalcEquatorOfCloud(&cloud, &equator, point, dir, 1), -2);
    ASSERT_TRUE(calc.m_pDebugModel);
    EXPECT_EQ(calc.m_DebugSlices.size(), 200u);
    // These points are in the axis frame, so their distance from z is the stump radius although
    // the stump itself is tilted.
    ASSERT_EQ(calc.m_DebugEquator.GetNumPoints(), 200);
    for (const CQNLPt& p : calc.m_DebugEquator.m_Points)
        EXPECT_NEAR(std::hypot(p.x, p.y), kEquatorRadius, 0.1f) << "about the z axis of the axis frame";
}
