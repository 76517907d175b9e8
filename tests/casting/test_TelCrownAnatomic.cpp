// The anatomic crown's mesh operations, the wall pass, the reduction depths and the reduction
// command on fixtures built in code.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "casting/crowns/CCastTelCrown.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/casting/FinishingSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

// A flat sheet of the size about the origin at height z, facing +Z.
void Plate(CObjTriMesh& mesh, float size, float z, float spacing = 0.1f)
{
    const int n = static_cast<int>(std::lround(size / spacing));
    MakeSheet(mesh, n, n, spacing, z, -size / 2, -size / 2);
}

// The stump offset outward by the distance (an open surface).
void Offset(CObjTriMesh& stump, float distance, CObjTriMesh& out)
{
    CQNLOffsetParallel offsetter;
    offsetter.m_bSilent = 1;
    const std::vector<float> field(stump.m_Points.size(), distance);
    out.Clear();
    ASSERT_GE(offsetter.Offset(&stump, &out, stump.GetAverageEdgeLength(), &field, -1.0f, 1.0f, 1, 1), 0);
    out.CalcNormals();
    out.CalcBoundingBox();
}

// The part of a ball of the radius about the origin above the height: an open cap, outward
// normals, only the vertices its triangles use.
void BallCap(CObjTriMesh& cap, float radius, float above)
{
    CObjTriMesh ball;
    MakeBall(ball, 4, radius, 0.0f);
    std::vector<int> index(ball.m_Points.size(), -1);
    cap.Clear();
    for (const CQNLMeshTri& t : ball.m_Triangles) {
        if (std::min({ball.m_Points[t.v[0]].z, ball.m_Points[t.v[1]].z, ball.m_Points[t.v[2]].z}) <= above)
            continue;
        CQNLMeshTri kept = t;
        for (int& v : kept.v) {
            if (index[v] < 0) {
                index[v] = cap.GetNumPoints();
                cap.m_Points.push_back(ball.m_Points[v]);
            }
            v = index[v];
        }
        cap.m_Triangles.push_back(kept);
    }
    cap.CalcNormals();
    cap.CalcBoundingBox();
}

} // namespace

// A ball crown under a cap of wall that stands out of it all over its top: raised where the
// wall lies up to 1 mm above it, it holds the wall and keeps its lower half; a wall farther out
// than that (no minimum wall lies so far over a crown) leaves the crown as it was.
TEST(TelCrownMeshOps, RaiseOverWallLiftsTheCrownOutOfAWallWithinReach)
{
    struct Case {
        float wallRadius;
        bool raised;
    };
    for (const Case c : {Case{4.5f, true}, Case{4.9f, true}, Case{5.5f, false}}) {
        SCOPED_TRACE(c.wallRadius);
        CObjTriMesh ball, wall, raised;
        MakeBall(ball, 4, 4.0f, 0.0f);
        BallCap(wall, c.wallRadius, 1.0f);
        ASSERT_EQ(CCastTelCrown::RaiseOverWall(&ball, &wall, &raised), 0);
        ASSERT_EQ(CountEdges(raised).open, 0);
        const std::pair<int, int> outside = CCastTelCrown::WallVerticesOutside(wall, raised);
        ASSERT_GT(outside.second, 100);
        if (c.raised)
            EXPECT_EQ(outside.first, 0) << "of " << outside.second;
        else
            EXPECT_EQ(outside.first, outside.second);
        float lowest = 100, highest = 0;
        for (const CQNLPt& p : raised.m_Points) {
            const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (p.z < 0.0f)
                lowest = std::min(lowest, r), highest = std::max(highest, r);
        }
        EXPECT_GT(lowest, 3.95f) << "the lower half keeps its place";
        EXPECT_LE(highest, 4.0f + 1e-4f);
        float top = 0;
        for (const CQNLPt& p : raised.m_Points)
            top = std::max(top, p.z);
        EXPECT_NEAR(top, c.raised ? c.wallRadius + 0.01f : 4.0f, 0.02f);
    }
}

TEST(TelCrownMeshOps, PushOutMovesSlightlyInsideVerticesAndLeavesDeepOnes)
{
    CObjTriMesh wall, mesh, deep;
    Plate(wall, 4.0f, 0.0f, 0.25f);
    Plate(mesh, 1.0f, -0.1f);
    Plate(deep, 1.0f, -0.6f);
    mesh.Append(&deep);
    mesh.CalcNormals();
    CCastTelCrown crown;
    crown.PushOutOfSurface(&mesh, &wall);
    for (const CQNLPt& p : mesh.m_Points) {
        if (p.z > -0.3f)
            ASSERT_NEAR(p.z, 0.01f, 1e-5f);
        else
            ASSERT_EQ(p.z, -0.6f);
    }
}

