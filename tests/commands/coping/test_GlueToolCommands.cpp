// The bridge tool's commands through the dispatcher: their dialogs answered through the
// controls, their messages, results, groups and undo steps.
#include "tests/commands/coping/CopingCommandFixture.h"

#include <cmath>
#include <filesystem>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tests/coping/BridgeFixtures.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"

using namespace bridgefixtures;

namespace {

// Control id of the keep box that AnswerKeep reads and clicks; the Re-Fill and Uncover PL dialogs
// are checked through CSingleParamInputDlg's own ids instead.
constexpr int kKeep = 1015;

// Builds meshes of known extent in the document and drives one command through its stages. The
// order matters: AnswerKeep, Answer or Cancel is called before RunOn, because the dialog comes up
// while the command runs, and Pick follows RunOn to give the remaining inputs. Results are then
// read by group name, messages and undo text. The Add helpers hand a heap mesh to Add and return
// the pointer that later stages select by.
class GlueToolCommands : public CopingCommands {
protected:
    // The sphere spans x - radius to x + radius along the x axis, which is how the tests choose
    // overlaps: radius 2 at 0 and at 3 gives -2..2 and 1..5, so the two cross between 1 and 2.
    CObjTriMesh* AddSphere(const std::string& name, float x, float radius, int subdivisions = 3)
    {
        auto* mesh = new CObjTriMesh;
        MakeIcosphere(*mesh, subdivisions, radius);
        for (CQNLPt& p : mesh->m_Points)
            p.x += x;
        mesh->CalcNormals();
        return Add(mesh, name);
    }
    CObjTriMesh* AddTube(const std::string& name, float x0, float x1, float radius, float cy = 0)
    {
        auto* mesh = new CObjTriMesh;
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot
        // stand in a function that returns a pointer. A failed build is reported, but the mesh is
        // still added.
        EXPECT_TRUE(MakeTube(*mesh, 12, 24, x0, x1, radius, cy));
        return Add(mesh, name);
    }
    // The keep-old-data dialog: its caption and start, then the box set to keep and OK.
    static void AnswerKeep(const std::string& caption, int start, int keep)
    {
        // The first callback checks the dialog as it opens, the second changes it before OK. Both
        // capture by value because they run after this function has returned, when a reference to
        // caption could dangle.
        Answer(
            [caption, start](CQNLDialog& d) {
                EXPECT_EQ(d.GetWindowText(), caption);
                EXPECT_EQ(d.IsDlgButtonChecked(kKeep), start);
            },
            [keep](CQNLDialog& d) {
                // UserClick toggles the box, so it is clicked only when its state differs from the
                // wanted one: start 1 with keep 0 clicks once, start 1 with keep 1 not at all.
                if (d.IsDlgButtonChecked(kKeep) != keep)
                    d.UserClick(kKeep);
            });
    }
    // Two open shape meshes, the coping layer 20 % wider and 0.6 mm above the cement layer.
    void AddLayers(CObjTriMesh*& cement, CObjTriMesh*& coping)
    {
        // The meshes are built in locals and copied into the document only when both succeeded. A
        // failed assertion returns early from this function alone, with both pointers still null,
        // so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        CObjTriMesh layers[2];
        for (int i = 0; i < 2; ++i) {
            CObjPtCloud grid, border;
            shapefixtures::MakeGrid(grid, 6, 16, false);
            for (CQNLPt& p : grid.m_Points) {
                // Layer 0 gets factor 1.0 and lift 0 and so stays as generated; layer 1 gets 1.2
                // and 0.6, so a point at (5, 0, 1) moves to (6, 0, 1.6).
                p.x *= 1.0f + 0.2f * i;
                p.y *= 1.0f + 0.2f * i;
                p.z += 0.6f * i;
            }
            ASSERT_GE(CVorlo_Tools().MeshStump(&grid, &layers[i], &border), 0);
        }
        cement = Add(new CObjTriMesh(layers[0]), "Cement");
        coping = Add(new CObjTriMesh(layers[1]), "Coping");
    }
    // A reference to the live list, which keeps growing within a test. Tests with several commands
    // therefore look at back(), or note the size beforehand and compare.
    const std::vector<std::string>& Messages() { return HeadlessUI().m_Messages; }
    // The next stage's object: chosen in the selection dialog, or taken by the document itself
    // when it is the only candidate (no dialog opens then).
    static void Pick(const std::string& prompt, CQNLObject* object)
    {
        // With no dialog open this does nothing, so neither the prompt nor the object is checked
        // then. Tests that need the prompt verified must have more than one candidate in the
        // document.
        if (CObjectSelectionDlg::GetOpenDialog())
            Choose(prompt, {object});
    }
};

} // namespace

