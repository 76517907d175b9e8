// Finalize Model (33620) through the document's command on the closed upper and lower arch
// scans as blocked models: "FixedModel" with the blocked model's states, the crown positions
// of "SegInfoCld" (a failed cut skipped), the gingiva merge, the preparation objects gone, the
// order state in the autosave, and the failures that leave the document as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "casting/archive/CCastIO.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/LogCapture.h"
#include "tests/casting/preparation/PreparationFixtures.h"
#include "tests/casting/preparation/PreparationOrder.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

class FinalizeModel : public PreparationOrder {
protected:
    // "BlockedModel": the oriented scan, closed, with states 0 and -1 below z0 (block-out).
    CObjTriMesh* AddBlockedModel(const char* file, float z0)
    {
        auto* model = new CObjTriMesh;
        if (!ReadOrientedScan(file, *model)) {
            delete model;
            return nullptr;
        }
        CQNLFillHole2 filler;
        const int holes = filler.FindHoles(model);
        for (int i = 0; i < holes; ++i)
            filler.FillHole(i, 0, 1);
        filler.ClearHoles();
        for (CQNLPt& p : model->m_Points)
            p.state = p.z < z0 ? -1 : 0;
        Doc().AddObject(nullptr, model, 0);
        model->SetName("BlockedModel");
        model->SetGroupName("Calculated");
        model->m_DisplayFlags = 1;
        return model;
    }
};

TEST_F(FinalizeModel, TheBlockedModelBecomesTheFixedModelWithCrownsAndGingiva)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* blocked = AddBlockedModel("upper_gap_16k.ply", -8.0f);
    ASSERT_NE(blocked, nullptr);
    const int id = blocked->GetId();
    const CObjTriMesh before(*blocked);
    AddNamed(new CObjTriMesh, "WorkModel");
    AddNamed(new CObjPtCloud, "InsertionDir");
    // Three crown points; the second lies far above the model and cuts nothing.
    auto* crowns = new CObjPtCloud;
    for (const float x : {-10.0f, 40.0f, 6.0f}) {
        const int v = HighestVertexIn(*blocked, x - 2.0f, x + 2.0f);
        CQNLPt p = v >= 0 ? blocked->m_Points[static_cast<size_t>(v)] : CQNLPt{};
        if (v < 0)
            p.z = 80.0f;
        p.nx = p.ny = 0.0f;
        p.nz = 1.0f;
        crowns->AddPoint(p);
    }
    AddNamed(crowns, "SegInfoCld")->SetVisible(0);
    // The gingiva mask: a band around the first crown, lifted 0.3 mm.
    const CQNLPt c = crowns->m_Points[0];
    auto* mask = new CObjTriMesh;
    for (CQNLMeshTri& t : blocked->m_Triangles) {
        bool in = true;
        for (int v : t.v) {
            const CQNLPt& p = blocked->m_Points[static_cast<size_t>(v)];
            const float r = std::hypot(p.x - c.x, p.y - c.y, p.z - c.z);
            in = in && r > 4.0f && r < 8.0f;
        }
        t.flag = in ? 0 : -1;
    }
    blocked->CopyUnmarkedTo(mask);
    for (CQNLPt& p : mask->m_Points)
        p.z += 0.3f;
    mask->CalcNormals();
    mask->CalcBoundingBox();
    AddNamed(mask, "GingivaMask");
    Doc().GetUndoStep().Begin("Something");
    ASSERT_TRUE(Enabled(33620));

    ASSERT_TRUE(Doc().OnCommand(33620));
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    auto* fixed = dynamic_cast<CObjTriMesh*>(Find("FixedModel"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetId(), id) << "the blocked model itself, renamed";
    EXPECT_EQ(fixed->GetGroupName(), "Calculated");
    EXPECT_EQ(fixed->m_DisplayFlags, 2);
    EXPECT_EQ(Find("BlockedModel"), nullptr);
    // Healed with full repair only (scan id 0): a closed model keeps its shape and states.
    EXPECT_EQ(CountEdges(*fixed).open, 0);
    // Vertices the healing left in place keep their states, block-out marks included.
    CObjPtCloud old;
    for (const CQNLPt& p : before.m_Points)
        old.AddPoint(p);
    old.CalcBoundingBox();
    const CQNLCloudGrid grid(&old, 3.0f * old.GetAvgPointDistance());
    int unmoved = 0, blockOut = 0;
    for (const CQNLPt& p : fixed->m_Points) {
        const CQNLPt* q = grid.FindNearestPoint(p.x, p.y, p.z, 1e-5f);
        if (!q)
            continue;
        ++unmoved;
        EXPECT_EQ(p.state, q->state);
        blockOut += p.state == -1;
    }
    EXPECT_GT(unmoved, fixed->GetNumPoints() * 9 / 10);
    EXPECT_GT(blockOut, 100);
    // Crown positions 1 and 3; the second cut failed.
    for (const auto& [name, present] :
         {std::pair{"CrownPos1", true}, std::pair{"CrownPos2", false}, std::pair{"CrownPos3", true}}) {
        CQNLObject* crown = Find(name);
        ASSERT_EQ(crown != nullptr, present) << name;
        if (!crown)
            continue;
        EXPECT_EQ(crown->GetGroupName(), "ConeSegmented");
        EXPECT_EQ(crown->IsVisible(), 0);
        EXPECT_GT(dynamic_cast<CObjTriMesh*>(crown)->GetNumTriangles(), 100);
    }
    CQNLObject* gingiva = Find("GingivaModel");
    ASSERT_NE(gingiva, nullptr);
    EXPECT_EQ(gingiva->GetGroupName(), "Merged");
    EXPECT_EQ(gingiva->IsVisible(), 0);
    for (const char* gone : {"WorkModel", "InsertionDir", "SegInfoCld"})
        EXPECT_EQ(Find(gone), nullptr) << gone;
    EXPECT_NE(Find("GingivaMask"), nullptr);
    EXPECT_EQ(Doc().m_Order.m_nState, 2);
    std::string undo;
    EXPECT_FALSE(Doc().OnUpdateUndo(undo)) << "the undo step was emptied";
    for (const unsigned command : {33616u, 33617u, 33618u, 33619u, 33620u})
        EXPECT_FALSE(Enabled(command)) << command;
    // The autosave was written after the state change.
    Restart();
    ASSERT_EQ(CCastIO().LoadAutosave(), 0);
    EXPECT_EQ(Doc().m_Order.m_nState, 2);
    ASSERT_NE(Find("FixedModel"), nullptr);
    EXPECT_EQ(Find("WorkModel"), nullptr);
}

