// Segmentation along a preparation line: the band and flood of the region growing, and the
// sector classification with the undercut regions flagged (also through the undercut mode of
// the stump detection).
#include <cmath>
#include <gtest/gtest.h>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetection.h"
#include "prepline/CQNLPLSegmentation.h"
#include "tests/prepline/StumpFixtures.h"
#include "tests/prepline/tracking/TrackingFixtures.h"
#include "tests/support/TriMeshFixtures.h"

using namespace stump_fixtures;
using tracking_fixtures::Pt;

namespace {

constexpr float kPi = 3.14159265f;

// A flat square cloud in z = 0 of side 2 x half, every spacing millimetres.
void MakeSheetCloud(CObjPtCloud& cloud, float half, float spacing)
{
    const int n = static_cast<int>(std::lround(2.0f * half / spacing));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            cloud.AddPoint(Pt(-half + i * spacing, -half + j * spacing, 0.0f));
    cloud.CalcBoundingBox();
}

// A closed circle of n points at the height, counter-clockwise from +z, point k at the middle
// of sector k; normals along (normalRadial x radial, normalZ).
void MakeCircle(CObjPtCloud& line, int n, float radius, float z, float normalRadial, float normalZ)
{
    for (int k = 0; k < n; ++k) {
        const float a = 2.0f * kPi * (k + 0.5f) / n;
        line.AddPoint(
            Pt(radius * std::cos(a), radius * std::sin(a), z, normalRadial * std::cos(a), normalRadial * std::sin(a), normalZ));
    }
    line.CalcBoundingBox();
}

} // namespace

