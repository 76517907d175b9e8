// Velt scan meshing: node values, the face rule of the flood, seeds, the mesh of a sphere and
// the edge-vertex table handed out after the clean-up; and the clean-up's own steps on small
// meshes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshing/mc/CMCGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/velt/CVeltMain.h"
#include "scanmodules/velt/CVeltMeshing.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tests/scanmodules/SphereCloud.h"

TEST(VeltMeshing, NodeValueIsSignedPlaneDistanceKeptAwayFromZero)
{
    // Build a real surface once so that the cube size is set; then probe fresh nodes.
    CObjTriMesh raw;
    CVeltMeshing meshing;
    CObjPtCloud sphere;
    fixtures::MakeSphereCloud(sphere, 3.0f, 400);
    meshing.m_pCloud = &sphere;
    ASSERT_EQ(meshing.BuildSurface(&raw, 0.5f, 1.5f), 0);
    std::unique_ptr<CMCGrid> grid(meshing.m_pGrid);
    // Node (i, j, k) whose position lies on the tangent plane of its nearest point: move the
    // origin so that node (0, 0, 0) sits exactly on the north pole's plane.
    CObjPtCloud pole;
    CQNLPt p;
    p.z = 3.0f, p.nz = 1.0f;
    pole.AddPoint(p);
    p.x = 0.2f;
    pole.AddPoint(p);
    pole.CalcBoundingBox();
    pole.UpdateGrid(1.0f);
    const float origin[3] = {0.1f, 0.0f, 3.0f};
    CMCGrid probe(origin, 4, 4, 4, 0.5f);
    meshing.m_pGrid = &probe;
    meshing.m_pCloud = &pole;
    const int onPlane = meshing.GetOrCreateNode(0, 0, 0);
    const int above = meshing.GetOrCreateNode(0, 0, 1);
    const int outside = meshing.GetOrCreateNode(9, 0, 0);
    ASSERT_GE(onPlane, 0);
    EXPECT_FLOAT_EQ(probe.GetCell(onPlane)->value, 0.005f * 0.5f);
    EXPECT_NEAR(probe.GetCell(above)->value, 0.5f, 1e-6f);
    EXPECT_EQ(outside, -1);
    meshing.m_pGrid = grid.release();
    delete meshing.m_pGrid;
    meshing.m_pGrid = nullptr;
}

TEST(VeltMeshing, FaceRuleNeedsFourKnownMixedAndCloseValues)
{
    CVeltMeshing meshing;
    CObjTriMesh raw;
    CObjPtCloud sphere;
    fixtures::MakeSphereCloud(sphere, 3.0f, 400);
    meshing.m_pCloud = &sphere;
    ASSERT_EQ(meshing.BuildSurface(&raw, 1.0f, 3.0f), 0); // cube size 1
    delete meshing.m_pGrid;
    meshing.m_pGrid = nullptr;
    const float limit = std::sqrt(3.0f);
    struct Case {
        float v[4];
        bool known[4];
        bool crossing;
    } cases[] = {
        {{0.2f, -0.3f, 0.4f, 0.5f}, {true, true, true, true}, true},
        {{0.2f, 0.3f, 0.4f, 0.5f}, {true, true, true, true}, false},       // one sign
        {{-0.2f, -0.3f, -0.4f, -0.5f}, {true, true, true, true}, false},   // one sign
        {{0.2f, -0.3f, 0.4f, 0.5f}, {true, true, false, true}, false},     // a corner unknown
        {{limit, -0.01f, 3.0f, 3.0f}, {true, true, true, true}, false},    // too far apart
        {{limit - 0.02f, -0.01f, 3.0f, -4.0f}, {true, true, true, true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meshing.FaceHasCrossing(c.v, c.known), c.crossing) << c.v[0] << " " << c.v[1];
}

TEST(VeltMeshing, SphereGivesClosedMeshOnTheSurfaceAndGridNamesFinalVertices)
{
    CObjPtCloud cloud;
    fixtures::MakeSphereCloud(cloud, 5.0f, 6000);
    const float avg = cloud.GetAvgPointDistance();
    CVeltMeshing meshing;
    CObjTriMesh mesh;
    CMCGrid* grid = nullptr;
    ASSERT_EQ(meshing.Triangulate(&cloud, &mesh, 2.5f * avg, 1.2f * avg, 0.0f, &grid, false), 0);
    std::unique_ptr<CMCGrid> owned(grid);
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(mesh.GetNumTriangles(), 1000);
    double sum = 0.0, worst = 0.0;
    for (const CQNLPt& p : mesh.m_Points) {
        const double d = std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 5.0);
        sum += d, worst = std::max(worst, d);
    }
    EXPECT_LT(sum / mesh.GetNumPoints(), 0.05 * avg + 0.02);
    EXPECT_LT(worst, 1.2 * avg);
    // Closed and outward: no border edge, normals agree with the radial direction.
    const CQNLMeshEdges* edges = mesh.GetEdges();
    ASSERT_NE(edges, nullptr);
    int open = 0, inward = 0;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t) {
        for (int e = 0; e < 3; ++e)
            open += edges->GetNeighbourIndex(t, e) < 0 ? 1 : 0;
        const CQNLMeshTri& tri = mesh.m_Triangles[static_cast<size_t>(t)];
        const CQNLPt& a = mesh.m_Points[static_cast<size_t>(tri.v[0])];
        inward += tri.nx * a.x + tri.ny * a.y + tri.nz * a.z < 0.0f ? 1 : 0;
    }
    EXPECT_EQ(open, 0);
    EXPECT_EQ(inward, 0);
    // Every edge vertex of the grid is a vertex of the final mesh lying on that grid edge.
    int named = 0;
    for (const CMCGridCell& cell : grid->m_Cells) {
        float node[3];
        grid->CellToPoint(cell.i, cell.j, cell.k, node);
        for (int axis = 0; axis < 3; ++axis) {
            const int v = cell.edgeVertex[axis];
            if (v < 0)
                continue;
            ASSERT_LT(v, mesh.GetNumPoints());
            ++named;
            const CQNLPt& p = mesh.m_Points[static_cast<size_t>(v)];
            const float pos[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                const float off = pos[a] - node[a];
                if (a == axis) {
                    EXPECT_GE(off, -1e-4f);
                    EXPECT_LE(off, grid->m_fCellSize + 1e-4f);
                } else {
                    EXPECT_NEAR(off, 0.0f, 1e-4f);
                }
            }
        }
    }
    EXPECT_EQ(named, mesh.GetNumPoints());
}

