// Expose Undercuts (33619) on the upper arch scan after Block Out, driven through the command,
// by control id and by mouse events on a headless view seen from the side: the volumetric
// models at start, the radius and depth edits and the wheel, a stroke that erases block-out
// material but never the working model, Cancel and OK; the refusals of the entry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "casting/preparation/CCastExposeUCDlg.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/StrFormat.h"
#include "tests/casting/preparation/BlockedScan.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/MeshVolume.h"
#include "tests/support/TriMeshFixtures.h"
#include "tests/support/RangedFields.h"

namespace {

constexpr unsigned kLeft = 1, kShift = 4;

class ExposeUndercuts : public BlockedScanView {
protected:
    void TearDown() override
    {
        if (auto* open = Tool())
            open->OnCancel();
        BlockedScanView::TearDown();
    }
    CCastExposeUCDlg* Tool() { return dynamic_cast<CCastExposeUCDlg*>(View().GetActiveElement()); }
    CCastExposeUCDlg* Open()
    {
        EXPECT_TRUE(Doc().OnCommand(33619));
        return Tool();
    }
    // A pixel on block-out material (state -1) of the modelled mesh that faces the viewer, at
    // least 2 mm above the base; false when none shows.
    bool BlockOutPixel(CCastExposeUCDlg* tool, CObjTriMesh* mesh, int& px, int& py)
    {
        float v[3];
        View().m_OpenGLFunc.GetViewDirection(v);
        float x0, x1, y0, y1, z0, z1;
        mesh->CalcBoundingBox();
        mesh->GetBoundingBox(x0, x1, y0, y1, z0, z1);
        for (const CQNLPt& p : mesh->m_Points) {
            if (p.state != -1 || p.z < z0 + 2.0f || p.nx * v[0] + p.ny * v[1] + p.nz * v[2] < 0.9f)
                continue;
            View().MakeCurrent();
            View().m_OpenGLFunc.Project(p.x, p.y, p.z, px, py);
            if (px < 20 || px > Width() - 20 || py < 20 || py > Height() - 20)
                continue;
            const float d[3] = {-v[0], -v[1], -v[2]};
            CQNLPt hit;
            if (tool->PickSmoothingPoint(px, py, d, hit) >= 0 && tool->PickSmoothingPoint(px + 1, py, d, hit) >= 0 &&
                std::fabs(hit.x - p.x) + std::fabs(hit.y - p.y) + std::fabs(hit.z - p.z) < 1.0f)
                return true;
        }
        return false;
    }
    void Stroke(int px, int py)
    {
        View().OnMouseMove(px + 1, py, 0);
        View().OnMouseMove(px, py, 0);
        View().OnLButtonDown(px, py, kShift | kLeft);
        for (int k = 1; k <= 6; ++k)
            View().OnMouseMove(px, py + 3 * k, kShift | kLeft);
        View().OnLButtonUp(px, py + 18, kShift);
    }
    // The deepest reach (mm) inside the closed reference mesh of the mesh's vertices within
    // the radius of the point.
    static float DeepestInside(const CObjTriMesh& mesh, CObjTriMesh& reference, const float* at, float radius)
    {
        reference.UpdateMeshGrid(3.0f * reference.GetAverageEdgeLength());
        reference.UpdateEdges();
        float deepest = 0.0f;
        for (const CQNLPt& p : mesh.m_Points) {
            if (std::hypot(p.x - at[0], p.y - at[1], p.z - at[2]) > radius)
                continue;
            float s, t, d;
            int code;
            if (reference.GetMeshGrid()->FindClosestTriangle(&p.x, 2.0f, s, t, d, code, 1) && d < -deepest)
                deepest = -d;
        }
        return deepest;
    }
};

TEST_F(ExposeUndercuts, StrokesEraseBlockOutButNotTheWorkingModelAndOkKeepsTheModels)
{
    QNL_REQUIRE_SHARED_DATA();
    QNL_REQUIRE_VIEW_GL();
    ASSERT_TRUE(BlockOutScan());
    CObjTriMesh* blocked = Mesh("BlockedModel");
    CObjTriMesh* work = Mesh("WorkModel");
    CObjTriMesh workBefore(*work);
    Fit();
    View().m_OpenGLFunc.SetFrontView();
    View().Redraw();
    CCastExposeUCDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetWindowText(), "Expose Undercuts");
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_RADIUS), "2.50");
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_DEPTH), "0.50");
    // The volumetric models replace both in the tool's undo step.
    CObjTriMesh* modelled = Mesh("BlockedModel");
    CObjTriMesh* remeshed = Mesh("WorkModel");
    ASSERT_NE(modelled, blocked);
    ASSERT_NE(remeshed, work);
    EXPECT_EQ(modelled->GetGroupName(), "Modelled");
    EXPECT_EQ(modelled->m_nScanId, 1);
    EXPECT_EQ(modelled->m_DisplayFlags, 5);
    EXPECT_EQ(remeshed->IsVisible(), work->IsVisible());
    EXPECT_EQ(CountEdges(*modelled).open, 0);
    int material = 0, surface = 0;
    for (const CQNLPt& p : modelled->m_Points) {
        material += p.state == -1;
        surface += p.state >= 0;
    }
    EXPECT_GT(material, 100) << "block-out material marked";
    EXPECT_GT(surface, modelled->GetNumPoints() / 3) << "the working model's surface keeps its states";

    // Radius: typed values clamped to [2, 50] voxels; the wheel moves radius and depth.
    ExpectClampingField(*tool, IDC_MM_RADIUS,
                        {{"50", StrFormat("%3.2f", 50.0f * CCastExposeUCDlg::kVoxel), true},
                         {"0.1", StrFormat("%3.2f", 2.0f * CCastExposeUCDlg::kVoxel), true},
                         {"2", "2.00"}});
    EXPECT_EQ(tool->OnMouseWheel(0, 120, 0, 0), 0) << "without SHIFT the view zooms";
    EXPECT_EQ(tool->OnMouseWheel(kShift, 120, 0, 0), 1);
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_RADIUS), "2.10");
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_DEPTH), "0.42");
    // A depth typed afterwards stays: 1.5 mm deep, enough to reach the working model.
    ASSERT_TRUE(tool->UserSetText(IDC_MM_DEPTH, "1.5"));
    tool->OnEditFocusLost(IDC_MM_DEPTH);
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_DEPTH), "1.50");
    // A depth of 0 erases nothing; one outside 0.01 to 10 mm, or no number, is refused.
    for (const char* refused : {"0", "-0.5", "11", "nan", ""})
        ExpectRefusingField(*tool, IDC_MM_DEPTH, refused, "0.01", "10.00", "1.50");
    EXPECT_FLOAT_EQ(tool->m_fDepth, 1.5f);

    // A press without moving records the first centre only.
    int px = 0, py = 0;
    ASSERT_TRUE(BlockOutPixel(tool, modelled, px, py));
    const double volumeBefore = EnclosedVolume(*modelled);
    View().OnMouseMove(px + 1, py, 0);
    View().OnMouseMove(px, py, 0);
    View().OnLButtonDown(px, py, kShift | kLeft);
    EXPECT_EQ(tool->m_bStrokeActive, 1);
    View().OnLButtonUp(px, py, kShift);
    EXPECT_EQ(tool->m_pPickTarget, &tool->m_PickMesh) << "hovering goes on on the stroked mesh";
    const float at[3] = {tool->m_PickPoint.x, tool->m_PickPoint.y, tool->m_PickPoint.z};
    EXPECT_DOUBLE_EQ(EnclosedVolume(*modelled), volumeBefore);
    // A stroke erases material, never below the working model's surface.
    // (the voxel surface already lies a little inside the scan's surface here and there)
    const float deepestBefore = DeepestInside(*modelled, workBefore, at, 6.0f);
    CMonitorLogCapture log;
    Stroke(px, py);
    EXPECT_TRUE(log.Has("MODELLING"));
    const double volumeAfter = EnclosedVolume(*modelled);
    EXPECT_LT(volumeAfter, volumeBefore - 0.2) << "block-out material erased";
    EXPECT_LT(DeepestInside(*modelled, workBefore, at, 6.0f), deepestBefore + 2.0f * CCastExposeUCDlg::kVoxel) << "the working model was eroded";

    // OK: the modelled mesh meshed whole stays as "BlockedModel" (display flags 1), the
    // remeshed working model as "WorkModel"; one undo step.
    tool->UserClick(IDOK);
    EXPECT_EQ(Tool(), nullptr);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    ASSERT_EQ(Mesh("BlockedModel"), modelled);
    EXPECT_EQ(Mesh("WorkModel"), remeshed);
    EXPECT_EQ(modelled->m_DisplayFlags, 1);
    EXPECT_EQ(modelled->m_nScanId, 1);
    EXPECT_EQ(CountEdges(*modelled).open, 0);
    EXPECT_NEAR(EnclosedVolume(*modelled), volumeAfter, 0.02 * volumeAfter);
    Doc().OnUndo();
    EXPECT_EQ(Mesh("BlockedModel"), blocked);
    EXPECT_EQ(Mesh("WorkModel"), work);
}

