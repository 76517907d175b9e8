// The curve correction tool: initialisation, picking, stroke preview, projection and merging.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLCorrectionInlay.h"
#include "tests/prepline/CurveToolFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SectionContours.h"
#include "tests/support/TriMeshFixtures.h"

using namespace fixtures;
using namespace curve_tools;

namespace {
// The view direction of these tests. Rays start at z = 8 and run down onto sheets and clouds lying
// in z = 0, so a surface facing the viewer has its normal along +z.
const float kDown[3] = {0, 0, -1};

CQNLPt Marked(float x, float y, float z, int state)
{
    CQNLPt p = Pt(x, y, z);
    p.state = state;
    return p;
}

// A closed curve of n points on the circle of radius r in z = 0, every point an ordinary one
// and its colour its index.
void Curve(CObjPtCloud& curve, int n, float r)
{
    Circle(curve, n, r);
    // Merging reorders and drops points. With the old index kept as the colour, a test can read
    // off which old points survived and in what order.
    for (int i = 0; i < n; ++i) {
        curve.m_Points[i].state = -1;
        curve.m_Points[i].colour = i;
    }
}

// A regular grid of points in z = 0 over [-h, h]^2 with the spacing.
void PlanarCloud(CObjPtCloud& cloud, float h, float spacing)
{
    cloud.Clear();
    // The 1e-4 in both loop limits keeps the last row and column when the summed-up steps land
    // slightly above h. With h = 2 and spacing 0.25 that gives 17 x 17 points.
    for (float y = -h; y <= h + 1e-4f; y += spacing)
        for (float x = -h; x <= h + 1e-4f; x += spacing)
            cloud.AddPoint(Pt(x, y, 0));
    cloud.CalcBoundingBox();
}
} // namespace

TEST(PLCorrectionInlay, StumpSpacingFollowsTheCurve)
{
    // The spacing is the curve's length divided by its number of points, with 0.1 when there are
    // fewer than two. Two points count their one segment once: 3 / 2 = 1.5. From three points on
    // the closing segment counts too: (3 + 4 + 5) / 3 = 4.
    struct Case {
        std::vector<P3> points;
        float spacing;
    } cases[] = {{{}, 0.1f}, {{{1, 1, 1}}, 0.1f}, {{{0, 0, 0}, {3, 0, 0}}, 1.5f}, {{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, 4.0f}};
    for (const Case& c : cases) {
        CObjPtCloud curve;
        SetPoints(curve, std::initializer_list<P3>{});
        for (const P3& p : c.points)
            curve.AddPoint(Pt(p.x, p.y, p.z));
        CQNLPLCorrectionInlay tool;
        tool.InitStump(&curve, nullptr);
        EXPECT_FLOAT_EQ(tool.m_fSpacing, c.spacing) << c.points.size();
        // The squared pick radius is 0.15 * 0.15 in every case, so it does not depend on the
        // spacing.
        EXPECT_FLOAT_EQ(tool.m_fPickRadius2, 0.0225f);
        // The tool keeps a pointer to the caller's curve and edits that object in place, so the
        // curve has to outlive its use by the tool.
        EXPECT_EQ(tool.m_pCurve, &curve);
    }
}

TEST(PLCorrectionInlay, InlayRadiiFromThePointDensity)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 8, 8, 0.5f);
    CObjPtCloud curve;
    CQNLPLCorrectionInlay onMesh;
    // The curve is still empty, so there is no length to derive a spacing from and the point
    // density steps in: an average distance of 0.5 gives a spacing of 1.5. The mesh's vertices are
    // copied into the tool's own cloud, and m_pModelMesh stays null.
    onMesh.InitInlay(&sheet, &curve);
    EXPECT_EQ(onMesh.m_pModelCloud, &onMesh.m_VertexCloud);
    EXPECT_EQ(onMesh.m_VertexCloud.GetNumPoints(), sheet.GetNumPoints());
    const float a = onMesh.m_VertexCloud.GetAvgPointDistance();
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(onMesh.m_fSpacing, 3 * a);
    EXPECT_FLOAT_EQ(onMesh.m_fPickRadius, 3.5f * a);
    // This value is built from 3 a, while m_fPickRadius uses 3.5 a. For a = 0.5 they are 2.25 and
    // 1.75, so neither can be computed from the other by squaring.
    EXPECT_FLOAT_EQ(onMesh.m_fPickRadius2, (3 * a) * (3 * a));
    EXPECT_EQ(onMesh.m_pModelMesh, nullptr);

    CObjPtCloud cloud;
    PlanarCloud(cloud, 2.0f, 0.25f);
    Curve(curve, 10, 1.0f);
    CQNLPLCorrectionInlay onCloud;
    // A cloud is used directly instead of being copied, and InitInlay leaves a grid on the
    // caller's object. As the curve now has points, the spacing comes from its length rather than
    // from the density.
    onCloud.InitInlay(&cloud, &curve);
    EXPECT_EQ(onCloud.m_pModelCloud, &cloud);
    CQNLPtCloudFunc func;
    EXPECT_FLOAT_EQ(onCloud.m_fSpacing, func.PolylineLength(&curve, 1) / 10);
    EXPECT_NE(cloud.GetGrid(), nullptr);
}

