// The advancing-front meshing commands run through the dispatcher: their dialogs, results,
// messages and undo steps; "Patch Mesh" on a patch cut out of a real scan.

#include <gtest/gtest.h>

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/meshing/AdvancingFront.h"
#include "tests/support/CutPatch.h"
#include "tests/support/ScriptedEsc.h"
#include "tools/editing/CMeshOrgDlg.h"
#include "tools/filters/CMeshMetaDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

using namespace front_fixtures;

namespace {

// Runs the advancing-front commands by id on small synthetic clouds and on a scan with a patch cut
// out, then checks meshes, messages, object counts and undo text. A test adds its clouds, queues
// the dialog's checks and input with Answer, and only then calls RunOn, which consumes them. Patch
// Mesh needs a second input, so ChooseIfAsked follows RunOn there. The failing cases use a cloud
// of four far-apart points, and their expected messages contain lengths derived from its spacing
// of 10.
class MeshingFrontCommands : public MeshCommandFixture {
protected:
    CObjPtCloud* AddCloud(const CObjPtCloud& cloud, std::string name)
    {
        // The document gets its own copy, so the argument may be a local of the caller. The tests
        // keep using the returned pointer but never delete it.
        auto* o = new CObjPtCloud(cloud);
        o->SetName(std::move(name));
        o->SetDisplayMode(CQNLObject::kPoints);
        Doc().AddObject(nullptr, o, 0);
        return o;
    }
    CObjPtCloud* AddGridCloud(std::string name)
    {
        CObjPtCloud grid;
        // Ten points a side at 0.25 span 9 * 0.25 = 2.25, the side length used for the area check
        // of Interpolate Cloud.
        AddGrid(grid, 10, 10, 0.25f);
        return AddCloud(grid, std::move(name));
    }
    CObjPtCloud* AddScatteredCloud(std::string name)
    {
        CObjPtCloud scattered;
        // Four points can give at most two triangles in the plane, below the three a part needs,
        // so meshing this cloud fails at any search radius.
        MakeCloud(scattered, {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0), Pt(10, 10, 0)});
        return AddCloud(scattered, std::move(name));
    }
    // The next modal dialog: its caption, control texts and check boxes checked, "Keep old
    // data" set, the edits typed, OK.
    static void Answer(const std::string& caption, std::vector<std::pair<int, std::string>> texts, int keep,
                       std::vector<std::pair<int, int>> checks = {}, std::vector<std::pair<int, std::string>> typed = {})
    {
        // Everything is captured by copy, because the script runs inside a later RunOn, after
        // Answer has returned and its arguments are gone.
        HeadlessDialogs().m_ModalScript.push_back([=](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), caption);
            for (const auto& [id, text] : texts)
                EXPECT_EQ(d.GetDlgItemText(id), text) << id;
            for (const auto& [id, state] : checks)
                EXPECT_EQ(d.IsDlgButtonChecked(id), state) << id;
            // Typing comes after the text checks, so those see the dialog's start values.
            for (const auto& [id, text] : typed)
                d.UserSetText(id, text);
            // A click toggles the box, so it is clicked only when its state differs from the one
            // wanted.
            if (d.IsDlgButtonChecked(1087) != keep)
                d.UserClick(1087);
            d.UserClick(IDOK);
        });
    }
    // Stage 2 of a staged command: the selection dialog, when it opens, gets the objects.
    static void ChooseIfAsked(const std::vector<CQNLObject*>& objects)
    {
        // Without an open dialog nothing is done, so a command that took the only cloud by itself
        // passes as well.
        if (CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog()) {
            EXPECT_EQ(dlg->GetPrompt(), "Select Cloud");
            dlg->ChooseObjects(objects);
            dlg->OnOK();
        }
    }
};

} // namespace

TEST_F(MeshingFrontCommands, MeshCloudMeshesEachCloudAndNumbersTheOneThatFails)
{
    CObjPtCloud* good = AddGridCloud("Good");
    CObjPtCloud* bad = AddScatteredCloud("Bad");
    Answer("Mesh Cloud",
           {{CMeshOrgDlg::IDC_SEARCH_RADIUS, "4.000"},
            {CMeshOrgDlg::IDC_MAX_ANGLE, "120.000"},
            {CMeshOrgDlg::IDC_RELATIVE_RADIUS, "-1.000"}},
           1, {{CMeshOrgDlg::IDC_LIMITED_RADIUS, 0}, {CMeshOrgDlg::IDC_POSTPROCESSING, 0}});
    RunOn(33196, {good, bad});
    // The number is the position in the selection counted from 0, so Bad as the second cloud is 1.
    // The radius is the factor 4.000 times the spacing of 10, which gives 40 mm.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error meshing cloud 1: within the search radius of 40 mm and the angle of 120 degrees no part grew to 3 triangles (1 smaller ones left out)"});
    const std::vector<CObjTriMesh*> meshed = InGroup("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_EQ(meshed[0]->GetName(), "Good");
    EXPECT_EQ(meshed[0]->GetDisplayMode(), CQNLObject::kGouraud);
    // The full grid has 9 * 9 cells of two triangles, 162 in all, so at most 11 may be missing.
    EXPECT_GT(meshed[0]->GetNumTriangles(), 150);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3);
    EXPECT_EQ(UndoText(), "Undo Mesh Clouds\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

TEST_F(MeshingFrontCommands, WithoutKeepingTheCloudGoesIntoTheUndoStepAndAFailureAddsNoStep)
{
    CObjPtCloud* bad = AddScatteredCloud("Bad");
    const std::string before = UndoText();
    Answer("Mesh Cloud", {}, 0);
    RunOn(33196, {bad});
    // With a single cloud selected the message carries no number.
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"Error meshing cloud: within the search radius of 40 mm and the angle of 120 "
                                       "degrees no part grew to 3 triangles (1 smaller ones left out)"});
    EXPECT_EQ(UndoText(), before) << "a command without result leaves the earlier undo step";
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);

    CObjPtCloud* good = AddGridCloud("Good");
    Answer("Mesh Cloud", {}, 0);
    RunOn(33233, {good});
    EXPECT_EQ(InGroup("Meshed").size(), 1u);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2) << "the cloud left the document";
    Doc().OnUndo();
    EXPECT_TRUE(InGroup("Meshed").empty());
    // The count is 2 before and after the undo: first Bad and the mesh, then Bad and Good. The
    // group check above is what tells the two states apart.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
}

