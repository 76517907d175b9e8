// Finalize Casting and Edit Contact Points: the mesh-modelling tool opened through its command
// on a ball-shaped element resting on a slab model, driven by control id and by mouse and key
// events on a headless view seen from above: set-up of both modes, the edits and the wheel, the
// other elements under Enter, strokes with the history, Cancel, and OK against the model, the
// no-go regions and the minimum-wall-thickness shells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/modelling/CQNLMeshModellingDlg.h"
#include "tests/support/RangedFields.h"

namespace {

constexpr unsigned kLeft = 1, kShift = 4;
constexpr float kModelRadius = 20.0f;

// How deep the mesh reaches into the model ball (0 when it stays outside).
float DepthInModel(const CObjTriMesh& m)
{
    float depth = 0.0f;
    for (const CQNLPt& p : m.m_Points)
        depth = std::max(depth, kModelRadius - std::sqrt(p.x * p.x + p.y * p.y + (p.z + kModelRadius) * (p.z + kModelRadius)));
    return depth;
}

class MeshModelling : public ViewFixture {
protected:
    int Width() const override { return 300; }
    int Height() const override { return 300; }

    void SetUp() override
    {
        ViewFixture::SetUp();
        App().m_nForceObjSel = 0;
        App().m_nStoreDimensions = 0;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        App().m_ArchivePath = TestTempDir("mesh-modelling-orders-" + name).string();
    }
    void TearDown() override
    {
        if (auto* open = Tool())
            open->OnCancel();
        ViewFixture::TearDown();
    }

    CObjTriMesh* Add(CObjTriMesh* mesh, const std::string& name, const std::string& group)
    {
        mesh->CalcBoundingBox();
        mesh->CalcNormals();
        Doc().AddObject(nullptr, mesh, 0);
        mesh->SetName(name);
        mesh->SetGroupName(group);
        return mesh;
    }
    // The model, a ball of radius 20 whose top is at z = 0 (edges of about 0.7 mm, like a
    // scan's), and the ball element of radius 3 sinking 0.5 mm into it.
    void AddScene(bool withModel = true)
    {
        if (withModel) {
            auto* model = new CObjTriMesh;
            MakeIcosphere(*model, 5, kModelRadius, {0, 0, -kModelRadius});
            m_pModel = Add(model, "FixedModel", "Imported");
        }
        auto* ball = new CObjTriMesh;
        MakeIcosphere(*ball, 3, 3.0f, {0, 0, 2.5f});
        m_pElement = Add(ball, "Upper Base", "CastConst");
        m_ElementBefore = *m_pElement;
        Fit();
        View().m_OpenGLFunc.SetTopView();
        View().Redraw();
    }
    CQNLMeshModellingDlg* Tool() { return dynamic_cast<CQNLMeshModellingDlg*>(View().GetActiveElement()); }
    CQNLMeshModellingDlg* Open(unsigned command = 33648)
    {
        EXPECT_TRUE(Doc().OnCommand(command));
        CQNLMeshModellingDlg* tool = Tool();
        EXPECT_NE(tool, nullptr) << "the tool opened without a selection dialog";
        return tool;
    }
    // The window pixel of a world point.
    void PixelOf(float x, float y, float z, int& px, int& py)
    {
        View().MakeCurrent();
        View().m_OpenGLFunc.Project(x, y, z, px, py);
    }
    // A SHIFT + left button stroke through the pixels (the first one is the pick; the cursor
    // comes from the pixel beside it, as the view passes on moves only).
    void Stroke(const std::vector<std::pair<int, int>>& path)
    {
        View().OnMouseMove(path.front().first + 1, path.front().second, 0);
        View().OnMouseMove(path.front().first, path.front().second, 0);
        View().OnLButtonDown(path.front().first, path.front().second, kShift | kLeft);
        for (size_t i = 1; i < path.size(); ++i)
            View().OnMouseMove(path[i].first, path[i].second, kShift | kLeft);
        View().OnLButtonUp(path.back().first, path.back().second, kShift);
    }

