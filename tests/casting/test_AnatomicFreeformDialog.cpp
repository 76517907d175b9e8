// The anatomic freeform test dialog on a closed labelled crown over a stump's wall: regions by mode, drags
// through the view with their history, OK with and without the wall, closing without OK.
#include <gtest/gtest.h>

#include <cmath>

#include "app/program/CQNLApp.h"
#include "casting/commands/crowns/CCastTestAnatomicFreeformDlg.h"
#include "platform/CQNLStringTable.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/casting/AnatomicCrownSession.h"

namespace {

class AnatomicFreeformDialog : public AnatomicCrownSession {
protected:
    struct QPointLike {
        int x = 0, y = 0;
    };
    // The crown's top over (1.5, 1.5), where a cusp is grabbed.
    float m_fTop = 0;
    CCastTestAnatomicFreeformDlg* Open()
    {
        UseClosedCrown();
        m_fTop = TopAt(1.5f, 1.5f);
        Fit();
        View().m_OpenGLFunc.SetTopView();
        View().Redraw();
        EXPECT_TRUE(Doc().OnCommand(33682));
        return OpenDialog<CCastTestAnatomicFreeformDlg>();
    }
    // The window position of the world point.
    QPointLike Pixel(float x, float y, float z)
    {
        QPointLike p;
        View().MakeCurrent();
        View().m_OpenGLFunc.Project(x, y, z, p.x, p.y);
        return p;
    }
    // A left drag from the window point by dx pixels to the right: hover, press, move, release.
    static void Drag(CCastTestAnatomicFreeformDlg& dlg, QPointLike at, int dx)
    {
        dlg.OnMouseMove(at.x, at.y, 0);
        ASSERT_GE(dlg.m_nRegion, 0) << "on the crown";
        dlg.OnLButtonDown(at.x, at.y, MK_LBUTTON);
        dlg.OnMouseMove(at.x + dx, at.y, MK_LBUTTON);
        dlg.OnLButtonUp(at.x + dx, at.y, 0);
    }
};

} // namespace

TEST_F(AnatomicFreeformDialog, RegionsFollowTheCheckedMode)
{
    CCastTestAnatomicFreeformDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_FREEFORM_CUSPS), 1);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_FREEFORM_BACK));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_FREEFORM_FORWARD));
    // The working copy replaced the crown under the crown's name.
    ASSERT_NE(dlg->m_pCrown, nullptr);
    EXPECT_NE(dlg->m_pCrown, m_pCrown);
    EXPECT_EQ(dlg->m_pCrown->GetName(), "Anatomic Crown");
    EXPECT_EQ(dlg->m_pCrown->GetGroupName(), "Freeformed");
    EXPECT_EQ(dlg->m_pCrown->IsVisible(), 0);
    const CObjTriMesh& crown = *dlg->m_pCrown;
    const int cusp = TriangleWhere(crown, [](const CQNLPt& p) { return (p.state & 0x7E0) == 0x40; });
    const int distal = TriangleWhere(crown, [](const CQNLPt& p) { return (p.state & 0x7800) == 0x2000; });
    ASSERT_GE(cusp, 0);
    ASSERT_GE(distal, 0);
    struct Case {
        int radio, triangle, region;
    };
    const Case cases[] = {{IDC_FREEFORM_CUSPS, cusp, 0x40}, {IDC_FREEFORM_CUSPS, distal, -1},
                          {IDC_FREEFORM_PARTS, distal, 8},  {IDC_FREEFORM_PARTS, cusp, -1},
                          {IDC_FREEFORM_COMPLETE, cusp, 0}, {IDC_FREEFORM_COMPLETE, distal, 0}};
    for (const Case& c : cases) {
        dlg->CheckRadioButton(IDC_FREEFORM_CUSPS, IDC_FREEFORM_PARTS, c.radio);
        EXPECT_EQ(dlg->ClassifyTriangle(c.triangle), c.region) << c.radio << " " << c.triangle;
    }
    // A triangle across two cusps (its corners in different quadrants) has no region.
    dlg->CheckRadioButton(IDC_FREEFORM_CUSPS, IDC_FREEFORM_PARTS, IDC_FREEFORM_CUSPS);
    int across = -1;
    for (int t = 0; t < crown.GetNumTriangles() && across < 0; ++t) {
        int bits = 0;
        bool top = true;
        for (int v : crown.m_Triangles[static_cast<size_t>(t)].v) {
            bits |= crown.m_Points[static_cast<size_t>(v)].state & 0x7E0;
            top = top && (crown.m_Points[static_cast<size_t>(v)].state & 0x8000);
        }
        if (top && (bits & (bits - 1)))
            across = t;
    }
    ASSERT_GE(across, 0);
    EXPECT_EQ(dlg->ClassifyTriangle(across), -1);

    // "Complete": every movable vertex is listed, at full weight 0.5 farther than 5 mm from the
    // fixed band, less near it, and the fixed vertices stay.
    dlg->CheckRadioButton(IDC_FREEFORM_CUSPS, IDC_FREEFORM_PARTS, IDC_FREEFORM_COMPLETE);
    dlg->m_nRegion = 0;
    dlg->BuildCompleteDragList();
    int movable = 0;
    for (const CQNLPt& p : crown.m_Points)
        movable += p.state >= 2;
    ASSERT_EQ(dlg->m_DragList.GetNumPoints(), movable);
    for (const CQNLPt& r : dlg->m_DragList.m_Points) {
        if (r.z > 5.6f)
            ASSERT_FLOAT_EQ(r.nx, 0.5f);
        ASSERT_LE(r.nx, 0.5f + 1e-6f);
    }
    // A part whose vertices form no whole triangle has no border: its weight is still defined.
    dlg->m_DragList.Clear();
    CObjTriMesh& work = *dlg->m_pCrown;
    for (CQNLPt& p : work.m_Points)
        p.state &= ~0x8;
    work.m_Points[static_cast<size_t>(work.m_Triangles[0].v[0])].state |= 0x8;
    dlg->m_nRegion = 8;
    dlg->BuildPartDragList();
    ASSERT_EQ(dlg->m_DragList.GetNumPoints(), 1);
    EXPECT_FLOAT_EQ(dlg->m_DragList.m_Points[0].nx, 0.5f) << "no falloff without a border";
    dlg->CloseTool();
}