TEST(PLCorrectionInlay, CurvePointsHiddenBehindTheSurface)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 8, 8, 1.0f);
    // The surface may lie up to 0.5 in front of the curve, limit included, before it hides it:
    // -0.5 is still picked, -0.5001 is not. At x = 12 the ray passes beside the sheet, so nothing
    // hides the curve even at depth -2.
    struct Case {
        float x;
        float depth;
        bool visible;
    } cases[] = {{4.25f, -0.5f, true}, {4.25f, -0.5001f, false}, {4.25f, -2.0f, false}, {12.0f, -2.0f, true}};
    for (const Case& c : cases) {
        CObjPtCloud curve;
        SetPoints(curve, {{c.x - 1, 4.25f, c.depth}, {c.x + 1, 4.25f, c.depth}});
        CQNLPLCorrectionInlay tool;
        tool.InitStump(&curve, &sheet);
        const float origin[3] = {c.x, 4.25f, 8.0f};
        // Starts at a value that is neither result, so the check below shows that a failed pick
        // writes -1 instead of leaving the index alone.
        int index = 7;
        float point[3];
        EXPECT_EQ(tool.PickVisibleCurvePoint(origin, kDown, 0.01f, index, point), c.visible) << c.depth << " " << c.x;
        EXPECT_EQ(index, c.visible ? 0 : -1);
        if (c.visible) {
            // The returned point lies at the height of the ray's origin, not at the curve's depth.
            EXPECT_FLOAT_EQ(point[2], 8.0f);
        }
        // The plain pick does not look at the surface.
        EXPECT_TRUE(tool.PickCurvePoint(origin, kDown, 0.01f, index, point));
        EXPECT_EQ(tool.m_PickDir[2], -1.0f);
    }
    // Picking the model and a single point.
    CObjPtCloud curve;
    CQNLPLCorrectionInlay tool;
    tool.InitStump(&curve, &sheet);
    const float origin[3] = {2.5f, 3.5f, 8.0f};
    float hit[3];
    ASSERT_TRUE(tool.PickModel(origin, kDown, hit));
    EXPECT_NEAR(hit[2], 0.0f, 1e-5f);
    const float outside[3] = {20, 20, 8};
    EXPECT_FALSE(tool.PickModel(outside, kDown, hit));
    // The limit passed to the pick is a squared distance. P lies 0.05 beside the ray, which is
    // 0.0025 squared: inside 0.01, outside 0.001.
    const float P[3] = {2.55f, 3.5f, 1.0f};
    EXPECT_TRUE(tool.PickPoint(origin, kDown, 0.01f, hit, P));
    EXPECT_FLOAT_EQ(hit[2], 8.0f);
    EXPECT_FALSE(tool.PickPoint(origin, kDown, 0.001f, hit, P));
}

