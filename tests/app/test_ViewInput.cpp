// View input: what reaches the active element in which order, camera drags by mouse mode and
// interaction state, the wheel, arrow keys, the zoom animation, the view commands and their
// update handlers.
#include "tests/app/ViewTestSupport.h"

#include "app/frame/CMainFrame.h"
#include "app/view/COpenGLFunc.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

class ViewInput : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Without GL the model and the active element are not set up. Tests that need them
        // therefore begin with the GL requirement, while the pacing tests below do without it.
        if (!HasGL())
            return;
        // The pick result makes the model answer a pick, which is where the "Pick Model" entries
        // in the expected logs come from.
        AddQuad("Model", -1, 1, -1, 1)->m_fPickResult = 1.0f;
        Fit();
        // The element was made before the view became the captured active view.
        m_Tool.m_pView = &View();
        m_Tool.m_pDoc = &Doc();
        View().SetActiveElement(&m_Tool);
        m_Tool.SetObjects({Doc().m_Objects.GetFirst()});
        // Kind 1 lets presses pick objects. Kind 0 marks an element that draws on the screen, and
        // its presses arrive as screen clicks instead.
        m_Tool.m_nInteractionKind = 1;
        // The preparation above may itself call the element, so the log is emptied to let each
        // test start with its own calls.
        ViewLog().clear();
    }
    // The element's calls in order, without the drawing calls of the repaints.
    static std::vector<std::string> ToolCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& c : LogEntriesStartingWith("E:"))
            if (c != "E:DrawOverlay" && c != "E:DrawInScene")
                calls.push_back(c);
        return calls;
    }
    // Whether the camera's view direction differs from the top view.
    bool Rotated() const
    {
        float v[3];
        m_pView->m_OpenGLFunc.GetViewDirection(v);
        return v[2] < 0.9999f;
    }
    // A left drag from (10, 10) to (30, 20) with the given extra flags.
    void LeftDrag(unsigned extra)
    {
        View().OnLButtonDown(10, 10, MK_LBUTTON | extra);
        View().OnMouseMove(12, 11, MK_LBUTTON | extra);
        View().OnMouseMove(30, 20, MK_LBUTTON | extra);
        View().OnLButtonUp(30, 20, extra);
    }

    CRecordingElement m_Tool;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(ViewInput, LeftPressesGoToTheElementByStateAndAlwaysEndWithOnLButtonDown)
{
    QNL_REQUIRE_VIEW_GL();
    // State 1 picks on a plain press, while state 2 does so only with Shift. States 3 and 4 go to
    // the rectangle and transform handlers, and Shift in state 4 selects a handler of its own.
    // OnLButtonDown comes last in each row, whatever ran before it.
    struct Case {
        int state;
        unsigned flags;
        Calls expected;
    } cases[] = {
        {0, MK_LBUTTON, {"E:LButtonDown"}},
        {1, MK_LBUTTON, {"E:BeforePick", "E:Pick Model 0 0", "E:LButtonDown"}},
        {2, MK_LBUTTON, {"E:LButtonDown"}},
        {2, MK_LBUTTON | MK_SHIFT, {"E:BeforePick", "E:Pick Model 0 0", "E:LButtonDown"}},
        {3, MK_LBUTTON, {"E:RectStart", "E:LButtonDown"}},
        {4, MK_LBUTTON, {"E:TransformButtonDown", "E:LButtonDown"}},
        {4, MK_LBUTTON | MK_SHIFT, {"E:ShiftLButtonDown", "E:LButtonDown"}},
        {5, MK_LBUTTON, {"E:LButtonDown"}},
    };
    for (const Case& c : cases) {
        View().SetInteractionState(c.state);
        // Emptied after the state change, so that calls made by the change itself do not count
        // towards the press.
        ViewLog().clear();
        View().OnLButtonDown(32, 32, c.flags);
        EXPECT_EQ(ToolCalls(), c.expected) << "state " << c.state << " flags " << c.flags;
    }
    // A screen-drawing element never picks: the click is a screen click.
    m_Tool.m_nInteractionKind = 0;
    View().SetInteractionState(CQNLView::kStateScreenDrawing);
    ViewLog().clear();
    View().OnLButtonDown(32, 32, MK_LBUTTON);
    EXPECT_EQ(ToolCalls(), (Calls{"E:ScreenClick", "E:LButtonDown"}));
}

