// Remove Penetration: each chosen element minus the antagonist, the antagonist's orientation
// rule, the all-or-nothing failure and the refusals.
#include <cmath>
#include <limits>
#include <regex>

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
    // The one message shown matches the pattern.
    void ExpectTold(const std::string& pattern)
    {
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(std::regex_search(Messages()[0], std::regex(pattern))) << pattern << "\nin: " << Messages()[0];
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
        // The cap above the sheet: 2 mm of a ball of 3 mm, pi h^2 (3R - h) / 3 = 29.3 mm3 (a little
        // less of the faceted ball), its deepest point the ball's top, 2 mm beyond the sheet.
        ExpectTold("^Remove Penetration removed what the antagonist reaches into:\n    Clasp \\(CastConst\\): "
                   "2[89]\\.[0-9]{2} mm3 removed, the antagonist reached (1\\.9[89]|2\\.00) mm deep \\(deepest at -?0\\.[0-9], -?0\\.[0-9], (2\\.9|3\\.0)\\)$");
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
        // The element's top, at z = 3, lies 2 mm inside the antagonist.
        ExpectTold("^Remove Penetration removed what the antagonist reaches into:\n    Clasp \\(CastConst\\): [0-9.]+ mm3 "
                   "removed, the antagonist reached (1\\.9[0-9]|2\\.00) mm deep \\(deepest at -?0\\.[0-9], -?0\\.[0-9], (2\\.9|3\\.0)\\)$");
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

// Where the antagonist reaches into some chosen elements, only those change and the message
// names each with what it lost, the others with nothing; where it reaches into none (lying
// apart, or grazing one by less than 0.01 mm) the user is told so, no element changes and no
// undo step is added.
TEST_F(RemovePenetration, WhatWasRemovedIsToldAndNothingPenetratingChangesNothing)
{
    AddAntagonist(1.0f, true);
    CObjTriMesh* low = AddBall("Connector", "CastConst", 0.9f, -5.0f);
    CObjTriMesh* high = AddBall("Connector", "CastConst", 1.5f, 5.0f);
    Run({low, high});
    ExpectTold("^Remove Penetration removed what the antagonist reaches into:\n    Connector \\(CastConst\\) 1: nothing "
               "penetrates\n    Connector \\(CastConst\\) 2: [0-9.]+ mm3 removed, the antagonist reached 0\\.(49|50) mm "
               "deep \\(deepest at (4\\.9|5\\.0|5\\.1), -?0\\.[0-9], 1\\.[45]\\)$");
    std::vector<CObjTriMesh*> now = InGroup("CastConst");
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0], low) << "the element the antagonist does not reach stays as it is";
    EXPECT_NE(now[1], high);
    EXPECT_NEAR(TopOf(*now[1]), 1.0f, 0.05f);

    const struct {
        const char* what;
        float sheet;
    } apart[] = {{"apart", 3.0f}, {"grazing by 0.005 mm", 0.895f}};
    for (const auto& c : apart) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AddAntagonist(c.sheet, true);
        CObjTriMesh* element = AddBall("Clasp", "CastConst", 0.9f, 0.0f);
        Doc().m_Undo.Begin("Earlier Step");
        Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(element->GetId()));
        Run({element});
        ExpectTold("^Nothing penetrates: the antagonist reaches into none of the chosen elements \\(none by 0\\.01 mm or "
                   "more\\)\\. Nothing was changed\\.\n    Clasp \\(CastConst\\): nothing penetrates$");
        EXPECT_EQ(InGroup("CastConst"), std::vector<CObjTriMesh*>{element});
        std::string undo;
        EXPECT_TRUE(Doc().OnUpdateUndo(undo));
        EXPECT_EQ(undo, "Undo Earlier Step\tCtrl+Z") << "no undo step for nothing";
    }
}
