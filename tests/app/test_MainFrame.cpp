// The main frame on the headless window: the three-view layout, the services through which
// tools reach all views, command routing and the frame's own commands, the autosave offer and
// dropped files.
#include <fstream>

#include "app/frame/CMainFrame.h"
#include "app/view/CQNLFrameView.h"
#include "objects/io/CQNLImportData.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessFrameHost.h"
#include "tests/app/AppFixture.h"

namespace {
constexpr unsigned kViewCommand = 39100;
constexpr unsigned kTargetCommand = 39101;

// A view that records what the frame asks of it.
struct CTestFrameView : CQNLFrameView {
    void AttachHost(CQNLViewHost* host) override { m_pHost = host; }
    void OnInitGL() override {}
    void OnDestroyGL() override {}
    void OnResize(int width, int height) override { m_Sizes.push_back({width, height}); }
    void OnPaint() override {}
    void OnMouse(const CQNLMouseEvent&) override {}
    void OnKey(const CQNLKeyEvent&) override {}
    void OnTimer(int) override {}
    bool OnCommand(unsigned id) override
    {
        // Ids that the view declines are recorded too. Returning false is what lets the frame go
        // on to its command targets.
        m_Commands.push_back(id);
        return id == kViewCommand;
    }
    bool OnUpdateCommand(CQNLCmdUI& cmdUI) override { return cmdUI.id == kViewCommand; }
    void OnUpdate(int hint) override { m_Hints.push_back(hint); }
    void SetActiveElement(CQNLInteractionElement* element) override { m_pElement = element; }
    CQNLInteractionElement* GetActiveElement() const override { return m_pElement; }
    void SetHiddenObjectId(int id) override { m_nHidden = id; }
    void SetHighlightList(const std::vector<unsigned>& ids) override { m_Highlight = ids; }
    void SetLabelsOn(int on) override { m_nLabels = on; }
    void SetOverlayImageOn(bool on) override { m_bOverlay = on; }
    void SetPaneRole(int role) override { m_nRole = role; }
    void SetBackgroundMode(int mode) override { m_nBackground = mode; }
    void SetMouseMode(int mode) override { m_nMouseMode = mode; }
    void SetCursorKind(int kind) override { m_nCursor = kind; }
    // The recorded name also tells whether MakeCurrent came first. A camera call without it stores
    // "top without context", which the layout test would reject. The flag is never cleared, so one
    // earlier MakeCurrent is enough.
    void CameraToTopView() override { m_Camera = m_bCurrent ? "top" : "top without context"; }
    void CameraToFrontView() override { m_Camera = m_bCurrent ? "front" : "front without context"; }
    void CameraToLeftView() override { m_Camera = m_bCurrent ? "left" : "left without context"; }
    void MakeCurrent() override { m_bCurrent = true; }
    void Redraw() override { ++m_nRedraws; }
    void OnFrameMoved() override { ++m_nMoves; }

