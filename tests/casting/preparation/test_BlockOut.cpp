// Block Out (33617) through the document's command on the oriented upper and lower arch scans
// with the undercut depths the insertion direction leaves: the blocked and the closed working
// model on one base plane with their states, the undo step, a second run, Cancel, a failure;
// then Finalize Model on the blocked model (the preparation road after the insertion direction).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "casting/preparation/CCastBlockOutDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "casting/preparation/CCastBlockOut.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLEventGuard.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/casting/preparation/PreparationFixtures.h"
#include "tests/casting/preparation/PreparationOrder.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

class BlockOut : public PreparationOrder {
protected:
    // "WorkModel" (the oriented scan with its undercut depths in micrometres, as the insertion
    // direction leaves it) and "InsertionDir".
    CObjTriMesh* AddOrientedModel(const char* file)
    {
        auto* model = new CObjTriMesh;
        if (!ReadOrientedScan(file, *model)) {
            delete model;
            return nullptr;
        }
        const float up[3] = {0, 0, 1};
        std::vector<float> depths;
        float maxDepth = 0.0f;
        CQNLUndercuts().ShowUndercuts(model, up, depths, maxDepth);
        for (size_t i = 0; i < depths.size(); ++i)
            model->m_Points[i].state = static_cast<int>(std::fabs(depths[i]) * 1000.0f);
        AddNamed(model, "WorkModel");
        model->SetGroupName("Oriented");
        auto* direction = new CObjPtCloud;
        CQNLPt d;
        d.nz = 1.0f;
        direction->AddPoint(d);
        AddNamed(direction, "InsertionDir");
        return model;
    }
    // Answers the draft-angle dialog: checks its start value, then OK or Cancel.
    void AnswerDraftAngle(bool ok)
    {
        HeadlessDialogs().m_ModalScript.push_back([ok](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Block Out");
            EXPECT_EQ(d.GetDlgItemText(CCastBlockOutDlg::IDC_DRAFT_ANGLE), "2.000");
            d.UserClick(ok ? IDOK : IDCANCEL);
        });
    }
    static float MinZ(CObjTriMesh* mesh)
    {
        float x0, x1, y0, y1, z0, z1;
        mesh->CalcBoundingBox();
        mesh->GetBoundingBox(x0, x1, y0, y1, z0, z1);
        return z0;
    }
    static CObjPtCloud Vertices(const CObjTriMesh& mesh)
    {
        CObjPtCloud cloud;
        for (const CQNLPt& p : mesh.m_Points)
            cloud.AddPoint(p);
        cloud.CalcBoundingBox();
        return cloud;
    }
};

