// Remove Penetration: each chosen element minus the antagonist, the antagonist's orientation
// rule, the all-or-nothing failure and the refusals.
#include <cmath>
#include <limits>

#include "tests/casting/FinishingSession.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/PunchedHoles.h"

namespace {

class RemovePenetration : public FinishingSession {
protected:
    // Runs the command as the dispatcher does, on the elements as stage-1 selection.
    void Run(const std::vector<CObjTriMesh*>& elements)
    {
        Doc().m_nPendingCommand = 33665;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(std::vector<CQNLObject*>(elements.begin(), elements.end()));
        Doc().ExecutePendingCommand();
    }
    // A square sheet at height z facing up or down: the antagonist's occlusal surface.
    CObjTriMesh* AddAntagonist(float z, bool facingUp)
    {
        CObjTriMesh sheet;
        MakeSheet(sheet, 20, 20, 1.0f, z, -10.0f, -10.0f);
        if (!facingUp)
            for (CQNLMeshTri& t : sheet.m_Triangles)
                std::swap(t.v[1], t.v[2]);
        sheet.CalcNormals();
        return AddMesh(sheet, "Antagonist", "Imported");
    }
};

float TopOf(const CObjTriMesh& mesh)
{
    float top = -1e9f;
    for (const CQNLPt& p : mesh.m_Points)
        top = std::max(top, p.z);
    return top;
}

} // namespace

TEST_F(RemovePenetration, TheElementLosesWhatReachesIntoTheAntagonistWhicheverWayItFaces)
{
    for (const bool facingUp : {true, false}) {
        SCOPED_TRACE(facingUp);
        TearDown();
        SetUp();
        CObjTriMesh* antagonist = AddAntagonist(1.0f, facingUp);
        const CObjTriMesh before(*antagonist);
        CObjTriMesh* element = AddBall("Clasp", "CastConst", 3.0f, 0.0f);
        PunchHoles(*element, {element->m_Triangles[700].v[0]});
        const int id = element->GetId();
        Run({element});
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(Doc().m_Objects.FindById(id), nullptr);
        const std::vector<CObjTriMesh*> results = InGroup("CastConst");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->GetName(), "Clasp");
        EXPECT_NEAR(TopOf(*results[0]), 1.0f, 0.05f);
        EXPECT_EQ(CountEdges(*results[0]).open, 0) << "the element's holes are closed first";
        EXPECT_TRUE(SameMesh(*antagonist, before)) << "flipped back";

        // Undo brings the element back as it was, hole included.
        Doc().OnUndo();
        CObjTriMesh* back = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindById(id));
        ASSERT_NE(back, nullptr);
        EXPECT_GT(CountEdges(*back).open, 0);
    }
}

// A closed antagonist is oriented by the volume it encloses: its normals sum to little along the
// insertion direction, and here (its top flattened, so that its top normals point straight up)
// to more than 0 even when it faces out.
TEST_F(RemovePenetration, AClosedAntagonistIsSubtractedWhicheverWayItsTrianglesRun)
{
    for (const bool outward : {true, false}) {
        SCOPED_TRACE(outward ? "facing out" : "facing in");
        TearDown();
        SetUp();
        CObjTriMesh ball;
        MakeBall(ball, 3, 3.0f, 0.0f, 0.0f, 4.0f);
        for (CQNLPt& p : ball.m_Points)
            if (p.z > 4.0f)
                p.z = 4.0f + 0.3f * (p.z - 4.0f);
        if (!outward)
            for (CQNLMeshTri& t : ball.m_Triangles)
                std::swap(t.v[1], t.v[2]);
        ball.CalcNormals();
        float zSum = 0;
        for (const CQNLPt& p : ball.m_Points)
            zSum += p.nz;
        EXPECT_EQ(zSum > 0, outward) << "the sum of the normals points the wrong way when it faces out";
        CObjTriMesh* antagonist = AddMesh(ball, "Antagonist", "Imported");
        const CObjTriMesh before(*antagonist);
        CObjTriMesh* element = AddBall("Clasp", "CastConst", 3.0f, 0.0f);
        Run({element});
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        const std::vector<CObjTriMesh*> results = InGroup("CastConst");
        ASSERT_EQ(results.size(), 1u);
        // The rim of the dish where the spheres cross lies at z = 2; nothing stays inside the
        // antagonist's lower half (a sphere of radius 3 about z = 4).
        EXPECT_NEAR(TopOf(*results[0]), 2.0f, 0.05f);
        float deepest = 0;
        for (const CQNLPt& p : results[0]->m_Points)
            deepest = std::max(deepest, 3.0f - std::sqrt(p.x * p.x + p.y * p.y + (p.z - 4) * (p.z - 4)));
        EXPECT_LT(deepest, 0.05f) << "the element lost what reaches into the antagonist";
        EXPECT_EQ(CountEdges(*results[0]).open, 0);
        EXPECT_TRUE(SameMesh(*antagonist, before)) << "flipped back";
    }
}

TEST_F(RemovePenetration, OneFailingElementChangesNothingAndSaysSoOnce)
{
    AddAntagonist(1.0f, true);
    std::vector<CObjTriMesh*> elements = {AddBall("A", "CastConst", 2.0f, -5.0f), AddBall("B", "CastConst", 2.0f, 0.0f),
                                          AddBall("C", "CastConst", 2.0f, 5.0f)};
    PunchHoles(*elements[0], {elements[0]->m_Triangles[100].v[0]});
    elements[1]->m_Points[3].x = std::numeric_limits<float>::quiet_NaN();
    Doc().m_Undo.Begin("Earlier Step");
    Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(elements[2]->GetId()));
    const EdgeCensus firstBefore = CountEdges(*elements[0]);
    Run(elements);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Removing penetration failed!\nThe antagonist could not be subtracted from the element "
                             "\"B\": its coordinates are not all numbers.");
    EXPECT_EQ(InGroup("CastConst"), elements);
    EXPECT_EQ(CountEdges(*elements[0]).open, firstBefore.open) << "holes are filled on copies only";
    std::string undo;
    EXPECT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Earlier Step\tCtrl+Z");
}

TEST_F(RemovePenetration, WithoutAnUnlockedAntagonistTheUserIsTold)
{
    CObjTriMesh* element = AddBall("A", "CastConst", 2.0f, 0.0f);
    for (const bool lockedAntagonist : {false, true}) {
        if (lockedAntagonist)
            AddAntagonist(1.0f, true)->m_nEditLock = 1;
        Messages().clear();
        Run({element});
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find("Antagonist"), std::string::npos);
        EXPECT_EQ(InGroup("CastConst"), std::vector<CObjTriMesh*>{element});
    }
}