TEST_F(GlueToolCommands, CheckIntersectionsReportsEachMeshAndAddsItsPoints)
{
    CObjTriMesh* sphere = AddSphere("Sphere", 0, 2);
    auto* folded = new CObjTriMesh;
    ASSERT_TRUE(MakeFoldedTube(*folded, 8, 36, 10, 14));
    Add(folded, "Folded");
    CObjPtCloud expected;
    // The search takes a mutable mesh, so the expected count comes from a copy and the command
    // meets the document's mesh untouched.
    CObjTriMesh copy(*folded);
    const int count = CQNLMeshFunc().FindSelfIntersections(&copy, &expected);
    // Without a real crossing the comparisons below would hold trivially, and the group would have
    // no cloud to inspect.
    ASSERT_GT(count, 0);
    RunOn(33472, {sphere, folded});
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], "Sphere: 0 self intersections");
    EXPECT_EQ(Messages()[1], "Folded: " + std::to_string(count) + " self intersections");
    const std::vector<CQNLObject*> points = Group("SI points");
    ASSERT_EQ(points.size(), 1u) << "the closed sphere adds nothing";
    auto* cloud = dynamic_cast<CObjPtCloud*>(points[0]);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->GetName(), "Folded");
    EXPECT_EQ(cloud->GetNumPoints(), count);
    EXPECT_EQ(cloud->GetColor(), 255);
    EXPECT_EQ(cloud->GetPointSize(), 3.0f);
    EXPECT_EQ(UndoText(), "Undo Self Intersection\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_TRUE(Group("SI points").empty());
}

TEST_F(GlueToolCommands, CheckIntersectionsOnTheRealScanReportsTheSearchCount)
{
    if (!std::filesystem::exists(SharedDataPath("dental/upper_ios_100k.stl")))
        GTEST_SKIP() << "the shared scans are absent";
    CObjTriMesh* scan = AddScan("upper_ios_100k.stl", "Upper");
    CObjTriMesh copy(*scan);
    CObjPtCloud points;
    const int count = CQNLMeshFunc().FindSelfIntersections(&copy, &points);
    // The scan's count is not fixed here; only a negative result, a failed search, stops the test.
    // The command is then held to whatever the direct search found.
    ASSERT_GE(count, 0);
    RunOn(33472, {scan});
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Upper: " + std::to_string(count) + " self intersections");
    // However many crossings there are, they share one cloud for the mesh; a count of 0 adds no
    // cloud at all.
    EXPECT_EQ(Group("SI points").size(), count > 0 ? 1u : 0u);
}

TEST_F(GlueToolCommands, IntersectionPointsForEveryPairWithTheLowerAsSource)
{
    // The centres of A, B and C lie 1.5 or 3.0 apart, less than the 4.0 the two radii add up to,
    // so all three pairs cross. Apart spans 19 to 21 while C ends at 5.
    CObjTriMesh* a = AddSphere("A", 0, 2);
    CObjTriMesh* b = AddSphere("B", 1.5f, 2);
    CObjTriMesh* c = AddSphere("C", 3.0f, 2);
    CObjTriMesh* apart = AddSphere("Apart", 20.0f, 1);
    RunOn(33473, {a, b, c, apart});
    std::vector<std::string> sources;
    for (CQNLObject* o : Group("SI points")) {
        sources.push_back(o->GetName());
        EXPECT_EQ(o->GetColor(), 255);
    }
    // Four objects make six pairs, of which three meet. Each cloud is named after the first object
    // of its pair, so the order of the names also fixes the order in which the pairs are taken.
    EXPECT_EQ(sources, (std::vector<std::string>{"A", "A", "B"})) << "(0,1), (0,2), (1,2); nothing for the far one";
    EXPECT_EQ(UndoText(), "Undo Self intersection\tCtrl+Z");

    // One object runs nothing.
    const size_t before = Objects().size();
    RunOn(33473, {a});
    EXPECT_EQ(Objects().size(), before);
}

