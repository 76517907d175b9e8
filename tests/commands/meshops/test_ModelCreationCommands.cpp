// The model creation commands run headless with their dialogs answered by scripts: Create Model
// of the stump caps failing without touching the document or the previous undo step, Create
// Model on stump lines replacing lines and jaw in one undo step, and Unify Z-Level replacing
// the stumps and naming the one whose border cannot carry a wall.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "meshops/modelling/CQNLCreateModel.h"
#include "meshops/modelling/CQNLCreateModelNew.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjLine.h"
#include "resources/ModelCreationIds.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/StumpScans.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Adds the helpers these tests share: putting named objects into the document, reading the object
// list and the name of the undo step, and queueing dialog answers. Most commands here are called
// directly on their classes with explicit objects, not through a command id.
class ModelCreationCommands : public MeshCommandFixture {
protected:
    // Returns the pointer with its own type, so an object can be created, added and kept in one
    // expression. The group name is left to the caller.
    template <class Object>
    Object* Add(Object* object, const std::string& name)
    {
        Doc().AddObject(nullptr, object, 0);
        object->SetName(name);
        return object;
    }
    std::string UndoStep()
    {
        std::string step;
        Doc().m_Undo.GetMenuName(step);
        return step;
    }
    // Walks the linked list from the front, so the result is in document order. The tests rely on
    // that when they compare whole lists or take results by position.
    std::vector<CQNLObject*> Objects()
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            out.push_back(o);
        return out;
    }
    // An earlier step the commands must leave alone when they change nothing.
    void EarlierStep(CQNLObject* object)
    {
        // Opens a named step and records the object as created in it. A command that began a step
        // of its own would change the name that UndoStep returns.
        Doc().m_Undo.Begin("Earlier Step");
        Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(object->GetId()));
    }
    void AnswerOk(std::function<void(CQNLDialog&)> check = {})
    {
        // The check is copied into the script because the dialog opens only after this call has
        // returned. An empty function tests false, so a call without an argument simply presses
        // OK.
        HeadlessDialogs().m_ModalScript.push_back([check](CQNLDialog& d) {
            if (check)
                check(d);
            d.UserClick(IDOK);
        });
    }
};

} // namespace

TEST_F(ModelCreationCommands, FailedStumpCapAddsNothingAndKeepsThePreviousStep)
{
    // A closed stump has no margin to grow a root from.
    auto* stump = new CObjTriMesh;
    MakeIcosphere(*stump, 2, 4.0f);
    Add(stump, "Stump");
    auto* jaw = new CObjTriMesh;
    MakeSheet(*jaw, 20, 20, 1.0f, -5.0f, -10.0f, -10.0f);
    Add(jaw, "Jaw");
    EarlierStep(jaw);
    AnswerOk([](CQNLDialog& d) {
        EXPECT_EQ(d.GetCheckedRadioButton(IDC_CM_AXIS_STUMP, IDC_CM_AXIS_Z), IDC_CM_AXIS_STUMP);
        EXPECT_EQ(d.GetCheckedRadioButton(IDC_CM_MILLING, IDC_CM_RP), IDC_CM_RP);
        // Start values are compared as numbers, so the way the dialog formats them, such as "10"
        // or "10.0", does not matter.
        const std::pair<int, std::string> fields[] = {{IDC_CM_ROOT_LENGTH, "10"}, {IDC_CM_ROOT_ANGLE, "5"},
                                                      {IDC_CM_DISTANCE, "2"},     {IDC_CM_ENLARGEMENT, "0.5"},
                                                      {IDC_CM_THICKNESS, "0.5"},  {IDC_CM_HOLE_RADIUS, "2"}};
        for (const auto& [id, text] : fields)
            EXPECT_FLOAT_EQ(std::stof(d.GetDlgItemText(id)), std::stof(text)) << id;
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_CM_KEEP_OLD_DATA), 0);
    });
    const std::vector<CQNLObject*> before = Objects();
    CQNLCreateModelNew().CreateModelCommand({stump}, jaw);
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{IDD_CREATE_MODEL_NEW});
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"Error creating model: the cap of Stump: the stump has no border to grow its root from"});
    // The list holds pointers, so this also fails if an object was replaced by an equal one.
    EXPECT_EQ(Objects(), before);
    EXPECT_EQ(UndoStep(), "Earlier Step");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

