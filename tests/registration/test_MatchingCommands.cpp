// The commands "Matching", "Registration" and "Pre-Registration" through the document: moved
// copies in their groups, one undo step, and failures that leave the document as it was.
#include <gtest/gtest.h>

#include <vector>

#include "objects/CObjPtCloud.h"
#include "registration/CQNLMultiMatching.h"
#include "registration/CQNLRegiMatching.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/registration/RegistrationFixture.h"
#include "tests/support/ScriptedEsc.h"

using namespace regtest;

namespace {

// Runs the matching and registration commands on objects placed in the fixture's document, then
// reads the outcome from the object list, the undo name, the log and the collected messages. Each
// test derives its moving side from one shared scan by a known motion and keeps the vertex order,
// so point i of a result can be held against point i of the scan. The helpers add source objects,
// pick results by group name and tell which undo step is on offer. Tests on failure or ESC open an
// undo step of their own first, so that a step begun by the command would show.
class MatchingCommands : public MeshCommandFixture {
protected:
    CObjTriMesh* AddMesh(const CObjTriMesh& from, const std::string& name)
    {
        // The copy lives on the heap and is handed to the document; the tests use the returned
        // pointer but never delete it.
        auto* mesh = new CObjTriMesh;
        *mesh = from;
        mesh->CalcBoundingBox();
        mesh->SetName(name);
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    // Points are added in the mesh's vertex order, so index i means the same point in both; the
    // distance checks rely on this. The box is computed last, once all points are in.
    CObjPtCloud* AddVertexCloud(const CObjTriMesh& from, const std::string& name)
    {
        auto* cloud = new CObjPtCloud;
        for (const CQNLPt& p : from.m_Points)
            cloud->AddPoint(p);
        cloud->CalcBoundingBox();
        cloud->SetName(name);
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    // Yields an empty list when no object carries the group name, which is how the undo check sees
    // that the results are gone.
    std::vector<CQNLObject*> ObjectsInGroup(const std::string& group)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName() == group)
                out.push_back(o);
        return out;
    }
    std::string UndoName()
    {
        std::string name;
        Doc().m_Undo.GetMenuName(name);
        return name;
    }
};

} // namespace

TEST_F(MatchingCommands, MatchCloudsReplacesEveryObjectUnderOneUndoStep)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh& scan = Scan("lower_full_16k.ply");
    const CMotion motion = TwoDegreesHalfMillimetre(scan);
    CObjTriMesh moved;
    Moved(scan, motion, moved);
    CObjPtCloud* fixed = AddVertexCloud(scan, "Fixed");
    CObjPtCloud* moving = AddVertexCloud(moved, "Moving");
    CQNLMultiMatching matcher;
    matcher.m_bShowProgress = false;
    ASSERT_EQ(matcher.MatchClouds({moving, fixed}, 5.0f, 3.5f, 500, 1, 10, 1), 0);
    EXPECT_EQ(UndoName(), "Matching");
    const std::vector<CQNLObject*> matched = ObjectsInGroup("Matched");
    // An assertion that ends the test, because the code below reads entries 0 and 1.
    ASSERT_EQ(matched.size(), 2u);
    for (CQNLObject* o : matched)
        EXPECT_TRUE(o->GetName() == "Fixed" || o->GetName() == "Moving");
    // The fixed copy is where the fixed cloud was; the moved copy came back onto it.
    auto* fixedCopy = static_cast<CObjPtCloud*>(matched[0]->GetName() == "Fixed" ? matched[0] : matched[1]);
    // Results are told apart by name, so the test does not depend on their order in the document.
    auto* movedCopy = static_cast<CObjPtCloud*>(matched[0]->GetName() == "Fixed" ? matched[1] : matched[0]);
    // Exact equality on purpose: the fixed cloud must not shift even by rounding.
    EXPECT_EQ(fixedCopy->m_Points[100].x, scan.m_Points[100].x);
    // Root mean square distance over equal indices, summed in double. If every point were 0.01
    // off, the mean square would be 0.0001 and the root 0.01, inside the limit of 0.02.
    double sum = 0;
    CQNLMathCore math;
    for (size_t i = 0; i < scan.m_Points.size(); ++i)
        sum += math.SquaredDistance(&movedCopy->m_Points[i].x, &scan.m_Points[i].x);
    EXPECT_LT(std::sqrt(sum / scan.m_Points.size()), 0.02);
    // A single undo has to take away both copies and leave just the two sources.
    Doc().OnEditUndo();
    EXPECT_TRUE(ObjectsInGroup("Matched").empty());
    EXPECT_EQ(Objects().size(), 2u);
}

