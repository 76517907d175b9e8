// The toolbox commands' parameter dialogs driven by control id: what the caller set is shown,
// what the user typed comes back on OK, Cancel gives nothing back, and an unreadable number keeps
// the dialog open. The one-value and two-value dialogs sit at the right edge of the active view.
#include "tests/app/ViewTestSupport.h"

#include "app/program/CQNLColorDlg.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tools/editing/CClipMeshDlg.h"
#include "tools/parameters/CDoubleParamDlg.h"
#include "tools/parameters/CKODDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

// Starts each test with empty message and dialog records, because HeadlessUI() and
// HeadlessDialogs() hand out shared objects that outlive a single test. The counts and the back()
// lookups below rely on that clean start.
class ToolboxDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        HeadlessDialogs().Reset();
    }
    // A script still queued because its dialog was never opened would otherwise run in the first
    // dialog of a later test.
    void TearDown() override { HeadlessDialogs().Reset(); }
    // The next modal dialog runs the script.
    void Answer(std::function<void(CQNLDialog&)> script) { HeadlessDialogs().m_ModalScript.push_back(std::move(script)); }
};

// Both start values are tried, so a dialog that ignored m_nKeepOldData and always showed the same
// check would fail one round. The click flips the check, so 0 comes back as 1 and 1 as 0, which is
// 1 - start.
TEST_F(ToolboxDialogs, KeepOldDataShowsCaptionAndCheckAndReturnsTheCheck)
{
    for (int start : {0, 1}) {
        CKODDlg dlg;
        dlg.m_Caption = "Split Meshes";
        dlg.m_nKeepOldData = start;
        // Neither check state is -1, so the comparison after DoModal also fails if the script did
        // not run.
        int shown = -1;
        Answer([&](CQNLDialog& d) {
            shown = d.IsDlgButtonChecked(1015);
            EXPECT_EQ(d.FindControl(1015)->tmpl.text, "Keep old data");
            d.UserClick(1015);
            d.UserClick(IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(shown, start);
        EXPECT_EQ(dlg.m_nKeepOldData, 1 - start);
        EXPECT_EQ(HeadlessDialogs().m_ModalTemplates.back(), 137);
        EXPECT_EQ(HeadlessDialogs().m_ModalCaptions.back(), "Split Meshes");
    }
    // The click has already cleared the box when Cancel comes, yet the member keeps its 1: the
    // control's state reaches the member on OK only.
    CKODDlg cancelled;
    cancelled.m_nKeepOldData = 1;
    Answer([](CQNLDialog& d) {
        d.UserClick(1015);
        d.UserClick(IDCANCEL);
    });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.m_nKeepOldData, 1);
}

// One dialog object is opened twice. The first run accepts a value after a refused one, the second
// is cancelled and must leave the results of the first in place.
TEST_F(ToolboxDialogs, SingleParamShowsTextsAndReturnsValueAndCheck)
{
    CSingleParamInputDlg dlg;
    EXPECT_EQ(dlg.m_fValue, 0.0f);
    EXPECT_EQ(dlg.m_nKeepOldData, 0);
    dlg.m_Caption = "Correct Fold-Overs";
    dlg.m_Label = "Max allowed normal angle:";
    // The two escaped bytes are the degree sign in UTF-8. The spaces after it are part of the text
    // and must reach the control untrimmed.
    dlg.m_Unit = "\xC2\xB0     ";
    dlg.m_fValue = 90.0f;
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Correct Fold-Overs");
        EXPECT_EQ(d.GetDlgItemText(1136), "Max allowed normal angle:");
        EXPECT_EQ(d.GetDlgItemText(1248), "\xC2\xB0     ") << "trailing spaces kept";
        // Read back as a number, so this check does not depend on how many decimals the field
        // shows.
        float shown = 0;
        EXPECT_TRUE(d.GetDlgItemFloat(1137, shown));
        EXPECT_EQ(shown, 90.0f);
        EXPECT_EQ(d.IsDlgButtonChecked(1087), 0);
        EXPECT_EQ(d.FindControl(1087)->tmpl.text, "Keep old data");
        d.UserSetText(1137, "not a number");
        d.UserClick(IDOK); // refused: stays open
        d.UserSetText(1137, "45.5");
        d.UserClick(1087);
        d.UserClick(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_fValue, 45.5f);
    EXPECT_EQ(dlg.m_nKeepOldData, 1);
    // The refused OK reports once and the accepted one adds nothing, hence exactly one message for
    // two clicks on OK.
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a number between 0 and 180.") << "the angle's range";

    // The members still hold 45.5 and 1 from the accepted run, so a 7 taken over despite Cancel
    // would show in m_fValue.
    Answer([](CQNLDialog& d) {
        d.UserSetText(1137, "7");
        d.UserClick(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_fValue, 45.5f);
}

// Here the check starts at 1 and is cleared, the opposite direction to the one-value test. The two
// numbers are compared as text, which pins the three decimals: 0.1 is shown as 0.100.
TEST_F(ToolboxDialogs, DoubleParamReturnsBothValues)
{
    CDoubleParamDlg dlg;
    dlg.m_Caption = "Remove Degenerate Tris";
    dlg.m_Label1 = "Max ratio:";
    dlg.m_fValue1 = 0.1f;
    dlg.m_Label2 = "Max angle:";
    dlg.m_Unit2 = "\xC2\xB0";
    dlg.m_fValue2 = 150.0f;
    dlg.m_nKeepOldData = 1;
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1003), "Max ratio:");
        // The caller gave no unit for the first value, so its unit text stays empty while the
        // second shows the degree sign.
        EXPECT_EQ(d.GetDlgItemText(1004), "");
        EXPECT_EQ(d.GetDlgItemText(1523), "Max angle:");
        EXPECT_EQ(d.GetDlgItemText(1524), "\xC2\xB0");
        EXPECT_EQ(d.GetDlgItemText(1182), "0.100");
        EXPECT_EQ(d.GetDlgItemText(1183), "150.000");
        EXPECT_EQ(d.IsDlgButtonChecked(1087), 1);
        EXPECT_EQ(d.FindControl(1087)->tmpl.text, "Keep Old Data");
        // This entry is made before the refused OK and not repeated afterwards. The final 0.25
        // therefore shows that a refusal leaves the other field as the user typed it.
        d.UserSetText(1182, "0.25");
        d.UserSetText(1183, "");
        d.UserClick(IDOK); // the empty second value is refused
        d.UserSetText(1183, "120");
        d.UserClick(1087);
        d.UserClick(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_fValue1, 0.25f);
    EXPECT_EQ(dlg.m_fValue2, 120.0f);
    EXPECT_EQ(dlg.m_nKeepOldData, 0);
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessDialogs().m_ModalCaptions.back(), "Remove Degenerate Tris");
}

// Only the z part of the normal is set by the caller, so the five zeros shown are the dialog's own
// start values.
TEST_F(ToolboxDialogs, ClipMeshReturnsCentreAndNormalOrNothingOnCancel)
{
    CClipMeshDlg dlg;
    dlg.m_fNormalZ = 1.0f;
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Clip Mesh");
        // Centre x, y, z come first, then normal x, y, z. The arrays got and want further down use
        // the same order and must be changed together with this one.
        const int ids[6] = {1224, 1225, 1226, 1154, 1155, 1156};
        const char* shown[6] = {"0.000", "0.000", "0.000", "0.000", "0.000", "1.000"};
        const char* typed[6] = {"1", "2", "3", "-1", "0.5", "0"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(d.GetDlgItemText(ids[i]), shown[i]) << ids[i];
            d.UserSetText(ids[i], typed[i]);
        }
        d.UserClick(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const float got[6] = {dlg.m_fCenterX, dlg.m_fCenterY, dlg.m_fCenterZ, dlg.m_fNormalX, dlg.m_fNormalY, dlg.m_fNormalZ};
    // The six values differ from each other and from what was shown, so swapped or skipped fields
    // are noticed. The normal comes back as typed, not scaled to length 1: (-1, 0.5, 0) has a
    // length of about 1.118.
    const float want[6] = {1, 2, 3, -1, 0.5f, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], want[i]) << i;

    Answer([](CQNLDialog& d) {
        d.UserSetText(1226, "9");
        d.UserClick(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_fCenterZ, 3.0f);
}

using ToolboxDialogPlacement = ViewFixture;

// The right edge of the dialog lies on the view's right edge (test pane at 100..164, 50..114);
// the one-value dialog's own layout is tested in test_SingleParamInputDlg.cpp.
TEST_F(ToolboxDialogPlacement, ValueDialogsSitAtTheRightEdgeOfTheActiveView)
{
    // This fixture is ViewFixture, not ToolboxDialogs, so the test clears the dialog records
    // itself, before and after.
    HeadlessDialogs().Reset();
    // Only the right and top edges are fixed by the view; the left edge depends on the dialog's
    // width, so it is merely required to lie left of the right one. The closing click is needed to
    // end the modal run.
    auto check = [](CQNLDialog& d) {
        int left, top, right, bottom;
        d.GetWindowRect(left, top, right, bottom);
        EXPECT_EQ(right, 164) << d.GetTemplateId();
        EXPECT_EQ(top, 50) << d.GetTemplateId();
        EXPECT_LT(left, right);
        d.UserClick(IDOK);
    };
    HeadlessDialogs().m_ModalScript.push_back(check);
    CDoubleParamDlg twin;
    EXPECT_EQ(twin.DoModal(), IDOK);
    HeadlessDialogs().Reset();
}

// The colour chooser starts from the colour given with CC_RGBINIT (black without it), gives the
// chosen colour reference back, and returns to the view's right edge after a resize.
TEST_F(ToolboxDialogPlacement, ColorDialogStartsFromTheColourAndStaysAtTheViewsRightEdge)
{
    HeadlessDialogs().Reset();
    // Returns the width so that the caller can also check that re-placing the window keeps its new
    // size.
    auto atViewEdge = [](CQNLDialog& d) {
        int left, top, right, bottom;
        d.GetWindowRect(left, top, right, bottom);
        EXPECT_EQ(right, 164);
        EXPECT_EQ(top, 50);
        return right - left;
    };
    int start = -1;
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        start = d.GetPos(CQNLColorDlg::IDC_COLOR);
        atViewEdge(d);
        // The user makes the window wider at its left edge: it moves back to the view's edge.
        int left, top, right, bottom;
        // Taken before the move, so the expected width further down is the old width plus 80.
        d.GetWindowRect(left, top, right, bottom);
        // Moving left by 80 and widening by 80 leaves the right edge where it was. The 30 added to
        // the top is what makes the re-placing visible: it must return from 80 to 50.
        d.MoveWindow(left - 80, top + 30, right - left + 80, bottom - top);
        d.UserResize(right - left + 80, bottom - top);
        EXPECT_EQ(atViewEdge(d), right - left + 80);
        d.UserChooseColor(CQNLColorDlg::IDC_COLOR, 0x00336699);
        d.UserClick(IDOK);
    });
    CQNLColorDlg dlg;
    dlg.m_Color = 0x00112233;
    dlg.m_nFlags |= CQNLColorDlg::CC_RGBINIT;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(start, 0x00112233);
    EXPECT_EQ(dlg.GetColor(), 0x00336699);
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates.back(), 10);

    // The variable start still holds the first run's 0x00112233, so the 0 expected below can only
    // come from this second run.
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        start = d.GetPos(CQNLColorDlg::IDC_COLOR);
        d.UserChooseColor(CQNLColorDlg::IDC_COLOR, 0x00FFFFFF);
        d.UserClick(IDCANCEL);
    });
    // The colour is passed without the flag, so it is not shown in the chooser, but it is still
    // what GetColor returns after Cancel, rather than black or the white picked in the script.
    CQNLColorDlg plain(0x00445566);
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
    EXPECT_EQ(start, 0) << "without CC_RGBINIT the chooser starts from black";
    EXPECT_EQ(plain.GetColor(), 0x00445566);
    HeadlessDialogs().Reset();
}

} // namespace
