// The object list's transparent pass: which triangles are collected, their depth order, and a
// rendered check that the farther object is drawn first (so the nearer one shows on top).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <array>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/primitives/CObjSphere.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CGLTestContext.h"
#include "tests/support/CTestObject.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const bool kDocumentInstalled = (MeshTestDocument(), true);

// A square [0, 4] x [0, 4] at height z (two triangles facing +z) in a colour.
CObjTriMesh* Square(float z, int colorRef, int state = 0)
{
    CObjTriMesh* mesh = new CObjTriMesh();
    MakeSheet(*mesh, 1, 1, 4.0f, z);
    for (CQNLPt& p : mesh->m_Points)
        p.state = state;
    mesh->SetColor(colorRef);
    mesh->SetDisplayMode(CQNLObject::kTransparent);
    return mesh;
}

class TransparentPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        CQNLApp& app = MeshTestApp();
        app.m_bIgnoreColors = app.m_bIgnoreUndercut = 0;
    }
    // The objects live in a list of their own.
    CQNLDataStructure m_List;
};

// An orthographic camera looking down -z at [0, 4] x [0, 4]; the eye point is the world point
// under the window's top-left corner at depth 0.1 and the direction points to the viewer, as the
// view passes them.
void SetUpCamera(float* eye, float* towardsViewer)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 4, 0, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float black[4] = {0, 0, 0, 1}, along[4] = {0, 0, 1, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_POSITION, along);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble p[3];
    gluUnProject(0, viewport[3], 0.1, model, projection, viewport, &p[0], &p[1], &p[2]);
    eye[0] = static_cast<float>(p[0]), eye[1] = static_cast<float>(p[1]), eye[2] = static_cast<float>(p[2]);
    towardsViewer[0] = 0, towardsViewer[1] = 0, towardsViewer[2] = 1;
}

std::array<int, 3> RenderCentre(CGLTestContext& context, CQNLDataStructure& list, const float* eye,
                                const float* direction)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (list.CollectTransparentTriangles(eye, direction, -1) != 0) {
        glDepthMask(GL_FALSE);
        list.DrawTransparentTriangles();
        glDepthMask(GL_TRUE);
    }
    std::array<int, 3> rgb{};
    context.ReadPixel(32, 32, rgb.data());
    return rgb;
}

} // namespace

TEST_F(TransparentPass, CollectsVisibleUnlockedTransparentMeshesAndPlanes)
{
    const float eye[3] = {0, 0, 10}, towardsViewer[3] = {0, 0, 1};
    EXPECT_EQ(m_List.CollectTransparentTriangles(eye, towardsViewer, -1), 0);

    CObjTriMesh* near = Square(1, 0xFF0000);
    CObjTriMesh* far = Square(-1, 0x0000FF);
    CObjTriMesh* hidden = Square(0, 0x00FF00);
    CObjTriMesh* locked = Square(0, 0x00FF00);
    CObjTriMesh* opaque = Square(0, 0x00FF00);
    CObjPlane* plane = new CObjPlane(0);
    CObjSphere* sphere = new CObjSphere(0);
    // Objects that carry a mesh's or a plane's type code without being one add nothing.
    CTestObject* posingMesh = new CTestObject("Mesh", "", CQNLObject::kTriMesh);
    CTestObject* posingPlane = new CTestObject("Plane", "", CQNLObject::kPlane);
    for (CQNLObject* o :
         std::initializer_list<CQNLObject*>{near, far, hidden, locked, opaque, plane, sphere, posingMesh, posingPlane})
        m_List.Add(o);
    posingMesh->SetDisplayMode(CQNLObject::kTransparent);
    posingPlane->SetDisplayMode(CQNLObject::kTransparent);
    hidden->SetVisible(0);
    locked->m_nEditLock = 1;
    opaque->SetDisplayMode(CQNLObject::kGouraud);
    plane->SetDisplayMode(CQNLObject::kTransparent);
    sphere->SetDisplayMode(CQNLObject::kTransparent);
    // Two triangles per square and the plane's 19602 patch triangles.
    EXPECT_EQ(m_List.CollectTransparentTriangles(eye, towardsViewer, -1), 4 + 19602);
    EXPECT_EQ(m_List.CollectTransparentTriangles(eye, towardsViewer, plane->GetId()), 4);

    // A mesh with a reduced copy shows the copy's triangles.
    CObjTriMesh* reduced = new CObjTriMesh();
    MakeSheet(*reduced, 2, 2, 2.0f, 1.0f);
    near->SetReducedMesh(reduced);
    EXPECT_EQ(m_List.CollectTransparentTriangles(eye, towardsViewer, plane->GetId()), 2 + 8);
}

