// Block Out Manual (33618) on the upper arch scan after Block Out, driven through the command,
// by control id and by mouse events on a headless view seen from above: the radius limits, a
// brush stroke that fills the brushed region with lifted block-out material and keeps the model
// closed, OK stopped with ESC, OK with one undo step, Cancel, the entry's refusal, and the
// flood fill of marked triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "casting/preparation/CCastBlockOutManualDlg.h"
#include "platform/StrFormat.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/casting/preparation/BlockedScan.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TriMeshFixtures.h"
#include "tests/support/RangedFields.h"

namespace {

constexpr unsigned kLeft = 1, kShift = 4;

class BlockOutManual : public BlockedScanView {
protected:
    CCastBlockOutManualDlg* Tool() { return dynamic_cast<CCastBlockOutManualDlg*>(View().GetActiveElement()); }
    void TearDown() override
    {
        if (auto* open = Tool())
            open->OnCancel();
        BlockedScanView::TearDown();
    }
    CCastBlockOutManualDlg* Open()
    {
        EXPECT_TRUE(Doc().OnCommand(33618));
        return Tool();
    }
    // A pixel whose hover hits the working copy near the highest vertex of the x range.
    bool PixelOnModel(CCastBlockOutManualDlg* tool, int& px, int& py)
    {
        CObjTriMesh* mesh = tool->m_pWorkingMesh;
        int best = -1;
        for (int i = 0; i < mesh->GetNumPoints(); ++i) {
            const CQNLPt& p = mesh->m_Points[static_cast<size_t>(i)];
            if (p.x > -14.0f && p.x < -6.0f && (best < 0 || p.z > mesh->m_Points[static_cast<size_t>(best)].z))
                best = i;
        }
        if (best < 0)
            return false;
        const CQNLPt& top = mesh->m_Points[static_cast<size_t>(best)];
        View().MakeCurrent();
        View().m_OpenGLFunc.Project(top.x + 1.0f, top.y, top.z - 1.0f, px, py);
        float v[3];
        View().m_OpenGLFunc.GetViewDirection(v);
        const float d[3] = {-v[0], -v[1], -v[2]};
        CQNLPt hit;
        return tool->PickSmoothingPoint(px, py, d, hit) >= 0;
    }
    void Brush(int px, int py)
    {
        View().OnMouseMove(px + 2, py, 0);
        View().OnMouseMove(px, py, 0);
        View().OnLButtonDown(px, py, kShift | kLeft);
        View().OnLButtonUp(px, py, kShift);
    }
};

TEST_F(BlockOutManual, AStrokeFillsTheBrushedRegionWithLiftedMaterialAndOkKeepsIt)
{
    QNL_REQUIRE_SHARED_DATA();
    QNL_REQUIRE_VIEW_GL();
    ASSERT_TRUE(BlockOutScan());
    CObjTriMesh* blocked = Mesh("BlockedModel");
    const CObjTriMesh before(*blocked);
    Fit();
    View().m_OpenGLFunc.SetTopView();
    View().Redraw();
    CCastBlockOutManualDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetWindowText(), "Block Out");
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_RADIUS), "2.50");
    ASSERT_NE(tool->m_pWorkingMesh, nullptr);
    EXPECT_EQ(tool->m_pWorkingMesh->GetName(), "BlockedModel");
    EXPECT_EQ(tool->m_pWorkingMesh->GetNumTriangles(), blocked->GetNumTriangles());

    // The radius stays within 2 and 50 average edge lengths of the blocked model.
    const float a = blocked->GetAverageEdgeLength();
    ExpectClampingField(*tool, IDC_MM_RADIUS,
                        {{"0", StrFormat("%3.2f", 2.0f * a), true},
                         {"500", StrFormat("%3.2f", 50.0f * a), true},
                         {"2.5", "2.50"}});
    EXPECT_EQ(tool->OnMouseWheel(kShift, -240, 0, 0), 1);
    EXPECT_EQ(tool->GetDlgItemText(IDC_MM_RADIUS), "2.30");

    // One stroke on the occlusal side: the region is cut out and filled again with lifted
    // material (state -1); every hole is filled, the model stays closed.
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOnModel(tool, px, py));
    int materialBefore = 0;
    for (const CQNLPt& p : tool->m_pWorkingMesh->m_Points)
        materialBefore += p.state == -1;
    CMonitorLogCapture log;
    Brush(px, py);
    CObjTriMesh* stroked = tool->m_pWorkingMesh;
    EXPECT_EQ(CountEdges(*stroked).open, 0);
    int material = 0;
    for (const CQNLPt& p : stroked->m_Points)
        material += p.state == -1;
    EXPECT_GT(material, materialBefore) << "new block-out material";
    EXPECT_TRUE(log.Has("PeekDist: 0.")) << "the patch was measured against the removed region";

    // OK with ESC at its first progress step: the meshing stops there, the tool stays open
    // with the stroked copy, nothing is kept and nothing is said.
    const int strokedTriangles = stroked->GetNumTriangles();
    const int named = CountNamed("BlockedModel");
    {
        CScriptedEsc esc(1);
        tool->UserClick(IDOK);
        EXPECT_GT(esc.m_UI.m_PumpCalls, 0);
        EXPECT_TRUE(esc.m_UI.m_Messages.empty());
    }
    ASSERT_EQ(Tool(), tool);
    EXPECT_EQ(tool->m_pWorkingMesh, stroked);
    EXPECT_EQ(stroked->GetNumTriangles(), strokedTriangles);
    EXPECT_EQ(CountNamed("BlockedModel"), named);

    // OK: the new vertices are meshed into the model of before and the result becomes
    // "BlockedModel"; the former one waits in the undo step.
    tool->UserClick(IDOK);
    EXPECT_EQ(Tool(), nullptr);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(CountNamed("BlockedModel"), 1);
    CObjTriMesh* result = Mesh("BlockedModel");
    ASSERT_EQ(result, stroked);
    EXPECT_EQ(CountEdges(*result).open, 0);
    EXPECT_GT(result->GetNumTriangles(), before.GetNumTriangles() / 2);
    EXPECT_TRUE(log.Has("OuterNewVertices:"));
    EXPECT_NE(result->GetNumTriangles(), strokedTriangles) << "OK meshed the new vertices into the model of before";
    int kept = 0;
    for (const CQNLPt& p : result->m_Points)
        kept += p.state == -1;
    EXPECT_GT(kept, materialBefore) << "the new material kept its mark";
    Doc().OnUndo();
    EXPECT_EQ(Mesh("BlockedModel"), blocked);
    EXPECT_EQ(CountNamed("BlockedModel"), 1);
}

