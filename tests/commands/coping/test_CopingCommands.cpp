// The coping module's commands run through the dispatcher with their dialogs answered through
// the controls: Mesh Shape, Calculate Front Direction, Remove Outliers, Smooth Laplace, the
// coping options, and the bridge tool's shared command steps.
#include "tests/commands/coping/CopingCommandFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "commands/coping/CVorlo_GlueCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjLine.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/coping/ShapeGridFixtures.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Two square patches of points 1 apart, 30 units between them: 100 and 25 points.
CObjPtCloud* MakeTwoPatches()
{
    auto* cloud = new CObjPtCloud;
    // The index is split into column and row: i = 37 gives x = 7 and y = 3, so neighbours are 1
    // apart.
    for (int i = 0; i < 100; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i % 10);
        p.y = static_cast<float>(i / 10);
        cloud->AddPoint(p);
    }
    for (int i = 0; i < 25; ++i) {
        CQNLPt p;
        // The first patch ends at x = 9 and this one begins at x = 40, far beyond the dialog's
        // start radius of 3, so the two do not join into one part.
        p.x = 40.0f + static_cast<float>(i % 5);
        p.y = static_cast<float>(i / 5);
        cloud->AddPoint(p);
    }
    // The bounding box is not computed here; Add does that before it puts the cloud into the
    // document.
    return cloud;
}

} // namespace

TEST_F(CopingCommands, MeshShapeAddsTheMeshAndItsHiddenBorderUnderOneUndoStep)
{
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        // The first pass ends with an Undo that brings its grid back. Without this the second pass
        // would count two objects in the group Input.
        Doc().DeleteAllObjects();
        HeadlessDialogs().Reset();
        App().m_nKOD = 1;
        CObjPtCloud* grid = AddGrid("Stump", 4, 8, false);
        Answer(
            [](CQNLDialog& d) {
                EXPECT_EQ(d.GetTemplateId(), 137);
                EXPECT_EQ(d.GetWindowText(), "Mesh Shapes");
                EXPECT_EQ(d.IsDlgButtonChecked(1015), 1) << "the box starts from KOD";
            },
            [keep](CQNLDialog& d) {
                // UserClick toggles the box, so it is clicked only when its state differs from the
                // wanted one. From the checked start, keep = 0 needs a click and keep = 1 needs
                // none.
                if (d.IsDlgButtonChecked(1015) != keep)
                    d.UserClick(1015);
            });
        RunOn(33358, {grid});
        const std::vector<CQNLObject*> meshed = Group("Meshed");
        const std::vector<CQNLObject*> border = Group("ShapeBorder");
        ASSERT_EQ(meshed.size(), 1u);
        ASSERT_EQ(border.size(), 1u);
        auto* mesh = dynamic_cast<CObjTriMesh*>(meshed[0]);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetName(), "Stump");
        EXPECT_EQ(mesh->GetDisplayMode(), 14);
        // For 4 rings of 8 meridians this is 25: one ring counts as a single point and the other
        // three count in full.
        EXPECT_EQ(mesh->GetNumPoints(), 1 + 3 * 8);
        EXPECT_EQ(border[0]->IsVisible(), 0);
        EXPECT_EQ(border[0]->m_nScanId, 0);
        // The loop variable doubles as the expected count: 0 when the grid was replaced, 1 when it
        // stays beside the mesh.
        EXPECT_EQ(Group("Input").size(), static_cast<size_t>(keep)) << "unchecked, the grid goes into the undo step";
        EXPECT_EQ(UndoText(), "Undo Meshing\tCtrl+Z");
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
        Doc().OnUndo();
        EXPECT_EQ(Group("Input").size(), 1u);
        EXPECT_TRUE(Group("Meshed").empty());
        EXPECT_TRUE(Group("ShapeBorder").empty());
    }
}

