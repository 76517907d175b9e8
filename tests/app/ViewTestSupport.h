#pragma once
// Test support for the views: a workspace object that fills its box with the current colour and
// logs every Draw call, an interaction element that logs every operation the view calls, and a
// fixture with a headless session and one view on an off-screen pane (CTestViewHost).

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLHeadlessSession.h"
#include "app/view/CQNLInteractionElement.h"
#include "app/view/CQNLView.h"
#include "core/model/CQNLAfxObject.h"
#include "platform/CQNLProfile.h"
#include "platform/QnlModelessDialogs.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/CTestViewHost.h"
#include "tests/support/CTestObject.h"
#include "tests/support/TestSupport.h"

// One shared log of drawing and element calls, in call order.
inline std::vector<std::string>& ViewLog()
{
    static std::vector<std::string> log;
    return log;
}

inline std::vector<std::string> LogEntriesStartingWith(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& e : ViewLog())
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e);
    return out;
}

// A workspace object that fills its bounding box (in z = its box centre) with the current
// colour, unlit, and logs "name:mode,label" for every Draw call.
class CRecordingObject : public CTestObject {
public:
    CRecordingObject(std::string name, float x0, float x1, float y0, float y1, int mode = kGouraud)
        : CTestObject(std::move(name))
    {
        SetBoundingBox(x0, x1, y0, y1, -1, 1);
        SetDisplayMode(mode);
    }
    void Draw(int mode, int labelPass) override
    {
        ViewLog().push_back(GetName() + ":" + std::to_string(mode) + "," + std::to_string(labelPass));
        if (mode != kDrawFull || labelPass)
            return;
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glBegin(GL_QUADS);
        glVertex3f(m_Box[0], m_Box[2], 0);
        glVertex3f(m_Box[1], m_Box[2], 0);
        glVertex3f(m_Box[1], m_Box[3], 0);
        glVertex3f(m_Box[0], m_Box[3], 0);
        glEnd();
        glPopAttrib();
    }
};

// An interaction element that logs the operations the view calls on it.
class CRecordingElement : public CQNLInteractionElement {
public:
    void Log(const std::string& text) { ViewLog().push_back("E:" + text); }
    void OnScreenClick(int, int, unsigned) override { Log("ScreenClick"); }
    void OnPick(CQNLObject* o, int index, int code, float*, unsigned) override
    {
        Log("Pick " + o->GetName() + " " + std::to_string(index) + " " + std::to_string(code));
    }
    void OnMiddlePick(CQNLObject* o, int, int, float*, unsigned flags) override
    {
        Log("MiddlePick " + o->GetName() + " " + std::to_string(flags));
    }
    void OnBeforePick(int, int, unsigned) override { Log("BeforePick"); }
    void DrawOverlay() override { Log("DrawOverlay"); }
    void DrawInScene() override { Log("DrawInScene"); }
    void OnRectStart(int, int) override { Log("RectStart"); }
    void OnDrag(int, int, unsigned) override { Log("Drag"); }
    void OnDragEnd(int, int) override { Log("DragEnd"); }
    void OnShiftLButtonDown(int, int) override { Log("ShiftLButtonDown"); }
    void OnRightDrag(int, int, unsigned) override { Log("RightDrag"); }
    void OnTransformEnd(int, int) override { Log("TransformEnd"); }
    void OnMouseMove(int, int, unsigned) override { Log("MouseMove"); }
    void OnInteractionStateEnd(int) override { Log("StateEnd"); }
    void OnTransformButtonDown(int, int) override { Log("TransformButtonDown"); }
    void OnEscape(unsigned, int, unsigned) override { Log("Escape"); }
    void OnDoubleClickPick(unsigned, int, int) override { Log("DoubleClickPick"); }
    void OnViewResized() override { Log("ViewResized"); }
    void OnLButtonUp(int, int, unsigned) override { Log("LButtonUp"); }
    void OnLButtonDown(int, int, unsigned) override { Log("LButtonDown"); }
    void OnRButtonDown(int, int, unsigned) override { Log("RButtonDown"); }
    void OnMButtonDown(int, int, unsigned) override { Log("MButtonDown"); }
    void OnKeyUp(unsigned, int, unsigned) override { Log("KeyUp"); }
    int OnMouseWheel(unsigned, int, int, int) override
    {
        Log("Wheel");
        return m_nWheelAnswer;
    }
    void OnLButtonDblClk(unsigned, int, int) override { Log("LButtonDblClk"); }
    int OnWheelChangeSlider(int delta) override
    {
        Log("Slider " + std::to_string(delta));
        return m_nSliderAnswer;
    }
    bool WantsCameraDrag() override { return m_bWantsCameraDrag; }

    int m_nWheelAnswer = 0;
    int m_nSliderAnswer = 0;
    bool m_bWantsCameraDrag = false;
};

// A headless session with one view on a 64 x 64 off-screen pane, the view as the active view
// of the captured context; white background ("Inverse" 1, no gradient) and no overlay picture
// unless a test changes them.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        ViewLog().clear();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        SetQnlProfilePath(TestTempDir("view-" + name) / "Casting.ini");
        m_pSession = std::make_unique<CQNLHeadlessSession>();
        App().m_nInverse = 1;
        m_pView = std::make_unique<CQNLView>(&Doc());
        m_pView->SetOverlayImageOn(false);
        CQNLAfxObject::GetInstance()->m_pView = m_pView.get();
        m_pHost = std::make_unique<CTestViewHost>(*m_pView, Width(), Height());
    }
    void TearDown() override
    {
        // As at the program's end, the modeless windows go while the view they draw in lives.
        QnlDestroyModelessDialogs();
        m_pHost.reset();
        m_pView.reset();
        CQNLAfxObject::GetInstance()->m_pView = nullptr;
        m_pSession.reset();
    }
    virtual int Width() const { return 64; }
    virtual int Height() const { return 64; }

    CQNLDoc& Doc() { return m_pSession->Doc(); }
    CQNLApp& App() { return m_pSession->App(); }
    CQNLView& View() { return *m_pView; }
    CTestViewHost& Host() { return *m_pHost; }
    bool HasGL() const { return m_pHost->IsValid(); }

    // Adds a recording object to the document.
    CRecordingObject* AddQuad(std::string name, float x0, float x1, float y0, float y1,
                              int mode = CQNLObject::kGouraud)
    {
        auto* o = new CRecordingObject(std::move(name), x0, x1, y0, y1, mode);
        Doc().AddObject(nullptr, o, 0);
        return o;
    }
    // Fits the camera to the objects (hint 0) and forgets the log of that paint.
    void Fit()
    {
        Doc().UpdateAllViews(0);
        ViewLog().clear();
    }
    void Paint()
    {
        ViewLog().clear();
        View().Redraw();
    }

    std::unique_ptr<CQNLHeadlessSession> m_pSession;
    std::unique_ptr<CQNLView> m_pView;
    std::unique_ptr<CTestViewHost> m_pHost;
};

#define QNL_REQUIRE_VIEW_GL()                                                           \
    do {                                                                                \
        if (!HasGL())                                                                   \
            GTEST_SKIP() << "no off-screen OpenGL context: " << Host().Context().Reason(); \
    } while (0)