TEST(PLCorrectionInlay, StrokePreviewAndDirection)
{
    CObjPtCloud curve;
    Curve(curve, 16, 5.0f);
    CQNLPLCorrectionInlay tool;
    tool.InitStump(&curve, nullptr);
    // Set before any stroke point is added, as in every test here that previews or projects a
    // stroke.
    tool.SetViewDirection(kDown);
    const CQNLPt& p0 = curve.m_Points[0];
    const CQNLPt& p1 = curve.m_Points[1];

    // The first segment runs with the curve's segment 0: +1, kept when the stroke turns back.
    CObjPtCloud stroke;
    stroke.AddPoint(Pt(p0.x, p0.y, 0));
    CObjPtCloud preview;
    // Half way along segment 0, then moved 0.3 in x, so the stroke leaves the curve but still
    // advances in the curve's direction.
    const float along[3] = {p0.x + 0.5f * (p1.x - p0.x) + 0.3f, p0.y + 0.5f * (p1.y - p0.y), 0};
    tool.AddCorrectionPoint(&stroke, along, 0, -1, &preview);
    EXPECT_EQ(tool.m_nDirection, 1);
    ASSERT_GE(preview.GetNumPoints(), 2);
    EXPECT_NEAR(preview.m_Points.back().x, along[0], 1e-4f);
    stroke.AddPoint(Pt(along[0], along[1], 0));
    const float back[3] = {p0.x + 0.5f, p0.y - 1.5f, 0};
    tool.AddCorrectionPoint(&stroke, back, 0, -1, &preview);
    EXPECT_EQ(tool.m_nDirection, 1);

    // A stroke starting against the curve.
    CObjPtCloud against;
    against.AddPoint(Pt(p1.x, p1.y, 0));
    const float towards0[3] = {p0.x + 0.3f, p0.y - 0.2f, 0};
    // The direction is decided anew while the stroke has a single point, so the +1 left by the
    // previous stroke is replaced. Once a second point is there, as in the call with "back", it
    // stays fixed.
    tool.AddCorrectionPoint(&against, towards0, 0, -1, &preview);
    EXPECT_EQ(tool.m_nDirection, -1);

    // A position within the spacing rule's threshold of the last stroke point is not taken.
    CObjPtCloud two;
    two.AddPoint(Pt(6, 0, 0));
    two.AddPoint(Pt(6.5f, 0.5f, 0));
    const float near[3] = {6.5001f, 0.5f, 0};
    tool.AddFreehandPoint(&two, near, nullptr, false, &preview);
    EXPECT_FLOAT_EQ(preview.m_Points.back().x, 6.5f);
    const float far[3] = {7.5f, 1.0f, 0};
    tool.AddFreehandPoint(&two, far, nullptr, false, &preview);
    EXPECT_FLOAT_EQ(preview.m_Points.back().x, 7.5f);
    // The new position goes into the preview alone. The stroke is left as it was, and the caller
    // adds the point when it is accepted.
    EXPECT_EQ(two.GetNumPoints(), 2);
    // The preview is resampled at the spacing.
    EXPECT_GT(preview.GetNumPoints(), 2);
}

TEST(PLCorrectionInlay, TangentsFallBackCyclically)
{
    CObjPtCloud curve;
    Curve(curve, 8, 2.0f);
    CQNLPLCorrectionInlay tool;
    tool.InitStump(&curve, nullptr);
    tool.SetViewDirection(kDown);
    const CQNLPt& p0 = curve.m_Points[0];
    const CQNLPt& p1 = curve.m_Points[1];
    const CQNLPt& p7 = curve.m_Points[7];
    float t[3];
    // The position coincides with curve point 0, so their difference has no direction. The search
    // steps back past index 0 to point 7, and the tangent runs from there to the position.
    tool.TangentFromPoint(&p0.x, 0, t);
    const float l7 = std::hypot(p0.x - p7.x, p0.y - p7.y);
    EXPECT_NEAR(t[0], (p0.x - p7.x) / l7, 1e-5f);
    EXPECT_NEAR(t[1], (p0.y - p7.y) / l7, 1e-5f);
    // The point after 7 is 0, which again coincides with the position, so the search goes on to
    // point 1. The result points from the curve point to the position, here against the curve's
    // order.
    tool.TangentFromNextPoint(&p0.x, 7, t);
    const float l1 = std::hypot(p0.x - p1.x, p0.y - p1.y);
    EXPECT_NEAR(t[0], (p0.x - p1.x) / l1, 1e-5f);
    EXPECT_NEAR(t[1], (p0.y - p1.y) / l1, 1e-5f);
    // End and start tangents need 0.01 of length.
    CObjPtCloud still;
    SetPoints(still, {{0, 0, 0}, {0.001f, 0, 0}, {0.002f, 0, 0}, {0.003f, 0, 0}});
    // The four points span 0.003 in total, too short for a direction, and the call reports -1
    // instead of returning a tangent made of noise.
    EXPECT_EQ(tool.CurveEndTangent(&still, &p0.x, t), -1);
    EXPECT_EQ(tool.CurveStartTangent(&curve, &p0.x, t), 0);
}

