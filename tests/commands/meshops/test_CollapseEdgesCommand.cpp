// "Collapse Mesh Edges" (33251) through the document's selection road: dialog 404 with its
// start values, the result of every mesh in group "Collapsed" equal to the direct call with
// the factor times the first mesh's average edge length, Cancel, and a mesh that fails.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include "meshops/decimation/CQNLCollapseEdge.h"
#include "tools/reduction/CCollapseEdgesDlg.h"

namespace {

using CollapseEdgesCommand = MeshCommandFixture;

// Answers dialog 404: checks its start, types the factor, sets the boxes, then OK.
void Answer(const char* factor, int onlyBoundaries, int keep)
{
    // The script is only queued here and runs when the command opens its dialog, so Answer must
    // come before Run. The arguments are captured by value because they are gone by then.
    HeadlessDialogs().m_ModalScript.push_back([=](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Collapse Mesh Edges");
        float start = 0;
        EXPECT_TRUE(d.GetDlgItemFloat(CCollapseEdgesDlg::IDC_MAX_EDGE_LENGTH, start));
        EXPECT_FLOAT_EQ(start, 0.5f);
        EXPECT_EQ(d.IsDlgButtonChecked(CCollapseEdgesDlg::IDC_ONLY_BOUNDARIES), 0);
        EXPECT_EQ(d.IsDlgButtonChecked(CCollapseEdgesDlg::IDC_KEEP_OLD_DATA), 0);
        d.UserSetText(CCollapseEdgesDlg::IDC_MAX_EDGE_LENGTH, factor);
        // A click toggles, so a box ends up set only because the script has just checked that it
        // starts clear.
        if (onlyBoundaries)
            d.UserClick(CCollapseEdgesDlg::IDC_ONLY_BOUNDARIES);
        if (keep)
            d.UserClick(CCollapseEdgesDlg::IDC_KEEP_OLD_DATA);
        d.UserClick(IDOK);
    });
}

TEST_F(CollapseEdgesCommand, EveryMeshCollapsedWithTheFirstMeshsLength)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* a = AddScan("lower_full_16k.stl", "Lower");
    CObjTriMesh* b = AddScan("upper_ios_100k.stl", "Upper");
    // Copied before the command runs, because it moves the sources out of the document and the
    // direct calls below need the unchanged input.
    CObjTriMesh copyA = *a, copyB = *b;
    // The length comes from Lower alone and is reused for Upper, so the second comparison checks
    // that the command does not recompute it for each mesh.
    const float length = 0.8f * copyA.GetAverageEdgeLength();
    Answer("0.8", 1, 0);
    Run(33251);
    const std::vector<CObjTriMesh*> results = InGroup("Collapsed");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(InGroup("Scan").empty()) << "the sources went into the undo step";
    EXPECT_EQ(UndoText(), "Undo Collapse Mesh Edges\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    CObjTriMesh* sources[] = {&copyA, &copyB};
    for (size_t i = 0; i < 2; ++i) {
        CObjTriMesh expected;
        // The true matches the boundaries box clicked in the script, and 0 is the success result.
        ASSERT_EQ(CQNLCollapseEdge().CollapseShortEdges(sources[i], &expected, length, true, -1), 0);
        EXPECT_EQ(results[i]->GetName(), i == 0 ? "Lower" : "Upper");
        EXPECT_EQ(results[i]->GetNumTriangles(), expected.GetNumTriangles());
        EXPECT_EQ(results[i]->GetNumPoints(), expected.GetNumPoints());
        // Equal counts would also hold if neither call collapsed anything; this rules that out.
        EXPECT_LT(results[i]->GetNumTriangles(), sources[i]->GetNumTriangles());
    }
    Doc().OnUndo();
    EXPECT_EQ(InGroup("Scan").size(), 2u);
    EXPECT_TRUE(InGroup("Collapsed").empty());
}

TEST_F(CollapseEdgesCommand, CancelChangesNothingAndAMeshWithoutTrianglesFails)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    RunOn(33251, {scan});
    EXPECT_TRUE(InGroup("Collapsed").empty());
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());

    auto* empty = new CObjTriMesh;
    empty->SetName("Empty");
    Doc().AddObject(nullptr, empty, 0);
    Answer("0.5", 0, 1);
    // The scan goes first because the first mesh supplies the edge length, and a mesh without
    // triangles has no edges to measure.
    RunOn(33251, {scan, empty});
    // The failure of one mesh does not cost the other its result.
    EXPECT_EQ(InGroup("Collapsed").size(), 1u);
    EXPECT_EQ(InGroup("Scan").size(), 1u) << "Keep old data";
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error in collapsing mesh edges 1");
}

} // namespace
