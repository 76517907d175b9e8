// The Velt and Plenk cloud commands through the dispatcher: their dialogs and start values,
// groups, log lines and failures; and the Plenk options dialog through command 33214.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/program/CPlenk_OptionsDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/scanmodules/SphereCloud.h"
#include "tests/support/KittenCloud.h"
#include "scanmodules/velt/CVeltMeshing.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

namespace {

// Adds to the mesh command fixture the building of clouds in the document, the scripting of
// dialogs and short access to messages and log.
class VeltCommands : public MeshCommandFixture {
protected:
    // Takes a cloud made with new and hands it to the document; the tests never delete it. The
    // same pointer is returned so that a test can select the cloud or look at it later.
    CObjPtCloud* AddCloud(const std::string& name, CObjPtCloud* cloud)
    {
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    // An n x n plane of points at the spacing, normal +z, the given state.
    CObjPtCloud* AddPlane(const std::string& name, int n, float spacing, int state)
    {
        auto* cloud = new CObjPtCloud;
        // Points are stored row by row, so the point in column i of row j has index j * n + i. The
        // quadric test finds its middle point that way.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                CQNLPt p;
                p.x = spacing * static_cast<float>(i), p.y = spacing * static_cast<float>(j);
                p.nz = 1.0f;
                p.state = state;
                cloud->AddPoint(p);
            }
        cloud->m_bHasNormals = true;
        return AddCloud(name, cloud);
    }
    // Queues the answer to a modal dialog. It must be called before the command that opens the
    // dialog, since the command runs the dialog to its end before it returns.
    static void Next(std::function<void(CQNLDialog&)> answer)
    {
        HeadlessDialogs().m_ModalScript.push_back(std::move(answer));
    }
    std::vector<std::string>& Messages() { return HeadlessUI().m_Messages; }
    bool Logged(const std::string& text) const { return m_pLog->Has(text); }
};

} // namespace

TEST_F(VeltCommands, PlenkOptionsStartAtZeroAndDefaultsThenOkStoreTheUsualBlock)
{
    Next([](CQNLDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 377);
        for (int id : {1282, 1286, 1285, 1329, 1283, 1284, 1287, 1288, 1350, 1290})
            EXPECT_EQ(d.GetDlgItemText(id), "0") << id;
        EXPECT_EQ(d.IsDlgButtonChecked(1397), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(1398), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(1396), 0);
        EXPECT_EQ(d.IsDlgButtonChecked(1400), 0);
        EXPECT_FALSE(d.IsDlgItemEnabled(1285));
        EXPECT_FALSE(d.IsDlgItemEnabled(1287));
        EXPECT_TRUE(d.IsDlgItemEnabled(1329));
        // Button 3 fills in the defaults. It also swaps which of the edits 1285 and 1329 is
        // enabled, so the enabled state has to follow the values and not just the user's clicks on
        // the check boxes.
        d.UserClick(3);
        EXPECT_TRUE(d.IsDlgItemEnabled(1285));
        EXPECT_FALSE(d.IsDlgItemEnabled(1329));
        d.UserClick(IDOK);
    });
    ASSERT_TRUE(App().OnCommand(33214));
    // The reference looks at the application's own block, so the checks below read what OK stored
    // and not a copy held by the dialog.
    const PlenkOptions& o = App().m_PlenkOptions;
    EXPECT_FLOAT_EQ(o.ConfidenceFilter, 0.3f);
    EXPECT_FLOAT_EQ(o.CylBottom, 14.0f);
    EXPECT_FLOAT_EQ(o.CylRad, -1.0f);
    EXPECT_FLOAT_EQ(o.CylTop, 35.0f);
    EXPECT_FLOAT_EQ(o.MergeRadius, 0.05f);
    EXPECT_EQ(o.Smoothing, 2);
    EXPECT_EQ(o.SplitLimit, 1000);
    EXPECT_EQ(o.SkipValue, 1);
    EXPECT_FLOAT_EQ(o.MaxHoleSize, 5.0f);
    EXPECT_EQ(o.UseCylBottom, 1);
    EXPECT_EQ(o.UseCylTop, 1);
    EXPECT_EQ(o.UseQuadrics, 0);

    // Keep Largest stores -1 whatever the disabled edit says; a border filter out of range is
    // refused; Defaults then Cancel keeps the block.
    Next([](CQNLDialog& d) {
        d.UserClick(1400);
        EXPECT_FALSE(d.IsDlgItemEnabled(1288));
        d.UserSetText(1282, "10001");
        d.UserClick(IDOK);
        // The refused OK leaves the dialog open, which lets the same answer correct the value and
        // press OK again.
        EXPECT_TRUE(d.IsWindow()) << "the range refuses OK";
        d.UserSetText(1282, "4");
        d.UserClick(IDOK);
    });
    ASSERT_TRUE(App().OnCommand(33214));
    EXPECT_EQ(App().m_PlenkOptions.SplitLimit, -1);
    EXPECT_EQ(App().m_PlenkOptions.Borderfilter, 4);
    Next([](CQNLDialog& d) {
        // The dialog now opens with the stored -1 and not with zeros, so it reads the block each
        // time it starts.
        EXPECT_EQ(d.GetDlgItemText(1288), "-1");
        d.UserClick(3);
        // The defaults would have put 1000 into the split limit, as in the first round. Cancel has
        // to drop that, so -1 and 4 are still there afterwards.
        d.UserClick(IDCANCEL);
    });
    ASSERT_TRUE(App().OnCommand(33214));
    EXPECT_EQ(App().m_PlenkOptions.SplitLimit, -1);
    EXPECT_EQ(App().m_PlenkOptions.Borderfilter, 4);
}

