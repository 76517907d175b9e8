// Velt hole filling on the meshing grid: a cap hole of a sphere mesh patched close to the lost
// surface and merged without a seam, the pass count after the first success, the skirt of the
// bottom border, failures, the area limit and the sharing of grid-edge vertices when merging.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/mc/CMCGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/velt/CVeltFillHoles.h"
#include "scanmodules/velt/CVeltMeshing.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshBorders.h"
#include "tests/support/TestSupport.h"
#include "tests/scanmodules/SphereCloud.h"
#include "core/math/CQNLMathCore.h"

namespace {

constexpr float kRadius = 5.0f;

// A Velt mesh of sphere points (outward normals) kept where the predicate holds, with its grid.
struct SphereMesh {
    CObjTriMesh mesh;
    std::unique_ptr<CMCGrid> grid;
    float spacing = 0.0f;

    template <class Keep>
    explicit SphereMesh(Keep keep, int count = 8000)
    {
        CObjPtCloud cloud;
        fixtures::MakeSphereCloud(cloud, kRadius, count, keep);
        spacing = cloud.GetAvgPointDistance();
        CVeltMeshing meshing;
        CMCGrid* out = nullptr;
        EXPECT_EQ(meshing.Triangulate(&cloud, &mesh, 2.5f * spacing, 1.2f * spacing, 0.0f, &out, false), 0);
        grid.reset(out);
        if (!mesh.GetEdges())
            mesh.BuildEdges();
    }
};

// A sphere with a cap hole at the top and its open base below z = -3.
SphereMesh CapAndBase()
{
    return SphereMesh([](const CQNLPt& p) { return p.z < 4.3f && p.z > -3.0f; });
}

// Largest number of triangles on one edge (2 for a manifold mesh).
int MostTrianglesOnAnEdge(const CObjTriMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    int most = 0;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int e = 0; e < 3; ++e) {
            const int a = t.v[e], b = t.v[(e + 1) % 3];
            most = std::max(most, ++uses[{std::min(a, b), std::max(a, b)}]);
        }
    return most;
}

} // namespace

TEST(VeltFillHoles, CapHoleIsPatchedOnTheSphereAndMergedWithoutSeam)
{
    SphereMesh s = CapAndBase();
    ASSERT_GT(s.mesh.GetNumTriangles(), 1000);
    CVeltFillHoles fill;
    ASSERT_EQ(fill.BuildHoleList(&s.mesh), 2);
    ASSERT_LT(fill.GetArea(0), fill.GetArea(1));
    EXPECT_EQ(fill.GetBorder(0)->GetGroupName(), "Boundary 0");
    EXPECT_EQ(fill.GetBorder(1)->m_nScanId, 1);
    // The cap border sits at the top.
    fill.GetBorder(0)->CalcBoundingBox();
    EXPECT_GT(fill.GetBorder(0)->m_Points[0].z, 3.5f);
    const int meshTriangles = s.mesh.GetNumTriangles();

    CMonitorLogCapture log;
    ASSERT_EQ(fill.FillHoleAt(&s.mesh, s.grid.get(), 0, true), 0);
    const CObjTriMesh* patch = fill.GetPatch(0);
    ASSERT_NE(patch, nullptr);
    ASSERT_GT(patch->GetNumTriangles(), 10);
    EXPECT_TRUE(log.Has("Patch for hole0: "));
    EXPECT_EQ(fill.GetBorder(0)->GetNumPoints(), 0);
    EXPECT_EQ(fill.GetBorder(0)->m_nScanId, 0);
    // The patch follows the lost cap: well within half the height of a flat lid on the border.
    float worst = 0.0f, rimZ = kRadius;
    for (const CQNLPt& p : patch->m_Points) {
        worst = std::max(worst, std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - kRadius));
        rimZ = std::min(rimZ, p.z);
    }
    EXPECT_LT(worst, 0.5f * (kRadius - rimZ));
    // Merged: the cap closed, only the base left open, no edge carries three triangles (the
    // patch triangles over the mesh's border triangles were cut away), patch triangles carry
    // the hole index.
    EXPECT_EQ(s.mesh.GetNumTriangles(), meshTriangles + patch->GetNumTriangles());
    EXPECT_EQ(CountBorders(s.mesh), 1);
    EXPECT_EQ(MostTrianglesOnAnEdge(s.mesh), 2);
    for (int t = meshTriangles; t < s.mesh.GetNumTriangles(); ++t)
        ASSERT_EQ(s.mesh.m_Triangles[static_cast<size_t>(t)].flag, 0);
    // A filled hole is not filled again; an index outside the list does nothing.
    EXPECT_EQ(fill.FillHoleAt(&s.mesh, s.grid.get(), 0, true), -1);
    EXPECT_EQ(fill.FillHoleAt(&s.mesh, s.grid.get(), 2, true), -1);
}