TEST_F(ViewInput, PickingStateRotatesOnAPlainDragAndLeavesShiftDragsToTheElement)
{
    QNL_REQUIRE_VIEW_GL();
    View().SetInteractionState(CQNLView::kStatePicking);
    // The Shift drag has to come first: Rotated compares with the top view, so once the plain drag
    // has turned the camera it would stay true.
    LeftDrag(MK_SHIFT);
    EXPECT_FALSE(Rotated());
    EXPECT_EQ(ToolCalls().front(), "E:BeforePick");
    LeftDrag(0);
    EXPECT_TRUE(Rotated());
}

TEST_F(ViewInput, EveryMouseModeButNothingRotatesOnALeftDrag)
{
    QNL_REQUIRE_VIEW_GL();
    View().SetActiveElement(nullptr);
    for (int mode : {CQNLView::kModeRotateFree, CQNLView::kModeZoom, CQNLView::kModeMove, CQNLView::kModeNothing}) {
        // Back to the top view in each round. Otherwise the turn from an earlier mode would still
        // be there when the mode Nothing is checked.
        View().m_OpenGLFunc.SetTopView();
        View().SetMouseMode(mode);
        LeftDrag(0);
        EXPECT_EQ(Rotated(), mode != CQNLView::kModeNothing) << "mode " << mode;
    }
}

TEST_F(ViewInput, ArrowKeysStepTheCameraByMouseModeAndAreIgnoredWhileDrawing)
{
    QNL_REQUIRE_VIEW_GL();
    COpenGLFunc& cam = View().m_OpenGLFunc;
    View().SetMouseMode(CQNLView::kModeZoom);
    const float zoom = cam.GetZoom();
    View().OnCommand(32793); // Up magnifies
    // A smaller zoom value means a larger picture, so magnifying divides by 1.02. The Left key
    // multiplies by the same factor and brings the value back to where it started.
    EXPECT_NEAR(cam.GetZoom(), zoom / 1.02f, 1e-6f);
    View().OnCommand(32795); // Left shrinks
    EXPECT_NEAR(cam.GetZoom(), zoom, 1e-6f);

    View().SetMouseMode(CQNLView::kModeMove);
    float before[3], after[3];
    cam.GetCenter(before);
    View().OnCommand(32796); // Right: the scene moves 5 pixels to the right
    cam.GetCenter(after);
    // Moving the scene to the right means that the camera centre goes left, so its x falls by the
    // world length of five pixels.
    EXPECT_NEAR(before[0] - after[0], 5 * View().PixelsToWorldLength(1), 1e-4f);

    View().SetMouseMode(CQNLView::kModeRotateY);
    View().OnCommand(32793); // Up does nothing about the screen y axis
    EXPECT_FALSE(Rotated());
    // The same Left command is sent in the rectangle state and again in no state. Only the second
    // one turns the camera, which shows that the state blocked the first and not the mouse mode.
    View().SetInteractionState(CQNLView::kStateRectangle);
    View().OnCommand(32795);
    EXPECT_FALSE(Rotated());
    View().SetInteractionState(CQNLView::kStateNone);
    View().OnCommand(32795);
    EXPECT_TRUE(Rotated());
}

