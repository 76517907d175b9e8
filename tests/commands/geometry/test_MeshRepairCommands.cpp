// The mesh repair, split and clip commands on real scans, started through the document's
// selection road with their dialogs answered through the controls: results, groups, undo
// steps, the "Keep old data" box, Cancel, refused selections and failures.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include <algorithm>
#include <functional>

#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/SameSurface.h"
#include "core/model/CQNLObject.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/geometry/meshfunc/MeshRepairFixtures.h"

using repairfixtures::ExpectSameMesh;

namespace {

// Radians per degree, since the toolbox operations called below take their angles in radians: 150
// * kDegree is about 2.618 and 90 * kDegree about 1.571.
constexpr float kDegree = 3.14159265358979f / 180.0f;

// What a command does with one mesh, as the toolbox operation called with the dialog's defaults.
using Expected = std::function<void(CQNLMeshFunc&, CObjTriMesh& scan, CObjTriMesh& out)>;

// One row of the table that drives both the run-through test and the Cancel test. The first reads
// the group, step and status columns and compares the result with `expected`; the second reads the
// box start and skips rows whose dialog is 0.
struct CommandCase {
    int id;
    int dialog;          // template of the parameter dialog, 0 none
    const char* caption; // the dialog's caption
    const char* step;    // undo step
    const char* group;   // group of the results
    // When false, the run-through test makes only the keep 0 pass and expects the result to
    // replace the scan.
    bool keepBox;        // the dialog's "Keep old data" box decides
    // Read only by the Cancel test, which sets m_nKOD to 1 first. Remove Small Parts starts
    // cleared even then, so its row holds 0.
    int boxStartWithKOD; // the box's start with the "KOD" setting 1, -1 no box
    // When false, the command must leave the status line untouched after a successful run, which
    // the run-through test sees by its marker text staying in place.
    bool status;         // shows a status text and then "Ready"
    Expected expected;
};

// The rows are built on the first call and shared by the tests. The lambdas capture nothing, so
// they stay valid for the whole run. Their numbers have to match what the dialogs offer by
// default: if a default changes, the row must change with it, or the mesh comparison fails.
const std::vector<CommandCase>& Cases()
{
    static const std::vector<CommandCase> cases = {
        {33112, 235, "Remove Degenerate Tris", "Remove Degenerate Triangles", "Cleaned", true, 1, false,
         [](CQNLMeshFunc& f, CObjTriMesh& s, CObjTriMesh& o) { f.RemoveDegenerateTriangles(&s, 0.1f, 150 * kDegree, &o); }},
        {33538, 221, "Correct Fold-Overs", "Correct fold-overs", "Cleaned", true, 1, false,
         [](CQNLMeshFunc& f, CObjTriMesh& s, CObjTriMesh& o) { f.CorrectFoldOvers(&s, 90 * kDegree, &o); }},
        {33249, 386, "Clip Mesh", "Clip Mesh", "Clipped", false, -1, true,
         [](CQNLMeshFunc& f, CObjTriMesh& s, CObjTriMesh& o) {
             // The plane z = 0 with its normal pointing up. The part on the normal's side is the
             // one that is kept.
             const float centre[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
             f.CutMeshByPlane(&s, centre, normal, &o);
         }},
        {33258, 0, "", "Clear Single Vertex Connections", "Cleaned", false, -1, true,
         [](CQNLMeshFunc& f, CObjTriMesh& s, CObjTriMesh& o) { f.RemoveSingleVertexConnections(&s, &o); }},
        {33275, 137, "Align Normals", "Align Normals", "Normals Aligned", true, 1, true,
         [](CQNLMeshFunc& f, CObjTriMesh& s, CObjTriMesh& o) { f.AlignNormals(&s, &o); }},
        {33445, 221, "Remove Small Parts", "Remove Small Parts", "Filtered", true, 0, true,
         [](CQNLMeshFunc& f, CObjTriMesh& s, CObjTriMesh& o) { f.RemovePartsSmallerThan(&s, &o, 1000); }},
        {33548, 137, "Remove multi-edges", "Remove multi-edges", "Cleaned", true, 1, false,
         [](CQNLMeshFunc& f, CObjTriMesh& s, CObjTriMesh& o) { f.RemoveMultiEdges(&s, &o); }},
        {33434, 137, "Fill Small Holes", "Fill Small Holes", "Filled", true, 1, true,
         [](CQNLMeshFunc& f, CObjTriMesh& s, CObjTriMesh& o) {
             // Hole filling works in place, so the scan is copied first. The source has to stay
             // unfilled, because the caller afterwards compares it with the output to see whether
             // anything changed.
             o = s;
             f.FillSmallHoles(&o);
         }},
    };
    return cases;
}

using MeshRepairCommands = MeshCommandFixture;

} // namespace

// Runs each row on a fresh document, once with the box cleared and, where there is a box, once
// with it set. The command's result is compared with a direct call of the same toolbox operation,
// so the test pins the command's wiring (parameters, group, name, undo step) and not the geometry
// algorithm itself.
TEST_F(MeshRepairCommands, EachCommandReplacesOrKeepsTheScanUnderItsUndoStep)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const CommandCase& c : Cases()) {
        for (int keep : {0, 1}) {
            if (keep && !c.keepBox)
                continue;
            SCOPED_TRACE(::testing::Message() << c.id << " keep " << keep);
            // Objects, undo steps, scripted answers and messages of the previous pass all have to
            // go: the checks below count objects and messages exactly, and the "nothing to change"
            // branch expects no undo step at all.
            Doc().DeleteAllObjects();
            Doc().m_Undo.Clear();
            HeadlessDialogs().Reset();
            HeadlessUI().m_Messages.clear();
            CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
            if (c.dialog)
                AnswerOK(keep);
            // A marker no command writes. Commands that show no status must leave it, the others
            // must end on "Ready".
            HeadlessUI().m_StatusText[0] = "before";
            Run(c.id);

            if (c.dialog) {
                ASSERT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{c.dialog});
                EXPECT_EQ(HeadlessDialogs().m_ModalCaptions[0], c.caption);
            } else {
                EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty());
            }
            const auto results = InGroup(c.group);
            // The expectation is computed from a second reading of the file, so it can't be
            // influenced by anything the command did to the scan in the document.
            CObjTriMesh fresh, expected;
            ReadScan("lower_full_16k.stl", fresh);
            CQNLMeshFunc f;
            c.expected(f, fresh, expected);
            // A scan the command finds nothing to change in (no single-vertex connection to
            // clear) is told so and stays alone, without an undo step.
            if (QnlSameGeometryWithin(fresh, expected, CQNLToolboxCommand::kUnchangedWithin)) {
                EXPECT_TRUE(results.empty());
                // The scan must remain even with the box cleared: without a result there is
                // nothing to replace it.
                EXPECT_EQ(Objects(), std::vector<CQNLObject*>{scan});
                EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{std::string(c.step) + ": nothing to change in Lower"});
                std::string step;
                // An index of -1 means there is no step to undo; the name is printed only if one
                // turns up.
                EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << step;
                continue;
            }
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0]->GetName(), "Lower");
            ExpectSameMesh(*results[0], expected);
            // With keep 1 the document holds the scan at index 0 and the result behind it; with
            // keep 0 the result is alone at index 0.
            const bool sourceStays = keep == 1;
            EXPECT_EQ(Objects().size(), sourceStays ? 2u : 1u);
            EXPECT_EQ(Objects()[0] == scan, sourceStays);
            EXPECT_EQ(UndoText(), std::string("Undo ") + c.step + "\tCtrl+Z");
            EXPECT_EQ(HeadlessUI().m_StatusText[0], c.status ? "Ready" : "before");
            EXPECT_EQ(HeadlessUI().m_WaitCursorDepth, 0);
            EXPECT_TRUE(HeadlessUI().m_Messages.empty());

            Doc().OnUndo();
            // Pointers are compared, so Undo must bring back the very same scan object, not an
            // equal copy, and must take the result out in both passes.
            EXPECT_EQ(Objects(), std::vector<CQNLObject*>{scan}) << "Undo gives the scan back alone";
        }
    }
}