TEST(VeltFillHoles, FirstSuccessAtPassKRunsFifteenFurtherPasses)
{
    SphereMesh s = CapAndBase();
    CVeltFillHoles fill;
    ASSERT_EQ(fill.BuildHoleList(&s.mesh), 2);
    // Replay the steps by hand: the first pass whose extraction succeeds, then the patches
    // after 14 and 15 further diffusion passes.
    CObjPtCloud border = *fill.GetBorder(0);
    CVeltFillHoles steps;
    steps.bottomMode = false;
    steps.SetupLocalGrid(&border, s.grid.get());
    steps.MarkHoleRegion(&s.mesh, &border);
    CObjTriMesh patch;
    CObjPtCloud rim;
    int k = 0;
    auto pass = [&](bool dilate) {
        if (dilate)
            steps.DilateActiveNodes(1);
        steps.DiffuseValues(1);
        patch.Clear();
        steps.PolygoniseActiveNodes(&patch);
        return steps.ExtractPatch(&s.mesh, &patch, &border, &rim);
    };
    for (int p = 1; p <= 60 && k == 0; ++p)
        if (pass(true) == 0)
            k = p;
    ASSERT_GT(k, 0);
    for (int extra = 1; extra < 15; ++extra)
        ASSERT_EQ(pass(false), 0);
    const std::vector<CQNLPt> after14 = patch.m_Points;
    ASSERT_EQ(pass(false), 0);

    CMonitorLogCapture log;
    CObjTriMesh filled;
    ASSERT_EQ(fill.FillHole(&s.mesh, s.grid.get(), fill.GetBorder(0), &filled, false), 0);
    EXPECT_TRUE(log.Has("triangles, " + std::to_string(k) + " iterations\n")) << log.Text();
    ASSERT_EQ(filled.GetNumPoints(), patch.GetNumPoints());
    float moved = 0.0f, differs = 0.0f;
    for (size_t v = 0; v < patch.m_Points.size(); ++v) {
        const CQNLPt &a = patch.m_Points[v], &b = filled.m_Points[v];
        moved = std::max(moved, std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z));
        if (v < after14.size()) {
            const CQNLPt& c = after14[v];
            differs = std::max(differs, std::fabs(a.x - c.x) + std::fabs(a.y - c.y) + std::fabs(a.z - c.z));
        }
    }
    EXPECT_EQ(moved, 0.0f);
    // The check can tell one pass from the next.
    EXPECT_TRUE(after14.size() != patch.m_Points.size() || differs > 0.0f);
}

