// Stitching two open meshes: the merged layout (b, a turned over, the strip's new points), the
// three connection types on a real scan patch and its moved copy, the two-border stitch, the
// flags, the failures, the offset curve of the inlay connection and the transition fill.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/offset/CQNLOffset.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjPtCloud.h"
#include "tests/meshops/stitch/StitchFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

bool Finite(const CObjTriMesh& m)
{
    for (const CQNLPt& p : m.m_Points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

// Whether the first points of the result are b's and the next a's, at their old places.
bool KeepsSourcePoints(const CObjTriMesh& result, const CObjTriMesh& b, const CObjTriMesh& a)
{
    if (result.GetNumPoints() < b.GetNumPoints() + a.GetNumPoints())
        return false;
    const auto same = [](const CQNLPt& p, const CQNLPt& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    for (size_t i = 0; i < b.m_Points.size(); ++i)
        if (!same(result.m_Points[i], b.m_Points[i]))
            return false;
    for (size_t i = 0; i < a.m_Points.size(); ++i)
        if (!same(result.m_Points[b.m_Points.size() + i], a.m_Points[i]))
            return false;
    return true;
}

// A patch of the lower scan and the patch moved 1 mm along its mean normal: b and a.
struct ScanPair {
    CObjTriMesh patch, moved;
    ScanPair()
    {
        CObjTriMesh scan = LowerScan();
        CutPatch(scan, scan.GetNumPoints() / 3, 4.0f, patch);
        float n[3];
        MeanNormal(patch, n);
        MovedCopy(patch, n, 1.0f, moved);
    }
};

TEST(StitchMeshes, StraightStitchOfFacingCylindersSharesTheLoopVertices)
{
    CObjTriMesh a, b;
    MakeOpenCylinder(a, 24, 3, 5.0f, 0.0f, 3.0f);
    MakeOpenCylinder(b, 24, 3, 5.0f, 4.0f, 7.0f);
    const CObjTriMesh a0(a), b0(b);
    for (const unsigned char refine : {0, 1}) {
        SCOPED_TRACE(refine);
        CQNLStitchMeshes stitcher;
        stitcher.m_bRefineStrip = refine;
        CObjTriMesh result;
        ASSERT_EQ(stitcher.Stitch(&a, &b, &result, 0, 0.0f, 1), 0);
        ASSERT_TRUE(KeepsSourcePoints(result, b0, a0));
        // a follows b with its vertex order reversed and its normals negated.
        const int nb = b0.GetNumPoints(), tb = b0.GetNumTriangles();
        for (int t = 0; t < a0.GetNumTriangles(); ++t) {
            const CQNLMeshTri& src = a0.m_Triangles[static_cast<size_t>(t)];
            const CQNLMeshTri& dst = result.m_Triangles[static_cast<size_t>(tb + t)];
            ASSERT_EQ(dst.v[0], src.v[0] + nb);
            ASSERT_EQ(dst.v[1], src.v[2] + nb);
            ASSERT_EQ(dst.v[2], src.v[1] + nb);
        }
        const int added = result.GetNumPoints() - nb - a0.GetNumPoints();
        if (refine == 0)
            EXPECT_EQ(added, 0) << "without refinement the strip holds only loop vertices";
        else
            EXPECT_GT(added, 0) << "the refinement's centroids are the only new points";
        // No loop vertex is duplicated: the facing loops are closed by the strip, the two far
        // loops stay open, and no two points share a position.
        EXPECT_EQ(CountEdges(result).open, 2 * 24);
        EXPECT_EQ(CountEdges(result).nonManifold, 0);
        std::set<std::tuple<float, float, float>> positions;
        for (const CQNLPt& p : result.m_Points)
            positions.insert({p.x, p.y, p.z});
        EXPECT_EQ(static_cast<int>(positions.size()), result.GetNumPoints());
    }
}

TEST(StitchMeshes, ConnectionTypesCloseAPatchOfARealScanWithItsMovedCopy)
{
    QNL_REQUIRE_SHARED_DATA();
    ScanPair pair;
    ASSERT_GT(pair.patch.GetNumTriangles(), 50);
    for (const int type : {1, 2, 3}) {
        for (const int flip : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " flip " << flip);
            CObjTriMesh a(pair.moved), b(pair.patch);
            CObjTriMesh result;
            ASSERT_EQ(CQNLStitchMeshes().Stitch(&a, &b, &result, flip, 0.35f, type), 0);
            EXPECT_TRUE(Finite(result));
            const EdgeCensus census = CountEdges(result);
            EXPECT_EQ(census.open, 0) << "a closed solid";
            EXPECT_EQ(census.inconsistent, 0);
            EXPECT_EQ(census.nonManifold, 0);
            if (flip == 0)
                EXPECT_TRUE(KeepsSourcePoints(result, pair.patch, pair.moved));
            // b faces into the solid it bounds: without flip the solid faces inwards.
            const double volume = EnclosedVolume(result);
            EXPECT_EQ(volume > 0, flip == 1) << volume;
            // The reinforced strips reach out beyond the straight one.
            if (type == 2) {
                float box[6], box0[6];
                result.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
                CObjTriMesh merged(pair.patch);
                merged.Append(&pair.moved);
                merged.CalcBoundingBox();
                merged.GetBoundingBox(box0[0], box0[1], box0[2], box0[3], box0[4], box0[5]);
                EXPECT_GT((box[1] - box[0]) + (box[3] - box[2]), (box0[1] - box0[0]) + (box0[3] - box0[2]) + 0.3f);
            }
        }
    }
}

TEST(StitchMeshes, ResultMayBeTheReceivingMeshAndOtherTypesGiveItsCopy)
{
    CObjTriMesh a, b;
    MakeOpenCylinder(a, 16, 2, 3.0f, 0.0f, 2.0f);
    MakeOpenCylinder(b, 16, 2, 3.0f, 3.0f, 5.0f);
    const CObjTriMesh b0(b);
    for (const int type : {0, 4}) {
        CObjTriMesh result;
        MakeCube(result);
        EXPECT_EQ(CQNLStitchMeshes().Stitch(&a, &b, &result, 0, 0.35f, type), 0);
        EXPECT_TRUE(SameMesh(result, b0)) << type;
    }
    // An attached mesh without a border: 0 and the copy of b.
    CObjTriMesh closed, result;
    MakeCube(closed);
    EXPECT_EQ(CQNLStitchMeshes().Stitch(&closed, &b, &result, 0, 0.35f, 1), 0);
    EXPECT_TRUE(SameMesh(result, b0));
    // In place: b receives a and the strip.
    ASSERT_EQ(CQNLStitchMeshes().Stitch(&a, &b, &b, 0, 0.0f, 1), 0);
    EXPECT_GT(b.GetNumPoints(), b0.GetNumPoints() + a.GetNumPoints() - 1);
    EXPECT_TRUE(KeepsSourcePoints(b, b0, a));
    // A receiving mesh without a border fails and keeps the copy of b.
    CObjTriMesh cube, kept;
    MakeCube(cube);
    EXPECT_EQ(CQNLStitchMeshes().Stitch(&a, &cube, &kept, 0, 0.0f, 1), -1);
    EXPECT_TRUE(SameMesh(kept, cube));
}

TEST(StitchMeshes, FlipInvertsTheWholeResult)
{
    CObjTriMesh a, b;
    MakeOpenCylinder(a, 16, 2, 3.0f, 0.0f, 2.0f);
    MakeOpenCylinder(b, 16, 2, 3.0f, 3.0f, 5.0f);
    CObjTriMesh plain, flipped;
    CQNLStitchMeshes s1, s2;
    s1.m_bRefineStrip = s2.m_bRefineStrip = 0;
    ASSERT_EQ(s1.Stitch(&a, &b, &plain, 0, 0.0f, 1), 0);
    ASSERT_EQ(s2.Stitch(&a, &b, &flipped, 1, 0.0f, 1), 0);
    ASSERT_EQ(plain.GetNumTriangles(), flipped.GetNumTriangles());
    // b's own triangles are turned too.
    for (int t = 0; t < plain.GetNumTriangles(); ++t) {
        const CQNLMeshTri &p = plain.m_Triangles[static_cast<size_t>(t)], &f = flipped.m_Triangles[static_cast<size_t>(t)];
        const std::set<int> corners{p.v[0], p.v[1], p.v[2]};
        EXPECT_EQ(corners, (std::set<int>{f.v[0], f.v[1], f.v[2]}));
        EXPECT_NEAR(p.nx, -f.nx, 1e-5f);
        EXPECT_NEAR(p.nz, -f.nz, 1e-5f);
    }
}

TEST(StitchMeshes, StitchAllJoinsTheTwoBordersOfRingShapedParts)
{
    // A sheet with a square hole (two borders) and its copy 1 mm above.
    CObjTriMesh sheet;
    MakeSheet(sheet, 12, 12, 1.0f, 0.0f);
    for (CQNLMeshTri& t : sheet.m_Triangles) {
        float c[2] = {0, 0};
        for (int v : t.v) {
            c[0] += sheet.m_Points[static_cast<size_t>(v)].x / 3.0f;
            c[1] += sheet.m_Points[static_cast<size_t>(v)].y / 3.0f;
        }
        if (std::fabs(c[0] - 6.0f) < 2.0f && std::fabs(c[1] - 6.0f) < 2.0f)
            t.flag = -1;
    }
    sheet.DeleteMarkedTriangles();
    sheet.RemoveNonTrianglePoints();
    sheet.CalcNormals();
    const float up[3] = {0, 0, 1};
    CObjTriMesh top;
    MovedCopy(sheet, up, 1.0f, top);
    CObjTriMesh result;
    ASSERT_EQ(CQNLStitchMeshes().StitchAll(&top, &sheet, &result), 0);
    const EdgeCensus census = CountEdges(result);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.inconsistent, 0);
    EXPECT_EQ(census.nonManifold, 0);
    // One border only: refused.
    CObjTriMesh plain, plainTop, out;
    MakeSheet(plain, 4, 4, 1.0f, 0.0f);
    MovedCopy(plain, up, 1.0f, plainTop);
    EXPECT_EQ(CQNLStitchMeshes().StitchAll(&plainTop, &plain, &out), -1);
}

TEST(StitchMeshes, ConnectBordersTakesTheCallersLoops)
{
    CObjTriMesh a, b;
    MakeOpenCylinder(a, 20, 2, 4.0f, 0.0f, 2.0f);
    MakeOpenCylinder(b, 20, 2, 4.0f, 3.0f, 5.0f);
    const CObjTriMesh b0(b);
    // The loops at z = 0 of a and at z = 5 of b: the far ends get joined.
    std::vector<CObjPtCloud*> loopsA, loopsB;
    CQNLMeshFunc().GetBorders(&a, loopsA);
    CQNLMeshFunc().GetBorders(&b, loopsB);
    ASSERT_EQ(loopsA.size(), 2u);
    ASSERT_EQ(loopsB.size(), 2u);
    const auto pick = [](std::vector<CObjPtCloud*>& loops, float z) {
        return std::fabs(loops[0]->m_Points[0].z - z) < 0.01f ? loops[0] : loops[1];
    };
    CQNLStitchMeshes stitcher;
    stitcher.m_bRefineStrip = 0;
    ASSERT_EQ(stitcher.ConnectBorders(&a, &b, pick(loopsA, 0.0f), pick(loopsB, 5.0f)), 0);
    EXPECT_EQ(b.GetNumPoints(), b0.GetNumPoints() + a.GetNumPoints());
    // The strip spans from z = 0 to z = 5; the loops at z = 2 and z = 3 stay open.
    int spanning = 0;
    for (int t = b0.GetNumTriangles() + a.GetNumTriangles(); t < b.GetNumTriangles(); ++t) {
        float lo = 1e9f, hi = -1e9f;
        for (int v : b.m_Triangles[static_cast<size_t>(t)].v) {
            lo = std::min(lo, b.m_Points[static_cast<size_t>(v)].z);
            hi = std::max(hi, b.m_Points[static_cast<size_t>(v)].z);
        }
        spanning += lo < 0.01f && hi > 4.99f;
    }
    EXPECT_EQ(spanning, b.GetNumTriangles() - b0.GetNumTriangles() - a.GetNumTriangles());
    EXPECT_EQ(CountEdges(b).open, 40);
    for (CObjPtCloud* l : loopsA)
        delete l;
    for (CObjPtCloud* l : loopsB)
        delete l;
}

TEST(StitchMeshes, OffsetCurveKeepsPointsClearOfTheCurve)
{
    // A circle of radius 5; normals outwards (kept) or inwards 20 mm across it (all dropped).
    const auto circle = [](float sign) {
        CObjPtCloud c;
        for (int i = 0; i < 64; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 64.0f;
            CQNLPt p;
            p.x = 5.0f * std::cos(a);
            p.y = 5.0f * std::sin(a);
            p.nx = sign * std::cos(a);
            p.ny = sign * std::sin(a);
            c.AddPoint(p);
        }
        return c;
    };
    CObjPtCloud out = circle(1.0f), offset;
    ASSERT_EQ(CQNLStitchMeshes().OffsetCurve(&out, 1.0f, &offset), 0);
    ASSERT_EQ(offset.GetNumPoints(), 64);
    for (const CQNLPt& p : offset.m_Points)
        EXPECT_NEAR(std::hypot(p.x, p.y), 6.0f, 1e-3f);
    CMonitorLogCapture log;
    CObjPtCloud in = circle(-1.0f);
    EXPECT_EQ(CQNLStitchMeshes().OffsetCurve(&in, 20.0f, &offset), -1);
    EXPECT_EQ(offset.GetNumPoints(), 0);
    EXPECT_NE(log.Text().find("Offset curve: deleted 64 points, remaining: 0\n"), std::string::npos);
}

TEST(StitchMeshes, TransitionFillKeepsTheLoopsAndBendsTheStripSmoothly)
{
    QNL_REQUIRE_SHARED_DATA();
    ScanPair pair;
    CObjTriMesh smoothedResult(pair.patch), fairedResult(pair.patch), a(pair.moved);
    ASSERT_EQ(CQNLStitchMeshes().ConnectLongestBorders(&a, &smoothedResult), 0);
    CQNLStitchMeshes fair;
    fair.m_bFairTransition = 1;
    CMonitorLogCapture log;
    ASSERT_EQ(fair.ConnectLongestBorders(&a, &fairedResult), 0);
    EXPECT_NE(log.Text().find("Solving system"), std::string::npos);
    EXPECT_EQ(log.Text().find("Pardiso aborted!"), std::string::npos);
    EXPECT_TRUE(KeepsSourcePoints(fairedResult, pair.patch, pair.moved));
    EXPECT_TRUE(Finite(fairedResult));
    const EdgeCensus census = CountEdges(fairedResult);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.nonManifold, 0);
    ASSERT_EQ(fairedResult.GetNumPoints(), smoothedResult.GetNumPoints());
    // The strip's own points moved, and stay within the gap's reach of the two loops.
    const int fixedCount = pair.patch.GetNumPoints() + pair.moved.GetNumPoints();
    int moved = 0;
    for (int i = fixedCount; i < fairedResult.GetNumPoints(); ++i) {
        const CQNLPt &f = fairedResult.m_Points[static_cast<size_t>(i)], &s = smoothedResult.m_Points[static_cast<size_t>(i)];
        moved += std::hypot(f.x - s.x, f.y - s.y, f.z - s.z) > 1e-4f;
        EXPECT_LT(std::hypot(f.x - s.x, f.y - s.y, f.z - s.z), 1.0f);
    }
    EXPECT_GT(moved, 0);
}