TEST_F(GlueToolCommands, GlueCrownWithoutKeepingLeavesOnlyTheGluedCoping)
{
    App().m_nKOD = 1;
    CObjTriMesh* cement = nullptr;
    CObjTriMesh* coping = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddLayers(cement, coping));
    AnswerKeep("Glue Crown", 1, 0);
    RunOn(33468, {cement});
    Pick("Select Coping Layer", coping);
    // With the box cleared, both layers leave the document as the result enters it, so exactly one
    // object remains.
    ASSERT_EQ(Objects().size(), 1u);
    auto* glued = dynamic_cast<CObjTriMesh*>(Objects()[0]);
    ASSERT_NE(glued, nullptr);
    EXPECT_EQ(glued->GetGroupName(), "Glued");
    EXPECT_EQ(glued->GetName(), "Cement");
    EXPECT_EQ(CountEdges(*glued).open, 0);
    EXPECT_EQ(UndoText(), "Undo Glue Crown\tCtrl+Z");
    Doc().OnUndo();
    // One undo step both removes the result and restores the two layers. The second run below
    // selects by the same pointers, so it relies on undo bringing back the very same objects.
    EXPECT_EQ(Group("Input").size(), 2u);
    EXPECT_TRUE(Group("Glued").empty());

    // Cancel changes nothing.
    Cancel();
    RunOn(33468, {cement});
    Pick("Select Coping Layer", coping);
    EXPECT_EQ(Objects().size(), 2u);
}

TEST_F(GlueToolCommands, ClawRingStartsUncheckedAndFailsFarFromTheElement)
{
    App().m_nKOD = 1;
    auto* box = new CObjTriMesh;
    MakeBox(*box, 0, -5, -5, 10, 5, 5);
    box->CalcNormals();
    CObjTriMesh* element = Add(box, "Element");
    // The tube starts 0.05 from the box's face at x = 0, close enough for a ring; the later tube
    // ends at -2.5 and is too far away.
    CObjTriMesh* connector = AddTube("Connector", 0.05f, 0.3f, 1.0f);
    AnswerKeep("Add Claw Ring", 0, 0);
    RunOn(33502, {connector});
    Pick("Select Element", element);
    ASSERT_EQ(Group("Clawed").size(), 1u);
    // Only the connector is replaced. The element is a reference for the command and stays, even
    // with the box cleared.
    EXPECT_EQ(Group("Input").size(), 1u) << "the connector went into the undo step";
    // Also empties the Clawed group, which the check after the failing run depends on.
    Doc().OnUndo();
    // 2.5 mm and more from the element: the message, nothing added.
    CObjTriMesh* far = AddTube("Far", -5.0f, -2.5f, 1.0f);
    AnswerKeep("Add Claw Ring", 0, 1);
    RunOn(33502, {far});
    Pick("Select Element", element);
    EXPECT_EQ(Messages().back(), "Adding claw ring failed!");
    EXPECT_TRUE(Group("Clawed").empty());
}

TEST_F(GlueToolCommands, CloseConnectorAndTheConnectorRepairs)
{
    App().m_nKOD = 1;
    CObjTriMesh* tube = AddTube("Tube", 0, 8, 1.5f);
    // The tube is kept because the Re-Calc step at the end of the test runs on it again.
    AnswerKeep("Close Connector", 1, 1);
    RunOn(33512, {tube});
    ASSERT_EQ(Group("Closed").size(), 1u);
    EXPECT_EQ(CountEdges(*dynamic_cast<CObjTriMesh*>(Group("Closed")[0])).open, 0);
    EXPECT_EQ(UndoText(), "Undo Closing connector\tCtrl+Z");

    // Remove Self Intersections: 22 of 36 valid meridians are repaired, 20 are refused.
    auto* repairable = new CObjTriMesh;
    ASSERT_TRUE(MakeFoldedTube(*repairable, 6, 36, 5, 18));
    Add(repairable, "Repairable");
    auto* hopeless = new CObjTriMesh;
    ASSERT_TRUE(MakeFoldedTube(*hopeless, 6, 36, 5, 20));
    Add(hopeless, "Hopeless");
    AnswerKeep("Remove Self Intersections", 1, 0);
    RunOn(33509, {repairable});
    ASSERT_EQ(Group("Cleaned").size(), 1u);
    EXPECT_EQ(Group("Cleaned")[0]->GetName(), "Repairable");
    EXPECT_EQ(UndoText(), "Undo Remove Self Intersections\tCtrl+Z");
    AnswerKeep("Remove Self Intersections", 1, 1);
    RunOn(33509, {hopeless});
    EXPECT_EQ(Messages().back(), "Removing self-intersection failed!");
    // Still the one mesh from the repairable tube: the refused run adds nothing to the group.
    EXPECT_EQ(Group("Cleaned").size(), 1u);

    // Re-Fill asks for the area size; its undo step carries the Re-Calc name.
    auto* folded = new CObjTriMesh;
    ASSERT_TRUE(MakeFoldedTube(*folded, 12, 36, 10, 14, 4, 7));
    Add(folded, "Folded");
    // The null second callback leaves the dialog's values alone, so OK accepts the presets just
    // checked: 7.000 and the keep box cleared.
    Answer(
        [](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Re-Fill Connector");
            EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL), "Area Size:");
            // The two escaped bytes are the UTF-8 form of the superscript two. The trailing blanks
            // are part of the label and are compared too.
            EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT), "mm\xC2\xB2          ");
            EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE), "7.000");
            EXPECT_EQ(d.IsDlgButtonChecked(CSingleParamInputDlg::IDC_KEEP_OLD_DATA), 0);
        },
        nullptr);
    RunOn(33526, {folded});
    // The repaired tube from before plus the re-filled one; both commands put their result into
    // the same group.
    EXPECT_EQ(Group("Cleaned").size(), 2u);
    EXPECT_EQ(UndoText(), "Undo Re-Calc Connector\tCtrl+Z");

    // Re-Calc on a connector of too few rings fails with its message.
    AnswerKeep("Re-Calc Connector", 1, 1);
    RunOn(33514, {tube});
    EXPECT_EQ(Messages().back(), "Recalculating connector failed!");
}

