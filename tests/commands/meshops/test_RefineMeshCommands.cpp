// "Refine Mesh" (33586 by length, 33248 by factor) and "Relax Edges" (33343) through the
// dispatcher: the dialogs' captions, texts and start values, the operation each value chooses
// (compared with the direct call), the groups, the undo step, and Cancel.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include <functional>

#include "meshops/remesh/CQNLRefineMesh.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tools/parameters/CKODDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

using RefineMeshCommands = MeshCommandFixture;

// One row of the table test: the command, what its dialog must show, what is typed, and the direct
// call that must give the same mesh. When unit is null, start and typed are not read, because the
// dialog then has no value field to check.
struct CommandCase {
    const char* name;
    int command;
    const char* unit;      // dialog 221's unit text; null: dialog 137
    const char* start;     // dialog 221's start value
    const char* typed;     // value typed
    const char* step;
    const char* group;
    // The direct call the result must equal (source, result, average edge length of the first).
    std::function<int(CObjTriMesh*, CObjTriMesh*, float)> expected;
};

TEST_F(RefineMeshCommands, EachValueRunsItsOperationOnEverySelectedMesh)
{
    QNL_REQUIRE_SHARED_DATA();
    // The typed value picks the operation: 0 as a length and -1 as a factor must both match
    // RelaxEdges with a last argument of 0, while the Relax Edges command matches it with 1. The
    // unit texts are compared exactly, so their trailing blanks count.
    const CommandCase cases[] = {
        {"by length", 33586, "mm                 ", "0.500", "0.4", "Refine Mesh", "Refined",
         [](CObjTriMesh* s, CObjTriMesh* r, float) { return CQNLRefineMesh().RefineParallel(s, r, 0.4f, 1); }},
        {"by length 0 relaxes", 33586, "mm                 ", "0.500", "0", "Refine Mesh", "Refined",
         [](CObjTriMesh* s, CObjTriMesh* r, float) { return CQNLRefineMesh().RelaxEdges(s, r, 0); }},
        {"by factor of the first mesh", 33248, "* average edge length", "1.500", "0.8", "Refine Mesh", "Refined",
         [](CObjTriMesh* s, CObjTriMesh* r, float a) { return CQNLRefineMesh().Subdivide(s, r, 0.8f * a, nullptr); }},
        {"by factor -1 relaxes", 33248, "* average edge length", "1.500", "-1", "Refine Mesh", "Refined",
         [](CObjTriMesh* s, CObjTriMesh* r, float) { return CQNLRefineMesh().RelaxEdges(s, r, 0); }},
        {"relax edges", 33343, nullptr, nullptr, nullptr, "Relax Edges", "Relaxed",
         [](CObjTriMesh* s, CObjTriMesh* r, float) { return CQNLRefineMesh().RelaxEdges(s, r, 1); }},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh fixture. The undo at the end of a row puts its two scans back,
        // and they would still be in group "Scan" when the next row expects that group to be
        // empty.
        TearDown();
        SetUp();
        CObjTriMesh* a = AddScan("lower_full_16k.stl", "Lower");
        CObjTriMesh* b = AddScan("upper_ios_100k.stl", "Upper");
        // The copies are taken before the command runs, since the sources then leave the document
        // and the direct calls need unchanged input.
        CObjTriMesh copyA = *a, copyB = *b;
        // Taken from the first mesh only and used for both. With an average of 0.5, the factor 0.8
        // gives a length of 0.4 for "Upper" too, whatever its own average is.
        const float average = copyA.GetAverageEdgeLength();
        // The row can be captured by reference because the cases array outlives the RunOn below,
        // during which the dialog is answered.
        HeadlessDialogs().m_ModalScript.push_back([&c](CQNLDialog& d) {
            if (c.unit) {
                EXPECT_EQ(d.GetWindowText(), "Refine Mesh");
                EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL), "Max Edge Length:");
                EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT), c.unit);
                EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE), c.start);
                d.UserSetText(CSingleParamInputDlg::IDC_VALUE, c.typed);
            } else {
                EXPECT_EQ(d.GetWindowText(), "Relax Edges");
                EXPECT_TRUE(d.HasControl(CKODDlg::IDC_KEEP_OLD_DATA));
            }
            d.UserClick(IDOK);
        });
        RunOn(c.command, {a, b});
        const std::vector<CObjTriMesh*> results = InGroup(c.group);
        // Must stop the test on failure, as the loop below indexes two results.
        ASSERT_EQ(results.size(), 2u);
        EXPECT_TRUE(InGroup("Scan").empty()) << "sources moved into the undo step";
        EXPECT_EQ(UndoText(), std::string("Undo ") + c.step + "\tCtrl+Z");
        CObjTriMesh* sources[] = {&copyA, &copyB};
        for (size_t i = 0; i < 2; ++i) {
            CObjTriMesh expected;
            ASSERT_EQ(c.expected(sources[i], &expected, average), 0);
            // Results are matched by position, so they must come in the order of the selection:
            // "Lower", then "Upper".
            EXPECT_TRUE(SameMesh(*results[i], expected)) << i;
            EXPECT_EQ(results[i]->GetName(), i == 0 ? "Lower" : "Upper");
        }
        // Equality is allowed because the rows that relax edges need not add triangles.
        EXPECT_GE(results[0]->GetNumTriangles(), copyA.GetNumTriangles());
        Doc().OnUndo();
        EXPECT_EQ(InGroup("Scan").size(), 2u);
    }
}

TEST_F(RefineMeshCommands, CancelChangesNothing)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* a = AddScan("lower_full_16k.stl", "Lower");
    // One scan serves all three commands; that works only because a cancelled command leaves it in
    // place, which the group checks confirm each time round.
    for (int command : {33586, 33248, 33343}) {
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
        RunOn(command, {a});
        EXPECT_TRUE(InGroup("Refined").empty());
        EXPECT_TRUE(InGroup("Relaxed").empty());
        EXPECT_EQ(InGroup("Scan").size(), 1u);
    }
}

} // namespace
