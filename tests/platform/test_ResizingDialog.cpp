// The resizable dialog base and the dialog layer's rich edit, mixed check box and list
// right-button release, on the headless back end (no window frame: the window is the client).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/CQNLProfile.h"
#include "platform/CResizingDialog.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/support/TestSupport.h"

namespace {

enum { IDD_SIZABLE = 0x1A7, IDC_MOVES = 2001, IDC_STRETCHES, IDC_BOTH5, IDC_BOTH10, IDC_FIXED, IDC_LIST, IDC_BOX, IDC_PANE };

using K = CQNLControlKind;

const CQNLDialogTemplate kSizable{
    IDD_SIZABLE, "Sizable", 100, 80, kDialogResizable,
    {
        {IDC_MOVES, K::kPushButton, "Moves", 60, 60, 30, 10},       // 1 | 2
        {IDC_STRETCHES, K::kEdit, "", 10, 10, 40, 20},              // 4 | 8
        {IDC_BOTH5, K::kStatic, "", 10, 40, 20, 8},                 // 1 | 4: stretches only
        {IDC_BOTH10, K::kStatic, "", 40, 40, 10, 8},                // 2 | 8: stretches only
        {IDC_FIXED, K::kStatic, "", 70, 10, 10, 8},
        {IDC_LIST, K::kListBox, "", 10, 50, 30, 20},
        {IDC_BOX, K::kCheckBox, "Mixed", 70, 30, 20, 10},
        {IDC_PANE, K::kRichEdit, "", 40, 50, 10, 20, kStyleReadOnly | kStyleMultiLine},
    },
};

class CSizableDlg : public CResizingDialog {
public:
    CSizableDlg() : CResizingDialog(IDD_SIZABLE)
    {
        AddAnchor(IDC_MOVES, kAnchorRight | kAnchorBottom);
        AddAnchor(IDC_STRETCHES, kStretchRight | kStretchBottom);
        AddAnchor(IDC_BOTH5, kAnchorRight | kStretchRight);
        AddAnchor(IDC_BOTH10, kAnchorBottom | kStretchBottom);
        AddAnchor(IDC_FIXED, 0);
        AddAnchor(4711, kAnchorRight); // no such control: skipped
    }
    void OnListRightButtonUp(int id) override { m_RightButtonLists.push_back(id); }
    std::vector<int> m_RightButtonLists;
};

class ResizingDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessDialogs().Reset();
        QnlRegisterDialogTemplate(&kSizable);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        SetQnlProfilePath(TestTempDir("resizing-" + name) / "Casting.ini");
    }
    static int Saved(const char* key) { return QnlProfile().GetProfileInt("1a7", key, 0); }
    static CQNLRect Rect(const CQNLDialog& d, int id) { return d.GetDlgItemRect(id); }
};

TEST_F(ResizingDialog, AnchorsMoveAndStretchByTheChangeOfSize)
{
    CSizableDlg dlg;
    ASSERT_TRUE(dlg.Create());
    int cx = 0, cy = 0;
    dlg.GetClientSize(cx, cy);
    const CQNLRect moves = Rect(dlg, IDC_MOVES), stretches = Rect(dlg, IDC_STRETCHES), both5 = Rect(dlg, IDC_BOTH5),
                   both10 = Rect(dlg, IDC_BOTH10), fixed = Rect(dlg, IDC_FIXED);
    ASSERT_TRUE(dlg.UserResize(cx + 30, cy + 20));
    const CQNLRect m = Rect(dlg, IDC_MOVES), s = Rect(dlg, IDC_STRETCHES), b5 = Rect(dlg, IDC_BOTH5),
                   b10 = Rect(dlg, IDC_BOTH10), f = Rect(dlg, IDC_FIXED);
    // 1 | 2: moved by the change, same size.
    EXPECT_EQ(m.left, moves.left + 30);
    EXPECT_EQ(m.top, moves.top + 20);
    EXPECT_EQ(m.Width(), moves.Width());
    // 4 | 8: corner fixed, stretched.
    EXPECT_EQ(s.left, stretches.left);
    EXPECT_EQ(s.Width(), stretches.Width() + 30);
    EXPECT_EQ(s.Height(), stretches.Height() + 20);
    // 5 and 10: the stretch takes precedence, nothing moves.
    EXPECT_EQ(b5.left, both5.left);
    EXPECT_EQ(b5.Width(), both5.Width() + 30);
    EXPECT_EQ(b10.top, both10.top);
    EXPECT_EQ(b10.Height(), both10.Height() + 20);
    EXPECT_EQ(f.left, fixed.left);
    EXPECT_EQ(f.top, fixed.top);
    // Back to the start: everything where it was.
    dlg.UserResize(cx, cy);
    EXPECT_EQ(Rect(dlg, IDC_MOVES).left, moves.left);
    EXPECT_EQ(Rect(dlg, IDC_STRETCHES).Width(), stretches.Width());
    dlg.DestroyWindow();
}

