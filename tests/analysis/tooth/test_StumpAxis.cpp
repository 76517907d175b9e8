// The stump axis from horizontal sections: the median-area filter, the refit on the nearest
// sections, the 15 degree limit (a downward fit is the same axis reversed), and the axis of a
// tilted synthetic stump.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/tooth/CQNLCalcAxis.h"
#include "tests/analysis/tooth/StumpFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

// Radians in one degree: multiply by it to turn degrees into radians, divide by it to turn them
// back.
constexpr float kDeg = static_cast<float>(stump_fixtures::kPi / 180.0);

// Reads the z part alone, so the direction must have unit length. The clamp keeps a value such as
// 1.0000001 from turning acos into NaN. A direction that points down gives more than 90 degrees,
// so the checks also catch a wrong sign.
float AngleFromUp(const float* d)
{
    return std::acos(std::min(1.0f, std::max(-1.0f, d[2]))) / kDeg;
}

// Sections whose centres lie on a line tilted by the angle in the x-z plane, all of the area.
void AddTiltedSections(CQNLCalcAxis& axis, int count, float degrees, float area)
{
    for (int i = 0; i < count; ++i) {
        const float h = 0.3f * static_cast<float>(i);
        // The centre moves in x by height times tangent, so at 5 degrees the section at height 3.0
        // has x = 0.26. y stays 1, which is the value the fitted point must show.
        axis.m_Sections.push_back({h * std::tan(degrees * kDeg), 1.0f, h, area});
    }
}

} // namespace

TEST(StumpAxis, TheRefitTakesTheNearestHalfButAtLeastFive)
{
    // In the second case the nine areas are seven of 10 and two of 13, so the median is 10 and
    // both outliers drop out. Half of the remaining seven would be below five, so the minimum of
    // five applies. With three sections the fit takes them all.
    const struct {
        int kept;
        int outliers; // sections whose area lies 30 % above the median
        const char* line;
    } cases[] = {{20, 0, "10 out of 20 sections"}, {7, 2, "5 out of 7 sections"}, {3, 0, "3 out of 3 sections"}};
    for (const auto& c : cases) {
        CMonitorLogCapture log;
        CQNLCalcAxis axis;
        AddTiltedSections(axis, c.kept, 5.0f, 10.0f);
        // Far from the line in x and y, so a single outlier that got through the filter would
        // visibly spoil the angle.
        for (int i = 0; i < c.outliers; ++i)
            axis.m_Sections.push_back({50.0f, 50.0f, 1.0f, 13.0f});
        float point[3], dir[3];
        ASSERT_EQ(axis.FitAxisToSections(point, dir), 0);
        EXPECT_TRUE(log.Has(c.line)) << log.Text();
        EXPECT_NEAR(AngleFromUp(dir), 5.0f, 0.01f) << "the outliers do not pull the line";
        EXPECT_NEAR(point[1], 1.0f, 1e-4f);
    }
}

TEST(StumpAxis, AFitTwentyDegreesOffComesBackAtFifteenWhicheverWayItPoints)
{
    CQNLCalcAxis axis;
    const float s = std::sin(20.0f * kDeg), c = std::cos(20.0f * kDeg);
    // The second direction is the exact reverse of the first, hence the same axis, and both must
    // meet the same expectations.
    for (float sign : {1.0f, -1.0f}) {
        float dir[3] = {sign * s, 0.0f, sign * c};
        axis.LimitDirection(dir);
        EXPECT_NEAR(AngleFromUp(dir), 15.0f, 1e-3f) << sign;
        EXPECT_GT(dir[0], 0.0f) << "turned in the plane of the fit and +z";
        EXPECT_NEAR(dir[1], 0.0f, 1e-6f);
    }
    // Ten degrees off but pointing down: unturned it would measure 170 degrees.
    float steep[3] = {0.0f, -std::sin(10.0f * kDeg), -std::cos(10.0f * kDeg)};
    axis.LimitDirection(steep);
    EXPECT_NEAR(AngleFromUp(steep), 10.0f, 1e-3f) << "within the limit only the sign changes";

    // The same limit again, now reached through the whole fit. Equal areas all pass the filter, so
    // the fitted line itself is 20 degrees off.
    AddTiltedSections(axis, 20, 20.0f, 4.0f);
    float point[3], dir[3];
    ASSERT_EQ(axis.FitAxisToSections(point, dir), 0);
    EXPECT_NEAR(AngleFromUp(dir), 15.0f, 1e-3f);
}

