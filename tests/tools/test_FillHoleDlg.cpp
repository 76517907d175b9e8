// The hole list tool opened through its dispatcher row on spheres with punched holes: the list
// and its information line, fills by button and by border pick, OK replacing the mesh by the
// filled copy in one undo step, Cancel leaving the document as it was, and the one-hole and
// closed-mesh cases, and a hole the filler cannot close.
#include "tests/app/ViewTestSupport.h"

#include <regex>

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/PunchedHoles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/meshing/FillHoleDlg.h"

namespace {

class FillHoleTool : public ViewFixture {
protected:
    // An icosphere of 1280 triangles with `holes` one-ring holes punched into it.
    CObjTriMesh* AddSphere(int holes)
    {
        // Subdivision level 3 gives 20 * 4^3 = 1280 triangles before punching. Box and edges are
        // computed after the holes are made, as removing triangles changes the edges the tool has
        // to find. The mesh is handed to the document, so the returned pointer is for looking at
        // it, not for deleting it.
        auto* mesh = new CObjTriMesh;
        MakeIcosphere(*mesh, 3, 10.0f);
        if (holes > 0)
            PunchHoles(*mesh, VerticesAwayFromBorder(*mesh, holes));
        mesh->CalcBoundingBox();
        mesh->UpdateEdges();
        mesh->SetName("Sphere");
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    // Takes the same route as the menu: selection, command id, then the dispatcher. The result is
    // null if the active element is not a hole tool, so tests assert on it first.
    FillHoleDlg* Open(CQNLObject* object)
    {
        Doc().m_Selection1 = {object};
        Doc().m_nPendingCommand = 33240;
        Doc().ExecutePendingCommand();
        return dynamic_cast<FillHoleDlg*>(View().GetActiveElement());
    }
    void Select(FillHoleDlg& tool, int entry)
    {
        // The entry is set before the handler is called, so the handler finds the new selection
        // when it reads the list.
        tool.SetCurSel(FillHoleDlg::IDC_HOLE_LIST, entry);
        tool.OnSelectionChanged(FillHoleDlg::IDC_HOLE_LIST);
    }
    int Objects()
    {
        // Counts by walking the document's linked list, which lets the tests notice objects that a
        // tool adds or leaves behind.
        int n = 0;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            ++n;
        return n;
    }
};

TEST_F(FillHoleTool, FillsByButtonAndPickThenOkReplacesTheMeshUndoably)
{
    CObjTriMesh* sphere = AddSphere(3);
    const int trianglesBefore = sphere->GetNumTriangles();
    // A one-ring hole around a vertex has as many border edges as the vertex had neighbours, five
    // or six on an icosphere, so three holes have at least 3 * 5 = 15.
    ASSERT_GE(CountEdges(*sphere).open, 15) << "three holes of five or six edges";
    FillHoleDlg* tool = Open(sphere);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 382);
    EXPECT_EQ(sphere->IsVisible(), 0) << "the working copy is drawn in its place";
    ASSERT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 3);
    EXPECT_EQ(tool->GetLBText(FillHoleDlg::IDC_HOLE_LIST, 2), "Hole2");
    // With several holes the first is selected on opening; a single hole starts unselected, as a
    // later test shows.
    EXPECT_EQ(tool->GetCurSel(FillHoleDlg::IDC_HOLE_LIST), 0);
    const std::string info = tool->GetDlgItemText(FillHoleDlg::IDC_HOLE_INFO);
    EXPECT_TRUE(std::regex_match(info, std::regex(R"(Hole0: [0-9]+ points, area = [0-9]+\.[0-9]{3} mm\^2)"))) << info;
    EXPECT_EQ(tool->GetObjects().size(), 3u) << "the borders are the tool's pick targets";

    // The tool must report the extents of the mesh it works on, although the source itself is
    // hidden meanwhile.
    float box[6], source[6];
    ASSERT_TRUE(tool->GetExtents(box[0], box[1], box[2], box[3], box[4], box[5]));
    sphere->GetBoundingBox(source[0], source[1], source[2], source[3], source[4], source[5]);
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(box[k], source[k]);