TEST_F(VeltCommands, MeshCloudMeshesTheKittenAndNamesTheFailingCloud)
{
    QNL_REQUIRE_SHARED_DATA();
    auto* kitten = new CObjPtCloud;
    ASSERT_TRUE(LoadKittenCloud(*kitten));
    for (CQNLPt& p : kitten->m_Points)
        p.state = 100;
    AddCloud("Kitten", kitten);
    // A cloud of a single point cannot give a triangle, so it makes the command fail for one
    // object of the selection while the other succeeds.
    auto* one = AddPlane("One", 1, 1.0f, 100);
    // One answer serves both clouds: the dialog is asked once for the command and not once per
    // object.
    Next([](CQNLDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 355);
        EXPECT_EQ(d.GetDlgItemText(1081), "2.500");
        EXPECT_EQ(d.GetDlgItemText(1080), "1.200");
        d.UserClick(IDOK);
    });
    RunOn(33168, {kitten, one});
    // The whole list is compared, so this also proves that the kitten caused no message and that
    // its success did not hide the failure.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error meshing Object One: the cloud has 1 points, a surface needs 3"});
    const auto meshed = Group<CObjTriMesh>("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_EQ(meshed[0]->GetDisplayMode(), 12);
    EXPECT_GT(meshed[0]->GetNumTriangles(), 10000);
    EXPECT_TRUE(Logged("Number of triangles in resulting triang cloud:"));
    EXPECT_TRUE(Logged("Clear single vertex connections: step 0:"));
    // One mesh in the group plus the one-point cloud left outside make 2. If the kitten were still
    // there as a cloud, the sum would be 3.
    EXPECT_EQ(Group("Meshed").size() + Group<CObjPtCloud>("").size(), 2u) << "the cloud was replaced";
}