TEST(TelCrownMeshOps, TrimKeepsOddTrianglesAboveTheLine)
{
    CObjTriMesh tooth;
    MakeLibraryTooth(tooth, 5.0f, 5.0f, 4.0f);
    CObjPtCloud line;
    MakeCircle(line, 5.0f, 0.0f, 60);
    CObjTriMesh trimmed(tooth);
    CCastTelCrown crown;
    crown.TrimLibraryCrown(&trimmed, &line);
    ASSERT_GT(trimmed.GetNumTriangles(), 0);
    // A triangle stays when one corner is 0.5 mm above and 1 mm away from the line.
    for (const CQNLMeshTri& t : trimmed.m_Triangles) {
        float top = -100;
        for (int v : t.v)
            top = std::max(top, trimmed.m_Points[static_cast<size_t>(v)].z);
        ASSERT_GE(top, 0.5f);
    }
    EXPECT_GT(CountEdges(trimmed).open, 0);
    // Even flags everywhere: nothing is left.
    for (CQNLMeshTri& t : tooth.m_Triangles)
        t.flag = 2;
    crown.TrimLibraryCrown(&tooth, &line);
    EXPECT_EQ(tooth.GetNumTriangles(), 0);
}

TEST(TelCrownMeshOps, SkirtsBelowTheBorder)
{
    CObjTriMesh stump, skirted;
    MakeStump(stump);
    CCastTelCrown crown;
    ASSERT_EQ(crown.AddBorderSkirt(&stump, &skirted), 0);
    float box[6];
    skirted.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[4], -CCastTelCrown::kWallSkirtDepth, 0.06f);
    EXPECT_EQ(CountEdges(skirted).inconsistent, 0);
    EXPECT_EQ(CountEdges(skirted).nonManifold, 0);

    // The base skirt runs 1.5 mm down; a closed mesh has no border to skirt and stays as it was.
    CObjTriMesh body;
    ASSERT_EQ(crown.AddBaseSkirt(&stump, &body), 0);
    body.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[4], -1.5f, 0.1f);
    CObjTriMesh ball, out;
    MakeBall(ball, 2, 2.0f, 5.0f, 0.0f, 0.0f);
    EXPECT_EQ(crown.AddBaseSkirt(&ball, &out), -1);
    ASSERT_EQ(out.GetNumPoints(), ball.GetNumPoints());
    for (size_t i = 0; i < out.m_Points.size(); ++i)
        ASSERT_NEAR(out.m_Points[i].x, ball.m_Points[i].x, 1e-5f);
}

TEST(TelCrownMeshOps, GapCheckBodyLeavesTheWallAloneAndIsClosed)
{
    CObjTriMesh stump, wall, body, shrunk;
    MakeStump(stump);
    Offset(stump, 0.3f, wall);
    const CObjTriMesh before(wall);
    CCastTelCrown crown;
    ASSERT_EQ(crown.CreateGapNoGo(&wall, &stump, &body, &shrunk), 0);
    ASSERT_EQ(wall.GetNumPoints(), before.GetNumPoints());
    for (size_t i = 0; i < wall.m_Points.size(); ++i) {
        ASSERT_EQ(wall.m_Points[i].x, before.m_Points[i].x) << "the wall is not moved";
        const CQNLPt &a = wall.m_Points[i], &b = shrunk.m_Points[i];
        ASSERT_NEAR(std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)),
                    0.008f, 1e-5f);
    }
    EXPECT_EQ(CountEdges(body).open, 0);
    float box[6];
    body.CalcBoundingBox();
    body.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[4], -1.5f, 0.1f);
    // Without a wall only the body is made.
    EXPECT_EQ(crown.CreateGapNoGo(nullptr, &stump, &body), 0);
}

