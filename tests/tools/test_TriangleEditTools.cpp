// The triangle tools opened through their dispatcher rows on small sheets and cubes: Add
// Triangles from border vertex picks (a repeated vertex within a triple ignored, the border
// marks cleared again), Delete Triangles down to an empty mesh, Invert Triangles on the chosen
// ones only, and OK without a choice changing nothing.
#include "tests/app/ViewTestSupport.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/editing/CEditAddTrisDlg.h"
#include "tools/editing/CEditDelTrisDlg.h"

namespace {

// Tools are opened through the dispatcher, as a menu command would do it, and then fed picks
// directly through OnPick, without a mouse or a projection.
class TriangleEditTools : public ViewFixture {
protected:
    template <class Tool>
    Tool* Open(int command, CQNLObject* object)
    {
        // The selection must be set before the pending command runs, because the command takes its
        // object from there. A null result means that no tool, or one of another type, became
        // active.
        Doc().m_Selection1 = {object};
        Doc().m_nPendingCommand = command;
        Doc().ExecutePendingCommand();
        return dynamic_cast<Tool*>(View().GetActiveElement());
    }
    // The mesh goes into the document, and the same pointer is returned so that a test can compare
    // it with what the tool leaves behind.
    CObjTriMesh* Add(CObjTriMesh* mesh, const char* name)
    {
        mesh->SetName(name);
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    CObjTriMesh* AddCube()
    {
        auto* cube = new CObjTriMesh;
        MakeCube(*cube);
        return Add(cube, "Cube");
    }
    // Picks the border list point that copies mesh vertex v.
    static void PickVertex(CEditAddTrisDlg& tool, int v)
    {
        // The border list numbers its points on its own; each point's state holds the index of the
        // mesh vertex it copies. The search turns a mesh vertex into the list index that OnPick
        // expects.
        const std::vector<CQNLPt>& points = tool.m_pBorder->m_Points;
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].state == v) {
                float hit[3] = {points[i].x, points[i].y, points[i].z};
                tool.OnPick(tool.m_pBorder.get(), static_cast<int>(i), 0, hit, 4);
                return;
            }
        // This records a failure without stopping the test, and no pick is made.
        ADD_FAILURE() << "vertex " << v << " is not on the border";
    }
    static void Pick(CEditDelTrisDlg& tool, CObjTriMesh* mesh, int triangle)
    {
        // The tool chooses by triangle index, so the hit position can stay at the origin.
        float hit[3] = {0, 0, 0};
        tool.OnPick(mesh, 0, triangle, hit, 4);
    }
};

TEST_F(TriangleEditTools, AddTrianglesJoinsPickedBorderVerticesIntoAnEnlargedCopy)
{
    // A 2 x 1 sheet with its second square's upper triangle missing leaves a notch to close.
    auto* sheet = new CObjTriMesh;
    MakeSheet(*sheet, 2, 1);
    ASSERT_EQ(sheet->GetNumTriangles(), 4);
    // Taken as a copy, since a reference to the last triangle would dangle after pop_back. Only
    // the triangle goes; the sheet keeps its six points.
    const CQNLMeshTri gone = sheet->m_Triangles.back();
    sheet->m_Triangles.pop_back();
    Add(sheet, "Sheet");
    auto* tool = Open<CEditAddTrisDlg>(33317, sheet);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 385);
    ASSERT_EQ(tool->GetObjects(), std::vector<CQNLObject*>{tool->m_pBorder.get()}) << "only border vertices are hit";
    EXPECT_EQ(tool->m_pBorder->GetNumPoints(), 6);

    // The picks run: first corner taken, its repeat ignored, then two more corners complete the
    // triple. The last corner picked again counts as the start of a second triple, which makes
    // four.
    PickVertex(*tool, gone.v[0]);
    PickVertex(*tool, gone.v[0]);
    EXPECT_EQ(tool->m_Picked.size(), 1u) << "the same vertex twice in one triple is ignored";
    PickVertex(*tool, gone.v[1]);
    PickVertex(*tool, gone.v[2]);
    PickVertex(*tool, gone.v[2]);
    EXPECT_EQ(tool->m_Picked.size(), 4u) << "a finished triple's vertex may start the next";
    // Four picks hold one whole triple, so OK adds one triangle to the three left and drops the
    // fourth pick.
    tool->OnButtonClicked(IDOK);
    EXPECT_EQ(View().GetActiveElement(), nullptr);

    auto* enlarged = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.GetFirst());
    ASSERT_NE(enlarged, nullptr);
    EXPECT_NE(enlarged, sheet);
    EXPECT_EQ(enlarged->GetGroupName(), "Enlarged");
    EXPECT_EQ(enlarged->GetNumTriangles(), 4) << "whole triples only";
    const EdgeCensus edges = CountEdges(*enlarged);
    // Four triangles have 12 sides; three inner edges use up two each, which leaves the 6 edges of
    // the 2 x 1 outline.
    EXPECT_EQ(edges.open, 6);
    EXPECT_EQ(edges.inconsistent, 0) << "the new triangle is oriented with its neighbours";
    for (const CObjTriMesh* mesh : {sheet, enlarged})
        for (const CQNLPt& p : mesh->m_Points)
            EXPECT_EQ(p.state, 0) << "the border marks are cleared again";
    Doc().OnEditUndo();
    EXPECT_EQ(Doc().m_Objects.GetFirst(), sheet);
}

