// "Get Mesh Boundaries" (33070) through the document's selection road: one closed polyline per
// loop beside each mesh, under the mesh's name, in group "Boundary %d", palette colours, and
// nothing for a closed mesh.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include "app/view/CQNLView.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

class MeshBoundariesCommand : public MeshCommandFixture {
protected:
    std::vector<CObjPtCloud*> Loops()
    {
        std::vector<CObjPtCloud*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName().rfind("Boundary ", 0) == 0)
                out.push_back(dynamic_cast<CObjPtCloud*>(o));
        return out;
    }
};

TEST_F(MeshBoundariesCommand, LoopsOfTheGapScanBesideTheirMesh)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* a = AddScan("upper_gap_16k_ascii.stl", "Upper");
    CObjTriMesh* b = AddScan("upper_ios_100k.stl", "Intraoral");
    const int trianglesA = a->GetNumTriangles();
    Run(33070);
    EXPECT_EQ(UndoText(), "Undo Get Mesh Boundaries\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");

    // The command's loops are those of the boundary finder with recovery, per mesh in turn.
    std::vector<CObjPtCloud*> expected;
    CObjTriMesh copyA = *a, copyB = *b;
    CQNLMeshBoundaries().GetBoundaries(&copyA, expected, true);
    const size_t countA = expected.size();
    CQNLMeshBoundaries().GetBoundaries(&copyB, expected, true);
    const std::vector<CObjPtCloud*> loops = Loops();
    ASSERT_EQ(loops.size(), expected.size());
    ASSERT_GE(countA, 1u);
    EXPECT_TRUE(m_pLog->Has("MB: " + std::to_string(countA) + " boundaries\n"));
    for (size_t i = 0; i < loops.size(); ++i) {
        const int j = static_cast<int>(i < countA ? i : i - countA);
        const CObjPtCloud* loop = loops[i];
        EXPECT_EQ(loop->GetName(), i < countA ? "Upper" : "Intraoral");
        EXPECT_EQ(loop->GetGroupName(), "Boundary " + std::to_string(j));
        EXPECT_EQ(loop->GetDisplayMode(), CQNLObject::kPolyline);
        EXPECT_TRUE(loop->m_DisplayFlags & CObjPtCloud::kFlagLineClosed);
        EXPECT_EQ(loop->GetColor(), CQNLView::ColorFromIndex(j));
        EXPECT_EQ(loop->GetColorIndex(), loop->GetId());
        ASSERT_EQ(loop->m_Points.size(), expected[i]->m_Points.size());
        EXPECT_EQ(loop->m_Points.front().state, expected[i]->m_Points.front().state);
    }
    for (CObjPtCloud* c : expected)
        delete c;
    // The meshes stay as they were.
    EXPECT_EQ(InGroup("Scan").size(), 2u);
    EXPECT_EQ(a->GetNumTriangles(), trianglesA);
}

TEST_F(MeshBoundariesCommand, ClosedMeshAddsNothing)
{
    auto* cube = new CObjTriMesh;
    MakeCube(*cube);
    cube->SetName("Cube");
    Doc().AddObject(nullptr, cube, 0);
    const size_t before = Objects().size();
    RunOn(33070, {cube});
    EXPECT_EQ(Objects().size(), before);
    EXPECT_TRUE(m_pLog->Has("MB: 0 boundaries\n"));
}

} // namespace