TEST(VeltFillHoles, BottomBorderGetsASkirtEndingOnTheLocalGridsBottomFace)
{
    // A dome: one border, its open base.
    SphereMesh s([](const CQNLPt& p) { return p.z > -1.0f; }, 6000);
    CVeltFillHoles fill;
    ASSERT_EQ(fill.BuildHoleList(&s.mesh), 1);
    int attempted = -1, filled = -1, indices[1] = {-1};
    fill.FillHolesBelowLimit(&s.mesh, s.grid.get(), 1e6f, attempted, filled, indices, false);
    EXPECT_EQ(attempted, 0);
    EXPECT_EQ(filled, 0);
    CMonitorLogCapture log;
    ASSERT_EQ(fill.FillHoleAt(&s.mesh, s.grid.get(), 0, false), 0);
    EXPECT_TRUE(log.Has("Patch for bottom border: "));
    const CObjTriMesh* patch = fill.GetPatch(0);
    ASSERT_GT(patch->GetNumTriangles(), 0);
    // The border object is now the skirt's lower rim, on the bottom face of the local grid.
    const CObjPtCloud* rim = fill.GetBorder(0);
    ASSERT_GT(rim->GetNumPoints(), 10);
    EXPECT_EQ(rim->m_nScanId, 0);
    float lowest = 1e9f, highest = -1e9f;
    for (const CQNLPt& p : rim->m_Points)
        lowest = std::min(lowest, p.z), highest = std::max(highest, p.z);
    EXPECT_NEAR(lowest, fill.localGrid.m_vOrigin[2], 0.01f * s.grid->m_fCellSize);
    EXPECT_NEAR(highest, fill.localGrid.m_vOrigin[2], 0.01f * s.grid->m_fCellSize);
    // The skirt runs down from the base along the sphere's side.
    for (const CQNLPt& p : patch->m_Points)
        ASSERT_LT(p.z, -0.5f);
}

TEST(VeltFillHoles, HoleWithoutGridValuesIsNotFilledAndLeftUnchanged)
{
    SphereMesh s = CapAndBase();
    CVeltFillHoles fill;
    ASSERT_EQ(fill.BuildHoleList(&s.mesh), 2);
    // A grid of the same spacing without any node: no value to start from.
    CMCGrid empty(s.grid->m_vOrigin, s.grid->m_nDim[0], s.grid->m_nDim[1], s.grid->m_nDim[2], s.grid->m_fCellSize);
    const int points = fill.GetBorder(0)->GetNumPoints();
    CMonitorLogCapture log;
    EXPECT_EQ(fill.FillHoleAt(&s.mesh, &empty, 0, true), -1);
    EXPECT_TRUE(log.Has("PATCH 0: NOT FILLED!\n"));
    EXPECT_EQ(fill.GetPatch(0), nullptr);
    EXPECT_EQ(fill.GetBorder(0)->GetNumPoints(), points);
    EXPECT_EQ(CountBorders(s.mesh), 2);
}

TEST(VeltFillHoles, AreaLimitIsStrictAndSkipsTheBottomBorder)
{
    SphereMesh s([](const CQNLPt& p) { return p.z < 4.3f && p.z > -3.0f && !(p.x > 4.7f); });
    CVeltFillHoles fill;
    ASSERT_EQ(fill.BuildHoleList(&s.mesh), 3);
    const float small = fill.GetArea(0), middle = fill.GetArea(1);
    ASSERT_GT(small, 0.0f);
    struct Case {
        float limit;
        int attempted;
    };
    for (const Case c : {Case{0.0f, 0}, Case{small, 0}, Case{middle, 1}, Case{1e6f, 2}}) {
        CVeltFillHoles list;
        list.BuildHoleList(&s.mesh);
        int attempted = -1, filled = -1, indices[3] = {-1, -1, -1};
        list.FillHolesBelowLimit(&s.mesh, s.grid.get(), c.limit, attempted, filled, indices, false);
        EXPECT_EQ(attempted, c.attempted) << c.limit;
        EXPECT_EQ(filled, c.attempted) << c.limit;
        for (int f = 0; f < filled; ++f)
            EXPECT_EQ(indices[f], f);
        EXPECT_EQ(list.GetPatch(2), nullptr);
    }
    // Both holes filled and merged in one call: only the base stays open, each patch's
    // triangles carry their own hole index.
    const int before = s.mesh.GetNumTriangles();
    int attempted = 0, filled = 0, indices[3] = {-1, -1, -1};
    fill.FillHolesBelowLimit(&s.mesh, s.grid.get(), 1e6f, attempted, filled, indices, true);
    ASSERT_EQ(filled, 2);
    EXPECT_EQ(CountBorders(s.mesh), 1);
    EXPECT_EQ(MostTrianglesOnAnEdge(s.mesh), 2);
    int flagged[2] = {0, 0};
    for (int t = before; t < s.mesh.GetNumTriangles(); ++t) {
        const int flag = s.mesh.m_Triangles[static_cast<size_t>(t)].flag;
        ASSERT_TRUE(flag == 0 || flag == 1) << flag;
        ++flagged[flag];
    }
    EXPECT_EQ(flagged[0], fill.GetPatch(0)->GetNumTriangles());
    EXPECT_EQ(flagged[1], fill.GetPatch(1)->GetNumTriangles());
}