    CQNLViewHost* m_pHost = nullptr;
    std::vector<std::pair<int, int>> m_Sizes;
    std::vector<unsigned> m_Commands;
    std::vector<int> m_Hints;
    CQNLInteractionElement* m_pElement = nullptr;
    int m_nHidden = -1;
    std::vector<unsigned> m_Highlight;
    int m_nLabels = 0;
    // Starts on, so a pane found with the overlay off must have been switched off by the frame.
    bool m_bOverlay = true;
    int m_nRole = 0;
    int m_nBackground = 0;
    int m_nMouseMode = 2;
    int m_nCursor = 0;
    std::string m_Camera;
    bool m_bCurrent = false;
    int m_nRedraws = 0;
    int m_nMoves = 0;
};

// Answers one command after the view.
struct CTestTarget : CQNLCommandTarget {
    bool OnCommand(unsigned id) override
    {
        m_Commands.push_back(id);
        // The target would take the view's command as well. An empty record after that command
        // therefore proves that the view was asked first, and not that the target declined.
        return id == kTargetCommand || id == kViewCommand;
    }
    bool OnUpdateCommand(CQNLCmdUI& cmdUI) override
    {
        if (cmdUI.id != kTargetCommand)
            return false;
        // The tick gives the test a value that can reach the caller only through this target.
        cmdUI.SetCheck(1);
        return true;
    }
    std::vector<unsigned> m_Commands;
};

// Runs a real CMainFrame on a headless host with three recording views. The frame owns the views,
// while m_Views keeps plain pointers to them in the order they were made, so these pointers are
// valid only as long as m_pFrame lives.
class MainFrameTest : public AppFixture {
protected:
    // Starts the session with the setting "Split" and creates the frame on a headless window.
    void Create(int split)
    {
        // Written before Start, so the value is in place when the session and the frame come up.
        QnlProfile().WriteProfileInt("Settings", "Split", split);
        Start();
        m_pFrame = std::make_unique<CMainFrame>(&App());
        ASSERT_EQ(m_pFrame->OnCreate(&m_Host), 0);
        // The factory notes the plain pointer before it hands ownership to the frame. The tests
        // index m_Views with the pane constants, so the frame has to ask for the views in pane
        // order.
        ASSERT_TRUE(m_pFrame->OnCreateClient(&Doc(), [this] {
            auto view = std::make_unique<CTestFrameView>();
            m_Views.push_back(view.get());
            return view;
        }));
        ASSERT_EQ(m_Views.size(), 3u);
    }
    void TearDown() override
    {
        // The frame was given pointers to the application and the document, so it goes before the
        // base fixture takes the session down. Leaving it to the member destructors would be too
        // late, as they run after TearDown.
        m_pFrame.reset();
        AppFixture::TearDown();
    }
    CTestFrameView& View(int pane) { return *m_Views[pane]; }
    bool CommandEnabled(unsigned id, int* check = nullptr)
    {
        // Each query starts from a fresh state, so nothing carries over from the command asked
        // before. The return value of OnUpdateCommand is not used: what counts is whether the item
        // ends up enabled, and the tick is handed out even for a disabled one.
        CQNLCmdUI ui;
        ui.id = id;
        m_pFrame->OnUpdateCommand(ui);
        if (check)
            *check = ui.check;
        return ui.enabled;
    }

    // Odd sizes show how the halves are rounded: 1201 by 801 splits at 600 and 400.
    CHeadlessFrameHost m_Host{1201, 801};
    std::unique_ptr<CMainFrame> m_pFrame;
    std::vector<CTestFrameView*> m_Views;
};
} // namespace

TEST_F(MainFrameTest, StartsWithOneViewUnlessSplitIsSet)
{
    Create(0);
    EXPECT_EQ(QnlMainFrame(), m_pFrame.get());
    EXPECT_FALSE(m_Host.IsRightColumnShown());
    EXPECT_FALSE(m_pFrame->IsSplit());
    // The right views exist already, as Create has checked, but the frame gives them out only
    // while split.
    EXPECT_EQ(m_pFrame->GetRightTopView(), nullptr);
    EXPECT_EQ(m_pFrame->GetRightBottomView(), nullptr);
    EXPECT_EQ(m_pFrame->GetActiveView(), m_pFrame->GetLeftView());
    EXPECT_TRUE(View(kLeftPane).m_bOverlay);
    EXPECT_EQ(View(kLeftPane).m_Sizes.back(), std::make_pair(1201, 801)) << "the left view fills the window";
    // Menus, four bars and the accelerators came from the resources.
    ASSERT_EQ(m_Host.m_Bars.size(), 4u);
    // Bars and menus are checked by position, so a new one placed before these shifts the indices
    // used here.
    EXPECT_EQ(m_Host.m_Bars[3].controlId, 59396u);
    EXPECT_EQ(m_Host.m_Menu.size(), 11u);
    EXPECT_EQ(m_Host.m_Menu[9].text, "TestFunc");
    // Every view is a view of the document.
    Doc().UpdateAllViews(1);
    // The whole list is compared: each view, hidden or not, gets the hint exactly once, and
    // creating the frame must not have sent one before.
    for (int pane = 0; pane < 3; ++pane)
        EXPECT_EQ(View(pane).m_Hints, std::vector<int>{1});
}

