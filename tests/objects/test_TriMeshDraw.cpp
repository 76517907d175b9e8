// Drawing into an off-screen context: the colourings of the display flags, the display modes,
// the display list and its recompilation.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "app/program/CQNLApp.h"
#include "core/math/CQNLQTrafo.h"
#include "platform/headless/CGLTestContext.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// A 4 x 4 sheet seen from +z filling the 64 x 64 pixel view; one white directional light
// along the view and no ambient light, so a lit pixel shows exactly the diffuse colour.
class TriMeshDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        App().m_bIgnoreTextures = App().m_bIgnoreColors = App().m_bIgnoreUndercut = 0;
        QNL_REQUIRE_GL(m_Context);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 4, 0, 4, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float black[4] = {0, 0, 0, 1}, along[4] = {0, 0, 1, 0};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glLightfv(GL_LIGHT0, GL_POSITION, along);
        m_pMesh = new CObjTriMesh;
        MakeSheet(*m_pMesh, 4, 4);
    }
    void TearDown() override { delete m_pMesh; }

    // Clears, draws pass 1 and reads the pixel at world (1.3, 2.6) (inside a triangle).
    std::array<int, 3> Render(int x = 21, int y = 42)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(0.5f, 0.5f, 0.5f);
        m_pMesh->Draw(CQNLObject::kDrawFull, 0);
        glFinish();
        std::array<int, 3> rgb;
        m_Context.ReadPixel(x, y, rgb.data());
        return rgb;
    }
    void SetStates(int state)
    {
        for (CQNLPt& p : m_pMesh->m_Points)
            p.state = state;
        m_pMesh->InvalidateDisplayList();
    }

    CQNLApp& App() { return MeshTestApp(); }

    CGLTestContext m_Context{64, 64};
    CObjTriMesh* m_pMesh = nullptr;
};

// The pixel matches the 0..1 colour within 2 of 255.
::testing::AssertionResult ColourNear(const std::array<int, 3>& rgb, const std::array<float, 3>& expected)
{
    for (int k = 0; k < 3; ++k)
        if (std::abs(rgb[k] - static_cast<int>(expected[k] * 255.0f + 0.5f)) > 2)
            return ::testing::AssertionFailure() << "pixel (" << rgb[0] << ", " << rgb[1] << ", " << rgb[2]
                                                 << ") expected (" << expected[0] * 255 << ", " << expected[1] * 255
                                                 << ", " << expected[2] * 255 << ")";
    return ::testing::AssertionSuccess();
}

std::array<float, 3> RGB(float r, float g, float b)
{
    return {r, g, b};
}

} // namespace

TEST_F(TriMeshDraw, StateAndValueColourings)
{
    m_pMesh->SetColor(0x4080C0); // red 0xC0, green 0x80, blue 0x40
    const auto object = RGB(192 / 255.0f, 128 / 255.0f, 64 / 255.0f);
    const struct {
        unsigned char flags;
        int state;
        bool ignoreUndercut;
        std::array<float, 3> colour;
    } cases[] = {
        {1, 11, false, RGB(0.022f, 1, 0)},
        {1, 750, false, RGB(1, 0.5f, 0)},
        {1, 10, false, object},
        {1, 11, true, object},
        {5, 2500, false, RGB(1, 0, 0)},
        {1, -3, false, RGB(218 / 255.0f, 133 / 255.0f, 250 / 255.0f)}, // 0xFA85DA
        {2, -3, false, RGB(239 / 255.0f, 194 / 255.0f, 16 / 255.0f)},  // 0x10C2EF
        {16, 250, false, RGB(1, 1, 0)},
        {16, 600, false, RGB(1, 0, 0)},
        {16, 100, false, RGB(0.4f, 1, 0)},
        {8, 0, false, object},
        {8, 2000, false, RGB(1, 0, 0)},
        {8, 500, false, RGB(0.875f, 0.375f, 0.5f)},
    };
    for (const auto& c : cases) {
        m_pMesh->m_DisplayFlags = c.flags;
        App().m_bIgnoreUndercut = c.ignoreUndercut;
        SetStates(c.state);
        EXPECT_TRUE(ColourNear(Render(), c.colour)) << int(c.flags) << " state " << c.state;
    }

    // Vertex values (flags 32) and point colours as base of the state colouring.
    App().m_bIgnoreUndercut = 0;
    m_pMesh->m_DisplayFlags = 32;
    m_pMesh->m_VertexValues.assign(m_pMesh->GetNumPoints(), 0.375f);
    EXPECT_TRUE(ColourNear(Render(), RGB(1, 0.5f, 0)));
    // The marking display (flags 2) draws on the point colours; the undercut display (flags 1)
    // on the object colour, so that a scan's own colours never read as undercuts, unless
    // "Ignore Undercut" switches the undercut colours off.
    const auto own = RGB(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f);
    m_pMesh->m_DisplayFlags = 2;
    m_pMesh->m_bVertexColors = true;
    for (CQNLPt& p : m_pMesh->m_Points)
        p.colour = 0x336699;
    SetStates(0);
    EXPECT_TRUE(ColourNear(Render(), own));
    m_pMesh->m_DisplayFlags = 1;
    EXPECT_TRUE(ColourNear(Render(), object));
    App().m_bIgnoreUndercut = 1;
    EXPECT_TRUE(ColourNear(Render(), own));
    App().m_bIgnoreUndercut = 0;
    m_pMesh->m_DisplayFlags = 2;
    App().m_bIgnoreColors = 1;
    EXPECT_TRUE(ColourNear(Render(), object));
}

