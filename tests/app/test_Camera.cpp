// The camera's numbers without an OpenGL context: aspect scales, zoom steps and limits, the
// rotations, panning, the fixed orientations and their snap, the fit to the scene and the
// conversions between window and world.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "app/view/COpenGLFunc.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLInteractionElement.h"
#include "core/model/CStorableVP.h"
#include "objects/CObjPointCloud.h"
#include "tests/support/CTestObject.h"

namespace {

struct Vec {
    float v[3];
};

Vec Right(const COpenGLFunc& c)
{
    Vec r;
    c.GetRightAxis(r.v);
    return r;
}
Vec Up(const COpenGLFunc& c)
{
    Vec r;
    c.GetUpAxis(r.v);
    return r;
}
Vec View(const COpenGLFunc& c)
{
    Vec r;
    c.GetViewDirection(r.v);
    return r;
}

void ExpectVec(const Vec& a, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(a.v[0], x, tol);
    EXPECT_NEAR(a.v[1], y, tol);
    EXPECT_NEAR(a.v[2], z, tol);
}

// A camera on a 400 x 300 viewport looking at a scene of size 100 centred at the origin.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const float centre[3] = {0, 0, 0};
        cam.SetViewportSize(400, 300);
        CStorableVP vp;
        cam.GetViewport(vp);
        vp.m_fSceneSize = 100;
        cam.SetViewport(vp);
        cam.SetCenterAndRotationPoint(centre, centre, 100);
    }
    COpenGLFunc cam;
};

// An element that adds a fixed box to the fit.
struct ExtentsElement : CQNLInteractionElement {
    bool GetExtents(float& x0, float& x1, float& y0, float& y1, float& z0, float& z1) override
    {
        x0 = m_Box[0], x1 = m_Box[1], y0 = m_Box[2], y1 = m_Box[3], z0 = m_Box[4], z1 = m_Box[5];
        return m_bAnswer;
    }
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    bool m_bAnswer = true;
};

} // namespace