TEST_F(CopingCommands, MeshShapeReportsBrokenGridsAndGoesOn)
{
    CObjPtCloud* broken = AddGrid("Broken", 4, 8, false);
    // One point short, the list no longer fills its 4 rings of 8, so it cannot be read as a grid.
    broken->m_Points.pop_back();
    CObjTriMesh* notAGrid = Add(new CObjTriMesh, "Mesh");
    MakeCube(*notAGrid);
    CObjPtCloud* pontic = AddGrid("Pontic", 5, 8, true);
    Answer(nullptr, nullptr);
    // Both unusable inputs stand before the good one, so a mesh for Pontic proves that the command
    // goes on after an error.
    RunOn(33358, {broken, notAGrid, pontic});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 2u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error meshing object Broken");
    EXPECT_EQ(HeadlessUI().m_Messages[1], "Error meshing object Mesh");
    const std::vector<CQNLObject*> meshed = Group("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_EQ(meshed[0]->GetName(), "Pontic");
    ASSERT_EQ(Group("ShapeBorder").size(), 1u);
    EXPECT_EQ(Group("ShapeBorder")[0]->m_nScanId, 1) << "a closed shape's border";

    // Cancel changes nothing.
    HeadlessDialogs().Reset();
    Cancel();
    // Counted after the first run, so the baseline already holds Pontic's mesh and border.
    const size_t before = Objects().size();
    RunOn(33358, {pontic});
    EXPECT_EQ(Objects().size(), before);
}

TEST_F(CopingCommands, FrontDirectionIsAVerticalLineThroughEachMesh)
{
    CObjTriMesh* mesh = Add(new CObjTriMesh, "Crown");
    MakeBox(*mesh, 0, 0, 0, 4, 6, 8);
    CObjPtCloud* cloud = AddGrid("Grid", 3, 4, false);
    RunOn(33457, {cloud, mesh});
    const std::vector<CQNLObject*> lines = Group("FrontDir");
    ASSERT_EQ(lines.size(), 1u) << "only meshes get a line";
    auto* line = dynamic_cast<CObjLine*>(lines[0]);
    ASSERT_NE(line, nullptr);
    float c[3];
    // The centre is asked of the mesh itself, so the expected values follow the box instead of
    // repeating its size.
    mesh->GetCenter(c);
    float x, y, z;
    line->GetStartPoint(x, y, z);
    // The line reaches 5 to either side of the centre along z: a centre at z = 4 gives a start at
    // -1 and an end at 9.
    EXPECT_FLOAT_EQ(z, c[2] - 5.0f);
    EXPECT_FLOAT_EQ(x, c[0]);
    line->GetEndPoint(x, y, z);
    EXPECT_FLOAT_EQ(z, c[2] + 5.0f);
    EXPECT_EQ(line->GetName(), "Crown");
    EXPECT_EQ(UndoText(), "Undo Calculate Front Direction\tCtrl+Z");

    Doc().DeleteAllObjects();
    // Without the reset, the "Ready" checked below could be the one left by the first run.
    HeadlessUI().Reset();
    CObjPtCloud* only = AddGrid("Grid", 3, 4, false);
    RunOn(33457, {only});
    EXPECT_TRUE(Group("FrontDir").empty());
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

TEST_F(CopingCommands, RemoveOutliersKeepsTheLargeClustersOfPointLists)
{
    CObjPtCloud* cloud = Add(MakeTwoPatches(), "Scan");
    CObjTriMesh* mesh = Add(new CObjTriMesh, "Mesh");
    MakeCube(*mesh);
    Answer(
        [](CQNLDialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 337);
            float radius = 0;
            // A failed ASSERT leaves only this lambda. Answer still goes on to set the controls
            // and press OK, so the dialog does not stay open.
            ASSERT_TRUE(d.GetDlgItemFloat(1330, radius));
            EXPECT_FLOAT_EQ(radius, 3.0f);
            EXPECT_EQ(d.GetDlgItemInt(1331), 10000);
        },
        [](CQNLDialog& d) {
            // 50 lies between the two patch sizes, 25 and 100, so the large patch passes and the
            // small one is dropped.
            d.UserSetText(1331, "50");
            // With the box off the result replaces its source, which is why just the mesh is left
            // in the group Input below.
            if (d.IsDlgButtonChecked(1015))
                d.UserClick(1015);
        });
    RunOn(33365, {mesh, cloud});
    const std::vector<CQNLObject*> results = Group("Outliers removed");
    ASSERT_EQ(results.size(), 1u) << "the mesh is not a point list and is skipped";
    auto* cleaned = dynamic_cast<CObjPtCloud*>(results[0]);
    ASSERT_NE(cleaned, nullptr);
    EXPECT_EQ(cleaned->GetNumPoints(), 100);
    EXPECT_EQ(cleaned->GetName(), "Scan");
    EXPECT_EQ(Group("Input").size(), 1u) << "the cloud was replaced, the mesh stays";
    EXPECT_TRUE(m_pLog->Has("*** Removing outliers")) << m_pLog->Text();
    EXPECT_TRUE(m_pLog->Has("1 parts >= 50 points")) << m_pLog->Text();
    EXPECT_EQ(UndoText(), "Undo Remove Outliers\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_EQ(Group("Input").size(), 2u);
    EXPECT_TRUE(Group("Outliers removed").empty());
}

// With its start values (3 x the point distance, 10000 points) on clouds far smaller than
// 10000 points: the cloud's main part stays and only the far patch goes; a cloud that is one
// part has no outliers, which the command says, leaving the document and the undo step.
TEST_F(CopingCommands, RemoveOutliersWithItsStartValuesKeepsTheMainPartOrSaysThereAreNone)
{
    CObjPtCloud* cloud = Add(MakeTwoPatches(), "Scan");
    // The look step is empty and the set step touches the check box alone, so radius and point
    // limit keep the values the dialog opens with.
    Answer(nullptr, [](CQNLDialog& d) {
        if (d.IsDlgButtonChecked(1015))
            d.UserClick(1015);
    });
    RunOn(33365, {cloud});
    const std::vector<CQNLObject*> results = Group("Outliers removed");
    ASSERT_EQ(results.size(), 1u);
    auto* cleaned = dynamic_cast<CObjPtCloud*>(results[0]);
    ASSERT_NE(cleaned, nullptr);
    EXPECT_EQ(cleaned->GetNumPoints(), 100) << "the main patch stays, the far one goes";
    // The log names 100, the size of the main patch, and not the dialog's 10000: the limit has
    // come down to the largest part when no part reaches it.
    EXPECT_TRUE(m_pLog->Has("1 parts >= 100 points")) << m_pLog->Text();
    Doc().OnUndo();
    ASSERT_EQ(Group("Input").size(), 1u);

    Doc().DeleteAllObjects();
    // The first run's step must be gone from the undo list too, or the later check for -1, meaning
    // no step, could not tell the runs apart.
    Doc().m_Undo.Clear();
    HeadlessUI().Reset();
    CObjPtCloud* one = Add(new CObjPtCloud, "Plate");
    // A plate of 20 by 20 points, 1 apart. The start radius is 3 times the point distance, so
    // every point reaches its neighbours and the plate is one part.
    for (int i = 0; i < 400; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i % 20);
        p.y = static_cast<float>(i / 20);
        one->AddPoint(p);
    }
    // Add computed the box while the cloud was still empty, so it is computed again now that the
    // points are in.
    one->CalcBoundingBox();
    Answer(nullptr, [](CQNLDialog& d) {
        if (d.IsDlgButtonChecked(1015))
            d.UserClick(1015);
    });
    RunOn(33365, {one});
    EXPECT_TRUE(Group("Outliers removed").empty());
    ASSERT_EQ(Group("Input").size(), 1u);
    // The pointers are compared, so a copy with the same name and points would not pass: the very
    // object added above has to be there.
    EXPECT_EQ(Group("Input")[0], one);
    EXPECT_EQ(one->GetNumPoints(), 400);
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << "no undo step: " << step;
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "No outliers removed from Plate: it has no part smaller than 400 points");
}