TEST_F(TriMeshDraw, DisplayModesAndToolEntryPoints)
{
    m_pMesh->SetColor(0xFFFFFF);
    const struct {
        int mode;
        bool filled;
    } cases[] = {{CQNLObject::kGouraud, true}, {CQNLObject::kFlat, true},      {CQNLObject::kFlatWireframe, true},
                 {CQNLObject::kWireframe, false}, {CQNLObject::kPoints, false}, {CQNLObject::kPolyline, false}};
    for (const auto& c : cases) {
        m_pMesh->SetDisplayMode(c.mode);
        const auto rgb = Render();
        EXPECT_EQ(rgb[1] > 200, c.filled) << "mode " << c.mode;
    }
    EXPECT_FALSE(m_pMesh->IsDisplayListValid()); // a mode change compiles no list of its own

    // The two-colour entry point: Q where the state holds every bit of the mask.
    SetStates(6);
    const float P[3] = {0, 0, 1}, Q[3] = {1, 1, 0};
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    auto drawn = [&](auto&& draw) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        std::array<int, 3> rgb;
        m_Context.ReadPixel(21, 42, rgb.data());
        return rgb;
    };
    EXPECT_TRUE(ColourNear(drawn([&] { m_pMesh->DrawShadedTwoColours(2, P, Q); }), RGB(1, 1, 0)));
    EXPECT_TRUE(ColourNear(drawn([&] { m_pMesh->DrawShadedTwoColours(3, P, Q); }), RGB(0, 0, 1)));
    // The flagged entry point: the ramp of the vertex values, red and green raised on the mask.
    m_pMesh->m_VertexValues.assign(m_pMesh->GetNumPoints(), 0.1f);
    EXPECT_TRUE(ColourNear(drawn([&] { m_pMesh->DrawShadedFlagged(1, 1); }), RGB(0.4f, 1, 0)));
    EXPECT_TRUE(ColourNear(drawn([&] { m_pMesh->DrawShadedFlagged(4, 1); }), RGB(0.5f, 1, 0)));
    EXPECT_TRUE(ColourNear(drawn([&] { m_pMesh->DrawShadedFlagged(4, 0); }), RGB(1, 1, 1)));
    glDisable(GL_COLOR_MATERIAL);
}

TEST_F(TriMeshDraw, DisplayListFollowsTheData)
{
    m_pMesh->SetColor(0xFFFFFF);
    m_pMesh->CompileDisplayList(m_pMesh->GetDisplayMode());
    ASSERT_TRUE(m_pMesh->IsDisplayListValid());
    EXPECT_GT(Render()[0], 200);

    // Moving the mesh away is seen at once (the list is recompiled, not replayed stale).
    CQNLQTrafo shift;
    shift.MakeTrafoFromAngles(0, 0, 0, 10, 0, 0);
    m_pMesh->Transform(shift);
    EXPECT_EQ(Render()[0], 0);
    shift.MakeTrafoFromAngles(0, 0, 0, -10, 0, 0);
    m_pMesh->Transform(shift);
    EXPECT_GT(Render()[0], 200);

    // Display flags and application switches are picked up without any call.
    m_pMesh->m_DisplayFlags = 1;
    SetStates(2000);
    EXPECT_TRUE(ColourNear(Render(), RGB(1, 0, 0)));
    App().m_bIgnoreUndercut = 1;
    EXPECT_TRUE(ColourNear(Render(), RGB(1, 1, 1)));
    App().m_bIgnoreUndercut = 0;

    // Positions written straight into the array, announced with InvalidateDisplayList.
    m_pMesh->m_DisplayFlags = 0;
    for (CQNLPt& p : m_pMesh->m_Points)
        p.z += 50; // beyond the far plane
    m_pMesh->InvalidateDisplayList();
    EXPECT_EQ(Render()[0], 0);
    for (CQNLPt& p : m_pMesh->m_Points)
        p.z -= 50;
    m_pMesh->CalcNormals(); // normals recomputed after an edit also refresh the list
    EXPECT_GT(Render()[0], 200);

    // Transparent mode: the list compiled for it is empty, pass 1 draws nothing.
    m_pMesh->SetDisplayMode(CQNLObject::kTransparent);
    EXPECT_TRUE(m_pMesh->IsDisplayListValid());
    EXPECT_EQ(Render()[0], 0);
    m_pMesh->SetDisplayMode(CQNLObject::kGouraud);
    EXPECT_GT(Render()[0], 200);

    // Without a list, transparent mode blends the caller's colour over the background.
    CObjTriMesh* direct = new CObjTriMesh;
    MakeSheet(*direct, 4, 4);
    direct->SetDisplayMode(CQNLObject::kTransparent);
    std::swap(direct, m_pMesh);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 0.5f);
    m_pMesh->Draw(CQNLObject::kDrawFull, 0);
    std::array<int, 3> rgb;
    m_Context.ReadPixel(21, 42, rgb.data());
    EXPECT_NEAR(rgb[0], 128, 2);
    delete direct;
}