TEST_F(ViewInput, ScreenDrawingStateKeepsTheWheelUnlessTheElementAllowsItAndEndsOnARightPress)
{
    QNL_REQUIRE_VIEW_GL();
    COpenGLFunc& cam = View().m_OpenGLFunc;
    const float zoom = cam.GetZoom();
    View().SetInteractionState(CQNLView::kStateScreenDrawing);
    EXPECT_EQ(Host().m_nCursorKind, 1);
    // The element receives the wheel first. In the screen-drawing state the camera then zooms only
    // if the element permits it and has not consumed the notch: no zoom, then one step of 1.06,
    // then none again.
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_FLOAT_EQ(cam.GetZoom(), zoom);
    EXPECT_EQ(ToolCalls(), (Calls{"E:Wheel"}));
    m_Tool.m_bWheelZoom = true;
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_NEAR(cam.GetZoom(), zoom / 1.06f, 1e-6f);
    // An element that consumes the wheel keeps the camera still.
    m_Tool.m_nWheelAnswer = 1;
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_NEAR(cam.GetZoom(), zoom / 1.06f, 1e-6f);

    ViewLog().clear();
    const int redraws = Host().m_nRedraws;
    // The right press ends the state before it is passed on: the element hears StateEnd first and
    // RButtonDown second. The cursor returns to kind 0 and the view is redrawn.
    View().OnRButtonDown(5, 5, MK_RBUTTON);
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateNone);
    EXPECT_EQ(Host().m_nCursorKind, 0);
    EXPECT_EQ(ToolCalls(), (Calls{"E:StateEnd", "E:RButtonDown"}));
    EXPECT_GT(Host().m_nRedraws, redraws);
    // Leaving state 0 again does not call the element.
    ViewLog().clear();
    View().EndInteractionState(true);
    EXPECT_TRUE(ToolCalls().empty());
}

TEST_F(ViewInput, WheelNotchesZoomBySixPercent)
{
    QNL_REQUIRE_VIEW_GL();
    COpenGLFunc& cam = View().m_OpenGLFunc;
    View().OnMouseWheel(0, -120, 0, 0);
    // The fitted zoom is 1. A notch of -120 multiplies it by 1.06, and two notches of +120 divide
    // it twice, which leaves 1 / 1.06, or about 0.943.
    EXPECT_NEAR(cam.GetZoom(), 1.06f, 1e-6f);
    View().OnMouseWheel(0, 120, 0, 0);
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_NEAR(cam.GetZoom(), 1.0f / 1.06f, 1e-6f);
}

// The button stays down while Shift is pressed and let go. The moves to 12 and 14 are drags of the
// element. Shift then closes that drag with DragEnd and the next moves turn the camera. The move
// to 28, without Shift, opens a second drag, which the release ends after LButtonUp. A DragEnd
// thus closes each run of Drag calls.
TEST_F(ViewInput, ManipulationStateHandsTheDragToTheCameraWhileShiftIsHeld)
{
    QNL_REQUIRE_VIEW_GL();
    View().SetInteractionState(CQNLView::kStateManipulation);
    View().OnLButtonDown(10, 10, MK_LBUTTON);
    View().OnMouseMove(12, 10, MK_LBUTTON);
    View().OnMouseMove(14, 10, MK_LBUTTON);
    EXPECT_FALSE(Rotated());
    View().OnMouseMove(16, 10, MK_LBUTTON | MK_SHIFT);
    View().OnMouseMove(20, 12, MK_LBUTTON | MK_SHIFT);
    View().OnMouseMove(26, 14, MK_LBUTTON | MK_SHIFT);
    EXPECT_TRUE(Rotated());
    View().OnMouseMove(28, 14, MK_LBUTTON);
    View().OnLButtonUp(28, 14, 0);
    std::vector<std::string> calls;
    // Plain move notifications are taken out so that the list shows just the press, the drags and
    // their ends.
    for (const std::string& c : ToolCalls())
        if (c != "E:MouseMove")
            calls.push_back(c);
    EXPECT_EQ(calls, (Calls{"E:LButtonDown", "E:Drag", "E:Drag", "E:DragEnd", "E:Drag", "E:LButtonUp", "E:DragEnd"}));
}

