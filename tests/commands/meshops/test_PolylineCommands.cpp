/*
 * Drives the commands that reverse and smooth polylines, from their dialogs to the objects they
 * leave in the document. Each dialog answer is queued as a script before Run, because the script
 * plays while the command has its dialog open. The results are then fetched by group name and
 * compared with a local polyline that was never part of the document, or with a direct call of the
 * smoother on it. The scripts also check how the dialog reacts while it is being edited, before OK
 * hands its values to the command.
 */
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
    // The dialog state is reached through a global function and outlives the fixture, so a script
    // left unused would answer a dialog of the next test.
    void TearDown() override
    {
        HeadlessDialogs().Reset();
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
    // Two sources plus two results would make four; a count of two means that the results took the
    // place of the sources.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2) << "the sources left into the undo step";
    EXPECT_EQ(reversed[0]->GetName(), "LineA");
    // Point i has to match point 7 - i of the input, so 0 pairs with 7 and 3 with 4. Colour and
    // state are checked too, because they must move with their point.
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
    // After the undo the document holds the two sources again, so this is one of them.
    CQNLObject* first = Doc().m_Objects.GetFirst();
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& dlg) {
        startChecked = dlg.IsDlgButtonChecked(CKODDlg::IDC_KEEP_OLD_DATA);
        dlg.UserClick(IDOK);
    });
    Run(33322, {first});
    EXPECT_EQ(startChecked, 1);
    // The two sources and one new reversed line.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3);
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& dlg) { dlg.UserClick(IDCANCEL); });
    Run(33322, {first});
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3);
}

TEST_F(PolylineCommands, SmoothPolylineDialogChoicesReachTheFilter)
{
    using Dlg = CSmoothPolylineDlg;
    CObjPtCloud pl;
    Circle(pl, 30, 4.0f);
    // Moves neighbouring points to opposite sides in x, so the filter has a zigzag to work on.
    for (size_t i = 0; i < pl.m_Points.size(); ++i)
        pl.m_Points[i].x += (i % 2) ? 0.3f : -0.3f;
    CObjPtCloud* src = AddPolyline(pl, "Border");
    src->m_DisplayFlags = 4;
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_ITERATIONS), "10");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_MASK_SIZE), "3");
        EXPECT_TRUE(dlg.IsDlgButtonChecked(Dlg::IDC_ARITHMETIC));
        EXPECT_FALSE(dlg.IsDlgItemEnabled(Dlg::IDC_LIMIT));
        // The cast holds because command 33136 opens this dialog class. It lets the script read
        // the members while the dialog is still open.
        auto& d = static_cast<Dlg&>(dlg);
        // The user turns the limit on, types one, then picks the median after all.
        dlg.UserClick(Dlg::IDC_LIMIT_ON);
        EXPECT_TRUE(dlg.IsDlgItemEnabled(Dlg::IDC_LIMIT));
        dlg.UserSetText(Dlg::IDC_LIMIT, "0.25");
        // The member follows each edit at once, without waiting for OK.
        EXPECT_EQ(d.m_fLimit, 0.25f);
        dlg.UserSetText(Dlg::IDC_LIMIT, "abc");
        EXPECT_EQ(d.m_fLimit, 0.25f) << "a text without a number leaves the limit";
        dlg.UserSetText(Dlg::IDC_LIMIT, "0.5");
        dlg.UserClick(Dlg::IDC_MEDIAN);
        // The median works without a limit, so choosing it sets the member to -1 and disables the
        // box, but the typed text stays in the field.
        EXPECT_EQ(d.m_fLimit, -1.0f);
        EXPECT_FALSE(dlg.IsDlgItemEnabled(Dlg::IDC_LIMIT_ON));
        // Back to the mean: "On" is offered again, the limit stays off until it is checked.
        dlg.UserClick(Dlg::IDC_ARITHMETIC);
        EXPECT_TRUE(dlg.IsDlgItemEnabled(Dlg::IDC_LIMIT_ON));
        EXPECT_EQ(d.m_fLimit, -1.0f);
        dlg.UserClick(Dlg::IDC_LIMIT_ON);
        EXPECT_EQ(d.m_fLimit, 0.5f) << "checking takes the text still in the field";
        dlg.UserClick(Dlg::IDC_MEDIAN);
        dlg.UserSetText(Dlg::IDC_MASK_SIZE, "2");
        dlg.UserClick(Dlg::IDC_CLOSED);
        dlg.UserSetText(Dlg::IDC_ITERATIONS, "3");
        dlg.UserClick(IDOK);
    });
    Run(33136, {src});
    const auto smoothed = InGroup("Smoothed");
    ASSERT_EQ(smoothed.size(), 1u);
    EXPECT_EQ(smoothed[0]->GetName(), "Border");
    EXPECT_EQ(smoothed[0]->GetDisplayMode(), CQNLObject::kPolyline);
    // Closing the line adds bit 2 to the source's flags and keeps the rest: 4 becomes 6.
    EXPECT_EQ(smoothed[0]->m_DisplayFlags, 4 | 2);
    // Median over windows of 5 points, closed, three passes.
    CQNLSmoother sm;
    CObjPtCloud expected;
    // The mask size counts the points on each side, so 2 gives a window of 2 * 2 + 1 = 5. The
    // limit is -1 because the median was the last choice in the dialog.
    sm.SmoothPolyline(&pl, 2, 2, 1, &expected, 3, -1.0f);
    ASSERT_EQ(smoothed[0]->GetNumPoints(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(smoothed[0]->m_Points[i].x, expected.m_Points[i].x);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
}

TEST_F(PolylineCommands, SmoothPolylineKeepsAShortPolylineAndChecksIterations)
{
    using Dlg = CSmoothPolylineDlg;
    CObjPtCloud pl;
    Square(pl, 1.0f);
    CObjPtCloud* src = AddPolyline(pl, "Short");
    // The source starts with the closed bit set, so the 0 expected at the end shows that the bit
    // is cleared as well as set.
    src->m_DisplayFlags = 2;
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& dlg) {
        auto& d = static_cast<Dlg&>(dlg);
        dlg.UserClick(Dlg::IDC_LIMIT_ON);
        dlg.UserSetText(Dlg::IDC_LIMIT, "0.2");
        dlg.UserSetText(Dlg::IDC_LIMIT, "");
        EXPECT_EQ(d.m_fLimit, -1.0f) << "deleting the text switches the limit off";
        // One above the range the dialog accepts. OK then reports a message instead of closing,
        // and the same script goes on to correct the value.
        dlg.UserSetText(Dlg::IDC_ITERATIONS, "100001");
        dlg.UserClick(IDOK);
        EXPECT_FALSE(HeadlessUI().m_Messages.empty()) << "the range check keeps the dialog open";
        EXPECT_EQ(d.m_nIterations, 10) << "the members keep their values";
        dlg.UserSetText(Dlg::IDC_ITERATIONS, "5");
        dlg.UserClick(IDOK); // Arithmetic, mask 3 (7 points) on 4 points, not closed
    });
    Run(33136, {src});
    const auto smoothed = InGroup("Smoothed");
    ASSERT_EQ(smoothed.size(), 1u);
    // An open line of 4 points cannot fill a window of 7, so the points must come through
    // unchanged.
    ASSERT_EQ(smoothed[0]->GetNumPoints(), 4) << "too short for the window: kept, not emptied";
    EXPECT_EQ(smoothed[0]->m_Points[2].x, 1.0f);
    EXPECT_EQ(smoothed[0]->m_DisplayFlags, 0) << "the closed flag follows the dialog";
}
