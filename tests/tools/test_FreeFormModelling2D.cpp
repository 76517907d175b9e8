// 2-D free-form modelling: the rounded region, the falloff, the per-vertex limits against a
// boundary mesh, and the tool driven by plane clicks, a pick and a drag on a headless view
// looking at a small sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "meshops/modelling/CQNL2DModelling.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/modelling/C2DModellingDlg.h"
#include "tools/modelling/C3DModelParamsDlg.h"
#include "tests/support/RangedFields.h"

namespace {

const float kCentre[3] = {0, 0, 0};

// The frame of a cut by the plane y = 0 with the curve along x: N = y, T = x, B = -z.
void SetFrame(CQNL2DModelling& engine)
{
    const float N[3] = {0, 1, 0}, T[3] = {1, 0, 0}, B[3] = {0, 0, -1};
    std::copy(N, N + 3, engine.m_N);
    std::copy(T, T + 3, engine.m_T);
    std::copy(B, B + 3, engine.m_B);
}

TEST(FreeFormModelling2DRegion, IsARoundedBoxWhoseDepthFallsFromTheCentre)
{
    CQNL2DModelling engine;
    SetFrame(engine);
    struct Case {
        float p[3];
        float R1, R2;
        int result;
        float depth;
    };
    const Case cases[] = {
        {{0, 0, 0}, 1, 1, 0, 1.0f},        // the centre
        {{0.7f, 0.7f, 0}, 1, 1, 0, 0.01f}, // R1 = R2: a disc across the plane
        {{0.8f, 0.8f, 0}, 1, 1, -1, 0},    // the square's corner is cut off
        {{0, 0, 0.99f}, 1, 1, 0, 0.01f},   // along B the region reaches R
        {{0.5f, 0.9f, 0}, 2, 1, 0, 0.1f},  // the straight part of a long region
        {{1.5f, 0.9f, 0}, 2, 1, -1, 0},    // beyond its rounded end
        {{0.1f, 0.1f, 0}, 0, 1, -1, 0},    // R1 = 0: empty
        {{0.1f, 0.1f, 0}, 1, 0, -1, 0},    // R2 = 0: empty
    };
    for (const Case& c : cases) {
        float depth = -1;
        EXPECT_EQ(engine.RegionDepth(c.p, kCentre, c.R1, c.R2, depth), c.result) << c.p[0] << " " << c.p[1];
        if (c.result == 0)
            EXPECT_NEAR(depth, c.depth, 2e-3f) << c.p[0] << " " << c.p[1];
    }
}

TEST(FreeFormModelling2DWeight, RampsOverTheOuterTransitionOfTheDepth)
{
    struct Case {
        float depth;
        int transition;
        float weight;
    };
    for (const Case& c : {Case{0.0f, 0, 1.0f}, Case{0.5f, 100, 0.5f}, Case{0.25f, 50, 0.5f}, Case{0.6f, 50, 1.0f},
                          Case{0.0f, 100, 0.0f}, Case{1.0f, 100, 1.0f}})
        EXPECT_NEAR(CQNL2DModelling::Weight(c.depth, c.transition), c.weight, 1e-5f)
            << "d " << c.depth << " t " << c.transition;
}

class FreeFormModelling2D : public ViewFixture {
protected:
    int Width() const override { return 200; }
    int Height() const override { return 200; }
    CObjTriMesh* AddSheet(const std::string& name, float z, float x0 = -5.0f, int nx = 20)
    {
        auto* sheet = new CObjTriMesh;
        MakeSheet(*sheet, nx, 20, 0.5f, z, x0, -5.0f);
        Doc().AddObject(nullptr, sheet, 0);
        sheet->SetName(name);
        return sheet;
    }
    void TearDown() override
    {
        if (auto* tool = dynamic_cast<CInteractionDlg*>(View().GetActiveElement()))
            tool->OnCancel();
        ViewFixture::TearDown();
    }
    static int TriangleNear(const CObjTriMesh& mesh, float x, float y)
    {
        int best = -1;
        float bestDistance = 1e30f;
        for (int i = 0; i < mesh.GetNumTriangles(); ++i) {
            float c[3];
            mesh.GetTriangleCenter(i, c);
            const float d = std::hypot(c[0] - x, c[1] - y);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
};

TEST_F(FreeFormModelling2D, EachVertexStopsInFrontOfTheBoundaryOrAfterTheMaximumMaterial)
{
    // The drag is along +z; the boundary 2 mm above covers only the half x < 0.
    CObjTriMesh* source = AddSheet("sheet", 0.0f);
    CObjTriMesh* half = AddSheet("half", 2.0f, -5.0f, 10);
    const float M = 3.0f;
    for (bool bounded : {true, false}) {
        CQNL2DModelling engine;
        CObjTriMesh* working = engine.PrepareModelling(source, bounded ? std::vector<CObjTriMesh*>{half}
                                                                        : std::vector<CObjTriMesh*>{},
                                                       M);
        SetFrame(engine);
        engine.SelectRegion(2.0f, 2.0f, TriangleNear(*working, 0.1f, 0.1f), kCentre);
        ASSERT_FALSE(engine.m_SelectedVertices.empty());
        float drag[3] = {0, 0, 10};
        engine.CalcBoundaries(drag);
        EXPECT_FLOAT_EQ(drag[2], 1.0f) << "the drag vector is normalized in place";
        const float V[3] = {0, 0, 10};
        engine.DeformRegion(V, 0);
        for (const CQNLPt* p : engine.m_SelectedVertices) {
            const float z = engine.m_DisplacedPoints[p - working->m_Points.data()].z;
            if (!bounded)
                EXPECT_NEAR(z, M, 1e-4f);
            else if (p->x < -0.01f)
                EXPECT_NEAR(z, 1.995f, 1e-4f) << "hit 2 mm away";
            else if (p->x > 0.01f)
                EXPECT_NEAR(z, M - 0.005f, 1e-4f) << "no hit";
        }
        engine.DeformRegionPreview(V, 0);
        EXPECT_NEAR(engine.m_DisplacedPoints[engine.m_SelectedVertices.front() - working->m_Points.data()].z, 10.0f,
                    1e-4f)
            << "the preview is not limited";
        engine.Cancel();
    }
}

TEST_F(FreeFormModelling2D, ToolCutsThePlanePicksTheCurveAndDragsTheRegion)
{
    CObjTriMesh* sheet = AddSheet("sheet", 0.0f);
    const int id = sheet->GetId();
    Fit();
    View().m_OpenGLFunc.SetTopView();
    Doc().m_Selection1 = {sheet};
    (*CQNLCommandRows::Get().Find(33118))(Doc());
    auto* params = dynamic_cast<C3DModelParamsDlg*>(View().GetActiveElement());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->GetWindowText(), "2D Modeling");
    params->SetDlgItemText(IDC_MP_MAX_RADIUS, "10");
    params->SetDlgItemText(IDC_MP_MAX_MATERIAL, "2");
    ASSERT_TRUE(params->UserClick(IDOK));
    auto* tool = dynamic_cast<C2DModellingDlg*>(View().GetActiveElement());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->m_nState, 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "LMB to move/rotate/zoom, then pick plane");

