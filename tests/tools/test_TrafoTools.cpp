// The rotate, scale and translate tools driven by control id as the user drives them: their
// previews on untouched sources, the refusals on OK, the results with their groups, point
// colours and states, one undo step, and Cancel leaving the document as it was.
#include "tests/app/ViewTestSupport.h"

#include <cmath>

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "resources/FrameworkWindowIds.h"
#include "tools/framework/CRotateDlg.h"
#include "tools/framework/CScaleDlg.h"
#include "tools/framework/CTranslationDlg.h"
#include "tools/framework/FrameworkToolRows.h"

namespace {

// A triangle (1,0,0) (0,2,0) (0,0,3) with its own point colours and states, the normal
// (1,1,0)/sqrt(2) at every point.
CObjTriMesh* ColouredTriangle(const char* name, float shift = 0.0f)
{
    // The shift moves the triangle along x only, so two meshes built with different shifts keep
    // the same y and z. A shift of 10 gives corners (11, 0, 0), (10, 2, 0) and (10, 0, 3).
    auto* mesh = new CObjTriMesh;
    const float corners[3][3] = {{1 + shift, 0, 0}, {shift, 2, 0}, {shift, 0, 3}};
    const int colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    // Each point gets a different colour and state, so a tool that drops, swaps or resets them
    // shows up in the comparison of a single point.
    for (int i = 0; i < 3; ++i) {
        CQNLPt p;
        p.x = corners[i][0], p.y = corners[i][1], p.z = corners[i][2];
        p.nx = p.ny = static_cast<float>(M_SQRT1_2);
        p.colour = colours[i];
        p.state = 10 + i;
        mesh->AddPoint(p);
    }
    // The stored normal is deliberately distinct from the one the corners span, (6, 3, 2) / 7
    // without a shift. The expected normals below therefore hold only when a tool transforms the
    // stored normal instead of computing a new one from the corners.
    CQNLMeshTri t;
    t.v[0] = 0, t.v[1] = 1, t.v[2] = 2;
    t.nx = t.ny = static_cast<float>(M_SQRT1_2);
    mesh->m_Triangles.push_back(t);
    mesh->m_bVertexColors = true;
    mesh->SetName(name);
    mesh->SetColor(0x80C0FF);
    mesh->CalcBoundingBox();
    return mesh;
}

// Open starts a tool on given objects, Find and UndoName read what its OK left in the document.
// Find and Open return null on a mismatch, so a test has to check the pointer before using it.
class TrafoTools : public ViewFixture {
protected:
    // An ASSERT cannot be used in a function that returns a value, so a failed open is only
    // recorded here and the caller stops the test with its own ASSERT_NE.
    template <class Tool>
    Tool* Open(std::vector<CQNLObject*> objects, int templateId)
    {
        auto* tool = dynamic_cast<Tool*>(QnlOpenFrameworkTool(new Tool, objects, templateId));
        EXPECT_NE(tool, nullptr);
        return tool;
    }
    // Returns the first object of the group in document order. The result is null when the group
    // is absent and also when that first object is not a mesh, so tests expecting several results
    // or a point list walk the list themselves.
    CObjTriMesh* Find(const char* group)
    {
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetGroupName() == group)
                return dynamic_cast<CObjTriMesh*>(o);
        return nullptr;
    }
    std::string UndoName()
    {
        std::string name;
        Doc().m_Undo.GetMenuName(name);
        return name;
    }
};

