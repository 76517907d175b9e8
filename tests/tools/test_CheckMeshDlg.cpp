// The mesh check tool opened through its dispatcher row: the seven result lines of a closed
// and of an open mesh, toggles that leave the text alone, the triangle pick and its reset, and
// the display mode given back on closing; a selection without a mesh opens nothing.
#include "tests/app/ViewTestSupport.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tests/support/LogCapture.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/meshing/CCheckMeshDlg.h"

namespace {

class CheckMeshTool : public ViewFixture {
protected:
    // Goes the way of a user command: the object becomes the selection, then the pending command
    // runs. The result is the view's active element cast to the tool, so it is null when nothing
    // opened and also when some other element is active.
    CCheckMeshDlg* Open(CQNLObject* object)
    {
        Doc().m_Selection1 = {object};
        Doc().m_nPendingCommand = 33372;
        Doc().ExecutePendingCommand();
        return dynamic_cast<CCheckMeshDlg*>(View().GetActiveElement());
    }
    CObjTriMesh* Add(CObjTriMesh* mesh, const char* name)
    {
        mesh->SetName(name);
        // Gouraud differs from the flat wireframe that the tool sets on opening, so a test can
        // tell whether closing gave the old mode back.
        mesh->SetDisplayMode(CQNLObject::kGouraud);
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
};

TEST_F(CheckMeshTool, AClosedMeshGivesSevenZeroLinesAndItsDisplayModeBack)
{
    auto* cube = new CObjTriMesh;
    MakeCube(*cube, 2.0f);
    Add(cube, "Cube");
    CCheckMeshDlg* tool = Open(cube);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 415);
    EXPECT_EQ(cube->GetDisplayMode(), CQNLObject::kFlatWireframe);
    EXPECT_EQ(tool->GetDlgItemText(CCheckMeshDlg::IDC_RESULT),
              "Open edges: 0\nMulti-neighbor edges: 0\nSVC points: 0\nTriangles with inconsistent normals: 0\n"
              "Redundant triangles: 0\nDegenerated triangles: 0\nEdges at Deviated Normals: 0\n");
    // The first seven flags start checked and the eighth, at index 7, starts unchecked.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tool->IsDlgButtonChecked(CCheckMeshDlg::kFlagIds[i]), i < 7 ? 1 : 0) << i;

    CMonitorLogCapture log;
    float hit[3] = {1, 1, 0};
    tool->OnPick(cube, 0, 3, hit, 4);
    const CQNLMeshTri& t = cube->m_Triangles[3];
    // The expected text takes the vertex numbers from the mesh itself, so it holds whatever order
    // MakeCube gives its triangles.
    const std::string text = StrFormat("triangle 3, vertices: %d  %d  %d", t.v[0], t.v[1], t.v[2]);
    EXPECT_EQ(tool->m_BannerText, text);
    EXPECT_TRUE(log.Has(text + "\n"));
    tool->OnButtonClicked(CCheckMeshDlg::IDC_CLEAR_PICK);
    // -1 stands for no picked triangle; 0 would be a valid index.
    EXPECT_EQ(tool->m_nPickedTriangle, -1);

    tool->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(cube->GetDisplayMode(), CQNLObject::kGouraud);
}

TEST_F(CheckMeshTool, AnOpenSheetListsItsBorderAndTogglesHideOnlyTheDrawing)
{
    auto* sheet = new CObjTriMesh;
    MakeSheet(*sheet, 3, 2);
    Add(sheet, "Sheet");
    CCheckMeshDlg* tool = Open(sheet);
    ASSERT_NE(tool, nullptr);
    const std::string result = tool->GetDlgItemText(CCheckMeshDlg::IDC_RESULT);
    // A sheet of 3 by 2 cells has 2 * (3 + 2) = 10 border edges. The text is cut at the first line
    // break, so the other six lines are not compared here.
    EXPECT_EQ(result.substr(0, result.find('\n')), "Open edges: 10");
    EXPECT_EQ(tool->m_OpenEdges.GetNumPoints(), 20) << "two end points per border edge";

    tool->OnButtonClicked(CCheckMeshDlg::IDC_OPEN_EDGES);
    EXPECT_EQ(tool->m_Flags[1], 0);
    tool->OnButtonClicked(CCheckMeshDlg::IDC_OPEN_EDGES);
    EXPECT_EQ(tool->m_Flags[1], 1);
    // The text saved before the two clicks must come back unchanged, and the edge list below keeps
    // its 20 points: a toggle neither recounts nor empties the result.
    EXPECT_EQ(tool->GetDlgItemText(CCheckMeshDlg::IDC_RESULT), result);
    EXPECT_EQ(tool->m_OpenEdges.GetNumPoints(), 20);
    tool->OnButtonClicked(IDCANCEL);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
}

TEST_F(CheckMeshTool, TheBunnyScanShowsItsHolesAndNonManifoldEdgesAndDrawsThemWithMarks)
{
    const std::string file = SharedDataPath("general/bunny_lowres.ply");
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent: " << file;
    auto* bunny = new CObjTriMesh;
    ASSERT_EQ(CQNLImportData().ReadPLY(file, bunny), 0);
    Add(bunny, "Bunny");
    // Taken before the tool opens, as the reference for the comparison after painting.
    const int triangles = bunny->GetNumTriangles();
    CCheckMeshDlg* tool = Open(bunny);
    ASSERT_NE(tool, nullptr);
    EXPECT_GT(tool->m_OpenEdges.GetNumPoints(), 0);
    EXPECT_GT(tool->m_MultiNeighbourEdges.GetNumPoints(), 0);
    tool->OnButtonClicked(CCheckMeshDlg::IDC_SHOW_MARKS);
    Fit();
    // No pixels are compared; painting runs the drawing code over real edge lists with the marks
    // switched.
    Paint();
    EXPECT_EQ(bunny->GetNumTriangles(), triangles) << "the check changes nothing";
    tool->OnButtonClicked(IDCANCEL);
}

TEST_F(CheckMeshTool, ASelectionWithoutAMeshOpensNothing)
{
    auto* cloud = new CObjPtCloud;
    cloud->SetName("Cloud");
    Doc().AddObject(nullptr, cloud, 0);
    EXPECT_EQ(Open(cloud), nullptr);
    // A null result from Open could also mean a different dialog, so the document's tool state is
    // checked as well.
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

} // namespace
