// "Fill Holes" (33279) through the document's selection road: dialog 221 with its caption,
// label, unit and start value, the filled scan in group "Holes filled" equal to the direct
// call, undo, and Cancel.
#include "tests/geometry/commands/MeshCommandFixture.h"

#include "meshops/fillhole/CQNLFillHole.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tools/CSingleParamInputDlg.h"

namespace {

using FillHolesCommand = MeshCommandFixture;

// The expected mesh comes from running the filler directly on a copy of the punched scan, so the
// command is checked against the same input and limit.
TEST_F(FillHolesCommand, FillsTheSelectedScanUpToTheTypedArea)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    // A punched hole: the fan of a vertex two rings away from the open base.
    std::map<std::pair<int, int>, int> uses;
    // Sorting the two indices gives both directions of an edge one key: 7-3 and 3-7 both count
    // under {3, 7}. A count of 1 means an open edge.
    for (const CQNLMeshTri& t : scan->m_Triangles)
        for (int k = 0; k < 3; ++k)
            ++uses[{std::min(t.v[k], t.v[(k + 1) % 3]), std::max(t.v[k], t.v[(k + 1) % 3])}];
    std::vector<int> nearBorder(scan->GetNumPoints(), 0);
    for (const auto& [edge, n] : uses)
        if (n == 1)
            nearBorder[edge.first] = nearBorder[edge.second] = 1;
    for (const CQNLMeshTri& t : scan->m_Triangles)
        if (nearBorder[t.v[0]] == 1 || nearBorder[t.v[1]] == 1 || nearBorder[t.v[2]] == 1)
            for (int v : t.v)
                nearBorder[v] = std::max(nearBorder[v], 2);
    int centre = scan->GetNumPoints() / 2;
    // Mark 0 means the vertex lies on no open edge, so removing its triangles opens a new hole.
    while (nearBorder[centre] != 0)
        ++centre;
    // Writing 0 to the rest clears older flags, so only this fan is deleted.
    for (CQNLMeshTri& t : scan->m_Triangles)
        t.flag = t.v[0] == centre || t.v[1] == centre || t.v[2] == centre ? -1 : 0;
    scan->DeleteMarkedTriangles();
    scan->CalcNormals();
    // Taken after the punch and before the command runs, so both fills start from the same mesh.
    CObjTriMesh copy = *scan;
    // Queued before RunOn, because the dialog opens while the command is running.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Fill Holes Automated");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL), "Maximum Holesize:");
        // The bytes C2 B2 are UTF-8 for the superscript two.
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT), "mm\xC2\xB2");
        float start = 0;
        EXPECT_TRUE(d.GetDlgItemFloat(CSingleParamInputDlg::IDC_VALUE, start));
        EXPECT_FLOAT_EQ(start, 10.0f);
        // Differs from the start value 10, matching the 5.0f of the direct call.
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
    // Fewer rather than none, since holes above the limit may stay open.
    EXPECT_LT(CountEdges(*results[0]).open, CountEdges(copy).open);

    Doc().OnUndo();
    EXPECT_TRUE(InGroup("Holes filled").empty());

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    // Fetched again from the group, so the test does not rely on the old pointer outliving the
    // undo.
    CObjTriMesh* again = InGroup("Scan").front();
    RunOn(33279, {again});
    EXPECT_TRUE(InGroup("Holes filled").empty());
}

} // namespace