TEST_F(CameraTest, ViewportSizeGivesTheLongerSideTheAspectScale)
{
    struct Case {
        int w, h;
        float xs, ys;
    } cases[] = {{400, 300, 4.0f / 3, 1}, {300, 400, 1, 4.0f / 3}, {250, 250, 1, 1}};
    for (const Case& c : cases) {
        cam.SetViewportSize(c.w, c.h);
        float size, w, h, xs, ys, zoom;
        cam.GetProjection(size, w, h, xs, ys, zoom);
        EXPECT_FLOAT_EQ(xs, c.xs) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(ys, c.ys) << c.w << "x" << c.h;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    // A minimised window (height 0) changes nothing.
    cam.SetViewportSize(0, 0);
    EXPECT_EQ(cam.GetViewportWidth(), 250);
    EXPECT_EQ(cam.GetViewportHeight(), 250);
}

TEST_F(CameraTest, ZoomStepsAndLimits)
{
    struct Case {
        float start;
        int dx, dy;
        float expected;
    } cases[] = {
        {1.0f, 30, 0, 1.0f / 1.06f},    // one wheel notch magnifies
        {1.0f, -30, 0, 1.06f},          // a notch back shrinks
        {1.0f, 0, -10, 1.0f / 1.02f},   // arrow Up in zoom mode
        {1.0f, 0, 10, 1.02f},           // arrow Down
        {1.0f, 0, 0, 1.0f},             // a zero step only reapplies
        {0.004f, 30, 0, 0.004f},        // past the magnifying limit: refused
        {0.0051f, 30, 0, 0.0051f / 1.06f}, // the last step may end beyond it
        {29.9f, -30, 0, 29.9f * 1.06f}, // one more shrinking step below 30
        {30.5f, -30, 0, 30.5f},         // past the shrinking limit: refused
    };
    for (const Case& c : cases) {
        cam.SetZoom(c.start, true);
        cam.Zoom(c.dx, c.dy);
        EXPECT_NEAR(cam.GetZoom(), c.expected, 1e-6f * c.expected) << c.start << " (" << c.dx << ", " << c.dy << ")";
    }
}

TEST_F(CameraTest, FreeRotationAcrossTheShorterSideTurnsHalfAboutTheUpAxisAroundTheRotationPoint)
{
    const float centre[3] = {10, 0, 5}, pivot[3] = {0, 0, 0};
    cam.SetCenterAndRotationPoint(centre, pivot, 100);
    cam.RotateFree(300, 0); // the shorter side of 400 x 300
    ExpectVec(Right(cam), -1, 0, 0);
    ExpectVec(Up(cam), 0, 1, 0);
    ExpectVec(View(cam), 0, 0, -1);
    float c[3];
    cam.GetCenter(c);
    EXPECT_NEAR(c[0], -10, 1e-4);
    EXPECT_NEAR(c[1], 0, 1e-4);
    EXPECT_NEAR(c[2], -5, 1e-4);
    // A vertical half drag turns 90 degrees about the right axis: the view looks along -y.
    cam.SetTopView();
    cam.RotateFree(0, 150);
    ExpectVec(View(cam), 0, 1, 0);
    ExpectVec(Up(cam), 0, 0, -1);
}

TEST_F(CameraTest, ScreenAxisRotationsTurnByTheDragOverTheViewportSide)
{
    // Half the height about the screen x axis: 90 degrees, centre fixed.
    cam.RotateAboutScreenX(0, 150);
    ExpectVec(Right(cam), 1, 0, 0);
    ExpectVec(Up(cam), 0, 0, -1);
    ExpectVec(View(cam), 0, 1, 0);
    cam.SetTopView();
    cam.RotateAboutScreenY(-200);
    ExpectVec(Up(cam), 0, 1, 0);
    ExpectVec(Right(cam), 0, 0, -1);
    ExpectVec(View(cam), 1, 0, 0);
    // About the view axis the larger of the two steps wins (dx 200 of 400 over dy 10 of 300).
    cam.SetTopView();
    cam.RotateAboutViewAxis(200, 10);
    ExpectVec(Right(cam), 0, 1, 0);
    ExpectVec(Up(cam), -1, 0, 0);
    ExpectVec(View(cam), 0, 0, 1);
    float c[3];
    cam.GetCenter(c);
    EXPECT_FLOAT_EQ(c[0] * c[0] + c[1] * c[1] + c[2] * c[2], 0);
}

TEST_F(CameraTest, FixedOrientationsAreExactRightHandedFrames)
{
    const float h = std::sqrt(2.0f) / 2;
    struct Case {
        void (COpenGLFunc::*set)();
        float r[3], u[3], v[3];
    } cases[] = {
        {&COpenGLFunc::SetTopView, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {&COpenGLFunc::SetBottomView, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {&COpenGLFunc::SetLeftView, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {&COpenGLFunc::SetRightView, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {&COpenGLFunc::SetFrontView, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {&COpenGLFunc::SetBackView, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {&COpenGLFunc::SetIsometricView, {-h, h, 0}, {-0.5f, -0.5f, h}, {0.5f, 0.5f, h}},
    };
    const float centre[3] = {3, 4, 5};
    cam.SetCenterAndRotationPoint(centre, centre, 50);
    for (const Case& c : cases) {
        (cam.*c.set)();
        const Vec r = Right(cam), u = Up(cam), v = View(cam);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(r.v[k], c.r[k]);
            EXPECT_FLOAT_EQ(u.v[k], c.u[k]);
            EXPECT_FLOAT_EQ(v.v[k], c.v[k]);
        }
        // right x up = view
        ExpectVec(v, r.v[1] * u.v[2] - r.v[2] * u.v[1], r.v[2] * u.v[0] - r.v[0] * u.v[2],
                  r.v[0] * u.v[1] - r.v[1] * u.v[0]);
        float now[3];
        cam.GetCenter(now);
        EXPECT_EQ(now[0], 3);
        EXPECT_EQ(now[2], 5);
        EXPECT_FLOAT_EQ(cam.GetZoom(), 0.5f);
    }
}

TEST_F(CameraTest, AViewAlongYSnapsToTheExactFrontOrBackFrame)
{
    const float right[3] = {0.9999999f, 0, 1e-7f}, up[3] = {-1e-7f, 0, 1}, view[3] = {0, -1, 1e-7f};
    cam.SetAxes(right, up, view);
    ExpectVec(View(cam), 0, -1, 0, 0);
    ExpectVec(Right(cam), 1, 0, 0, 0);
    ExpectVec(Up(cam), 0, 0, 1, 0);
    // A view direction well away from y is kept as given.
    const float r2[3] = {1, 0, 0}, u2[3] = {0, 0.6f, 0.8f}, v2[3] = {0, -0.8f, 0.6f};
    cam.SetAxes(r2, u2, v2);
    ExpectVec(View(cam), 0, -0.8f, 0.6f, 0);
}

TEST_F(CameraTest, CenterAndRotationPointSizeGivesTheZoomWithAFloor)
{
    const float c[3] = {1, 2, 3};
    cam.SetCenterAndRotationPoint(c, c, 25);
    EXPECT_FLOAT_EQ(cam.GetZoom(), 0.25f);
    cam.SetCenterAndRotationPoint(c, c, 0);
    EXPECT_FLOAT_EQ(cam.GetZoom(), 0.005f);
}

TEST_F(CameraTest, MoveLetsTheSceneFollowThePointerExactly)
{
    for (auto set : {&COpenGLFunc::SetTopView, &COpenGLFunc::SetIsometricView}) {
        (cam.*set)();
        int x0, y0, x1, y1;
        cam.Project(7, -3, 2, x0, y0);
        cam.Move(37, -21);
        cam.Project(7, -3, 2, x1, y1);
        EXPECT_NEAR(x1 - x0, 37, 1);
        EXPECT_NEAR(y1 - y0, -21, 1);
    }
    float rx, ry, rz;
    cam.GetRotationPoint(rx, ry, rz);
    EXPECT_EQ(rx * rx + ry * ry + rz * rz, 0);
}

TEST_F(CameraTest, ProjectCountsFromTheTopAndUnProjectAtDepthReturnsThePoint)
{
    int wx, wy;
    cam.Project(0, 0, 0, wx, wy);
    EXPECT_NEAR(wx, 200, 1);
    EXPECT_NEAR(wy, 150, 1);
    // Up in the top view is upwards on the screen: a smaller window y.
    cam.Project(0, 10, 0, wx, wy);
    EXPECT_LT(wy, 150);
    cam.SetIsometricView();
    const float p[3] = {12.5f, -7.25f, 3.0f};
    cam.Project(p[0], p[1], p[2], wx, wy);
    float q[3];
    cam.UnProjectAtDepthOf(p[0], p[1], p[2], wx, wy, q[0], q[1], q[2]);
    // Within the world size of one pixel (the window position is truncated).
    const float pixel = 100.0f * 0.5f / 150;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(q[k], p[k], 2 * pixel);
    // Depth 0.1 lies on the viewer's side of the scene.
    float n[3], f[3];
    cam.UnProject(wx, wy, 0.1, n[0], n[1], n[2]);
    cam.UnProject(wx, wy, 0.9, f[0], f[1], f[2]);
    float v[3];
    cam.GetViewDirection(v);
    EXPECT_GT((n[0] - f[0]) * v[0] + (n[1] - f[1]) * v[1] + (n[2] - f[2]) * v[2], 0);
}

TEST(CameraFit, UnitesToolExtentsAndVisibleUnlockedObjects)
{
    CQNLDoc doc;
    auto add = [&](float x0, float x1, int visible, int lock) {
        auto* o = new CTestObject("o");
        o->SetBoundingBox(x0, x1, 0, 1, 0, 1);
        o->SetVisible(visible);
        o->m_nEditLock = lock;
        doc.m_Objects.Add(o);
    };
    add(0, 2, 1, 0);
    add(-100, 100, 0, 0); // hidden
    add(50, 60, 1, 1);    // locked
    ExtentsElement tool;
    tool.m_Box[0] = -2, tool.m_Box[1] = 1, tool.m_Box[2] = 0, tool.m_Box[3] = 3, tool.m_Box[4] = 0, tool.m_Box[5] = 1;

    COpenGLFunc cam;
    cam.SetViewportSize(100, 100);
    cam.SetZoom(3, true);
    cam.FitToObjects(&doc, &tool);
    float c[3], rx, ry, rz;
    cam.GetCenter(c);
    cam.GetRotationPoint(rx, ry, rz);
    EXPECT_FLOAT_EQ(cam.GetZoom(), 1);
    EXPECT_FLOAT_EQ(c[0], 0);
    EXPECT_FLOAT_EQ(c[1], 1.5f);
    EXPECT_FLOAT_EQ(c[2], 0.5f);
    EXPECT_FLOAT_EQ(rx, 0);
    EXPECT_FLOAT_EQ(ry, 1.5f);
    EXPECT_FLOAT_EQ(cam.GetSceneSize(), std::sqrt(16.0f + 9.0f + 1.0f));

    // A tool that answers false adds nothing; no object and no tool: the box -10..10.
    tool.m_bAnswer = false;
    cam.FitToObjects(&doc, &tool);
    cam.GetCenter(c);
    EXPECT_FLOAT_EQ(c[0], 1);
    CQNLDoc empty;
    cam.FitToObjects(&empty, nullptr);
    EXPECT_FLOAT_EQ(cam.GetSceneSize(), std::sqrt(1200.0f));

    // A single-point tool box still gives a scene with an extent.
    tool.m_bAnswer = true;
    for (float& b : tool.m_Box)
        b = 4;
    cam.FitToObjects(&empty, &tool);
    EXPECT_GT(cam.GetSceneSize(), 0.01f);
    cam.GetCenter(c);
    EXPECT_FLOAT_EQ(c[0], 4);
}

TEST(CameraFit, ResetViewTurnsToTheTopViewAndPictureCameraFramesTheQuad)
{
    CQNLDoc doc;
    COpenGLFunc cam;
    cam.SetViewportSize(100, 100);
    cam.SetIsometricView();
    cam.ResetView(&doc, nullptr);
    ExpectVec(View(cam), 0, 0, 1, 0);
    ExpectVec(Up(cam), 0, 1, 0, 0);
    cam.SetPictureCamera();
    EXPECT_FLOAT_EQ(cam.GetSceneSize(), static_cast<float>(100 * std::sqrt(2.0)));
    EXPECT_FLOAT_EQ(cam.GetZoom(), 1);
    int wx, wy;
    cam.Project(0, 0, 0, wx, wy);
    EXPECT_NEAR(wx, 50, 1);
    EXPECT_NEAR(wy, 50, 1);
}

TEST(CameraCloudPick, NearestIndexedCloudPointToTheViewRayFirstOfEqualsWins)
{
    CQNLDoc doc;
    auto cloudOf = [&](std::vector<std::array<float, 3>> points) {
        auto* cloud = new CObjPointCloud(0, true);
        for (const auto& p : points)
            cloud->AddPoint(p[0], p[1], p[2]);
        doc.m_Objects.Add(cloud);
        return cloud;
    };
    auto* mesh = new CTestObject("Mesh");
    doc.m_Objects.Add(mesh);
    CObjPointCloud* empty = cloudOf({});
    CObjPointCloud* first = cloudOf({{5, 0, 0}, {1, 1, 7}, {-1, 1, -3}});
    CObjPointCloud* hidden = cloudOf({{0, 0, 0}});
    hidden->SetVisible(0);
    CObjPointCloud* later = cloudOf({{1, -1, 2}, {0.5f, 0, 0}});

    COpenGLFunc cam; // top view: the ray runs along z
    const float ray[3] = {0, 0, 10};
    float p[3];
    int index = -1;
    float distance = -1;
    EXPECT_FALSE(cam.NearestCloudPointToRay(mesh, ray, p, index, distance));
    EXPECT_FALSE(cam.NearestCloudPointToRay(empty, ray, p, index, distance));
    ASSERT_TRUE(cam.NearestCloudPointToRay(first, ray, p, index, distance));
    EXPECT_EQ(index, 1); // (1, 1) and (-1, 1) lie equally far from the ray
    EXPECT_FLOAT_EQ(distance, std::sqrt(2.0f));
    EXPECT_EQ(p[2], 7);

    CQNLObject* object = nullptr;
    cam.PickNearestCloudPoint(&doc, object, index, p, ray[0], ray[1], ray[2]);
    EXPECT_EQ(object, later);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(p[0], 0.5f);
    // A later object at the same distance does not replace the earlier one.
    later->m_Points[1]->x = 1;
    later->m_Points[1]->y = 1;
    cam.PickNearestCloudPoint(&doc, object, index, p, ray[0], ray[1], ray[2]);
    EXPECT_EQ(object, first);
    CQNLDoc none;
    cam.PickNearestCloudPoint(&none, object, index, p, ray[0], ray[1], ray[2]);
    EXPECT_EQ(object, nullptr);
}