TEST_F(ExposeUndercuts, CancelAfterAStrokeBringsBothModelsBack)
{
    QNL_REQUIRE_SHARED_DATA();
    QNL_REQUIRE_VIEW_GL();
    ASSERT_TRUE(BlockOutScan());
    CObjTriMesh* blocked = Mesh("BlockedModel");
    CObjTriMesh* work = Mesh("WorkModel");
    const int objects = Doc().m_Objects.GetCount();
    Fit();
    View().m_OpenGLFunc.SetFrontView();
    View().Redraw();
    CCastExposeUCDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    int px = 0, py = 0;
    ASSERT_TRUE(BlockOutPixel(tool, Mesh("BlockedModel"), px, py));
    Stroke(px, py);
    tool->UserClick(IDCANCEL);
    EXPECT_EQ(Tool(), nullptr);
    EXPECT_EQ(Mesh("BlockedModel"), blocked);
    EXPECT_EQ(Mesh("WorkModel"), work);
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    std::string undo;
    EXPECT_FALSE(Doc().OnUpdateUndo(undo) && undo.find("Expose") != std::string::npos) << undo;
}

TEST_F(ExposeUndercuts, TheEntryRefusesTinyAndBorderedModels)
{
    // A blocked model of two triangles, then an open sheet with 24 border vertices.
    auto* work = new CObjTriMesh;
    MakeSheet(*work, 2, 2, 1.0f, 0.0f);
    Doc().AddObject(nullptr, work, 0);
    work->SetName("WorkModel");
    const struct {
        int cells;
        const char* message;
    } cases[] = {{1, "Less than 3 triangles: aborted!"}, {6, "Bordered mesh: aborted!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (CQNLObject* old = Doc().m_Objects.FindByName("BlockedModel", 1))
            Doc().m_Objects.DeleteById(old->GetId());
        auto* blocked = new CObjTriMesh;
        MakeSheet(*blocked, c.cells, c.cells, 1.0f, 0.0f);
        Doc().AddObject(nullptr, blocked, 0);
        blocked->SetName("BlockedModel");
        HeadlessUI().m_Messages.clear();
        ASSERT_TRUE(Doc().OnCommand(33619));
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(HeadlessUI().m_Messages[0], c.message);
        EXPECT_EQ(Tool(), nullptr);
    }
}

} // namespace
