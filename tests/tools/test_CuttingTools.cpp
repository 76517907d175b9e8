// The fence cut, cylinder cut and section line tools driven through the view's mouse routing
// on a 64 x 64 view of a sheet seen from the top.
#include "tests/tools/ScriptedViewFixture.h"

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/editing/CCircleSelectDlg.h"
#include "tools/editing/CCutFenceDlg.h"
#include "tools/editing/CCutObjDlg.h"
#include "tools/editing/CEditOneIntersectDlg.h"
#include "tools/editing/EditToolRows.h"
#include "tools/inspection/CAnaSliceObjParamDlg.h"
#include "tools/parameters/CKODDlg.h"

namespace {

class CuttingTools : public ScriptedViewFixture {
protected:
    void SetUp() override
    {
        ScriptedViewFixture::SetUp();
        m_pMesh = new CObjTriMesh;
        MakeSheet(*m_pMesh, 20, 20, 0.5f, 0.0f, -5.0f, -5.0f);
        m_pMesh->SetName("Sheet");
        Doc().AddObject(nullptr, m_pMesh, 0);
        Fit();
    }
    template <class Tool>
    Tool* Open(Tool* tool)
    {
        EXPECT_NE(QnlOpenEditTool(tool, {m_pMesh}), nullptr);
        return tool;
    }
    void Click(int x, int y) { View().OnLButtonDown(x, y, MK_LBUTTON), View().OnLButtonUp(x, y, 0); }
    // The mouse comes to the place first, as it does in the program.
    void RightClick(int x, int y)
    {
        View().OnMouseMove(x, y, 0);
        View().OnRButtonDown(x, y, MK_RBUTTON), View().OnRButtonUp(x, y, 0);
    }
    bool ToolOpen() { return Doc().m_nToolActive == 1; }
    float WorldWidth(int pixels)
    {
        float a[3], b[3];
        View().m_OpenGLFunc.UnProject(0, 0, 0.1, a[0], a[1], a[2]);
        View().m_OpenGLFunc.UnProject(pixels, 0, 0.1, b[0], b[1], b[2]);
        return std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    }
    CObjTriMesh* m_pMesh = nullptr;
};

} // namespace

TEST_F(CuttingTools, TheFenceNeedsTwoClicksAndTheCursorBeforeTheCutDialogShows)
{
    // One click and the right button: a fence of two corners, no dialog.
    Open(new CCutFenceDlg);
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "LMB to pick, RMB to end, ESC to cancel");
    Click(10, 10);
    RightClick(50, 10);
    EXPECT_FALSE(ToolOpen());
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty());

    // ESC after clicks ends without a cut or an undo step.
    Open(new CCutFenceDlg);
    Click(10, 10);
    Click(50, 10);
    View().OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_FALSE(ToolOpen());
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty());
    EXPECT_EQ(UndoName(), "");

    // Two clicks and the right button at a third place: a triangle, closed, and the dialog.
    auto* tool = Open(new CCutFenceDlg);
    size_t corners = 0;
    Answer([&](CQNLDialog& d) {
        corners = tool->m_Fence.m_Points.size();
        EXPECT_EQ(d.GetWindowText(), "Cut");
        EXPECT_EQ(d.GetCheckedRadioButton(CCutObjDlg::IDC_INSIDE, CCutObjDlg::IDC_SPLIT), CCutObjDlg::IDC_INSIDE);
        d.UserClick(IDOK);
    });
    Click(10, 10);
    View().OnMouseMove(30, 30, 0);
    Click(54, 10);
    RightClick(32, 54);
    EXPECT_EQ(corners, 4u) << "three corners and the first again";
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{CCutObjDlg::IDD});
    EXPECT_FALSE(ToolOpen());
    const std::vector<CQNLObject*> cut = InGroup("Cut");
    ASSERT_EQ(cut.size(), 1u) << "Inside removes the seen triangles in the fence";
    EXPECT_LT(static_cast<CObjTriMesh*>(cut[0])->GetNumTriangles(), m_pMesh->GetNumTriangles());
    EXPECT_GT(static_cast<CObjTriMesh*>(cut[0])->GetNumTriangles(), 0);
    Doc().m_Undo.Undo();
    EXPECT_TRUE(InDocument(m_pMesh));
    EXPECT_TRUE(InGroup("Cut").empty());
}