TEST_F(ModelCreationCommands, StumpAxisComesFromTheStumpsAxisLineUnlessZIsChosen)
{
    auto* stump = Add(new CObjTriMesh, "Stump 3");
    auto* line = new CObjLine(0);
    // The vector (3, 0, 4) has length 5, so the unit axis expected below is (0.6, 0, 0.8).
    line->SetEndPoint(3.0f, 0.0f, 4.0f);
    Add(line, "Stump 3");
    line->SetGroupName("Axis");
    auto* other = new CObjLine(0);
    other->SetEndPoint(0.0f, 1.0f, 0.0f);
    // This line carries the name of another stump. Had it been picked, the axis would point along
    // y, so the result shows that the line is matched by name.
    Add(other, "Stump 4");
    other->SetGroupName("axis");
    CQNLCreateModelNew model;
    float axis[3];
    model.GetStumpAxis(stump, 0, axis);
    EXPECT_NEAR(axis[0], 0.6f, 1e-6f);
    EXPECT_NEAR(axis[1], 0.0f, 1e-6f);
    EXPECT_NEAR(axis[2], 0.8f, 1e-6f);
    // With 1 as the second argument the axis is Z even though a matching line exists; with 0 the
    // line is used.
    model.GetStumpAxis(stump, 1, axis);
    EXPECT_EQ(std::vector<float>(axis, axis + 3), (std::vector<float>{0, 0, 1})) << "cone axis Z";
    // No line bears this name, so the lookup falls back to Z and does not borrow the axis of
    // another stump.
    auto* lone = Add(new CObjTriMesh, "Stump 9");
    model.GetStumpAxis(lone, 0, axis);
    EXPECT_EQ(std::vector<float>(axis, axis + 3), (std::vector<float>{0, 0, 1})) << "no axis line";
}

TEST_F(ModelCreationCommands, RootsAndTheCutJawReplaceLinesAndJawInOneStep)
{
    auto* jaw = new CObjTriMesh;
    MakeSheet(*jaw, 30, 30, 0.5f, 0.0f, -7.5f, -7.5f);
    Add(jaw, "Jaw");
    jaw->SetDisplayMode(CQNLObject::kGouraud);
    auto* line = new CObjPtCloud;
    // A circle of radius 3 around the origin in steps of 7.5 degrees: i = 12 gives (0, 3). The
    // loop stops at 47, so the first point is not repeated at the end.
    for (int i = 0; i < 48; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / 48;
        CQNLPt p;
        p.x = static_cast<float>(3.0 * std::cos(a));
        p.y = static_cast<float>(3.0 * std::sin(a));
        p.nz = 1;
        line->AddPoint(p);
    }
    // The points were added one by one, so the box is computed once they are all in place.
    line->CalcBoundingBox();
    Add(line, "Line");

    // Cancel changes nothing.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    CQNLCreateModel().CreateModelWithStumps({line}, jaw);
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{jaw, line}));
    EXPECT_EQ(UndoStep(), "");

    AnswerOk([](CQNLDialog& d) {
        EXPECT_FLOAT_EQ(std::stof(d.GetDlgItemText(IDC_CM_ROOT_LENGTH)), 10.0f);
        EXPECT_FLOAT_EQ(std::stof(d.GetDlgItemText(IDC_CM_ROOT_ANGLE)), 5.0f);
    });
    CQNLCreateModel().CreateModelWithStumps({line}, jaw);
    // The streamed text is evaluated only when the assertion fails, that is when a message exists,
    // so front() is not called on an empty list.
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    const std::vector<CQNLObject*> after = Objects();
    ASSERT_EQ(after.size(), 2u) << "lines and jaw replaced";
    EXPECT_EQ(after[0]->GetGroupName(), "Modelroot");
    EXPECT_EQ(after[0]->GetName(), "Line");
    EXPECT_EQ(after[0]->GetDisplayMode(), CQNLObject::kFlat);
    EXPECT_EQ(after[0]->GetColor(), 0xFFE8E8);
    EXPECT_EQ(after[1]->GetGroupName(), "Modeljaw");
    EXPECT_EQ(after[1]->GetDisplayMode(), CQNLObject::kGouraud) << "the jaw's display mode";
    auto* model = dynamic_cast<CObjTriMesh*>(after[1]);
    ASSERT_NE(model, nullptr);
    // The margin of 100 triangles asks for a whole region to be gone; losing a few triangles along
    // a cut would not be enough.
    EXPECT_LT(model->GetNumTriangles(), jaw->GetNumTriangles() - 100) << "the stump region is cut out";
    EXPECT_EQ(UndoStep(), "Create Model");
    Doc().m_Undo.Undo();
    // Two objects again, but the ids checked next show that they are the jaw and the line and not
    // the two results.
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_NE(Doc().m_Objects.FindById(jaw->GetId()), nullptr);
    EXPECT_NE(Doc().m_Objects.FindById(line->GetId()), nullptr);
}

