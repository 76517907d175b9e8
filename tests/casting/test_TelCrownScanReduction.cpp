// The anatomic reductions on a crown built over a real tooth: the full reduction by tooth face and
// the partial reduction of an area outlined on the occlusal surface keep the wall and close onto
// the inner crown; "Anatomic Reduction II" (33690) and the reduction test dialog (33683) put the
// result into the document in one undo step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "casting/commands/crowns/CCastTestAnatomicReductionDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "platform/QnlPaths.h"
#include "tests/casting/FinishingSession.h"
#include "tests/casting/RealToothCrown.h"

namespace {

class TelCrownScanReduction : public FinishingSession, protected RealToothCrown {
protected:
    void SetUp() override
    {
        QNL_REQUIRE_SHARED_DATA();
        FinishingSession::SetUp();
        SetQnlProgramFolder(m_Folder);
        crown.m_pDoc = &Doc();
        ASSERT_TRUE(Load());
        ASSERT_NO_FATAL_FAILURE(BuildAnatomicCrown(m_Folder));
        AddReductionObjects(Doc());
        CCastTestAnatomicReductionDlg::BuildMovablePart(anatomic, &movable);
        ASSERT_GT(movable.GetNumTriangles(), 500);
        for (CObjTriMesh* surface : {&movable, &inner, &crown.m_WallMesh})
            surface->UpdateMeshGrid(surface->GetAverageEdgeLength());
    }
    void TearDown() override
    {
        SetQnlProgramFolder({});
        FinishingSession::TearDown();
    }

    // An area of the occlusal surface: the movable part inside a circle of the radius about the
    // middle of its occlusal vertices, outlined from above.
    void OutlineOcclusalArea(float radius, CObjTriMesh& area)
    {
        double cx = 0, cy = 0;
        int n = 0;
        for (const CQNLPt& p : movable.m_Points)
            if (p.state >= 2 && (p.state & 0x8000)) {
                cx += p.x;
                cy += p.y;
                ++n;
            }
        ASSERT_GT(n, 50);
        float box[6];
        movable.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        CObjPtCloud line;
        for (int k = 0; k < 72; ++k) {
            const float a = static_cast<float>(k) * 6.2831853f / 72.0f;
            const float from[3] = {static_cast<float>(cx / n) + radius * std::cos(a),
                                   static_cast<float>(cy / n) + radius * std::sin(a), box[5] + 5.0f};
            const float down[3] = {0, 0, -1};
            int triangle = -1;
            CQNLPt hit;
            movable.GetMeshGrid()->FirstHitOnRay(from, down, triangle, &hit.x);
            ASSERT_GE(triangle, 0) << "the circle lies over the crown";
            line.AddPoint(hit);
        }
        line.CalcBoundingBox();
        CObjTriMesh shown;
        ASSERT_EQ(crown.DefineReductionArea(&movable, &line, &area, &shown), 0);
        area.UpdateMeshGrid(area.GetAverageEdgeLength());
    }

    // The vertices of the reduced crown that are not the inner crown's own.
    std::vector<const CQNLPt*> OuterVertices(const CObjTriMesh& reduced)
    {
        std::vector<const CQNLPt*> out;
        for (const CQNLPt& p : reduced.m_Points)
            if (std::fabs(SignedSide(inner, p)) > 0.005f)
                out.push_back(&p);
        return out;
    }

    // Checks shared by both reductions: a closed casting mesh, nothing deeper into the wall
    // than 0.02 mm, nothing outside the crown.
    void ExpectSoundReduction(CObjTriMesh& reduced)
    {
        const CCastMeshCheckResult checks = CheckCastingMesh(&reduced);
        EXPECT_TRUE(checks.Passes()) << checks.openEdges << " " << checks.multiNeighbourEdges << " "
                                     << checks.singleVertexConnections << " " << checks.inconsistentNormals << " "
                                     << checks.selfIntersections;
        int insideWall = 0, outsideCrown = 0;
        float deepest = 0, highest = 0;
        for (const CQNLPt* p : OuterVertices(reduced)) {
            const float wall = SignedSide(crown.m_WallMesh, *p), above = SignedSide(movable, *p);
            insideWall += wall < -0.02f;
            outsideCrown += above > 0.02f;
            deepest = std::min(deepest, wall);
            highest = std::max(highest, above);
        }
        EXPECT_EQ(insideWall, 0) << "deepest into the wall " << deepest;
        EXPECT_EQ(outsideCrown, 0) << "highest above the crown " << highest;
    }

    CObjTriMesh movable;
};

// The movable part's triangle nearest to the point, or null.
const CQNLMeshTri* NearestTriangle(const CObjTriMesh& mesh, const CQNLPt& p)
{
    const float q[3] = {p.x, p.y, p.z};
    float s, t, d;
    int code;
    return mesh.GetMeshGrid()->FindClosestTriangle(q, 10.0f, s, t, d, code, 0);
}

} // namespace

