// "Reduce Mesh" (32874) of the tolerance reduction through the dispatcher: dialog 174 with its
// start values, each selected mesh replaced by the reduction the direct call gives (group
// "Reduced", the source's name and display mode), undo, Cancel, a failure message, and ESC
// that drops the result of the first mesh only. The dialog's information picture carries its
// tool tip.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include "meshops/reduction/CReduceSTLFunc.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"
#include "tools/reduction/CReduceSTLDlg.h"

namespace {

using ReduceSTLCommand = MeshCommandFixture;

// Answers dialog 174 for a first mesh of the average edge length: checks the start values,
// types the tolerance, then OK. With a user interface, ESC comes at its next pump.
void Answer(float averageEdge, const char* tolerance, CEscOnceUI* ui = nullptr)
{
    HeadlessDialogs().m_ModalScript.push_back([=](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Reduce Mesh");
        EXPECT_NEAR(std::stof(d.GetDlgItemText(CReduceSTLDlg::IDC_TOLERANCE)), 0.1f * averageEdge, 1e-3f);
        EXPECT_FLOAT_EQ(std::stof(d.GetDlgItemText(CReduceSTLDlg::IDC_QUALITY)), 0.2f);
        EXPECT_FLOAT_EQ(std::stof(d.GetDlgItemText(CReduceSTLDlg::IDC_MAX_SIDE)), -1.0f);
        EXPECT_EQ(d.IsDlgButtonChecked(CReduceSTLDlg::IDC_FIXED_BOUNDARY), 1);
        // The information picture beside "Tolerance:" explains the tolerance at once, for 100 s.
        const CQNLControlState* picture = d.FindControl(CReduceSTLDlg::IDC_TOLERANCE_INFO);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->tmpl.kind, CQNLControlKind::kBitmap);
        EXPECT_EQ(picture->tmpl.text, "206");
        EXPECT_EQ(d.GetToolTipText(CReduceSTLDlg::IDC_TOLERANCE_INFO), "Maximum distance to be reduced");
        const CQNLDialog::CQNLToolTip* tip = d.GetToolTip(CReduceSTLDlg::IDC_TOLERANCE_INFO);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->displayTime, 100000);
        EXPECT_EQ(tip->initialDelay, 0);
        EXPECT_EQ(std::vector<int>({tip->margins.left, tip->margins.top, tip->margins.right, tip->margins.bottom}),
                  std::vector<int>(4, 10));
        EXPECT_EQ(d.GetToolTip(CReduceSTLDlg::IDC_TOLERANCE), nullptr) << "the tip is the picture's alone";
        d.UserSetText(CReduceSTLDlg::IDC_TOLERANCE, tolerance);
        if (ui)
            ui->m_CancelAfterPumps = ui->m_PumpCalls + 1;
        d.UserClick(IDOK);
    });
}

TEST_F(ReduceSTLCommand, EveryMeshReplacedByItsReduction)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* a = AddScan("lower_full_16k.stl", "Lower");
    CObjTriMesh* b = AddScan("upper_ios_100k.stl", "Upper");
    b->SetDisplayMode(CQNLObject::kWireframe);
    CObjTriMesh copyA = *a, copyB = *b;
    Answer(a->GetAverageEdgeLength(), "0.03");
    RunOn(32874, {a, b});
    ExpectEachReducedThenUndo(
        {&copyA, &copyB}, {"Lower", "Upper"},
        [](const CObjTriMesh& source, CObjTriMesh& expected) {
            CObjTriMesh copy = source;
            ASSERT_EQ(CReduceSTLFunc().ReduceMesh(&copy, &expected, 0.03f, 0.0f, 0.05f, 1, 50, -1.0f), 0);
        },
        [](const CObjTriMesh& result, const CObjTriMesh& source) {
            EXPECT_LT(result.GetNumTriangles(), source.GetNumTriangles());
            if (result.GetName() == "Upper")
                EXPECT_EQ(result.GetDisplayMode(), CQNLObject::kWireframe);
        });
}

TEST_F(ReduceSTLCommand, CancelFailureAndEsc)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* a = AddScan("upper_ios_100k.stl", "Upper");
    CObjTriMesh* b = AddScan("lower_full_16k.stl", "Lower");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    RunOn(32874, {a, b});
    EXPECT_TRUE(InGroup("Reduced").empty());
    EXPECT_EQ(UndoText().find("Reduce Mesh"), std::string::npos);

    // ESC during the first mesh: no message, the second is still reduced.
    CEscOnceUI ui;
    {
        CInstalledUI installed(ui);
        Answer(a->GetAverageEdgeLength(), "0.05", &ui);
        RunOn(32874, {a, b});
    }
    std::vector<CObjTriMesh*> results = InGroup("Reduced");
    ASSERT_EQ(results.size(), 1u) << "the first mesh was cancelled, the second reduced";
    EXPECT_EQ(results[0]->GetName(), "Lower");
    EXPECT_EQ(InGroup("Scan").size(), 1u);
    EXPECT_TRUE(m_pLog->Has("Aborted!\n\n"));
    EXPECT_TRUE(ui.m_Messages.empty()) << "no message box";

    // A mesh whose triangle names a point it does not have: reported by name, left as it was;
    // the mesh before it is reduced.
    CObjTriMesh* broken = AddScan("lower_full_16k.stl", "Broken");
    broken->m_Triangles[5].v[1] = broken->GetNumPoints() + 3;
    const int triangles = broken->GetNumTriangles();
    Answer(results[0]->GetAverageEdgeLength(), "0.05");
    RunOn(32874, {results[0], broken});
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Reducing Broken failed!");
    EXPECT_EQ(broken->GetGroupName(), "Scan");
    EXPECT_EQ(broken->GetNumTriangles(), triangles);
    EXPECT_EQ(InGroup("Reduced").size(), 1u);
}

} // namespace
