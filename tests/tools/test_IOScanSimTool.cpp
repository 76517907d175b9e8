// "IO Scan Simulation" opened through its dispatcher row on a sheet: the edits show the
// scanner's parameters, every pick that reaches the mesh adds one scan taken along the camera's
// view, OK hands the scans to the document under one undo step, ESC discards them, and
// parameters that cannot be scanned are refused with a message.
#include "tests/tools/ScriptedViewFixture.h"

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "resources/IntraoralIds.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/intraoral/CIOScanSimDlg.h"

namespace {

class IOScanSimTool : public ScriptedViewFixture {
protected:
    void SetUp() override
    {
        ScriptedViewFixture::SetUp();
        m_pSheet = new CObjTriMesh;
        MakeSheet(*m_pSheet, 30, 30, 1.0f, 0.0f, -15.0f, -15.0f);
        m_pSheet->SetName("Jaw");
        Doc().AddObject(nullptr, m_pSheet, 0);
    }
    CIOScanSimDlg* Open() { return OpenTool<CIOScanSimDlg>(33588, m_pSheet); }
    void Pick(CIOScanSimDlg& tool, float x, float y)
    {
        float hit[3] = {x, y, 0.0f};
        tool.OnPick(m_pSheet, 0, 0, hit, 4);
    }
    CObjTriMesh* m_pSheet = nullptr;
};

} // namespace

TEST_F(IOScanSimTool, ThreePicksGiveThreeScansInOneStepAfterOk)
{
    CIOScanSimDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 482);
    EXPECT_EQ(tool->GetDlgItemText(IDC_IOSIM_WIDTH), "10.0");
    EXPECT_EQ(tool->GetDlgItemText(IDC_IOSIM_POINT_RES), "0.020");
    EXPECT_EQ(tool->GetDlgItemText(IDC_IOSIM_HIT_ANGLE), "100.0");
    EXPECT_EQ(tool->GetDlgItemText(IDC_IOSIM_NOISE_Y), "0.000");
    ASSERT_NE(tool->m_Simulation.m_TargetMesh.GetMeshGrid(), nullptr);

    tool->SetDlgItemText(IDC_IOSIM_WIDTH, "4");
    tool->SetDlgItemText(IDC_IOSIM_HEIGHT, "2");
    CMonitorLogCapture log;
    Pick(*tool, 0, 0);
    Pick(*tool, 3, 2);
    Pick(*tool, 100, 100); // the field reaches nothing there: no scan
    Pick(*tool, -3, 1);
    EXPECT_TRUE(log.Has("Width = 4.0, height = 2.0, point res = 0.020, line res = 0.150, angHit = 100.0\u00b0, "
                        "noiseX = 0.010, noiseY = 0.000, noiseZ = 0.010\n"))
        << log.Text();
    ASSERT_EQ(tool->m_Scans.m_Clouds.size(), 3u);
    EXPECT_EQ(tool->m_FrameOutline.GetNumPoints(), 4);
    // Each scan looks at the picked point: 201 x 13 rays, all on the sheet.
    EXPECT_EQ(tool->m_Scans.m_Clouds[1]->GetNumPoints(), 201 * 13);
    float c[3];
    tool->m_Scans.m_Clouds[1]->GetCenter(c);
    EXPECT_NEAR(c[0], 3.0f, 0.01f);
    EXPECT_NEAR(c[1], 2.0f, 0.01f);
    EXPECT_EQ(CountObjects(), 1) << "scans stay with the tool until OK";

    tool->OnButtonClicked(IDOK);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    const std::vector<CQNLObject*> simulated = InGroup("Simulated");
    ASSERT_EQ(simulated.size(), 3u);
    std::vector<std::string> names;
    for (CQNLObject* o : simulated) {
        names.push_back(o->GetName());
        EXPECT_EQ(o->GetColorIndex(), o->GetId());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Jaw_scan00", "Jaw_scan01", "Jaw_scan02"}));
    EXPECT_TRUE(InDocument(m_pSheet)) << "the scanned mesh stays";
    EXPECT_EQ(UndoName(), "Scan Simulation");
    Doc().OnEditUndo();
    EXPECT_TRUE(InGroup("Simulated").empty());
    EXPECT_TRUE(InDocument(m_pSheet));
}

TEST_F(IOScanSimTool, EscDiscardsTheScansAndOkWithoutScansAddsNothing)
{
    CIOScanSimDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    Doc().m_Undo.Begin("Earlier Step");
    Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(m_pSheet->GetId()));
    Pick(*tool, 0, 0);
    ASSERT_EQ(tool->m_Scans.m_Clouds.size(), 1u);
    tool->OnEscape(27, 1, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(CountObjects(), 1);
    EXPECT_EQ(UndoName(), "Earlier Step");

    tool = Open();
    ASSERT_NE(tool, nullptr);
    tool->OnButtonClicked(IDOK);
    EXPECT_EQ(CountObjects(), 1);
    EXPECT_EQ(UndoName(), "Earlier Step");
}

TEST_F(IOScanSimTool, UnscannableParametersAreRefusedWithAMessage)
{
    CIOScanSimDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    for (const char* text : {"0", "-0.1"}) {
        HeadlessUI().Reset();
        tool->SetDlgItemText(IDC_IOSIM_LINE_RES, text);
        Pick(*tool, 0, 0);
        EXPECT_TRUE(tool->m_Scans.m_Clouds.empty()) << text;
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << text;
        EXPECT_NE(HeadlessUI().m_Messages[0].find("cannot be scanned"), std::string::npos);
    }
    // Text that is no number leaves the last value: the scan is refused again.
    tool->SetDlgItemText(IDC_IOSIM_LINE_RES, "abc");
    Pick(*tool, 0, 0);
    EXPECT_TRUE(tool->m_Scans.m_Clouds.empty());
    tool->SetDlgItemText(IDC_IOSIM_LINE_RES, "0.5");
    Pick(*tool, 0, 0);
    EXPECT_EQ(tool->m_Scans.m_Clouds.size(), 1u);
    tool->OnButtonClicked(IDCANCEL);
}