TEST(VeltMeshing, FewPointsStillSeedAndEmptyResultFails)
{
    // Eight points of a tiny sphere: fewer than 21 points, the seeds repeat point indices.
    CObjPtCloud cloud;
    fixtures::MakeSphereCloud(cloud, 1.0f, 8);
    CVeltMeshing meshing;
    CObjTriMesh raw;
    meshing.m_pCloud = &cloud;
    ASSERT_EQ(meshing.BuildSurface(&raw, 0.5f, 2.0f), 0);
    delete meshing.m_pGrid;
    meshing.m_pGrid = nullptr;
    EXPECT_GT(raw.GetNumTriangles(), 0);
    // A projection radius that reaches no point from any node: no seed, no grid handed out.
    CObjTriMesh mesh;
    CMCGrid* grid = reinterpret_cast<CMCGrid*>(&mesh);
    EXPECT_EQ(meshing.Triangulate(&cloud, &mesh, 1e-4f, 0.5f, 0.0f, &grid, false), -1);
    EXPECT_EQ(grid, nullptr);
}

namespace {

// A flat square of n x n quads (two triangles each) in the x-y plane, spacing 1.
void MakeSheet(CObjTriMesh& mesh, int n, float x0 = 0.0f)
{
    const int base = mesh.GetNumPoints();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            CQNLPt p;
            p.x = x0 + static_cast<float>(i), p.y = static_cast<float>(j);
            mesh.AddPoint(p);
        }
    auto id = [&](int i, int j) { return base + j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            CQNLMeshTri a, b;
            a.v[0] = id(i, j), a.v[1] = id(i + 1, j), a.v[2] = id(i + 1, j + 1);
            b.v[0] = id(i, j), b.v[1] = id(i + 1, j + 1), b.v[2] = id(i, j + 1);
            mesh.AddTriangle(a);
            mesh.AddTriangle(b);
        }
}

} // namespace

TEST(VeltMeshCleanUp, VertexWhereTwoFansMeetKeepsTheLargerFan)
{
    // A fan of three triangles and one of two around vertex 0, touching only there.
    CObjTriMesh mesh;
    const float pts[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}};
    for (const auto& q : pts) {
        CQNLPt p;
        p.x = q[0], p.y = q[1], p.z = q[2];
        mesh.AddPoint(p);
    }
    const int tris[][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 5, 6}, {0, 6, 7}};
    for (const auto& v : tris) {
        CQNLMeshTri t;
        t.v[0] = v[0], t.v[1] = v[1], t.v[2] = v[2], t.flag = -2;
        mesh.AddTriangle(t);
    }
    mesh.BuildEdges();
    CVeltMeshing meshing;
    EXPECT_EQ(meshing.ClearVertexFans(&mesh, 0), 2);
    for (int t = 0; t < 5; ++t)
        EXPECT_EQ(mesh.m_Triangles[static_cast<size_t>(t)].flag, t < 3 ? -2 : -1) << t;
    // Equal fans: the fan of the first listed triangle stays.
    CObjTriMesh even;
    for (const auto& q : pts) {
        CQNLPt p;
        p.x = q[0], p.y = q[1];
        even.AddPoint(p);
    }
    for (int t : {0, 1, 3, 4}) {
        CQNLMeshTri tri;
        tri.v[0] = tris[t][0], tri.v[1] = tris[t][1], tri.v[2] = tris[t][2], tri.flag = -2;
        even.AddTriangle(tri);
    }
    even.BuildEdges();
    EXPECT_EQ(meshing.ClearVertexFans(&even, 0), 2);
    EXPECT_EQ(even.m_Triangles[0].flag, -2);
    EXPECT_EQ(even.m_Triangles[2].flag, -1);
    // An inner vertex of a sheet (a closed fan) is never cut.
    CObjTriMesh sheet;
    MakeSheet(sheet, 2);
    for (CQNLMeshTri& t : sheet.m_Triangles)
        t.flag = -2;
    sheet.BuildEdges();
    EXPECT_EQ(meshing.ClearVertexFans(&sheet, 4), 0);
}