    CObjTriMesh* m_pModel = nullptr;
    CObjTriMesh* m_pElement = nullptr;
    CObjTriMesh m_ElementBefore;
};

} // namespace

TEST_F(MeshModelling, BothModesOpenOnTheLoneElementInOneUndoStep)
{
    QNL_REQUIRE_VIEW_GL();
    const struct {
        unsigned command;
        const char* title;
        bool penetrationShown;
        // The undo step is named for the command chosen, not for the shared caption.
        const char* undo;
    } modes[] = {{33648, "Finalize Casting", false, "Undo Finalize Casting\tCtrl+Z"},
                 {33691, "Contact Points", true, "Undo Edit Contact Points\tCtrl+Z"}};
    int heights[2] = {0, 0};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.title);
        TearDown();
        SetUp();
        AddScene();
        auto* other = new CObjTriMesh;
        MakeIcosphere(*other, 1, 1.0f, {8, 8, 1});
        Add(other, "Clasp", "CastConst")->m_nEditLock = 1; // locked: not a candidate
        const int elementId = m_pElement->GetId();
        CQNLMeshModellingDlg* tool = Open(m.command);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetWindowText(), m.title);
        EXPECT_EQ(tool->IsDlgItemVisible(IDC_MM_PENETRATION), m.penetrationShown);
        EXPECT_EQ(tool->GetDlgItemText(IDC_MM_PENETRATION), "0.2");
        EXPECT_EQ(tool->GetDlgItemText(IDC_MM_RADIUS), "1.50");
        EXPECT_EQ(tool->GetDlgItemText(IDC_MM_DEPTH), "0.50");
        EXPECT_EQ(tool->IsDlgItemEnabled(IDC_MM_STEP_BACK), false);
        std::string undo;
        EXPECT_TRUE(Doc().OnUpdateUndo(undo));
        EXPECT_EQ(undo, m.undo);
        // The working mesh stands in the element's place with its name and group.
        EXPECT_EQ(Doc().m_Objects.FindById(elementId), nullptr);
        CObjTriMesh* working = tool->m_pWorkingMesh;
        ASSERT_NE(working, nullptr);
        EXPECT_EQ(working->GetName(), "Upper Base");
        EXPECT_EQ(working->GetGroupName(), "CastConst");
        EXPECT_EQ(working->GetDisplayMode(), CQNLObject::kFlat);
        EXPECT_EQ(CountEdges(*working).open, 0);
        EXPECT_NEAR(EnclosedVolume(*working), EnclosedVolume(m_ElementBefore), 0.03 * EnclosedVolume(m_ElementBefore));
        EXPECT_FLOAT_EQ(tool->m_Volume.m_fResolution, 0.1187f);
        int left, top, right, bottom;
        tool->GetWindowRect(left, top, right, bottom);
        heights[&m - modes] = bottom - top;
    }
    EXPECT_LT(heights[0], heights[1]) << "without the penetration row the dialog is shorter";
}