TEST_F(CopingCommands, SmoothLaplaceSmoothsOnlyThePointLists)
{
    CObjPtCloud* cloud = Add(MakeTwoPatches(), "Scan");
    CObjTriMesh* mesh = Add(new CObjTriMesh, "Mesh");
    MakeCube(*mesh);
    Answer(
        [](CQNLDialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 402);
            float factor = 0;
            ASSERT_TRUE(d.GetDlgItemFloat(1443, factor));
            EXPECT_FLOAT_EQ(factor, 5.0f);
            EXPECT_EQ(d.GetDlgItemInt(1442), 3);
        },
        [](CQNLDialog& d) { d.UserSetText(1442, "1"); });
    // Answer has only queued its closures so far, so setting KOD here is still in time for the run
    // that opens the dialog.
    App().m_nKOD = 1;
    RunOn(33366, {mesh, cloud});
    const std::vector<CQNLObject*> results = Group("Smoothed");
    ASSERT_EQ(results.size(), 1u);
    auto* smoothed = dynamic_cast<CObjPtCloud*>(results[0]);
    ASSERT_NE(smoothed, nullptr);
    // Smoothing moves points but keeps their number: 100 from the first patch and 25 from the
    // second.
    ASSERT_EQ(smoothed->GetNumPoints(), 125);
    // One iteration: the flat patches stay flat, their fitted normals along z.
    EXPECT_EQ(smoothed->m_Points[0].state, 1);
    // The absolute value is taken because a fitted plane leaves open which of its two sides the
    // normal points to.
    EXPECT_NEAR(std::fabs(smoothed->m_Points[0].nz), 1.0f, 1e-5f);
    EXPECT_EQ(Group("Input").size(), 2u) << "KOD 1 keeps the source";
    EXPECT_EQ(UndoText(), "Undo Smoothing\tCtrl+Z");
}