TEST_F(MainFrameTest, SplitLayoutCamerasRolesAndEqualPanes)
{
    Create(1);
    EXPECT_TRUE(m_Host.IsRightColumnShown());
    EXPECT_EQ(m_pFrame->GetRightTopView(), &View(kRightTopPane));
    EXPECT_EQ(m_pFrame->GetRightBottomView(), &View(kRightBottomPane));
    // The plain names also show that each view's context was made current before its camera was
    // set.
    EXPECT_EQ(View(kLeftPane).m_Camera, "top");
    EXPECT_EQ(View(kRightTopPane).m_Camera, "front");
    EXPECT_EQ(View(kRightBottomPane).m_Camera, "left");
    EXPECT_EQ(View(kRightTopPane).m_nRole, 1);
    EXPECT_EQ(View(kRightBottomPane).m_nRole, 2);
    EXPECT_EQ(View(kRightTopPane).m_nBackground, 1);
    EXPECT_EQ(View(kRightBottomPane).m_nBackground, 2);
    EXPECT_EQ(View(kRightTopPane).m_nMouseMode, 6);
    EXPECT_EQ(View(kRightBottomPane).m_nMouseMode, 2);
    EXPECT_EQ(View(kRightTopPane).m_nCursor, 1);
    EXPECT_EQ(View(kRightBottomPane).m_nCursor, 1);
    EXPECT_FALSE(View(kLeftPane).m_bOverlay);
    EXPECT_FALSE(View(kRightTopPane).m_bOverlay);
    // While split, the overlay image belongs to the lower right pane. With one view it is on the
    // left, as the unsplit check below expects.
    EXPECT_TRUE(View(kRightBottomPane).m_bOverlay);
    int left = 0, width = 0, top = 0, height = 0;
    m_Host.GetSplitterSizes(left, width, top, height);
    EXPECT_EQ(left, 600);
    EXPECT_EQ(top, 400);

    // Resizing while split divides again into halves.
    m_Host.Resize(1000, 700);
    m_Host.GetSplitterSizes(left, width, top, height);
    EXPECT_EQ(left, 500);
    EXPECT_EQ(top, 350);
    // The right column takes the other half, so the upper right view is told 500 by 350.
    EXPECT_EQ(View(kRightTopPane).m_Sizes.back(), std::make_pair(500, 350));

    // Split again: still three views; unsplit twice: one view, the right views keep their state.
    m_pFrame->SplitViews();
    EXPECT_TRUE(m_Host.IsRightColumnShown());
    m_pFrame->UnsplitViews();
    // The second call finds the views already unsplit and must change nothing.
    m_pFrame->UnsplitViews();
    EXPECT_FALSE(m_Host.IsRightColumnShown());
    // The application's setting follows the layout: 0 after unsplitting, 1 again after the Split
    // command below.
    EXPECT_EQ(App().m_nSplit, 0);
    EXPECT_TRUE(View(kLeftPane).m_bOverlay);
    EXPECT_EQ(View(kRightTopPane).m_Camera, "front");
    EXPECT_EQ(View(kRightTopPane).m_nCursor, 1);
    EXPECT_FALSE(CommandEnabled(CMainFrame::ID_ARRANGE_SPLITS)) << "Arrange Splits needs three views";
    // Starts at -1, so the 0 expected below must have come from the query.
    int check = -1;
    CommandEnabled(CMainFrame::ID_SPLIT, &check);
    EXPECT_EQ(check, 0);
    m_pFrame->OnCommand(CMainFrame::ID_SPLIT);
    EXPECT_EQ(App().m_nSplit, 1);
    EXPECT_TRUE(CommandEnabled(CMainFrame::ID_ARRANGE_SPLITS));
}

