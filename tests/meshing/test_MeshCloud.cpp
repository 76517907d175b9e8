// Meshing whole clouds: parts and their log lines, the result's ties to the cloud, border
// closing by the front, the part filter and the scan pipeline.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AdvancingFront.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/StrFormat.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"

using namespace front_fixtures;

namespace {
// Two thirds of pi: 120 degrees in radians.
constexpr float kMaxAngle = 2.0943952f;

// The search radius is a multiple of the cloud's own average point distance, so one factor fits
// clouds of different density.
int Mesh(CObjPtCloud& cloud, CObjTriMesh& mesh, int postprocessing = 0, float factor = 4.0f)
{
    CQNLMeshing mesher;
    return mesher.MeshCloud(&cloud, factor * cloud.GetAvgPointDistance(), kMaxAngle, -1.0f, 0, &mesh, postprocessing,
                            0);
}

// Runs the border closing on the mesh as MeshCloud's postprocessing does.
void FillBorders(CObjTriMesh& mesh, float radius)
{
    CQNLMeshing mesher;
    mesher.m_pMesh = &mesh;
    mesher.m_fSearchRadius = radius;
    mesher.FillBorders();
}
} // namespace

TEST(MeshCloud, CloudsWithoutTrianglesFailWithAnEmptyMesh)
{
    CObjPtCloud empty, scattered;
    MakeCloud(scattered, {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0), Pt(10, 10, 0)});
    for (CObjPtCloud* cloud : {&empty, &scattered}) {
        CObjTriMesh mesh;
        // The stray point shows that a failed run also empties a mesh that held something before.
        mesh.AddPoint(Pt(1, 1, 1));
        CQNLMeshing mesher;
        EXPECT_EQ(mesher.MeshCloud(cloud, 1.0f, kMaxAngle, -1.0f, 0, &mesh, 1, 0), -1);
        EXPECT_EQ(mesh.GetNumPoints(), 0);
        EXPECT_EQ(mesh.GetNumTriangles(), 0);
    }
}

TEST(MeshCloud, TwoPatchesAreTwoPartsAndEveryVertexIsAnInputPoint)
{
    CObjPtCloud cloud;
    AddGrid(cloud, 8, 6, 1.0f);
    AddGrid(cloud, 7, 7, 1.0f, 30.0f, 0.0f);
    // MeshCloud changes the states in the cloud it meshes, so the comparison uses a copy taken
    // before.
    const CObjPtCloud input(cloud);
    CObjTriMesh mesh;
    CMonitorLogCapture log;
    ASSERT_EQ(Mesh(cloud, mesh), 0);

    const EdgeCensus census = CountEdges(mesh);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    for (const CQNLPt& v : mesh.m_Points) {
        // In the finished mesh a vertex's state is the index of its input point. The exact
        // comparison of x and y holds only while the coordinates are taken over unchanged.
        ASSERT_GE(v.state, 0);
        const CQNLPt& p = input.m_Points[static_cast<size_t>(v.state)];
        EXPECT_EQ(v.x, p.x);
        EXPECT_EQ(v.y, p.y);
        EXPECT_EQ(cloud.m_Points[static_cast<size_t>(v.state)].state, -2);
    }
    int first = 0, second = 0;
    // The two grids lie on either side of x = 20, too far apart for a triangle to span the gap, so
    // one corner tells which patch a triangle belongs to.
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        (mesh.m_Points[t.v[0]].x < 20.0f ? first : second)++;
    EXPECT_TRUE(log.Has(StrFormat("part 0: %d tris\n", first))) << log.Text();
    EXPECT_TRUE(log.Has(StrFormat("part 1: %d tris\n", second))) << log.Text();
    EXPECT_FALSE(log.Has("part 2:"));
    EXPECT_TRUE(log.Has("Using normals: off\n"));
    EXPECT_TRUE(log.Has(StrFormat("Cloud: %d points, mesh: %d points, %d triangles\n", cloud.GetNumPoints(),
                                  mesh.GetNumPoints(), mesh.GetNumTriangles())));
}