TEST(VeltFillHoles, MergedPatchesShareTheVerticesOfCommonGridEdges)
{
    // Grid of cell 1 at the origin; the mesh has one triangle whose vertex 0 lies on the x edge
    // of node (0, 0, 0).
    const float origin[3] = {0, 0, 0};
    CMCGrid grid(origin, 4, 4, 4, 1.0f);
    grid.AddCell(0, 0, 0)->edgeVertex[0] = 0;
    CObjTriMesh mesh;
    for (const std::array<float, 3>& p :
         {std::array<float, 3>{0.5f, 0, 0}, std::array<float, 3>{0, 2, 0}, std::array<float, 3>{0, 0, 2}}) {
        CQNLPt q;
        q.x = p[0], q.y = p[1], q.z = p[2];
        mesh.AddPoint(q);
    }
    mesh.AddTriangle(CQNLMeshTri{0, 0, 1, {0, 1, 2}, 7});
    // Two patches: both use the mesh's vertex on the x edge and a new vertex on the z edge of
    // node (1, 1, 1); each has one vertex of its own.
    auto makePatch = [](float ownY, int hole) {
        auto patch = std::make_unique<CObjTriMesh>();
        for (const std::array<float, 3>& p : {std::array<float, 3>{0.45f, 0.02f, 0}, std::array<float, 3>{1, 1, 1.5f},
                                              std::array<float, 3>{3, ownY, 3}}) {
            CQNLPt q;
            q.x = p[0], q.y = p[1], q.z = p[2];
            patch->AddPoint(q);
        }
        patch->AddTriangle(CQNLMeshTri{0, 0, 1, {0, 1, 2}, 0});
        patch->m_nScanId = hole;
        return patch;
    };
    auto a = makePatch(2.5f, 3), b = makePatch(0.4f, 5);
    CVeltFillHoles fill;
    CObjTriMesh result;
    fill.MergePatches(&mesh, &grid, {a.get(), b.get()}, &result);
    ASSERT_EQ(result.GetNumTriangles(), 3);
    ASSERT_EQ(result.GetNumPoints(), 3 + 1 + 2);
    const CQNLMeshTri &ta = result.m_Triangles[1], &tb = result.m_Triangles[2];
    EXPECT_EQ(result.m_Triangles[0].flag, 7);
    EXPECT_EQ(ta.flag, 3);
    EXPECT_EQ(tb.flag, 5);
    EXPECT_EQ(ta.v[0], 0);
    EXPECT_EQ(tb.v[0], 0);
    EXPECT_EQ(ta.v[1], 3);
    EXPECT_EQ(tb.v[1], 3);
    EXPECT_NE(ta.v[2], tb.v[2]);
    // The patches keep their points; their states name the edge's axis code.
    EXPECT_EQ(a->m_Points[1].state, 8);
    EXPECT_EQ(a->m_Points[0].state, 0);
    EXPECT_FLOAT_EQ(a->m_Points[0].x, 0.45f);
}