TEST_F(CopingCommands, OptionsStartAtZeroAndChangeOnlyOnOK)
{
    EXPECT_EQ(App().m_nFullyRedSmoothIterations, 0);
    Answer(
        [](CQNLDialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 413);
            EXPECT_EQ(d.GetWindowText(), "Options");
            EXPECT_EQ(d.GetDlgItemText(1129), "0");
            EXPECT_EQ(d.GetDlgItemText(1359), "0");
            EXPECT_EQ(d.IsDlgButtonChecked(1519), 0);
        },
        [](CQNLDialog& d) {
            d.UserSetText(1129, "0.4");
            // The box was seen unchecked in the look step, so one click turns it on, and the
            // averaging option is expected to read 1.
            d.UserClick(1519);
            d.UserSetText(1359, "12");
            d.UserSetText(1084, "1.5");
        });
    // The options concern the application and no object, so the command goes straight to App
    // without a selection; the result says whether it was handled.
    ASSERT_TRUE(App().OnCommand(33356));
    EXPECT_FLOAT_EQ(App().m_fShapeGenMaxDistance, 0.4f);
    EXPECT_EQ(App().m_nFullyRedMaxAveraging, 1);
    EXPECT_EQ(App().m_nFullyRedSmoothIterations, 12);
    EXPECT_FLOAT_EQ(App().m_fFullyRedSmoothNeighborhood, 1.5f);

    // Cancel keeps the values, also after typing.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1359), "12") << "the dialog shows the current values";
        // Something is typed first so that Cancel has a change to drop. Answer does not fit here,
        // as it ends with OK.
        d.UserSetText(1359, "3");
        d.UserClick(IDCANCEL);
    });
    ASSERT_TRUE(App().OnCommand(33356));
    EXPECT_EQ(App().m_nFullyRedSmoothIterations, 12);

    // Text without a number is refused and the dialog stays open.
    HeadlessUI().Reset();
    bool stayedOpen = false;
    HeadlessDialogs().m_ModalScript.push_back([&stayedOpen](CQNLDialog& d) {
        d.UserSetText(1084, "abc");
        d.UserClick(IDOK);
        // Read between the refused OK and the Cancel. The closure has to end the dialog itself,
        // since the OK did not.
        stayedOpen = d.IsWindow();
        d.UserClick(IDCANCEL);
    });
    ASSERT_TRUE(App().OnCommand(33356));
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a number between 0 and 20.") << "the neighbourhood's range";
    EXPECT_FLOAT_EQ(App().m_fFullyRedSmoothNeighborhood, 1.5f);
}

namespace {

// A stand-in routine of the bridge tool: a copy of the source shifted up by 1.
CObjTriMesh* Shifted(const CObjTriMesh& source)
{
    // The copy leaves the source untouched, and the raw pointer is handed on by the caller, here
    // to AddResult or to Fail.
    auto* result = new CObjTriMesh(source);
    for (CQNLPt& p : result->m_Points)
        p.z += 1.0f;
    return result;
}

} // namespace