TEST_F(MatchingCommands, MatchingFailuresLeaveTheDocumentAndItsUndoStep)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh& scan = Scan("lower_full_16k.ply");
    CMotion far;
    far.t[2] = 300.0f;
    CObjTriMesh moved;
    Moved(scan, far, moved);
    CObjTriMesh* a = AddMesh(scan, "A");
    CObjTriMesh* b = AddMesh(moved, "B");
    // With this step on top, a failing command that began its own would change the name read
    // below.
    Doc().m_Undo.Begin("Earlier step");
    Doc().m_Undo.RecordCreatedId(a->GetId());
    CQNLMultiMatching matcher;
    // A list of one object fails with the same code as the pair of meshes lying 300 apart. The log
    // is read after both calls, so the check does not tell which of them wrote the line.
    EXPECT_EQ(matcher.MatchClouds({a}, 5.0f, 3.5f, 500, 1, 10, 0), -3);
    EXPECT_EQ(matcher.MatchMeshes({a, b}, 5.0f, 3.5f, 500, 1, 10, 0), -3);
    EXPECT_TRUE(m_pLog->Has("JUST SINGLE OBJECTS, NO MATCHING!!!!\n")) << m_pLog->Text();
    EXPECT_EQ(UndoName(), "Earlier step");
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_EQ(a->IsVisible(), 1);
    EXPECT_EQ(b->IsVisible(), 1);
}

TEST_F(MatchingCommands, RegisterMovesMeasuredAndCompanionsIntoRegistrated)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh& scan = Scan("lower_full_16k.ply");
    const CMotion motion = TwoDegreesHalfMillimetre(scan);
    CObjTriMesh moved;
    Moved(scan, motion, moved);
    AddMesh(scan, "Nominal");
    // Must be read before the next object is added, as it takes the last entry of the list.
    CQNLObject* nominal = Objects().back();
    CObjTriMesh* measured = AddMesh(moved, "Measured");
    // Built from the same moved vertices as the measured mesh, so the transform found for that
    // mesh must bring this cloud onto the scan too.
    CObjPtCloud* companion = AddVertexCloud(moved, "Companion");
    CQNLRegiMatching matcher;
    ASSERT_EQ(matcher.Register({nominal}, {measured}, {companion}, 10.0f, 500, 200, 15, 1), 0);
    EXPECT_EQ(UndoName(), "Registration");
    const std::vector<CQNLObject*> registrated = ObjectsInGroup("Registrated");
    // Two results from three objects: the measured mesh and its companion, while the nominal gets
    // no copy.
    ASSERT_EQ(registrated.size(), 2u);
    for (CQNLObject* o : registrated) {
        // Only meshes and clouds were added here, so whatever is not type 2 is cast to a cloud.
        const std::vector<CQNLPt>& pts = o->GetType() == 2 ? static_cast<CObjTriMesh*>(o)->m_Points
                                                           : static_cast<CObjPtCloud*>(o)->m_Points;
        CQNLMathCore math;
        double sum = 0;
        for (size_t i = 0; i < scan.m_Points.size(); ++i)
            sum += math.SquaredDistance(&pts[i].x, &scan.m_Points[i].x);
        EXPECT_LT(std::sqrt(sum / scan.m_Points.size()), 0.02) << o->GetName();
    }
    // Mixed nominal types are refused with a message.
    CObjPtCloud* cloud = AddVertexCloud(scan, "Cloud");
    // Clears earlier messages, so the single one counted below belongs to the refused call.
    HeadlessUI().Reset();
    EXPECT_EQ(matcher.Register({nominal, cloud}, {measured}, {}, 10.0f, 500, 200, 15, 1), -3);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Incompatible nominal types");
}

