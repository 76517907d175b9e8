// The view tools on a headless view with an off-screen OpenGL context: rectangle zoom (banner
// texts, the zoom to the dragged rectangle, a click without a drag, ESC), the rotation point
// by one pick, and the OpenGL pick test's modes and reports.
#include "tests/app/ViewTestSupport.h"

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "resources/FrameworkWindowIds.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/framework/COGLPickDlg.h"
#include "tools/framework/CRectZoomDlg.h"
#include "tools/framework/CSetRotationPointDlg.h"
#include "tools/framework/FrameworkToolRows.h"

namespace {

class ViewTools : public ViewFixture {
protected:
    int Width() const override { return 200; }
    int Height() const override { return 200; }
    // A flat square [-10, 10]^2 at z = 0 facing the viewer, fitted into the view.
    CObjTriMesh* AddSquare()
    {
        auto* mesh = new CObjTriMesh;
        MakeSheet(*mesh, 2, 2, 10.0f, 0.0f, -10.0f, -10.0f);
        mesh->SetName("Square");
        Doc().AddObject(nullptr, mesh, 0);
        Fit();
        return mesh;
    }
    COpenGLFunc& Camera() { return View().m_OpenGLFunc; }
};

TEST_F(ViewTools, RectangleZoomZoomsToTheDraggedRectangle)
{
    QNL_REQUIRE_VIEW_GL();
    AddSquare();
    auto* tool = dynamic_cast<CRectZoomDlg*>(QnlOpenFrameworkTool(new CRectZoomDlg, {}, IDD_EMPTY_TOOL));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateRectangle);
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "LMB to drag rectangle, ESC to cancel");
    const float zoomBefore = Camera().GetZoom();
    tool->OnRectStart(120, 130);
    EXPECT_EQ(tool->m_BannerText, "X: 120, Y: 130\n");
    // Dragged up and to the left: negative sizes in the banner, the same zoom.
    tool->OnDrag(80, 100, 1);
    EXPECT_EQ(tool->m_BannerText, "-40 x -30");
    auto distance = [](const float* p, const float* q) {
        return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    };
    const float size = std::max(distance(tool->m_A, tool->m_B), distance(tool->m_B, tool->m_C)) * 1.05f;
    const float middle[2] = {(tool->m_A[0] + tool->m_C[0]) / 2, (tool->m_A[1] + tool->m_C[1]) / 2};
    tool->OnDragEnd(80, 100);
    EXPECT_EQ(Doc().m_nToolActive, 0) << "the tool closed after one rectangle";
    EXPECT_NEAR(Camera().GetZoom(), size / Camera().GetSceneSize(), 1e-5f);
    EXPECT_LT(Camera().GetZoom(), zoomBefore);
    float centre[3];
    Camera().GetCenter(centre);
    EXPECT_NEAR(centre[0], middle[0], 1e-3f);
    EXPECT_NEAR(centre[1], middle[1], 1e-3f);
}

TEST_F(ViewTools, RectangleZoomWithoutADragOrWithEscLeavesTheCamera)
{
    QNL_REQUIRE_VIEW_GL();
    AddSquare();
    const float zoom = Camera().GetZoom();
    auto* click = dynamic_cast<CRectZoomDlg*>(QnlOpenFrameworkTool(new CRectZoomDlg, {}, IDD_EMPTY_TOOL));
    ASSERT_NE(click, nullptr);
    click->OnRectStart(50, 50);
    click->OnDragEnd(50, 50);
    EXPECT_EQ(Camera().GetZoom(), zoom);
    EXPECT_EQ(Doc().m_nToolActive, 0);
    auto* esc = dynamic_cast<CRectZoomDlg*>(QnlOpenFrameworkTool(new CRectZoomDlg, {}, IDD_EMPTY_TOOL));
    ASSERT_NE(esc, nullptr);
    esc->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Camera().GetZoom(), zoom);
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

TEST_F(ViewTools, RectangleZoomSceneBoxWithoutVisibleObjects)
{
    auto* tool = new CRectZoomDlg;
    float box[6];
    EXPECT_TRUE(tool->GetExtents(box[0], box[1], box[2], box[3], box[4], box[5]));
    EXPECT_EQ(box[0], -50.0f);
    EXPECT_EQ(box[5], 50.0f);
    delete tool;
}

