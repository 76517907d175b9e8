// Free-form modelling: the 3-D engine's region, falloff, limits against boundary meshes, history,
// OK and Cancel on small sheets; the parameter dialog and the tool driven by control id, pick and
// wheel events on a headless session; and the limits of both engines on a real jaw scan against
// the opposing one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/modelling/CQNL2DModelling.h"
#include "meshops/modelling/CQNL3DModelling.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/modelling/C3DModelParamsDlg.h"
#include "tools/modelling/C3DModellingDlg.h"
#include "tests/support/RangedFields.h"

namespace {

// Flag bit for a held CTRL key, in the last argument of OnBeforePick and OnPick.
constexpr unsigned kControl = 8;

// The scenes are flat sheets, so a vertex's z is directly the distance it was moved and the
// expected results can be worked out by hand. The sheets belong to the document; an engine takes
// its source out of there and puts a working mesh in its place until it ends.
class FreeFormModelling : public ViewFixture {
protected:
    // A sheet of 20 x 20 squares of 0.5 mm in z = 0 around the origin, facing +z.
    CObjTriMesh* AddSheet(const std::string& name, float z = 0.0f)
    {
        auto* sheet = new CObjTriMesh;
        // 20 squares of 0.5 make 10, and the corner at -5 puts the sheet between -5 and 5. The
        // origin is then a vertex shared by several triangles.
        MakeSheet(*sheet, 20, 20, 0.5f, z, -5.0f, -5.0f);
        Doc().AddObject(nullptr, sheet, 0);
        sheet->SetName(name);
        return sheet;
    }
    // The triangle of the sheet under the origin.
    static int TriangleAtOrigin(CObjTriMesh& mesh)
    {
        // Takes the triangle whose centre is nearest to (0.1, 0.1, 0), a little off the shared
        // vertex at the origin. Among equally near ones the first is kept. A mesh without
        // triangles gives -1.
        int best = -1;
        float bestDistance = 1e30f;
        for (int i = 0; i < mesh.GetNumTriangles(); ++i) {
            float c[3];
            mesh.GetTriangleCenter(i, c);
            // Height counts as well: when a second sheet at z = 0.2 has been appended to the mesh,
            // the triangle is still found in the one at z = 0.
            const float d = std::hypot(c[0] - 0.1f, c[1] - 0.1f, c[2]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
    // Looks at all points, not just the patch, so a vertex moved by mistake anywhere shows up. A
    // mesh without points gives -1e30.
    static float MaxZ(const CObjTriMesh& mesh)
    {
        float z = -1e30f;
        for (const CQNLPt& p : mesh.m_Points)
            z = std::max(z, p.z);
        return z;
    }
    static float MinZ(const CObjTriMesh& mesh)
    {
        float z = 1e30f;
        for (const CQNLPt& p : mesh.m_Points)
            z = std::min(z, p.z);
        return z;
    }
};

// The picked point, used together with the triangle from TriangleAtOrigin. The offset of 0.1 must
// be the same in both places, or point and triangle would no longer belong together.
const float kOrigin[3] = {0.1f, 0.1f, 0.0f};
// The normal of the sheets, for tests that do not need CalcDirection.
const float kUp[3] = {0, 0, 1};

TEST(FreeFormModellingWeight, FallsFromTheInnerCoreToZeroAtTheRadius)
{
    struct Case {
        float distance, radius;
        int transition;
        float weight;
    };
    // The transition is the percentage of the radius over which the weight falls. With R = 2 and
    // 90 the core reaches 0.2, and 1.1 lies halfway through the remaining 1.8, which gives 0.5.
    // With 50 the core reaches 1 and 1.5 is halfway again. With 0 everything inside has full
    // weight. The last case has radius 0 and must give 1, not a division by zero.
    for (const Case& c : {Case{1.1f, 2.0f, 90, 0.5f}, Case{0.1f, 2.0f, 90, 1.0f}, Case{1.9f, 2.0f, 0, 1.0f},
                          Case{0.0f, 2.0f, 100, 1.0f}, Case{2.0f, 2.0f, 100, 0.0f}, Case{1.5f, 2.0f, 50, 0.5f},
                          Case{0.0f, 0.0f, 90, 1.0f}})
        EXPECT_NEAR(CQNL3DModelling::Weight(c.distance, c.radius, c.transition), c.weight, 1e-5f)
            << "d " << c.distance << " R " << c.radius << " t " << c.transition;
}

TEST_F(FreeFormModelling, ThePatchIsTheConnectedDiscAndMovesAlongTheNormalWithoutClampWhenUnbounded)
{
    CObjTriMesh* source = AddSheet("sheet");
    // A second, disconnected sheet 0.2 mm above lies within the radius but is not taken.
    CObjTriMesh* other = AddSheet("other", 0.2f);
    // Both sheets are now one mesh without a common vertex. The separate copy is deleted from the
    // document, so the upper sheet exists just as part of the source.
    source->Append(other);
    Doc().m_Objects.DeleteById(other->GetId());
    CQNL3DModelling engine;
    CObjTriMesh* working = engine.PrepareModelling(source, {}, 1.0f);
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->GetGroupName(), "Modeled");
    EXPECT_EQ(Doc().m_Objects.FindById(source->GetId()), nullptr) << "the source is out of the document";

    engine.SelectRegion(1.2f, TriangleAtOrigin(*working), kOrigin);
    ASSERT_FALSE(engine.m_SelectedVertices.empty());
    for (const CQNLPt* p : engine.m_SelectedVertices) {
        EXPECT_EQ(p->z, 0.0f) << "only the picked sheet";
        EXPECT_LT(std::hypot(p->x - kOrigin[0], p->y - kOrigin[1]), 1.2f);
    }
    float direction[3];
    // An answer of 0 means that a direction was found.
    EXPECT_EQ(engine.CalcDirection(kOrigin, 0.3f, direction), 0);
    EXPECT_NEAR(direction[2], 1.0f, 1e-5f);
    // The order is region, limits, deformation, commit: the limits are worked out for the selected
    // vertices along this direction, so a new region or direction needs them again.
    engine.CalcBoundaries(direction);
    // Transition 0: rigid; the engine does not clamp an amount beyond the maximum material.
    engine.Deform(5.0f, 1.2f, 0, direction);
    engine.Commit();
    // Counts over the whole mesh. If the number at z = 5 equals the size of the selection, the
    // selected vertices all moved the full way and no others went with them. The maximum material
    // given above was 1, yet 5 is reached.
    int moved = 0;
    for (const CQNLPt& p : working->m_Points)
        if (std::fabs(p.z - 5.0f) < 1e-5f)
            ++moved;
    EXPECT_EQ(moved, static_cast<int>(engine.m_SelectedVertices.size()));
    engine.Cancel();
}

TEST_F(FreeFormModelling, BoundaryMeshesStopEachVertexOnBothSides)
{
    CObjTriMesh* source = AddSheet("sheet");
    CObjTriMesh* above = AddSheet("above", 1.0f);
    CQNL3DModelling engine;
    CObjTriMesh* working = engine.PrepareModelling(source, {above}, 2.0f);
    engine.SelectRegion(1.5f, TriangleAtOrigin(*working), kOrigin);
    float lower = 0, upper = 0;
    // The boundary sheet is 1.0 above the picked point, hence the upper limit of 1. For a ray that
    // meets nothing the limit stays 0, which does not mean that the vertex cannot move.
    engine.CalcCentreLimits(kOrigin, lower, upper, kUp);
    EXPECT_NEAR(upper, 1.0f, 1e-4f);
    EXPECT_EQ(lower, 0.0f) << "the inward ray misses the boundary";
    engine.CalcBoundaries(kUp);
    engine.Deform(3.0f, 1.5f, 0, kUp);
    // Upwards the sheet at 1.0 stops the patch 0.005 short, at 0.995. The selected vertices are
    // pointers into the working mesh's point array, so subtracting its start gives the index into
    // the displaced points. They would dangle if that array were reallocated.
    for (const CQNLPt* p : engine.m_SelectedVertices)
        EXPECT_NEAR(engine.m_DisplacedPoints[p - working->m_Points.data()].z, 0.995f, 1e-4f);
    engine.Deform(-3.0f, 1.5f, 0, kUp);
    // Downwards no mesh is in the way and the maximum material of 2 takes over, again less 0.005,
    // which gives -1.995. The second Deform starts from the undeformed sheet, not from the raised
    // result of the first, since nothing was committed in between.
    for (const CQNLPt* p : engine.m_SelectedVertices)
        EXPECT_NEAR(engine.m_DisplacedPoints[p - working->m_Points.data()].z, -1.995f, 1e-4f);
    engine.Cancel();
}

TEST_F(FreeFormModelling, ElevenCommitsKeepTheTenNewestStates)
{
    CObjTriMesh* source = AddSheet("sheet");
    CQNL3DModelling engine;
    // A maximum material of 20 is far above the 1.1 reached in the end, so no limit gets in the
    // way of the counting.
    CObjTriMesh* working = engine.PrepareModelling(source, {}, 20.0f);
    const int triangle = TriangleAtOrigin(*working);
    for (int step = 1; step <= 11; ++step) {
        // The patch is picked where it now lies.
        const float centre[3] = {kOrigin[0], kOrigin[1], 0.1f * static_cast<float>(step - 1)};
        // Before step 11 the patch lies at 1.0, as far from z = 0 as the selection radius, so a
        // centre left at 0 would no longer fit it. The triangle index stays valid because
        // deforming moves points and leaves the triangles alone.
        engine.SelectRegion(1.0f, triangle, centre);
        engine.CalcBoundaries(kUp);
        engine.Deform(0.1f, 1.0f, 0, kUp);
        engine.Commit();
    }
    EXPECT_NEAR(MaxZ(*working), 1.1f, 1e-4f);
    int undos = 0;
    // Undo answers whether a further step back remains, so the step that reaches the oldest state
    // is carried out but not counted. Ten steps of 0.1 lead from 1.1 to 0.1 while the counter
    // shows 9.
    while (engine.Undo())
        ++undos;
    EXPECT_EQ(undos, 9) << "ten states back, the last undo answers false";
    EXPECT_NEAR(MaxZ(*working), 0.1f, 1e-4f) << "the oldest kept state is after the first commit";
    EXPECT_FALSE(engine.Undo());
    int redos = 0;
    // Redo answers in the same way: nine counted steps and a tenth that reaches the newest state
    // and ends the loop.
    while (engine.Redo())
        ++redos;
    EXPECT_NEAR(MaxZ(*working), 1.1f, 1e-4f) << "redo returns to the newest state";
    EXPECT_EQ(redos, 9);
    engine.Cancel();
}

TEST_F(FreeFormModelling, FinishLeavesOneUndoStepAndCancelKeepsTheSourceAndThePreviousStep)
{
    CObjTriMesh* source = AddSheet("sheet");
    const int id = source->GetId();
    // An older undo step is planted first, to show that cancelling neither removes nor replaces
    // it.
    Doc().m_Undo.Begin("Earlier Step");
    Doc().m_Undo.RecordCreatedId(static_cast<unsigned>(id));
    {
        CQNL3DModelling engine;
        engine.PrepareModelling(source, {}, 1.0f);
        engine.Cancel();
    }
    EXPECT_EQ(Doc().m_Objects.FindById(id), source) << "the source is back with its own id";
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), 1);
    EXPECT_EQ(step, "Earlier Step");