    tool->OnButtonClicked(FillHoleDlg::IDC_FILL_HOLE);
    EXPECT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 2);
    // Names stay with their holes while positions move up: after Hole0 is filled, Hole1 is entry 0
    // and Hole2 is entry 1. The fill also clears the selection, so a second click cannot fill the
    // next hole by accident.
    EXPECT_EQ(tool->GetLBText(FillHoleDlg::IDC_HOLE_LIST, 0), "Hole1");
    EXPECT_EQ(tool->GetCurSel(FillHoleDlg::IDC_HOLE_LIST), -1);
    EXPECT_EQ(tool->GetDlgItemText(FillHoleDlg::IDC_HOLE_INFO), "");
    EXPECT_EQ(tool->m_FilledPatches.size(), 1u);
    // Without a selection the button does nothing.
    tool->OnButtonClicked(FillHoleDlg::IDC_FILL_HOLE);
    EXPECT_EQ(tool->m_FilledPatches.size(), 1u);

    // A SHIFT pick on the last listed border fills that hole at once.
    CQNLObject* border = tool->GetObjects().back();
    float hit[3] = {0, 0, 0};
    tool->OnPick(border, 0, 0, hit, 4);
    ASSERT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 1);
    EXPECT_EQ(tool->GetLBText(FillHoleDlg::IDC_HOLE_LIST, 0), "Hole1");
    EXPECT_EQ(tool->GetObjects().size(), 1u);
    EXPECT_EQ(tool->m_FilledPatches.size(), 2u);
    EXPECT_EQ(Objects(), 1) << "nothing enters the document before OK";

    // Read before OK, while the tool still holds the border. A closed border has as many edges as
    // points, so this number is also the count of open edges expected in the result.
    const int openOfRemainingHole = dynamic_cast<CObjPtCloud*>(tool->GetObjects().front())->GetNumPoints();
    tool->OnButtonClicked(IDOK);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    auto* filled = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.GetFirst());
    ASSERT_NE(filled, nullptr);
    EXPECT_NE(filled, sphere);
    EXPECT_EQ(Objects(), 1) << "the source went into the undo step";
    EXPECT_EQ(filled->GetGroupName(), "Filled");
    EXPECT_EQ(filled->GetName(), "Sphere");
    EXPECT_GT(filled->GetNumTriangles(), trianglesBefore);
    const EdgeCensus edges = CountEdges(*filled);
    EXPECT_EQ(edges.open, openOfRemainingHole) << "only the unfilled hole stays open";
    // No edge may be shared by more than two triangles, which would happen if a patch were added
    // twice or overlapped its neighbours.
    EXPECT_EQ(edges.nonManifold, 0);

    std::string undo;
    Doc().m_Undo.GetMenuName(undo);
    EXPECT_NE(undo.find("Fill Hole"), std::string::npos) << undo;
    Doc().OnEditUndo();
    // Undo brings back the very same object and not a copy, so the pointer taken at the start can
    // be used again here.
    EXPECT_EQ(Doc().m_Objects.GetFirst(), sphere);
    EXPECT_EQ(sphere->IsVisible(), 1);
    EXPECT_EQ(sphere->GetNumTriangles(), trianglesBefore);
}

TEST_F(FillHoleTool, CancelAfterFillsLeavesTheDocumentUnchanged)
{
    CObjTriMesh* sphere = AddSphere(3);
    const int triangles = sphere->GetNumTriangles();
    FillHoleDlg* tool = Open(sphere);
    ASSERT_NE(tool, nullptr);
    tool->OnButtonClicked(FillHoleDlg::IDC_FILL_HOLE);
    // Needed because the first fill left nothing selected; without it the second click would do
    // nothing and two holes would remain.
    Select(*tool, 0);
    tool->OnButtonClicked(FillHoleDlg::IDC_FILL_HOLE);
    ASSERT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 1);
    tool->OnButtonClicked(IDCANCEL);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    // Neither the working copy nor the two patches may reach the document, so the object count is
    // still one.
    EXPECT_EQ(Objects(), 1);
    EXPECT_EQ(Doc().m_Objects.GetFirst(), sphere);
    EXPECT_EQ(sphere->IsVisible(), 1);
    EXPECT_EQ(sphere->GetNumTriangles(), triangles);
    EXPECT_EQ(sphere->GetGroupName(), "");
}

TEST_F(FillHoleTool, OneHoleStartsUnselectedAndAClosedMeshStillGivesAFilledCopy)
{
    CObjTriMesh* single = AddSphere(1);
    FillHoleDlg* tool = Open(single);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 1);
    EXPECT_EQ(tool->GetCurSel(FillHoleDlg::IDC_HOLE_LIST), -1);
    EXPECT_EQ(tool->GetDlgItemText(FillHoleDlg::IDC_HOLE_INFO), "");
    // Clicked without a selection on purpose: a lone hole must not be filled until its entry has
    // been chosen.
    tool->OnButtonClicked(FillHoleDlg::IDC_FILL_HOLE);
    EXPECT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 1) << "nothing is filled before the entry is clicked";
    Select(*tool, 0);
    EXPECT_TRUE(tool->GetDlgItemText(FillHoleDlg::IDC_HOLE_INFO).starts_with("Hole0: "));
    tool->OnButtonClicked(FillHoleDlg::IDC_FILL_HOLE);
    EXPECT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 0);
    tool->OnButtonClicked(IDCANCEL);

    auto* closed = new CObjTriMesh;
    // Level 1 gives 20 * 4 = 80 triangles, the number the copy must still have, because there is
    // no hole to fill.
    MakeIcosphere(*closed, 1, 5.0f);
    closed->SetName("Closed");
    Doc().AddObject(nullptr, closed, 0);
    tool = Open(closed);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 0);
    tool->OnButtonClicked(IDOK);
    // Looked up by name because the sphere of the first half is still in the document, so the
    // first object need not be the copy.
    CQNLObject* copy = Doc().m_Objects.FindByName("Closed");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, closed);
    EXPECT_EQ(copy->GetGroupName(), "Filled");
    EXPECT_EQ(dynamic_cast<CObjTriMesh*>(copy)->GetNumTriangles(), 80);
}