TEST(StitchMeshes, TransitionFillOfDegenerateStrips)
{
    // No inner vertex: an empty system, nothing moves.
    CObjTriMesh strip;
    MakeSheet(strip, 3, 3, 1.0f, 0.0f);
    for (int i = 0; i < strip.GetNumPoints(); ++i)
        strip.m_Points[static_cast<size_t>(i)].state = i;
    const CObjTriMesh before(strip);
    EXPECT_EQ(CQNLStitchMeshes().FillTransition(&strip), 0);
    EXPECT_TRUE(SameMesh(strip, before));
    // An inner vertex whose neighbours all coincide with it keeps its place (no division by 0),
    // and the states come back.
    CObjTriMesh fan;
    AddTestPoint(fan, 1, 1, 1);
    for (int k = 0; k < 3; ++k)
        AddTestPoint(fan, 1, 1, 1);
    AddTestTriangle(fan, 0, 1, 2);
    AddTestTriangle(fan, 0, 2, 3);
    AddTestTriangle(fan, 0, 3, 1);
    fan.m_Points[0].state = -1;
    for (int k = 1; k < 4; ++k)
        fan.m_Points[static_cast<size_t>(k)].state = k;
    EXPECT_EQ(CQNLStitchMeshes().FillTransition(&fan), 0);
    EXPECT_EQ(fan.m_Points[0].x, 1.0f);
    EXPECT_EQ(fan.m_Points[0].z, 1.0f);
    EXPECT_EQ(fan.m_Points[0].state, -1);
    EXPECT_EQ(fan.m_Points[2].state, 2);
}

} // namespace
