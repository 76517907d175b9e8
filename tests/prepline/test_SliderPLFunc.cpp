// The curve slider: sections across the curve, moves over the surface, self-intersections.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLCorrectionInlay.h"
#include "prepline/CSliderPLFunc.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "tests/prepline/CurveToolFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SectionContours.h"
#include "tests/support/TriMeshFixtures.h"

using namespace fixtures;
using namespace curve_tools;

namespace {
// A closed curve of n points on the circle of radius r around the origin in z = 0 (turned a
// little, so that no section plane meets a vertex of the sheets), with a control point
// (numbered 0, 1, ...) at every step-th point when step > 0.
void ControlCircle(CObjPtCloud& curve, int n, float r, int step)
{
    curve.Clear();
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n + 0.0123;
        curve.AddPoint(Pt(r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a))));
    }
    // Numbers are handed out in curve order: 120 points with step 15 give points 0, 15, ..., 105
    // the states 0 to 7, and the points between them get -1.
    int next = 0;
    for (int i = 0; i < n; ++i)
        curve.m_Points[i].state = step > 0 && i % step == 0 ? next++ : -1;
}

float Radius(const CQNLPt& p)
{
    return std::hypot(p.x, p.y);
}
} // namespace

TEST(SliderPLFunc, SliderPositionsMapOntoTheOffsetRange)
{
    // The expected offsets follow r * (1 - position / 25): position 10 with r = 1 gives 0.6,
    // position 40 with r = 0.5 gives -0.3. Position 25 is the neutral middle.
    struct Case {
        int position;
        float r;
        float offset;
    } cases[] = {{0, 1.0f, 1.0f}, {25, 1.0f, 0.0f}, {50, 1.0f, -1.0f}, {10, 1.0f, 0.6f},
                 {0, 0.5f, 0.5f}, {40, 0.5f, -0.3f}, {50, 0.5f, -0.5f}};
    for (const Case& c : cases)
        EXPECT_NEAR(CSliderPLFunc::SliderOffset(c.position, c.r), c.offset, 1e-6f) << c.position << " " << c.r;
}