TEST_F(TrafoTools, RotateAboutZByTypedAngleKeepsColoursStatesAndUndoesInOneStep)
{
    CObjTriMesh* mesh = ColouredTriangle("Scan");
    Doc().AddObject(nullptr, mesh, 0);
    auto* tool = Open<CRotateDlg>({mesh}, IDD_ROTATE);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetWindowText(), "Rotation");
    // Each colour byte is halved and rounded down: 0x80 becomes 0x40, 0xC0 becomes 0x60 and 0xFF
    // becomes 0x7F.
    EXPECT_EQ(mesh->GetColor(), 0x40607F) << "the source is dimmed while the tool is open";
    EXPECT_FALSE(tool->IsDlgItemEnabled(IDC_ROT_POINT_X));
    EXPECT_FALSE(tool->IsDlgItemEnabled(IDC_TRAFO_PICK));
    ASSERT_TRUE(tool->UserSetText(IDC_ROT_ANGLE, "90"));
    tool->OnEditFocusLost(IDC_ROT_ANGLE);
    // The slider covers the full turn in 100 steps of 3.6 degrees, so 90 degrees is position 25.
    EXPECT_EQ(tool->GetPos(IDC_ROT_SLIDER), 25);
    ASSERT_TRUE(tool->UserClick(IDC_ROT_Z_AXIS));
    ASSERT_EQ(tool->GetCopies().size(), 1u);
    const auto* preview = dynamic_cast<const CObjTriMesh*>(tool->GetCopies()[0]);
    ASSERT_EQ(preview->GetNumPoints(), 3);
    EXPECT_NEAR(preview->m_Points[0].y, 1.0f, 1e-6f) << "(1, 0, 0) turns to (0, 1, 0)";
    EXPECT_EQ(mesh->m_Points[0].x, 1.0f) << "the source stays untouched";

    ASSERT_TRUE(tool->UserClick(IDOK));
    CObjTriMesh* rotated = Find("Rotated");
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(UndoName(), "Rotating");
    EXPECT_EQ(rotated->GetName(), "Scan");
    EXPECT_EQ(rotated->GetColor(), 0x80C0FF);
    EXPECT_TRUE(rotated->m_bVertexColors);
    // The source has left the document at this point, but the undo step still holds it, so its
    // points can be compared with the result.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rotated->m_Points[i].colour, mesh->m_Points[i].colour) << i;
        EXPECT_EQ(rotated->m_Points[i].state, 10 + i) << i;
    }
    // A quarter turn about z maps (x, y) to (-y, x): the point (0, 2, 0) lands on (-2, 0, 0) and
    // the normal (1, 1, 0) / sqrt(2) becomes (-1, 1, 0) / sqrt(2).
    EXPECT_NEAR(rotated->m_Points[1].x, -2.0f, 1e-6f);
    EXPECT_NEAR(rotated->m_Triangles[0].nx, -M_SQRT1_2, 1e-6f);
    EXPECT_EQ(Doc().m_Objects.FindById(mesh->GetId()), nullptr) << "without Keep old data the source went";
    EXPECT_EQ(Doc().m_nToolActive, 0);
    // A single undo has to do both halves: take the result out and bring the source back, in its
    // full colour rather than the dimmed one.
    Doc().OnEditUndo();
    EXPECT_EQ(Find("Rotated"), nullptr);
    EXPECT_NE(Doc().m_Objects.FindById(mesh->GetId()), nullptr);
    EXPECT_EQ(mesh->GetColor(), 0x80C0FF);
}

TEST_F(TrafoTools, RefusalsOnOkLeaveTheToolOpenAndCancelLeavesTheDocument)
{
    CObjTriMesh* mesh = ColouredTriangle("Scan");
    Doc().AddObject(nullptr, mesh, 0);
    const int count = Doc().m_Objects.GetCount();
    auto* rotate = Open<CRotateDlg>({mesh}, IDD_ROTATE);
    ASSERT_NE(rotate, nullptr);
    // The edits are number fields: OK takes the edit being typed into first and refuses its
    // text with the range, and the angle shows its value again.
    rotate->UserSetText(IDC_ROT_ANGLE, "400");
    rotate->UserClick(IDOK);
    EXPECT_EQ(rotate->GetDlgItemText(IDC_ROT_ANGLE), "0");
    // The point fields are enabled only by the custom choice, so it has to come before text is
    // typed into one of them.
    rotate->UserClick(IDC_ROT_CUSTOM);
    EXPECT_TRUE(rotate->IsDlgItemEnabled(IDC_ROT_POINT_X));
    rotate->UserSetText(IDC_ROT_POINT_Y, "abc");
    rotate->UserClick(IDOK);
    // One message per OK, in the order of the two attempts: 400 lies above the angle's range, and
    // "abc" is no number at all.
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Please enter a value between 0 and 360!",
                                                                 "Please enter a number between -10000 and 10000."}));
    EXPECT_EQ(Doc().m_Objects.GetCount(), count);
    EXPECT_EQ(Doc().m_nToolActive, 1) << "the tool stays open";
    rotate->UserClick(IDCANCEL);
    EXPECT_EQ(Doc().m_nToolActive, 0);
    EXPECT_EQ(Doc().m_Objects.GetCount(), count);
    EXPECT_EQ(mesh->GetColor(), 0x80C0FF);

    // Emptied so that the comparison below sees the scale tool's messages alone.
    HeadlessUI().m_Messages.clear();
    auto* scale = Open<CScaleDlg>({mesh}, IDD_SCALE);
    ASSERT_NE(scale, nullptr);
    scale->UserSetText(IDC_SCALE_Y, "-1");
    EXPECT_EQ(scale->GetDlgItemText(IDC_SCALE_X), "-1") << "Uniform mirrors the factor";
    EXPECT_EQ(scale->GetDlgItemText(IDC_SCALE_Z), "-1");
    scale->UserClick(IDOK);
    // All three factors read -1, yet there is one message: the first refusal ends the OK.
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Please enter a number between 0 and 100."});
    EXPECT_EQ(Doc().m_nToolActive, 1) << "the tool stays open";
    // Escape has to act like Cancel, with the object count and the source's colour as they were
    // before the tool opened.
    scale->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Doc().m_Objects.GetCount(), count);
    EXPECT_EQ(mesh->GetColor(), 0x80C0FF);
}