TEST_F(BlockOutManual, CancelAfterAStrokeBringsTheModelBack)
{
    QNL_REQUIRE_SHARED_DATA();
    QNL_REQUIRE_VIEW_GL();
    ASSERT_TRUE(BlockOutScan());
    CObjTriMesh* blocked = Mesh("BlockedModel");
    const int triangles = blocked->GetNumTriangles();
    Fit();
    View().m_OpenGLFunc.SetTopView();
    View().Redraw();
    CCastBlockOutManualDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOnModel(tool, px, py));
    Brush(px, py);
    tool->UserClick(IDCANCEL);
    EXPECT_EQ(Tool(), nullptr);
    EXPECT_EQ(CountNamed("BlockedModel"), 1);
    EXPECT_EQ(Mesh("BlockedModel"), blocked);
    EXPECT_EQ(blocked->GetNumTriangles(), triangles);
}

TEST_F(BlockOutManual, TheEntryRefusesAModelOfTwoTriangles)
{
    auto* blocked = new CObjTriMesh;
    MakeSheet(*blocked, 1, 1);
    Doc().AddObject(nullptr, blocked, 0);
    blocked->SetName("BlockedModel");
    ASSERT_TRUE(Doc().OnCommand(33618));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Less than 3 triangles: aborted!");
    EXPECT_EQ(Tool(), nullptr);
}

TEST(FloodFillMarkedTriangles, LabelsTheSeedAndItsMarkedNeighboursOnly)
{
    // A strip of 5 squares, two triangles each (2i, 2i + 1 share the square's diagonal): the
    // seed 2 is not marked, squares 1 (its partner) and 2 are, square 3 is not, square 4 is
    // marked but lies behind square 3.
    CObjTriMesh strip;
    MakeSheet(strip, 5, 1);
    const int flags[10] = {-1, -1, -1, 1, 1, 1, -1, -1, 1, 1};
    for (int i = 0; i < 10; ++i)
        strip.m_Triangles[static_cast<size_t>(i)].flag = flags[i];
    strip.BuildEdges();
    std::vector<int> labels(10, -1);
    std::vector<CQNLMeshTri*> seeds = {&strip.m_Triangles[2]};
    FloodFillMarkedTriangles(nullptr, &strip, seeds, labels.data());
    EXPECT_EQ(labels, (std::vector<int>{-1, -1, 1, 1, 1, 1, -1, -1, -1, -1}));
    EXPECT_TRUE(seeds.empty());
}

} // namespace