TEST(VeltMeshCleanUp, LargestPartAndBorderBand)
{
    CVeltMeshing meshing;
    // Two equal sheets: the first one found stays.
    CObjTriMesh two;
    MakeSheet(two, 3);
    MakeSheet(two, 3, 10.0f);
    CObjTriMesh largest;
    meshing.KeepLargestPart(&two, &largest);
    ASSERT_EQ(largest.GetNumTriangles(), 18);
    for (const CQNLPt& p : largest.m_Points)
        EXPECT_LT(p.x, 5.0f);

    // A 10 x 10 sheet has one border, its outer one: kept unless the flag says otherwise.
    CObjTriMesh sheet;
    MakeSheet(sheet, 10);
    CObjTriMesh result;
    EXPECT_EQ(meshing.CleanBorders(&sheet, 1.0f, false, &result), -1);
    EXPECT_EQ(meshing.CleanBorders(&sheet, -1.0f, true, &result), -1);
    EXPECT_EQ(result.GetNumTriangles(), 0);
    // With the outer border included and a huge distance the band stops after the ring and
    // 19 growth rings: the sheet of 40 x 40 quads keeps its centre.
    CObjTriMesh big;
    MakeSheet(big, 60);
    ASSERT_EQ(meshing.CleanBorders(&big, 1000.0f, true, &result), 0);
    EXPECT_GT(result.GetNumTriangles(), 0);
    EXPECT_LT(result.GetNumTriangles(), 60 * 60 * 2);
    for (const CQNLPt& p : result.m_Points) {
        EXPECT_GE(p.x, 9.0f);
        EXPECT_LE(p.x, 51.0f);
    }
    // Distance 1 on the 10 x 10 sheet with its outer border: the triangles touching the rim.
    CObjTriMesh small;
    MakeSheet(small, 10);
    CObjTriMesh band;
    ASSERT_EQ(meshing.CleanBorders(&small, 1.0f, true, &band), 0);
    int removed = 0;
    for (const CQNLMeshTri& t : small.m_Triangles)
        removed += t.flag == -1 ? 1 : 0;
    EXPECT_EQ(removed + band.GetNumTriangles(), 200);
    EXPECT_GT(removed, 36);
}

TEST(VeltMeshing, ResolutionsGiveTheirRadiiAndOthersMeshHigh)
{
    const struct {
        int resolution;
        float projection, cube;
    } cases[] = {{0, 2.8f, 1.2f}, {1, 4.0f, 2.0f}, {2, 6.0f, 3.0f}, {7, 2.8f, 1.2f}, {-1, 2.8f, 1.2f}};
    for (const auto& c : cases) {
        float projection = 0.0f, cube = 0.0f;
        CVeltMeshing::ResolutionFactors(c.resolution, projection, cube);
        EXPECT_EQ(projection, c.projection) << c.resolution;
        EXPECT_EQ(cube, c.cube) << c.resolution;
    }
}

TEST(VeltMeshing, InterpolationMeshesAdvancingFrontAndKeepsTheCloudsWeights)
{
    VeltOptions options;
    SetQnlVeltOptions(&options);
    CObjPtCloud cloud;
    fixtures::MakeSphereCloud(cloud, 5.0f, 3000);
    for (size_t i = 0; i < cloud.m_Points.size(); ++i)
        cloud.m_Points[i].state = static_cast<int>(i % 101);
    CObjTriMesh mesh;
    ASSERT_EQ(CVeltMain().InterpolateMesh(&cloud, &mesh), 0);
    SetQnlVeltOptions(nullptr);
    EXPECT_GT(mesh.GetNumTriangles(), 4000);
    for (const CQNLPt& p : mesh.m_Points)
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 5.0f, 1e-3f);
    for (size_t i = 0; i < cloud.m_Points.size(); i += 37)
        EXPECT_EQ(cloud.m_Points[i].state, static_cast<int>(i % 101));
}