TEST_F(GlueToolCommands, CylinderThenConnectElementsAndUndo)
{
    App().m_nKOD = 1;
    // The spheres span -8..-2 and 2..8, leaving a gap of 4. The tube from -3 to 3 reaches 1 into
    // each, so the cylinder has a surface to meet at both ends.
    CObjTriMesh* pre = AddSphere("Pre", -5, 3, 4);
    CObjTriMesh* post = AddSphere("Post", 5, 3, 4);
    CObjTriMesh* connector = AddTube("Connector", -3, 3, 0.8f);
    AnswerKeep("Build CylinderConnector", 1, 1);
    RunOn(33520, {connector});
    Pick("Select Pre Element", pre);
    Pick("Select Post Element", post);
    ASSERT_EQ(Group("Cylinder").size(), 1u);
    auto* cylinder = dynamic_cast<CObjTriMesh*>(Group("Cylinder")[0]);
    EXPECT_EQ(UndoText(), "Undo Build CylinderConnector\tCtrl+Z");

    // The element: both crowns in one mesh.
    auto* merged = new CObjTriMesh;
    // Connect Elements takes a single element, so both crowns go into one mesh. They do not touch,
    // and stay two separate shells until the connector joins them.
    CQNLMeshFunc().MergeMeshes({pre, post}, merged);
    merged->CalcNormals();
    CObjTriMesh* element = Add(merged, "Bridge");
    AnswerKeep("Connect Elements", 1, 0);
    RunOn(33470, {element});
    Pick("Select Connector", cylinder);
    ASSERT_EQ(Group("Connected").size(), 1u);
    auto* bridge = dynamic_cast<CObjTriMesh*>(Group("Connected")[0]);
    EXPECT_EQ(bridge->GetName(), "Bridge");
    EXPECT_EQ(CountEdges(*bridge).open, 0);
    // Passing null for the points asks for the count alone.
    EXPECT_EQ(CQNLMeshFunc().FindSelfIntersections(bridge, nullptr), 0);
    EXPECT_TRUE(Group("Cylinder").empty()) << "both inputs went into the undo step";
    Doc().OnUndo();
    EXPECT_TRUE(Group("Connected").empty());
    EXPECT_EQ(Group("Cylinder").size(), 1u);

    // Elements beside the axis: the cylinder fails with its message.
    CObjTriMesh* aside = AddTube("Aside", -3, 3, 0.8f, 10.0f);
    AnswerKeep("Build CylinderConnector", 1, 1);
    RunOn(33520, {aside});
    Pick("Select Pre Element", pre);
    Pick("Select Post Element", post);
    EXPECT_EQ(Messages().back(), "Building Cylinder failed!");
    // A connector that meets nothing cannot be connected.
    AnswerKeep("Connect Elements", 1, 1);
    RunOn(33470, {pre});
    Pick("Select Connector", aside);
    EXPECT_EQ(Messages().back(), "Connecting elements failed!");
}

