// "Reduce Mesh" (33216) through the document's selection road: dialog 430 with its start values,
// every selected mesh reduced to the same typed count in group "Reduced" equal to the direct
// call, undo, Cancel, and ESC that drops the result of one mesh only.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include "meshops/reduction/CQNLMeshReducer.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"
#include "tools/reduction/CReduceMeshDlg.h"

namespace {

using ReduceMeshCommand = MeshCommandFixture;

// Answers dialog 430: checks its start for a first mesh of count triangles, types the target,
// picks the placement and options, then OK. With a user interface, ESC comes at its next pump.
void Answer(int count, const char* target, bool optimized, bool keep, CEscOnceUI* ui = nullptr)
{
    HeadlessDialogs().m_ModalScript.push_back([=](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Reduce Mesh");
        EXPECT_EQ(d.GetDlgItemText(CReduceMeshDlg::IDC_OF_COUNT), "of " + std::to_string(count));
        EXPECT_EQ(d.GetDlgItemText(CReduceMeshDlg::IDC_TRIANGLES), std::to_string(count / 4));
        EXPECT_EQ(d.IsDlgButtonChecked(CReduceMeshDlg::IDC_EDGE_MIDPOINT), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(CReduceMeshDlg::IDC_OPTIMIZED_QEM), 0);
        for (int id : {CReduceMeshDlg::IDC_REDUCE_BORDER, CReduceMeshDlg::IDC_SIZE_WEIGHTED, CReduceMeshDlg::IDC_KEEP_OLD_DATA})
            EXPECT_EQ(d.IsDlgButtonChecked(id), 0) << id;
        d.UserSetText(CReduceMeshDlg::IDC_TRIANGLES, target);
        if (optimized)
            d.UserClick(CReduceMeshDlg::IDC_OPTIMIZED_QEM);
        if (keep)
            d.UserClick(CReduceMeshDlg::IDC_KEEP_OLD_DATA);
        if (ui)
            ui->m_CancelAfterPumps = ui->m_PumpCalls + 1;
        d.UserClick(IDOK);
    });
}

TEST_F(ReduceMeshCommand, EveryMeshReducedToTheTypedCount)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* a = AddScan("lower_full_16k.stl", "Lower");
    CObjTriMesh* b = AddScan("upper_ios_100k.stl", "Upper");
    CObjTriMesh copyA = *a, copyB = *b;
    Answer(a->GetNumTriangles(), "3000", true, false);
    RunOn(33216, {a, b});
    ExpectEachReducedThenUndo(
        {&copyA, &copyB}, {"Lower", "Upper"},
        [](const CObjTriMesh& source, CObjTriMesh& expected) {
            CQNLMeshReducer reducer;
            reducer.m_nPlacement = 1;
            CObjTriMesh copy = source;
            ASSERT_EQ(reducer.ReduceMesh(&copy, &expected, 3000, 0, 0), 0);
        },
        [](const CObjTriMesh& result, const CObjTriMesh&) {
            EXPECT_LE(result.GetNumTriangles(), 3000);
            EXPECT_GE(result.GetNumTriangles(), 2997);
            EXPECT_EQ(CountEdges(result).nonManifold, 0);
        });
}

TEST_F(ReduceMeshCommand, CancelChangesNothingAndEscDropsOneMeshOnly)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* a = AddScan("upper_ios_100k.stl", "Upper");
    CObjTriMesh* b = AddScan("lower_full_16k.stl", "Lower");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    RunOn(33216, {a, b});
    EXPECT_TRUE(InGroup("Reduced").empty());
    EXPECT_EQ(UndoText().find("Reduce Mesh"), std::string::npos);

    CEscOnceUI ui;
    {
        CInstalledUI installed(ui);
        Answer(a->GetNumTriangles(), "2000", false, true, &ui);
        RunOn(33216, {a, b});
    }
    const std::vector<CObjTriMesh*> results = InGroup("Reduced");
    ASSERT_EQ(results.size(), 1u) << "the first mesh was cancelled, the second reduced";
    EXPECT_EQ(results[0]->GetName(), "Lower");
    EXPECT_LE(results[0]->GetNumTriangles(), 2000);
    EXPECT_EQ(InGroup("Scan").size(), 2u) << "Keep old data";
    EXPECT_TRUE(m_pLog->Has("Aborted!\n\n"));
    EXPECT_TRUE(ui.m_Messages.empty()) << "no message box";
}

} // namespace