TEST_F(MeshRepairCommands, ClipKeepsThePartAboveThePlaneAndNamesTheStep)
{
    QNL_REQUIRE_SHARED_DATA();
    AddScan("lower_full_16k.stl", "Lower");
    std::string statusDuringDialog;
    // The script runs while the command is inside its modal dialog, which is the moment to catch
    // the status text shown before "Ready" overwrites it.
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        statusDuringDialog = HeadlessUI().m_StatusText[0];
        d.UserSetText(1226, "5"); // centre z
        d.UserSetText(1156, "2"); // normal z, normalised by the command
        d.UserClick(IDOK);
    });
    Run(33249);
    EXPECT_EQ(statusDuringDialog, "Clipping Mesh...");
    const auto clipped = InGroup("Clipped");
    ASSERT_EQ(clipped.size(), 1u);
    ASSERT_GT(clipped[0]->GetNumTriangles(), 0);
    float lowest = 1e9f;
    for (const CQNLPt& p : clipped[0]->m_Points)
        lowest = std::min(lowest, p.z);
    // The lowest point lies exactly on the plane only if crossing triangles are cut there.
    // Dropping or keeping whole triangles would leave the lowest point above or below 5.
    EXPECT_NEAR(lowest, 5.0f, 1e-4f);
}

TEST_F(MeshRepairCommands, CancelLeavesTheDocumentAndTheEarlierUndoStep)
{
    QNL_REQUIRE_SHARED_DATA();
    // Must be set before the dialogs open, as the table's box column holds the start values for
    // this setting.
    App().m_nKOD = 1;
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    {
        // The earlier step: a moved copy beside the scan.
        CQNLToolboxCommand earlier(Doc(), "Earlier Step");
        auto* moved = new CObjTriMesh(*scan);
        moved->m_Points[0].z += 1.0f;
        earlier.AddResult(scan, moved, 1, "Moved", true);
    }
    const std::vector<CQNLObject*> before = Objects();
    ASSERT_EQ(before.size(), 2u);
    const std::string undo = UndoText();
    ASSERT_EQ(undo, "Undo Earlier Step\tCtrl+Z");
    for (const CommandCase& c : Cases()) {
        if (!c.dialog)
            continue;
        SCOPED_TRACE(c.id);
        // Stays -1 when the dialog has neither box control, which is what the Clip Mesh row
        // expects.
        int boxStart = -1;
        HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
            for (int id : {1015, 1087})
                if (d.HasControl(id))
                    boxStart = d.IsDlgButtonChecked(id);
            d.UserClick(IDCANCEL);
        });
        Run(c.id);
        EXPECT_TRUE(HeadlessDialogs().m_ModalScript.empty()) << "the dialog was shown";
        EXPECT_EQ(boxStart, c.boxStartWithKOD);
        EXPECT_EQ(Objects(), before);
        EXPECT_EQ(UndoText(), undo);
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    }
}