TEST_F(VeltCommands, QuadricFiltersShowTheDistanceAndRemoveOutliersKeepsTheSourceStates)
{
    auto* plane = AddPlane("Plane", 21, 0.1f, 1);
    // Index 230 is the middle of the 21 x 21 points. Lifting only this one makes it stand out from
    // an otherwise exact plane.
    plane->m_Points[10 * 21 + 10].z = 0.057f;
    Next([](CQNLDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 363);
        EXPECT_EQ(d.GetDlgItemText(1182), "6.000");
        EXPECT_EQ(d.GetDlgItemText(1183), "3.000");
        d.UserClick(IDOK);
    });
    RunOn(33177, {plane});
    const auto shown = Group<CObjPtCloud>("Quadric filtered");
    ASSERT_EQ(shown.size(), 1u);
    // The point was made with state 1, so the 5 can only come from the filter, which writes its
    // distance into the state.
    EXPECT_EQ(shown[0]->m_Points[10 * 21 + 10].state, 5);
    EXPECT_TRUE(Logged("Quadric filtered cloud contains 441 points"));

    // Two islands of 16 and 4 points, each state its index: the source keeps them after Undo.
    auto* islands = AddPlane("Islands", 4, 1.0f, 0);
    for (int i = 0; i < 4; ++i) {
        // The point is copied and not referenced, because AddPoint grows the same vector and could
        // move its elements.
        CQNLPt p = islands->m_Points[static_cast<size_t>(i)];
        p.x += 50.0f;
        islands->AddPoint(p);
    }
    // Distinct values from 0 to 19 reveal a command that uses the state as scratch space, for
    // example to number the parts, and does not put it back.
    for (size_t i = 0; i < islands->m_Points.size(); ++i)
        islands->m_Points[i].state = static_cast<int>(i);
    RunOn(33179, {islands});
    const auto kept = Group<CObjPtCloud>("Outliers removed");
    ASSERT_EQ(kept.size(), 1u);
    // Of the parts with 16 and 4 points only the larger one is kept.
    EXPECT_EQ(kept[0]->GetNumPoints(), 16);
    EXPECT_TRUE(Logged("Result: 2 parts"));
    // The source pointer is used again after this, which works because the undo step keeps the
    // replaced object and puts that very object back.
    Doc().OnUndo();
    for (size_t i = 0; i < islands->m_Points.size(); ++i)
        EXPECT_EQ(islands->m_Points[i].state, static_cast<int>(i));
}

TEST_F(VeltCommands, MergeScansDividesTheRadiusAndRefusesAWeightlessResult)
{
    auto* a = AddPlane("A", 6, 1.0f, 100);
    auto* b = AddPlane("B", 6, 1.0f, 100);
    Next([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Merge Scans");
        d.UserSetText(CSingleParamInputDlg::IDC_VALUE, "0.24");
        d.UserClick(IDOK);
    });
    RunOn(33150, {a, b});
    // The entered 0.24 is divided by 1.1 before the merge: 0.24 / 1.1 = 0.218182.
    EXPECT_TRUE(Logged("Merge radius: 0.218182"));
    const auto merged = Group<CObjPtCloud>("Merged");
    ASSERT_EQ(merged.size(), 1u);
    // The two planes coincide and their spacing of 1 exceeds the radius, so the 72 points fall
    // together in pairs to 36.
    EXPECT_EQ(merged[0]->GetNumPoints(), 36);
    EXPECT_EQ(merged[0]->GetName(), "A");
    EXPECT_EQ(Objects().size(), 1u) << "the scans went into the undo step";

    // State 0 means weight 0, so the merge has no weight to average by and must fail as a command
    // too.
    auto* zero = AddPlane("Zero", 4, 1.0f, 0);
    Next([](CQNLDialog& d) { d.UserClick(IDOK); });
    RunOn(33150, {zero});
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error merging objects"});
    // The one object in the group is still the result of the first merge; the failed one added
    // nothing.
    EXPECT_EQ(Group<CObjPtCloud>("Merged").size(), 1u);
    EXPECT_EQ(zero->GetNumPoints(), 16) << "the source stays";
}