    CQNL3DModelling engine;
    CObjTriMesh* working = engine.PrepareModelling(source, {}, 1.0f);
    engine.SelectRegion(1.0f, TriangleAtOrigin(*working), kOrigin);
    engine.CalcBoundaries(kUp);
    engine.Deform(0.5f, 1.0f, 0, kUp);
    // Finish is called without a Commit, so it has to take over the deformation that is still
    // pending.
    engine.Finish("3D Modelling");
    EXPECT_NEAR(MaxZ(*working), 0.5f, 1e-5f) << "the pending move is applied";
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), 1);
    EXPECT_EQ(step, "3D Modelling");
    // One Undo must swap the meshes back: the original object returns under its old id and the
    // working mesh is gone.
    Doc().m_Undo.Undo();
    EXPECT_EQ(Doc().m_Objects.FindById(id), source);
    EXPECT_EQ(Doc().m_Objects.FindById(working->GetId()), nullptr);
}

TEST_F(FreeFormModelling, AToolClosedWithoutOkOrCancelGivesTheSourceBack)
{
    CObjTriMesh* source = AddSheet("sheet");
    const int id = source->GetId();
    int workingId = -1;
    {
        // The inner block ends the engine's life with neither Finish nor Cancel, so the destructor
        // has to put things right. Just the id of the working mesh is kept, because the mesh
        // itself may not outlive the engine.
        CQNL3DModelling engine;
        workingId = engine.PrepareModelling(source, {}, 1.0f)->GetId();
        ASSERT_EQ(Doc().m_Objects.FindById(id), nullptr) << "the source is unlinked while modelling";
    }
    EXPECT_EQ(Doc().m_Objects.FindById(id), source);
    EXPECT_EQ(Doc().m_Objects.FindById(workingId), nullptr);
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << "no undo step, yet " << step;
}

