/*
 * Checks the services the application object offers to the rest of the program: progress with its
 * ESC answer, status texts, display switches, stored settings, the shared polyline list and the
 * global application context. Start() creates the session, which reads the settings and installs
 * the application, document and shared list behind process-wide accessors. Profile entries must
 * therefore be written before Start(), and a test that changes a process-wide pointer itself has
 * to put it back.
 */
#include "tests/app/AppFixture.h"

#include <omp.h>

#include "core/model/CQNLAfxObject.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "core/math/CQNLQTrafo.h"
#include "objects/CObjPtCloud.h"
#include "objects/CSharedData.h"

namespace {

using AppTest = AppFixture;

// A polyline that counts its instances, for the ownership of the shared list.
class CCountedPolyline : public CObjPtCloud {
public:
    // The base destructor is virtual, so deletion through a base pointer is counted as well. The
    // counter is static and outlives a test, which therefore has to end with it at 0.
    CCountedPolyline() { ++s_nAlive; }
    ~CCountedPolyline() override { --s_nAlive; }
    void Draw(int, int) override {}
    void GetInfo(std::string&) override {}
    bool Read(CFile&) override { return true; }
    bool Write(CFile&) override { return true; }
    void CalcBoundingBox() override {}
    static inline int s_nAlive = 0;
};

} // namespace

TEST_F(AppTest, ProgressReachesTheBarOnlyWhenTheValueChangesAndEscIsSeenThen)
{
    Start();
    CHeadlessUserInterface& ui = HeadlessUI();
    ui.m_CancelAfterPumps = 2; // ESC is waiting from the second look at the queue on
    EXPECT_FALSE(App().SetProgress(0)) << "the first 0 after start reaches the bar";
    EXPECT_EQ(ui.m_Progress, (std::vector<int>{0}));
    EXPECT_FALSE(App().SetProgress(0));
    EXPECT_FALSE(App().SetProgress(0));
    EXPECT_EQ(ui.m_PumpCalls, 1) << "an unchanged value touches neither bar nor queue";
    EXPECT_TRUE(App().SetProgress(500)) << "the pending ESC is seen at the next changed value";
    EXPECT_EQ(ui.m_Progress, (std::vector<int>{0, 500}));

    // While the display is off, neither the bar nor the queue is touched, so the pump count stays
    // at 2. The later 700 is a changed value whether the last one kept is 500 or 0, so it looks at
    // the queue again and meets the ESC still waiting.
    App().m_Progress.m_bShowProgress = false;
    EXPECT_FALSE(App().SetProgress(700));
    EXPECT_FALSE(App().SetProgress(0));
    EXPECT_EQ(ui.m_Progress.size(), 2u) << "switched off: the bar keeps its position";
    EXPECT_EQ(ui.m_PumpCalls, 2);
    App().m_Progress.m_bShowProgress = true;
    EXPECT_TRUE(App().SetProgress(700));
}

TEST_F(AppTest, ProgressInAMillionElementLoopTouchesTheUiOncePerMille)
{
    Start();
    const int n = 1000000;
    int cancelled = 0;
    for (int i = 0; i < n; ++i)
        cancelled += App().SetProgress(static_cast<int>(static_cast<long long>(i) * 1000 / n));
    // The loop yields the values 0 to 999, each for 1000 elements in a row: element 999999 gives
    // 999999000 / 1000000 = 999. That makes 1000 looks at the queue, and this 0 differs from 999
    // and adds the last one.
    App().SetProgress(0);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(HeadlessUI().m_PumpCalls, 1001) << "1000 values and the closing 0";
    EXPECT_EQ(HeadlessUI().m_Progress.back(), 0);
}

TEST_F(AppTest, ProgressFromInsideAParallelRegionTouchesNoWindow)
{
    Start();
    // The reduction gives each thread its own sum, so the count itself has no race. i / 4 runs
    // from 0 to 999, values that would reach the bar from serial code.
    int answers = 0;
#pragma omp parallel for num_threads(4) reduction(+ : answers)
    for (int i = 0; i < 4000; ++i)
        answers += App().SetProgress(i / 4);
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(HeadlessUI().m_Progress.empty());
    // Still the value from before the first report, so a later 0 from serial code counts as a
    // change.
    EXPECT_EQ(App().m_Progress.m_nLastProgress, -1);
}

TEST_F(AppTest, StatusTextGoesToItsPane)
{
    Start();
    App().SetStatusText("Meshing...", 0);
    App().SetStatusText("LMB to pick, RMB to end, ESC to cancel", 1);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Meshing...");
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "LMB to pick, RMB to end, ESC to cancel");
    App().SetStatusText("", 1);
    App().SetStatusText("Ready", 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    EXPECT_TRUE(HeadlessUI().m_StatusText[1].empty());
}

TEST_F(AppTest, DisplaySwitchesFollowTheSettingsAtTheMomentOfTheCall)
{
    Start();
    App().m_nDefaultPtSize = 4;
    App().m_nDispSampling = 0;
    App().m_nKOD = 2;
    App().m_nSTLVMode = 1;
    App().m_bIgnoreUndercut = 1;
    CQNLDisplaySwitches s = QnlDisplaySwitches();
    EXPECT_EQ(s.defaultPtSize, 4);
    EXPECT_EQ(s.dispSampling, 1) << "at least every point";
    EXPECT_EQ(s.keepOldData, 0) << "only \"KOD\" 1 starts the box ticked";
    EXPECT_EQ(s.stlViewMode, 1);
    EXPECT_EQ(s.ignoreUndercut, 1);
    App().m_nDispSampling = 3;
    App().m_nKOD = 1;
    // The switches come back as a copy, so s keeps the old values until it is fetched again.
    s = QnlDisplaySwitches();
    EXPECT_EQ(s.dispSampling, 3);
    EXPECT_EQ(s.keepOldData, 1);
}