TEST_F(GlueToolCommands, GlueCrownAndConnectElementsStoppedWithEscLeaveTheDocumentAsItWas)
{
    App().m_nKOD = 1;
    CObjTriMesh* cement = nullptr;
    CObjTriMesh* coping = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddLayers(cement, coping));
    CObjTriMesh* pre = AddSphere("Pre", -5, 3, 4);
    CObjTriMesh* post = AddSphere("Post", 5, 3, 4);
    AnswerKeep("Build CylinderConnector", 1, 1);
    RunOn(33520, {AddTube("Tube", -3, 3, 0.8f)});
    Pick("Select Pre Element", pre);
    Pick("Select Post Element", post);
    ASSERT_EQ(Group("Cylinder").size(), 1u);
    // Taken before the stopped runs, and used again after them: it stays valid only if each
    // stopped run leaves the cylinder in the document.
    CQNLObject* connector = Group("Cylinder")[0];
    auto* merged = new CObjTriMesh;
    CQNLMeshFunc().MergeMeshes({pre, post}, merged);
    merged->CalcNormals();
    CObjTriMesh* element = Add(merged, "Bridge");
    // ESC at the first and at a later step of each: before and after the stitching of the
    // layers; after the curves and after the glueing of the connector.
    for (int step : {1, 2}) {
        // The dialog answer is given inside the lambda, so that each run of the command has its
        // own answer ready.
        ExpectStoppedByEsc(step, [&] {
            AnswerKeep("Glue Crown", 1, 0);
            RunOn(33468, {cement});
            Pick("Select Coping Layer", coping);
        });
    }
    for (int step : {1, 3}) {
        ExpectStoppedByEsc(step, [&] {
            AnswerKeep("Connect Elements", 1, 0);
            RunOn(33470, {element});
            Pick("Select Connector", connector);
        });
    }
    // Unstopped, both give their result.
    AnswerKeep("Connect Elements", 1, 0);
    // The stopped runs had the keep box cleared as well, so this run can only succeed if they left
    // both the element and the connector in place.
    RunOn(33470, {element});
    Pick("Select Connector", connector);
    EXPECT_EQ(Group("Connected").size(), 1u);
}

TEST_F(GlueToolCommands, IntersectionCurvesAndAddCrown)
{
    CObjTriMesh* a = AddSphere("A", 0, 2);
    CObjTriMesh* b = AddSphere("B", 3, 2);
    CObjTriMesh* apart = AddSphere("Apart", 10, 1);
    // Spheres of radius 2 with centres 3 apart meet in one circle at x = 1.5, with a radius of
    // about 1.32 (the root of 4 - 2.25), hence a single closed curve.
    RunOn(33505, {a});
    Pick("Select Mesh 2", b);
    const std::vector<CQNLObject*> curves = Group("Intersected");
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->GetName(), "Cloud 0");
    EXPECT_EQ(curves[0]->GetDisplayMode(), 5);
    EXPECT_TRUE(curves[0]->m_DisplayFlags & CObjPtCloud::kFlagLineClosed);
    EXPECT_EQ(UndoText(), "Undo Intersection Curves\tCtrl+Z");
    // No contact: nothing, no message.
    const size_t messages = Messages().size();
    // Sphere A ends at x = 2 and Apart begins at 9. Finding no contact is a normal outcome here,
    // not a failure that raises a message.
    RunOn(33505, {a});
    Pick("Select Mesh 2", apart);
    EXPECT_EQ(Group("Intersected").size(), 1u);
    EXPECT_EQ(Messages().size(), messages);

    // Add Crown starts unchecked; unchecked both inputs leave.
    App().m_nKOD = 1;
    AnswerKeep("Add Crown", 0, 0);
    RunOn(33519, {a});
    Pick("Select Crown", b);
    ASSERT_EQ(Group("Added").size(), 1u);
    auto* added = dynamic_cast<CObjTriMesh*>(Group("Added")[0]);
    EXPECT_EQ(CountEdges(*added).open, 0);
    float x0, x1, y0, y1, z0, z1;
    added->GetBoundingBox(x0, x1, y0, y1, z0, z1);
    // The union runs from A's -2 to B's 5, which is 7; the tolerance leaves room for the facets.
    EXPECT_NEAR(x1 - x0, 7.0f, 0.05f);
    // Three spheres were added and two were consumed, so only Apart is left until the undo.
    EXPECT_EQ(Group("Input").size(), 1u);
    Doc().OnUndo();
    EXPECT_EQ(Group("Input").size(), 3u);
}