TEST_F(BlockOut, BothArchesAreBlockedOutAndClosedOnOneBaseThenFinalized)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* file : {"upper_gap_16k.ply", "lower_full_16k.ply"}) {
        SCOPED_TRACE(file);
        Restart();
        Doc().m_Order.m_nState = 1;
        CObjTriMesh* work = AddOrientedModel(file);
        ASSERT_NE(work, nullptr);
        const CObjTriMesh original(*work);
        int undercut = 0;
        for (const CQNLPt& p : original.m_Points)
            undercut += p.state >= 1;
        ASSERT_GT(undercut, 50) << "the scan has undercuts to block out";
        ASSERT_TRUE(Enabled(33617));
        EXPECT_FALSE(Enabled(33618));

        AnswerDraftAngle(true);
        ASSERT_TRUE(Doc().OnCommand(33617));
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        CObjTriMesh* blocked = Mesh("BlockedModel");
        CObjTriMesh* closed = Mesh("WorkModel");
        ASSERT_NE(blocked, nullptr);
        ASSERT_NE(closed, nullptr);
        ASSERT_NE(closed, work) << "the oriented model went into the undo step";
        EXPECT_EQ(blocked->GetGroupName(), "Calculated");
        EXPECT_EQ(blocked->m_DisplayFlags, 1);
        EXPECT_EQ(blocked->m_nScanId, 0);
        EXPECT_EQ(blocked->IsVisible(), 1);
        EXPECT_EQ(closed->GetGroupName(), "Closed");
        EXPECT_EQ(closed->IsVisible(), 0);
        // Both are solids standing on the one base plane 0.3 mm under the blocked model.
        EXPECT_TRUE(CheckCastingMesh(blocked).Passes()) << "closed, manifold, oriented, no crossing triangles";
        EXPECT_EQ(CountEdges(*closed).open, 0);
        const float z0 = MinZ(blocked);
        EXPECT_NEAR(MinZ(closed), z0, 1e-3f);
        EXPECT_NEAR(z0, MinZ(work) - 0.3f, 0.3f);
        // Blocked states: 0 on the scan's vertices, -1 on block-out material and base. The
        // scan's border was snapped onto the block-out: its vertices may stand apart.
        CObjPtCloud scanVertices = Vertices(original);
        const CQNLCloudGrid scanGrid(&scanVertices, 3.0f * scanVertices.GetAvgPointDistance());
        CObjTriMesh scan(original);
        const int scanBorder = CCastBlockOut::CountBorderPoints(&scan);
        int material = 0, onScan = 0, apart = 0;
        for (const CQNLPt& p : blocked->m_Points) {
            const bool same = scanGrid.FindNearestPoint(p.x, p.y, p.z, 0.001f) != nullptr;
            ASSERT_TRUE(p.state == 0 || p.state == -1) << p.state;
            apart += p.state != (same ? 0 : -1);
            material += p.state == -1;
            onScan += p.state == 0;
        }
        EXPECT_LE(apart, scanBorder);
        EXPECT_GT(material, 100);
        EXPECT_GT(onScan, original.GetNumPoints() / 2);
        // Closed working model: -1 only off the scan (the base), depths in micrometres where
        // the scan had undercuts, no deeper than the 10 mm reach.
        int deep = 0;
        for (const CQNLPt& p : closed->m_Points) {
            const CQNLPt* q = scanGrid.FindNearestPoint(p.x, p.y, p.z, 0.001f);
            if (!q) {
                apart += p.state != -1;
                continue;
            }
            ASSERT_GE(p.state, 0);
            ASSERT_LE(p.state, 10000);
            if (p.state > 0) {
                EXPECT_GE(q->state, 1) << "a depth only where the scan had an undercut";
                ++deep;
            }
        }
        EXPECT_GT(deep, undercut / 4);
        EXPECT_LE(apart, 2 * scanBorder);
        // One undo step brings the oriented model back and removes both solids.
        std::string undo;
        ASSERT_TRUE(Doc().OnUpdateUndo(undo));
        EXPECT_NE(undo.find("Block Out"), std::string::npos) << undo;
        ASSERT_EQ(work->GetNumPoints(), original.GetNumPoints());
        for (int i = 0; i < work->GetNumPoints(); ++i) {
            const CQNLPt &p = work->m_Points[static_cast<size_t>(i)], &q = original.m_Points[static_cast<size_t>(i)];
            ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z && p.state == q.state)
                << "the working model in the undo step is the one of before, vertex " << i;
        }

        // Finalize Model on it: "FixedModel" with the blocked states, order state 2.
        const int id = blocked->GetId();
        const CObjTriMesh before(*blocked);
        ASSERT_TRUE(Enabled(33620));
        ASSERT_TRUE(Doc().OnCommand(33620));
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        CObjTriMesh* fixed = Mesh("FixedModel");
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->GetId(), id);
        EXPECT_EQ(CountEdges(*fixed).open, 0);
        int kept = 0;
        for (const CQNLPt& p : fixed->m_Points)
            kept += p.state == -1;
        EXPECT_GT(kept, material / 2) << "the block-out marks carried to the fixed model";
        EXPECT_EQ(Find("WorkModel"), nullptr);
        EXPECT_EQ(Doc().m_Order.m_nState, 2);
    }
}

TEST_F(BlockOut, UndoRunTwiceAndCancel)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* work = AddOrientedModel("upper_gap_16k.ply");
    ASSERT_NE(work, nullptr);
    // Cancel in the dialog: nothing happens.
    const int objects = Doc().m_Objects.GetCount();
    AnswerDraftAngle(false);
    ASSERT_TRUE(Doc().OnCommand(33617));
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_EQ(Find("BlockedModel"), nullptr);
    EXPECT_EQ(Mesh("WorkModel"), work);

    AnswerDraftAngle(true);
    ASSERT_TRUE(Doc().OnCommand(33617));
    CObjTriMesh* first = Mesh("BlockedModel");
    ASSERT_NE(first, nullptr);
    const int firstId = first->GetId();
    CObjTriMesh* closed = Mesh("WorkModel");
    ASSERT_NE(closed, work);
    for (unsigned id : {33617u, 33618u, 33619u, 33620u})
        EXPECT_TRUE(Enabled(id)) << id;

    // A second run starts from the closed working model and replaces the blocked model.
    AnswerDraftAngle(true);
    ASSERT_TRUE(Doc().OnCommand(33617));
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    CObjTriMesh* second = Mesh("BlockedModel");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetId(), firstId);
    EXPECT_EQ(CountNamed("BlockedModel"), 1) << "the first blocked model went for good";
    EXPECT_EQ(CountEdges(*second).open, 0);

    // Undo of the second run brings the first closed model back, not the first blocked model.
    Doc().OnUndo();
    EXPECT_EQ(Mesh("WorkModel"), closed);
    EXPECT_EQ(Find("BlockedModel"), nullptr);
}