TEST_F(MainFrameTest, ToolServicesReachAllThreeViews)
{
    Create(0);
    // A made-up address that must never be dereferenced. The views only store and compare it, so
    // the test also requires the frame to pass it on untouched.
    auto* element = reinterpret_cast<CQNLInteractionElement*>(0x1234);
    m_pFrame->SetInteractionElement(element);
    m_pFrame->SetViewsHiddenObject(7);
    m_pFrame->SetHighlightedObjects({3, 5});
    for (int pane = 0; pane < 3; ++pane) {
        SCOPED_TRACE(pane);
        EXPECT_EQ(View(pane).m_pElement, element) << "hidden views receive it too";
        EXPECT_EQ(View(pane).m_nHidden, 7);
        EXPECT_EQ(View(pane).m_Highlight, (std::vector<unsigned>{3, 5}));
        // One redraw for each of the three calls above: element, hidden object and highlight.
        EXPECT_EQ(View(pane).m_nRedraws, 3);
    }
    m_pFrame->ClearHighlightedObjects();
    // Takes the made-up pointer out of the views again before the frame is destroyed.
    m_pFrame->SetInteractionElement(nullptr);
    EXPECT_TRUE(View(kRightBottomPane).m_Highlight.empty());
    EXPECT_EQ(View(kRightBottomPane).m_pElement, nullptr);

    m_pFrame->SetToolModeMiddlePick();
    EXPECT_EQ(m_pFrame->GetToolMode(), 2);
    m_pFrame->SetToolModeDrag();
    EXPECT_EQ(m_pFrame->GetToolMode(), 1);
    m_pFrame->ClearToolMode();
    EXPECT_EQ(m_pFrame->GetToolMode(), 0);

    // Moving the window tells the active view; a click makes another view active.
    m_pFrame->OnFrameMove();
    EXPECT_EQ(View(kLeftPane).m_nMoves, 1);
    // From here the move notice goes to the upper right view, although the frame still shows one
    // pane.
    m_pFrame->OnPaneActivated(kRightTopPane);
    EXPECT_EQ(m_pFrame->GetActiveView(), &View(kRightTopPane));
    m_pFrame->OnFrameMove();
    EXPECT_EQ(View(kRightTopPane).m_nMoves, 1);
}