TEST_F(MeshModelling, TypedValuesAreClampedAndStoredDimensionsStartTheTool)
{
    QNL_REQUIRE_VIEW_GL();
    AddScene();
    CQNLMeshModellingDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    // The radius within [1, 50] voxels and the smoothing intensity within 0..100 take the
    // nearest bound; a depth outside 0.01 to 10 mm, or no number, is refused and 7 kept.
    ASSERT_TRUE(tool->UserClick(IDC_MM_ADD_MATERIAL));
    ExpectClampingField(*tool, IDC_MM_RADIUS, {{"0.05", "0.12", true}, {"9", "5.93", true}});
    TypeAndLeave(*tool, IDC_MM_DEPTH, "7");
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_DEPTH), "7.00");
    for (const char* refused : {"0", "-1", "10.5", "nan", ""})
        ExpectRefusingField(*tool, IDC_MM_DEPTH, refused, "0.01", "10.00", "7.00");
    EXPECT_FLOAT_EQ(tool->m_fDepth, 7.0f);
    ASSERT_TRUE(tool->UserClick(IDC_MM_SMOOTHING));
    ExpectClampingField(*tool, IDC_MM_DEPTH, {{"150", "100", true}, {"-5", "0", true}, {"30", "30"}, {"0", "0"}});
    EXPECT_EQ(tool->m_nIntensity, 0);
    EXPECT_NEAR(tool->m_fRadius, 5.935f, 1e-4f);
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_DEPTH_LABEL), "Intensity:");
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_DEPTH_UNIT), "%");
    ASSERT_TRUE(tool->UserClick(IDC_MM_APPLY_THICKNESS));
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_DEPTH_LABEL), "Thickness:");
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_DEPTH), "7.00");
    tool->OnCancel();

    // Stored start values: intensity + 0.1 truncated; "StoreDimensions" 0 ignores them.
    const struct {
        int store;
        float intensity;
        int started;
        const char* radius;
    } starts[] = {{1, 49.95f, 50, "2.25"}, {1, 49.85f, 49, "2.25"}, {0, 49.85f, 50, "1.50"}};
    for (const auto& s : starts) {
        App().m_nStoreDimensions = s.store;
        App().m_fDefFinRad = 2.25f;
        App().m_fDefFinDepth = 0.75f;
        App().m_fDefFinIntensity = s.intensity;
        tool = Open();
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->m_nIntensity, s.started) << s.intensity;
        EXPECT_EQ(tool->GetDlgItemText(IDC_MM_RADIUS), s.radius);
        tool->OnCancel();
    }
}

TEST_F(MeshModelling, ShiftWheelChangesTheRadiusWithinOneToFiftyVoxels)
{
    QNL_REQUIRE_VIEW_GL();
    AddScene();
    CQNLMeshModellingDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->OnMouseWheel(0, 120, 0, 0), 0) << "without SHIFT the view zooms";
    EXPECT_EQ(tool->OnMouseWheel(kShift, 120, 0, 0), 1);
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_RADIUS), "1.60");
    // At the lower bound a step down does nothing; below it (a stored value) a step up adds
    // 0.1 mm and clamps.
    const struct {
        float start;
        int delta;
        float end;
    } cases[] = {{0.1187f, -120, 0.1187f}, {0.05f, -120, 0.05f}, {0.05f, 120, 0.15f}, {5.9f, 120, 5.935f}};
    for (const auto& c : cases) {
        tool->m_fRadius = c.start;
        tool->OnMouseWheel(kShift, c.delta, 0, 0);
        EXPECT_NEAR(tool->m_fRadius, c.end, 1e-5f) << c.start << " " << c.delta;
    }
}

TEST_F(MeshModelling, EnterCyclesTheOtherElementsWhichComeBackOnCancel)
{
    QNL_REQUIRE_VIEW_GL();
    AddScene();
    auto* other = new CObjTriMesh;
    MakeIcosphere(*other, 1, 1.0f, {8, 8, 1});
    Add(other, "Clasp", "CastConst");
    other->SetDisplayMode(CQNLObject::kGouraud);
    ASSERT_TRUE(Doc().OnCommand(33648));
    // Two elements: the user chooses in the selection dialog.
    ASSERT_EQ(Tool(), nullptr);
    CObjectSelectionDlg* select = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(select, nullptr);
    select->ChooseObjects({m_pElement});
    select->OnOK();
    CQNLMeshModellingDlg* tool = Tool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(other->IsVisible(), 0) << "hidden while the tool is open";
    const int expected[][2] = {{1, CQNLObject::kTransparent}, {1, CQNLObject::kGouraud}, {0, CQNLObject::kGouraud}};
    for (const auto& e : expected) {
        View().OnKeyDown(VK_RETURN, 1, 0);
        EXPECT_EQ(other->IsVisible(), e[0]);
        EXPECT_EQ(other->GetDisplayMode(), e[1]);
    }
    EXPECT_TRUE(tool->UserKey(VK_RETURN)) << "Enter in the dialog cycles too, and never presses OK";
    EXPECT_EQ(other->GetDisplayMode(), CQNLObject::kTransparent);
    EXPECT_EQ(Tool(), tool);
    other->SetDisplayMode(CQNLObject::kFlat);
    tool->OnCancel();
    EXPECT_EQ(other->IsVisible(), 1);
    EXPECT_EQ(other->GetDisplayMode(), CQNLObject::kGouraud);
}

