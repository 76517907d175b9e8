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
#include "app/view/CQNLView.h"
#include "core/model/CQNLAfxObject.h"
#include "tests/casting/RealToothSession.h"
#include "tests/support/CTestViewHost.h"

namespace {

// The mesh's triangle nearest to the point, or null.
const CQNLMeshTri* NearestTriangle(const CObjTriMesh& mesh, const CQNLPt& p)
{
    const float q[3] = {p.x, p.y, p.z};
    float s, t, d;
    int code;
    return mesh.GetMeshGrid()->FindClosestTriangle(q, 10.0f, s, t, d, code, 0);
}

class TelCrownScanReduction : public RealToothSession {
protected:
    void SetUp() override
    {
        RealToothSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(BuildAnatomicCrown(m_Folder));
        AddReductionObjects(Doc());
        CCastTestAnatomicReductionDlg::BuildMovablePart(anatomic, &movable);
        ASSERT_GT(movable.GetNumTriangles(), 500);
        for (CObjTriMesh* surface : {&movable, &inner, &crown.m_WallMesh})
            surface->UpdateMeshGrid(surface->GetAverageEdgeLength());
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
        m_Centre[0] = static_cast<float>(cx / n);
        m_Centre[1] = static_cast<float>(cy / n);
        float box[6];
        movable.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        CObjPtCloud line;
        for (int k = 0; k < 72; ++k) {
            const float a = static_cast<float>(k) * 6.2831853f / 72.0f;
            const float from[3] = {m_Centre[0] + radius * std::cos(a), m_Centre[1] + radius * std::sin(a),
                                   box[5] + 5.0f};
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

    // The vertices of the reduced surface: not the inner crown's own, and nearest to a triangle of
    // the movable part whose corners are all movable (the ring at the margin line and the band
    // that joins it to the inner crown are the anatomic crown's, left as they were).
    std::vector<const CQNLPt*> OuterVertices(const CObjTriMesh& reduced)
    {
        std::vector<const CQNLPt*> out;
        for (const CQNLPt& p : reduced.m_Points) {
            const CQNLMeshTri* tri = NearestTriangle(movable, p);
            bool movableCorners = tri != nullptr;
            for (int k = 0; movableCorners && k < 3; ++k)
                movableCorners = movable.m_Points[static_cast<size_t>(tri->v[k])].state >= 2;
            if (movableCorners && std::fabs(SignedSide(inner, p)) > 0.005f)
                out.push_back(&p);
        }
        return out;
    }

    // Checks shared by both reductions: a closed casting mesh, nothing deeper into the wall
    // than 0.02 mm, nothing outside the crown. Returns the outer vertices it checked, for the
    // reduction's own checks.
    std::vector<const CQNLPt*> ExpectSoundReduction(CObjTriMesh& reduced)
    {
        const CCastMeshCheckResult checks = CheckCastingMesh(&reduced);
        EXPECT_TRUE(checks.Passes()) << checks.openEdges << " " << checks.multiNeighbourEdges << " "
                                     << checks.singleVertexConnections << " " << checks.inconsistentNormals << " "
                                     << checks.selfIntersections;
        int insideWall = 0, outsideCrown = 0;
        float deepest = 0, highest = 0;
        std::vector<const CQNLPt*> outer = OuterVertices(reduced);
        for (const CQNLPt* p : outer) {
            const float wall = SignedSide(crown.m_WallMesh, *p), above = SignedSide(movable, *p);
            insideWall += wall < -0.02f;
            outsideCrown += above > 0.02f;
            deepest = std::min(deepest, wall);
            highest = std::max(highest, above);
        }
        EXPECT_EQ(insideWall, 0) << "deepest into the wall " << deepest;
        EXPECT_EQ(outsideCrown, 0) << "highest above the crown " << highest;
        return outer;
    }

    // The distance of the point from the outline's centre seen from above.
    float FromCentre(const CQNLPt& p) const { return std::hypot(p.x - m_Centre[0], p.y - m_Centre[1]); }

    CObjTriMesh movable;
    float m_Centre[2] = {0, 0};
};

} // namespace

TEST_F(TelCrownScanReduction, FullReductionByFaceKeepsTheWallAndOcclusalDepth)
{
    CObjTriMesh reduced;
    ASSERT_EQ(crown.FullReduction(&movable, &reduced, 0.3f, 0.2f, 0.2f, 0.2f, 0.2f), 0);
    const std::vector<const CQNLPt*> outer = ExpectSoundReduction(reduced);
    // Occlusal vertices go in by the occlusal depth at most; deep in the occlusal area the
    // depth is reached where the wall leaves room.
    int occlusal = 0, tooDeep = 0;
    double sum = 0;
    float maxDepth = 0;
    for (const CQNLPt* p : outer) {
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
    EXPECT_GT(sum / occlusal, 0.15);
}

TEST_F(TelCrownScanReduction, PartialReductionGoesToTheWallInsideTheAreaOnly)
{
    // A circle of 1.5 mm radius on the occlusal surface; depth -1 reduces it down to the wall.
    CObjTriMesh area, reduced;
    ASSERT_NO_FATAL_FAILURE(OutlineOcclusalArea(1.5f, area));
    ASSERT_EQ(crown.PartialReduction(&movable, &reduced, &area, -1.0f), 0);
    const std::vector<const CQNLPt*> outer = ExpectSoundReduction(reduced);
    int away = 0, moved = 0, inside = 0, offWall = 0;
    float farthest = 0, widest = 0;
    for (const CQNLPt* p : outer) {
        const float r = FromCentre(*p), depth = -SignedSide(movable, *p);
        if (r > 2.5f) {
            // A millimetre beyond the outline the crown stays as it was.
            ++away;
            moved += std::fabs(depth) > 0.05f;
            farthest = std::max(farthest, std::fabs(depth));
        } else if (r < 0.45f && depth > 0.1f) {
            // The middle of the reduced area lies on the wall (its rim slopes up to the crown).
            ++inside;
            const float gap = SignedSide(crown.m_WallMesh, *p);
            offWall += gap > 0.05f;
            widest = std::max(widest, gap);
        }
    }
    ASSERT_GT(away, 1000);
    EXPECT_EQ(moved, 0) << "farthest from the crown away from the area " << farthest;
    ASSERT_GT(inside, 10);
    EXPECT_EQ(offWall, 0) << "widest gap to the wall " << widest;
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
}

TEST_F(TelCrownScanReduction, DialogWithItsInitialDepthsAddsTheReducedCrown)
{
    // The tool dialog belongs to the active view.
    CQNLView view(&Doc());
    CTestViewHost host(view, 400, 400);
    m_pSession->SetActiveView(&view);
    CQNLAfxObject::GetInstance()->m_pView = &view;
    struct Detach {
        CQNLHeadlessSession& session;
        ~Detach()
        {
            session.SetActiveView(nullptr);
            CQNLAfxObject::GetInstance()->m_pView = nullptr;
        }
    } detach{*m_pSession};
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
