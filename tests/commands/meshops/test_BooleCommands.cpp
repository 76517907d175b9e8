// The Boolean, intersection-curve, triangle-polygon and Delaunay commands run headless through
// the dispatcher by command id: the second selection, the "Keep old data" dialog, results and
// groups, failures as one message with the document unchanged, and undo.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/model/CQNLUndo.h"
#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/meshops/intersection/BooleChecks.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

class BooleCommands : public MeshCommandFixture {
protected:
    CObjTriMesh* AddMesh(CObjTriMesh* mesh, std::string name, float dx = 0, float dy = 0, float dz = 0)
    {
        for (CQNLPt& p : mesh->m_Points) {
            p.x += dx;
            p.y += dy;
            p.z += dz;
        }
        mesh->DropDerivedData();
        mesh->CalcBoundingBox();
        mesh->CalcNormals();
        mesh->SetName(std::move(name));
        mesh->SetGroupName("Input");
        mesh->SetDisplayMode(12);
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    CObjTriMesh* Cube(std::string name, float dx = 0, float dy = 0, float dz = 0)
    {
        auto* m = new CObjTriMesh;
        MakeCube(*m, 1.0f);
        return AddMesh(m, std::move(name), dx, dy, dz);
    }
    // Runs a two-input command: a chosen in the first selection dialog; the second stage then
    // offers the rest (taken at once when it is one object).
    void RunTwo(int command, CQNLObject* first)
    {
        Doc().SetupCommandByTypes("Select Mesh", {2}, command, -1);
        CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
        ASSERT_NE(dlg, nullptr);
        dlg->ChooseObjects({first});
        dlg->OnOK();
    }
    // The "Keep old data" dialog: its caption and start state are recorded, then the box is set
    // and OK pressed (or Cancel).
    void AnswerKeep(int keep, bool cancel = false)
    {
        HeadlessDialogs().m_ModalScript.push_back([this, keep, cancel](CQNLDialog& d) {
            m_Caption = d.GetWindowText();
            m_nKeepStart = d.IsDlgButtonChecked(1015);
            if (m_nKeepStart != keep)
                d.UserClick(1015);
            d.UserClick(cancel ? IDCANCEL : IDOK);
        });
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (CQNLObject* o : Objects())
            out.push_back(o->GetName() + "/" + o->GetGroupName());
        return out;
    }
    std::string m_Caption;
    int m_nKeepStart = -1;
};

} // namespace

TEST_F(BooleCommands, UnionIntersectionDifferenceByCommandId)
{
    const struct {
        int id;
        const char* caption;
        const char* undo;
        const char* group;
        double volume;
    } rows[] = {
        {33436, "Union", "Undo Unite meshes\tCtrl+Z", "Union", 2.0 - 0.28},
        {33339, "Intersection", "Undo Intersect meshes\tCtrl+Z", "Intersect", 0.28},
        {33437, "Difference", "Undo Subtracting meshes\tCtrl+Z", "Diff", 1.0 - 0.28},
    };
    for (const auto& row : rows) {
        SetUp();
        CObjTriMesh* a = Cube("A");
        Cube("B", 0.5f, 0.3f, 0.2f);
        App().m_nKOD = 1;
        AnswerKeep(0);
        RunTwo(row.id, a);
        EXPECT_EQ(m_Caption, row.caption);
        EXPECT_EQ(m_nKeepStart, 1) << "the box starts from the KOD setting";
        ASSERT_EQ(Names(), (std::vector<std::string>{std::string("A/") + row.group})) << row.caption;
        auto* result = dynamic_cast<CObjTriMesh*>(Objects().front());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetDisplayMode(), 12);
        EXPECT_NEAR(EnclosedVolume(*result), row.volume, 1e-3);
        EXPECT_TRUE(CheckBooleResult(*result).AllNone());
        EXPECT_EQ(UndoText(), row.undo);
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        Doc().OnUndo();
        std::vector<std::string> names = Names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"A/Input", "B/Input"})) << "undo brings both sources back";
        TearDown();
    }
}

TEST_F(BooleCommands, FailureCancelAndEmptyResultLeaveTheDocument)
{
    // Two open sheets: no try is possible, one message, nothing changes.
    auto* s1 = new CObjTriMesh;
    auto* s2 = new CObjTriMesh;
    MakeSheet(*s1, 3, 3);
    MakeSheet(*s2, 3, 3);
    CObjTriMesh* a = AddMesh(s1, "S1");
    AddMesh(s2, "S2", 1.5f, 0.5f, 0.0f);
    AnswerKeep(0);
    RunTwo(33436, a);
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Union failed!"}));
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Uniting...") << "the status text stays with the failure";
    EXPECT_EQ(Names(), (std::vector<std::string>{"S1/Input", "S2/Input"}));

    // Cancel in the dialog: nothing happens.
    HeadlessUI().m_Messages.clear();
    AnswerKeep(0, true);
    RunTwo(33437, a);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"S1/Input", "S2/Input"}));

    // Intersection of apart cubes is empty: nothing added; with "Keep old data" both stay.
    SetUp();
    CObjTriMesh* c = Cube("C");
    Cube("D", 3, 0, 0);
    AnswerKeep(1);
    RunTwo(33339, c);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"C/Input", "D/Input"}));
}

