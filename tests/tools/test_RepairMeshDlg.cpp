// The mesh repair tool opened through its dispatcher row: the start texts from the average
// edge length, the counts of a mesh without defects, toggles, rings, Apply with a kind left
// out, and OK (with and without "Keep old data") against ESC; a selection without a mesh
// opens nothing.
#include "tests/app/ViewTestSupport.h"

#include <cmath>

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/meshing/CRepairMeshDlg.h"

namespace {

using Dlg = CRepairMeshDlg;

// Opens the repair dialog on one selected mesh and follows its working copy until OK or ESC
// decides what reaches the document. The source is hidden while the dialog draws the copy, and
// Apply repairs that copy alone. OK puts a mesh of group "Repaired" into the document and either
// moves the source into the undo step or keeps it; ESC shows the source again and adds nothing.
// Meshes made in code give exact texts and zero counts, and a scan supplies real defects.
class RepairMeshTool : public ViewFixture {
protected:
    // Null when the command has not made a repair dialog the active element, which the last test
    // uses as its check for a cloud. An earlier dialog must be closed first, or it could be
    // mistaken for the new one.
    Dlg* Open(CQNLObject* object)
    {
        Doc().m_Selection1 = {object};
        Doc().m_nPendingCommand = 33532;
        Doc().ExecutePendingCommand();
        return dynamic_cast<Dlg*>(View().GetActiveElement());
    }
    // A regular tetrahedron of edge 0.5, outward oriented (all of it a spike and a small part).
    CObjTriMesh* AddTetrahedron()
    {
        auto* mesh = new CObjTriMesh;
        // The corners are four alternate corners of a cube of side 2s, so each edge is a face
        // diagonal of length 2s * sqrt(2). For 0.5 this gives s of about 0.177.
        const float s = 0.5f / (2.0f * std::sqrt(2.0f));
        AddTestPoint(*mesh, s, s, s);
        AddTestPoint(*mesh, s, -s, -s);
        AddTestPoint(*mesh, -s, s, -s);
        AddTestPoint(*mesh, -s, -s, s);
        AddTestTriangle(*mesh, 0, 1, 2);
        AddTestTriangle(*mesh, 0, 3, 1);
        AddTestTriangle(*mesh, 0, 2, 3);
        AddTestTriangle(*mesh, 1, 3, 2);
        mesh->CalcBoundingBox();
        mesh->SetName("Tetra");
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    // The bunny scan (holes, non-manifold edges); null when the shared scans are absent.
    CObjTriMesh* AddBunny()
    {
        if (!SharedDataAvailable())
            return nullptr;
        auto* bunny = new CObjTriMesh;
        // Until AddObject the mesh belongs to this function, so a failed read deletes it. The
        // caller then skips the test just as it does without the shared folder.
        if (CQNLImportData().ReadPLY(SharedDataPath("general/bunny_lowres.ply"), bunny) != 0) {
            delete bunny;
            return nullptr;
        }
        bunny->SetName("Bunny");
        Doc().AddObject(nullptr, bunny, 0);
        return bunny;
    }
    // Kinds are numbered from 1 and the id arrays from 0, so kind 7 is at index 6.
    static std::string Count(const Dlg& tool, int kind) { return tool.GetDlgItemText(Dlg::kCountIds[kind - 1]); }
    // Counts the triangles with a nonzero flag, which on the dialog's working copy are those
    // marked for repair.
    static int Marked(const CObjTriMesh& mesh)
    {
        int n = 0;
        for (const CQNLMeshTri& t : mesh.m_Triangles)
            n += t.flag != 0;
        return n;
    }
};

TEST_F(RepairMeshTool, StartTextsFollowTheEdgeLengthAndASphereCountsZeroOfEachKind)
{
    CObjTriMesh* tetra = AddTetrahedron();
    Dlg* tool = Open(tetra);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 472);
    // All six edges are 0.5 long, so the average edge length is exactly 0.5 and both limits can be
    // compared as text.
    EXPECT_EQ(tool->GetDlgItemText(Dlg::IDC_COMPONENT_LIMIT), "100.0000");
    EXPECT_EQ(tool->GetDlgItemText(Dlg::IDC_HOLE_LIMIT), "20.0000");
    EXPECT_EQ(tool->GetDlgItemText(Dlg::IDC_SPIKE_ANGLE), "65");
    EXPECT_EQ(tool->GetDlgItemText(Dlg::IDC_ENLARGE), "3");
    EXPECT_EQ(tool->IsDlgButtonChecked(Dlg::IDC_KEEP_OLD_DATA), 0);
    EXPECT_EQ(tetra->IsVisible(), 0) << "the overlay draws the copy in its place";
    tool->OnButtonClicked(IDCANCEL);

    // A sphere has no defect of any kind.
    auto* sphere = new CObjTriMesh;
    MakeIcosphere(*sphere, 3, 10.0f);
    sphere->SetName("Sphere");
    Doc().AddObject(nullptr, sphere, 0);
    tool = Open(sphere);
    ASSERT_NE(tool, nullptr);
    for (int kind = 1; kind <= 8; ++kind) {
        EXPECT_EQ(tool->IsDlgButtonChecked(Dlg::kCheckIds[kind - 1]), 1) << kind;
        // "0" means that the kind is checked and nothing was found; an unchecked kind has an empty
        // label instead.
        EXPECT_EQ(Count(*tool, kind), "0") << kind;
    }