TEST_F(MatchingCommands, PreRegisterMovesAllMeasuredObjectsByOneTransform)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh& scan = Scan("lower_full_16k.ply");
    CObjTriMesh* nominal = AddMesh(scan, "Nominal");
    // Has to come before the vertex is copied, since the copy's normal serves as the turning axis.
    nominal->CalcNormals();
    // Two measured halves of a copy turned 30 degrees about the normal of a picked vertex.
    const int pick = static_cast<int>(scan.m_Points.size() / 2);
    const CQNLPt picked = nominal->m_Points[pick];
    const float none[3] = {0, 0, 0};
    const CMotion motion = TurnAndShift(&picked.x, &picked.nx, 30.0f, none);
    CObjTriMesh moved;
    Moved(*nominal, motion, moved);
    CObjPtCloud* m1 = AddVertexCloud(moved, "M1");
    CObjPtCloud* m2 = AddVertexCloud(moved, "M2");
    // Index i of M2 now answers index i + 100 of M1. The box is computed again because the points
    // were changed directly.
    m2->m_Points.erase(m2->m_Points.begin(), m2->m_Points.begin() + 100);
    m2->CalcBoundingBox();
    CQNLRegiMatching matcher;
    // The turn runs about an axis through the picked vertex with no shift, so that vertex and its
    // normal stay where they were. The same point and normal therefore serve for both the nominal
    // and the measured side.
    ASSERT_EQ(matcher.PreRegister({nominal}, {m1, m2}, &picked.x, &picked.x, &picked.nx, &picked.nx), 0);
    EXPECT_EQ(UndoName(), "Pre-Registration");
    const std::vector<CQNLObject*> pre = ObjectsInGroup("Pre-Registrated");
    ASSERT_EQ(pre.size(), 2u);
    auto* c1 = static_cast<CObjPtCloud*>(pre[0]->GetName() == "M1" ? pre[0] : pre[1]);
    auto* c2 = static_cast<CObjPtCloud*>(pre[0]->GetName() == "M1" ? pre[1] : pre[0]);
    // One transform for both: point 100 of M1 is point 0 of M2.
    EXPECT_EQ(c1->m_Points[100].x, c2->m_Points[0].x);
    // Compared without tolerance: equal input through one transform gives equal floats, while
    // separately found transforms would hardly agree to the last bit.
    EXPECT_EQ(c1->m_Points[100].z, c2->m_Points[0].z);
    // Thirty-degree steps find the turn back within the best fit's reach.
    CQNLMathCore math;
    // A coarse bound of 1.0 on one point, against 0.02 for the mean after a full registration.
    EXPECT_LT(std::sqrt(math.SquaredDistance(&c1->m_Points[0].x, &scan.m_Points[0].x)), 1.0f);
    HeadlessUI().Reset();
    EXPECT_EQ(matcher.PreRegister({nominal}, {m1, nominal}, &picked.x, &picked.x, &picked.nx, &picked.nx), -3);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Incompatible measured types");
}

