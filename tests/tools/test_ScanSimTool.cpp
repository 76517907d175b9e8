// "Scan Simulation" (33565) opened through its dispatcher row on a sheet named Jaw: the edits
// show the scanner's parameters, each pick logs them and shoots one scan along the camera's
// view, OK hands the scans over in one step, Cancel and picks that hit nothing add nothing, and
// parameters the scanner cannot shoot are refused with a message.
#include "tests/tools/ScriptedViewFixture.h"

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "resources/IntraoralIds.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/editing/CQNLScanSimDlg.h"

namespace {

// Puts one mesh and one finished undo step into the document before each test, so that a test can
// tell a step made by the tool from the one that was there already.
class ScanSimTool : public ScriptedViewFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, as the lines below already use its document.
        ScriptedViewFixture::SetUp();
        m_pJaw = new CObjTriMesh;
        MakeSheet(*m_pJaw, 30, 30, 1.0f, 0.0f, -15.0f, -15.0f);
        m_pJaw->SetName("Jaw");
        Doc().AddObject(nullptr, m_pJaw, 0);
        // A named step gives the tests something to recognise: if Cancel or an empty OK began a
        // step of its own, UndoName would no longer return this name.
        Doc().m_Undo.Begin("Earlier Step");
        Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(m_pJaw->GetId()));
    }
    CQNLScanSimDlg* Open() { return OpenTool<CQNLScanSimDlg>(33565, m_pJaw); }
    void Pick(CQNLScanSimDlg& tool, float x, float y)
    {
        // The hit point is passed straight to the tool without a ray from the view, which lets a
        // test pick at places where there is no sheet. The sheet lies at z = 0.
        float hit[3] = {x, y, 0.0f};
        tool.OnPick(m_pJaw, 0, 0, hit, 4);
    }
    CObjTriMesh* m_pJaw = nullptr;
};

} // namespace

TEST_F(ScanSimTool, ThreePicksGiveThreeScansNamedAfterTheMeshInOneStep)
{
    CQNLScanSimDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 480);
    EXPECT_EQ(tool->GetDlgItemText(IDC_IOSIM_WIDTH), "20.0");
    EXPECT_EQ(tool->GetDlgItemText(IDC_SIM_X_RES), "800");
    EXPECT_EQ(tool->GetDlgItemText(IDC_SIM_Y_RES), "600");
    EXPECT_EQ(tool->GetDlgItemText(IDC_SIM_FRUSTUM), "2.0");
    EXPECT_EQ(tool->GetDlgItemText(IDC_SIM_MAX_DEPTH), "20.0");
    {
        // The capture lives only inside this block, so the text checked belongs to the first pick
        // alone.
        CMonitorLogCapture log;
        Pick(*tool, 0, 0);
        EXPECT_TRUE(log.Has("LenX = 20.0, lenY = 15.0, resX = 800, resY = 600, angFrust = 2.0, angHit = 100.0, "
                            "depth = 20.0\n"))
            << log.Text();
    }
    ASSERT_EQ(tool->m_Scans.m_Clouds.size(), 1u);
    // Every one of the 480000 rays has to hit; a ray beside the sheet would leave the count short.
    EXPECT_EQ(tool->m_Scans.m_Clouds[0]->GetNumPoints(), 800 * 600) << "the whole field lies on the sheet";
    EXPECT_EQ(tool->m_BaseRectangle.GetNumPoints(), 4);
    // The edits are read again at each pick, so the new resolution applies to the following scans,
    // now 40 * 30 = 1200 rays each.
    tool->SetDlgItemText(IDC_SIM_X_RES, "40");
    tool->SetDlgItemText(IDC_SIM_Y_RES, "30");
    Pick(*tool, 3, 2);
    Pick(*tool, 500, 500); // no ray reaches the sheet: no scan, no message
    Pick(*tool, -2, 1);
    ASSERT_EQ(tool->m_Scans.m_Clouds.size(), 3u);
    // The missed pick left no empty entry behind, so index 2 is the scan at (-2, 1).
    EXPECT_EQ(tool->m_Scans.m_Clouds[2]->GetNumPoints(), 40 * 30);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    // Until OK the scans belong to the tool, and the document still holds only the jaw.
    EXPECT_EQ(CountObjects(), 1);

    tool->OnButtonClicked(IDOK);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    std::vector<std::string> names;
    for (CQNLObject* o : InGroup("Simulated"))
        names.push_back(o->GetName());
    std::sort(names.begin(), names.end());
    // The numbers run on without a gap although one pick in between hit nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"Jaw_scan00", "Jaw_scan01", "Jaw_scan02"}));
    EXPECT_TRUE(InDocument(m_pJaw));
    EXPECT_EQ(UndoName(), "Scan Simulation");
}