TEST_F(ResizingDialog, TheCreationSizeIsTheMinimumAndTheGripShows)
{
    CSizableDlg dlg;
    ASSERT_TRUE(dlg.Create());
    int cx = 0, cy = 0, minCx = 0, minCy = 0;
    dlg.GetClientSize(cx, cy);
    dlg.GetMinTrackSize(minCx, minCy);
    EXPECT_EQ(minCx, cx);
    EXPECT_EQ(minCy, cy);
    EXPECT_TRUE(dlg.HasSizeGrip());
    dlg.UserResize(cx - 40, cy - 40);
    int nowCx = 0, nowCy = 0;
    dlg.GetClientSize(nowCx, nowCy);
    EXPECT_EQ(nowCx, cx);
    EXPECT_EQ(nowCy, cy);
    dlg.DestroyWindow();
}

TEST_F(ResizingDialog, TheSizeIsSavedOnlyAfterAResizeAndRestoredClampedToTheScreen)
{
    {
        CSizableDlg dlg;
        ASSERT_TRUE(dlg.Create());
        dlg.DestroyWindow();
    }
    EXPECT_EQ(Saved("CX"), 0) << "a window never resized writes nothing";
    int cx = 0, cy = 0;
    {
        CSizableDlg dlg;
        ASSERT_TRUE(dlg.Create());
        dlg.GetClientSize(cx, cy);
        dlg.UserResize(cx + 50, cy + 25);
        dlg.DestroyWindow();
    }
    EXPECT_EQ(Saved("CX"), cx + 50);
    EXPECT_EQ(Saved("CY"), cy + 25);
    {
        // The next window of the template opens at that size, its controls laid out for it.
        CSizableDlg dlg;
        ASSERT_TRUE(dlg.Create());
        int w = 0, h = 0;
        dlg.GetClientSize(w, h);
        EXPECT_EQ(w, cx + 50);
        EXPECT_EQ(h, cy + 25);
        CSizableDlg fresh;
        EXPECT_EQ(Rect(dlg, IDC_STRETCHES).Width(), Rect(fresh, IDC_STRETCHES).Width() + 50);
        dlg.DestroyWindow();
    }
    // A size saved on a larger screen is kept to the work area; one key 0 leaves the template.
    HeadlessDialogs().m_WorkArea = CQNLRect{0, 0, 640, 480};
    QnlProfile().WriteProfileInt("1a7", "CX", 5000);
    QnlProfile().WriteProfileInt("1a7", "CY", 4000);
    {
        CSizableDlg dlg;
        ASSERT_TRUE(dlg.Create());
        int w = 0, h = 0;
        dlg.GetClientSize(w, h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        dlg.DestroyWindow();
    }
    QnlProfile().WriteProfileInt("1a7", "CX", 0);
    {
        CSizableDlg dlg;
        ASSERT_TRUE(dlg.Create());
        int w = 0, h = 0;
        dlg.GetClientSize(w, h);
        EXPECT_EQ(w, cx);
        EXPECT_EQ(h, cy);
        dlg.DestroyWindow();
    }
}

TEST_F(ResizingDialog, RichEditScrollMixedCheckAndListRightButton)
{
    CSizableDlg dlg;
    ASSERT_TRUE(dlg.Create());
    // The rich edit: its scroll position in its range and the lines scrolled on.
    dlg.SetRange(IDC_PANE, 0, 100);
    dlg.SetDlgItemText(IDC_PANE, "one\ntwo\n");
    dlg.SetScrollPos(IDC_PANE, 100);
    dlg.LineScroll(IDC_PANE, 2);
    EXPECT_EQ(dlg.GetScrollPos(IDC_PANE), 100);
    EXPECT_EQ(dlg.FindControl(IDC_PANE)->scrolledLines, 2);
    // A mixed check box (2) is checked by a click, then unchecked by the next.
    dlg.CheckDlgButton(IDC_BOX, 2);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_BOX), 2);
    ASSERT_TRUE(dlg.UserClick(IDC_BOX));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_BOX), 1);
    ASSERT_TRUE(dlg.UserClick(IDC_BOX));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_BOX), 0);
    // The right button released over a list box reaches the dialog; other controls do not.
    EXPECT_TRUE(dlg.UserRightButtonUp(IDC_LIST));
    EXPECT_FALSE(dlg.UserRightButtonUp(IDC_BOX));
    EXPECT_EQ(dlg.m_RightButtonLists, std::vector<int>{IDC_LIST});
    dlg.DestroyWindow();
}

} // namespace