TEST_F(ViewInput, RepeatedMovesAreDroppedAndADragOutsideTheViewOnlyReanchors)
{
    QNL_REQUIRE_VIEW_GL();
    View().OnMouseMove(5, 5, 0);
    View().OnMouseMove(5, 5, 0);
    // The second move has the same position and flags as the first, and the element hears of one
    // only.
    EXPECT_EQ(ToolCalls(), (Calls{"E:MouseMove"}));

    View().OnMouseMove(10, 10, MK_LBUTTON); // takes the capture
    View().OnMouseMove(200, 10, MK_LBUTTON); // outside: re-anchors
    EXPECT_FALSE(Rotated());
    View().OnMouseMove(60, 10, MK_LBUTTON); // back inside: turns by 60 - 200, not 60 - 10
    float right[3];
    View().m_OpenGLFunc.GetRightAxis(right);
    // The full width of 64 pixels corresponds to half a turn. From 200 back to 60 is -140 pixels,
    // or -6.872 radians, so the right axis has x = 0.831 and z = -0.556. Turning by 60 - 10 = 50
    // pixels would give x = -0.773, so the check tells the two anchors apart.
    const double a = -140 * 3.14159265358979 / 64;
    EXPECT_NEAR(right[0], std::cos(a), 1e-5);
    EXPECT_NEAR(right[2], std::sin(a), 1e-5);
}

TEST_F(ViewInput, ToolCameraDragRotatesOnlyWhenTheViewAndTheElementBothAllowIt)
{
    QNL_REQUIRE_VIEW_GL();
    View().SetInteractionState(CQNLView::kStateScreenDrawing);
    // The element's wish alone does not turn the camera. Only after the view's m_nToolCameraDrag
    // is set as well does the same kind of drag rotate.
    m_Tool.m_bWantsCameraDrag = true;
    View().OnMouseMove(10, 10, MK_LBUTTON);
    View().OnMouseMove(30, 10, MK_LBUTTON);
    EXPECT_FALSE(Rotated());
    View().m_nToolCameraDrag = 1;
    View().OnMouseMove(10, 12, MK_LBUTTON);
    View().OnMouseMove(30, 12, MK_LBUTTON);
    EXPECT_TRUE(Rotated());
}

TEST_F(ViewInput, KeysReachTheElementFirstAndEscapeOnlyThroughTheDefaultKeyDown)
{
    QNL_REQUIRE_VIEW_GL();
    View().OnKeyDown(VK_ESCAPE, 1, 0);
    View().OnKeyUp(VK_ESCAPE, 1, 0);
    EXPECT_EQ(ToolCalls(), (Calls{"E:Escape", "E:KeyUp"}));
    // Escape is reported by the default key handler. An element that overrides OnKeyDown without
    // calling the base therefore sees the key but gets no Escape call.
    struct OwnKeys : CRecordingElement {
        void OnKeyDown(unsigned, int, unsigned) override { Log("OwnKeyDown"); }
    } own;
    View().SetActiveElement(&own);
    ViewLog().clear();
    View().OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(ToolCalls(), (Calls{"E:OwnKeyDown"}));
}

TEST_F(ViewInput, ZoomAnimationReturnsExactlyToTheStartingZoom)
{
    QNL_REQUIRE_VIEW_GL();
    Host().m_KeysDown = {'X', 'Q', 'Z'};
    View().OnKeyDown('Z', 1, 0);
    ASSERT_EQ(Host().m_Timers.count(CQNLView::kAnimationTimer), 1u);
    float largest = 0, smallest = 100;
    int ticks = 0;
    // The tick limit turns an animation that never stops its timer into a failed check instead of
    // an endless loop.
    while (Host().m_Timers.count(CQNLView::kAnimationTimer) && ticks < 1000) {
        Host().Fire(CQNLView::kAnimationTimer);
        largest = std::max(largest, View().m_OpenGLFunc.GetZoom());
        smallest = std::min(smallest, View().m_OpenGLFunc.GetZoom());
        ++ticks;
    }
    EXPECT_LT(ticks, 1000);
    // Compared exactly, not within a tolerance: stepping up to 30 and down to 0.005 by repeated
    // scaling would normally leave a rounding error at the end.
    EXPECT_EQ(View().m_OpenGLFunc.GetZoom(), 1.0f);
    EXPECT_GE(largest, 30.0f);
    EXPECT_LE(smallest, 0.005f);
    // The sound combination plays the wave resource.
    Host().m_KeysDown = {'X', 'Q', 'S'};
    View().OnKeyDown('S', 1, 0);
    EXPECT_EQ(Host().m_Sounds, (std::vector<int>{375}));
}