TEST(TelCrownMeshOps, LinesOfCoincidentPointsAreRefusedWithoutHanging)
{
    CObjTriMesh stump, out;
    MakeStump(stump);
    CObjPtCloud line;
    MakeCircle(line, 0.0f, 1.0f, 50); // fifty times the same point
    CCastTelCrown crown;
    EXPECT_EQ(crown.ExtendBorderToCurve(&stump, &line, &out), -1);
    EXPECT_EQ(crown.m_OffsetMarginCurve.GetNumPoints(), 0);
    EXPECT_EQ(crown.m_JoinVertices.GetNumPoints(), 0);
    CObjPtCloud zone;
    EXPECT_EQ(crown.OffsetZoneLine(&stump, &line, 1.0f, &zone), -1);
    EXPECT_EQ(crown.InitBandLine(&line, 0.5f, 0.0f, &crown.m_BandLine), -1);
}

TEST(TelCrownMeshOps, WallPassKeepsACrownThatCutsOnlyTheLowerCurve)
{
    // The wall pokes out of the crown only at the bottom: the union finds the lower curve alone.
    CObjTriMesh ball, wall;
    MakeBall(ball, 4, 5.0f, 0.0f);
    MakeStump(wall, 3.0f, 4.0f, -8.0f);
    const CObjTriMesh before(ball);
    CCastTelCrown crown;
    ASSERT_EQ(crown.EnsureWallThickness(&ball, &wall), 0);
    ASSERT_EQ(ball.GetNumPoints(), before.GetNumPoints());
    for (size_t i = 0; i < ball.m_Points.size(); ++i)
        ASSERT_NEAR(ball.m_Points[i].z, before.m_Points[i].z, 1e-5f);
}

// A wall folded under its border (a sheet of it 0.1 mm below a stretch of the border, reaching
// out past it) hangs both skirts through itself, the one down and the one across the border:
// the union is not tried, and the failure names the skirt step, which the margin line decides.
TEST(TelCrownMeshOps, AWallThatNoSkirtClearsNamesTheSkirtStepAndTheMarginLine)
{
    CObjTriMesh ball, wall, fold;
    MakeBall(ball, 4, 5.0f, 0.0f);
    MakeStump(wall, 3.0f, 4.0f, -8.0f);
    MakeSheet(fold, 10, 10, 0.1f, -8.1f, 2.5f, -0.5f);
    wall.Append(&fold);
    wall.CalcNormals();
    wall.CalcBoundingBox();
    const CObjTriMesh before(ball);
    CCastTelCrown crown;
    CMonitorLogCapture log;
    ASSERT_EQ(crown.EnsureWallThickness(&ball, &wall), -1);
    EXPECT_EQ(crown.m_nAnatomicStep, CCastTelCrown::kAnatomicWallSkirt);
    EXPECT_TRUE(CCastTelCrown::AnatomicStepNeedsMarginLine(crown.m_nAnatomicStep));
    EXPECT_TRUE(log.Has("Anatomic crown: the minimum wall's skirt runs through the wall below its border\n"))
        << log.Text().substr(0, 500);
    EXPECT_EQ(ball.GetNumPoints(), before.GetNumPoints()) << "the crown is left as it was";
}

TEST(TelCrownReduction, WallLimitsStopAtTheWall)
{
    CObjTriMesh crownMesh, wall;
    Plate(crownMesh, 1.0f, 0.5f);
    Plate(wall, 3.0f, 0.0f, 0.25f);
    CCastTelCrown crown;
    std::vector<float> limits;
    ASSERT_EQ(crown.CalcWallLimits(&crownMesh, &wall, limits), 0);
    for (float l : limits)
        ASSERT_NEAR(l, -0.48f, 1e-4f);
    // Closer than 0.02 mm: no reduction at all.
    Plate(crownMesh, 1.0f, 0.01f);
    ASSERT_EQ(crown.CalcWallLimits(&crownMesh, &wall, limits), 0);
    for (float l : limits)
        ASSERT_EQ(l, 0.0f);
    // No wall under the crown: the misses are blurred and a limit still unset allows nothing.
    Plate(crownMesh, 1.0f, 0.5f);
    for (CQNLPt& p : wall.m_Points)
        p.x += 50.0f;
    wall.DropDerivedData();
    wall.CalcBoundingBox();
    ASSERT_EQ(crown.CalcWallLimits(&crownMesh, &wall, limits), 0);
    for (float l : limits)
        ASSERT_EQ(l, 0.0f);
}

