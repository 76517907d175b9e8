// The picked-point detection tool opened through its dispatcher rows: its start values and
// buttons, picks that detect planes on a flat grid and on a mesh, Undo, and OK adding the
// detections with their regions in one undo step; Cancel adds nothing.
#include "tests/app/ViewTestSupport.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjPlane.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tools/detection/CFitDetectCylPickDlg.h"

namespace {

using Pick = CFitDetectCylPickDlg;

// Both sources, the grid and the mesh, number their points as i * 41 + j, so a test can name a
// pick by its place in the grid.
class DetectPickTool : public ViewFixture {
protected:
    // A flat 41 x 41 grid of spacing 0.5 in z = 0.
    CObjPtCloud* AddGrid()
    {
        // 41 * 41 = 1681 points over 20 x 20 units, with normals along +z that agree with the
        // plane to be found.
        auto* cloud = new CObjPtCloud;
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                CQNLPt p;
                p.x = 0.5f * i, p.y = 0.5f * j, p.nz = 1.0f;
                cloud->AddPoint(p);
            }
        cloud->SetName("Grid");
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    // The command number decides which shape the shared dialog detects. The selection must be set
    // before the dispatcher runs, and a null result means that no such tool became active.
    Pick* Open(int command, CQNLObject* object)
    {
        Doc().m_Selection1 = {object};
        Doc().m_nPendingCommand = command;
        Doc().ExecutePendingCommand();
        return dynamic_cast<Pick*>(View().GetActiveElement());
    }
    // Gathers the matches in document order; an empty result is what the tests expect for a
    // detection that was not added.
    std::vector<CQNLObject*> Group(const std::string& group)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetGroupName() == group)
                out.push_back(o);
        return out;
    }
};

TEST_F(DetectPickTool, RowsOpenTheToolInItsMode)
{
    CObjPtCloud* grid = AddGrid();
    struct Case {
        int command;
        const char* caption;
        const char* initial;
    };
    // The three rows open the same class and differ here in caption and initial radius; the other
    // presets are the same.
    for (const Case& c : {Case{32964, "Detect Cylinder Using Picked Point", "6.00"},
                          Case{33101, "Detect Plane Using Picked Point", "4.00"},
                          Case{33103, "Detect Sphere Using Picked Point", "7.00"}}) {
        Pick* tool = Open(c.command, grid);
        ASSERT_NE(tool, nullptr) << c.command;
        EXPECT_EQ(tool->GetWindowText(), c.caption);
        EXPECT_EQ(tool->GetDlgItemText(Pick::IDC_INITIAL_RADIUS), c.initial);
        EXPECT_EQ(tool->GetDlgItemText(Pick::IDC_GROW_RADIUS), "3.50");
        EXPECT_EQ(tool->GetDlgItemText(Pick::IDC_MAX_DEVIATION), "2.00");
        EXPECT_EQ(tool->GetDlgItemText(Pick::IDC_MAX_ANGLE), "10.00");
        // Nothing has been detected yet, so there is nothing to add or to take back.
        EXPECT_FALSE(tool->IsDlgItemEnabled(IDOK));
        EXPECT_FALSE(tool->IsDlgItemEnabled(Pick::IDC_UNDO));
        EXPECT_EQ(HeadlessUI().m_StatusText[1], "SHIFT + LMB to pick, mouse to transform view, ESC to end");
        // Closing the tool inside the loop lets the next row start from a view without an active
        // element.
        tool->OnCancel();
        EXPECT_EQ(View().GetActiveElement(), nullptr);
    }
}