// ---- Dialogs ------------------------------------------------------------------------------------

class ModellingDialogs : public FreeFormModelling {
protected:
    // If an assertion ends a test early, a tool may still be open with the source unlinked from
    // the document. It is cancelled before the base class takes the view and document down.
    void TearDown() override
    {
        if (auto* tool = dynamic_cast<CInteractionDlg*>(View().GetActiveElement()))
            tool->OnCancel();
        FreeFormModelling::TearDown();
    }
    // Both dialogs become the view's active element, the parameter dialog first and the tool after
    // its OK. Each helper gives null while something else is active, so the tests also use them to
    // see which one is open.
    C3DModelParamsDlg* Params() { return dynamic_cast<C3DModelParamsDlg*>(View().GetActiveElement()); }
    C3DModellingDlg* Tool() { return dynamic_cast<C3DModellingDlg*>(View().GetActiveElement()); }
    // 3D Modelling through its dispatcher row on the mesh.
    void Run3DModelling(CObjTriMesh* mesh)
    {
        // The command takes its mesh from the selection, so that has to be set before the row is
        // called. A failed assertion here leaves this helper only, which is why callers check
        // Params() afterwards where they depend on it.
        Doc().m_Selection1 = {mesh};
        const CQNLCommandRow* row = CQNLCommandRows::Get().Find(33119);
        ASSERT_NE(row, nullptr);
        (*row)(Doc());
    }
};