TEST(SliderPLFunc, SelfIntersectionsCutTheShorterLoop)
{
    // In the first line segment 2-3 crosses segment 5-6 at (1.5, 0.5); points 3 to 5 are the
    // smaller of the two loops. In the second, segment 0-1 crosses 3-4 at (3, 0); points 4 and 0
    // are fewer than 1 to 3, so the removed stretch runs over the closing segment.
    struct Case {
        std::initializer_list<P3> points;
        const char* line;
        std::set<int> removed;
    } cases[] = {
        {{{-4, 0, 0}, {-2, 0, 0}, {0, 0, 0}, {3, 1, 0}, {2, 2.5f, 0}, {1, 2, 0}, {2, -1, 0}, {5, -3, 0}, {0, -6, 0}, {-4, -3, 0}},
         "self-intersection: point 3 -> 5\n",
         {3, 4, 5}},
        {{{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {3, 2, 0}, {3, -1, 0}}, "self-intersection: point 4 -> 0\n", {4, 0}},
    };
    for (const Case& c : cases) {
        CObjPtCloud line;
        SetPoints(line, c.points);
        // The state carries the original index, so the points left in the output can be told apart
        // after the renumbering.
        for (int i = 0; i < line.GetNumPoints(); ++i)
            line.m_Points[i].state = i;
        CMonitorLogCapture log;
        CObjPtCloud out;
        const int n = line.GetNumPoints();
        // The return value is the number of points kept: 10 - 3 = 7 in the first case, 5 - 2 = 3
        // in the second.
        EXPECT_EQ(CSliderPLFunc().RemoveSelfIntersections(&line, &out), n - static_cast<int>(c.removed.size()));
        EXPECT_TRUE(log.Has(c.line)) << log.Text();
        for (const CQNLPt& p : out.m_Points)
            EXPECT_EQ(c.removed.count(p.state), 0u) << p.state;
    }
    // A line without segments leaves the output alone.
    CObjPtCloud single;
    SetPoints(single, {{1, 1, 1}});
    CObjPtCloud out;
    // A point already in the output shows whether the early return clears it; the result 0 does
    // not mean an emptied output.
    out.AddPoint(Pt(7, 7, 7));
    EXPECT_EQ(CSliderPLFunc().RemoveSelfIntersections(&single, &out), 0);
    EXPECT_EQ(out.GetNumPoints(), 1);
}

TEST(SliderPLFunc, MovesOnASheetKeepControlPointsAndNeverAccumulate)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 40, 40, 0.25f, 0.0f, -5.0f, -5.0f);
    CObjPtCloud source;
    ControlCircle(source, 120, 3.0f, 15);
    CObjPtCloud curve(source);
    CSliderPLFunc slider;
    slider.Init(&sheet, 1.0f);
    slider.SetCurve(&curve, true);
    // The number of sections does not follow the 120 points of the curve, yet a move has to give
    // back all 120.
    ASSERT_EQ(slider.m_Sections.size(), 100u);
    for (const SliderSection& s : slider.m_Sections)
        EXPECT_TRUE(s.m_bMovable);

    // Just under the smallest offset that counts as a move: the points must come back bit for bit,
    // hence the exact comparison. The next call, with 0.001, must already shift something.
    slider.MoveCurve(0.0009f);
    ASSERT_EQ(curve.GetNumPoints(), 120);
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(curve.m_Points[i].x, source.m_Points[i].x);
        EXPECT_EQ(curve.m_Points[i].state, source.m_Points[i].state);
    }
    slider.MoveCurve(0.001f);
    double moved = 0;
    for (int i = 0; i < 120; ++i)
        moved += std::fabs(Radius(curve.m_Points[i]) - 3.0f);
    EXPECT_GT(moved, 0.0);

    float radius[2] = {0, 0};
    // Moving twice by the same offset must give the same radius. If the second pass started from
    // the moved curve, it would end 1.0 away from the source circle instead of 0.5.
    for (int pass = 0; pass < 2; ++pass) {
        slider.MoveCurve(0.5f);
        ASSERT_EQ(curve.GetNumPoints(), 120);
        std::set<int> controls;
        for (const CQNLPt& p : curve.m_Points) {
            EXPECT_NEAR(std::fabs(Radius(p) - 3.0f), 0.5f, 0.01f);
            if (p.state >= 0) {
                // insert() reports false for a number already seen, so a control point that
                // appears twice fails here, and one that got lost fails in the comparison with the
                // full set.
                EXPECT_TRUE(controls.insert(p.state).second);
            }
        }
        EXPECT_EQ(controls, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        radius[pass] = Radius(curve.m_Points[0]);
    }
    EXPECT_FLOAT_EQ(radius[0], radius[1]);

    // The reversed curve moves to the same side for the same offset.
    CObjPtCloud reversed(source);
    reversed.ReverseOrder();
    CSliderPLFunc other;
    other.Init(&sheet, 1.0f);
    other.SetCurve(&reversed, true);
    other.MoveCurve(0.5f);
    ASSERT_EQ(reversed.GetNumPoints(), 120);
    // The radius is the same all around the circle, so point 3 can be compared with point 0 of the
    // other curve.
    EXPECT_NEAR(Radius(reversed.m_Points[3]), radius[0], 0.01f);
    // A negative offset moves to the other side.
    other.MoveCurve(-0.5f);
    // The distance from 3.0 must be mirrored: a first radius of 3.5 asks for 2.5 here, and the
    // reverse. As the curve already stands at +0.5, this also shows that the offset counts from
    // the source.
    EXPECT_NEAR(Radius(reversed.m_Points[3]) - 3.0f, 3.0f - radius[0], 0.01f);
}