TEST_F(MeshRepairCommands, ASelectionWithoutMeshIsRefusedWithAMessage)
{
    auto* cloud = new CObjPtCloud;
    cloud->SetName("Cloud");
    Doc().AddObject(nullptr, cloud, 0);
    // Written out instead of taken from the table because Split (32970) has no row there, and the
    // command without a dialog has to refuse as well.
    for (int id : {33112, 33538, 32970, 33249, 33258, 33275, 33445, 33548, 33434}) {
        SCOPED_TRACE(id);
        HeadlessUI().m_Messages.clear();
        RunOn(id, {cloud});
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(HeadlessUI().m_Messages[0], "Please select a mesh!");
        EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty()) << "no parameters asked";
        EXPECT_EQ(Objects(), std::vector<CQNLObject*>{cloud});
        EXPECT_EQ(UndoText(), "Undo \tCtrl+Z");
    }
}

// The upper scan falls into five parts and the lower is one piece. Only the upper is split, and
// the box decides whether it stays beside its parts.
TEST_F(MeshRepairCommands, SplitGivesOneMeshPerPartAndLeavesAOnePartMesh)
{
    QNL_REQUIRE_SHARED_DATA();
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        Doc().DeleteAllObjects();
        CObjTriMesh* upper = AddScan("upper_ios_100k.stl", "Upper");
        CObjTriMesh* lower = AddScan("lower_full_16k.stl", "Lower");
        AnswerOK(keep);
        Run(32970); // two candidates: the selection dialog, both chosen
        const std::vector<CQNLObject*> objects = Objects();
        // Lower arch plus five parts makes 6, and the kept upper makes 7.
        ASSERT_EQ(objects.size(), keep ? 7u : 6u);
        EXPECT_EQ(objects[0] == upper, keep == 1);
        // `keep` doubles as an index offset: with 1 the order is upper, lower, parts at 2 to 6;
        // with 0 it is lower, parts at 1 to 5.
        EXPECT_EQ(objects[keep], lower) << "one part: the lower arch stays as it is";
        int triangles = 0;
        for (int i = 0; i < 5; ++i) {
            auto* part = dynamic_cast<CObjTriMesh*>(objects[keep + 1 + i]);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->GetGroupName(), "Part " + std::to_string(i + 1));
            EXPECT_EQ(part->GetName(), "Upper");
            EXPECT_EQ(part->GetColorIndex(), i);
            // With keep 0 the upper scan has left the document, but the undo step still holds it,
            // so the pointer can be read here.
            EXPECT_EQ(part->GetDisplayMode(), upper->GetDisplayMode());
            triangles += part->GetNumTriangles();
        }
        // The sum over all parts shows any triangle lost or doubled by the split.
        EXPECT_EQ(triangles, 99999);
        EXPECT_EQ(UndoText(), "Undo Split Meshes\tCtrl+Z");
        EXPECT_TRUE(m_pLog->Has("Splitting: "));
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
        Doc().OnUndo();
        EXPECT_EQ(Objects().size(), 2u);
        EXPECT_TRUE(InGroup("Scan").size() == 2u) << "both arches back, no part left";
    }
}