TEST_F(ModellingDialogs, ParameterDialogOffersTheOtherMeshesAndOpensTheTool)
{
    // An equilateral triangle of 0.3 mm edges: 100 average edge lengths are 30 mm.
    auto* mesh = new CObjTriMesh;
    AddTestPoint(*mesh, 0, 0, 0);
    AddTestPoint(*mesh, 0.3f, 0, 0);
    AddTestPoint(*mesh, 0.15f, 0.3f * std::sqrt(3.0f) / 2, 0);
    AddTestTriangle(*mesh, 0, 1, 2);
    mesh->CalcBoundingBox();
    Doc().AddObject(nullptr, mesh, 0);
    CObjTriMesh* visible = AddSheet("visible", 1.0f);
    CObjTriMesh* hidden = AddSheet("hidden", 2.0f);
    hidden->SetVisible(0);
    App().m_nSelectFrame = 1;
    Run3DModelling(mesh);
    C3DModelParamsDlg* params = Params();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->GetWindowText(), "3D Modeling");
    EXPECT_EQ(params->GetDlgItemText(IDC_MP_MAX_RADIUS), "30.00000");
    EXPECT_EQ(params->GetDlgItemText(IDC_MP_MAX_MATERIAL), "30.00000");
    ASSERT_EQ(params->GetCount(IDC_MP_FILTER), 2) << "only the categories that have candidates";
    EXPECT_EQ(params->GetLBText(IDC_MP_FILTER, 1), "Triangle Meshes");

    // The height before and after the button is compared, because the list belongs to the part of
    // the window that is folded away at first.
    int left, top, right, bottom;
    params->GetWindowRect(left, top, right, bottom);
    const int collapsed = bottom - top;
    EXPECT_FALSE(params->IsDlgItemEnabled(IDC_MP_LIST));
    ASSERT_TRUE(params->UserClick(IDC_MP_MORE_LESS));
    EXPECT_EQ(params->GetDlgItemText(IDC_MP_MORE_LESS), "<< Less");
    params->GetWindowRect(left, top, right, bottom);
    EXPECT_GT(bottom - top, collapsed);
    // The mesh being modelled is not offered as its own boundary, so of three meshes just the
    // visible sheet is left.
    ASSERT_EQ(params->GetCount(IDC_MP_LIST), 1) << "hidden candidates are left out";
    ASSERT_TRUE(params->UserClick(IDC_MP_IGNORE_HIDDEN));
    ASSERT_EQ(params->GetCount(IDC_MP_LIST), 2);
    EXPECT_EQ(params->GetObjects(), std::vector<CQNLObject*>{visible}) << "only visible ones can be picked";

    // SHIFT picks: without CTRL the picked entry alone, with CTRL a toggle that keeps the others.
    params->SetSel(IDC_MP_LIST, 1, true);
    // Entry 1 was selected, entry 0 is picked without CTRL, and entry 0 alone remains.
    params->OnPick(visible, 0, 0, nullptr, 0);
    EXPECT_EQ(params->GetSelItems(IDC_MP_LIST), std::vector<int>{0});
    params->SetSel(IDC_MP_LIST, 1, true);
    // Both entries are selected at this point, so the CTRL pick takes entry 0 out, and the next
    // one puts it back.
    params->OnPick(visible, 0, 0, nullptr, kControl);
    EXPECT_EQ(params->GetSelItems(IDC_MP_LIST), std::vector<int>{1});
    params->OnPick(visible, 0, 0, nullptr, kControl);
    EXPECT_EQ(params->GetSelItems(IDC_MP_LIST), (std::vector<int>{0, 1}));
    EXPECT_EQ(View().GetHighlightList().size(), 2u);

    ASSERT_TRUE(params->UserClick(IDOK));
    C3DModellingDlg* tool = Tool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 347);
    EXPECT_EQ(tool->m_BoundaryMeshes.size(), 2u);
    // Both sheets have the same number of triangles, so the merged boundary has twice that of one.
    // The hidden sheet counts too, as it was selected in the list.
    EXPECT_EQ(tool->m_Engine.m_pBoundaryMesh->GetNumTriangles(), 2 * visible->GetNumTriangles())
        << "two boundary meshes are merged";
    EXPECT_TRUE(View().GetHighlightList().empty());
}