    // Two clicks on one screen point make no plane.
    ASSERT_TRUE(tool->UserClick(IDC_M2_PICK_PLANE));
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "LMB to pick, RMB to end, ESC to cancel");
    tool->OnScreenClick(100, 100, 0);
    tool->OnScreenClick(100, 100, 0);
    EXPECT_EQ(tool->m_nState, 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "LMB to move/rotate/zoom, then pick plane");

    // A vertical line on the screen: the plane stands on it along the view direction.
    ASSERT_TRUE(tool->UserClick(IDC_M2_PICK_PLANE));
    tool->OnScreenClick(100, 40, 0);
    tool->OnScreenClick(100, 160, 0);
    ASSERT_EQ(tool->m_nState, 1);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "2D Modelling, LMB to rotate, RMB to drag");
    ASSERT_FALSE(tool->m_WorkingSections.empty());
    EXPECT_NEAR(std::fabs(tool->m_PlaneNormal[2]), 0.0f, 1e-3f) << "the plane contains the view direction";

    // Pick the curve in the middle, then look along the plane's normal to drag within it.
    tool->OnShiftLButtonDown(100, 100);
    ASSERT_EQ(tool->m_nState, 3);
    ASSERT_GE(tool->m_nPickedTriangle, 0);
    ASSERT_FALSE(tool->m_Engine.m_SelectedVertices.empty());
    // Looking along the plane's normal, a SHIFT drag moves the region 1 mm up within the plane.
    View().m_OpenGLFunc.SetRightView();
    View().Redraw();
    int px = 0, py = 0;
    View().MakeCurrent();
    View().m_OpenGLFunc.Project(tool->m_P1[0], tool->m_P1[1], tool->m_P1[2] + 1.0f, px, py);
    tool->OnRightDrag(px, py, 5);
    EXPECT_EQ(tool->m_nState, 4) << "the drag previews";
    tool->OnTransformEnd(px, py);
    ASSERT_EQ(tool->m_nState, 5);
    const std::string transition = tool->GetDlgItemText(IDC_M3_TRANSITION);
    ExpectClampingField(*tool, IDC_M3_TRANSITION, {{"150", "100", true}, {"-2", "0", true}, {transition, transition}});
    EXPECT_TRUE(tool->IsDlgItemEnabled(IDC_M3_TRANSITION));
    EXPECT_FALSE(tool->IsDlgItemEnabled(IDC_M3_RADIUS));
    const float V[3] = {tool->m_P2[0] - tool->m_P1[0], tool->m_P2[1] - tool->m_P1[1], tool->m_P2[2] - tool->m_P1[2]};
    EXPECT_NEAR(V[2], 1.0f, 0.1f);
    EXPECT_NEAR(V[0], 0.0f, 1e-3f) << "the target lies in the plane";
    // Changing the transition in state 5 runs the bounded move again at once: rigid at 0.
    ASSERT_TRUE(tool->UserSetText(IDC_M3_TRANSITION, "0"));
    ASSERT_TRUE(tool->UserLeaveEdit(IDC_M3_TRANSITION));
    for (const CQNLPt* p : tool->m_Engine.m_SelectedVertices) {
        const CQNLPt& moved = tool->m_Engine.m_DisplacedPoints[p - tool->m_pWorkingMesh->m_Points.data()];
        EXPECT_NEAR(moved.z - p->z, V[2], 1e-4f);
    }

    // A pick with the transform button enables the region's radii: within 0 and their maxima
    // they take the nearest bound (and are put back).
    tool->OnTransformButtonDown(100, 100);
    const std::string r1 = tool->GetDlgItemText(IDC_M3_RADIUS), r2 = tool->GetDlgItemText(IDC_M2_R2);
    ExpectClampingField(*tool, IDC_M3_RADIUS, {{"25", "10.00", true}, {"-1", "0.00", true}, {r1, r1}});
    ExpectClampingField(*tool, IDC_M2_R2, {{"-1", "0.00", true}, {r2, r2}});
    tool->OnOK();
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindById(id), nullptr);
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), 1);
    EXPECT_EQ(step, "2D Modelling");
}

} // namespace