TEST_F(DetectPickTool, PicksUndoAndOkAddNumberedResultsInOneStep)
{
    CObjPtCloud* grid = AddGrid();
    Pick* tool = Open(33101, grid);
    ASSERT_NE(tool, nullptr);
    // Index 840 is the point (10, 10, 0) in the middle of the grid, well away from the border.
    const int centre = 20 * 41 + 20;
    // Neighbouring picks on the same plane, y from 10 to 11.5: each gives its own result, with no
    // merging of equal planes.
    for (int k = 0; k < 4; ++k)
        tool->OnPick(grid, centre + k, 0, nullptr, 4);
    ASSERT_EQ(tool->m_Results.size(), 4u);
    EXPECT_TRUE(tool->IsDlgItemEnabled(IDOK));
    EXPECT_TRUE(tool->IsDlgItemEnabled(Pick::IDC_UNDO));
    // A pick on an object that is neither a point list nor a mesh detects nothing.
    tool->OnPick(nullptr, 0, 0, nullptr, 4);
    EXPECT_EQ(tool->m_Results.size(), 4u);
    // Takes back one of the four detections, so OK adds the numbers 1 to 3 and there is no fourth
    // plane.
    tool->UserClick(Pick::IDC_UNDO);
    EXPECT_EQ(tool->m_Results.size(), 3u);
    tool->UserClick(IDOK);

    const auto planes = Group("Detected plane 1");
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0]->GetColor(), 255);
    EXPECT_EQ(Group("Detected plane 3").size(), 1u);
    EXPECT_TRUE(Group("Detected plane 4").empty());
    const auto regions = Group("Region Cloud 3");
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0]->GetColor(), 0xFFFF);
    // The colour index of a region cloud is its own id, so it differs from region to region.
    EXPECT_EQ(regions[0]->GetColorIndex(), regions[0]->GetId());
    EXPECT_GT(dynamic_cast<CObjPtCloud*>(regions[0])->GetNumPoints(), 100);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    // A single Undo must remove the planes together with their region clouds.
    Doc().OnUndo();
    EXPECT_TRUE(Group("Detected plane 1").empty());
    EXPECT_TRUE(Group("Region Cloud 1").empty());
}

TEST_F(DetectPickTool, MeshPicksShareOneVertexCloudAndCancelAddsNothing)
{
    auto* mesh = new CObjTriMesh;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j)
        {
            CQNLPt p;
            p.x = 0.5f * i, p.y = 0.5f * j, p.nz = 1.0f;
            mesh->AddPoint(p);
        }
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            // The lower corner of the cell: a + 41 is its neighbour in x and a + 1 its neighbour
            // in y. Both triangles share the diagonal between those two and run counterclockwise
            // seen from +z, so their normals agree.
            const int a = i * 41 + j;
            CQNLMeshTri t1, t2;
            t1.v[0] = a, t1.v[1] = a + 41, t1.v[2] = a + 1;
            t2.v[0] = a + 1, t2.v[1] = a + 41, t2.v[2] = a + 42;
            mesh->AddTriangle(t1);
            mesh->AddTriangle(t2);
        }
    // Needs the triangles, so it comes after both loops.
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    Doc().AddObject(nullptr, mesh, 0);
    const int objects = Doc().m_Objects.GetCount();
    Pick* tool = Open(33101, mesh);
    ASSERT_NE(tool, nullptr);
    tool->OnPick(mesh, 20 * 41 + 20, 0, nullptr, 4);
    // The pointer is kept to show below that the second pick reuses this cloud instead of building
    // another.
    CObjPtCloud* cloud = tool->GetMeshCloud(mesh);
    ASSERT_NE(cloud, nullptr);
    // One point per vertex, 1681, and not three for each of the 3200 triangles.
    EXPECT_EQ(cloud->GetNumPoints(), 41 * 41);
    tool->OnPick(mesh, 20 * 41 + 21, 0, nullptr, 4);
    EXPECT_EQ(tool->GetMeshCloud(mesh), cloud);
    EXPECT_EQ(tool->m_Results.size(), 2u);
    // There is one source entry per result, so the same mesh appears twice.
    EXPECT_EQ(tool->m_Sources, (std::vector<CQNLObject*>{mesh, mesh}));
    tool->OnCancel();
    // The count was taken with the mesh already added, so neither the detections nor the vertex
    // cloud may remain in the document.
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
}

} // namespace