class TelCrownReductionDoc : public FinishingSession {
protected:
    void SetUp() override
    {
        FinishingSession::SetUp();
        MakeStump(m_Stump);
        Offset(m_Stump, 0.3f, m_Wall);
        Offset(m_Stump, 1.0f, m_Crown);
        AddMesh(m_Stump, "InnerCrown", "Defined");
        AddMesh(m_Wall, "MinWallThickness", "Defined");
        crown.m_pDoc = &Doc();
    }
    // The crown's top above z = 6 (a region on it).
    void CrownTop(CObjTriMesh& top)
    {
        std::vector<CQNLMeshTri*> picked;
        for (CQNLMeshTri& t : m_Crown.m_Triangles)
            if (m_Crown.m_Points[static_cast<size_t>(t.v[0])].z > 6.0f)
                picked.push_back(&t);
        m_Crown.ExtractTriangles(picked, &top);
        top.CalcBoundingBox();
    }
    CObjTriMesh m_Stump, m_Wall, m_Crown;
    CCastTelCrown crown;
};

TEST_F(TelCrownReductionDoc, PartialDepthsGoToTheLimitOrTheMaximumInsideTheRegion)
{
    CObjTriMesh region;
    CrownTop(region);
    std::vector<float> depths;
    ASSERT_EQ(crown.CalcPartialReductionDepths(&m_Crown, &region, -1.0f, depths), 0);
    for (size_t i = 0; i < depths.size(); ++i) {
        const float z = m_Crown.m_Points[i].z;
        if (z > 6.2f)
            ASSERT_NEAR(depths[i], -(0.7f - 0.02f), 0.03f) << "down to the wall";
        if (z < 5.5f)
            ASSERT_EQ(depths[i], 0.0f) << "outside the region";
    }
    ASSERT_EQ(crown.CalcPartialReductionDepths(&m_Crown, &region, 0.2f, depths), 0);
    for (size_t i = 0; i < depths.size(); ++i)
        if (m_Crown.m_Points[i].z > 6.2f)
            ASSERT_NEAR(depths[i], -0.2f, 1e-5f);
}

TEST_F(TelCrownReductionDoc, FullDepthsByRegionOcclusalWinsAndUnlabelledStays)
{
    CObjTriMesh labelled(m_Crown);
    for (CQNLPt& p : labelled.m_Points)
        p.state = 0x800 | 0x8000;
    std::vector<float> depths;
    ASSERT_EQ(crown.CalcFullReductionDepths(&labelled, 0.4f, 0.1f, 0.1f, 0.1f, 0.1f, depths), 0);
    for (float d : depths)
        ASSERT_NEAR(d, -0.4f, 1e-5f);
    for (CQNLPt& p : labelled.m_Points)
        p.state = 0;
    ASSERT_EQ(crown.CalcFullReductionDepths(&labelled, 0.4f, 0.1f, 0.1f, 0.1f, 0.1f, depths), 0);
    for (float d : depths)
        ASSERT_EQ(d, 0.0f);
}

TEST_F(TelCrownReductionDoc, FullReductionLowersTheLabelledTopAndClosesOntoTheInnerCrown)
{
    CObjTriMesh labelled(m_Crown), reduced;
    for (CQNLPt& p : labelled.m_Points)
        p.state = p.z > 6.0f ? 0x8000 | 0x20 : 0x800 | 0x2;
    ASSERT_EQ(crown.FullReduction(&labelled, &reduced, 0.3f, 0.1f, 0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(CountEdges(reduced).open, 0);
    float box[6];
    reduced.CalcBoundingBox();
    reduced.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[5], 8.0f - 0.3f, 0.05f) << "the occlusal depth at the top";
    EXPECT_NEAR(box[4], 0.0f, 0.05f) << "closed down to the inner crown's margin";
}

TEST_F(TelCrownReductionDoc, ReductionCommandReplacesTheCrownInOneUndoStep)
{
    CObjTriMesh area;
    CrownTop(area);
    CObjTriMesh* red = AddMesh(m_Crown, "RedCrown", "Constructed");
    AddMesh(area, "Area", "Defined");
    const int objects = Doc().m_Objects.GetCount();
    ASSERT_TRUE(Doc().OnCommand(33690));
    EXPECT_TRUE(Messages().empty());
    std::vector<CObjTriMesh*> reduced = InGroup("Reduced");
    ASSERT_EQ(reduced.size(), 1u);
    EXPECT_EQ(reduced[0]->GetName(), "RedCrown");
    EXPECT_EQ(CountEdges(*reduced[0]).open, 0);
    CObjTriMesh* copy = Named("RedCrown") == reduced[0] ? nullptr : Named("RedCrown");
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetName() == "RedCrown" && o->GetGroupName() == "Constructed")
            copy = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, red);
    EXPECT_EQ(copy->GetDisplayMode(), 11);
    EXPECT_EQ(Named("Area"), nullptr);
    std::string undo;
    ASSERT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_NE(undo.find("Anatomic Reduction"), std::string::npos) << undo;
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_NE(Named("Area"), nullptr);
    EXPECT_TRUE(InGroup("Reduced").empty());
}

