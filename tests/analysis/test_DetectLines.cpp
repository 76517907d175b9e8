// Line detection: rows of points found, grouped by direction within 10 degrees and aligned to
// one direction and extent; too few or too many lines fail; a real scan runs through.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/detection/CQNLDetectLine.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr float kSpacing = 0.5f;

// A row of count points 0.5 apart from the start along the direction (degrees in the xy plane).
void Row(CObjPtCloud& cloud, float x, float y, float degrees, int count)
{
    const float a = degrees * 3.1415927f / 180.0f;
    for (int i = 0; i < count; ++i) {
        CQNLPt p;
        p.x = x + i * kSpacing * std::cos(a);
        p.y = y + i * kSpacing * std::sin(a);
        p.z = 0.01f * std::sin(1.3f * i); // a little noise across
        cloud.AddPoint(p);
    }
    cloud.CalcBoundingBox();
}

struct Found {
    int code;
    std::vector<float> lines;
    std::vector<CObjPtCloud*> clouds;
    ~Found()
    {
        for (CObjPtCloud* c : clouds)
            delete c;
    }
};

void Detect(CObjPtCloud& cloud, Found& out)
{
    out.code = CQNLDetectLine().DetectParallelLines(&cloud, 3 * kSpacing, 3 * kSpacing, 10, 0.3f * kSpacing, out.lines,
                                                    out.clouds);
}

float AngleOf(const float* s)
{
    return std::atan2(s[4] - s[1], s[3] - s[0]) * 180.0f / 3.1415927f;
}

} // namespace

TEST(DetectLines, LargestParallelGroupIsKeptAndAligned)
{
    // Three rows along x of different lengths and starts, one row within 8 degrees of them and
    // one at 40 degrees far away.
    CObjPtCloud cloud;
    Row(cloud, 0, 0, 0, 40);
    Row(cloud, 3, 6, 0, 30);
    Row(cloud, -2, 12, 0, 50);
    Row(cloud, 0, 18, 8, 40);
    Row(cloud, 60, -30, 40, 40);
    CMonitorLogCapture log;
    Found f;
    Detect(cloud, f);
    ASSERT_EQ(f.code, 0);
    ASSERT_EQ(f.clouds.size(), 4u);
    ASSERT_EQ(f.lines.size(), 24u);
    EXPECT_TRUE(log.Has("Num min points = 10\n"));
    EXPECT_TRUE(log.Has("Deleted line cloud "));
    // One common direction and extent: starts in one plane across it, ends in another.
    float g[3] = {f.lines[3] - f.lines[0], f.lines[4] - f.lines[1], f.lines[5] - f.lines[2]};
    const float length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    for (float& v : g)
        v /= length;
    const float s0 = g[0] * f.lines[0] + g[1] * f.lines[1] + g[2] * f.lines[2];
    for (std::size_t m = 0; m < 4; ++m) {
        const float* s = &f.lines[6 * m];
        EXPECT_NEAR(g[0] * s[0] + g[1] * s[1] + g[2] * s[2], s0, 1e-3f);
        EXPECT_NEAR(std::hypot(std::hypot(s[3] - s[0], s[4] - s[1]), s[5] - s[2]), length, 1e-3f);
        EXPECT_LT(std::fabs(AngleOf(s) - AngleOf(f.lines.data())), 1e-2f);
        EXPECT_GE(f.clouds[m]->GetNumPoints(), 28);
    }
    // The common extent covers the longest row (24.5 mm, seen along a direction 2 degrees off,
    // the mean of three rows at 0 and one at 8 degrees).
    EXPECT_GT(length, 24.4f);
    EXPECT_NEAR(std::fabs(AngleOf(f.lines.data())), 2.0f, 0.1f);
}

TEST(DetectLines, TooFewTooManyOrNoParallelLinesFail)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> rows; // x, y, degrees, count
    };
    std::vector<std::vector<float>> many;
    for (int i = 0; i < 101; ++i)
        many.push_back({static_cast<float>(10 * (i % 11)), static_cast<float>(10 * (i / 11)), 0, 12});
    const std::vector<Case> cases = {
        {"one line", {{0, 0, 0, 40}}},
        {"two lines 12 degrees apart", {{0, 0, 0, 40}, {0, 10, 12, 40}}},
        {"101 lines", many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjPtCloud cloud;
        for (const auto& r : c.rows)
            Row(cloud, r[0], r[1], r[2], static_cast<int>(r[3]));
        Found f;
        Detect(cloud, f);
        EXPECT_EQ(f.code, -1);
        EXPECT_TRUE(f.lines.empty());
        EXPECT_TRUE(f.clouds.empty());
    }
    // Ten degrees apart still group.
    CObjPtCloud two;
    Row(two, 0, 0, 0, 40);
    Row(two, 0, 10, 9.5f, 40);
    Found f;
    Detect(two, f);
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(f.clouds.size(), 2u);
}

TEST(DetectLines, RealScanGivesLinesOrAClearFailure)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), &mesh), 0);
    CObjPtCloud cloud;
    CQNLEditFunc().CopyMeshVerticesToPtCloud(&mesh, &cloud);
    const float a = cloud.GetAvgPointDistance();
    std::vector<float> lines;
    std::vector<CObjPtCloud*> clouds;
    const int code = CQNLDetectLine().DetectParallelLines(&cloud, 3 * a, 3 * a, 10, 0.3f * a, lines, clouds);
    // A surface scan holds no rows of points: either no group at all, or a group of parallel
    // lines of equal length, each with its region cloud.
    if (code != 0) {
        EXPECT_TRUE(lines.empty());
        EXPECT_TRUE(clouds.empty());
        return;
    }
    ASSERT_GE(clouds.size(), 2u);
    ASSERT_EQ(lines.size(), 6 * clouds.size());
    for (std::size_t m = 0; m < clouds.size(); ++m) {
        EXPECT_GE(clouds[m]->GetNumPoints(), 10);
        delete clouds[m];
    }
}