TEST_F(ViewTools, RotationPointIsThePickedPointAndTheToolEnds)
{
    CObjTriMesh* square = AddSquare();
    auto* tool = QnlOpenFrameworkTool(new CSetRotationPointDlg, {square}, IDD_EMPTY_TOOL);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStatePicking);
    float hit[3] = {1.5f, -2.0f, 0.0f};
    tool->OnPick(square, 0, 0, hit, 4);
    float p[3];
    Camera().GetRotationPoint(p[0], p[1], p[2]);
    EXPECT_EQ(p[0], 1.5f);
    EXPECT_EQ(p[1], -2.0f);
    EXPECT_EQ(Doc().m_nToolActive, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
}

TEST_F(ViewTools, PickTestReportsTrianglesPointsAndNothingByMode)
{
    QNL_REQUIRE_VIEW_GL();
    CObjTriMesh* square = AddSquare();
    // The square small in the middle of the view, the corners empty.
    Camera().SetZoom(Camera().GetZoom() * 3.0f, true);
    auto* tool = dynamic_cast<COGLPickDlg*>(QnlOpenFrameworkTool(new COGLPickDlg, {square}, IDD_OGL_PICK));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetWindowText(), "Open GL Picking");
    EXPECT_EQ(tool->GetCheckedRadioButton(IDC_PICK_OBJECTS_MOVING, IDC_PICK_ELEMENTS_MOVING), IDC_PICK_ELEMENTS_MOVING);
    // Mode 4: every move picks the triangle under the mouse.
    tool->OnMouseMove(100, 100, 0);
    ASSERT_EQ(tool->m_pHitObject, square);
    EXPECT_GE(tool->m_nElementIndex, 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0],
              StrFormat("Triangle %d in Mesh %d ", tool->m_nElementIndex, square->GetId()));
    tool->OnMouseMove(2, 2, 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "nothing hit");
    EXPECT_EQ(tool->m_nElementIndex, -1);
    // A held button clears the report.
    tool->OnMouseMove(100, 100, 1);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "");
    // Mode 1: whole objects, reported once while the same object stays under the mouse.
    tool->UserClick(IDC_PICK_OBJECTS_MOVING);
    tool->OnMouseMove(100, 100, 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], StrFormat("Mesh %d ", square->GetId()));
    HeadlessUI().m_StatusText[0] = "unchanged";
    tool->OnMouseMove(101, 100, 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "unchanged");
    // Mode 2: only a double click picks.
    tool->UserClick(IDC_PICK_DOUBLECLICK);
    tool->OnMouseMove(100, 100, 0);
    EXPECT_EQ(tool->m_pHitObject, nullptr);
    tool->OnLButtonDblClk(0, 100, 100);
    EXPECT_EQ(tool->m_pHitObject, square);
    // The close box ends the tool.
    EXPECT_TRUE(tool->UserClose());
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

TEST_F(ViewTools, PickTestByMouseStopWaitsForARestAndCountsPositionZero)
{
    QNL_REQUIRE_VIEW_GL();
    auto* cloud = new CObjPtCloud;
    CQNLPt p;
    cloud->AddPoint(p);
    p.x = 5;
    cloud->AddPoint(p);
    cloud->SetName("Points");
    cloud->CalcBoundingBox();
    Doc().AddObject(nullptr, cloud, 0);
    Fit();
    auto* tool = dynamic_cast<COGLPickDlg*>(QnlOpenFrameworkTool(new COGLPickDlg, {cloud}, IDD_OGL_PICK));
    ASSERT_NE(tool, nullptr);
    tool->UserClick(IDC_PICK_MOUSE_STOP);
    EXPECT_TRUE(tool->HasTimer(1));
    int wx = 0, wy = 0;
    View().MakeCurrent();
    Camera().Project(0, 0, 0, wx, wy);
    // Still moving: the first tick only takes the sample.
    tool->OnMouseMove(wx + 20, wy, 0);
    tool->OnMouseMove(wx, wy, 0);
    tool->UserTimer(1);
    EXPECT_EQ(tool->m_pHitObject, nullptr);
    // Rested for one period: the pick.
    tool->UserTimer(1);
    ASSERT_EQ(tool->m_pHitObject, cloud);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], StrFormat("Point 0 in Cloud %d ", cloud->GetId()));
    // A rest at x = 0 is a sample like any other.
    tool->OnMouseMove(0, 7, 0);
    tool->UserTimer(1);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "nothing hit");
    tool->UserClick(IDC_PICK_ELEMENTS_MOVING);
    EXPECT_FALSE(tool->HasTimer(1));
    tool->UserClose();
}

} // namespace