TEST_F(TelCrownReductionDoc, AFailedReductionChangesNothing)
{
    // An area that lies nowhere on the crown leaves nothing to reduce.
    AddMesh(m_Crown, "RedCrown", "Constructed");
    CObjTriMesh area;
    MakeSheet(area, 4, 4, 0.5f, 0.0f, 30.0f, 30.0f);
    AddMesh(area, "Area", "Defined");
    const int objects = Doc().m_Objects.GetCount();
    ASSERT_TRUE(Doc().OnCommand(33690));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Error defining reduction area!");
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_TRUE(InGroup("Reduced").empty());
    std::string undo;
    EXPECT_FALSE(Doc().OnUpdateUndo(undo));
}

// A library tooth narrower than the primary crown and lower than the minimum wall's top at its
// sides: the joined crown crosses itself where the inner crown stands out through the tooth,
// the wall stands out of it all round, and no union with the wall or raise of the crown's own
// vertices holds it. The outer surface is then made anew from the wall: the crown is closed and
// sound, holds the wall, keeps the inner crown as it was, lies just outside the wall at the
// sides and keeps the tooth's top where that stands out above the wall.
TEST(TelCrownMeshOps, ACrownCrossingItselfUnderTheWallIsMadeAnewOverTheWall)
{
    CObjTriMesh stump, wall, library, built;
    MakeStump(stump, 3.0f, 4.0f, 0.0f, 0.2f);
    Offset(stump, 0.5f, wall);
    CObjPtCloud line;
    ASSERT_EQ(CQNLMeshFunc().GetLongestBorder(&wall, &line), 0);
    // Radius 2.7 against the primary crown's 3 and the wall's 3.5; top at 8.5 over the wall's 7.5.
    MakeLibraryTooth(library, 2.7f, 2.7f, 4.5f);
    for (CQNLPt& p : library.m_Points)
        p.z += 4.0f;
    library.CalcBoundingBox();
    CCastTelCrown crown;
    crown.m_WallMesh = wall;
    CMonitorLogCapture log;
    ASSERT_EQ(crown.CreateAnatomicCrown(&stump, &library, &line, &built), 0)
        << CCastTelCrown::AnatomicStepName(crown.m_nAnatomicStep);
    EXPECT_TRUE(log.Has("Anatomic crown: the crown's outer surface is made anew over the minimum wall\n"));
    const CCastMeshCheckResult checks = CheckCastingMesh(&built);
    EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", non-manifold " << checks.multiNeighbourEdges
                                 << ", crossings " << checks.selfIntersections;
    const std::pair<int, int> outside = CCastTelCrown::WallVerticesOutside(wall, built);
    ASSERT_GT(outside.second, 1000);
    EXPECT_EQ(outside.first, 0);
    // The inner crown's vertices are all still there, where they were (but next to the border
    // and the pole, which the joining and the removal of its thin triangles there change).
    built.CalcBoundingBox();
    built.UpdateMeshGrid(built.GetAverageEdgeLength());
    int kept = 0, inside = 0;
    for (const CQNLPt& p : stump.m_Points) {
        float s = 0, t = 0, d = 1;
        int code = 0;
        const float at[3] = {p.x, p.y, p.z};
        if (p.z < 1.0f || p.z > 6.5f)
            continue;
        ++inside;
        kept += built.GetMeshGrid()->FindClosestTriangle(at, 0.01f, s, t, d, code, 0) && d < 1e-4f ? 1 : 0;
    }
    ASSERT_GT(inside, 1000);
    EXPECT_EQ(kept, inside);
    // The outer surface at the sides: just outside the wall; at the top: the tooth's.
    float widest = 0, narrowest = 100, top = 0;
    for (const CQNLPt& p : built.m_Points) {
        const float r = std::hypot(p.x, p.y);
        top = std::max(top, p.z);
        if (p.z > 1.5f && p.z < 3.0f && r > 3.25f)
            widest = std::max(widest, r), narrowest = std::min(narrowest, r);
    }
    EXPECT_GT(narrowest, 3.5f);
    EXPECT_LT(widest, 3.6f);
    EXPECT_NEAR(top, 8.5f, 0.1f);
}