TEST_F(CopingCommands, GlueToolStepsKeepOrReplaceSourcesInBothForms)
{
    struct Case {
        const CVorlo_GlueCommand::CCommand* command;
        // The first value is the option set before the dialog, the second the box state expected
        // when it opens, and the third the state the answer brings about.
        int kod, boxStart, keep;
        size_t inputsLeft;
    };
    // The last column counts what stays in the group Input out of two meshes: with keep = 0 Glue
    // Crown removes both and leaves 0, while Close Connector replaces the first and leaves 1.
    const Case cases[] = {
        {&CVorlo_GlueCommand::kGlueCrown, 1, 1, 0, 0},          // explicit removal of both
        {&CVorlo_GlueCommand::kGlueCrown, 1, 1, 1, 2},          // kept
        {&CVorlo_GlueCommand::kCloseConnector, 1, 1, 0, 1},     // the source replaced, the other stays
        {&CVorlo_GlueCommand::kRepairIntersections, 0, 0, 1, 2},
        {&CVorlo_GlueCommand::kAddClawRing, 1, 0, 0, 1},        // starts off whatever KOD says
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command->caption + std::string(" keep ") + std::to_string(c.keep));
        Doc().DeleteAllObjects();
        HeadlessDialogs().Reset();
        App().m_nKOD = c.kod;
        CObjTriMesh* first = Add(new CObjTriMesh, "First");
        MakeCube(*first);
        CObjTriMesh* second = Add(new CObjTriMesh, "Second");
        MakeCube(*second);
        Answer(
            [&c](CQNLDialog& d) {
                EXPECT_EQ(d.GetWindowText(), c.command->caption);
                EXPECT_EQ(d.IsDlgButtonChecked(1015), c.boxStart);
            },
            [&c](CQNLDialog& d) {
                if (d.IsDlgButtonChecked(1015) != c.keep)
                    d.UserClick(1015);
            });
        // The steps are called directly and in the order a command uses them: ask, begin, add or
        // remove or fail for each object, then finish.
        CVorlo_GlueCommand command(Doc(), *c.command);
        ASSERT_TRUE(command.AskKeepOldData());
        command.Begin();
        EXPECT_EQ(HeadlessUI().m_StatusText[0], c.command->statusText);
        command.AddResult(first, Shifted(*first));
        // Explicit removal takes out every source the command names (Glue Crown: both layers,
        // Add Claw Ring: the connector).
        command.RemoveSource(first);
        // The removal calls are made whether or not the box is on. In the kept case both meshes
        // must still be there afterwards, so a removal has to respect the user's choice.
        if (c.command == &CVorlo_GlueCommand::kGlueCrown)
            command.RemoveSource(second);
        // A failed result is handed over as well, yet the group must hold one object at the end:
        // it does not reach the document, and the earlier success stays.
        command.Fail(Shifted(*second));
        command.Finish();
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
        const std::vector<CQNLObject*> results = Group(c.command->group);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->GetName(), "First");
        EXPECT_EQ(Group("Input").size(), c.inputsLeft);
        EXPECT_EQ(UndoText(), std::string("Undo ") + c.command->undoName + "\tCtrl+Z");
        Doc().OnUndo();
        EXPECT_EQ(Group("Input").size(), 2u) << "Undo brings every source back";
        EXPECT_TRUE(Group(c.command->group).empty());
    }

    // Cancel: nothing changes.
    HeadlessDialogs().Reset();
    Cancel();
    const size_t before = Objects().size();
    CVorlo_GlueCommand cancelled(Doc(), CVorlo_GlueCommand::kGlueCrown);
    // False tells the caller to stop before Begin, so neither an undo step nor a result comes
    // about.
    EXPECT_FALSE(cancelled.AskKeepOldData());
    EXPECT_EQ(Objects().size(), before);
}