TEST(LineSegmentation, BandAlongASegmentKeepsItsWidthAndEndPlanes)
{
    MeshTestDocument();
    struct Case {
        float bx;    // segment (0,0,0) - (bx,0,0), tangents along +x, side +y
        CQNLPt p;
        int state;
        const char* what;
    } cases[] = {
        {1.0f, Pt(0.5f, 0.3f, 0), 1, "exactly 0.3 from the line"},
        {1.0f, Pt(0.5f, -0.3f, 0), -1, "0.3 on the other side"},
        {1.0f, Pt(0.5f, 0.3001f, 0), 0, "just outside the band"},
        {1.0f, Pt(0.2f, 0.0f, 0.1f), 1, "on the side plane"},
        {1.0f, Pt(-0.05f, 0.1f, 0), 0, "before the start plane"},
        {1.0f, Pt(1.05f, 0.1f, 0), 0, "beyond the end plane"},
        {2.0f, Pt(0.1f, 0.1f, 0), 0, "near the end of a long segment, beyond 0.6 of its middle"},
        {2.0f, Pt(1.4f, 0.2f, 0), 1, "near the middle of a long segment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjPtCloud cloud;
        cloud.AddPoint(c.p);
        cloud.AddPoint(Pt(5, 5, 5));
        cloud.CalcBoundingBox();
        cloud.UpdateGrid(0.3f);
        const float A[3] = {0, 0, 0}, B[3] = {c.bx, 0, 0}, t[3] = {1, 0, 0}, W[3] = {0, 1, 0};
        CQNLPLSegmentation segmentation;
        segmentation.MarkPointsNearSegment(&cloud, A, B, t, t, W, 0.3f);
        EXPECT_EQ(cloud.m_Points[0].state, c.state);
        EXPECT_EQ(cloud.m_Points[1].state, 0);
    }
    // The flood step is three point distances, never more than 0.2 mm.
    EXPECT_FLOAT_EQ(CQNLPLSegmentation::FloodRadius(0.05f), 0.15f);
    EXPECT_FLOAT_EQ(CQNLPLSegmentation::FloodRadius(0.1f), 0.2f);
}

TEST(LineSegmentation, FloodFillsTheSideOfTheLineAndStopsAtTheBand)
{
    MeshTestDocument();
    CObjPtCloud sheet;
    MakeSheetCloud(sheet, 5.0f, 0.1f);
    // Normals -z on a counter-clockwise circle put the + side of the band inside the circle.
    CObjPtCloud circle;
    MakeCircle(circle, 90, 3.0f, 0.0f, 0.0f, -1.0f);
    CObjPtCloud inside, outside;
    ASSERT_EQ(CQNLPLSegmentation().Segment(&sheet, &circle, &inside, &outside), 0);
    EXPECT_EQ(inside.GetNumPoints() + outside.GetNumPoints(), sheet.GetNumPoints());
    int wrong = 0;
    for (const CQNLPt& p : inside.m_Points)
        wrong += std::hypot(p.x, p.y) > 3.05f;
    for (const CQNLPt& p : outside.m_Points)
        wrong += std::hypot(p.x, p.y) < 2.65f;
    EXPECT_EQ(wrong, 0);
    EXPECT_NEAR(inside.GetNumPoints(), kPi * 9.0f / 0.01f, 150.0f);

    // Outputs are appended to; a line beside the cloud leaves no seed.
    CObjPtCloud far;
    for (CQNLPt p : circle.m_Points) {
        p.x += 20.0f;
        far.AddPoint(p);
    }
    const int before = inside.GetNumPoints();
    EXPECT_EQ(CQNLPLSegmentation().Segment(&sheet, &far, &inside, &outside), -1);
    EXPECT_EQ(inside.GetNumPoints(), before);
    CObjPtCloud two;
    two.m_Points = {circle.m_Points[0], circle.m_Points[1]};
    EXPECT_EQ(CQNLPLSegmentation().Segment(&sheet, &two, &inside, &outside), -1);
}

TEST(LineSegmentation, UndercutRecordsCoverTheirSectorsWithWrap)
{
    EXPECT_TRUE(CQNLPLSegmentation::RegionCoversSector(350, 21, 0, 360));
    EXPECT_TRUE(CQNLPLSegmentation::RegionCoversSector(350, 21, 355, 360));
    EXPECT_FALSE(CQNLPLSegmentation::RegionCoversSector(350, 21, 10, 360));
    EXPECT_FALSE(CQNLPLSegmentation::RegionCoversSector(350, 21, 349, 360));
    EXPECT_TRUE(CQNLPLSegmentation::RegionCoversSector(10, 5, 13, 360));
    EXPECT_FALSE(CQNLPLSegmentation::RegionCoversSector(10, 5, 14, 360));
    // A start of n (the backward trace ran to the last slice) means sector 0.
    EXPECT_TRUE(CQNLPLSegmentation::RegionCoversSector(360, 3, 0, 360));
    EXPECT_TRUE(CQNLPLSegmentation::RegionCoversSector(360, 3, 1, 360));
    EXPECT_FALSE(CQNLPLSegmentation::RegionCoversSector(360, 3, 2, 360));
    EXPECT_TRUE(CQNLPLSegmentation::RegionCoversSector(7, 8, 3, 8)); // a full turn
}

TEST(LineSegmentation, PointsBetweenTopsAndExitsAreFlaggedWithTheirDepth)
{
    MeshTestDocument();
    const int n = 8;
    CObjPtCloud line;
    MakeCircle(line, n, 4.0f, 3.0f, -1.0f, 0.0f); // normals towards the axis
    // One region all the way round: tops on the line, exits 2 mm lower, exit normals downwards.
    auto* tops = new CObjPtCloud;
    auto* exits = new CObjPtCloud;
    MakeCircle(*tops, n, 4.0f, 3.0f, -1.0f, 0.0f);
    MakeCircle(*exits, n, 4.0f, 1.0f, -0.01f, -1.0f);
    tops->m_nScanId = 0;
    const std::vector<CObjPtCloud*> regions = {tops, exits};

    // Points at the end of sector 1, between line points 1 and 2.
    const float a = 2.0f * kPi * 1.95f / n, c = std::cos(a), s = std::sin(a);
    CObjPtCloud cloud;
    cloud.AddPoint(Pt(3.5f * c, 3.5f * s, 2.0f)); // in the undercut, inside the borders' chord
    cloud.AddPoint(Pt(3.8f * c, 3.8f * s, 4.0f)); // above the tops: the cap side
    cloud.AddPoint(Pt(4.3f * c, 4.3f * s, 2.0f)); // outside the exits
    cloud.AddPoint(Pt(0.0f, 0.0f, 5.0f));         // on the axis: sector 0, above the line
    std::vector<unsigned char> flags(cloud.m_Points.size(), 0);
    std::vector<float> depths(cloud.m_Points.size(), 0.0f);
    CQNLPLSegmentation segmentation;
    ASSERT_EQ(segmentation.ClassifyCloudWithUndercuts(&cloud, &line, regions, flags, depths), 0);
    EXPECT_EQ(segmentation.m_nSectors, n);
    EXPECT_EQ(flags, (std::vector<unsigned char>{2, 1, 0, 1}));
    // The depth is the distance from the plane through the two borders' chord of sector 1.
    const float mid = 2.0f * kPi * 2.0f / n;
    const float chord = 4.0f * std::cos(kPi / n);
    const float expected = chord - 3.5f * std::cos(a - mid);
    EXPECT_NEAR(depths[0], std::fabs(expected), 1e-3f);
    EXPECT_EQ(depths[1], 0.0f);

    // Without records only the sides are set; the same on a mesh's vertices.
    CObjTriMesh mesh;
    mesh.m_Points = cloud.m_Points;
    std::fill(flags.begin(), flags.end(), 0);
    ASSERT_EQ(segmentation.ClassifyMeshWithUndercuts(&mesh, &line, {}, flags, depths), 0);
    EXPECT_EQ(flags, (std::vector<unsigned char>{0, 1, 0, 1}));
    // Marks of the wrong size or an odd record list are refused.
    std::vector<unsigned char> shortFlags(2, 0);
    EXPECT_EQ(segmentation.ClassifyMeshWithUndercuts(&mesh, &line, {}, shortFlags, depths), -1);
    EXPECT_EQ(segmentation.ClassifyCloudWithUndercuts(&cloud, &line, {tops}, flags, depths), -1);
    delete tops;
    delete exits;
}

TEST(LineSegmentation, UndercutModeFlagsTheRootBelowTheShoulder)
{
    MeshTestDocument();
    CObjTriMesh stump;
    MakeStumpMesh(stump, 120, 0.1f);
    CObjPtCloud cloud;
    MakeStumpCloud(cloud, 0.01f);
    for (const bool onMesh : {true, false}) {
        SCOPED_TRACE(onMesh ? "mesh" : "cloud");
        CQNLPLDetection detection;
        int opened = 0;
        detection.m_OpenUndercutViewer = [&](CQNLObject* model, CQNLObject* local, const CObjPtCloud& line,
                                             const std::vector<unsigned char>& flags,
                                             const std::vector<float>& depths) {
            ++opened;
            EXPECT_EQ(model, onMesh ? static_cast<CQNLObject*>(&stump) : &cloud);
            const std::vector<CQNLPt>& points = onMesh ? dynamic_cast<CObjTriMesh*>(local)->m_Points
                                                       : dynamic_cast<CObjPtCloud*>(local)->m_Points;
            ASSERT_EQ(flags.size(), points.size());
            ASSERT_EQ(depths.size(), points.size());
            float lineZ = 0.0f;
            for (const CQNLPt& p : line.m_Points)
                lineZ += p.z / line.GetNumPoints();
            int wrong = 0, undercut = 0;
            float deepest = 0.0f;
            for (size_t i = 0; i < points.size(); ++i) {
                const float z = points[i].z - lineZ;
                if (z > 0.3f)
                    wrong += flags[i] != 1; // cap side, no undercut
                else if (z < -0.3f && z > -kShoulderHeight + 0.3f)
                    wrong += flags[i] != 2; // the narrowing root under the shoulder
                undercut += (flags[i] & 2) != 0;
                deepest = std::max(deepest, depths[i]);
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(undercut, 0);
            // The root narrows by 0.2 mm from the shoulder to the bottom.
            EXPECT_GT(deepest, 0.12f);
            EXPECT_LT(deepest, 0.25f);
        };
        CObjPtCloud line;
        if (onMesh) {
            CObjTriMesh cap, jaw;
            EXPECT_EQ(detection.DetectAndSplitMesh(&stump, 40, &line, &cap, &jaw, 2), -1);
        } else {
            CObjPtCloud cap, jaw;
            EXPECT_EQ(detection.DetectAndSplitCloud(&cloud, 40, 2.0f * cloud.GetAvgPointDistance(), &line, &cap,
                                                    &jaw, 2),
                      -1);
        }
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(line.GetNumPoints(), 0) << "the viewer mode hands back no line";
    }
}
