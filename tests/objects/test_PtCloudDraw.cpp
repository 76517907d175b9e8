#include <gtest/gtest.h>

#include <GL/gl.h>

#include "objects/CObjPtCloud.h"
#include "app/program/CQNLApp.h"
#include "platform/headless/CGLTestContext.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The application exists before any framework object of this executable is constructed.
const bool kApplicationInstalled = (MeshTestApp(), true);

// A 64 x 64 view of the square [-1, 1]^2 (one pixel is 1/32), cleared to black, drawing white.
class PtCloudDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        MeshTestApp().m_nDispSampling = 1;
        MeshTestApp().m_nDefaultPtSize = 0;
        if (!m_Context.IsValid())
            return;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }
    bool Lit(int x, int y) const
    {
        int rgb[3];
        m_Context.ReadPixel(x, y, rgb);
        return rgb[0] + rgb[1] + rgb[2] > 0;
    }
    bool LitNear(int x, int y) const
    {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (Lit(x + dx, y + dy))
                    return true;
        return false;
    }
    // The pixel column or row of a world coordinate.
    static int Px(float world) { return static_cast<int>((world + 1.0f) * 32.0f); }

    CGLTestContext m_Context{64, 64};
};

CQNLPt Pt(float x, float y, float z = 0.0f)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    p.nz = 1.0f;
    return p;
}

} // namespace

TEST_F(PtCloudDraw, PointsEveryNthAndNothingForOtherPasses)
{
    QNL_REQUIRE_GL(m_Context);
    CObjPtCloud cloud;
    for (float x : {-0.5f, 0.0f, 0.5f})
        cloud.AddPoint(Pt(x + 0.01f, 0.01f));
    cloud.CalcBoundingBox();
    cloud.Draw(CQNLObject::kDrawFull, 0);
    EXPECT_TRUE(Lit(Px(-0.5f), Px(0.0f)));
    EXPECT_TRUE(Lit(Px(0.0f), Px(0.0f)));
    EXPECT_TRUE(Lit(Px(0.5f), Px(0.0f)));

    // "DispSampling" 2 draws points 0 and 2 only.
    MeshTestApp().m_nDispSampling = 2;
    glClear(GL_COLOR_BUFFER_BIT);
    cloud.Draw(CQNLObject::kDrawFull, 0);
    EXPECT_TRUE(Lit(Px(-0.5f), Px(0.0f)));
    EXPECT_FALSE(Lit(Px(0.0f), Px(0.0f)));
    EXPECT_TRUE(Lit(Px(0.5f), Px(0.0f)));

    // The highlight pass draws the bounding box only (in (0, 0.4, 0.9); the flat box runs
    // through the points); the label pass without annotation draws nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    cloud.Draw(CQNLObject::kDrawHighlight, 0);
    cloud.Draw(CQNLObject::kDrawFull, 1);
    for (float x : {-0.5f, 0.0f, 0.5f}) {
        int rgb[3];
        m_Context.ReadPixel(Px(x), Px(0.0f), rgb);
        EXPECT_EQ(rgb[0], 0);
        EXPECT_GT(rgb[2], 200);
    }
    EXPECT_FALSE(Lit(Px(0.0f), Px(0.5f)));
}

TEST_F(PtCloudDraw, PolylineOpenAndClosed)
{
    QNL_REQUIRE_GL(m_Context);
    CObjPtCloud line;
    for (const CQNLPt& p : {Pt(-0.6f, -0.6f), Pt(0.6f, -0.6f), Pt(0.6f, 0.6f)})
        line.AddPoint(p);
    line.SetDisplayMode(CQNLObject::kPolyline);
    line.Draw(CQNLObject::kDrawFull, 0);
    EXPECT_TRUE(Lit(Px(0.0f), Px(-0.6f)));  // first segment
    EXPECT_TRUE(Lit(Px(0.6f), Px(0.0f)));     // second segment
    EXPECT_FALSE(LitNear(Px(0.0f), Px(0.0f))); // the closing diagonal is missing
    line.m_DisplayFlags = CObjPtCloud::kFlagLineClosed;
    line.Draw(CQNLObject::kDrawFull, 0);
    EXPECT_TRUE(LitNear(Px(0.0f), Px(0.0f)));
}

// With the "3 D" flag points become spheres of the point size in pixels.
TEST_F(PtCloudDraw, SpheresHaveThePointSizeAsRadius)
{
    QNL_REQUIRE_GL(m_Context);
    CObjPtCloud cloud;
    cloud.AddPoint(Pt(0.0f, 0.0f));
    cloud.SetPointSize(6.0f);
    cloud.m_DisplayFlags = CObjPtCloud::kFlag3D;
    glEnable(GL_DEPTH_TEST);
    cloud.Draw(CQNLObject::kDrawFull, 0);
    EXPECT_TRUE(Lit(32 + 4, 32));
    EXPECT_FALSE(Lit(32 + 8, 32));
    glDisable(GL_DEPTH_TEST);
}

// Flat shading draws a square splat of side 3 x the average point distance at each point.
TEST_F(PtCloudDraw, SplatsCoverThePointNeighbourhood)
{
    QNL_REQUIRE_GL(m_Context);
    CObjPtCloud cloud;
    for (const CQNLPt& p : {Pt(-0.25f, 0.0f), Pt(0.25f, 0.0f)})
        cloud.AddPoint(p);
    cloud.CalcBoundingBox();
    cloud.m_fAvgPointDistance = 0.1f;
    cloud.m_bHasNormals = true;
    cloud.SetDisplayMode(CQNLObject::kFlat);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    cloud.Draw(CQNLObject::kDrawFull, 0);
    EXPECT_TRUE(Lit(Px(-0.25f + 0.12f), Px(0.12f)));
    EXPECT_FALSE(Lit(Px(-0.25f + 0.2f), Px(0.0f)));
    EXPECT_FALSE(Lit(Px(0.0f), Px(0.0f)));
    glDisable(GL_LIGHTING);
}