// The matching shows its iterations as progress and ESC stops it: nothing moved, no undo step,
// and the clouds as they were (the matching works on copies: its point states and the normals
// it estimates never reach the document's clouds, also when it succeeds).
TEST_F(MatchingCommands, EscStopsTheMatchingAndTheDocumentsCloudsStayAsTheyWere)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh& scan = Scan("lower_full_16k.ply");
    CObjTriMesh moved;
    Moved(scan, TwoDegreesHalfMillimetre(scan), moved);
    CObjPtCloud* fixed = AddVertexCloud(scan, "Fixed");
    CObjPtCloud* moving = AddVertexCloud(moved, "Moving");
    // Marks each point with a state set by hand, so a write to the document's own points would
    // show.
    for (CObjPtCloud* cloud : {fixed, moving})
        for (CQNLPt& p : cloud->m_Points)
            p.state = 7;
    // A copy by value, taken after the marking and before any matching.
    const std::vector<CQNLPt> fixedPoints = fixed->m_Points;
    const auto unchanged = [&] {
        // A failed assertion leaves only this lambda, not the test that calls it.
        ASSERT_EQ(fixed->m_Points.size(), fixedPoints.size());
        for (size_t i = 0; i < fixedPoints.size(); ++i) {
            const CQNLPt &a = fixed->m_Points[i], &b = fixedPoints[i];
            ASSERT_TRUE(a.state == b.state && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz && a.x == b.x) << i;
        }
    };
    Doc().m_Undo.Begin("Earlier step");
    Doc().m_Undo.RecordCreatedId(fixed->GetId());
    {
        // Lives only in this block, so the second matching below runs without the scripted ESC.
        CScriptedEsc esc(1);
        CQNLMultiMatching matcher;
        EXPECT_EQ(matcher.MatchClouds({moving, fixed}, 5.0f, 3.5f, 500, 1, 10, 1), CQNLMultiMatching::kStoppedByEsc);
        EXPECT_GE(esc.m_Progress.m_nLastProgress, 0) << "the iterations showed as progress";
    }
    EXPECT_TRUE(m_pLog->Has("Matching stopped with ESC\n"));
    EXPECT_EQ(UndoName(), "Earlier step");
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_EQ(fixed->IsVisible(), 1);
    unchanged();

    CQNLMultiMatching matcher;
    ASSERT_EQ(matcher.MatchClouds({moving, fixed}, 5.0f, 3.5f, 500, 1, 10, 1), 0);
    EXPECT_EQ(ObjectsInGroup("Matched").size(), 2u);
    // Undo removes the copies but must keep the source clouds themselves, as the check below still
    // reads through the old pointer.
    Doc().OnEditUndo();
    ASSERT_EQ(Objects().size(), 2u);
    unchanged();
}

// The registration with its progress shown: ESC stops it with nothing moved and no undo step.
TEST_F(MatchingCommands, EscStopsTheRegistrationWithNothingMoved)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh& scan = Scan("lower_full_16k.ply");
    CObjTriMesh moved;
    Moved(scan, TwoDegreesHalfMillimetre(scan), moved);
    CObjTriMesh* nominal = AddMesh(scan, "Nominal");
    CObjTriMesh* measured = AddMesh(moved, "Measured");
    Doc().m_Undo.Begin("Earlier step");
    Doc().m_Undo.RecordCreatedId(nominal->GetId());
    CQNLRegiMatching registration;
    registration.m_bShowProgress = true;
    {
        CScriptedEsc esc(1);
        EXPECT_EQ(registration.Register({nominal}, {measured}, {}, 10.0f, 500, 200, 15, 1),
                  CQNLMultiMatching::kStoppedByEsc);
        EXPECT_EQ(esc.m_Progress.m_nLastProgress, 0) << "the bar is emptied";
    }
    EXPECT_TRUE(m_pLog->Has("Registration stopped with ESC\n"));
    EXPECT_EQ(UndoName(), "Earlier step");
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_EQ(measured->IsVisible(), 1);
    // The same matcher object runs again after the stop, so an interrupted run must not hinder the
    // next. With no companions, one result is expected.
    EXPECT_EQ(registration.Register({nominal}, {measured}, {}, 10.0f, 500, 200, 15, 1), 0);
    EXPECT_EQ(ObjectsInGroup("Registrated").size(), 1u);
}
