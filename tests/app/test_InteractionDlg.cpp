// The tool-dialog base: what it takes over and gives back, its placement, the view state by
// interaction kind, ESC through OnCancel and its self-deletion.
#include "tests/app/ViewTestSupport.h"

#include "app/view/CInteractionDlg.h"

namespace {

constexpr int kEmptyToolTemplate = 357;

// A tool on the empty template; it counts its live instances and may refuse Cancel.
class CTestTool : public CInteractionDlg {
public:
    // The kind is assigned after the base constructor has run, so the base cannot see it while it
    // takes over the views. The view state for the kind can therefore appear only later, at
    // Create.
    explicit CTestTool(int kind) : CInteractionDlg(kEmptyToolTemplate)
    {
        m_nInteractionKind = kind;
        ++s_nAlive;
    }
    // The tests never delete a tool themselves, so a count back at 0 shows that the dialog deleted
    // itself.
    ~CTestTool() override { --s_nAlive; }
    void DrawOverlay() override { ++m_nOverlays; }
    void OnCancel() override
    {
        // With the flag off no box opens, so no answer has to be queued. Any answer but Yes
        // returns before the base runs, which leaves the window open and the tool alive.
        if (m_bAskOnCancel && AfxMessageBox("Discard the element?", MB_YESNO) != IDYES)
            return;
        CInteractionDlg::OnCancel();
    }
    bool m_bAskOnCancel = false;
    int m_nOverlays = 0;
    static inline int s_nAlive = 0;
};

using InteractionDlg = ViewFixture;

} // namespace

TEST_F(InteractionDlg, OpensOnTheViewsPlacesItselfAndSetsTheStateOfItsKind)
{
    QNL_REQUIRE_VIEW_GL();
    auto* tool = new CTestTool(2);
    // The view and the document flag are taken over at construction, before a window exists.
    EXPECT_EQ(View().GetActiveElement(), tool);
    EXPECT_EQ(Doc().m_nToolActive, 1);
    EXPECT_TRUE(tool->m_bRegistered);
    EXPECT_TRUE(tool->m_bHelpShown);
    ASSERT_TRUE(tool->Create());
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateRectangle);
    EXPECT_EQ(tool->m_nOverlays, 1);
    int left, top, right, bottom;
    tool->GetWindowRect(left, top, right, bottom);
    EXPECT_EQ(right, 164); // the view's right edge (test pane at 100..164, 50..114)
    // The pane starts at 50, so the tool's top lies one pixel above it.
    EXPECT_EQ(top, 49);

    App().SetStatusText("Drawing...", 0);
    App().SetStatusText("Drag a rectangle", 1);
    tool->OnOK();
    // The tool is gone after OnOK, so the checks from here on go through the view, the document
    // and the UI and must not use the pointer.
    EXPECT_EQ(CTestTool::s_nAlive, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateNone);
    EXPECT_EQ(Doc().m_nToolActive, 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "");
}

TEST_F(InteractionDlg, ToolFlagReturnsToItsValueOrIsClearedByEndInteraction)
{
    QNL_REQUIRE_VIEW_GL();
    struct Case {
        int before;
        bool endInteraction;
        // In the case {1, false, 1} closing puts back the 1 found at the start. With
        // EndInteraction the flag drops to 0, and the later DestroyWindow does not bring the 1
        // back.
        int after;
    } cases[] = {{0, false, 0}, {0, true, 0}, {1, false, 1}, {1, true, 0}};
    for (const Case& c : cases) {
        Doc().m_nToolActive = c.before;
        auto* tool = new CTestTool(-1);
        ASSERT_TRUE(tool->Create());
        EXPECT_EQ(Doc().m_nToolActive, 1);
        if (c.endInteraction)
            tool->EndInteraction();
        tool->DestroyWindow();
        EXPECT_EQ(Doc().m_nToolActive, c.after) << c.before << " " << c.endInteraction;
        EXPECT_EQ(CTestTool::s_nAlive, 0);
    }
}

TEST_F(InteractionDlg, KindMinusOneNeverTouchesTheViewState)
{
    QNL_REQUIRE_VIEW_GL();
    // A state other than none is set first, so that a reset on closing would show as well as a
    // change on opening.
    View().SetInteractionState(CQNLView::kStateShiftTool);
    auto* tool = new CTestTool(-1);
    ASSERT_TRUE(tool->Create());
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateShiftTool);
    tool->OnCancel();
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateShiftTool);
}

TEST_F(InteractionDlg, EscapeInTheViewCancelsTheToolUnlessItsCancelRefuses)
{
    QNL_REQUIRE_VIEW_GL();
    auto* tool = new CTestTool(1);
    ASSERT_TRUE(tool->Create());
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStatePicking);
    tool->m_bAskOnCancel = true;
    HeadlessUI().m_Answers = {IDNO};
    View().OnKeyDown(VK_ESCAPE, 1, 0);
    // This must be an ASSERT, because the next line uses the tool, which would be deleted if the
    // refusal had not worked.
    ASSERT_EQ(CTestTool::s_nAlive, 1);
    EXPECT_TRUE(tool->IsWindow());
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Discard the element?"}));
    HeadlessUI().m_Answers = {IDYES};
    View().OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(CTestTool::s_nAlive, 0);
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateNone);
}

TEST_F(InteractionDlg, AToolOpenedByAToolTakesTheViewsAndTheOpenerCanTakeThemBack)
{
    QNL_REQUIRE_VIEW_GL();
    struct Opener : CTestTool {
        Opener() : CTestTool(-1) {}
        void OnLineDefined(int mode, bool accepted) override
        {
            m_nMode = mode;
            RegisterAgain();
        }
        int m_nMode = 0;
    };
    auto* opener = new Opener;
    ASSERT_TRUE(opener->Create());
    auto* curve = new CTestTool(0);
    ASSERT_TRUE(curve->Create());
    EXPECT_EQ(View().GetActiveElement(), curve);
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateScreenDrawing);
    // Destroying the curve tool alone would restore the opener's 1. EndInteraction clears the flag
    // first, so both the view and the document are free.
    curve->EndInteraction();
    curve->DestroyWindow();
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(Doc().m_nToolActive, 0);
    // The test makes this call itself in the place of a curve tool that reports its end.
    opener->OnLineDefined(6, true);
    EXPECT_EQ(View().GetActiveElement(), opener);
    EXPECT_EQ(Doc().m_nToolActive, 1);
    // Registering again saves the flag anew: it is 0 by now, so CloseTool leaves 0 behind.
    EXPECT_EQ(opener->m_nSavedToolActive, 0);
    opener->CloseTool();
    EXPECT_EQ(CTestTool::s_nAlive, 0);
    EXPECT_EQ(Doc().m_nToolActive, 0);
}
