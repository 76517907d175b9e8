// "Fill Holes" (33279) through the document's selection road: dialog 221 with its caption,
// label, unit and start value, the filled scan in group "Holes filled" equal to the direct
// call, undo, and Cancel.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include "meshops/fillhole/CQNLFillHole.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/PunchedHoles.h"
#include "tests/support/ScriptedEsc.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

using FillHolesCommand = MeshCommandFixture;

TEST_F(FillHolesCommand, FillsTheSelectedScanUpToTheTypedArea)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    // A punched hole: the fan of a vertex away from the open base.
    PunchHoles(*scan, VerticesAwayFromBorder(*scan, 1, 2));
    CObjTriMesh copy = *scan;
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Fill Holes Automated");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL), "Maximum Holesize:");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT), "mm\xC2\xB2");
        float start = 0;
        EXPECT_TRUE(d.GetDlgItemFloat(CSingleParamInputDlg::IDC_VALUE, start));
        EXPECT_FLOAT_EQ(start, 10.0f);
        d.UserSetText(CSingleParamInputDlg::IDC_VALUE, "5");
        d.UserClick(IDOK);
    });
    RunOn(33279, {scan});
    const std::vector<CObjTriMesh*> results = InGroup("Holes filled");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(UndoText(), "Undo Fill Holes\tCtrl+Z");
    CObjTriMesh expected;
    ASSERT_EQ(CQNLFillHole().FillHoles(&copy, &expected, true, 5.0f, false), 0);
    EXPECT_TRUE(SameMesh(*results[0], expected));
    EXPECT_LT(CountEdges(*results[0]).open, CountEdges(copy).open);

    Doc().OnUndo();
    EXPECT_TRUE(InGroup("Holes filled").empty());

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    CObjTriMesh* again = InGroup("Scan").front();
    RunOn(33279, {again});
    EXPECT_TRUE(InGroup("Holes filled").empty());
}

} // namespace

namespace {

// Answers the dialog with the value; ESC follows at the user interface's next pump.
void AnswerThenEsc(const char* value, CEscOnceUI& ui)
{
    HeadlessDialogs().m_ModalScript.push_back([value, &ui](CQNLDialog& d) {
        d.UserSetText(CSingleParamInputDlg::IDC_VALUE, value);
        ui.m_CancelAfterPumps = ui.m_PumpCalls + 1;
        d.UserClick(IDOK);
    });
}

TEST_F(FillHolesCommand, EscSkipsTheRemainingMeshes)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* a = AddScan("upper_ios_100k.stl", "Upper");
    CObjTriMesh* b = AddScan("lower_full_16k.stl", "Lower");
    PunchHoles(*a, VerticesAwayFromBorder(*a, 20, 2));
    PunchHoles(*b, VerticesAwayFromBorder(*b, 1, 2));
    CEscOnceUI ui;
    {
        CInstalledUI installed(ui);
        AnswerThenEsc("5", ui);
        RunOn(33279, {a, b});
    }
    EXPECT_TRUE(InGroup("Holes filled").empty()) << "the first mesh was cancelled, the second skipped";
    EXPECT_EQ(InGroup("Scan").size(), 2u);
    EXPECT_TRUE(m_pLog->Has("Aborted!\n"));
}

} // namespace
