// The anatomic reduction test dialog on a labelled crown over a stump: the complete reduction
// with the initial depths, a depth that is no number, an outlined area reduced down to the wall,
// and closing without OK.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "casting/commands/crowns/CCastTestAnatomicReductionDlg.h"
#include "tests/casting/AnatomicCrownSession.h"
#include "tests/support/DocumentObjectsState.h"
#include "tests/support/ToolWindowFields.h"

namespace {

class AnatomicReductionDialog : public AnatomicCrownSession {
protected:
    CCastTestAnatomicReductionDlg* Open()
    {
        EXPECT_TRUE(Doc().OnCommand(33683));
        return OpenDialog<CCastTestAnatomicReductionDlg>();
    }
};

} // namespace

TEST_F(AnatomicReductionDialog, InitialDepthsReduceOcclusalByThreeTenthsAndTheFacesByTwo)
{
    CCastTestAnatomicReductionDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const std::pair<int, const char*> texts[] = {{IDC_REDUCTION_PARTIAL_DEPTH, "-1"}, {IDC_REDUCTION_OCCLUSAL, "0.3"},
                                                 {IDC_REDUCTION_LABIAL, "0.2"},       {IDC_REDUCTION_LINGUAL, "0.2"},
                                                 {IDC_REDUCTION_MESIAL, "0.2"},       {IDC_REDUCTION_DISTAL, "0.2"}};
    for (const auto& [id, text] : texts)
        EXPECT_EQ(dlg->GetDlgItemText(id), text) << id;
    // The fixed margin band is not part of the movable part.
    EXPECT_GT(dlg->m_MovablePart.GetNumTriangles(), 0);
    EXPECT_LT(dlg->m_MovablePart.GetNumTriangles(), m_nCrownTriangles);
    for (const CQNLMeshTri& t : dlg->m_MovablePart.m_Triangles) {
        bool movable = false;
        for (int v : t.v)
            movable = movable || dlg->m_MovablePart.m_Points[static_cast<size_t>(v)].state >= 2;
        ASSERT_TRUE(movable);
    }
    // A depth that is no number is refused; nothing changes.
    dlg->UserSetText(IDC_REDUCTION_MESIAL, "abc");
    ASSERT_TRUE(dlg->UserClick(IDOK));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(QnlActiveElement(), dlg);
    EXPECT_EQ(Crowns().size(), 1u);
    dlg->UserSetText(IDC_REDUCTION_MESIAL, "0.2");

    float top0 = 0, radius0 = 0;
    Measure(*m_pCrown, top0, radius0);
    ASSERT_TRUE(dlg->UserClick(IDOK));
    EXPECT_EQ(QnlActiveElement(), nullptr);
    const std::vector<CObjTriMesh*> crowns = Crowns();
    ASSERT_EQ(crowns.size(), 2u);
    CObjTriMesh* reduced = crowns[0]->GetGroupName() == "Reduced" ? crowns[0] : crowns[1];
    CObjTriMesh* before = reduced == crowns[0] ? crowns[1] : crowns[0];
    EXPECT_EQ(reduced->GetGroupName(), "Reduced");
    EXPECT_EQ(before->GetDisplayMode(), CQNLObject::kTransparent);
    EXPECT_LT(before->GetNumTriangles(), m_nCrownTriangles) << "the movable part";
    float top = 0, radius = 0;
    Measure(*reduced, top, radius);
    EXPECT_NEAR(top, top0 - 0.3f, 0.05f) << "occlusal depth";
    EXPECT_NEAR(radius, radius0 - 0.2f, 0.05f) << "face depth";
    // Undo brings the whole crown back alone.
    Doc().m_Undo.Undo();
    ASSERT_EQ(Crowns().size(), 1u);
    EXPECT_EQ(Crowns()[0]->GetNumTriangles(), m_nCrownTriangles);
}

TEST_F(AnatomicReductionDialog, OutlinedAreaIsReducedToTheWallAndClosingWithoutOkKeepsTheCrown)
{
    CCastTestAnatomicReductionDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->UserClick(IDC_REDUCTION_SELECT));
    CPreplineDlg* curve = dlg->m_pCurveDialog;
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->m_nMode, 11);
    EXPECT_FALSE(dlg->IsWindowVisible());
    // A circle of radius 2.5 on the crown's round top (radius 4 about z = 4).
    ASSERT_NE(curve->m_pLine, nullptr);
    CObjPtCloud circle;
    MakeCircle(circle, 2.5f, 4.0f + std::sqrt(16.0f - 6.25f), 64);
    for (CQNLPt& p : circle.m_Points)
        p.state = 0;
    curve->m_pLine->m_Points = circle.m_Points;
    curve->NotifyChanged(curve->m_pLine);
    curve->OnOK();
    ASSERT_EQ(dlg->m_pCurveDialog, nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(QnlActiveElement(), dlg);
    CQNLObject* shown = Doc().m_Objects.FindByName("DrawRedArea");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetColor(), 0xFFC0C0);
    EXPECT_GT(dlg->m_ReductionArea.GetNumTriangles(), 0);
    for (const CQNLPt& p : dlg->m_ReductionArea.m_Points)
        ASSERT_LT(std::hypot(p.x, p.y), 2.7f) << "inside the outline";
    ASSERT_NE(Doc().m_Objects.FindByName("TelCrownRedArea"), nullptr);

    // Closing without OK keeps the crown and removes the line and the area display.
    dlg->CloseTool();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindByName("DrawRedArea"), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindByName("TelCrownRedArea"), nullptr);
    ASSERT_EQ(Crowns().size(), 1u);
    EXPECT_EQ(Crowns()[0], m_pCrown);

    // Again, now with OK and the partial depth -1: the top goes down to the wall, the sides stay.
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->UserClick(IDC_REDUCTION_SELECT));
    curve = dlg->m_pCurveDialog;
    ASSERT_NE(curve, nullptr);
    curve->m_pLine->m_Points = circle.m_Points;
    curve->NotifyChanged(curve->m_pLine);
    curve->OnOK();
    float top0 = 0, radius0 = 0;
    Measure(*m_pCrown, top0, radius0);
    ASSERT_TRUE(dlg->UserClick(IDOK));
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(Doc().m_Objects.FindByName("DrawRedArea"), nullptr);
    CObjTriMesh* reduced = nullptr;
    for (CObjTriMesh* c : Crowns())
        if (c->GetGroupName() == "Reduced")
            reduced = c;
    ASSERT_NE(reduced, nullptr);
    float top = 0, radius = 0;
    Measure(*reduced, top, radius);
    EXPECT_NEAR(top, top0 - 0.7f, 0.06f) << "down to the wall (0.02 mm kept)";
    EXPECT_NEAR(radius, radius0, 0.02f);
}

// The window held to the rules of dialogs (tests/support/ToolWindowFields.h): every depth, the
// partial one too (read by OK only once an area is outlined), refuses "nan", text, "" and a
// number outside its range with the range message on leaving and on every button, and neither
// "Select" nor OK acts on a refused value.
TEST_F(AnatomicReductionDialog, EveryDepthRefusesWhatItsRangeLeavesOutOnLeavingAndOnEveryButton)
{
    CCastTestAnatomicReductionDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    CToolWindowFieldDriver driver([this] { return DocumentObjectsState(Doc()); });
    std::vector<std::string> undeclared;
    EXPECT_EQ(driver.DriveWindow(*dlg, undeclared), 6);
    EXPECT_TRUE(undeclared.empty()) << undeclared.front();
    if (CToolWindowFieldDriver::StillOpen(dlg))
        dlg->UserClick(IDCANCEL);
}