TEST(PLCorrectionInlay, NearestCurvePoint)
{
    CObjPtCloud curve;
    SetPoints(curve, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    CQNLPLCorrectionInlay tool;
    tool.InitStump(&curve, nullptr);
    int index;
    float foot[3];
    const float onPoint[3] = {4, 0, 0};
    // A limit of 0 still accepts a point lying exactly on the curve. The corner belongs to
    // segments 0 and 1, and the index reported is that of the corner itself.
    EXPECT_TRUE(tool.FindNearestCurvePoint(onPoint, 0.0f, index, foot));
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(foot[0], 4.0f);
    const float beside[3] = {3, 0.1f, 0};
    // The index names the start of the nearest segment, not the nearest point: point 1 is closer,
    // yet the foot (3, 0, 0) lies on segment 0. The limit is squared here too: 0.1 away is 0.01,
    // inside 0.02 and outside 0.005.
    EXPECT_TRUE(tool.FindNearestCurvePoint(beside, 0.02f, index, foot));
    EXPECT_EQ(index, 0);
    EXPECT_FLOAT_EQ(foot[0], 3.0f);
    EXPECT_FALSE(tool.FindNearestCurvePoint(beside, 0.005f, index, foot));
}

TEST(PLCorrectionInlay, MergeIntoTheNearerArcRenumbersControlPoints)
{
    CObjPtCloud curve;
    Curve(curve, 8, 5.0f);
    curve.m_Points[1].state = 0;
    curve.m_Points[5].state = 1;
    CQNLPLCorrectionInlay tool;
    tool.InitStump(&curve, nullptr);
    const CQNLPt p1 = curve.m_Points[1];
    const CQNLPt p4 = curve.m_Points[4];
    CObjPtCloud stroke;
    stroke.AddPoint(Marked(p1.x, p1.y, 0, -1));
    stroke.AddPoint(Marked(curve.m_Points[2].x * 1.05f, curve.m_Points[2].y * 1.05f, 0, -1));
    stroke.AddPoint(Marked(curve.m_Points[3].x * 1.05f, curve.m_Points[3].y * 1.05f, 0, -1));
    stroke.AddPoint(Marked(p4.x, p4.y, 0, -1));
    stroke.AddPoint(Marked(p4.x + 0.001f, p4.y, 0, 3)); // a control point on top of its predecessor
    CMonitorLogCapture log;
    // The contacts split the curve into 2, 3, 4 (InCld) and 5, 6, 7, 0, 1 (OutCld). The stroke
    // runs close to the first arc, so it replaces that one, and the other arc is appended behind
    // the stroke.
    tool.MergeStrokeIntoCurve(&stroke, 1, 4);
    EXPECT_TRUE(log.Has("InCld: 3, OutCld: 5, Cld: 5\n")) << log.Text();
    EXPECT_TRUE(log.Has("1st: 1, last: 4, direction: 1\n")) << log.Text();
    EXPECT_TRUE(log.Has("DistIn: ")) << log.Text();
    EXPECT_TRUE(log.Has("Belongs to InCloud\n")) << log.Text();
    // Stroke (its duplicate dropped), then old 5, 6, 7, 0; old 1 was a closing duplicate.
    ASSERT_EQ(curve.GetNumPoints(), 8);
    const int colours[8] = {0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 5, 6, 7, 0};
    // A dropped duplicate hands its control mark to the point that stays: old 1 to index 0, the
    // stroke's last point to index 3. The marks are then numbered along the new curve, so old 5
    // changes from 1 to 2.
    const int states[8] = {0, -1, -1, 1, 2, -1, -1, -1};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(curve.m_Points[i].colour, colours[i]) << i;
        EXPECT_EQ(curve.m_Points[i].state, states[i]) << i;
    }
}