TEST_F(TrafoTools, ScaledNormalsAreTheSurfaceNormalsAndZeroFlattens)
{
    CObjTriMesh* mesh = ColouredTriangle("Scan");
    Doc().AddObject(nullptr, mesh, 0);
    auto* scale = Open<CScaleDlg>({mesh}, IDD_SCALE);
    ASSERT_NE(scale, nullptr);
    // Uniform starts checked, so this click clears it; otherwise the 2 typed for x would also go
    // into y and z.
    scale->UserClick(IDC_SCALE_UNIFORM);
    EXPECT_EQ(scale->IsDlgButtonChecked(IDC_SCALE_UNIFORM), 0);
    scale->UserSetText(IDC_SCALE_X, "2");
    EXPECT_EQ(scale->GetDlgItemText(IDC_SCALE_Y), "1") << "no mirroring without Uniform";
    scale->UserClick(IDC_TRAFO_KEEP_OLD);
    scale->UserClick(IDOK);
    const CObjTriMesh* scaled = Find("Scaled");
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(UndoName(), "Scaling");
    EXPECT_FLOAT_EQ(scaled->m_Points[0].x, 2.0f);
    // The surface stretched along x: its normal leans away from x, (1, 2, 0) / sqrt(5).
    EXPECT_NEAR(scaled->m_Triangles[0].nx, 1 / std::sqrt(5.0f), 1e-6f);
    // A normal is divided by the factors, not multiplied: (1, 1, 0) with x scaled by 2 gives (1/2,
    // 1, 0), which is (1, 2, 0) / sqrt(5) at unit length. Multiplying would give (2, 1, 0) and
    // tilt it the wrong way.
    EXPECT_NEAR(scaled->m_Triangles[0].ny, 2 / std::sqrt(5.0f), 1e-6f);
    EXPECT_NEAR(scaled->m_Points[2].ny, 2 / std::sqrt(5.0f), 1e-6f);
    EXPECT_EQ(scaled->m_Points[2].colour, 0xFF0000);
    EXPECT_EQ(scaled->m_Points[2].state, 12);
    EXPECT_NE(Doc().m_Objects.FindById(mesh->GetId()), nullptr) << "Keep old data kept the source";

    // A factor of 0 about the merge centre flattens onto its plane.
    auto* flat = Open<CScaleDlg>({mesh}, IDD_SCALE);
    ASSERT_NE(flat, nullptr);
    flat->UserClick(IDC_SCALE_UNIFORM);
    // The merge centre is the mean of the points, not the middle of the box: the z values 0, 0 and
    // 3 give 1, while the box middle would be 1.5.
    flat->UserClick(IDC_SCALE_MERGE);
    flat->UserSetText(IDC_SCALE_Z, "0");
    flat->UserClick(IDOK);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    // The first result is still in the document under the same group name, so Find could return
    // the wrong mesh. The loop skips it, and the counter makes the test fail if no second result
    // was found.
    int flattened = 0;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        if (auto* m = dynamic_cast<CObjTriMesh*>(o); m && o->GetGroupName() == "Scaled" && o != scaled) {
            for (const CQNLPt& p : m->m_Points)
                EXPECT_FLOAT_EQ(p.z, 1.0f) << "the merge centre's z";
            ++flattened;
        }
    EXPECT_EQ(flattened, 1);
}