TEST_F(ViewInput, UpdateHandlersDisableViewCommandsWhileDrawing)
{
    QNL_REQUIRE_VIEW_GL();
    // Each call starts with a fresh command state and also checks that the view recognises the id.
    // The result pairs the enabled flag with the check mark, which is 1 on the command of the
    // current mouse mode.
    auto update = [&](unsigned id) {
        CQNLCmdUI ui;
        ui.id = id;
        EXPECT_TRUE(View().OnUpdateCommand(ui)) << id;
        return std::make_pair(ui.enabled, ui.check);
    };
    View().OnCommand(32788); // Move
    EXPECT_EQ(View().GetMouseMode(), CQNLView::kModeMove);
    EXPECT_EQ(update(32788), std::make_pair(true, 1));
    EXPECT_EQ(update(32786), std::make_pair(true, 0));
    // Restoring a viewport stays disabled until Store Viewport has been used.
    EXPECT_EQ(update(32821).first, false); // nothing stored yet
    for (int state : {CQNLView::kStateScreenDrawing, CQNLView::kStateRectangle}) {
        View().SetInteractionState(state);
        for (unsigned id : {32788u, 32791u, 32792u, 32797u, 32805u, 33296u, 33302u, 32799u})
            EXPECT_FALSE(update(id).first) << id << " in state " << state;
        // Rotations, and the commands without conditions (Store Viewport, Snap Screen, Draw
        // Origin, arrow keys, printing), stay enabled.
        for (unsigned id : {32786u, 33308u, 33309u, 33310u, 32828u, 33158u, 33348u, 32793u, 57607u, 57608u, 57609u})
            EXPECT_TRUE(update(id).first) << id << " in state " << state;
    }
    // Picking does not count as drawing, so the command that the two states above disabled is
    // available again.
    View().SetInteractionState(CQNLView::kStatePicking);
    EXPECT_TRUE(update(33296).first);
    CQNLCmdUI other;
    other.id = 33621; // New Order: not the view's
    // False tells the caller that the command is not handled here, so a foreign id must not be
    // answered with true.
    EXPECT_FALSE(View().OnUpdateCommand(other));
}

TEST_F(ViewInput, StoreRotateRestoreReturnsTheCameraExactly)
{
    QNL_REQUIRE_VIEW_GL();
    COpenGLFunc& cam = View().m_OpenGLFunc;
    // The camera is first brought to values that differ from the defaults, so a restore that
    // simply resets it would not match.
    cam.SetIsometricView();
    cam.Move(7, 3);
    cam.Zoom(30, 0);
    CStorableVP before;
    cam.GetViewport(before);
    View().OnCommand(32828);
    EXPECT_EQ(View().GetStoredViewport().m_nStored, 1);
    View().OnCommand(33300);
    cam.RotateFree(13, -40);
    cam.Zoom(-60, 0);
    // Fitting again also replaces the centre and the scene size, which turning and zooming need
    // not change.
    cam.FitToObjects(nullptr, nullptr);
    View().OnCommand(32821);
    CStorableVP after;
    cam.GetViewport(after);
    // Five vectors of three floats plus zoom and scene size make 17 values. They are compared
    // without tolerance, so restoring must put back the stored numbers and not recompute them.
    auto values = [](const CStorableVP& vp) {
        std::vector<float> v;
        for (const float* a : {vp.m_Right, vp.m_Up, vp.m_View, vp.m_Center, vp.m_RotPoint})
            v.insert(v.end(), a, a + 3);
        v.push_back(vp.m_fZoom);
        v.push_back(vp.m_fSceneSize);
        return v;
    };
    EXPECT_EQ(values(after), values(before));
}