TEST_F(ModellingDialogs, PicksStartAtZeroAndTheEditsAndTheWheelMoveThePatch)
{
    CObjTriMesh* mesh = AddSheet("sheet");
    const int id = mesh->GetId();
    Run3DModelling(mesh);
    ASSERT_NE(Params(), nullptr);
    // The limits of the tool come from this dialog: 10 for the radius and 1 for the amount in
    // either direction. The expected texts and slider positions below are based on them.
    Params()->SetDlgItemText(IDC_MP_MAX_RADIUS, "10");
    Params()->SetDlgItemText(IDC_MP_MAX_MATERIAL, "1");
    ASSERT_TRUE(Params()->UserClick(IDOK));
    C3DModellingDlg* tool = Tool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetPos(IDC_M3_RADIUS_SLIDER), 90);
    EXPECT_EQ(tool->GetPos(IDC_M3_MATERIAL_SLIDER), 50);
    EXPECT_EQ(tool->GetPos(IDC_M3_TRANSITION_SLIDER), 10);
    EXPECT_FALSE(tool->IsDlgItemEnabled(IDOK));
    CObjTriMesh* working = tool->m_Engine.m_pWorkingMesh;
    float hit[3] = {kOrigin[0], kOrigin[1], kOrigin[2]};
    // OnBeforePick comes ahead of OnPick with the same flags, as in the CTRL pick further down,
    // where the pending move is committed.
    tool->OnBeforePick(0, 0, 0);
    tool->OnPick(working, 0, TriangleAtOrigin(*working), hit, 0);
    EXPECT_EQ(tool->m_nState, C3DModellingDlg::kModelling);
    EXPECT_EQ(MaxZ(*working), 0.0f) << "a pick starts with amount 0";

    ASSERT_TRUE(tool->UserSetText(IDC_M3_MATERIAL, "-0.5"));
    // Typed text takes effect when the edit is left, not while typing.
    ASSERT_TRUE(tool->UserLeaveEdit(IDC_M3_MATERIAL));
    EXPECT_EQ(tool->GetDlgItemText(IDC_M3_MATERIAL), "-0.50");
    // The slider runs against the amount, with 0 at position 50 and 50 positions for the maximum
    // of 1. An amount of -0.5 is thus 50 + 25 = 75.
    EXPECT_EQ(tool->GetPos(IDC_M3_MATERIAL_SLIDER), 75);
    EXPECT_EQ(tool->m_nState, C3DModellingDlg::kMovePending);
    // Outside +-1 (the maximum material) the nearest bound is taken; back to 0.
    ExpectClampingField(*tool, IDC_M3_MATERIAL, {{"5", "1.00", true}, {"-5", "-1.00", true}, {"0", "0.00"}});
    // With the amount back at 0 there is nothing to commit, so the state falls back from the
    // pending move.
    EXPECT_EQ(tool->m_nState, C3DModellingDlg::kModelling);
    ExpectClampingField(*tool, IDC_M3_TRANSITION, {{"150", "100", true}, {"-3", "0", true}});

    // Transition 0 moves the patch rigidly; one notch forward: two positions up, + 0.04 M.
    ASSERT_TRUE(tool->UserSetText(IDC_M3_TRANSITION, "0"));
    ASSERT_TRUE(tool->UserLeaveEdit(IDC_M3_TRANSITION));
    // This slider is reversed as well: transition 0 sits at 100, and the initial position 10
    // stands for 90.
    EXPECT_EQ(tool->GetPos(IDC_M3_TRANSITION_SLIDER), 100);
    EXPECT_EQ(tool->OnWheelChangeSlider(120), 1);
    // From 50 the slider goes to 48, and 2 / 50 of the maximum 1 is 0.04. The answer 1 says that
    // the tool used the wheel itself.
    EXPECT_EQ(tool->GetPos(IDC_M3_MATERIAL_SLIDER), 48);
    EXPECT_NEAR(tool->m_fAmount, 0.04f, 1e-5f);
    // A pick with CTRL commits the pending move first, then sizes the patch.
    tool->OnBeforePick(0, 0, kControl);
    tool->OnPick(working, 0, TriangleAtOrigin(*working), hit, kControl);
    EXPECT_NEAR(MaxZ(*working), 0.04f, 1e-5f);
    EXPECT_EQ(tool->m_nState, C3DModellingDlg::kArea);
    EXPECT_TRUE(tool->IsDlgItemEnabled(IDC_M3_RADIUS_SLIDER));
    // In the area state the wheel drives the radius instead of the amount, and a notch backwards
    // raises the position by two, from 90 to 92.
    EXPECT_EQ(tool->OnWheelChangeSlider(-120), 1);
    EXPECT_EQ(tool->GetPos(IDC_M3_RADIUS_SLIDER), 92);
    ExpectClampingField(*tool, IDC_M3_RADIUS, {{"25", "10.00", true}, {"-1", "0.00", true}, {"0.8", "0.80"}});

    ASSERT_TRUE(tool->UserClick(IDC_M3_UNDO));
    EXPECT_EQ(MaxZ(*working), 0.0f);
    // A single move was committed, so one undo exhausts the history.
    EXPECT_FALSE(tool->IsDlgItemEnabled(IDC_M3_UNDO));
    EXPECT_EQ(tool->OnWheelChangeSlider(120), 0) << "no patch in work: the view zooms";
    ASSERT_TRUE(tool->UserClick(IDC_M3_REDO));
    EXPECT_NEAR(MaxZ(*working), 0.04f, 1e-5f);

    tool->OnOK();
    EXPECT_EQ(Tool(), nullptr);
    // After OK the working mesh stands for the result and the source's id is no longer in the
    // document.
    EXPECT_EQ(Doc().m_Objects.FindById(id), nullptr);
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), 1);
    EXPECT_EQ(step, "3D Modelling");
}