TEST_F(MeshRepairCommands, AFailedMeshIsReportedAndTheOthersGoOn)
{
    QNL_REQUIRE_SHARED_DATA();
    // The intraoral scan has edges of more than two triangles: no half-edge form for it.
    const struct {
        int id;
        const char* message;
    } cases[] = {{33112, "Removing degenerate tris failed!"}, {33538, "Correcting fold-overs failed!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Doc().DeleteAllObjects();
        HeadlessUI().m_Messages.clear();
        CObjTriMesh* upper = AddScan("upper_ios_100k.stl", "Upper");
        AddScan("lower_full_16k.stl", "Lower");
        AnswerOK(0);
        Run(c.id);
        ASSERT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{c.message});
        const std::vector<CQNLObject*> objects = Objects();
        ASSERT_EQ(objects.size(), 2u);
        EXPECT_EQ(objects[0], upper) << "the failed mesh stays";
        // The lower scan was repaired and replaced, so its result follows the failed upper one.
        EXPECT_EQ(objects[1]->GetGroupName(), "Cleaned");

        // Alone, the failing mesh changes nothing, not even the undo step of the command before.
        const std::string undo = UndoText();
        HeadlessUI().m_Messages.clear();
        AnswerOK(0);
        // The document now holds two meshes, so the failing one is chosen explicitly. The undo
        // text compared below is that of the first run's step for the lower scan.
        Run(c.id, {upper});
        EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(Objects(), objects);
        EXPECT_EQ(UndoText(), undo);
    }
}

// Two kinds of failure: a zero normal gives no plane direction, and a plane at z = 100 lies above
// the whole scan, so nothing remains on the kept side. Both must end with one message, the scan in
// place and no undo step.
TEST_F(MeshRepairCommands, ClipRefusesAZeroNormalAndAPlaneThatLeavesNothing)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    const struct {
        const char* centreZ;
        const char* normalZ;
        const char* message;
    } cases[] = {{"0", "0", "The normal of the clipping plane must not be zero."},
                 {"100", "1", "Error clipping Object Lower"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        HeadlessUI().m_Messages.clear();
        HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
            d.UserSetText(1226, c.centreZ);
            d.UserSetText(1156, c.normalZ);
            d.UserClick(IDOK);
        });
        Run(33249);
        ASSERT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(Objects(), std::vector<CQNLObject*>{scan});
        EXPECT_EQ(UndoText(), "Undo \tCtrl+Z");
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    }
}

// The repairs do what they are for on the intraoral scan, which has small loose parts, edges of
// more than two triangles, vertices where triangle fans meet and one small hole.
TEST_F(MeshRepairCommands, RepairsMendTheIntraoralScan)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh original;
    ReadScan("upper_ios_100k.stl", original);
    CQNLMeshFunc f;
    std::vector<int> sizes;
    f.LabelParts(&original, sizes);
    // Together with the multi-edge check below, this proves the defects are there beforehand; on a
    // scan without them the repair checks would pass without any repair.
    ASSERT_GT(sizes.size(), 1u);
    ASSERT_TRUE(f.HasMultiEdges(&original));

    // Each check tests the property its repair is meant to establish, not equality with a computed
    // mesh. Filling expects exactly one more triangle, so the scan's small hole is one that a
    // single triangle closes.
    const struct {
        int id;
        const char* group;
        std::function<void(CObjTriMesh&)> check;
    } cases[] = {
        {33445, "Filtered",
         [&](CObjTriMesh& m) {
             std::vector<int> left;
             f.LabelParts(&m, left);
             EXPECT_EQ(left.size(), 1u) << "only the arch";
             // The largest part must survive whole; without this, a filter that kept only a
             // fragment would also leave one part.
             EXPECT_GE(m.GetNumPoints(), *std::max_element(sizes.begin(), sizes.end()));
         }},
        {33548, "Cleaned", [&](CObjTriMesh& m) { EXPECT_FALSE(f.HasMultiEdges(&m)); }},
        {33434, "Filled", [&](CObjTriMesh& m) { EXPECT_EQ(m.GetNumTriangles(), original.GetNumTriangles() + 1); }},
        {33258, "Cleaned",
         [&](CObjTriMesh& m) {
             m.UpdateEdges();
             std::string r;
             CObjPtCloud defects;
             f.CheckSingleVertexConnections(r, &defects, &m);
             EXPECT_EQ(defects.GetNumPoints(), 0);
             // Where separate triangle fans share a vertex, each fan gets its own copy, so the
             // point count has to grow.
             EXPECT_GT(m.GetNumPoints(), original.GetNumPoints());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Two cases share the group "Cleaned", so a result left from an earlier case would be
        // counted with the new one.
        Doc().DeleteAllObjects();
        AddScan("upper_ios_100k.stl", "Upper");
        AnswerOK(0);
        Run(c.id);
        HeadlessDialogs().m_ModalScript.clear(); // the command without dialog leaves its answer
        const auto results = InGroup(c.group);
        ASSERT_EQ(results.size(), 1u);
        c.check(*results[0]);
    }
}