TEST_F(MeshModelling, StrokesAddAndRemoveMaterialWithTwoHistorySteps)
{
    QNL_REQUIRE_VIEW_GL();
    AddScene();
    CQNLMeshModellingDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    int cx, cy;
    PixelOf(0, 0, 5.5f, cx, cy);
    // SHIFT + left button before any pick does nothing.
    const double start = EnclosedVolume(*tool->m_pWorkingMesh);
    View().OnLButtonDown(cx, cy, kShift | kLeft);
    EXPECT_EQ(tool->m_bStrokeActive, 0);
    View().OnLButtonUp(cx, cy, kShift);
    EXPECT_EQ(EnclosedVolume(*tool->m_pWorkingMesh), start);

    // Add material on top: one pick at the ball's top, a short drag sideways.
    int rx, ry;
    PixelOf(1.5f, 0, 5.1f, rx, ry);
    Stroke({{cx, cy}, {(cx + rx) / 2, cy}, {rx, ry}});
    const double added = EnclosedVolume(*tool->m_pWorkingMesh);
    EXPECT_GT(added, start + 0.5) << "a capsule of radius 1.5 standing 0.5 mm above the surface";
    EXPECT_TRUE(tool->IsDlgItemEnabled(IDC_MM_STEP_BACK));
    EXPECT_FALSE(tool->IsDlgItemEnabled(IDC_MM_STEP_FORWARD));
    ASSERT_TRUE(tool->UserClick(IDC_MM_STEP_BACK));
    EXPECT_NEAR(EnclosedVolume(*tool->m_pWorkingMesh), start, 1e-6);
    EXPECT_TRUE(tool->IsDlgItemEnabled(IDC_MM_STEP_FORWARD));
    ASSERT_TRUE(tool->UserClick(IDC_MM_STEP_FORWARD));
    EXPECT_NEAR(EnclosedVolume(*tool->m_pWorkingMesh), added, 1e-6);

    // Remove material: a second stroke cuts into the top.
    ASSERT_TRUE(tool->UserClick(IDC_MM_REMOVE_MATERIAL));
    tool->m_LastPick[0] = 1e30f; // the next move picks again on the rebuilt surface
    Stroke({{cx, cy}});
    const double removed = EnclosedVolume(*tool->m_pWorkingMesh);
    EXPECT_LT(removed, added - 0.5);
    // Smoothing leaves the volume near where it was but changes the surface.
    ASSERT_TRUE(tool->UserClick(IDC_MM_SMOOTHING));
    tool->m_LastPick[0] = 1e30f;
    const CObjTriMesh beforeSmoothing(*tool->m_pWorkingMesh);
    Stroke({{cx, cy}});
    EXPECT_FALSE(SameMesh(beforeSmoothing, *tool->m_pWorkingMesh));
    EXPECT_EQ(tool->m_nMeshState, CQNLMeshModellingDlg::kMeshSmoothed);
}

TEST_F(MeshModelling, CancelBringsTheElementBackWithItsId)
{
    QNL_REQUIRE_VIEW_GL();
    AddScene();
    const int id = m_pElement->GetId();
    CQNLMeshModellingDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    int cx, cy;
    PixelOf(0, 0, 5.5f, cx, cy);
    Stroke({{cx, cy}});
    ASSERT_TRUE(tool->UserClick(IDCANCEL));
    EXPECT_EQ(Tool(), nullptr);
    auto* back = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindById(id));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SameMesh(*back, m_ElementBefore));
    EXPECT_EQ(back->GetGroupName(), "CastConst");
    int meshes = 0;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        meshes += o->GetGroupName() == "CastConst";
    EXPECT_EQ(meshes, 1) << "the working mesh is gone";
}