TEST_F(MainFrameTest, CommandRoutingAndTheFramesOwnCommands)
{
    Create(0);
    CTestTarget target;
    // The frame keeps a pointer to this local object and outlives it until TearDown, so the target
    // has to be removed before the test ends.
    m_pFrame->AddCommandTarget(&target);
    EXPECT_TRUE(m_pFrame->OnCommand(kViewCommand));
    EXPECT_TRUE(target.m_Commands.empty()) << "the active view answers first";
    EXPECT_TRUE(m_pFrame->OnCommand(kTargetCommand));
    // The view declined this id, which then came to the target. The list holds nothing else, so
    // the earlier view command never got this far.
    EXPECT_EQ(target.m_Commands, std::vector<unsigned>{kTargetCommand});
    int check = 0;
    EXPECT_TRUE(CommandEnabled(kTargetCommand, &check));
    EXPECT_EQ(check, 1);
    // View, target and frame all decline this id, and the caller learns it from the false.
    EXPECT_FALSE(m_pFrame->OnCommand(39999));
    EXPECT_FALSE(CommandEnabled(39999)) << "a command without handler is disabled";
    m_pFrame->RemoveCommandTarget(&target);
    EXPECT_FALSE(m_pFrame->OnCommand(kTargetCommand));

    // Label: all three views, redrawn; Hidden Line and the display switches update with hint 1.
    m_pFrame->OnCommand(CMainFrame::ID_LABEL);
    for (int pane = 0; pane < 3; ++pane)
        EXPECT_EQ(View(pane).m_nLabels, 1);
    CommandEnabled(CMainFrame::ID_LABEL, &check);
    EXPECT_EQ(check, 1);
    // Drops what came before, so the list compared at the end counts only the commands that
    // follow.
    View(kLeftPane).m_Hints.clear();
    const int hiddenLine = App().m_nHiddenLine;
    m_pFrame->OnCommand(CMainFrame::ID_HIDDEN_LINE);
    // The start value is read and not assumed: 1 turns to 0, anything else to 1.
    EXPECT_EQ(App().m_nHiddenLine, hiddenLine == 1 ? 0 : 1);
    App().m_bIgnoreColors = 7;
    m_pFrame->OnCommand(CMainFrame::ID_IGNORE_COLORS);
    EXPECT_EQ(App().m_bIgnoreColors, 1) << "anything but 1 becomes 1";
    m_pFrame->OnCommand(CMainFrame::ID_IGNORE_UNDERCUT);
    m_pFrame->OnCommand(CMainFrame::ID_IGNORE_UNDERCUT);
    // Two runs end at 0, so the switch goes back as well as on.
    EXPECT_EQ(App().m_bIgnoreUndercut, 0);
    m_pFrame->OnCommand(CMainFrame::ID_IGNORE_TEXTURES);
    EXPECT_EQ(App().m_bIgnoreTextures, 1);
    // Five commands, five hints: Hidden Line, colors, undercut twice and textures.
    EXPECT_EQ(View(kLeftPane).m_Hints, (std::vector<int>{1, 1, 1, 1, 1}));

    // Bar toggles, ticked while visible.
    m_pFrame->OnCommand(CMainFrame::ID_VIEW_CASTING_BAR);
    EXPECT_FALSE(m_Host.IsBarVisible(kCastingBar));
    CommandEnabled(CMainFrame::ID_VIEW_CASTING_BAR, &check);
    EXPECT_EQ(check, 0);
    m_pFrame->OnCommand(CMainFrame::ID_VIEW_STATUS_BAR);
    // The second toggle shows the bar again, so the casting bar is the only one left hidden when
    // the window closes.
    m_pFrame->OnCommand(CMainFrame::ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(m_Host.IsBarVisible(kStatusBar));

    // Closing stores the bar layout; start-up reads it back under "ToolBars".
    m_Host.Close();
    EXPECT_TRUE(m_Host.m_bClosed);
    const std::string state = QnlProfile().GetProfileString("ToolBars", "State", "");
    // The only 0 stands for the casting bar hidden above. The status bar, toggled twice, is stored
    // as shown.
    EXPECT_EQ(state, "11101");
}

TEST_F(MainFrameTest, WorkspaceItemsAreInsertedOnce)
{
    Create(0);
    const std::vector<std::string> before = m_Host.GetMenuTexts(0);
    // Guards the fixed index below, which would otherwise read past the end of a shorter menu.
    ASSERT_GT(before.size(), 6u);
    EXPECT_EQ(before[6], "Print Pre&view");
    m_pFrame->OnCommand(CMainFrame::ID_WORKSPACE_MENU);
    m_pFrame->OnCommand(CMainFrame::ID_WORKSPACE_MENU);
    const std::vector<std::string> after = m_Host.GetMenuTexts(0);
    // Two runs add four entries and not eight: three commands and an entry with empty text. They
    // go in at index 6, which moves Print Preview to 10.
    ASSERT_EQ(after.size(), before.size() + 4);
    EXPECT_EQ(after[6], "Open Workspace");
    EXPECT_EQ(after[7], "Save Workspace");
    EXPECT_EQ(after[8], "Add Workspace");
    EXPECT_EQ(after[9], "");
    EXPECT_EQ(after[10], "Print Pre&view");
}

TEST_F(MainFrameTest, AutosaveOffer)
{
    Create(0);
    const auto folder = TestTempDir("autosave-offer");
    App().m_ArchivePath = folder.string();
    const auto path = folder / "autosave.tmp";
    // The content does not matter, because the loader below is replaced and never reads the file.
    std::ofstream(path) << "order";
    std::vector<std::string> loaded;
    bool loadResult = true;
    std::string why;
    // The result and the reason are captured by reference, so later steps change the outcome by
    // setting the variables and need not install the loader again.
    m_pFrame->m_LoadAutosave = [&](const std::string& p, std::string& reason) {
        loaded.push_back(p);
        reason = why;
        return loadResult;
    };

    // Yes loads the file and keeps it.
    m_pFrame->StartAutosaveTimer();
    // The offer waits on timer 1 at an interval of 500.
    EXPECT_EQ(m_Host.m_Timers.at(1), 500);
    HeadlessUI().m_Answers = {IDYES};
    EXPECT_TRUE(m_Host.FireTimer(1));
    // A false here means the timer no longer runs. That is why each later offer in this test calls
    // StartAutosaveTimer again.
    EXPECT_FALSE(m_Host.FireTimer(1)) << "the offer comes once";
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    const std::string& prompt = HeadlessUI().m_Messages[0];
    // Finding the text at position 0 means the prompt starts with it. The creation time that
    // follows differs from run to run, so only the start and the end of the prompt are compared.
    EXPECT_EQ(prompt.rfind("Autosave file dectected, created on ", 0), 0u) << prompt;
    EXPECT_NE(prompt.find(".\nDo you want to load this file?"), std::string::npos);
    EXPECT_EQ(loaded, std::vector<std::string>{path.string()});
    EXPECT_TRUE(std::filesystem::exists(path));

    // A failed load is reported; the file stays.
    loadResult = false;
    m_pFrame->StartAutosaveTimer();
    HeadlessUI().m_Answers = {IDYES};
    m_Host.FireTimer(1);
    // The question is recorded first, so the error is the last message.
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Error loading data!");
    EXPECT_TRUE(std::filesystem::exists(path));
    // With what could not be read under it.
    why = "The order archive \"autosave.tmp\" is not whole: it lacks \"Info2\".";
    m_pFrame->StartAutosaveTimer();
    HeadlessUI().m_Answers = {IDYES};
    m_Host.FireTimer(1);
    // The loader's reason goes on a line of its own. While it was empty, as in the offer before,
    // the message ended after the first line.
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Error loading data!\n" + why);

    // No deletes the file.
    m_pFrame->StartAutosaveTimer();
    HeadlessUI().m_Answers = {IDNO};
    m_Host.FireTimer(1);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The three loads are the Yes that worked and the two that failed, so the count did not grow
    // with No.
    EXPECT_EQ(loaded.size(), 3u) << "No loads nothing";
    // Without a file there is no creation time to give, and the first sentence ends early.
    EXPECT_EQ(CMainFrame::AutosavePrompt((folder / "missing.tmp").string()),
              "Autosave file dectected.\nDo you want to load this file?");
}

TEST_F(MainFrameTest, DroppedFilesOpenInOrderThenOneRedraw)
{
    Create(0);
    std::vector<std::string> opened;
    m_pFrame->m_OpenFile = [&](const std::string& p) {
        opened.push_back(p);
        // The failure is in the middle, so the last file shows that the loop went on.
        return p != "b.ply"; // a failing file does not stop the others
    };
    View(kLeftPane).m_Hints.clear();
    // The path has 307 characters: the slash, 300 letters and the six of "/c.stl".
    const std::string deep = "/" + std::string(300, 'd') + "/c.stl"; // longer than 260 characters
    m_pFrame->OnDropFiles({"a.stl", "b.ply", deep});
    EXPECT_EQ(opened, (std::vector<std::string>{"a.stl", "b.ply", deep})) << "paths are not cut short";
    // Three files give a single update with hint 0, and the one that failed does not prevent it.
    EXPECT_EQ(View(kLeftPane).m_Hints, std::vector<int>{0});
}

TEST_F(MainFrameTest, ClosingAsksToSaveAChangedOrder)
{
    Create(0);
    App().m_ArchivePath = TestTempDir("frame-close-order").string();
    Add("WorkModel");
    // The job id is what makes this an open order. With an empty one nothing is marked as changed,
    // as the import test shows at its end.
    Doc().m_Order.m_JobId = "00001";
    Doc().m_Order.m_Patient = "Ann";
    Doc().m_bOrderModified = true;
    HeadlessUI().m_Answers = {IDCANCEL};
    // A false keeps the window open, so the same frame can be asked to close again below.
    EXPECT_FALSE(m_pFrame->OnFrameClose()) << "Cancel keeps the window and the order";
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Do you want to save your changes to Ann?"});
    EXPECT_TRUE(Doc().m_bOrderModified);
    // The changed flag survived Cancel, so the second close asks again and takes this answer.
    HeadlessUI().m_Answers = {IDYES};
    EXPECT_TRUE(m_pFrame->OnFrameClose());
    EXPECT_FALSE(Doc().m_bOrderModified);
    // The test sets only the folder. The file name is read from the order after the save.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(App().m_ArchivePath) / Doc().m_Order.m_ArchiveFileName));
}

TEST_F(MainFrameTest, HelpWithoutAHelpFileSaysSo)
{
    Create(0);
    // The folder exists but the file does not, which is the state the loop needs.
    App().m_HelpFilePath = (TestTempDir("frame-help") / "Casting.chm").string();
    for (unsigned id : {CMainFrame::ID_HELP_CONTENTS, CMainFrame::ID_HELP_INDEX, CMainFrame::ID_HELP_SEARCH}) {
        SCOPED_TRACE(id);
        // Clears the message of the round before, so each command has to give exactly one itself.
        HeadlessUI().Reset();
        // The items stay enabled without the file: its absence is told when they are used.
        EXPECT_TRUE(CommandEnabled(id));
        EXPECT_TRUE(m_pFrame->OnCommand(id));
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{CMainFrame::kNoHelpFile});
        EXPECT_TRUE(m_Host.m_OpenedDocuments.empty());
    }
    // With the file in place the desktop's viewer shows it and nothing is said.
    std::ofstream(App().m_HelpFilePath) << "help";
    HeadlessUI().Reset();
    m_pFrame->OnCommand(CMainFrame::ID_HELP_CONTENTS);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    // The host records the path and opens no viewer, so a file with any content will do.
    EXPECT_EQ(m_Host.m_OpenedDocuments, std::vector<std::string>{App().m_HelpFilePath});
}

