// Drawing of the primitives into an off-screen context: what shows where, the highlight, and
// the OpenGL state each drawing leaves behind.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/program/CQNLApp.h"
#include "objects/primitives/CObjBSplineSurface.h"
#include "objects/primitives/CObjBox.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjCone.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjEllipse.h"
#include "objects/primitives/CObjLine.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/primitives/CObjQuadric.h"
#include "objects/primitives/CObjSphere.h"
#include "tests/objects/SplineFixtures.h"
#include "platform/headless/CGLTestContext.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const bool kDocumentInstalled = (MeshTestDocument(), true);

// 64 x 64 pixels over [-4, 4] x [-4, 4] seen from +z (8 pixels per millimetre); one white light
// along the view and no ambient light.
class PrimitivesDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        QNL_REQUIRE_GL(m_Context);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-4, 4, -4, 4, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float black[4] = {0, 0, 0, 1}, along[4] = {0, 0, 1, 0};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glLightfv(GL_LIGHT0, GL_POSITION, along);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }

    // Clears, draws the object in the mode and checks the state it leaves behind.
    void Draw(CQNLObject& o, int mode, int label = 0)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
        o.Draw(mode, label);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << o.GetType();
        GLint depth = 0, polygon[2] = {0, 0};
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1) << o.GetType();
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 1.0f) << o.GetType();
        glGetIntegerv(GL_POLYGON_MODE, polygon);
        EXPECT_EQ(polygon[0], GL_FILL) << o.GetType();
        EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE)) << o.GetType();
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << o.GetType();
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << o.GetType(); // off before, off after
    }
    std::array<int, 3> Pixel(int x, int y)
    {
        std::array<int, 3> rgb{};
        m_Context.ReadPixel(x, y, rgb.data());
        return rgb;
    }
    bool Lit(int x, int y) { return Pixel(x, y) != std::array<int, 3>{0, 0, 0}; }
    // Whether any pixel of the square of half-width 2 around (x, y) is lit.
    bool LitNear(int x, int y)
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (Lit(x + dx, y + dy))
                    return true;
        return false;
    }

    CGLTestContext m_Context{64, 64};
};

} // namespace

TEST_F(PrimitivesDraw, ShadedAndWireframeSurfaces)
{
    CObjSphere sphere(1);
    sphere.SetRadius(2);
    sphere.SetDisplayMode(CQNLObject::kFlat);
    Draw(sphere, CQNLObject::kDrawFull);
    EXPECT_EQ(Pixel(32, 32), (std::array<int, 3>{255, 255, 255})); // facing the light
    EXPECT_FALSE(Lit(60, 60));
    // Display modes other than 13 and 6 draw nothing in pass 1; pass 2 is the wireframe.
    sphere.SetDisplayMode(CQNLObject::kPolyline);
    Draw(sphere, CQNLObject::kDrawFull);
    EXPECT_FALSE(Lit(32, 32));
    Draw(sphere, CQNLObject::kDrawReduced);
    EXPECT_TRUE(LitNear(32 + 16, 32)); // the silhouette ring at radius 2
    EXPECT_FALSE(Lit(60, 60));

    CObjBox box(1);
    box.SetLengths(4, 4, 4);
    box.SetAngles(0, 0, 0.3f);
    Draw(box, CQNLObject::kDrawFull);
    EXPECT_EQ(Pixel(32, 32), (std::array<int, 3>{255, 255, 255}));
    EXPECT_FALSE(Lit(2, 2));

    CObjPlane plane(1);
    plane.SetExtents(4, 2);
    plane.SetDisplayMode(CQNLObject::kFlat);
    Draw(plane, CQNLObject::kDrawFull);
    EXPECT_TRUE(Lit(32, 32));
    EXPECT_FALSE(Lit(32, 32 + 12)); // beyond extent 2 along y
    plane.SetDisplayMode(CQNLObject::kSurfaceWireframe);
    Draw(plane, CQNLObject::kDrawFull);
    EXPECT_TRUE(LitNear(32 + 16, 32)); // the outline at x = 2
    // Transparent: only the outline; the surface comes from the object list's pass.
    plane.SetDisplayMode(CQNLObject::kTransparent);
    Draw(plane, CQNLObject::kDrawFull);
    EXPECT_FALSE(LitNear(40, 36));
    EXPECT_EQ(plane.GetPatchMesh()->GetNumTriangles(), 19602);
}

TEST_F(PrimitivesDraw, HighlightColour)
{
    CObjCylinder cylinder(1);
    cylinder.SetBaseCenter(-3, 0, 0);
    cylinder.SetTopCenter(3, 0, 0);
    cylinder.SetRadius(1);
    cylinder.CalcBoundingBox();
    Draw(cylinder, CQNLObject::kDrawHighlight);
    // (1.0, 0.1, 0.7) somewhere on the wire lines across the middle.
    bool highlight = false;
    for (int y = 20; y < 44; ++y) {
        const std::array<int, 3> p = Pixel(32, y);
        highlight |= p[0] == 255 && std::abs(p[1] - 26) <= 1 && std::abs(p[2] - 179) <= 1;
    }
    EXPECT_TRUE(highlight);
}