TEST(VeltFillHoles, DiscsCutFromARealScanArePatchedCloseToTheLostSurface)
{
    CObjTriMesh scan;
    if (CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_gap_16k.ply"), &scan) != 0)
        GTEST_SKIP() << "shared scan absent: " << SharedDataPath("dental/upper_gap_16k.ply");
    scan.CalcNormals();
    std::vector<CObjPtCloud*> scanBorders;
    CQNLMeshFunc().GetBorders(&scan, scanBorders);
    std::vector<std::unique_ptr<CObjPtCloud>> ownedBorders(scanBorders.begin(), scanBorders.end());
    auto dist2 = [](const CQNLPt& a, const CQNLPt& b) {
        return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
    };
    // Disc centres on smooth ground far from the scan's borders and from each other.
    constexpr float kDisc = 2.0f;
    std::vector<int> centres;
    for (int v = 0; v < scan.GetNumPoints() && centres.size() < 2; v += 7) {
        const CQNLPt& c = scan.m_Points[static_cast<size_t>(v)];
        bool fits = true;
        for (const CObjPtCloud* b : scanBorders)
            for (const CQNLPt& p : b->m_Points)
                fits = fits && dist2(p, c) > 64.0f;
        for (int other : centres)
            fits = fits && dist2(scan.m_Points[static_cast<size_t>(other)], c) > 100.0f;
        for (size_t w = 0; fits && w < scan.m_Points.size(); ++w) {
            const CQNLPt& p = scan.m_Points[w];
            fits = dist2(p, c) > 16.0f || p.nx * c.nx + p.ny * c.ny + p.nz * c.nz > 0.94f;
        }
        if (fits)
            centres.push_back(v);
    }
    ASSERT_EQ(centres.size(), 2u) << "no smooth ground on the scan";
    CObjPtCloud cloud;
    for (const CQNLPt& p : scan.m_Points) {
        bool cut = false;
        for (int c : centres)
            cut = cut || dist2(p, scan.m_Points[static_cast<size_t>(c)]) < kDisc * kDisc;
        if (!cut) {
            CQNLPt q = p;
            q.state = 100;
            cloud.AddPoint(q);
        }
    }
    cloud.m_bHasNormals = true;
    cloud.CalcBoundingBox();
    const float avg = cloud.GetAvgPointDistance();
    CVeltMeshing meshing;
    CObjTriMesh mesh;
    CMCGrid* out = nullptr;
    ASSERT_EQ(meshing.Triangulate(&cloud, &mesh, 2.5f * avg, 1.2f * avg, 0.0f, &out, false), 0);
    std::unique_ptr<CMCGrid> grid(out);
    mesh.BuildEdges();
    CVeltFillHoles fill;
    const int count = fill.BuildHoleList(&mesh);
    ASSERT_GE(count, 3);
    CQNLMathCore math;
    for (int c : centres) {
        const CQNLPt& centre = scan.m_Points[static_cast<size_t>(c)];
        // The hole around the disc: the one whose border comes nearest to its centre.
        int hole = -1;
        float nearest = 1e30f;
        for (int h = 0; h + 1 < count; ++h)
            for (const CQNLPt& p : fill.GetBorder(h)->m_Points)
                if (dist2(p, centre) < nearest)
                    nearest = dist2(p, centre), hole = h;
        ASSERT_GE(hole, 0);
        ASSERT_LT(nearest, kDisc * kDisc);
        ASSERT_EQ(fill.FillHoleAt(&mesh, grid.get(), hole, false), 0) << "hole " << hole;
        const CObjTriMesh* patch = fill.GetPatch(hole);
        // Distance to the scan's triangles near the point.
        auto toScan = [&](const CQNLPt& p) {
            const float pos[3] = {p.x, p.y, p.z};
            float best = 1e30f;
            for (const CQNLMeshTri& t : scan.m_Triangles) {
                const CQNLPt &a = scan.m_Points[static_cast<size_t>(t.v[0])], &b = scan.m_Points[static_cast<size_t>(t.v[1])],
                             &d = scan.m_Points[static_cast<size_t>(t.v[2])];
                if (dist2(a, p) > 9.0f)
                    continue;
                const float A[3] = {a.x, a.y, a.z}, B[3] = {b.x, b.y, b.z}, D[3] = {d.x, d.y, d.z};
                float closest[3];
                int code;
                best = std::min(best, math.PointTriangleDistance(pos, A, B, D, closest, &code));
            }
            return best;
        };
        float worst = 0.0f;
        double sum = 0.0;
        for (const CQNLPt& p : patch->m_Points) {
            const float d = toScan(p);
            worst = std::max(worst, d);
            sum += d;
        }
        const double mean = sum / patch->GetNumPoints();
        // On average within 0.1 mm; single points, like the Velt mesh's own vertices near the
        // hole (about 0.1 mm from the scan's triangles), somewhat farther.
        EXPECT_LT(mean, 0.1) << "hole " << hole << ", worst " << worst;
        EXPECT_LT(worst, 0.25f) << "hole " << hole << " of " << patch->GetNumPoints() << " points";
    }
}