    // The advanced settings start collapsed and disabled; "More >>" opens them.
    EXPECT_EQ(tool->GetDlgItemText(Dlg::IDC_MORE), "More >>");
    EXPECT_FALSE(tool->IsDlgItemEnabled(Dlg::IDC_ENLARGE));
    tool->OnButtonClicked(Dlg::IDC_MORE);
    EXPECT_EQ(tool->GetDlgItemText(Dlg::IDC_MORE), "<< Less");
    EXPECT_TRUE(tool->IsDlgItemEnabled(Dlg::IDC_ENLARGE));

    // Unchecking a kind empties its label; after Apply it shows 0.
    tool->CheckDlgButton(Dlg::kCheckIds[6], 0);
    tool->OnButtonClicked(Dlg::kCheckIds[6]);
    EXPECT_EQ(Count(*tool, 7), "");
    tool->OnButtonClicked(Dlg::IDC_APPLY);
    EXPECT_EQ(Count(*tool, 7), "0");

    tool->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(sphere->IsVisible(), 1);
    EXPECT_EQ(Doc().m_Objects.GetFirst(), tetra);
    EXPECT_EQ(tetra->GetNext(), sphere);
    EXPECT_EQ(sphere->GetNext(), nullptr) << "ESC after Apply changes nothing";
    EXPECT_EQ(sphere->GetGroupName(), "");
}

TEST_F(RepairMeshTool, TheBunnyIsMarkedGrownByRingsAndRepairedOnOkUndoably)
{
    CObjTriMesh* bunny = AddBunny();
    if (!bunny)
        GTEST_SKIP() << "shared scan absent: general/bunny_lowres.ply";
    const int triangles = bunny->GetNumTriangles();
    Dlg* tool = Open(bunny);
    ASSERT_NE(tool, nullptr);
    EXPECT_NE(Count(*tool, 3), "0") << "the scan has non-manifold edges";
    // Taken with the starting value of 3 rings, as the upper bound for the smaller ring counts
    // below.
    const int atThree = Marked(*tool->m_pWorkingCopy);

    tool->SetDlgItemText(Dlg::IDC_ENLARGE, "0");
    // The marks are compared after the field is left, not after the text is set, so both calls are
    // needed for each new ring count.
    tool->OnEditFocusLost(Dlg::IDC_ENLARGE);
    const int atZero = Marked(*tool->m_pWorkingCopy);
    EXPECT_GT(atZero, 0);
    EXPECT_LT(atZero, atThree) << "each ring adds the edge neighbours of the region";
    tool->SetDlgItemText(Dlg::IDC_ENLARGE, "1");
    tool->OnEditFocusLost(Dlg::IDC_ENLARGE);
    EXPECT_GT(Marked(*tool->m_pWorkingCopy), atZero);
    // One ring may mark as many triangles as three when the region has no neighbours left to add,
    // so this bound allows equality.
    EXPECT_LE(Marked(*tool->m_pWorkingCopy), atThree);

    tool->OnButtonClicked(Dlg::IDC_APPLY);
    EXPECT_EQ(Count(*tool, 3), "0") << "the repair mends the non-manifold edges";
    tool->OnButtonClicked(IDOK);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    auto* repaired = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.GetFirst());
    ASSERT_NE(repaired, nullptr);
    EXPECT_NE(repaired, bunny);
    // The bunny is no longer in the list but still exists, because the undo below must bring back
    // the same object and not a copy.
    EXPECT_EQ(repaired->GetNext(), nullptr) << "the source went into the undo step";
    EXPECT_EQ(repaired->GetGroupName(), "Repaired");
    EXPECT_EQ(CountEdges(*repaired).nonManifold, 0);
    Doc().OnEditUndo();
    EXPECT_EQ(Doc().m_Objects.GetFirst(), bunny);
    EXPECT_EQ(bunny->GetNext(), nullptr);
    EXPECT_EQ(bunny->IsVisible(), 1);
    // The repair worked on the copy, so the source returns with the triangle count noted before
    // the dialog opened.
    EXPECT_EQ(bunny->GetNumTriangles(), triangles);
}

TEST_F(RepairMeshTool, KeepOldDataKeepsTheSourceAndANonMeshOpensNothing)
{
    CObjTriMesh* tetra = AddTetrahedron();
    Dlg* tool = Open(tetra);
    ASSERT_NE(tool, nullptr);
    // No click handler is called here: the box has to be read when OK is pressed.
    tool->CheckDlgButton(Dlg::IDC_KEEP_OLD_DATA, 1);
    tool->OnButtonClicked(IDOK);
    int objects = 0;
    CQNLObject* repaired = nullptr;
    // Walks the whole list, so the test does not depend on whether the repaired mesh comes before
    // or after its source.
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext(), ++objects)
        if (o->GetGroupName() == "Repaired")
            repaired = o;
    EXPECT_EQ(objects, 2);
    ASSERT_NE(repaired, nullptr);
    // The source was hidden while the dialog was open, so keeping it also means showing it again.
    EXPECT_EQ(tetra->IsVisible(), 1);

    auto* cloud = new CObjPtCloud;
    Doc().AddObject(nullptr, cloud, 0);
    EXPECT_EQ(Open(cloud), nullptr);
    // The refused command must not leave a tool registered as active either.
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

} // namespace
