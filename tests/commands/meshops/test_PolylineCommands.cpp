#include <gtest/gtest.h>

#include "meshops/smoothing/CQNLSmoother.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/meshops/CommandSession.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tools/parameters/CKODDlg.h"
#include "tools/smoothing/CSmoothPolylineDlg.h"

using namespace fixtures;

class PolylineCommands : public CommandSession {
protected:
    void TearDown() override
    {
        HeadlessDialogs().Reset();
        CQNLModalScript<CSmoothPolylineDlg>::Clear();
        CommandSession::TearDown();
    }
};

TEST_F(PolylineCommands, ReverseOrderReplacesOrKeepsTheSource)
{
    CObjPtCloud pl;
    RandomPolyline(pl, 8, 4);
    CObjPtCloud* a = AddPolyline(pl, "LineA");
    CObjPtCloud* b = AddPolyline(pl, "LineB");
    std::string caption;
    int startChecked = -1;
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& dlg) {
        caption = dlg.GetWindowText();
        startChecked = dlg.IsDlgButtonChecked(CKODDlg::IDC_KEEP_OLD_DATA);
        dlg.UserClick(IDOK);
    });
    Run(33322, {a, b});
    EXPECT_EQ(caption, "Reverse Order");
    EXPECT_EQ(startChecked, 0);
    const auto reversed = InGroup("Reversed");
    ASSERT_EQ(reversed.size(), 2u);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2) << "the sources left into the undo step";
    EXPECT_EQ(reversed[0]->GetName(), "LineA");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(reversed[0]->m_Points[i].x, pl.m_Points[7 - i].x);
        EXPECT_EQ(reversed[0]->m_Points[i].colour, pl.m_Points[7 - i].colour);
        EXPECT_EQ(reversed[0]->m_Points[i].state, pl.m_Points[7 - i].state);
    }
    std::string undo;
    ASSERT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Reverse Order\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
    EXPECT_TRUE(InGroup("Reversed").empty());

    // With "KOD" 1 the check starts set and the source stays; Cancel changes nothing.
    App().m_nKOD = 1;
    CQNLObject* first = Doc().m_Objects.GetFirst();
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& dlg) {
        startChecked = dlg.IsDlgButtonChecked(CKODDlg::IDC_KEEP_OLD_DATA);
        dlg.UserClick(IDOK);
    });
    Run(33322, {first});
    EXPECT_EQ(startChecked, 1);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3);
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& dlg) { dlg.UserClick(IDCANCEL); });
    Run(33322, {first});
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3);
}

TEST_F(PolylineCommands, SmoothPolylineDialogChoicesReachTheFilter)
{
    CObjPtCloud pl;
    Circle(pl, 30, 4.0f);
    for (size_t i = 0; i < pl.m_Points.size(); ++i)
        pl.m_Points[i].x += (i % 2) ? 0.3f : -0.3f;
    CObjPtCloud* src = AddPolyline(pl, "Border");
    src->m_DisplayFlags = 4;
    CQNLModalScript<CSmoothPolylineDlg>::Push([](CSmoothPolylineDlg& dlg) {
        EXPECT_EQ(dlg.m_nIterations, 10);
        EXPECT_EQ(dlg.m_nMaskSize, 3);
        EXPECT_TRUE(dlg.m_bArithmeticChecked);
        EXPECT_FALSE(dlg.m_bLimitEnabled);
        // The user turns the limit on, types one, then picks the median after all.
        dlg.OnLimitOn(true);
        EXPECT_TRUE(dlg.m_bLimitEnabled);
        dlg.OnLimitChanged("0.25");
        EXPECT_EQ(dlg.m_fLimit, 0.25f);
        dlg.OnMedian();
        EXPECT_EQ(dlg.m_fLimit, -1.0f);
        EXPECT_FALSE(dlg.m_bOnEnabled);
        dlg.m_nMaskSize = 2;
        dlg.m_nClosed = 1;
        dlg.m_nIterations = 3;
        return dlg.OnOK() ? IDOK : IDCANCEL;
    });
    Run(33136, {src});
    const auto smoothed = InGroup("Smoothed");
    ASSERT_EQ(smoothed.size(), 1u);
    EXPECT_EQ(smoothed[0]->GetName(), "Border");
    EXPECT_EQ(smoothed[0]->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_EQ(smoothed[0]->m_DisplayFlags, 4 | 2);
    // Median over windows of 5 points, closed, three passes.
    CQNLSmoother sm;
    CObjPtCloud expected;
    sm.SmoothPolyline(&pl, 2, 2, 1, &expected, 3, -1.0f);
    ASSERT_EQ(smoothed[0]->GetNumPoints(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(smoothed[0]->m_Points[i].x, expected.m_Points[i].x);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
}

TEST_F(PolylineCommands, SmoothPolylineKeepsAShortPolylineAndChecksIterations)
{
    CObjPtCloud pl;
    Square(pl, 1.0f);
    CObjPtCloud* src = AddPolyline(pl, "Short");
    src->m_DisplayFlags = 2;
    CQNLModalScript<CSmoothPolylineDlg>::Push([](CSmoothPolylineDlg& dlg) {
        dlg.OnLimitOn(true);
        dlg.OnLimitChanged("");
        EXPECT_EQ(dlg.m_fLimit, -1.0f);
        dlg.m_nIterations = 100001;
        EXPECT_FALSE(dlg.OnOK());
        dlg.m_nIterations = 5;
        return IDOK; // Arithmetic, mask 3 (7 points) on 4 points, not closed
    });
    Run(33136, {src});
    const auto smoothed = InGroup("Smoothed");
    ASSERT_EQ(smoothed.size(), 1u);
    ASSERT_EQ(smoothed[0]->GetNumPoints(), 4) << "too short for the window: kept, not emptied";
    EXPECT_EQ(smoothed[0]->m_Points[2].x, 1.0f);
    EXPECT_EQ(smoothed[0]->m_DisplayFlags, 0) << "the closed flag follows the dialog";
}