TEST_F(AnatomicFreeformDialog, DragsMakeAHistoryAndClosingWithoutOkRestoresTheCrown)
{
    const int id = m_pCrown->GetId();
    CCastTestAnatomicFreeformDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const CObjTriMesh original(dlg->m_History[0]);
    // Each quadrant of the top is a cusp: grab the one at (1.5, 1.5).
    const float z = m_fTop;
    const QPointLike at = Pixel(1.5f, 1.5f, z);
    Drag(*dlg, at, 20);
    ASSERT_EQ(dlg->m_History.size(), 2u);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_FREEFORM_BACK));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_FREEFORM_FORWARD));
    EXPECT_FALSE(SamePoints(*dlg->m_pCrown, original)) << "the cusp moved";
    // Fixed vertices never move.
    for (size_t i = 0; i < original.m_Points.size(); ++i)
        if (original.m_Points[i].state == 1)
            ASSERT_EQ(dlg->m_pCrown->m_Points[i].z, original.m_Points[i].z);
    const CObjTriMesh first(*dlg->m_pCrown);
    Drag(*dlg, Pixel(1.5f, 1.5f, z), 20);
    Drag(*dlg, Pixel(1.5f, 1.5f, z), 20);
    ASSERT_EQ(dlg->m_History.size(), 4u);
    dlg->UserClick(IDC_FREEFORM_BACK);
    dlg->UserClick(IDC_FREEFORM_BACK);
    EXPECT_TRUE(SamePoints(*dlg->m_pCrown, first));
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_FREEFORM_FORWARD));
    Drag(*dlg, Pixel(1.5f, 1.5f, z), -20);
    ASSERT_EQ(dlg->m_History.size(), 3u) << "the opened crown, the first drag and the new one";
    EXPECT_TRUE(SamePoints(dlg->m_History[0], original));
    EXPECT_TRUE(SamePoints(dlg->m_History[1], first));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_FREEFORM_FORWARD));
    // Ctrl held: no drag.
    dlg->OnMouseMove(at.x, at.y, 0);
    dlg->OnLButtonDown(at.x, at.y, MK_LBUTTON | MK_CONTROL);
    EXPECT_FALSE(dlg->m_bDragging);

    dlg->CloseTool();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    const std::vector<CObjTriMesh*> crowns = Crowns();
    ASSERT_EQ(crowns.size(), 1u);
    EXPECT_EQ(crowns[0]->GetId(), id);
    EXPECT_TRUE(SamePoints(*crowns[0], original));
    EXPECT_EQ(crowns[0]->IsVisible(), 1);
}

TEST_F(AnatomicFreeformDialog, FailedWallPassKeepsTheShownStepAndOkKeepsTheResult)
{
    CCastTestAnatomicFreeformDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const float z = m_fTop;
    Drag(*dlg, Pixel(1.5f, 1.5f, z), 10);
    const CObjTriMesh shown(*dlg->m_pCrown);
    // Without the wall the pass fails: the message, and the crown still shows the step.
    m_pWall->SetName("Wall");
    ASSERT_TRUE(dlg->UserClick(IDOK));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], QnlLoadString(345));
    EXPECT_EQ(QnlActiveElement(), dlg);
    EXPECT_TRUE(SamePoints(*dlg->m_pCrown, shown));
    m_pWall->SetName("MinWallThickness");
    ASSERT_TRUE(dlg->UserClick(IDOK));
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    const std::vector<CObjTriMesh*> crowns = Crowns();
    ASSERT_EQ(crowns.size(), 1u);
    EXPECT_EQ(crowns[0]->GetGroupName(), "Freeformed");
    EXPECT_EQ(crowns[0]->IsVisible(), 1);
    EXPECT_NE(crowns[0], m_pCrown);
}
