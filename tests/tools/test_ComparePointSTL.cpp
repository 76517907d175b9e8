// The scan evaluation's comparison view (222), opened directly as its creator opens it: the
// values and their colours, the checks of its edits, the report with the share within the
// tolerance, and closing.
#include "tests/app/ViewTestSupport.h"

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/inspection/CComparePointSTLDlg.h"

namespace {

// Each test starts with the tool open on a sheet in z = 0 and three points: one 0.3 above it, one
// 0.3 below it and one far outside the checking distance of 1.0, which therefore has no value.
class ComparePointSTL : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_pLog = std::make_unique<CMonitorLogCapture>();
        m_pSheet = new CObjTriMesh;
        MakeSheet(*m_pSheet, 10, 10);
        Doc().AddObject(nullptr, m_pSheet, 0);
        m_pCloud = new CObjPtCloud;
        const float points[][3] = {{5, 5, 0.3f}, {3, 3, -0.3f}, {40, 40, 40}};
        for (const auto& p : points) {
            CQNLPt q;
            q.x = p[0], q.y = p[1], q.z = p[2];
            m_pCloud->AddPoint(q);
        }
        m_pCloud->CalcBoundingBox();
        m_pCloud->SetName("Scan");
        Doc().AddObject(nullptr, m_pCloud, 0);
        m_pTool = new CComparePointSTLDlg;
        m_pTool->SetOptions(1, 1.0f, 4, 0);
        // Options, nominal and measured objects are all set before Create, because the ranges
        // shown at the start are derived from the distances between them.
        m_pTool->m_Nominal = {m_pSheet};
        m_pTool->SetObjects({m_pCloud});
        // A fatal failure in SetUp keeps the test body from running, so the tests may use m_pTool
        // without a check of their own.
        ASSERT_TRUE(m_pTool->Create(CComparePointSTLDlg::IDD));
        m_pTool->ShowWindow(1);
    }
    void TearDown() override
    {
        // Asks the view for the open dialog instead of using m_pTool, since a test may already
        // have closed the tool; the cast then gives null and nothing is destroyed twice.
        if (auto* dlg = dynamic_cast<CInteractionDlg*>(View().GetActiveElement()))
            dlg->DestroyWindow();
        m_pLog.reset();
        ViewFixture::TearDown();
    }
    void Type(int id, const char* text)
    {
        // Old messages are dropped first, so those read after the call belong to this one edit.
        HeadlessUI().m_Messages.clear();
        m_pTool->UserSetText(id, text);
        m_pTool->UserLeaveEdit(id);
    }

    std::unique_ptr<CMonitorLogCapture> m_pLog;
    CObjTriMesh* m_pSheet = nullptr;
    CObjPtCloud* m_pCloud = nullptr;
    // Not reset when the tool closes, so a test must not use it after that.
    CComparePointSTLDlg* m_pTool = nullptr;
};

} // namespace

TEST_F(ComparePointSTL, ValuesColoursAndPick)
{
    const std::vector<float>& d = m_pTool->Distances()->Lists()[0];
    EXPECT_NEAR(d[0], 0.3f, 1e-5f);
    EXPECT_NEAR(d[1], -0.3f, 1e-5f);
    EXPECT_TRUE(m_pTool->Distances()->IsUndefined(d[2]));
    EXPECT_EQ(m_pTool->GetDlgItemText(CComparePointSTLDlg::IDC_DISPLAY_RANGE), "0.3000");
    // The slider gives the colour range in percent of the display range; both start at 0.3, hence
    // 100.
    EXPECT_EQ(m_pTool->GetPos(CComparePointSTLDlg::IDC_RANGE_SLIDER), 100);
    EXPECT_FALSE(m_pSheet->IsVisible()) << "hide-nominal option 1";
    EXPECT_FALSE(m_pCloud->IsVisible());
    m_pTool->UserClick(CComparePointSTLDlg::IDC_MORE);
    EXPECT_FALSE(m_pTool->IsDlgItemEnabled(CComparePointSTLDlg::IDC_SHADING)) << "no measured mesh";
    EXPECT_TRUE(m_pTool->IsDlgItemEnabled(CComparePointSTLDlg::IDC_TOLERANCE));

    // PlotColor reads the scale, so the view has to be painted before the first colour is
    // compared.
    Paint(); // sets the scale ends
    EXPECT_EQ(m_pTool->PlotColor(d[0]), (QnlRgb{1, 0, 0})) << "the largest value ends the scale";
    EXPECT_EQ(m_pTool->PlotColor(0.0f), (QnlRgb{0, 1, 0}));
    EXPECT_EQ(m_pTool->PlotColor(d[1]), (QnlRgb{0, 0, 1}));
    EXPECT_EQ(m_pTool->PlotColor(0.31f), (QnlRgb{0.45f, 0, 0})) << "beyond the colour range";
    EXPECT_EQ(m_pTool->PlotColor(d[2]), CQNLSegmentScale::kUndefinedGrey);
    Type(CComparePointSTLDlg::IDC_TOLERANCE, "0.1");
    // With a tolerance of 0.1 the colours part at its limits: 0.2 is now as red as the end of the
    // scale, 0.05 is green and -0.2 is blue.
    EXPECT_EQ(m_pTool->PlotColor(0.2f), (QnlRgb{1, 0, 0}));
    EXPECT_EQ(m_pTool->PlotColor(0.05f), (QnlRgb{0, 1, 0}));
    EXPECT_EQ(m_pTool->PlotColor(-0.2f), (QnlRgb{0, 0, 1}));

    float hit[3] = {40, 40, 40};
    m_pTool->OnPick(m_pCloud, 2, -1, hit, 4);
    EXPECT_EQ(m_pTool->m_PickText, "Object Scan, Point (idx: 2) distance to nominal: undefined");
}

