// "Clip Mesh" (33529) on the lower arch scan: the mesh first, then a closed curve through its
// vertices round a cusp; "Inner" (red, the cusp) and "Outer" (green) replace the mesh and the
// curve in one undo step; a curve off the surface is refused with the document as it was.
// "Offset Mesh" (33530) then thickens the cut cusp towards a copy of the scan sunk into the tooth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/meshops/CurveOnMeshChecks.h"

namespace {

class TrevoClipCommand : public MeshCommandFixture {
protected:
    void SetUp() override
    {
        MeshCommandFixture::SetUp();
        QNL_REQUIRE_SHARED_DATA();
        scan = AddScan("lower_full_16k.stl", "Lower");
    }
    // The loop round the highest cusp, each point moved onto its nearest vertex (lifted by dz).
    CObjPtCloud* AddVertexLoop(const char* name, float dz)
    {
        CObjPtCloud onEdges;
        EXPECT_TRUE(curve_checks::LoopAroundCusp(*scan, onEdges));
        CObjPtCloud vertices;
        vertices.m_Points = scan->m_Points;
        auto* loop = new CObjPtCloud;
        for (const CQNLPt& p : onEdges.m_Points) {
            CQNLPt q = *vertices.FindNearestPoint(p.x, p.y, p.z);
            q.z += dz;
            loop->AddPoint(q);
        }
        loop->CalcBoundingBox();
        loop->SetName(name);
        Doc().AddObject(nullptr, loop, 0);
        return loop;
    }
    void StartClip(CObjPtCloud* curve, int keep)
    {
        AnswerOK(keep);
        App().m_nForceObjSel = 1;
        Doc().SetupCommandByTypes("Select Mesh", {2}, 33529, -1);
        Choose("Select Mesh", {scan});
        Choose("Select Polyline", {curve});
    }
    std::vector<CQNLObject*> InGroup(const char* group)
    {
        std::vector<CQNLObject*> out;
        Doc().m_Objects.CollectByGroup(group, out);
        return out;
    }
    CObjTriMesh* scan = nullptr;
};

} // namespace

TEST_F(TrevoClipCommand, ACurveRoundACuspCutsItOutAsInner)
{
    CObjPtCloud* loop = AddVertexLoop("Loop", 0.0f);
    const int triangles = scan->GetNumTriangles();
    const int before = Doc().m_Objects.GetCount();
    StartClip(loop, 0);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    const std::vector<CQNLObject*> inner = InGroup("Inner"), outer = InGroup("Outer");
    ASSERT_EQ(inner.size(), 1u);
    ASSERT_EQ(outer.size(), 1u);
    auto* in = dynamic_cast<CObjTriMesh*>(inner[0]);
    auto* out = dynamic_cast<CObjTriMesh*>(outer[0]);
    EXPECT_EQ(in->GetColor(), 0xFF);
    EXPECT_EQ(out->GetColor(), 0xFF00);
    EXPECT_EQ(in->GetName(), "Lower");
    CQNLMeshFunc func;
    const float aIn = func.Area(in), aOut = func.Area(out);
    EXPECT_GT(aIn, 10.0f) << "the cusp inside the 3 mm loop";
    EXPECT_LT(aIn, 150.0f) << "a steep cusp, not a part of the arch";
    EXPECT_GT(aOut, 10.0f * aIn);
    EXPECT_LE(in->GetNumTriangles() + out->GetNumTriangles(), triangles);
    EXPECT_GT(in->GetNumTriangles() + out->GetNumTriangles(), triangles - 200) << "only thin border triangles go";
    EXPECT_EQ(Doc().m_Objects.GetCount(), before) << "mesh and curve replaced by the two parts";
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
    EXPECT_TRUE(InGroup("Inner").empty());
    EXPECT_EQ(InGroup("Scan").size(), 1u);
}

TEST_F(TrevoClipCommand, ACurveOffTheSurfaceIsRefusedAndChangesNothing)
{
    CObjPtCloud* lifted = AddVertexLoop("Lifted", 0.3f);
    const unsigned serial = Doc().GetUndoStep().GetStepSerial();
    const int before = Doc().m_Objects.GetCount();
    StartClip(lifted, 0);
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Clipping mesh failed!"});
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
    EXPECT_EQ(Doc().GetUndoStep().GetStepSerial(), serial);
}

TEST_F(TrevoClipCommand, TheCutCuspIsOffsetIntoAShellTowardsASunkenCopyOfTheScan)
{
    CObjPtCloud* loop = AddVertexLoop("Loop", 0.0f);
    StartClip(loop, 1);
    const std::vector<CQNLObject*> inner = InGroup("Inner");
    ASSERT_EQ(inner.size(), 1u);
    auto* cusp = dynamic_cast<CObjTriMesh*>(inner[0]);
    // The occlusal side of the lower arch is +y: the copy lies 0.5 mm inside the tooth.
    auto* sunk = new CObjTriMesh(*scan);
    for (CQNLPt& p : sunk->m_Points)
        p.y -= 0.5f;
    sunk->CalcBoundingBox();
    sunk->SetName("Sunk");
    Doc().AddObject(nullptr, sunk, 0);
    const int before = Doc().m_Objects.GetCount();
    AnswerOK(0);
    Doc().SetupCommandByTypes("Select Mesh", {2}, 33530, -1);
    Choose("Select Mesh", {cusp});
    Choose("Select Outer Mesh", {sunk});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    const std::vector<CQNLObject*> shells = InGroup("Offset");
    ASSERT_EQ(shells.size(), 1u);
    auto* shell = dynamic_cast<CObjTriMesh*>(shells[0]);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetName(), "Sunk");
    EXPECT_GT(shell->GetNumTriangles(), cusp->GetNumTriangles());
    float c[6], s[6];
    cusp->GetBoundingBox(c[0], c[1], c[2], c[3], c[4], c[5]);
    shell->GetBoundingBox(s[0], s[1], s[2], s[3], s[4], s[5]);
    EXPECT_LT(s[2], c[2] - 0.2f) << "the shell reaches into the tooth";
    EXPECT_NEAR(s[3], c[3], 0.2f) << "its top is the cusp";
    EXPECT_EQ(Doc().m_Objects.GetCount(), before - 1) << "the two meshes replaced by the shell";
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
    EXPECT_TRUE(InGroup("Offset").empty());
}