TEST_F(ModellingDialogs, EscapeBringsTheSourceBackUnchanged)
{
    CObjTriMesh* mesh = AddSheet("sheet");
    const int id = mesh->GetId();
    Run3DModelling(mesh);
    ASSERT_TRUE(Params()->UserClick(IDOK));
    C3DModellingDlg* tool = Tool();
    ASSERT_NE(tool, nullptr);
    CObjTriMesh* working = tool->m_Engine.m_pWorkingMesh;
    float hit[3] = {kOrigin[0], kOrigin[1], kOrigin[2]};
    tool->OnPick(working, 0, TriangleAtOrigin(*working), hit, 0);
    // Two notches leave a move pending, so Escape has something to throw away.
    tool->OnWheelChangeSlider(240);
    // Code 27 is the Escape key. It goes to the view, which has to pass it on to the active tool.
    View().OnKeyDown(27, 1, 0);
    EXPECT_EQ(Tool(), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindById(id), mesh);
    // Highest and lowest z are both 0, so no vertex was left raised or lowered.
    EXPECT_EQ(MaxZ(*mesh), 0.0f);
    EXPECT_EQ(MinZ(*mesh), 0.0f);
}

// ---- Real scans ---------------------------------------------------------------------------------

// The lower jaw to model and the upper one as its boundary, placed in front of the patch.
class RealJaws : public FreeFormModelling {
protected:
    // Given to the engines as the maximum material and also used as the full amount of the move,
    // so CheckMoves can tell a stopped vertex by its shorter way.
    static constexpr float kMaterial = 5.0f;