TEST(MeshCloud, APartOfOneOrTwoTrianglesIsDeletedAndItsPointsAreUsedUp)
{
    CObjPtCloud cloud;
    // These three points come first, so they have the indices 0 to 2 and form part 0. Vertices
    // that survive must then refer to index 3 or higher.
    MakeCloud(cloud, {Pt(50, 0, 0), Pt(51, 0, 0), Pt(50.5f, 0.8f, 0)});
    AddGrid(cloud, 6, 6, 1.0f);
    CObjTriMesh mesh;
    CMonitorLogCapture log;
    ASSERT_EQ(Mesh(cloud, mesh), 0);
    EXPECT_TRUE(log.Has("part 0: 1 tris\npart deleted\n")) << log.Text();
    EXPECT_TRUE(log.Has("part 1: ")) << log.Text();
    for (const CQNLPt& v : mesh.m_Points)
        EXPECT_GE(v.state, 3);
    // Deleting a part does not free its points: they stay at -2, so they are not taken up again by
    // a later part.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cloud.m_Points[i].state, -2);
}

TEST(MeshCloud, ASphereWithPostprocessingIsClosedAndFacesOutwards)
{
    CObjPtCloud cloud;
    MakeSphere(cloud, 1500, 10.0f);
    // With the flag cleared the cloud counts as one without normals, so the outward orientation
    // checked below has to come out of the meshing itself.
    cloud.m_bHasNormals = false;
    CObjTriMesh mesh;
    ASSERT_EQ(Mesh(cloud, mesh, 1), 0);
    const EdgeCensus census = CountEdges(mesh);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    int outward = 0;
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const CQNLPt& a = mesh.m_Points[t.v[0]];
        // With the sphere's centre at the origin, a corner's position is also the outward
        // direction there, and a positive dot product with the normal means that the triangle
        // faces out.
        outward += t.nx * a.x + t.ny * a.y + t.nz * a.z > 0 ? 1 : 0;
    }
    EXPECT_EQ(outward, mesh.GetNumTriangles());
}

TEST(FillBorders, ATriangularHoleIsClosedByOneTriangle)
{
    // An octahedron without its last face.
    CObjTriMesh mesh;
    for (const auto& p : {Pt(1, 0, 0), Pt(-1, 0, 0), Pt(0, 1, 0), Pt(0, -1, 0), Pt(0, 0, 1), Pt(0, 0, -1)})
        mesh.AddPoint(p);
    // The missing face is 0, 3, 5. Its neighbours run 3->0, 5->3 and 0->5, so the new triangle
    // must run 0->3->5 to pass the consistency check.
    const int faces[7][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}};
    for (const auto& f : faces) {
        CQNLMeshTri t;
        t.v[0] = f[0], t.v[1] = f[1], t.v[2] = f[2];
        mesh.AddTriangle(t);
    }
    mesh.CalcNormals();
    {
        CMonitorLogCapture log;
        FillBorders(mesh, 3.0f);
        EXPECT_TRUE(log.Has("Border 0: 3 points: Filled\n")) << log.Text();
        EXPECT_FALSE(log.Has("Border 1"));
    }
    ASSERT_EQ(mesh.GetNumTriangles(), 8);
    EXPECT_EQ(CountEdges(mesh).open, 0);
    EXPECT_EQ(CountEdges(mesh).inconsistent, 0);

    // Closed now: nothing is logged and nothing changes.
    CMonitorLogCapture log;
    FillBorders(mesh, 3.0f);
    EXPECT_FALSE(log.Has("Border ")) << log.Text();
    EXPECT_EQ(mesh.GetNumTriangles(), 8);
}

TEST(FillBorders, EveryBorderGetsItsOwnFrontAndAnOpenPatchIsRolledBack)
{
    // The outer border comes first and cannot be closed; the hole of one cell after it is.
    CObjTriMesh mesh = GridMesh(6, 6, {{2, 2}});
    const int before = mesh.GetNumTriangles();
    CMonitorLogCapture log;
    FillBorders(mesh, 2.0f);
    // The outline of 6 x 6 points has 4 * 5 = 20 of them; the missing cell has 4 corners and takes
    // two triangles. Failing on border 0 must not keep border 1 from being tried.
    EXPECT_TRUE(log.Has("Border 0: 20 points: Not filled\n")) << log.Text();
    EXPECT_TRUE(log.Has("Border 1: 4 points: Filled\n")) << log.Text();
    EXPECT_EQ(mesh.GetNumTriangles(), before + 2);
    EXPECT_EQ(CountEdges(mesh).open, 20);
}