TEST(StumpAxis, OneKeptSectionIsVerticalAndNoneFails)
{
    CQNLCalcAxis axis;
    float point[3], dir[3];
    EXPECT_EQ(axis.FitAxisToSections(point, dir), -1);
    axis.m_Sections.push_back({2.0f, 3.0f, 4.0f, 10.0f});
    // Of the areas 10 and 30 the median taken is 30, which leaves one centre. One point gives no
    // slope, so the direction is exactly +z and can be compared without a tolerance.
    axis.m_Sections.push_back({9.0f, 9.0f, 9.0f, 30.0f});
    ASSERT_EQ(axis.FitAxisToSections(point, dir), 0) << "the median is the larger area; only it passes";
    EXPECT_EQ(point[0], 9.0f);
    EXPECT_EQ(dir[0], 0.0f);
    EXPECT_EQ(dir[2], 1.0f);
}

TEST(StumpAxis, SectionsOfATiltedStumpLieBetweenHalfAndEightyEightPerCentOfItsHeight)
{
    using namespace stump_fixtures;
    // Eight degrees stays below the 15 degree limit, so the limit does not alter the result.
    const Axis truth = Axis::Tilted(8.0f * kDeg, 1.0f, 2.0f, 3.0f);
    CObjPtCloud cloud;
    MakeStumpCloud(cloud, &CylinderRadius, truth);
    CObjTriMesh mesh;
    MakeStumpMesh(mesh, &CylinderRadius, 120, 0.1f, truth);
    for (int kind = 0; kind < 2; ++kind) {
        CQNLCalcAxis axis;
        float point[3], dir[3];
        ASSERT_EQ(kind == 0 ? axis.CalcAxisOfCloud(&cloud, point, dir) : axis.CalcAxisOfMesh(&mesh, point, dir), 0);
        const CQNLObject& object = kind == 0 ? static_cast<const CQNLObject&>(cloud) : mesh;
        float b[6];
        object.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        ASSERT_EQ(axis.m_Sections.size(), 20u) << kind;
        for (const CQNLCalcAxis::Section& s : axis.m_Sections) {
            // b[4] and b[5] are the lowest and highest z. On an object from 0 to 10 the sections
            // must lie between 5 and 8.8, give or take 0.01.
            EXPECT_GE(s.height, b[4] + 0.5f * (b[5] - b[4]) - 0.01f);
            EXPECT_LE(s.height, b[4] + 0.88f * (b[5] - b[4]) + 0.01f);
        }
        const float cosine = dir[0] * truth.dir[0] + dir[1] * truth.dir[1] + dir[2] * truth.dir[2];
        EXPECT_GT(cosine, std::cos(1.0f * kDeg)) << kind;
        // The fitted point may lie anywhere along the axis, so the part along the true direction
        // is taken off and only the distance square to it is judged.
        float toAxis[3] = {point[0] - truth.origin[0], point[1] - truth.origin[1], point[2] - truth.origin[2]};
        const float along = toAxis[0] * truth.dir[0] + toAxis[1] * truth.dir[1] + toAxis[2] * truth.dir[2];
        for (int k = 0; k < 3; ++k)
            toAxis[k] -= along * truth.dir[k];
        EXPECT_LT(std::sqrt(toAxis[0] * toAxis[0] + toAxis[1] * toAxis[1] + toAxis[2] * toAxis[2]), 0.1f)
            << "the axis point lies on the stump's axis";
    }
}

TEST(StumpAxis, AFlatObjectHasNoSection)
{
    CObjPtCloud cloud;
    // One point gives a bounding box without height, so there is no range to cut sections from.
    CQNLPt p;
    cloud.AddPoint(p);
    cloud.CalcBoundingBox();
    CQNLCalcAxis axis;
    float point[3], dir[3];
    EXPECT_EQ(axis.CalcAxisOfCloud(&cloud, point, dir), -1);
}