TEST_F(MeshModelling, OkFinishesTheCastingAgainstTheModelAndTheNoGoRegions)
{
    QNL_REQUIRE_VIEW_GL();
    const struct {
        unsigned command;
        const char* penetration;
        float depth; // how deep the casting may press into the model
    } cases[] = {{33648, nullptr, 0.0f}, {33691, "0.2", 0.2f}, {33691, "0.001", 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TearDown();
        SetUp();
        AddScene();
        // A "GapNoGo" box cutting the ball's top off above z = 5.
        auto* gap = new CObjTriMesh;
        MakeCube(*gap, 1.0f);
        for (CQNLPt& p : gap->m_Points) {
            p.x = (p.x - 0.5f) * 10.0f;
            p.y = (p.y - 0.5f) * 10.0f;
            p.z = 5.0f + 2.0f * p.z;
        }
        Add(gap, "GapNoGo", "Defined")->SetVisible(0);
        const int id = m_pElement->GetId();
        CQNLMeshModellingDlg* tool = Open(c.command);
        ASSERT_NE(tool, nullptr);
        if (c.penetration)
            ASSERT_TRUE(tool->UserSetText(IDC_MM_PENETRATION, c.penetration));
        tool->m_fRadius = 2.0f;
        ASSERT_TRUE(tool->UserClick(IDOK));
        EXPECT_EQ(Tool(), nullptr);
        auto* casting = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByNameAndGroup("Upper Base", "CastConst"));
        ASSERT_NE(casting, nullptr);
        EXPECT_NE(casting->GetId(), id);
        EXPECT_TRUE(CheckCastingMesh(casting).Passes());
        EXPECT_NEAR(DepthInModel(*casting), c.depth, 0.06f);
        float top = -1e30f;
        for (const CQNLPt& p : casting->m_Points)
            top = std::max(top, p.z);
        EXPECT_LT(top, 5.06f) << "the gap region is free of metal";
        EXPECT_EQ(casting->GetDisplayMode(), m_ElementBefore.GetDisplayMode());
        EXPECT_FLOAT_EQ(App().m_fDefFinRad, 2.0f) << "the tool's values become the defaults";
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(App().m_ArchivePath) / "autosave.tmp"));
        std::string undo;
        EXPECT_TRUE(Doc().OnUpdateUndo(undo));
        Doc().OnUndo();
        EXPECT_NE(Doc().m_Objects.FindById(id), nullptr) << "Undo brings the element back";
    }
}

// A speck of metal apart from the element (as the volumetric subtraction leaves where an
// element lay flush on the model or a no-go region) does not survive OK: the casting is one part.
TEST_F(MeshModelling, OkLeavesNoLooseSpecks)
{
    QNL_REQUIRE_VIEW_GL();
    AddScene();
    CObjTriMesh speck;
    MakeCube(speck, 0.5f);
    for (CQNLPt& p : speck.m_Points)
        p.x += 8.0f, p.z += 1.0f;
    m_pElement->Append(&speck);
    m_pElement->DropDerivedData();
    m_pElement->CalcBoundingBox();
    m_pElement->CalcNormals();
    CQNLMeshModellingDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->UserClick(IDOK));
    auto* casting = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByNameAndGroup("Upper Base", "CastConst"));
    ASSERT_NE(casting, nullptr);
    EXPECT_TRUE(CheckCastingMesh(casting).Passes());
    std::vector<CObjTriMesh*> parts;
    CObjTriMesh copy(*casting);
    CQNLMeshFunc().SplitIntoParts(&copy, parts);
    EXPECT_EQ(parts.size(), 1u);
    for (CObjTriMesh* part : parts)
        delete part;
    float box[6];
    casting->CalcBoundingBox();
    casting->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_LT(box[1], 4.0f) << "the ball is what is left";
}