TEST_F(VeltCommands, PlenkToolsTakeTheirStartValuesFromTheOptions)
{
    // Both values differ from the defaults of 2 and 0.05, so a dialog that showed built-in numbers
    // would be noticed. They must be set before the commands run.
    App().m_PlenkOptions.Smoothing = 5;
    App().m_PlenkOptions.MergeRadius = 0.11f;
    auto* a = AddPlane("A", 6, 1.0f, 1);
    auto* b = AddPlane("B", 6, 1.0f, 1);
    Next([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE), "0.110");
        d.UserClick(IDOK);
    });
    RunOn(33235, {a, b});
    EXPECT_TRUE(Logged("DoMergeScansEx: len = 0.300000"));
    const auto merged = Group<CObjPtCloud>("Merged");
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0]->GetNumPoints(), 36);

    Next([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE), "1.000");
        d.UserClick(IDOK);
    });
    // Each command works on the result of the one before: merged, then sampled, then smoothed.
    RunOn(33237, {merged[0]});
    ASSERT_EQ(Group<CObjPtCloud>("Sampled").size(), 1u);
    Next([](CQNLDialog& d) {
        // The cast to a reference throws if another dialog opens, so a wrong dialog cannot pass
        // unnoticed.
        const auto& s = dynamic_cast<CVeltSmoothingDlg&>(d);
        // With Smoothing at 5 the start radius is 0.3 * 5 + 2.4 = 3.9 and the limit 0.02 * 5 +
        // 0.01 = 0.11. The limit equals the merge radius set above only by its number; it follows
        // from Smoothing.
        EXPECT_FLOAT_EQ(s.m_fSearchRadius, 0.3f * 5 + 2.4f);
        EXPECT_EQ(s.m_nIterations, 5);
        EXPECT_FLOAT_EQ(s.m_fLimit, 0.02f * 5 + 0.01f);
        d.UserClick(IDOK);
    });
    // A bump in the plane, for the smoothing to move (a flat plane it leaves as it is).
    CObjPtCloud* sampled = Group<CObjPtCloud>("Sampled")[0];
    sampled->m_Points[sampled->m_Points.size() / 2].z += 0.05f;
    RunOn(33238, {sampled});
    EXPECT_EQ(Group<CObjPtCloud>("Smoothed").size(), 1u);
    EXPECT_TRUE(Logged("Smoothing limited to 0.110000 in maximum 5 iterations"));
}