// A scan imported into an open, saved order marks it changed: closing asks, and Yes saves the
// order with the new object.
TEST_F(MainFrameTest, AnImportIntoASavedOrderMakesClosingAsk)
{
    const std::string scan = SharedDataPath("dental/lower_full_16k.stl");
    // Skips before Create, so TearDown finds no frame, and resetting the null pointer does
    // nothing.
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    Create(0);
    App().m_ArchivePath = TestTempDir("frame-import-order").string();
    Add("WorkModel");
    Doc().m_Order.m_JobId = "00002";
    Doc().m_Order.m_Patient = "Ben";
    // Cleared after the object and the order data are set, so only the import can raise it again.
    Doc().m_bOrderModified = false; // saved
    HeadlessUI().Reset();
    CQNLImportData importer;
    // Opens the path directly, so no file dialog has to be answered.
    ASSERT_TRUE(importer.OpenFile(scan));
    EXPECT_TRUE(Doc().m_bOrderModified);
    HeadlessUI().m_Answers = {IDCANCEL};
    EXPECT_FALSE(m_pFrame->OnFrameClose());
    // The messages were reset before the import, so this also shows that a good import says
    // nothing itself.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Do you want to save your changes to Ben?"});
    // An object that leaves the document changes the order as well.
    Doc().m_bOrderModified = false;
    // The flag was cleared just before, so it can be set only by taking the object out.
    ASSERT_TRUE(Doc().MoveObjectToUndo(Doc().m_Objects.FindByName("WorkModel")));
    EXPECT_TRUE(Doc().m_bOrderModified);
    // Without an order nothing is marked.
    Doc().m_Order.m_JobId.clear();
    Doc().m_bOrderModified = false;
    Add("Other");
    // The job id is empty now, so adding an object has no order to mark.
    EXPECT_FALSE(Doc().m_bOrderModified);
}