TEST_F(TrafoTools, CentreOfGravityTurnsEachObjectAboutItsOwnCentre)
{
    CObjTriMesh* a = ColouredTriangle("A");
    CObjTriMesh* b = ColouredTriangle("B", 10.0f);
    Doc().AddObject(nullptr, a, 0);
    Doc().AddObject(nullptr, b, 0);
    // The centres are taken before the tool opens, as the reference for both turned copies.
    float ca[3], cb[3];
    a->GetCenter(ca);
    b->GetCenter(cb);
    auto* tool = Open<CRotateDlg>({a, b}, IDD_ROTATE);
    ASSERT_NE(tool, nullptr);
    tool->UserClick(IDC_ROT_CENTER);
    tool->UserMoveSlider(IDC_ROT_SLIDER, 50);
    EXPECT_EQ(tool->GetDlgItemText(IDC_ROT_ANGLE), "180.0");
    for (int i = 0; i < 2; ++i) {
        const auto* copy = dynamic_cast<const CObjTriMesh*>(tool->GetCopies()[i]);
        const float* c = i == 0 ? ca : cb;
        // The mean of the corners stays put only if each mesh turns about its own centre. The x
        // means are 1/3 and 10 1/3; a half turn about their common centre would swap them.
        float sum[3] = {0, 0, 0};
        for (const CQNLPt& p : copy->m_Points)
            sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
        EXPECT_NEAR(sum[0] / 3, c[0], 1e-4f) << i;
        EXPECT_NEAR(sum[1] / 3, c[1], 1e-4f) << i;
    }
    // Preview off gives the colours back at once; OK still applies the rotation.
    tool->UserClick(IDC_TRAFO_PREVIEW);
    EXPECT_EQ(a->GetColor(), 0x80C0FF);
    tool->UserClick(IDOK);
    // Both objects must give a result although the preview was switched off before OK.
    int rotated = 0;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        rotated += o->GetGroupName() == "Rotated";
    EXPECT_EQ(rotated, 2);
}

TEST_F(TrafoTools, TranslateTakesKeepOldDataFromTheSettingAndWorksOnPointLists)
{
    // Set before the tool opens, because the check box takes its starting state from it.
    App().m_nKOD = 1;
    auto* cloud = new CObjPtCloud;
    CQNLPt p;
    p.x = 1, p.colour = 0x123456, p.state = 7;
    cloud->AddPoint(p);
    cloud->SetName("Line");
    cloud->CalcBoundingBox();
    Doc().AddObject(nullptr, cloud, 0);
    // The dispatcher's row hands the tool the chosen point lists and meshes.
    Doc().m_Selection1 = {cloud};
    // The selection and the stage are in place before the row runs, since the row is given nothing
    // but the document.
    Doc().m_nStage = 1;
    const CQNLCommandRow* row = CQNLCommandRows::Get().Find(32911);
    ASSERT_NE(row, nullptr);
    (*row)(Doc());
    // The row does not hand back the tool it opens, so the tool is fetched as the view's active
    // element. The cast gives null if another tool, or none, was opened.
    auto* tool = dynamic_cast<CTranslationDlg*>(View().GetActiveElement());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetWindowText(), "Translate Objects");
    EXPECT_EQ(tool->IsDlgButtonChecked(IDC_TRAFO_KEEP_OLD), 1);
    tool->UserSetText(IDC_TRANS_Z, "2.5");
    tool->OnEditFocusLost(IDC_TRANS_Z);
    tool->UserClick(IDOK);
    // Find returns meshes only, so the moved point list is searched for here.
    const CObjPtCloud* moved = nullptr;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == "Translated")
            moved = dynamic_cast<CObjPtCloud*>(o);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(UndoName(), "Translation");
    EXPECT_FLOAT_EQ(moved->m_Points[0].z, 2.5f);
    EXPECT_EQ(moved->m_Points[0].colour, 0x123456);
    EXPECT_EQ(moved->m_Points[0].state, 7);
    EXPECT_NE(Doc().m_Objects.FindById(cloud->GetId()), nullptr);
}

} // namespace