TEST_F(ViewInput, CenterViewRefitsEveryViewAndResetViewOnlyItsOwn)
{
    QNL_REQUIRE_VIEW_GL();
    // The second view shares nothing with the first but the document, so a command given to one
    // reaches the other through it.
    CQNLView second(&Doc());
    CTestViewHost secondHost(second, 32, 32);
    for (CQNLView* v : {&View(), &second}) {
        // Each view has its own context, which has to be current before its camera is changed.
        v->MakeCurrent();
        v->m_OpenGLFunc.SetFrontView();
        v->m_OpenGLFunc.SetZoom(3, true);
    }
    // Centring returns the zoom of both views to 1 and leaves their front direction, y = 1.
    // Resetting, further down, brings back the top view, z = 1, but only in the view that got the
    // command: the other one keeps its zoom of 3.
    View().OnCommand(32805);
    for (CQNLView* v : {&View(), &second}) {
        EXPECT_FLOAT_EQ(v->m_OpenGLFunc.GetZoom(), 1);
        float view[3];
        v->m_OpenGLFunc.GetViewDirection(view);
        EXPECT_FLOAT_EQ(view[1], 1); // orientation kept
    }
    second.m_OpenGLFunc.SetZoom(3, true);
    View().OnCommand(32797);
    float view[3];
    View().m_OpenGLFunc.GetViewDirection(view);
    EXPECT_FLOAT_EQ(view[2], 1);
    EXPECT_FLOAT_EQ(second.m_OpenGLFunc.GetZoom(), 3);
}

TEST_F(ViewInput, MiddlePressPicksAndTheModellingModeMakesItAMiddlePickAndGivesTheWheelToTheSlider)
{
    QNL_REQUIRE_VIEW_GL();
    View().SetInteractionState(CQNLView::kStatePicking);
    ViewLog().clear();
    View().OnMButtonDown(32, 32, MK_MBUTTON);
    EXPECT_EQ(ToolCalls(), (Calls{"E:BeforePick", "E:Pick Model 0 0", "E:MButtonDown"}));

    // A frame in modelling-tool mode 2 (middle-button picking).
    CMainFrame frame(nullptr);
    frame.SetToolModeMiddlePick();
    ViewLog().clear();
    View().OnMButtonDown(32, 32, MK_MBUTTON);
    EXPECT_EQ(ToolCalls(), (Calls{"E:BeforePick", "E:MiddlePick Model 0", "E:MButtonDown"}));

    // The wheel: the element first, then the slider; a slider step keeps the camera.
    COpenGLFunc& cam = View().m_OpenGLFunc;
    const float zoom = cam.GetZoom();
    ViewLog().clear();
    // A slider answer of 1 means that the notch was used, so the camera stays still. With 0 the
    // notch goes on to the camera.
    m_Tool.m_nSliderAnswer = 1;
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_EQ(ToolCalls(), (Calls{"E:Wheel", "E:Slider 120"}));
    EXPECT_FLOAT_EQ(cam.GetZoom(), zoom);
    m_Tool.m_nSliderAnswer = 0;
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_NEAR(cam.GetZoom(), zoom / 1.06f, 1e-6f) << "an unused wheel still zooms";

    // Outside the modelling mode the slider is not asked.
    frame.ClearToolMode();
    ViewLog().clear();
    View().OnMouseWheel(0, -120, 0, 0);
    EXPECT_EQ(ToolCalls(), (Calls{"E:Wheel"}));
}