TEST_F(GlueToolCommands, UncoverPLAsksTheOffsetAndCutsTheElementBack)
{
    App().m_nKOD = 1;
    auto* box = new CObjTriMesh;
    // Seen from above, the circle of radius 5 crosses this box only near x = 5: at y = 1.7 it is
    // at x = 4.70, inside 3..7, so it enters and leaves through the sides. Most of the line is
    // uncovered, unlike under the wide box below.
    MakeBox(*box, 3, -1.7f, -3, 7, 1.7f, -1);
    box->CalcNormals();
    CObjTriMesh* element = Add(box, "Element");
    auto* line = new CObjPtCloud;
    // One point a degree, from 0 to 359; the first point is not repeated at the end.
    for (int i = 0; i < 360; ++i) {
        CQNLPt p;
        p.x = 5.0f * std::cos(i * 3.1415927f / 180.0f);
        p.y = 5.0f * std::sin(i * 3.1415927f / 180.0f);
        line->AddPoint(p);
    }
    Add(line, "PL");
    Answer(
        [](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Uncover PL");
            EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL), "     Offset:");
            EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT), "mm          ");
            EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE), "0.500");
            EXPECT_EQ(d.IsDlgButtonChecked(CSingleParamInputDlg::IDC_KEEP_OLD_DATA), 1);
        },
        nullptr);
    RunOn(33607, {element});
    Pick("Select Hidden PL", line);
    ASSERT_EQ(Group("Modified").size(), 1u);
    EXPECT_EQ(Group("Modified")[0]->GetName(), "Element");
    EXPECT_EQ(UndoText(), "Undo Uncover PL\tCtrl+Z");

    // Hidden all round: the message, nothing added.
    auto* under = new CObjTriMesh;
    // Reaching 10 to every side, this box covers the whole circle of radius 5, so no part of the
    // line lies outside it to start from.
    MakeBox(*under, -10, -10, -3, 10, 10, -1);
    under->CalcNormals();
    CObjTriMesh* wide = Add(under, "Wide");
    Answer(nullptr, nullptr);
    RunOn(33607, {wide});
    Pick("Select Hidden PL", line);
    EXPECT_EQ(Messages().back(), "Error uncovering PL");
    // The one result is still that of the first run.
    EXPECT_EQ(Group("Modified").size(), 1u);
}

TEST_F(GlueToolCommands, LocalExtrusionReplacesTheConnectorAndBothElements)
{
    App().m_nKOD = 1;
    CObjTriMesh* pre = AddSphere("Pre", -5, 3, 4);
    CObjTriMesh* post = AddSphere("Post", 5, 3, 4);
    CObjTriMesh* connector = Add(new CObjTriMesh, "Connector");
    ASSERT_TRUE(MakeTube(*connector, 24, 24, -3, 3, 1.0f));
    // Both commands are held to the same caption, group, name and undo text. The second pass needs
    // the undo at the end of the first, since the cleared box takes all three inputs away.
    for (int command : {33531, 33535}) {
        SCOPED_TRACE(command);
        AnswerKeep("Local Extrusion", 1, 0);
        RunOn(command, {connector});
        Pick("Select Pre Element", pre);
        Pick("Select Post Element", post);
        ASSERT_EQ(Group("Locally Extruded").size(), 1u);
        auto* extruded = dynamic_cast<CObjTriMesh*>(Group("Locally Extruded")[0]);
        EXPECT_EQ(extruded->GetName(), "Connector");
        EXPECT_EQ(CountEdges(*extruded).open, 0);
        EXPECT_TRUE(Group("Input").empty()) << "the connector and both elements went into the undo step";
        EXPECT_EQ(UndoText(), "Undo Local Extrusion\tCtrl+Z");
        Doc().OnUndo();
        EXPECT_EQ(Group("Input").size(), 3u);
    }
    // A connector beside the elements: the message, everything stays.
    CObjTriMesh* aside = AddTube("Aside", -3, 3, 1.0f, 20.0f);
    AnswerKeep("Local Extrusion", 1, 0);
    RunOn(33531, {aside});
    Pick("Select Pre Element", pre);
    Pick("Select Post Element", post);
    EXPECT_EQ(Messages().back(), "Building Local Extrusion failed!");
    // The three restored inputs and Aside. The keep box was cleared here, so this shows that
    // inputs are removed only when the extrusion succeeds.
    EXPECT_EQ(Group("Input").size(), 4u);
}