TEST(FillBorders, APatchThatLeavesEdgesOpenIsRemovedCompletely)
{
    // A hole of 4 x 4 cells is wider than the search radius lets the front cross.
    std::vector<std::pair<int, int>> cells;
    for (int j = 3; j < 7; ++j)
        for (int i = 3; i < 7; ++i)
            cells.push_back({i, j});
    CObjTriMesh mesh = GridMesh(10, 10, cells);
    const CObjTriMesh before(mesh);
    CMonitorLogCapture log;
    FillBorders(mesh, 1.2f);
    EXPECT_TRUE(log.Has("Border 1: 16 points: Not filled\n")) << log.Text();
    // The outer border, number 0, stays open too, so the whole mesh must equal the copy and not
    // just the area around the hole.
    EXPECT_TRUE(SameMesh(mesh, before));
}

struct CPartsCase {
    int limit;
    int points; // left after the filter
    int deleted;
};

TEST(RemoveSmallParts, PartsBelowTheLimitOrFivePointsAreDeleted)
{
    // Four separate grid meshes of 12, 12, 6 and 4 points.
    std::vector<CObjTriMesh*> grids = {new CObjTriMesh(GridMesh(4, 3, {})), new CObjTriMesh(GridMesh(3, 4, {})),
                                       new CObjTriMesh(GridMesh(3, 2, {})), new CObjTriMesh(GridMesh(2, 2, {}))};
    for (size_t g = 0; g < grids.size(); ++g)
        for (CQNLPt& p : grids[g]->m_Points)
            p.x += 20.0f * static_cast<float>(g);
    CObjTriMesh all;
    CQNLMeshFunc().MergeMeshes(grids, &all);
    for (CObjTriMesh* g : grids)
        delete g;
    ASSERT_EQ(all.GetNumPoints(), 34);
    // With the limits 0 and 3 the part of 4 points still goes, because the minimum of five points
    // holds whatever the limit. 7 also removes the part of 6, and 13 removes all four. The limit
    // -1 gives the same result as 7, so a negative value does not switch the filter off.
    const CPartsCase cases[] = {{-1, 24, 2}, {3, 30, 1}, {7, 24, 2}, {0, 30, 1}, {13, 0, 4}};
    for (const CPartsCase& c : cases) {
        SCOPED_TRACE(c.limit);
        // RemoveSmallParts works in place, so each row starts from a new copy.
        CObjTriMesh mesh(all);
        CMonitorLogCapture log;
        CQNLMeshing().RemoveSmallParts(&mesh, c.limit);
        EXPECT_EQ(mesh.GetNumPoints(), c.points);
        EXPECT_TRUE(log.Has(StrFormat("Splitting: deleted %d parts\n", c.deleted))) << log.Text();
    }
}