TEST_F(TransparentPass, FartherObjectsAreDrawnFirst)
{
    CGLTestContext context(64, 64);
    QNL_REQUIRE_GL(context);
    float eye[3], towardsViewer[3];
    SetUpCamera(eye, towardsViewer);
    // Blue nearer to the viewer than red, both half transparent, added in either order.
    for (bool blueFirst : {false, true}) {
        CQNLDataStructure list;
        CObjTriMesh* red = Square(0, 0x0000FF);
        CObjTriMesh* blue = Square(1, 0xFF0000);
        list.Add(blueFirst ? blue : red);
        list.Add(blueFirst ? red : blue);
        const std::array<int, 3> rgb = RenderCentre(context, list, eye, towardsViewer);
        // Red over black, then blue over that: (0.25, 0, 0.5).
        EXPECT_NEAR(rgb[0], 64, 2) << blueFirst;
        EXPECT_EQ(rgb[1], 0);
        EXPECT_NEAR(rgb[2], 128, 2) << blueFirst;
        // Seen from below (the direction reversed) the red square is in front.
        const float fromBelow[3] = {0, 0, -1};
        const std::array<int, 3> below = RenderCentre(context, list, eye, fromBelow);
        EXPECT_NEAR(below[0], 128, 2);
        EXPECT_NEAR(below[2], 64, 2);
    }
}

TEST_F(TransparentPass, VertexColourings)
{
    CGLTestContext context(64, 64);
    QNL_REQUIRE_GL(context);
    float eye[3], towardsViewer[3];
    SetUpCamera(eye, towardsViewer);
    struct Case {
        unsigned char flags;
        int state;
        bool vertexColours;
        std::array<int, 3> expected;
    };
    const Case cases[] = {
        {16, 300, false, {255, 204, 0}}, // (1, 1 - 4 (0.3 - 0.25), 0)
        {16, 0, false, {0, 128, 255}},   // the object colour
        {16, 0, true, {10, 20, 30}},     // the point colour
        {8, 500, false, {223, 96, 128}}, // (0.875, 0.375, 0.5)
        {1, -5, false, {218, 133, 250}}, // marking colour of flags 1
        {2, -5, false, {239, 194, 16}},  // marking colour of flags 2
        {4, 750, false, {255, 128, 0}},  // (1, 1 - 2 (0.75 - 0.5), 0)
        {4, 7, true, {10, 20, 30}},      // values up to 10 show the base colour
        {0, 0, true, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        CQNLDataStructure list;
        CObjTriMesh* mesh = Square(0, 0xFF8000, c.state);
        mesh->m_fTransparency = 0.0f; // opaque, so the pixel is the colour itself
        mesh->m_DisplayFlags = c.flags;
        mesh->m_bVertexColors = c.vertexColours;
        for (CQNLPt& p : mesh->m_Points)
            p.colour = 0x0A141E;
        list.Add(mesh);
        const std::array<int, 3> rgb = RenderCentre(context, list, eye, towardsViewer);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rgb[k], c.expected[k], 1) << int(c.flags) << " " << c.state << " channel " << k;

        // The same colours through a reduced copy with the same points.
        CObjTriMesh* copy = new CObjTriMesh(*mesh);
        mesh->SetReducedMesh(copy);
        const std::array<int, 3> viaCopy = RenderCentre(context, list, eye, towardsViewer);
        EXPECT_EQ(viaCopy, rgb);
    }
    // "Ignore Colors" turns the point colours off; colour mode 1 shows the palette colour.
    CQNLDataStructure list;
    CObjTriMesh* mesh = Square(0, 0xFF8000);
    mesh->m_fTransparency = 0.0f;
    mesh->m_bVertexColors = true;
    list.Add(mesh);
    MeshTestApp().m_bIgnoreColors = 1;
    std::array<int, 3> rgb = RenderCentre(context, list, eye, towardsViewer);
    EXPECT_EQ(rgb, (std::array<int, 3>{0, 128, 255}));
    MeshTestApp().m_bIgnoreColors = 0;
    mesh->m_nColorMode = 1;
    mesh->SetColorIndex(2); // palette 0x00FF00
    rgb = RenderCentre(context, list, eye, towardsViewer);
    EXPECT_EQ(rgb, (std::array<int, 3>{0, 255, 0}));
    // The pass leaves lighting, blending and colour material off.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