TEST_F(TelCrownScanReduction, FullReductionByFaceKeepsTheWallAndOcclusalDepth)
{
    CObjTriMesh reduced;
    ASSERT_EQ(crown.FullReduction(&movable, &reduced, 0.3f, 0.2f, 0.2f, 0.2f, 0.2f), 0);
    ExpectSoundReduction(reduced);
    // Occlusal vertices go in by the occlusal depth at most; deep in the occlusal area the
    // depth is reached where the wall leaves room.
    int occlusal = 0, tooDeep = 0;
    double sum = 0;
    float maxDepth = 0;
    for (const CQNLPt* p : OuterVertices(reduced)) {
        const CQNLMeshTri* tri = NearestTriangle(movable, *p);
        ASSERT_NE(tri, nullptr);
        bool allOcclusal = true;
        for (int v : tri->v)
            allOcclusal = allOcclusal && (movable.m_Points[static_cast<size_t>(v)].state & 0x8000) != 0;
        if (!allOcclusal)
            continue;
        const float depth = -SignedSide(movable, *p);
        ++occlusal;
        tooDeep += depth > 0.32f;
        maxDepth = std::max(maxDepth, depth);
        sum += depth;
    }
    ASSERT_GT(occlusal, 100);
    EXPECT_EQ(tooDeep, 0) << "deepest occlusal " << maxDepth;
    std::printf("occlusal %d mean depth %.3f max %.3f\n", occlusal, sum / occlusal, maxDepth);
    EXPECT_GT(sum / occlusal, 0.15);
}

TEST_F(TelCrownScanReduction, PartialReductionGoesToTheWallInsideTheAreaOnly)
{
    CObjTriMesh area, reduced;
    ASSERT_NO_FATAL_FAILURE(OutlineOcclusalArea(1.5f, area));
    ASSERT_EQ(crown.PartialReduction(&movable, &reduced, &area, -1.0f), 0);
    ExpectSoundReduction(reduced);
    int away = 0, moved = 0, inside = 0;
    float farthest = 0;
    double wallGap = 0;
    for (const CQNLPt* p : OuterVertices(reduced)) {
        const float q[3] = {p->x, p->y, p->z};
        float s, t, d;
        int code;
        const bool nearArea = area.GetMeshGrid()->FindClosestTriangle(q, 1.0f, s, t, d, code, 0) != nullptr;
        const float depth = -SignedSide(movable, *p);
        if (!nearArea) {
            ++away;
            moved += std::fabs(depth) > 0.03f;
            farthest = std::max(farthest, std::fabs(depth));
        } else if (d < 0.3f && SignedSide(movable, *p) < -0.1f) {
            ++inside;
            wallGap += SignedSide(crown.m_WallMesh, *p);
        }
    }
    ASSERT_GT(away, 1000);
    EXPECT_EQ(moved, 0) << "farthest from the crown away from the area " << farthest;
    ASSERT_GT(inside, 10);
    std::printf("away %d inside %d wall gap %.3f\n", away, inside, wallGap / inside);
    EXPECT_LT(wallGap / inside, 0.06) << "a depth of -1 goes down to the wall";
}

TEST_F(TelCrownScanReduction, CommandReducesTheOutlinedAreaInOneUndoStep)
{
    CObjTriMesh area;
    ASSERT_NO_FATAL_FAILURE(OutlineOcclusalArea(1.5f, area));
    CObjTriMesh* red = AddMesh(movable, "RedCrown", "Defined");
    CObjTriMesh* areaObject = AddMesh(area, "Area", "Defined");
    const int objects = Doc().m_Objects.GetCount();

    ASSERT_TRUE(Doc().OnCommand(33690));
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    const std::vector<CObjTriMesh*> reduced = InGroup("Reduced");
    ASSERT_EQ(reduced.size(), 1u);
    EXPECT_EQ(reduced[0]->GetName(), "RedCrown");
    CObjTriMesh* transparent = Named("RedCrown") == reduced[0] ? nullptr : Named("RedCrown");
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetName() == "RedCrown" && o != reduced[0])
            transparent = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(transparent, nullptr);
    EXPECT_NE(transparent, red) << "a copy replaces the crown";
    EXPECT_EQ(transparent->GetDisplayMode(), CQNLObject::kTransparent);
    EXPECT_EQ(transparent->GetNumTriangles(), movable.GetNumTriangles());
    EXPECT_EQ(Doc().m_Objects.FindByName("Area"), nullptr);
    std::string undo;
    ASSERT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_NE(undo.find("Anatomic Reduction"), std::string::npos) << undo;

    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_TRUE(InGroup("Reduced").empty());
    EXPECT_EQ(Named("RedCrown"), red);
    EXPECT_EQ(Named("Area"), areaObject);
    EXPECT_FALSE(Doc().OnUpdateUndo(undo)) << "one step only";
}

TEST_F(TelCrownScanReduction, DialogWithItsInitialDepthsAddsTheReducedCrown)
{
    ASSERT_TRUE(Doc().OnCommand(33683));
    auto* dlg = dynamic_cast<CCastTestAnatomicReductionDlg*>(QnlActiveElement());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->m_MovablePart.GetNumTriangles(), movable.GetNumTriangles());
    ASSERT_TRUE(dlg->UserClick(IDOK));
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    const std::vector<CObjTriMesh*> reduced = InGroup("Reduced");
    ASSERT_EQ(reduced.size(), 1u);
    EXPECT_EQ(reduced[0]->GetName(), "Anatomic Crown");
    // The same crown as the full reduction with the dialog's initial depths.
    CObjTriMesh direct;
    ASSERT_EQ(crown.FullReduction(&movable, &direct, 0.3f, 0.2f, 0.2f, 0.2f, 0.2f), 0);
    EXPECT_EQ(reduced[0]->GetNumTriangles(), direct.GetNumTriangles());
    Doc().OnUndo();
    EXPECT_TRUE(InGroup("Reduced").empty());
    EXPECT_EQ(Named("Anatomic Crown")->GetNumTriangles(), anatomic.GetNumTriangles());
}