TEST_F(PrimitivesDraw, CurvesAndLines)
{
    CObjCircle circle;
    circle.SetNormal(0, 0, 1);
    circle.SetRadius(3);
    Draw(circle, CQNLObject::kDrawFull, 1);
    EXPECT_TRUE(LitNear(32 + 24, 32)); // on the circle
    EXPECT_TRUE(Lit(32, 32));          // the centre point
    EXPECT_FALSE(Lit(32 + 12, 32));    // inside the circle
    // The centre point is "DefaultPtSize" + 3 pixels wide, as the options last set it.
    EXPECT_FALSE(Lit(32 + 3, 32));
    MeshTestApp().m_nDefaultPtSize = 6;
    Draw(circle, CQNLObject::kDrawFull);
    MeshTestApp().m_nDefaultPtSize = 0;
    EXPECT_TRUE(Lit(32 + 3, 32));
    EXPECT_TRUE(Lit(32 - 3, 32));

    CObjEllipse ellipse(1);
    ellipse.SetNormal(0, 0, 1);
    ellipse.SetAxes(3, 1);
    Draw(ellipse, CQNLObject::kDrawFull);
    EXPECT_TRUE(LitNear(32 + 24, 32));
    EXPECT_TRUE(LitNear(32, 32 + 8));

    CObjLine line(1);
    line.SetStartPoint(-2, -2, 0);
    line.SetEndPoint(2, 2, 0);
    Draw(line, CQNLObject::kDrawFull, 1);
    EXPECT_TRUE(LitNear(32 + 8, 32 + 8));
    EXPECT_FALSE(LitNear(32 + 8, 32 - 8));
    // The line follows a changed end point.
    line.SetEndPoint(2, -2, 0);
    Draw(line, CQNLObject::kDrawFull);
    EXPECT_TRUE(LitNear(32, 32 - 16));
    EXPECT_FALSE(LitNear(32 + 8, 32 + 8));
}

TEST_F(PrimitivesDraw, AxisFramesOfCylinderAndCone)
{
    // Seen from the side (world z up the screen): an axis along -z runs from the base downwards.
    glRotatef(-90, 1, 0, 0);
    CObjCone cone(1);
    cone.SetTopCenter(0, 0, -3);
    cone.SetBaseRadius(1.5f);
    cone.SetTopRadius(0.5f);
    cone.SetDisplayMode(CQNLObject::kFlat);
    Draw(cone, CQNLObject::kDrawFull);
    EXPECT_TRUE(Lit(32, 32 - 16));
    EXPECT_FALSE(Lit(32, 32 + 8));
    EXPECT_TRUE(Lit(32 + 10, 32 - 2));  // wide at the base
    EXPECT_FALSE(Lit(32 + 10, 32 - 22)); // narrow at the top

    // A cylinder of two sectors (a half shell each side) and a slanted axis draw without
    // leaving state behind.
    CObjCylinder cylinder(1);
    cylinder.SetTopCenter(1, 1, 3);
    cylinder.SetRadius(1);
    cylinder.SetSectors({1.5f, 0.5f, 3.0f, 4.0f});
    Draw(cylinder, CQNLObject::kDrawFull, 1);
    cylinder.SetDisplayMode(CQNLObject::kFlat);
    Draw(cylinder, CQNLObject::kDrawFull);
    EXPECT_TRUE(LitNear(32, 32 + 12));
}

// The quadric patch shaded covers its rectangle only; its wireframe runs along the border.
// The B-spline surface draws its NURBS patch and iso-curves, and nothing without its nets.
TEST_F(PrimitivesDraw, QuadricAndSplineSurface)
{
    CObjQuadric quadric(1);
    const float centre[3] = {0, 0, 0}, up[3] = {0, 0, 1}, bowl[5] = {0.05f, 0, 0.05f, 0, 0};
    quadric.SetCenterPoint(centre);
    quadric.SetNormal(up);
    quadric.SetCoefficients(bowl);
    quadric.SetExtents(4, 2);
    Draw(quadric, CQNLObject::kDrawFull);
    EXPECT_TRUE(Lit(32, 32));
    EXPECT_TRUE(Lit(32 + 14, 32));
    EXPECT_FALSE(Lit(32, 32 + 12)); // beyond extent 2 along y
    Draw(quadric, CQNLObject::kDrawReduced);
    EXPECT_TRUE(LitNear(32 + 16, 32)); // the border at x = 2
    EXPECT_FALSE(Lit(32 + 8, 32 + 4)); // inside the patch, away from the middle lines

    CObjBSplineSurface surface(2);
    Draw(surface, CQNLObject::kDrawFull);
    EXPECT_FALSE(Lit(32, 32));
    MakeBilinearPatch(surface, {-2, -2, 2, 2}, {-2, 2, -2, 2}, {0, 0, 0, 0});
    surface.SetDisplayMode(CQNLObject::kFlat);
    Draw(surface, CQNLObject::kDrawFull);
    EXPECT_TRUE(Lit(32 + 8, 32 + 8));
    EXPECT_FALSE(Lit(32 + 20, 32)); // beyond x = 2
    surface.SetDisplayMode(CQNLObject::kSurfaceWireframe);
    Draw(surface, CQNLObject::kDrawFull);
    EXPECT_TRUE(LitNear(32, 32));          // the iso-curves through the middle
    EXPECT_FALSE(Lit(32 + 8, 32 + 8));     // between them
}