TEST_F(ViewInput, PacedFrameIntervalIsFiveTimesTheLastFramesCostBetween40And250Ms)
{
    using namespace std::chrono_literals;
    // Time is passed in as a value, so the test runs without waiting and does not depend on the
    // speed of the machine.
    const CQNLPaintPacer::Clock::time_point t0{};
    CQNLPaintPacer pacer(CQNLView::kLongestPacedFrameMs);
    EXPECT_EQ(pacer.WaitMs(t0), 0) << "the first frame is drawn at once";
    struct Case {
        std::chrono::milliseconds cost, later;
        int wait;
    };
    // The interval is five times the cost, held between 40 and 250 ms. A cost of 2 ms gives 10,
    // raised to 40, so 10 ms later 30 remain. A cost of 20 gives 100, and 30 ms later 70 remain. A
    // cost of 200 gives 1000, cut to 250, and 200 ms later 50 remain. Once the interval has passed
    // the wait is 0 and never negative.
    for (const Case& c : {Case{2ms, 10ms, 30}, Case{2ms, 40ms, 0}, Case{20ms, 30ms, 70}, Case{20ms, 100ms, 0},
                          Case{200ms, 200ms, 50}, Case{200ms, 260ms, 0}}) {
        pacer.Drawn(t0, c.cost);
        EXPECT_EQ(pacer.WaitMs(t0 + c.later), c.wait) << c.cost.count() << " ms frame, " << c.later.count() << " ms on";
    }
}

namespace {

// A pane whose frames take 60 ms, as software rendering does: the next paced frame is due only
// 250 ms after one, far more than the test's own steps take.
class CSlowFrameHost : public CTestViewHost {
public:
    using CTestViewHost::CTestViewHost;
    // The sleep is inside Redraw, so the view measures it as part of the frame's cost: 5 * 60 =
    // 300 ms, limited to 250.
    void Redraw() override
    {
        CTestViewHost::Redraw();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
};

} // namespace

TEST_F(ViewInput, PacedFramesWaitForTheIntervalAndTheWaitingFrameIsAlwaysDrawn)
{
    CQNLView view(&Doc());
    CSlowFrameHost host(view, 8, 8);
    // Redraws are counted but not painted, so this test runs without GL.
    host.m_bPaintOnRedraw = false;
    view.RedrawPaced();
    EXPECT_EQ(host.m_nRedraws, 1) << "the first frame at once";
    // Both requests fall within the interval and are merged: one timer is started, and the second
    // request neither restarts it nor adds another.
    view.RedrawPaced();
    view.RedrawPaced();
    EXPECT_EQ(host.m_nRedraws, 1) << "the frames within the interval wait";
    // This has to be an assertion, because reading a missing key with [] below would insert a
    // timer of 0 ms into the map.
    ASSERT_EQ(host.m_Timers.count(CQNLView::kPacedFrameTimer), 1u);
    EXPECT_EQ(host.m_nTimerStarts, 1) << "one timer for the waiting frame";
    EXPECT_GT(host.m_Timers[CQNLView::kPacedFrameTimer], 0);
    EXPECT_LE(host.m_Timers[CQNLView::kPacedFrameTimer], CQNLView::kLongestPacedFrameMs);
    // The event loop runs again: the waiting frame is drawn and the timer stops.
    host.Fire(CQNLView::kPacedFrameTimer);
    EXPECT_EQ(host.m_nRedraws, 2);
    EXPECT_EQ(host.m_Timers.count(CQNLView::kPacedFrameTimer), 0u);
    host.Fire(CQNLView::kPacedFrameTimer);
    EXPECT_EQ(host.m_nRedraws, 2) << "a late tick draws nothing more";
    // A waiting frame is drawn by any redraw, which also stops its timer.
    view.RedrawPaced();
    EXPECT_EQ(host.m_Timers.count(CQNLView::kPacedFrameTimer), 1u);
    view.Redraw();
    EXPECT_EQ(host.m_nRedraws, 3);
    EXPECT_EQ(host.m_Timers.count(CQNLView::kPacedFrameTimer), 0u);
}