TEST_F(ScanSimTool, CancelAndOkWithoutScansAddNothingAndLeaveThePreviousStep)
{
    CQNLScanSimDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    tool->SetDlgItemText(IDC_SIM_X_RES, "20");
    tool->SetDlgItemText(IDC_SIM_Y_RES, "20");
    Pick(*tool, 0, 0);
    Pick(*tool, 1, 1);
    ASSERT_EQ(tool->m_Scans.m_Clouds.size(), 2u);
    tool->OnButtonClicked(IDCANCEL);
    EXPECT_EQ(CountObjects(), 1);
    EXPECT_EQ(UndoName(), "Earlier Step");
    tool = Open();
    ASSERT_NE(tool, nullptr);
    // Escape has to close the tool in the same way as Cancel; 27 is the key code of Escape.
    tool->OnEscape(27, 1, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    tool = Open();
    ASSERT_NE(tool, nullptr);
    // With no scans to hand over, OK must not begin an undo step, or the earlier one would lose
    // its place.
    tool->OnButtonClicked(IDOK);
    EXPECT_EQ(CountObjects(), 1);
    EXPECT_EQ(UndoName(), "Earlier Step");
}

TEST_F(ScanSimTool, ParametersTheScannerCannotShootAreRefused)
{
    CQNLScanSimDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    // Each entry breaks one parameter. A resolution of 1 is already refused, and the frustum angle
    // is tried at both ends, 0 and 90.
    const struct {
        int id;
        const char* text;
    } refused[] = {{IDC_SIM_X_RES, "1"}, {IDC_SIM_Y_RES, "0"}, {IDC_IOSIM_WIDTH, "0"}, {IDC_IOSIM_HEIGHT, "-3"},
                   {IDC_SIM_FRUSTUM, "0"}, {IDC_SIM_FRUSTUM, "90"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        // All edits are put back to usable values before one is spoiled, so each refusal is due to
        // that entry alone. The spoiled value has to be written last, or this reset would
        // overwrite it.
        for (int id : {IDC_SIM_X_RES, IDC_SIM_Y_RES})
            tool->SetDlgItemText(id, "10");
        for (int id : {IDC_IOSIM_WIDTH, IDC_IOSIM_HEIGHT})
            tool->SetDlgItemText(id, "5");
        tool->SetDlgItemText(IDC_SIM_FRUSTUM, "2");
        tool->SetDlgItemText(c.id, c.text);
        HeadlessUI().Reset();
        Pick(*tool, 0, 0);
        EXPECT_TRUE(tool->m_Scans.m_Clouds.empty());
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_NE(HeadlessUI().m_Messages[0].find("cannot shoot"), std::string::npos);
    }
    // The last entry left the angle at 90. Correcting that one edit is enough for the same open
    // tool to shoot again, which shows that a refusal leaves no lasting state.
    tool->SetDlgItemText(IDC_SIM_FRUSTUM, "2");
    Pick(*tool, 0, 0);
    EXPECT_EQ(tool->m_Scans.m_Clouds.size(), 1u);
    tool->OnButtonClicked(IDCANCEL);
}