TEST_F(CuttingTools, TheCylinderToolPlacesAClampedCircleAndCutsOnlyWithARadius)
{
    // The right button before any left click ends without the cut dialog.
    Open(new CCircleSelectDlg);
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "LMB to pick/drag, mouse wheel for radius, RMB to confirm, ESC to cancel");
    RightClick(20, 20);
    EXPECT_FALSE(ToolOpen());
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty());

    auto* tool = Open(new CCircleSelectDlg);
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_LT(tool->m_fRadius, 0.0f) << "no circle: the wheel changes nothing";
    Click(32, 32);
    EXPECT_NEAR(tool->m_fRadius, WorldWidth(6), 1e-4f) << "a tenth of the 64-pixel side, truncated";
    EXPECT_FLOAT_EQ(tool->m_Axis[2], 1.0f);
    // The wheel never takes the radius above half the world width of the larger side.
    for (int i = 0; i < 50; ++i)
        View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_NEAR(tool->m_fRadius, 0.5f * WorldWidth(64), 1e-4f);
    // Dragging moves the centre, axis and radius stay.
    const float radius = tool->m_fRadius;
    View().OnLButtonDown(40, 32, MK_LBUTTON);
    View().OnMouseMove(44, 32, MK_LBUTTON);
    View().OnLButtonUp(44, 32, 0);
    EXPECT_FLOAT_EQ(tool->m_fRadius, radius);
    EXPECT_GT(tool->m_Center[0], 0.0f);
    // Down to 0: the right button ends without a cut.
    for (int i = 0; i < 200; ++i)
        View().OnMouseWheel(0, -120, 0, 0);
    EXPECT_EQ(tool->m_fRadius, 0.0f);
    RightClick(32, 32);
    EXPECT_FALSE(ToolOpen());
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty());

    // With a radius the dialog comes; Cancel leaves the sheet as it was, the tool ends.
    Open(new CCircleSelectDlg);
    Click(32, 32);
    Answer([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    RightClick(32, 32);
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{CCutObjDlg::IDD});
    EXPECT_FALSE(ToolOpen());
    EXPECT_TRUE(InDocument(m_pMesh));
    EXPECT_EQ(CountObjects(), 1);
}

TEST_F(CuttingTools, TheSectionLineCutsAlongTheLineOfSight)
{
    auto* tool = Open(new CEditOneIntersectDlg);
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "LMB to pick, RMB or ESC to cancel");
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Cross Section");
        d.UserClick(IDOK);
    });
    float p1[3];
    View().m_OpenGLFunc.UnProject(50, 20, 0.01, p1[0], p1[1], p1[2]);
    Click(10, 20);
    EXPECT_EQ(tool->m_Points.m_Points.size(), 1u);
    Click(50, 20);
    EXPECT_FALSE(ToolOpen());
    // A horizontal line in the top view: the plane through P1 with the normal along y.
    const std::vector<CQNLObject*> sections = InGroup("Cross section 1");
    ASSERT_EQ(sections.size(), 1u);
    for (const CQNLPt& p : static_cast<CObjPtCloud*>(sections[0])->m_Points)
        ASSERT_NEAR(p.y, p1[1], 1e-4f);
    EXPECT_TRUE(InDocument(m_pMesh)) << "Keep old data was checked";
}

TEST_F(CuttingTools, TheOtherSectionLineModes)
{
    // Slices: ESC before the first click still opens the slice analysis (its parameters).
    auto* slices = new CEditOneIntersectDlg;
    slices->m_nMode = CEditOneIntersectDlg::kSliceObjects;
    Open(slices);
    View().OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{CAnaSliceObjParamDlg::IDD});

    // The grey-value profile needs a CT stack as the first object: on a mesh it shows nothing.
    const int windows = HeadlessDialogs().m_nOpenModeless;
    auto* profile = new CEditOneIntersectDlg;
    profile->m_nMode = CEditOneIntersectDlg::kGreyvalueProfile;
    Open(profile);
    Click(10, 20);
    Click(50, 20);
    EXPECT_FALSE(ToolOpen());
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, windows);

    // Plane construction: the plane through the line, as a plane object.
    auto* construct = new CEditOneIntersectDlg;
    construct->m_nMode = CEditOneIntersectDlg::kConstructPlane;
    Open(construct);
    Click(10, 20);
    Click(50, 20);
    ASSERT_EQ(InGroup("Construced").size(), 1u);
    float n[3];
    static_cast<CObjPlane*>(InGroup("Construced")[0])->GetNormal(n[0], n[1], n[2]);
    EXPECT_NEAR(std::fabs(n[1]), 1.0f, 1e-4f);
}