TEST_F(FillHoleTool, FillsEveryHoleOfTheBunnyScanThatItLists)
{
    const std::string file = SharedDataPath("general/bunny_lowres.ply");
    // Skips instead of failing where the scan data is not installed, as the test cannot build this
    // mesh itself.
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent: " << file;
    auto* bunny = new CObjTriMesh;
    ASSERT_EQ(CQNLImportData().ReadPLY(file, bunny), 0);
    bunny->SetName("Bunny");
    Doc().AddObject(nullptr, bunny, 0);
    // The scan may have open edges that belong to no listed hole, so the test compares against
    // this count at the end and does not expect zero.
    const int openBefore = CountEdges(*bunny).open;
    FillHoleDlg* tool = Open(bunny);
    ASSERT_NE(tool, nullptr);
    const int holes = tool->GetCount(FillHoleDlg::IDC_HOLE_LIST);
    ASSERT_GE(holes, 2);
    int borderEdges = 0;
    // Entry 0 is filled until the list is empty. The assert at the end of the body also guards the
    // loop: a fill that failed would leave the count unchanged and the loop would not end.
    while (tool->GetCount(FillHoleDlg::IDC_HOLE_LIST) > 0) {
        const int before = tool->GetCount(FillHoleDlg::IDC_HOLE_LIST);
        Select(*tool, 0);
        // The border must be measured before the fill, because afterwards the front target belongs
        // to the next hole. Its points are added up as edges.
        borderEdges += dynamic_cast<CObjPtCloud*>(tool->GetObjects().front())->GetNumPoints();
        tool->OnButtonClicked(FillHoleDlg::IDC_FILL_HOLE);
        ASSERT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), before - 1) << HeadlessUI().m_Messages.size();
    }
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    tool->OnButtonClicked(IDOK);
    auto* filled = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName("Bunny"));
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->GetGroupName(), "Filled");
    // The open edges must drop by exactly the summed borders: with 100 before and borders of 12
    // and 8, for example, 80 would remain.
    EXPECT_EQ(CountEdges(*filled).open, openBefore - borderEdges) << holes << " holes";
}

} // namespace

// The fixture is declared in the unnamed namespace above, but stays visible in this source file,
// so the test can use it from outside.
TEST_F(FillHoleTool, AHoleThatCannotBeFilledSaysSoAndStaysListed)
{
    CObjTriMesh* sphere = AddSphere(3);
    FillHoleDlg* tool = Open(sphere);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 3);
    // A border cut down to two points leaves nothing to triangulate.
    Select(*tool, 0);
    // This is the tool's own border cloud and not a copy, so cutting it down here changes what the
    // next fill of entry 0 works on.
    auto* border = dynamic_cast<CObjPtCloud*>(tool->GetObjects()[0]);
    ASSERT_NE(border, nullptr);
    border->m_Points.resize(2);
    // Emptied so that the comparison below sees just the messages of this fill.
    HeadlessUI().m_Messages.clear();
    tool->OnButtonClicked(FillHoleDlg::IDC_FILL_HOLE);
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Filling failed!"});
    EXPECT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 3) << "the hole stays listed";
    // A failed fill keeps the selection, unlike a successful one, which clears it. The status text
    // must also be back to "Ready" and not stay on a progress message.
    EXPECT_EQ(tool->GetCurSel(FillHoleDlg::IDC_HOLE_LIST), 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    // The other holes still fill.
    Select(*tool, 1);
    tool->OnButtonClicked(FillHoleDlg::IDC_FILL_HOLE);
    EXPECT_EQ(tool->GetCount(FillHoleDlg::IDC_HOLE_LIST), 2);
    // Still the one message from the failed fill, so the second fill went through without a
    // complaint.
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
    tool->OnButtonClicked(IDCANCEL);
    // Cancel after one failed and one successful fill must leave the source as the document's
    // first object.
    EXPECT_EQ(Doc().m_Objects.GetFirst(), sphere);
}