TEST_F(CopingCommands, BuildShapeReplacesCrownMeshesByShapeMeshesUnderOneUndoStep)
{
    App().m_fShapeGenMaxDistance = 0.0f;
    CObjTriMesh* stump = Add(new CObjTriMesh, "Stump");
    MakeStump(*stump);
    CObjTriMesh* plain = Add(new CObjTriMesh, "Plain");
    MakeStump(*plain, 2.0f, 3.0f, 10.0f);
    auto* margin = new CObjPtCloud;
    MakeCircle(*margin, 3.0f, 0.0f, 60);
    // A mark that is read again after the build, to show that the run did not write into the
    // chosen border.
    margin->m_nScanId = 1;
    Add(margin, "Margin");
    auto* other = new CObjPtCloud; // a second point list, so that the user has to choose
    MakeCircle(*other, 1.0f, 20.0f, 8);
    Add(other, "Other");
    CObjTriMesh* ball = Add(new CObjTriMesh, "Ball");
    MakeIcosphere(*ball, 2, 2.0f);

    // The dialog opens with the options' distance (0 until set) and takes it; the build, which
    // divides by the distance, says why it cannot run and changes nothing.
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Build Shapes");
        EXPECT_EQ(d.GetDlgItemText(1136), "Maximum Distance: ");
        EXPECT_EQ(d.GetDlgItemText(1248), "mm");
        // Starting from -1 keeps a failed read from passing as the expected 0.
        float shown = -1.0f;
        d.GetDlgItemFloat(1137, shown);
        EXPECT_EQ(shown, 0.0f);
        d.UserClick(IDOK);
    });
    const size_t objects = Objects().size();
    // Run and Choose are used in place of RunOn alone because the command has a second stage: it
    // asks for the border, and Choose answers that prompt by its title.
    Run(33361, {stump, plain, ball});
    Choose("Select Shape Border", {margin});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Build Shapes: the Maximum Distance must be above 0 mm."});
    EXPECT_EQ(Objects().size(), objects);
    EXPECT_TRUE(Group("Shaped").empty());
    // Cleared so that the next run's single message can be counted from zero.
    HeadlessUI().m_Messages.clear();

    // 0.5 typed: the stump gets the margin; the plain stump has no border and is shaped to its
    // own; the ball has no border at all and fails.
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        d.UserSetText(1137, "0.5");
        if (d.IsDlgButtonChecked(1087))
            d.UserClick(1087);
        d.UserClick(IDOK);
    });
    Run(33361, {stump, plain, ball});
    Choose("Select Shape Border", {margin});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error shaping object Ball");

    const std::vector<CQNLObject*> shaped = Group("Shaped");
    ASSERT_EQ(shaped.size(), 2u);
    EXPECT_EQ(shaped[0]->GetName(), "Stump");
    EXPECT_EQ(shaped[1]->GetName(), "Plain");
    for (CQNLObject* o : shaped) {
        EXPECT_EQ(o->GetDisplayMode(), 14);
        auto* mesh = dynamic_cast<CObjTriMesh*>(o);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->GetNumTriangles(), 100);
    }
    // Five inputs were added: two crowns, two point lists and the ball. The two shaped crowns are
    // replaced, the ball failed and stays, so 3 are left.
    EXPECT_EQ(Group("Input").size(), 3u) << "the shaped crowns go into the undo step; the rest stays";
    EXPECT_EQ(margin->m_nScanId, 1) << "the border is left as it was";
    EXPECT_EQ(UndoText(), "Undo Build Shapes\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    Doc().OnUndo();
    EXPECT_EQ(Group("Input").size(), 5u);
    EXPECT_TRUE(Group("Shaped").empty());

    // Cancel changes nothing.
    Cancel();
    const size_t before = Objects().size();
    Run(33361, {stump});
    Choose("Select Shape Border", {margin});
    EXPECT_EQ(Objects().size(), before);
    EXPECT_TRUE(Group("Shaped").empty());
}

TEST_F(CopingCommands, BuildShapeStoppedWithEscAtARingLeavesTheDocumentAsItWas)
{
    // A distance above 0 is needed to get as far as the rings; with 0 the command would refuse
    // before there is any progress to interrupt.
    App().m_fShapeGenMaxDistance = 0.5f;
    CObjTriMesh* stump = Add(new CObjTriMesh, "Stump");
    MakeStump(*stump);
    auto* margin = new CObjPtCloud;
    MakeCircle(*margin, 3.0f, 0.0f, 60);
    Add(margin, "Margin");
    auto* other = new CObjPtCloud; // a second point list, so that the user has to choose
    MakeCircle(*other, 1.0f, 20.0f, 8);
    Add(other, "Other");
    // Each call queues a fresh answer, as one script entry serves one dialog. The same stump is
    // passed again each time, which works because a stopped run leaves it in the document.
    const auto shape = [&] {
        Answer(nullptr, [](CQNLDialog& d) {
            if (d.IsDlgButtonChecked(1087))
                d.UserClick(1087);
        });
        RunOn(33361, {stump});
        Choose("Select Shape Border", {margin});
    };
    // ESC at the first ring and at a later one.
    for (int step : {1, 4})
        ExpectStoppedByEsc(step, shape);
    // This comes last, since a completed run takes the stump out of the document and it could not
    // serve as input again.
    shape();
    EXPECT_EQ(Group("Shaped").size(), 1u) << "unstopped, the shape comes";
}