    bool Load()
    {
        const std::string lowerPath = SharedDataPath("dental/lower_full_16k.ply");
        const std::string upperPath = SharedDataPath("dental/upper_16k_b.ply");
        // Missing scans make the tests skip, while a scan that is there but cannot be read is
        // recorded as a failure.
        if (!std::filesystem::exists(lowerPath) || !std::filesystem::exists(upperPath))
            return false;
        m_pLower = new CObjTriMesh;
        m_pUpper = new CObjTriMesh;
        EXPECT_EQ(CQNLImportData(1).ReadPLY(lowerPath, m_pLower), 0);
        EXPECT_EQ(CQNLImportData(1).ReadPLY(upperPath, m_pUpper), 0);
        for (CObjTriMesh* m : {m_pLower, m_pUpper}) {
            m->CalcBoundingBox();
            m->CalcNormals();
            Doc().AddObject(nullptr, m, 0);
        }
        // A copy by value, taken before any engine sees the mesh. CheckMoves compares point i with
        // point i, so the working mesh has to keep the order of the points.
        m_Before = *m_pLower;
        return m_pLower->GetNumPoints() > 0 && m_pUpper->GetNumPoints() > 0;
    }
    // The highest vertex of the mesh and a triangle at it.
    static int TopVertex(const CObjTriMesh& mesh, int& triangle)
    {
        int top = 0;
        for (int i = 0; i < mesh.GetNumPoints(); ++i)
            if (mesh.m_Points[i].z > mesh.m_Points[top].z)
                top = i;
        // The engines want a triangle as well as a point. A triangle pointer less the start of the
        // array is its index; a vertex without triangles gives -1, which the tests refuse.
        std::vector<CQNLMeshTri*> around;
        mesh.GetEdges()->GetVertexTriangles(top, around);
        triangle = around.empty() ? -1 : static_cast<int>(around.front() - mesh.m_Triangles.data());
        return top;
    }
    // The upper jaw moved so that one of its vertices lies 1.5 mm in front of the point along
    // the direction: the ray from there meets it at 1.5 mm at the latest.
    void PlaceBoundary(const float* centre, const float* direction)
    {
        // Has to be a copy: the loop also moves the vertex it was taken from, and with a reference
        // the points after it would be shifted by a different amount.
        const CQNLPt q = m_pUpper->m_Points[m_pUpper->m_Points.size() / 2];
        for (CQNLPt& p : m_pUpper->m_Points) {
            p.x += centre[0] + 1.5f * direction[0] - q.x;
            p.y += centre[1] + 1.5f * direction[1] - q.y;
            p.z += centre[2] + 1.5f * direction[2] - q.z;
        }
        // The points were moved directly, so box and grid still describe the old place. Both are
        // renewed here, before the limits are worked out and before CheckMoves sends its rays
        // through the grid.
        m_pUpper->CalcBoundingBox();
        m_pUpper->DeleteMeshGrid();
        m_pUpper->UpdateMeshGrid(3.0f * m_pUpper->GetAverageEdgeLength());
    }
    // No moved vertex passes through the boundary; counts the moved ones and those that moved
    // less than the full amount although their weight was 1.
    void CheckMoves(const CObjTriMesh& working, const std::function<bool(int)>& fullWeight, int& moved, int& stopped)
    {
        moved = stopped = 0;
        for (int i = 0; i < working.GetNumPoints(); ++i) {
            const CQNLPt& a = m_Before.m_Points[i];
            const CQNLPt& b = working.m_Points[i];
            const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
            const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
            // An exact comparison is right, as untouched vertices keep their coordinates bit for
            // bit.
            if (length == 0.0f)
                continue;
            ++moved;
            int triangle = -1;
            float hit[3];
            // A result other than 0 means that the way from the old to the new position does not
            // meet the jaw.
            EXPECT_NE(m_pUpper->GetMeshGrid()->FirstHitOnSegment(from, to, triangle, hit), 0) << "vertex " << i;
            // The threshold is 5 - 0.01 = 4.99. A vertex held back by the maximum material alone
            // ends 0.005 short, at 4.995, and does not count as stopped.
            if (length < kMaterial - 0.01f && fullWeight(i))
                ++stopped;
        }
    }

    CObjTriMesh* m_pLower = nullptr;
    CObjTriMesh* m_pUpper = nullptr;
    CObjTriMesh m_Before;
};