TEST_F(BlockOut, AFailureKeepsTheDocumentAndItsUndoStep)
{
    // A working model of one triangle cannot be blocked out into a solid.
    auto* work = new CObjTriMesh;
    AddTestPoint(*work, 0, 0, 0);
    AddTestPoint(*work, 1, 0, 0);
    AddTestPoint(*work, 0, 1, 0.5f);
    CQNLMeshTri t;
    t.v[0] = 0, t.v[1] = 1, t.v[2] = 2;
    work->m_Triangles.push_back(t);
    work->CalcNormals();
    work->CalcBoundingBox();
    AddNamed(work, "WorkModel");
    AddNamed(new CObjPtCloud, "InsertionDir");
    Doc().GetUndoStep().Begin("Something");
    Doc().AddObject(work, new CObjPtCloud, 1);
    const int objects = Doc().m_Objects.GetCount();
    AnswerDraftAngle(true);
    ASSERT_TRUE(Doc().OnCommand(33617));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Blocking out failed!");
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_EQ(Mesh("WorkModel"), work);
    std::string undo;
    ASSERT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_NE(undo.find("Something"), std::string::npos) << undo;
}

} // namespace

// ESC is honoured through the whole of Block Out and of Finalize Model: pressed at the first
// look at the keys, in the middle or at the last one (after the last progress step, when the
// bar is reset), it stops the step and leaves every object as it was, without a message.
TEST_F(BlockOut, EscAnywhereStopsBlockOutAndFinalizeModel)
{
    QNL_REQUIRE_SHARED_DATA();
    // What the document holds: each object's id, name and size.
    const auto contents = [this] {
        std::vector<std::string> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext()) {
            const auto* mesh = dynamic_cast<const CObjTriMesh*>(o);
            out.push_back(std::to_string(o->GetId()) + " " + o->GetName() + " " +
                          (mesh ? std::to_string(mesh->GetNumTriangles()) : std::string("-")));
        }
        return out;
    };
    for (const unsigned command : {33617u, 33620u}) {
        SCOPED_TRACE(command == 33617u ? "Block Out" : "Finalize Model");
        // The looks at the keys of a run to the end.
        Restart();
        ASSERT_NE(AddOrientedModel("lower_full_16k.ply"), nullptr);
        if (command == 33620u) {
            AnswerDraftAngle(true);
            ASSERT_TRUE(Doc().OnCommand(33617));
        }
        int pumps = 0;
        {
            CScriptedEsc never(-1);
            AnswerDraftAngle(true);
            ASSERT_TRUE(Doc().OnCommand(command));
            pumps = never.m_UI.m_PumpCalls;
        }
        ASSERT_GE(pumps, 2);
        for (const int at : {1, pumps / 2, pumps}) {
            SCOPED_TRACE("ESC at look " + std::to_string(at) + " of " + std::to_string(pumps));
            Restart();
            ASSERT_NE(AddOrientedModel("lower_full_16k.ply"), nullptr);
            if (command == 33620u) {
                AnswerDraftAngle(true);
                ASSERT_TRUE(Doc().OnCommand(33617));
            }
            const std::vector<std::string> before = contents();
            CScriptedEsc esc(at);
            AnswerDraftAngle(true);
            // As the program runs a command: a stop by ESC inside ends it quietly.
            QnlRunGuarded([&] { Doc().OnCommand(command); });
            EXPECT_EQ(contents(), before);
            EXPECT_TRUE(esc.m_UI.m_Messages.empty());
            EXPECT_EQ(Find("FixedModel"), nullptr);
        }
    }
}