TEST(PLCorrectionInlay, MergeTiesGoToTheOuterArcAndSingleContactsKeepTheCurve)
{
    CObjPtCloud square;
    SetPoints(square, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    for (CQNLPt& p : square.m_Points)
        p.state = -1;
    CQNLPLCorrectionInlay tool;
    tool.InitStump(&square, nullptr);
    CObjPtCloud stroke;
    stroke.AddPoint(Marked(-0.5f, 0, 0, -1));
    stroke.AddPoint(Marked(0.5f, 0, 0, -1));
    {
        CMonitorLogCapture log;
        // The stroke lies midway between points 1, 2 and points 3, 0. The tie replaces 3, 0, and
        // the stroke is reversed so that it leads from old 2 back towards old 1.
        tool.MergeStrokeIntoCurve(&stroke, 0, 2);
        EXPECT_TRUE(log.Has("Belongs to OutCloud\n")) << log.Text();
    }
    ASSERT_EQ(square.GetNumPoints(), 4);
    EXPECT_FLOAT_EQ(square.m_Points[0].x, 0.5f);
    EXPECT_FLOAT_EQ(square.m_Points[1].x, -0.5f);
    EXPECT_FLOAT_EQ(square.m_Points[2].x, 1.0f);
    EXPECT_FLOAT_EQ(square.m_Points[3].y, 1.0f);

    CObjPtCloud curve;
    Curve(curve, 6, 3.0f);
    tool.InitStump(&curve, nullptr);
    // With both contacts at point 2 there is no arc to replace. The stroke is inserted behind
    // point 2 and all six old points stay, starting from 3.
    tool.MergeStrokeIntoCurve(&stroke, 2, 2);
    ASSERT_EQ(curve.GetNumPoints(), 8);
    const int colours[6] = {3, 4, 5, 0, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(curve.m_Points[2 + i].colour, colours[i]);
    // A stroke of one point changes nothing.
    CObjPtCloud one;
    one.AddPoint(Marked(9, 9, 0, -1));
    tool.MergeStrokeIntoCurve(&one, 0, 3);
    EXPECT_EQ(curve.GetNumPoints(), 8);
}

TEST(PLCorrectionInlay, InlayMergeReplacesTheShorterSide)
{
    CObjPtCloud cloud;
    PlanarCloud(cloud, 8.0f, 0.5f);
    // Contacts 2 and 6 enclose 3 to 6, four points against six, so the enclosed side goes. With 2
    // and 8 the enclosed side has six, so 9, 0, 1, 2 go instead and the stroke is reversed to keep
    // the curve's order.
    struct Case {
        int last;
        std::vector<int> oldKept;
        bool reversed;
    } cases[] = {{6, {7, 8, 9, 0, 1, 2}, false}, {8, {3, 4, 5, 6, 7, 8}, true}};
    for (const Case& c : cases) {
        CObjPtCloud curve;
        Curve(curve, 10, 5.0f);
        CQNLPLCorrectionInlay tool;
        tool.InitInlay(&cloud, &curve);
        tool.SetViewDirection(kDown);
        CObjPtCloud stroke;
        SetPoints(stroke, {{0, 0, 8}, {1, 0, 8}, {2, 0, 8}});
        CMonitorLogCapture log;
        tool.MergeStrokeInlay(&stroke, 2, c.last);
        EXPECT_TRUE(log.Has("1st: 2, last: " + std::to_string(c.last) + ", direction: 1\n")) << log.Text();
        // Six old points survive in both cases. The rest is the projected stroke, whose number of
        // points depends on the resampling and is therefore only bounded from below.
        const int strokePoints = curve.GetNumPoints() - 6;
        ASSERT_GE(strokePoints, 3) << c.last;
        for (size_t k = 0; k < c.oldKept.size(); ++k)
            EXPECT_EQ(curve.m_Points[strokePoints + k].colour, c.oldKept[k]) << c.last;
        EXPECT_NEAR(curve.m_Points[0].x, c.reversed ? 2.0f : 0.0f, 1e-4f);
        EXPECT_NEAR(curve.m_Points[0].z, 0.0f, 1e-4f);
        // Normals from the cloud point away from the viewer.
        EXPECT_GT(curve.m_Points[0].nz * -1.0f, 0.99f);
    }
    // A stroke that misses the cloud leaves the curve as it was.
    CObjPtCloud curve;
    Curve(curve, 10, 5.0f);
    CQNLPLCorrectionInlay tool;
    tool.InitInlay(&cloud, &curve);
    tool.SetViewDirection(kDown);
    CObjPtCloud away;
    SetPoints(away, {{100, 0, 8}, {101, 0, 8}});
    // Nothing of the stroke lands on the cloud, which ends at x = 8. The merge must then stop
    // before it removes an arc, or the curve would be left with a hole.
    tool.MergeStrokeInlay(&away, 2, 6);
    ASSERT_EQ(curve.GetNumPoints(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(curve.m_Points[i].colour, i);
}

TEST(PLCorrectionInlay, OpenCurvePartsAndResampling)
{
    CObjPtCloud curve;
    for (int i = 0; i < 6; ++i)
        curve.AddPoint(Marked(static_cast<float>(i), 0, 0, i));
    CQNLPLCorrectionInlay tool;
    tool.InitStump(&curve, nullptr);
    CObjPtCloud stroke;
    stroke.AddPoint(Marked(1, 1, 0, 10));
    stroke.AddPoint(Marked(4, 1, 0, 11));
    // Points 1 to 4 are replaced, both ends included. Because the first index is the larger one
    // the stroke is reversed, whatever its coordinates, and 11 comes before 10. The states are
    // carried over without renumbering.
    tool.ReplaceCurvePart(&stroke, 4, 1);
    ASSERT_EQ(curve.GetNumPoints(), 4);
    const int states[4] = {0, 11, 10, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(curve.m_Points[i].state, states[i]);
    // A stroke that missed the model keeps the line.
    CObjPtCloud empty;
    tool.ReplaceCurvePart(&empty, 0, 2);
    EXPECT_EQ(curve.GetNumPoints(), 4);

    CObjPtCloud ring;
    Curve(ring, 12, 2.0f);
    tool.InitStump(&ring, nullptr);
    // Set after InitStump, which overwrites the spacing with one derived from the curve.
    tool.m_fSpacing = 0.25f;
    CQNLPtCloudFunc func;
    const float length = func.PolylineLength(&ring, 1);
    tool.ResampleCurve(&ring);
    // The number of steps is rounded up: a length of 12.4 would give 49.6 and so 50 points.
    EXPECT_EQ(ring.GetNumPoints(), static_cast<int>(std::ceil(length / 0.25f)));
}

TEST(PLCorrectionInlay, BackFacesAndMissesDropStrokePoints)
{
    CObjTriMesh front;
    MakeSheet(front, 5, 4, 1.0f);
    CObjTriMesh back;
    MakeSheet(back, 5, 4, 1.0f, 0.0f, 5.0f);
    // Swapping two corners reverses the winding, so after CalcNormals this sheet faces away from
    // the viewer. It covers the stroke points at x = 6.5 and 7.5, while 12.5 lies beyond both
    // sheets.
    for (CQNLMeshTri& t : back.m_Triangles)
        std::swap(t.v[1], t.v[2]);
    back.CalcNormals();
    front.Append(&back);
    front.CalcNormals();
    CObjPtCloud curve;
    CQNLPLCorrectionInlay tool;
    tool.InitStump(&curve, &front);
    tool.SetViewDirection(kDown);
    CObjPtCloud stroke;
    SetPoints(stroke, {{1.5f, 2.5f, 8}, {2.5f, 2.5f, 8}, {3.5f, 2.5f, 8}, {4.5f, 2.5f, 8},
                       {6.5f, 2.5f, 8}, {7.5f, 2.5f, 8}, {12.5f, 2.5f, 8}});
    CObjPtCloud raw;
    // A negative spacing switches the resampling off, so the result shows exactly which stroke
    // points were kept: the four on the sheet facing the viewer.
    tool.m_fSpacing = -1.0f;
    tool.ProjectStrokeOntoModel(&stroke, &raw);
    ASSERT_EQ(raw.GetNumPoints(), 4);
    for (const CQNLPt& p : raw.m_Points) {
        EXPECT_LT(p.x, 5.0f);
        EXPECT_NEAR(p.z, 0.0f, 1e-5f);
        EXPECT_NEAR(p.nz, 1.0f, 1e-5f);
    }
    tool.m_fSpacing = 0.25f;
    CObjPtCloud dense;
    tool.ProjectStrokeOntoModel(&stroke, &dense);
    // The kept part runs from x = 1.5 to 4.5. A length of 3 at 0.25 makes 12 steps, hence 13
    // points with both ends.
    EXPECT_EQ(dense.GetNumPoints(), 13);
    CObjPtCloud appended;
    appended.AddPoint(Pt(0, 0, 0));
    tool.AppendProjectedStroke(&stroke, &appended);
    EXPECT_EQ(appended.GetNumPoints(), 14);
}

TEST(PLCorrectionInlay, StrokesOnRealScansStayOnTheSurface)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* file : {"upper_ios_100k.stl", "upper_gap_16k.ply"}) {
        SCOPED_TRACE(file);
        const CObjTriMesh* scan = sections::Scan(file);
        ASSERT_NE(scan, nullptr);
        CObjPtCloud curve;
        CQNLPLCorrectionInlay tool;
        // A freehand closed line: a circle of the view plane carried onto the scan.
        CScanLine scanLine;
        ASSERT_TRUE(DrawScanLine(*scan, tool, curve, scanLine));
        CObjTriMesh& mesh = scanLine.mesh;
        const CView& view = scanLine.view;
        const float fraction = scanLine.fraction;
        const float dx = scanLine.dx;
        CObjPtCloud& drawn = scanLine.drawn;
        tool.OrientAndSetCurve(&drawn);
        CQNLPtCloudFunc func;
        EXPECT_TRUE(func.HasPositiveAreaXY(&curve));
        ASSERT_EQ(curve.GetNumPoints(), drawn.GetNumPoints());
        // Initialised again now that the curve has its points, so that the spacing follows the
        // drawn line.
        tool.InitStump(&curve, &mesh);

        // A correction stroke outside the line between two picked contacts: the first angles
        // from 0.3 and from 1.2 on where the line is picked.
        const float r = fraction * view.half;
        int contacts[2] = {-1, -1};
        float angles[2] = {0.3f, 1.2f};
        float at[3];
        for (int k = 0; k < 2; ++k)
            for (int tries = 0; tries < 10 && contacts[k] < 0; ++tries, angles[k] += 0.05f) {
                float origin[3];
                view.Point(r, angles[k], dx, origin);
                tool.PickVisibleCurvePoint(origin, view.dir, 0.25f, contacts[k], at);
            }
        ASSERT_GE(contacts[0], 0);
        ASSERT_GE(contacts[1], 0);
        // The loop's increment still runs once after a successful pick, so each angle is one step
        // too far. A hit at 0.3 leaves 0.35, and this brings it back to the angle of the contact.
        angles[0] -= 0.05f;
        angles[1] -= 0.05f;
        CObjPtCloud stroke;
        for (int i = 0; i <= 20; ++i) {
            CQNLPt p;
            // The ends sit on the line at the two contacts, and the 19 points between them at 1.1
            // times its radius.
            view.Point(i == 0 || i == 20 ? r : 1.1f * r, angles[0] + (angles[1] - angles[0]) * i / 20, dx, &p.x);
            stroke.AddPoint(p);
        }
        CObjPtCloud projected;
        tool.AppendProjectedStroke(&stroke, &projected);
        ASSERT_GE(projected.GetNumPoints(), 2);
        CMonitorLogCapture log;
        const int before = curve.GetNumPoints();
        // The contacts are indices into the curve as it was picked. The merge renumbers the
        // points, so they must not be used again afterwards.
        tool.MergeStrokeIntoCurve(&projected, contacts[0], contacts[1]);
        EXPECT_TRUE(log.Has("Belongs to ")) << log.Text();
        EXPECT_NE(curve.GetNumPoints(), before);
        // Snapping lifts what lies below the surface within the spacing; what bridges a gap
        // above it stays, and a chord cutting deeper than the spacing under a sharp ridge too.
        const SurfaceCounts counts = CountOnSurface(mesh, curve);
        EXPECT_LT(counts.inside, curve.GetNumPoints() / 50);
        EXPECT_GT(counts.near, curve.GetNumPoints() * 9 / 10);
        int outside = 0;
        for (const CQNLPt& p : curve.m_Points)
            outside += view.Radius(&p.x, dx) > 1.05f * r;
        // The limit of 1.05 r lies half way between the line and the stroke, so these points show
        // that the stroke really became part of the curve.
        EXPECT_GT(outside, 5);
    }
}