TEST_F(VeltCommands, FilterCommandsNameTheirStepsGroupsAndLines)
{
    // One row per command: its id, whether it opens a dialog, the name of its undo step, the group
    // of its result, and the starts of its result and timer lines in the log.
    const struct {
        int id;
        bool dialog;
        const char* step;
        const char* group;
        const char* line;
        const char* timer;
    } cases[] = {
        {33175, false, "Filter Artefacts", "Filtered", "Filtered cloud contains", "Filtering Artefacts: "},
        {33176, false, "Smooth normals", "Smoothed Normals", "Filtered cloud contains", "Smoothing normals: "},
        {33177, true, "Quadric Filter", "Quadric filtered", "Quadric filtered cloud contains", "Quadric filtering: "},
        {33178, true, "Quadric Filter", "Quadric filtered", "Quadric filtered cloud contains", "Quadric filtering: "},
        {33179, false, "Remove Outliers", "Outliers removed", "Filtered cloud contains", "Removing outliers: "},
        {33180, false, "Smooth Borderpoints", "Border smoothed", "Filtered cloud contains", "Smoothing borderpoints: "},
    };
    for (const auto& c : cases) {
        auto* plane = AddPlane("Plane", 12, 0.1f, 1);
        // Set on the source so that the check below can tell whether the result takes over the
        // display mode.
        plane->SetDisplayMode(CQNLObject::kPoints);
        if (c.id == 33179) {
            // An outlier to remove: a plane that is one part has none (below).
            CQNLPt far = plane->m_Points.front();
            far.z += 50.0f;
            plane->AddPoint(far);
            // AddPlane computed the box before the far point was added, so it has to be computed
            // again to include it.
            plane->CalcBoundingBox();
        }
        if (c.dialog)
            Next([](CQNLDialog& d) {
                // A click toggles the box, so it is clicked only when it is set; either way the
                // dialog is left with 1087 off.
                if (d.IsDlgButtonChecked(1087))
                    d.UserClick(1087);
                d.UserClick(IDOK);
            });
        RunOn(c.id, {plane});
        const auto results = Group<CObjPtCloud>(c.group);
        ASSERT_EQ(results.size(), 1u) << c.id;
        EXPECT_EQ(results[0]->GetDisplayMode(), CQNLObject::kPoints) << c.id;
        std::string undo;
        Doc().OnUpdateUndo(undo);
        // For the first row the expected text is "Undo Filter Artefacts", a tab and "Ctrl+Z".
        EXPECT_EQ(undo, std::string("Undo ") + c.step + "\tCtrl+Z") << c.id;
        EXPECT_TRUE(Logged(c.line)) << c.id;
        EXPECT_TRUE(Logged(c.timer)) << c.id;
        EXPECT_EQ(Objects().size(), 1u) << c.id << ": the result replaced the cloud";
        // Clears the result before the next row. Otherwise the two quadric commands, which share a
        // group, would leave two clouds in it and the counts of 1 would fail.
        Doc().DeleteAllObjects();
    }
    EXPECT_TRUE(Messages().empty());

    // Outlier removal on a cloud that is one part removes nothing: the cloud stays, no step.
    Doc().m_Undo.Clear();
    auto* plane = AddPlane("Plane", 12, 0.1f, 1);
    RunOn(33179, {plane});
    // The pointers are compared, so an equal copy put in place of the cloud would not pass.
    EXPECT_EQ(Objects(), std::vector<CQNLObject*>{plane});
    std::string step;
    // -1 means that there is no step to name. The undo list was cleared above, so a step left by
    // the loop cannot be mistaken for one of this command.
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << step;
    EXPECT_EQ(Messages(), std::vector<std::string>{"Remove Outliers: nothing to change in Plane"});
}

TEST_F(VeltCommands, FindHolesAddsEachMeshsBordersAsRedPolylinesNumberedPerMesh)
{
    // Velt meshes of sphere points: one with a cap hole and an open base, one dome.
    auto addMesh = [this](const std::string& name, float top, float bottom) {
        CObjPtCloud cloud;
        // The sphere has radius 5. Limits of 4.3 and -3 cut it at both ends, while a top of 6 lies
        // beyond the sphere, so the dome is open only at its base.
        fixtures::MakeSphereCloud(cloud, 5.0f, 6000, [&](const CQNLPt& p) { return p.z < top && p.z > bottom; });
        const float avg = cloud.GetAvgPointDistance();
        auto* mesh = new CObjTriMesh;
        // The factors 2.5 and 1.2 are also the start values of the meshing dialog. The check is an
        // EXPECT because the lambda returns a pointer, and ASSERT may only be used where nothing
        // is returned.
        EXPECT_EQ(CVeltMeshing().Triangulate(&cloud, mesh, 2.5f * avg, 1.2f * avg, 0.0f, nullptr, false), 0);
        mesh->SetName(name);
        mesh->CalcBoundingBox();
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    };
    CObjTriMesh* capped = addMesh("Capped", 4.3f, -3.0f);
    CObjTriMesh* dome = addMesh("Dome", 6.0f, -1.0f);
    RunOn(33152, {capped, dome});
    // The group number counts the borders within a mesh, so "Boundary 0" collects the first border
    // of both meshes and "Boundary 1" only the second one of the capped mesh.
    const auto first = Group<CObjPtCloud>("Boundary 0"), second = Group<CObjPtCloud>("Boundary 1");
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->GetName(), "Capped");
    // Adds two truth values: exactly one of the polylines belongs to the dome, in whichever order
    // the group lists them.
    EXPECT_EQ((first[0]->GetName() == "Dome") + (first[1]->GetName() == "Dome"), 1);
    for (CObjPtCloud* polyline : {first[0], first[1], second[0]}) {
        // Red is the lowest byte of the colour value, so 255 is pure red.
        EXPECT_EQ(polyline->GetColor(), 255);
        EXPECT_EQ(polyline->GetDisplayMode(), 5);
        EXPECT_EQ(polyline->GetColorIndex(), polyline->GetId());
        EXPECT_GT(polyline->GetNumPoints(), 10);
    }
    // The meshes stay; the larger hole of the capped mesh is its base.
    EXPECT_EQ(Group<CObjTriMesh>("").size() + Group<CObjTriMesh>("Scan").size(), 2u);
    // At z = 4.3 the hole has a radius of sqrt(25 - 18.49), about 2.6, and at z = -3 the base has
    // one of 4. The smaller border therefore has to be number 0 and the base number 1.
    for (CObjPtCloud* p : first)
        if (p->GetName() == "Capped")
            EXPECT_GT(p->m_Points[0].z, 3.5f);
    EXPECT_LT(second[0]->m_Points[0].z, -2.0f);
}