TEST_F(AppTest, SettingsDefaultsFixedSwitchesAndRoundTrip)
{
    CQNLProfile& p = QnlProfile();
    // Reload and Modern are stored as the opposite of their fixed values 0 and 1, so reading them
    // by mistake would show.
    p.WriteProfileInt("Settings", "Reload", 1);
    p.WriteProfileInt("Settings", "Modern", 0);
    p.WriteProfileString("Settings", "AlignFactor", "not a number");
    p.WriteProfileInt("Settings", "ForceObjSel", 1);
    Start();
    const CQNLApp& app = App();
    EXPECT_EQ(app.m_nStartmaxwnd, 1);
    EXPECT_EQ(app.m_nHiddenLine, 1);
    EXPECT_EQ(app.m_nDispSampling, 1);
    EXPECT_EQ(app.m_nRegVersionCtr, -1);
    EXPECT_EQ(app.m_nForceObjSel, 1);
    EXPECT_FLOAT_EQ(app.m_fReflection, 0.3f);
    EXPECT_FLOAT_EQ(app.m_fAlignFactor, 0.5f) << "an unreadable text gives the built-in value";
    EXPECT_EQ(app.m_nReload, 0) << "fixed switches are not read";
    EXPECT_EQ(app.m_nModern, 1);
    EXPECT_EQ(app.m_nSelectFrame, 1);
    EXPECT_EQ(app.m_nRealTranspa, 1);
    EXPECT_EQ(app.m_Progress.m_nLastProgress, -1);
    EXPECT_TRUE(app.m_Progress.m_bShowProgress);
    EXPECT_EQ(app.m_bAddControlPoints, 1);

    App().m_fReflection = 0.7f;
    App().m_DataPath = "/scans/lab 2";
    ASSERT_TRUE(App().WriteSettings());
    EXPECT_EQ(p.GetProfileString("Settings", "Reflection"), "0.700000");
    EXPECT_EQ(p.GetProfileInt("Settings", "RegVersionCtr", 0), 1);
    // The default 9 tells a stored 0 from a missing entry: saving has replaced the 1 written
    // above.
    EXPECT_EQ(p.GetProfileInt("Settings", "Reload", 9), 0);
    CQNLApp again;
    again.ReadSettings();
    EXPECT_FLOAT_EQ(again.m_fReflection, 0.7f);
    EXPECT_EQ(again.m_DataPath, "/scans/lab 2");
    EXPECT_EQ(again.m_nRegVersionCtr, 1);
}

TEST_F(AppTest, SharedListOwnsItsPolylinesAndIsTheOneTheTrackersReach)
{
    Start();
    CSharedData& shared = App().m_SharedData;
    EXPECT_EQ(&QnlSharedData(), &shared) << "the application installs its list for the trackers";
    shared.Clear();
    EXPECT_EQ(shared.GetCount(), 0);
    for (int i = 0; i < 3; ++i) {
        auto entry = std::make_unique<PLTrackPart>();
        // The middle entry has no points, which gives three entries but two polylines. The null
        // appended afterwards is not counted.
        if (i != 1)
            entry->m_pPoints = std::make_unique<CCountedPolyline>();
        shared.Append(std::move(entry));
    }
    shared.Append(nullptr);
    EXPECT_EQ(shared.GetCount(), 3);
    EXPECT_EQ(CCountedPolyline::s_nAlive, 2);
    shared.Clear();
    EXPECT_EQ(shared.GetCount(), 0);
    EXPECT_EQ(CCountedPolyline::s_nAlive, 0);
    {
        CSharedData scoped;
        auto entry = std::make_unique<PLTrackPart>();
        entry->m_pPoints = std::make_unique<CCountedPolyline>();
        scoped.Append(std::move(entry));
        EXPECT_EQ(CCountedPolyline::s_nAlive, 1);
    }
    EXPECT_EQ(CCountedPolyline::s_nAlive, 0) << "the destructor clears too";
}

TEST(SharedDataService, FallsBackToTheProcessListWithoutAnInstalledOne)
{
    // The pointer is process-wide and installed is a local, so the former list has to be set again
    // before this scope ends, or later callers would reach a destroyed object.
    CSharedData* before = &QnlSharedData();
    CSharedData installed;
    SetQnlSharedData(&installed);
    EXPECT_EQ(&QnlSharedData(), &installed);
    SetQnlSharedData(nullptr);
    CSharedData& fallback = QnlSharedData();
    EXPECT_NE(&fallback, &installed);
    EXPECT_EQ(&QnlSharedData(), &fallback) << "one process-wide list";
    SetQnlSharedData(before);
}

TEST_F(AppTest, SessionsInstallTheirContextOneAfterTheOther)
{
    for (int round = 0; round < 2; ++round) {
        CQNLDoc& doc = Start();
        EXPECT_EQ(QnlGetApp(), &App());
        EXPECT_EQ(QnlAppContext()->GetDocument(), &doc);
        // Created after Start() because it takes its document and application from the installed
        // context. The second round shows that it gets the new session's pointers and not those of
        // the first.
        CQNLQTrafo algorithmObject;
        EXPECT_EQ(algorithmObject.m_pDoc, &doc) << "round " << round;
        EXPECT_EQ(algorithmObject.m_pApp, &App());
        m_pSession.reset();
        EXPECT_EQ(QnlGetApp(), nullptr);
        EXPECT_EQ(CQNLAfxObject::GetInstance()->m_pDoc, nullptr);
    }
}