TEST_F(TriangleEditTools, OnAClosedMeshNothingCanBePickedAndOkChangesNothing)
{
    CObjTriMesh* cube = AddCube();
    auto* tool = Open<CEditAddTrisDlg>(33317, cube);
    ASSERT_NE(tool, nullptr);
    // Every edge of a closed mesh is shared by two triangles, so the border list exists but is
    // empty.
    EXPECT_EQ(tool->m_pBorder->GetNumPoints(), 0);
    tool->OnButtonClicked(IDOK);
    EXPECT_EQ(Doc().m_Objects.GetFirst(), cube);
    // The same first object with nothing after it shows that the cube was neither replaced nor
    // joined by a copy.
    EXPECT_EQ(cube->GetNext(), nullptr);

    // Delete and Invert without a chosen triangle close without a change as well.
    for (int command : {33245, 33394}) {
        // One dialog class serves both commands; its m_nMode tells them apart, 1 for delete and 0
        // for invert.
        auto* del = Open<CEditDelTrisDlg>(command, cube);
        ASSERT_NE(del, nullptr);
        del->OnButtonClicked(IDOK);
        EXPECT_EQ(Doc().m_Objects.GetFirst(), cube) << command;
        EXPECT_EQ(cube->GetNext(), nullptr) << command;
    }
}

TEST_F(TriangleEditTools, DeleteEveryTriangleGivesAnEmptyTrimmedMesh)
{
    CObjTriMesh* cube = AddCube();
    auto* tool = Open<CEditDelTrisDlg>(33245, cube);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->m_nMode, 1);
    for (int t = 0; t < 12; ++t)
        Pick(*tool, cube, t);
    // A second pick of a chosen triangle neither adds it twice nor takes it back, so the count
    // stays at 12.
    Pick(*tool, cube, 5);
    EXPECT_EQ(tool->m_Chosen.size(), 12u);
    tool->OnButtonClicked(IDOK);
    auto* trimmed = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.GetFirst());
    ASSERT_NE(trimmed, nullptr);
    EXPECT_NE(trimmed, cube);
    EXPECT_EQ(trimmed->GetGroupName(), "Trimmed");
    // With no triangle left the result is still a mesh object in the document, not a missing one.
    EXPECT_EQ(trimmed->GetNumTriangles(), 0);
    EXPECT_EQ(trimmed->GetNext(), nullptr);
    // The cube is out of the document here but still readable, because the undo step holds it.
    for (const CQNLMeshTri& t : cube->m_Triangles)
        EXPECT_EQ(t.flag, 0) << "the source in the undo step keeps no deletion marks";
}

TEST_F(TriangleEditTools, InvertTurnsOnlyTheChosenTriangles)
{
    CObjTriMesh* cube = AddCube();
    auto* tool = Open<CEditDelTrisDlg>(33394, cube);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->m_nMode, 0);
    Pick(*tool, cube, 2);
    Pick(*tool, cube, 7);
    tool->OnButtonClicked(IDOK);
    auto* inverted = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.GetFirst());
    ASSERT_NE(inverted, nullptr);
    EXPECT_EQ(inverted->GetGroupName(), "Inverted");
    ASSERT_EQ(inverted->GetNumTriangles(), 12);
    ASSERT_EQ(inverted->m_Points.size(), cube->m_Points.size());
    // The points keep their number and x values, so the vertex indices of both meshes can be
    // compared directly below.
    for (size_t v = 0; v < cube->m_Points.size(); ++v)
        EXPECT_EQ(inverted->m_Points[v].x, cube->m_Points[v].x);
    for (int t = 0; t < 12; ++t) {
        const CQNLMeshTri &a = cube->m_Triangles[static_cast<size_t>(t)], &b = inverted->m_Triangles[static_cast<size_t>(t)];
        const bool chosen = t == 2 || t == 7;
        // Swapping the first two corners reverses the winding: (a, b, c) becomes (b, a, c). The
        // third corner stays in place.
        EXPECT_EQ(b.v[0], chosen ? a.v[1] : a.v[0]) << t;
        EXPECT_EQ(b.v[1], chosen ? a.v[0] : a.v[1]) << t;
        EXPECT_EQ(b.v[2], a.v[2]) << t;
        // The dot product of the old and new normal is negative exactly when the normal was turned
        // round, which must hold for triangles 2 and 7 and no others.
        EXPECT_EQ(b.nx * a.nx + b.ny * a.ny + b.nz * a.nz < 0, chosen) << t;
    }
}

} // namespace