// Several meshes chosen first: none of them is offered for the second mesh, and the union takes
// the first of each selection; the others stay as they were. When every mesh was chosen first,
// there is nothing to ask for and nothing runs.
TEST_F(BooleCommands, TheFirstMeshOfEachSelectionIsUsed)
{
    CObjTriMesh* a = Cube("A");
    CObjTriMesh* b = Cube("B", 0.5f, 0.3f, 0.2f);
    CObjTriMesh* c = Cube("C", 5, 0, 0);
    AnswerKeep(0);
    Doc().SetupCommandByTypes("Select Mesh", {2}, 33436, -1);
    Choose("Select Mesh", {a, c});
    // B is the only other mesh: taken at once.
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A/Union", "C/Input"}));
    EXPECT_NE(Doc().m_Objects.FindById(c->GetId()), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindById(b->GetId()), nullptr) << "B went into the union's undo step";

    Doc().OnUndo();
    HeadlessDialogs().m_ModalScript.clear();
    Doc().SetupCommandByTypes("Select Mesh", {2}, 33436, -1);
    Choose("Select Mesh", {a, b, c});
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << "the missing second mesh is told";
    EXPECT_NE(HeadlessUI().m_Messages[0].find("needs a mesh other than the ones chosen before"), std::string::npos)
        << HeadlessUI().m_Messages[0];
    EXPECT_EQ(Objects().size(), 3u) << "no second mesh to ask for: nothing ran";
    EXPECT_EQ(Doc().m_nStage, 1);
}

TEST_F(BooleCommands, IntersectionCurvesAndTrianglePolygons)
{
    CObjTriMesh* a = Cube("A");
    CObjTriMesh* b = Cube("B", 0.5f, 0.3f, 0.2f);
    App().m_nDefaultPtSize = 3;
    RunTwo(33438, a);
    std::vector<CObjPtCloud*> curves;
    for (CQNLObject* o : Objects())
        if (auto* c = dynamic_cast<CObjPtCloud*>(o))
            curves.push_back(c);
    ASSERT_EQ(curves.size(), 1u);
    CObjPtCloud* curve = curves[0];
    EXPECT_EQ(curve->GetGroupName(), "Curve 1");
    EXPECT_EQ(curve->GetName(), "A");
    EXPECT_EQ(curve->GetColor(), 255);
    EXPECT_EQ(curve->GetDisplayMode(), 5);
    EXPECT_EQ(curve->GetPointSize(), 5.0f);
    EXPECT_EQ(curve->GetColorIndex(), curve->GetId());
    EXPECT_EQ(curve->m_DisplayFlags & (CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D),
              CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D);
    EXPECT_NE(Doc().m_Objects.FindById(a->GetId()), nullptr) << "the sources stay";
    EXPECT_NE(Doc().m_Objects.FindById(b->GetId()), nullptr);

    // One triangle cut by a polyline from edge to edge: two polygons.
    SetUp();
    auto* tri = new CObjTriMesh;
    AddTestPoint(*tri, 0, 0, 0);
    AddTestPoint(*tri, 4, 0, 0);
    AddTestPoint(*tri, 0, 4, 0);
    AddTestTriangle(*tri, 0, 1, 2);
    AddMesh(tri, "Tri");
    auto* cut = new CObjPtCloud;
    for (float x : {1.0f, 0.0f}) {
        CQNLPt p;
        p.x = x;
        p.y = 1.0f - x;
        cut->AddPoint(p);
    }
    cut->SetName("Cut");
    cut->CalcBoundingBox();
    Doc().AddObject(nullptr, cut, 0);
    AnswerKeep(0);
    // The one mesh and then the one curve are taken without a dialog.
    Doc().SetupCommandByTypes("Select Mesh", {2}, 33345, -1);
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_EQ(m_Caption, "Get Polygons Of Triangle");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Polygon 0/Input", "Polygon 1/Input"}));
    EXPECT_EQ(UndoText(), "Undo Get Polygons Of Triangle\tCtrl+Z");
    Doc().OnUndo();
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Cut/", "Tri/Input"}));
}

TEST_F(BooleCommands, DelaunayCommand)
{
    auto* sheet = new CObjTriMesh;
    MakeSheet(*sheet, 4, 4);
    for (CQNLPt& p : sheet->m_Points)
        p.x *= 8.0f;
    CObjTriMesh* m = AddMesh(sheet, "Sheet");
    auto* empty = new CObjTriMesh;
    empty->SetName("Empty");
    empty->SetGroupName("Scan");
    Doc().AddObject(nullptr, empty, 0);
    HeadlessDialogs().m_ModalScript.push_back([this](CQNLDialog& d) {
        m_Caption = d.GetWindowText();
        EXPECT_EQ(d.GetCheckedRadioButton(1033, 1034), 1033) << "MaxMin Angle (Delaunay) first";
        d.UserClick(1087); // keep the sources
        d.UserClick(IDOK);
    });
    Run(33557, {m, empty});
    EXPECT_EQ(m_Caption, "Delaunay");
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Optimizing mesh Empty(Scan) failed!"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Sheet/Input", "Empty/Scan", "Sheet/Optimized"}));
    EXPECT_EQ(UndoText(), "Undo Delaunay\tCtrl+Z");
}