TEST_F(RealJaws, ThreeDModellingMovesNoVertexThroughTheOpposingJaw)
{
    if (!Load())
        GTEST_SKIP() << "shared scan folder absent";
    CQNL3DModelling engine;
    CObjTriMesh* working = engine.PrepareModelling(m_pLower, {m_pUpper}, kMaterial);
    int triangle = -1;
    const CQNLPt& c = working->m_Points[TopVertex(*working, triangle)];
    ASSERT_GE(triangle, 0);
    // Copied out, because c refers to a point of the working mesh that the deformation moves.
    const float centre[3] = {c.x, c.y, c.z};
    engine.SelectRegion(3.0f, triangle, centre);
    float direction[3];
    ASSERT_EQ(engine.CalcDirection(centre, 3.0f * working->GetAverageEdgeLength(), direction), 0);
    // The opposing jaw is placed after the direction is known and before any limit is calculated,
    // since the limits depend on where it lies.
    PlaceBoundary(centre, direction);
    float lowerEnd = 0, upperEnd = 0;
    engine.CalcCentreLimits(centre, lowerEnd, upperEnd, direction);
    EXPECT_LE(upperEnd, 1.5f + 1e-3f) << "the opposing jaw lies in front of the picked point";
    engine.CalcBoundaries(direction);
    engine.Deform(kMaterial, 3.0f, 50, direction);
    engine.Commit();
    int moved = 0, stopped = 0;
    // With radius 3 and transition 50 the full weight reaches to 1.5. Vertices further out move
    // less because of the falloff and must not be taken for stopped ones.
    CheckMoves(*working, [&](int i) { return CQNL3DModelling::Weight(engine.m_VertexDistance[i], 3.0f, 50) == 1.0f; },
               moved, stopped);
    EXPECT_GT(moved, 10);
    EXPECT_GT(stopped, 0) << "the opposing jaw stopped part of the patch";
    engine.Cancel();
}

TEST_F(RealJaws, TwoDModellingMovesNoVertexThroughTheOpposingJaw)
{
    if (!Load())
        GTEST_SKIP() << "shared scan folder absent";
    CQNL2DModelling engine;
    CObjTriMesh* working = engine.PrepareModelling(m_pLower, {m_pUpper}, kMaterial);
    int triangle = -1;
    const CQNLPt& c = working->m_Points[TopVertex(*working, triangle)];
    ASSERT_GE(triangle, 0);
    const float centre[3] = {c.x, c.y, c.z};
    // The drag along the vertex normal, within a cutting plane that contains it.
    float D[3] = {c.nx, c.ny, c.nz};
    ASSERT_EQ(engine.m_pMath->Normalize(D[0], D[1], D[2]), 0);
    // Swapping two components and changing one sign gives a vector at right angles to D. If D
    // points along z, the result is zero and cannot be normalized, so the x axis is taken instead.
    float N[3] = {D[1], -D[0], 0.0f};
    if (engine.m_pMath->Normalize(N[0], N[1], N[2]) != 0)
        N[0] = 1.0f;
    // The cross product of N and D. For D = (0, 0, 1) and N = (1, 0, 0) it is (0, -1, 0).
    const float T[3] = {N[1] * D[2] - N[2] * D[1], N[2] * D[0] - N[0] * D[2], N[0] * D[1] - N[1] * D[0]};
    std::copy(N, N + 3, engine.m_N);
    std::copy(T, T + 3, engine.m_T);
    // The cross product of N and T, which for these vectors comes to -D: (0, 0, -1) in the same
    // example. The three vectors are set by hand before the region is selected, as there is no
    // drawn cut to take them from.
    engine.m_B[0] = N[1] * T[2] - N[2] * T[1];
    engine.m_B[1] = N[2] * T[0] - N[0] * T[2];
    engine.m_B[2] = N[0] * T[1] - N[1] * T[0];
    engine.SelectRegion(3.0f, 3.0f, triangle, centre);
    PlaceBoundary(centre, D);
    float drag[3] = {kMaterial * D[0], kMaterial * D[1], kMaterial * D[2]};
    // Copied before CalcBoundaries receives drag as a writable array, so DeformRegion gets the
    // full vector whatever happens to drag.
    const float V[3] = {drag[0], drag[1], drag[2]};
    engine.CalcBoundaries(drag);
    engine.DeformRegion(V, 0);
    engine.Commit();
    int moved = 0, stopped = 0;
    // No falloff is allowed for here, so a moved vertex that covers less than 4.99 counts as
    // stopped.
    CheckMoves(*working, [](int) { return true; }, moved, stopped);
    EXPECT_GT(moved, 10);
    EXPECT_GT(stopped, 0) << "the opposing jaw stopped part of the region";
    engine.Cancel();
}

} // namespace