TEST_F(MeshModelling, TheWallThicknessCheckCountsUncoveredShellVertices)
{
    QNL_REQUIRE_VIEW_GL();
    AddScene();
    CQNLMeshModellingDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    // Shell vertices placed along the casting's own vertex normals: distance per case.
    const CObjTriMesh& working = *tool->m_pWorkingMesh;
    auto shellAt = [&](float distance, int count) {
        auto* shell = new CObjTriMesh;
        for (int i = 0; i < count; ++i) {
            const CQNLPt& p = working.m_Points[static_cast<size_t>(i * 7 % working.GetNumPoints())];
            AddTestPoint(*shell, p.x + distance * p.nx, p.y + distance * p.ny, p.z + distance * p.nz);
        }
        shell->CalcBoundingBox();
        Doc().AddObject(nullptr, shell, 0);
        shell->SetName("MinWallThicknessDone");
        return shell;
    };
    const struct {
        float distance;
        int count;
        int violating;
    } cases[] = {{0.02f, 60, 0}, {-0.5f, 60, 0}, {0.05f, 50, 50}, {0.05f, 51, 51}, {6.0f, 3, 3}};
    for (const auto& c : cases) {
        CObjTriMesh* shell = shellAt(c.distance, c.count);
        CMonitorLogCapture log;
        const int result = tool->CheckMinWallThickness();
        EXPECT_TRUE(log.Has(std::to_string(c.violating) + "/" + std::to_string(c.count) + " points violate min. thickness\n"))
            << log.Text();
        EXPECT_EQ(result, c.violating > 50 ? -1 : 0) << c.distance << " x " << c.count;
        Doc().m_Objects.UnlinkById(shell->GetId());
        delete shell;
    }
    // 51 uncovered vertices: the question; Yes unites the inflated shell with the casting.
    auto* shell = new CObjTriMesh;
    MakeIcosphere(*shell, 2, 3.4f, {0, 0, 2.5f});
    Add(shell, "MinWallThicknessDone", "Calculated");
    HeadlessUI().m_Answers = {IDYES};
    ASSERT_TRUE(tool->UserClick(IDOK));
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.front(), "Minimum material thickness violated!\nDo you want to correct it?");
    auto* casting = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByNameAndGroup("Upper Base", "CastConst"));
    ASSERT_NE(casting, nullptr);
    // The inflated shell (radius 3.4, its cap below the model's top cut off, about 156 mm³)
    // took the place of the ball (radius 3, about 111 mm³).
    EXPECT_GT(EnclosedVolume(*casting), 140.0) << "the shell is covered now";
    EXPECT_EQ(shell->IsVisible(), 1);
}

TEST_F(MeshModelling, WithoutAModelOkRebuildsOnlyAndAFailedSubtractionKeepsTheToolOpen)
{
    QNL_REQUIRE_VIEW_GL();
    AddScene(false);
    CQNLMeshModellingDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->IsDlgItemEnabled(IDC_MM_APPLY_THICKNESS));
    ASSERT_TRUE(tool->UserClick(IDOK));
    EXPECT_EQ(Tool(), nullptr);
    auto* casting = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByNameAndGroup("Upper Base", "CastConst"));
    ASSERT_NE(casting, nullptr);
    EXPECT_GT(DepthInModel(*casting), 0.4f) << "nothing was subtracted";

    // A no-go region too large for the volume: the subtraction fails, the user is told, and
    // the tool stays open with the casting as it was.
    TearDown();
    SetUp();
    AddScene();
    auto* huge = new CObjTriMesh;
    MakeCube(*huge, 6000.0f);
    Add(huge, "RetentionOffset", "Calculated");
    tool = Open();
    ASSERT_NE(tool, nullptr);
    const CObjTriMesh before(*tool->m_pWorkingMesh);
    ASSERT_TRUE(tool->UserClick(IDOK));
    EXPECT_EQ(Tool(), tool);
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Finalizing failed!");
    EXPECT_TRUE(SameMesh(before, *tool->m_pWorkingMesh));
}