TEST_F(CopingCommands, SmoothShapesAddsTheSmoothedMeshWithTheDialogsLimit)
{
    // With 0 the box starts unchecked, so the smoothed mesh takes the place of the shape.
    App().m_nKOD = 0;
    CObjTriMesh* shape = Add(new CObjTriMesh, "Shape");
    MakeSheet(*shape, 10, 10, 1.0f, 0.0f, -5.0f, -5.0f);
    // One raised point on a level sheet is the only thing to smooth, so the effect can be read at
    // index 60.
    shape->m_Points[60].z = 1.0f;
    // The normals are computed after the point is raised, so that they fit the changed surface.
    shape->CalcNormals();
    shape->SetDisplayMode(CQNLObject::kFlatWireframe);
    Answer(
        [](CQNLDialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 356);
            float value = 0;
            d.GetDlgItemFloat(1359, value);
            EXPECT_FLOAT_EQ(value, 3.0f);
            d.GetDlgItemFloat(1357, value);
            EXPECT_FLOAT_EQ(value, 0.3f);
            EXPECT_EQ(d.GetDlgItemText(1362), "5");
            EXPECT_EQ(d.IsDlgButtonChecked(1015), 0);
        },
        [](CQNLDialog& d) { d.UserSetText(1362, "1"); });
    RunOn(33429, {shape});
    const std::vector<CQNLObject*> smoothed = Group("Smoothed");
    ASSERT_EQ(smoothed.size(), 1u);
    auto* mesh = dynamic_cast<CObjTriMesh*>(smoothed[0]);
    ASSERT_NE(mesh, nullptr);
    // The point starts at 1.0 and may move by the 0.3 shown in the dialog, which leaves 0.7.
    EXPECT_NEAR(mesh->m_Points[60].z, 0.7f, 1e-5f) << "one iteration, a move of the limit";
    EXPECT_EQ(mesh->GetDisplayMode(), CQNLObject::kFlatWireframe);
    EXPECT_TRUE(Group("Input").empty()) << "the shape went into the undo step";
    EXPECT_EQ(UndoText(), "Undo Smooth Shapes\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_EQ(Group("Input").size(), 1u);
    EXPECT_TRUE(Group("Smoothed").empty());

    // With a reference the command needs exactly one object in each stage: two references do
    // nothing, not even the dialog.
    CObjTriMesh* a = Add(new CObjTriMesh, "A");
    MakeSheet(*a, 12, 12, 1.0f, 0.1f, -6.0f, -6.0f);
    CObjTriMesh* b = Add(new CObjTriMesh, "B");
    MakeSheet(*b, 12, 12, 1.0f, 0.2f, -6.0f, -6.0f);
    // No answer is queued for this run, as no dialog may open.
    Run(33398, {shape});
    Choose("Select Offset Coping", {a, b});
    EXPECT_TRUE(Group("Smoothed").empty());
    Answer(nullptr, nullptr);
    Run(33398, {shape});
    Choose("Select Offset Coping", {a});
    ASSERT_EQ(Group("Smoothed").size(), 1u);
    // Five iterations end where one did. If the limit counted for each iteration anew, the point
    // could travel up to 1.5.
    EXPECT_NEAR(dynamic_cast<CObjTriMesh*>(Group("Smoothed")[0])->m_Points[60].z, 0.7f, 1e-5f)
        << "five iterations, each at most the limit from the start, above the reference";

    // An offset coping the shape lies on holds every point: the smoothed shape would be the
    // shape again, which is told; no object and no undo step is added.
    Doc().OnUndo();
    CObjTriMesh* on = Add(new CObjTriMesh(*shape), "On Shape");
    // Count and undo text are taken after the coping is added, so they describe the document just
    // before the run.
    const size_t objects = Objects().size();
    const std::string undo = UndoText();
    Answer(nullptr, nullptr);
    Run(33398, {shape});
    Choose("Select Offset Coping", {on});
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    // The last message is compared because the list has not been cleared since the earlier runs.
    EXPECT_EQ(HeadlessUI().m_Messages.back(),
              "Nothing to smooth in Shape: outside the offset coping On Shape smoothing leaves every point where it is");
    EXPECT_EQ(Objects().size(), objects);
    EXPECT_EQ(UndoText(), undo);
}