TEST_F(FinalizeModel, WithoutCrownPointsAndWithAMaskAwayFromTheModel)
{
    // The lower arch, no "SegInfoCld", and a mask that cannot be merged: the message with its
    // cause, no "GingivaModel" and no crown positions; the rest is done. A band far from the
    // model, and a sheet with a single border (no band) on it.
    QNL_REQUIRE_SHARED_DATA();
    struct Case {
        const char* name;
        float z;
        bool band;
        const char* cause;
    } const cases[] = {
        {"a band away from the model", 200.0f, true,
         "The outer border of the gingiva mask could not be laid onto the model: the mask must lie on the model's "
         "gingiva."},
        {"a sheet of one border", 0.0f, false,
         "The gingiva mask has 1 border: it must be a band with two borders, the outer one on the model's gingiva "
         "and the inner one round the teeth."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NE(AddBlockedModel("lower_full_16k.ply", -15.0f), nullptr);
        auto* mask = new CObjTriMesh;
        MakeSheet(*mask, 6, 6, 1.0f, c.z);
        for (CQNLMeshTri& t : mask->m_Triangles)
            t.flag = 0;
        if (c.band) {
            // A hole in the middle: an outer and an inner border.
            mask->m_Triangles[28].flag = mask->m_Triangles[29].flag = -1;
            mask->DeleteMarkedTriangles();
        }
        AddNamed(mask, "GingivaMask");
        const int objects = Doc().m_Objects.GetCount();
        CMonitorLogCapture log;
        ASSERT_TRUE(Doc().OnCommand(33620));
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(HeadlessUI().m_Messages[0], std::string("Unable to merge gingiva to model!\n") + c.cause);
        EXPECT_TRUE(log.Has(HeadlessUI().m_Messages[0])) << log.Text();
        EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
        EXPECT_EQ(Find("GingivaModel"), nullptr);
        EXPECT_EQ(Find("CrownPos1"), nullptr);
        ASSERT_NE(Find("FixedModel"), nullptr);
        EXPECT_EQ(Doc().m_Order.m_nState, 2);
    }
}

TEST_F(FinalizeModel, AFailedRepairLeavesTheDocumentAsItWas)
{
    // A blocked model without triangles: nothing to heal into a model.
    auto* blocked = new CObjTriMesh;
    for (int k = 0; k < 3; ++k)
        AddTestPoint(*blocked, static_cast<float>(k), 1, 1);
    AddNamed(blocked, "BlockedModel");
    Doc().GetUndoStep().Begin("Block Out");
    auto* work = new CObjTriMesh;
    Doc().AddObject(blocked, work, 1);
    work->SetName("WorkModel");
    ASSERT_TRUE(Doc().OnCommand(33620));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Finalizing failed!");
    EXPECT_EQ(Find("FixedModel"), nullptr);
    ASSERT_EQ(Find("BlockedModel"), blocked);
    EXPECT_EQ(blocked->GetNumPoints(), 3);
    EXPECT_NE(Find("WorkModel"), nullptr);
    EXPECT_EQ(Doc().m_Order.m_nState, 1);
    std::string undo;
    EXPECT_TRUE(Doc().OnUpdateUndo(undo)) << "the previous undo step stays";
    EXPECT_EQ(undo, "Undo Block Out\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

} // namespace