// A clasp that does not reach the base (0.3 mm apart) is merged into a casting of two pieces:
// Finalize Casting and Export Casting say which elements each piece holds; No goes back (the
// tool stays open as before OK, nothing is written), Yes goes on. A clasp that reaches into the
// base gives one piece and no question.
TEST_F(MeshModelling, ACastingOfSeparatePiecesIsNeverPassedOnSilently)
{
    QNL_REQUIRE_VIEW_GL();
    for (const float claspX : {5.3f, 4.0f}) {
        const bool apart = claspX > 5.0f;
        SCOPED_TRACE(apart ? "clasp apart" : "clasp reaching the base");
        TearDown();
        SetUp();
        AddScene();
        auto* clasp = new CObjTriMesh;
        MakeIcosphere(*clasp, 3, 2.0f, {claspX, 0, 1.5f});
        Add(clasp, "Clasp", "CastConst");
        ASSERT_TRUE(Doc().OnCommand(33642));
        ASSERT_NE(Doc().m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"), nullptr) << "merged";
        HeadlessUI().Reset();

        CQNLMeshModellingDlg* tool = Open();
        ASSERT_NE(tool, nullptr);
        const CObjTriMesh before(*tool->m_pWorkingMesh);
        if (apart) {
            HeadlessUI().m_Answers = {IDNO};
            ASSERT_TRUE(tool->UserClick(IDOK));
            ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
            const std::string& text = HeadlessUI().m_Messages[0];
            EXPECT_EQ(text.rfind("The casting is 2 separate parts:\n", 0), 0u) << text;
            const bool claspFirst = text.find("Part 1 (blue): Clasp (CastConst)\n") != std::string::npos;
            EXPECT_NE(text.find(claspFirst ? "Part 2 (red): Upper Base (CastConst)\n" : "Part 1 (blue): Upper Base (CastConst)\n"), std::string::npos)
                << text;
            EXPECT_NE(text.find(claspFirst ? "Part 1 (blue): Clasp (CastConst)\n" : "Part 2 (red): Clasp (CastConst)\n"), std::string::npos) << text;
            EXPECT_NE(text.find("Finalize the casting in separate parts anyway?"), std::string::npos);
            EXPECT_EQ(HeadlessUI().m_MessageTypes[0] & 0xF, static_cast<unsigned>(MB_YESNO));
            EXPECT_EQ(Tool(), tool) << "No goes back to the open tool";
            EXPECT_TRUE(SameMesh(before, *tool->m_pWorkingMesh)) << "as it was before OK";
            HeadlessUI().m_Answers = {IDYES};
        }
        ASSERT_TRUE(tool->UserClick(IDOK));
        EXPECT_EQ(Tool(), nullptr);
        EXPECT_EQ(HeadlessUI().m_Messages.size(), apart ? 2u : 0u);
        auto* casting = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
        ASSERT_NE(casting, nullptr);
        std::vector<CObjTriMesh*> parts;
        CObjTriMesh copy(*casting);
        CQNLMeshFunc().SplitIntoParts(&copy, parts);
        EXPECT_EQ(parts.size(), apart ? 2u : 1u);
        for (CObjTriMesh* part : parts)
            delete part;

        const std::filesystem::path file = TestTempDir("separate-pieces") / (apart ? "apart.stl" : "joined.stl");
        std::filesystem::remove(file);
        HeadlessUI().Reset();
        if (apart) {
            HeadlessUI().m_Answers = {IDNO};
            ASSERT_TRUE(Doc().OnCommand(33645));
            ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
            EXPECT_NE(HeadlessUI().m_Messages[0].find("Export the casting in separate parts anyway?"), std::string::npos);
            EXPECT_TRUE(HeadlessUI().m_FileDialogs.empty()) << "No: nothing is exported";
            HeadlessUI().m_Answers = {IDYES};
        }
        HeadlessUI().m_FileDialogAnswers = {{file.string()}};
        ASSERT_TRUE(Doc().OnCommand(33645));
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(HeadlessUI().m_Messages.size(), apart ? 2u : 0u);
    }
}
