// The log window as the program installs it: the monitor's sink, fed by every log text,
// following the newest line, closed by ESC through the monitor and keeping its size in "c6".
#include <gtest/gtest.h>

#include "app/program/COutputWndDlg.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLProfile.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "resources/FrameworkWindowIds.h"
#include "tests/support/TestSupport.h"

namespace {

// Gives each test its own temporary folder and profile file, so a size stored under "c6" by one
// test is not found by another. The monitor is a singleton that outlives the test, so TearDown
// must undo what SetUp installs in it.
class OutputWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessDialogs().Reset();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        SetQnlProfilePath(TestTempDir("output-window-" + name) / "Casting.ini");
        QnlProfile().DeleteProfileEntry("c6", "");
        QnlInstallOutputWindow();
    }
    void TearDown() override
    {
        // The window is closed while its factory is still installed; a window left open would
        // carry its text and size into the next test.
        Monitor().CloseOutputWindow();
        SetQnlOutputSinkFactory(nullptr);
    }
    static CQNLMonitor& Monitor() { return *CQNLMonitor::GetInstance(); }
    // Null both when no sink is open and when the open sink is of another class, so the tests
    // assert on it before they use it.
    static COutputWndDlg* Window() { return dynamic_cast<COutputWndDlg*>(Monitor().GetOutputWindow()); }
};

TEST_F(OutputWindow, ShowsWhatIsLoggedFromItsOpeningOnAndFollowsTheNewestLine)
{
    // Logged while no window exists; the pane holding exactly "first\n" further down shows that
    // this text is not handed on later.
    Monitor().Log("before the window\n");
    Monitor().ShowOutputWindow();
    COutputWndDlg* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWindowText(), "Quarnel Output Window");
    EXPECT_TRUE(window->IsWindowVisible());
    Monitor().Log("first\n");
    EXPECT_EQ(window->GetDlgItemText(IDC_TEXT_PANE), "first\n");
    Monitor().LogFormat("%d files copied\n", 3);
    EXPECT_EQ(window->GetDlgItemText(IDC_TEXT_PANE), "first\n3 files copied\n");
    EXPECT_EQ(window->GetScrollPos(IDC_TEXT_PANE), 100);
    // Two texts were appended since the window opened, so 2 x 2 = 4.
    EXPECT_EQ(window->FindControl(IDC_TEXT_PANE)->scrolledLines, 4) << "two lines per append";
    // A new log file empties the window's text; the pane keeps the old one until the next text.
    window->ClearText();
    EXPECT_EQ(window->GetLogText(), "");
    Monitor().Log("after\n");
    EXPECT_EQ(window->GetDlgItemText(IDC_TEXT_PANE), "after\n");
}

TEST_F(OutputWindow, EscClosesItThroughTheMonitorAndReopeningStartsEmpty)
{
    Monitor().ShowOutputWindow();
    ASSERT_NE(Window(), nullptr);
    Monitor().Log("old text\n");
    // Compared as a difference, so other modeless dialogs that are open do not disturb the check.
    const int open = HeadlessDialogs().m_nOpenModeless;
    ASSERT_TRUE(Window()->UserKey(VK_ESCAPE));
    EXPECT_EQ(Monitor().GetOutputWindow(), nullptr);
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, open - 1);
    Monitor().Log("nobody reads this\n");
    Monitor().ShowOutputWindow();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->GetDlgItemText(IDC_TEXT_PANE), "");
    EXPECT_EQ(Window()->GetLogText(), "");
}

TEST_F(OutputWindow, AResizedWindowReopensAtItsSizeWithThePaneStretched)
{
    Monitor().ShowOutputWindow();
    ASSERT_NE(Window(), nullptr);
    // Both sizes are measured before the resize; the later checks compare with these and need no
    // fixed pixel numbers.
    int cx = 0, cy = 0;
    Window()->GetClientSize(cx, cy);
    const CQNLRect pane = Window()->GetDlgItemRect(IDC_TEXT_PANE);
    Window()->UserResize(cx + 120, cy + 60);
    EXPECT_EQ(Window()->GetDlgItemRect(IDC_TEXT_PANE).Width(), pane.Width() + 120);
    EXPECT_EQ(Window()->GetDlgItemRect(IDC_TEXT_PANE).Height(), pane.Height() + 60);
    Window()->UserClose();
    EXPECT_EQ(Monitor().GetOutputWindow(), nullptr);
    // The default 0 cannot equal cx + 120, so a missing entry fails here.
    EXPECT_EQ(QnlProfile().GetProfileInt("c6", "CX", 0), cx + 120);
    EXPECT_EQ(QnlProfile().GetProfileInt("c6", "CY", 0), cy + 60);
    Monitor().ShowOutputWindow();
    ASSERT_NE(Window(), nullptr);
    int w = 0, h = 0;
    Window()->GetClientSize(w, h);
    EXPECT_EQ(w, cx + 120);
    EXPECT_EQ(h, cy + 60);
    EXPECT_EQ(Window()->GetDlgItemRect(IDC_TEXT_PANE).Width(), pane.Width() + 120);
}

} // namespace