TEST_F(ComparePointSTL, EditsRefuseBadInput)
{
    m_pTool->UserClick(CComparePointSTLDlg::IDC_MORE);
    struct Case {
        int id;
        const char* text;
        const char* message;
        const char* shown;
    } cases[] = {
        {CComparePointSTLDlg::IDC_RESOLUTION, "12", "Please enter a number between 1 and 10", "4"},
        {CComparePointSTLDlg::IDC_TOLERANCE, "-1", "Please enter a number between 0 and 100.", "0.0000"},
        {CComparePointSTLDlg::IDC_DISPLAY_RANGE, "2", "Please enter a number between 0 and 1.0000", "0.3000"},
        {CComparePointSTLDlg::IDC_RANGE, "0.5", "Please enter a number between 0 and 0.3000", "0.3000"},
    };
    // The rows share one tool. A refused value puts the old one back, so the limit 0.3000 in the
    // last row depends on the refusal of 2 in the row before it.
    for (const Case& c : cases) {
        Type(c.id, c.text);
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(m_pTool->GetDlgItemText(c.id), c.shown) << c.text;
    }
    // A colour range of half, then a display range below it: the colour range follows.
    Type(CComparePointSTLDlg::IDC_RANGE, "0.15");
    // 0.15 of a display range of 0.3 is 50 percent.
    EXPECT_EQ(m_pTool->GetPos(CComparePointSTLDlg::IDC_RANGE_SLIDER), 50);
    Type(CComparePointSTLDlg::IDC_DISPLAY_RANGE, "0.1");
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(m_pTool->GetDlgItemText(CComparePointSTLDlg::IDC_RANGE), "0.1000");
    // The colour range was cut from 0.15 to the new display range of 0.1, so it fills that range
    // again.
    EXPECT_EQ(m_pTool->GetPos(CComparePointSTLDlg::IDC_RANGE_SLIDER), 100);
}

TEST_F(ComparePointSTL, ReportGivesTheShareWithinTheToleranceAndClosingShowsAll)
{
    m_pTool->UserClick(CComparePointSTLDlg::IDC_REPORT);
    // Magnitudes are averaged: (0.3 + 0.3) / 2 = 0.3, where signed values would cancel to 0. The
    // undefined point is left out.
    EXPECT_TRUE(m_pLog->Has("Average distance (2 values): 0.30000\n"));
    EXPECT_TRUE(m_pLog->Has("0.00 percent of points within 0.00000 mm\n"));
    m_pTool->UserClick(CComparePointSTLDlg::IDC_MORE);
    // 0.35 lies above the display range of 0.3 and is still taken, as this tolerance is limited by
    // 100 and not by the display range. Both defined points now fall within it, 2 of 3.
    Type(CComparePointSTLDlg::IDC_TOLERANCE, "0.35");
    m_pTool->UserClick(CComparePointSTLDlg::IDC_REPORT);
    // The undefined point counts as outside.
    EXPECT_TRUE(m_pLog->Has("66.67 percent of points within 0.35000 mm\n"));
    EXPECT_TRUE(m_pLog->Has("********** END REPORT ***********\n"));
    m_pTool->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_TRUE(m_pSheet->IsVisible());
    EXPECT_TRUE(m_pCloud->IsVisible());
}