TEST(SliderPLFunc, AMoveWithoutControlPointsKeepsTheLine)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 40, 40, 0.25f, 0.0f, -5.0f, -5.0f);
    CObjPtCloud source;
    ControlCircle(source, 90, 3.0f, 0);
    CObjPtCloud output;
    CSliderPLFunc slider;
    // One call sets the model, the source, a separate output and the range; the tests above use
    // Init and SetCurve and move the curve in place.
    slider.SetCurveOnModel(&sheet, &source, &output, 0.5f);
    slider.MoveCurve(-0.1f);
    ASSERT_EQ(output.GetNumPoints(), 90);
    for (const CQNLPt& p : output.m_Points) {
        EXPECT_EQ(p.state, -1);
        EXPECT_NEAR(std::fabs(Radius(p) - 3.0f), 0.1f, 0.01f);
    }
    // The source is untouched by moves into another output.
    EXPECT_FLOAT_EQ(Radius(source.m_Points[0]), 3.0f);
}

TEST(SliderPLFunc, SectionsNeedingTooManyTrianglesAreLeftOut)
{
    CObjTriMesh fine;
    MakeSheet(fine, 160, 160, 0.05f, 0.0f, -4.0f, -4.0f);
    CObjPtCloud curve;
    ControlCircle(curve, 20, 1.0f, 4);
    CSliderPLFunc slider;
    // The range of 3.5 is 70 grid steps of 0.05, against 4 steps for the range 1.0 on the 0.25
    // sheet of the other tests.
    slider.Init(&fine, 3.5f);
    slider.SetCurve(&curve, true);
    for (const SliderSection& s : slider.m_Sections)
        EXPECT_FALSE(s.m_bMovable);
    // Nothing can move: the line comes back empty.
    slider.MoveCurve(0.5f);
    EXPECT_EQ(curve.GetNumPoints(), 0);
}

TEST(SliderPLFunc, MovesOnRealScansStayOnTheSurface)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* file : {"upper_ios_100k.stl", "upper_gap_16k.ply"}) {
        SCOPED_TRACE(file);
        const CObjTriMesh* scan = sections::Scan(file);
        ASSERT_NE(scan, nullptr);
        // The line: a circle of the view plane carried onto the scan by the correction tool.
        CObjPtCloud line;
        CQNLPLCorrectionInlay tool;
        CScanLine scanLine;
        ASSERT_TRUE(DrawScanLine(*scan, tool, line, scanLine));
        CObjTriMesh& mesh = scanLine.mesh;
        const CObjPtCloud& drawn = scanLine.drawn;
        CQNLPtCloudFunc func;
        func.ResampleByCount(&drawn, &line, 300);
        int next = 0;
        for (size_t i = 0; i < line.m_Points.size(); ++i)
            line.m_Points[i].state = i % 30 == 0 ? next++ : -1;
        // The copy has to be taken before the slider gets the line, because the moves write into
        // the line itself.
        const CObjPtCloud source(line);

        CSliderPLFunc slider;
        slider.Init(&mesh, 1.0f);
        slider.SetCurve(&line, true);
        int movable = 0;
        for (const SliderSection& s : slider.m_Sections)
            movable += s.m_bMovable;
        EXPECT_GT(movable, 50);
        // Position 10 with r = 1 is an offset of 0.6.
        slider.MoveCurve(CSliderPLFunc::SliderOffset(10, 1.0f));
        ASSERT_EQ(line.GetNumPoints(), source.GetNumPoints());
        const SurfaceCounts counts = CountOnSurface(mesh, line);
        // Integer arithmetic: for 300 points more than 285 have to lie near the surface.
        EXPECT_GT(counts.near, line.GetNumPoints() * 95 / 100);
        int controls = 0;
        double shift = 0;
        for (int i = 0; i < line.GetNumPoints(); ++i) {
            controls += line.m_Points[i].state >= 0;
            // The distance function gets the address of x and reads the coordinates that follow
            // it, so x, y and z must stay adjacent in the point.
            shift += std::sqrt(mesh.m_pMath->SquaredDistance(&line.m_Points[i].x, &source.m_Points[i].x));
        }
        EXPECT_GT(controls, 5);
        EXPECT_GT(shift / line.GetNumPoints(), 0.1);
        // Offset 0 has to bring back the source exactly, although the line was moved by 0.6 just
        // before.
        slider.MoveCurve(0.0f);
        for (int i = 0; i < line.GetNumPoints(); ++i)
            EXPECT_EQ(line.m_Points[i].x, source.m_Points[i].x);
    }
}