TEST_F(MeshingFrontCommands, InterpolateCloudMeshesWithAnAbsoluteRadius)
{
    CObjPtCloud* good = AddGridCloud("Good");
    Answer("Interpolate Cloud",
           {{CSingleParamInputDlg::IDC_LABEL, "Search Radius:"},
            {CSingleParamInputDlg::IDC_VALUE, "0.600"},
            {CSingleParamInputDlg::IDC_UNIT, "mm              "}},
           1);
    RunOn(33204, {good});
    const std::vector<CObjTriMesh*> meshed = InGroup("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_EQ(meshed[0]->GetDisplayMode(), CQNLObject::kGouraud);
    EXPECT_EQ(CountEdges(*meshed[0]).nonManifold, 0);
    // The full area is 5.0625 and a cell covers 0.0625, so the tolerance of 0.4 allows for about
    // six missing cells.
    EXPECT_NEAR(Area(*meshed[0]), 2.25 * 2.25, 0.4);
    EXPECT_EQ(UndoText(), "Undo Mesh Clouds\tCtrl+Z");
}

TEST_F(MeshingFrontCommands, MeshCloudMetaRunsThePipelinePerCloud)
{
    CObjPtCloud sphere;
    MakeSphere(sphere, 1500, 10.0f);
    CObjPtCloud* cloud = AddCloud(sphere, "Sphere");
    CObjPtCloud* bad = AddScatteredCloud("Bad");
    Answer("Mesh Cloud",
           {{CMeshMetaDlg::IDC_SAMPLE_RADIUS, "1.000"},
            {CMeshMetaDlg::IDC_SMOOTHING, "1"},
            {CMeshMetaDlg::IDC_SPLIT_LIMIT, "1000"},
            {CMeshMetaDlg::IDC_TOLERANCE, "0.005"},
            {CMeshMetaDlg::IDC_MAX_HOLESIZE, "7.000"}},
           1, {}, {{CMeshMetaDlg::IDC_TOLERANCE, "-1"}});
    RunOn(33276, {cloud, bad});
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"Error meshing cloud: sampling at 10 mm and smoothing left 0 points, too few to mesh"});
    const std::vector<CObjTriMesh*> meshed = InGroup("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_EQ(meshed[0]->GetName(), "Sphere");
    EXPECT_EQ(meshed[0]->GetDisplayMode(), CQNLObject::kGouraud);
    // No open edges means a closed surface, as expected for points spread over a whole sphere.
    EXPECT_EQ(CountEdges(*meshed[0]).open, 0);
}

TEST_F(MeshingFrontCommands, PatchMeshClosesACutOutPatchAndEscLeavesTheDocument)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "the shared scans are not available";
    // A round patch of 2 mm cut out; its vertices are the samples.
    auto* scan = new CObjTriMesh;
    CObjPtCloud patch;
    ASSERT_TRUE(CutRoundPatch(*scan, patch, 2.0f, 2.0f, 0.0f));
    // Counted before the run, this covers both the scan's own border and the edge of the cut, and
    // is the upper limit for the final check.
    const int holeEdges = CountEdges(*scan).open;
    scan->SetName("Lower");
    scan->SetDisplayMode(CQNLObject::kFlat);
    Doc().AddObject(nullptr, scan, 0);
    CObjPtCloud* cloud = AddCloud(patch, "Patch");
    const std::string before = UndoText();
    {
        // The block ends the scripted Esc before the second run, which has to complete. Inside it
        // the status text is read from the UI object that belongs to esc.
        CScriptedEsc esc(2);
        Answer("Patch Mesh", {{CMeshOrgDlg::IDC_SEARCH_RADIUS, "2.000"}, {CMeshOrgDlg::IDC_MAX_ANGLE, "120.000"}}, 1);
        RunOn(33261, {scan});
        ChooseIfAsked({cloud});
        EXPECT_TRUE(InGroup("Meshed").empty());
        EXPECT_EQ(UndoText(), before);
        EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
        EXPECT_EQ(esc.m_UI.m_StatusText[0], "Ready");
    }
    Answer("Patch Mesh", {}, 1);
    RunOn(33261, {scan});
    ChooseIfAsked({cloud});
    const std::vector<CObjTriMesh*> meshed = InGroup("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_EQ(meshed[0]->GetDisplayMode(), CQNLObject::kFlat);
    EXPECT_EQ(UndoText(), "Undo Patch Mesh\tCtrl+Z");
    const EdgeCensus census = CountEdges(*meshed[0]);
    EXPECT_EQ(census.nonManifold, 0);
    // The result holds the scan and the patch in one mesh, and the patch must add more than one
    // triangle per sample.
    EXPECT_GT(meshed[0]->GetNumTriangles(), scan->GetNumTriangles() + patch.GetNumPoints());
    // The cut's border is grown over: what stays open is the scan's own border and a seam.
    EXPECT_LT(census.open, holeEdges);
}