TEST_F(ModelCreationCommands, UnifyZLevelReplacesTheStumpsAndNamesTheOneWithoutAWall)
{
    QNL_REQUIRE_SHARED_DATA();
    StumpScan scan;
    ASSERT_TRUE(LoadStumpScan({14}, scan));
    CObjTriMesh* stump = Add(new CObjTriMesh(scan.stumps[0]), "Stump 14");
    CObjPtCloud* line = Add(new CObjPtCloud(scan.lines[0]), "PL 14");
    // An upright strip 1 wide and 10 high: no wall can stand on what its border leaves.
    auto* strip = new CObjTriMesh;
    // Each row adds the point at x = 0 with index 2k and the one at x = 1 with index 2k + 1, for z
    // from -30 up to -20.
    for (int k = 0; k <= 10; ++k) {
        AddTestPoint(*strip, 0, 40, static_cast<float>(k) - 30);
        AddTestPoint(*strip, 1, 40, static_cast<float>(k) - 30);
    }
    // Two triangles per cell, wound the same way. For k = 0 they are 0, 1, 3 and 0, 3, 2, which
    // share the diagonal from 0 to 3.
    for (int k = 0; k < 10; ++k) {
        AddTestTriangle(*strip, 2 * k, 2 * k + 1, 2 * k + 3);
        AddTestTriangle(*strip, 2 * k, 2 * k + 3, 2 * k + 2);
    }
    strip->CalcBoundingBox();
    Add(strip, "Strip");
    AnswerOk([](CQNLDialog& d) {
        EXPECT_FLOAT_EQ(std::stof(d.GetDlgItemText(IDC_UZ_DISTANCE)), 10.0f);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_UZ_JUST_CLIPPING), 0);
    });
    CQNLCreateModel().UnifyZLevel({stump, strip}, {line});
    // Exactly one message, naming the strip: its failure neither stops nor taints the work on the
    // other stump.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error in Unify Z-Level Object Strip"});
    CObjTriMesh* unified = nullptr;
    // Searched by group, because the strip that failed is still in the document beside the result.
    for (CQNLObject* o : Objects())
        if (o->GetGroupName() == "Z-Unified")
            unified = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(unified, nullptr);
    EXPECT_EQ(unified->GetName(), "Stump 14");
    EXPECT_EQ(Doc().m_Objects.FindById(stump->GetId()), nullptr) << "keep old data off: replaced";
    EXPECT_NE(Doc().m_Objects.FindById(strip->GetId()), nullptr) << "the failed stump stays";
    float l[6], u[6];
    line->GetBoundingBox(l[0], l[1], l[2], l[3], l[4], l[5]);
    unified->GetBoundingBox(u[0], u[1], u[2], u[3], u[4], u[5]);
    // Index 4 holds the lowest z. The 10 is the start distance the script accepted unchanged, so a
    // line whose lowest point is at z = 2 would put the bottom at -8.
    EXPECT_EQ(u[4], l[4] - 10.0f) << "10 mm below the lowest preparation-line point";
    EXPECT_EQ(UndoStep(), "Unify Z-Level");
}