TEST_F(MainFrameTest, AboutBoxIsEnabledAndItsLinksOpen)
{
    Create(0);
    // The application answers these ids as a command target and is not known to the frame until it
    // is added.
    m_pFrame->AddCommandTarget(&App());
    EXPECT_TRUE(CommandEnabled(57664)) << "Help > About";
    EXPECT_TRUE(CommandEnabled(32829)) << "View > Options";
    HeadlessDialogs().Reset();
    HeadlessUI().m_bOpenUrlResult = true;
    // The script runs inside the OnCommand call below, while the modal box is open. It has to end
    // with OK, which closes the box and lets that call return.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 491);
        EXPECT_EQ(d.GetWindowText(), "About Merovan CAD");
        // Colors hold blue in the high byte and red in the low one, as in a Windows COLORREF, so
        // 0xFF0000 is blue and not red.
        EXPECT_EQ(d.FindControl(1252)->textColor, 0xFF0000) << "unvisited: blue";
        EXPECT_TRUE(d.FindControl(1252)->underline);
        EXPECT_TRUE(d.UserClick(1252));
        EXPECT_EQ(d.FindControl(1252)->textColor, 0x800080) << "visited: purple";
        HeadlessUI().m_bOpenUrlResult = false;
        // The click counts as handled although opening fails: the failure shows in the color that
        // stays and in the beep.
        EXPECT_TRUE(d.UserClick(1253));
        EXPECT_EQ(d.FindControl(1253)->textColor, 0xFF0000) << "a link nothing opened stays unvisited";
        d.UserClick(IDOK);
    });
    EXPECT_TRUE(m_pFrame->OnCommand(57664));
    // An empty script means the steps were used up. If the box had not opened, the checks inside
    // it would have been passed over without a failure.
    EXPECT_TRUE(HeadlessDialogs().m_ModalScript.empty()) << "the About box ran";
    // The address that failed to open is recorded too, since the request was made.
    EXPECT_EQ(HeadlessUI().m_OpenedUrls, (std::vector<std::string>{"https://www.tarvok-systems.example",
                                                                   "mailto:support@tarvok-systems.example"}));
    // Two clicks but one beep, which fits the one link that could not be opened.
    EXPECT_EQ(HeadlessUI().m_nBeeps, 1);
    m_pFrame->RemoveCommandTarget(&App());
    HeadlessDialogs().Reset();
}