TEST(MeshCloudPipeline, StagesAreSkippedByTheirSettingsAndAnEmptyCloudFails)
{
    CObjPtCloud cloud;
    MakeSphere(cloud, 1500, 10.0f);
    // Of these levels only 1 smooths; 0 and 4 both skip the stage.
    for (int level : {0, 4, 1}) {
        SCOPED_TRACE(level);
        CObjTriMesh mesh;
        CMonitorLogCapture log;
        CObjPtCloud copy(cloud);
        ASSERT_EQ(CQNLMeshing().MeshCloudPipeline(&copy, &mesh, -1.0f, level, -1.0f, 7.0f, -1), 0);
        EXPECT_TRUE(log.Has("Input cloud: 1500 points\n"));
        EXPECT_TRUE(log.Has("No Sampling\n"));
        EXPECT_EQ(log.Has("No Smoothing\n"), level != 1);
        EXPECT_EQ(log.Has("Smoothed cloud: 1500 points\n"), level == 1);
        EXPECT_TRUE(log.Has("No Reducing\n"));
        EXPECT_EQ(CountEdges(mesh).open, 0);
        // A closed sphere mesh of V vertices has 2V - 4 triangles, 2996 for 1500 points, so 2500
        // leaves room for points the front did not use.
        EXPECT_GT(mesh.GetNumTriangles(), 2500);
    }
    // A flat patch reduces to few triangles.
    CObjTriMesh reduced;
    CObjPtCloud plane;
    AddGrid(plane, 20, 20, 1.0f);
    ASSERT_EQ(CQNLMeshing().MeshCloudPipeline(&plane, &reduced, 0.5f, 0, 0.05f, 7.0f, -1), 0);
    EXPECT_GT(reduced.GetNumTriangles(), 0);
    // Fully meshed, 20 x 20 points make 19 * 19 * 2 = 722 triangles, so a count under 200 shows
    // that the stages did thin the result.
    EXPECT_LT(reduced.GetNumTriangles(), 200);

    CObjPtCloud empty;
    CObjTriMesh none;
    EXPECT_EQ(CQNLMeshing().MeshCloudPipeline(&empty, &none, -1.0f, 0, -1.0f, 7.0f, -1), -1);
}

TEST(FillBorders, ACandidateWhoseTriangleCrossesAMeshTriangleIsPassedOver)
{
    // Front edge A->B with its triangle behind at y < 0. Candidates: X (widest angle) and Y.
    // The obstacle, a closed triangle, crosses the edge B-X of (A, B, X) but not (A, B, Y).
    for (bool obstacle : {true, false}) {
        SCOPED_TRACE(obstacle);
        CObjTriMesh mesh;
        for (const CQNLPt& p : {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0.5f, -1, 0), Pt(0.7f, 0.3f, 0), Pt(1.3f, 0.3f, 0),
                                Pt(1.0f, 0.7f, 0)})
            mesh.AddPoint(p);
        // The first face holds the edge 1->0, so the front edge is 0->1. Its corners are met in
        // the order 1, 0, 2, which is why B comes before A in the work points below.
        const int faces[2][3] = {{1, 0, 2}, {3, 4, 5}};
        for (int f = 0; f < (obstacle ? 2 : 1); ++f) {
            CQNLMeshTri t;
            t.v[0] = faces[f][0], t.v[1] = faces[f][1], t.v[2] = faces[f][2];
            mesh.AddTriangle(t);
        }
        mesh.CalcNormals();
        CQNLMeshing mesher;
        mesher.LoadMeshIntoFront(&mesh, 3.0f, 3.14159265f);
        // Work points: B 0, A 1, W 2, then the obstacle's; X and Y are appended free.
        CObjPtCloud& work = *mesher.m_pCloud;
        const int x = work.GetNumPoints();
        for (const CQNLPt& p : {Pt(0.5f, 0.8f, 0), Pt(-0.2f, 0.9f, 0)}) {
            CQNLPt free = p;
            // State -1 marks a free point that the search may choose; -2 would mean used up.
            free.state = -1;
            work.AddPoint(free);
        }
        // Box and grid are built again because X and Y were added after the mesh was loaded.
        work.CalcBoundingBox();
        work.BuildGrid(1.0f);
        // Only the hole's own vertices are open: the obstacle's are closed.
        for (int v = 0; v < mesh.GetNumPoints(); ++v)
            mesh.m_Points[v].state = v < 3 ? 2 : 0;
        mesher.m_Edges.SetCandidate(1, 0, -2);
        const float nb[3] = {0, 0, 1};
        // X sees the edge at about 64 degrees and Y at about 41, so X wins while nothing is in the
        // way. At y = 0.3 the side B-X passes x = 0.81, between the obstacle's corners at 0.7 and
        // 1.3, while B-Y passes x = 0.6 and misses it. With the obstacle the search must therefore
        // go on to Y.
        EXPECT_EQ(mesher.FindCandidateChecked(1, 0, nb), obstacle ? x + 1 : x);
    }
}