// Clip Mesh keeps the part above the table plane z = CylBottom: a box through the plane is cut;
// a sheet wholly above it has nothing to clip and one wholly below has nothing left, which the
// command says, leaving the mesh and the undo step as they were.
TEST_F(VeltCommands, ClipMeshCutsAtTheTableAndSaysWhenThereIsNothingToClip)
{
    const float bottom = QnlVeltOptions().CylBottom;
    auto* box = new CObjTriMesh;
    // The box reaches from 1 below the table plane to 1 above it, whatever height the options
    // hold.
    MakeBox(*box, 0, 0, bottom - 1, 2, 2, bottom + 1);
    box->SetName("Box");
    Doc().AddObject(nullptr, box, 0);
    RunOn(33169, {box});
    const std::vector<CObjTriMesh*> clipped = InGroup("Clipped");
    ASSERT_EQ(clipped.size(), 1u);
    // The box is computed afresh so that the heights below come from the clipped points and not
    // from stored values.
    clipped[0]->CalcBoundingBox();
    float x0, x1, y0, y1, z0, z1;
    clipped[0]->GetBoundingBox(x0, x1, y0, y1, z0, z1);
    EXPECT_NEAR(z0, bottom, 1e-4f) << "the part below the table is gone";
    EXPECT_NEAR(z1, bottom + 1, 1e-4f);
    EXPECT_EQ(UndoText(), "Undo Clip Mesh\tCtrl+Z");

    // Runs the sheet first 5 above the table and then 5 below it; neither touches the plane, so
    // the two ways of having nothing to cut are told apart.
    for (const float z : {bottom + 5, bottom - 5}) {
        SCOPED_TRACE(z);
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        // Empties the message list as well, since the check below expects exactly one message per
        // round.
        HeadlessUI().Reset();
        auto* sheet = new CObjTriMesh;
        MakeSheet(*sheet, 4, 4, 1.0f, z);
        sheet->SetName("Sheet");
        Doc().AddObject(nullptr, sheet, 0);
        RunOn(33169, {sheet});
        EXPECT_EQ(Objects(), std::vector<CQNLObject*>{sheet});
        // The sheet has 4 x 4 squares of two triangles each, 32 in all, so the count shows that
        // the mesh was left whole.
        EXPECT_EQ(sheet->GetNumTriangles(), 32);
        std::string step;
        EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << "no undo step: " << step;
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(HeadlessUI().m_Messages[0],
                  z > bottom ? StrFormat("Nothing to clip in Sheet: it lies wholly above the table plane z = %.3f mm",
                                         static_cast<double>(bottom))
                             : StrFormat("Error clipping Object Sheet:\nno part of it lies above the table plane z = %.3f mm",
                                         static_cast<double>(bottom)));
    }
}
