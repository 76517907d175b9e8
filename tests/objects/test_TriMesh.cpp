// The mesh object: construction and copying, derived-data lifecycle, cached lengths, normals,
// crease normals, centre and box, transforms, information text, duplication, record and the
// reduced-detail copy.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "app/document/CQNLDoc.h"
#include "core/services/CQNLMonitor.h"
#include "core/math/CQNLQTrafo.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CFile.h"
#include "platform/StrFormat.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

double Length(const float* a, const float* b)
{
    return std::sqrt(double(a[0] - b[0]) * (a[0] - b[0]) + double(a[1] - b[1]) * (a[1] - b[1]) +
                     double(a[2] - b[2]) * (a[2] - b[2]));
}

// Unit normal of (B - A) x (C - A) in double.
std::array<double, 3> BruteNormal(const CObjTriMesh& m, const CQNLMeshTri& t)
{
    const CQNLPt &A = m.m_Points[t.v[0]], &B = m.m_Points[t.v[1]], &C = m.m_Points[t.v[2]];
    const double u[3] = {double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z};
    const double v[3] = {double(C.x) - A.x, double(C.y) - A.y, double(C.z) - A.z};
    std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& c : n)
        c = l > 0 ? c / l : 0;
    return n;
}

// 100 cubes in a row (1200 triangles, enough for the parallel paths), each with a sliver whose
// corner 0 repeats: that vertex's run holds the sliver twice, so its corner gets two records.
CObjTriMesh CubesWithSlivers()
{
    CObjTriMesh cubes;
    for (int c = 0; c < 100; ++c) {
        CObjTriMesh cube;
        MakeBox(cube, 2.0f * c, 0, 0, 2.0f * c + 1, 1, 1);
        const int base = cubes.GetNumPoints();
        for (const CQNLPt& p : cube.m_Points)
            AddTestPoint(cubes, p.x, p.y, p.z);
        for (const CQNLMeshTri& t : cube.m_Triangles)
            AddTestTriangle(cubes, base + t.v[0], base + t.v[1], base + t.v[2]);
        AddTestTriangle(cubes, base, base, base + 1);
    }
    return cubes;
}

std::vector<float> Box(const CObjTriMesh& m)
{
    float b[6];
    m.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    return {b, b + 6};
}

} // namespace

TEST(TriMesh, EmptyMeshDefaultsAndCaches)
{
    CObjTriMesh mesh;
    EXPECT_EQ(mesh.GetType(), 2);
    EXPECT_EQ(mesh.GetDisplayMode(), 12);
    EXPECT_EQ(mesh.GetColor(), 0xC0C0C0);
    EXPECT_FALSE(mesh.IsDisplayListValid());
    mesh.CalcMaxEdgeLength();
    EXPECT_EQ(mesh.GetMaxEdgeLength(), -1.0f);
    EXPECT_EQ(mesh.GetAverageEdgeLength(), 1.0f);
    float c[3] = {9, 9, 9};
    mesh.GetCenter(c);
    EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 0, 0}));
    mesh.CalcBoundingBox();
    EXPECT_EQ(Box(mesh), (std::vector<float>{-0.01f, 0.01f, -0.01f, 0.01f, -0.01f, 0.01f}));
}

TEST(TriMesh, EdgeLengthsMatchBruteForce)
{
    // 1280 triangles (one chunk of the average's sums) and 81920 (several, on 1 and 8 threads).
    for (const int level : {3, 6})
        for (const int threads : {1, 8}) {
            CObjTriMesh mesh;
            MakeIcosphere(mesh, level, 5.0f);
            mesh.m_Points[7].x += 0.3f; // one irregular vertex
            for (size_t i = 0; i < mesh.m_Points.size(); i += 2) // and a coarser half
                mesh.m_Points[i].z *= 1.5f;
            double sum = 0, maximum = 0;
            for (const CQNLMeshTri& t : mesh.m_Triangles)
                for (int k = 0; k < 3; ++k) {
                    const double l = Length(&mesh.m_Points[t.v[k]].x, &mesh.m_Points[t.v[(k + 1) % 3]].x);
                    sum += l;
                    maximum = std::max(maximum, l);
                }
            const int before = omp_get_max_threads();
            omp_set_num_threads(threads);
            const float average = mesh.GetAverageEdgeLength();
            omp_set_num_threads(before);
            EXPECT_NEAR(average, sum / (3.0 * mesh.GetNumTriangles()), 1e-5) << "level " << level << ", " << threads << " threads";
            mesh.CalcMaxEdgeLength();
            EXPECT_NEAR(mesh.GetMaxEdgeLength(), maximum, 1e-5);
        }
}

TEST(TriMesh, CopiesCloneOrKeepIdentity)
{
    CObjTriMesh source;
    MakeCube(source, 2.0f);
    source.SetId(42);
    source.SetName("WorkModel");
    source.SetGroupName("Imported");
    source.m_DisplayFlags = 16;
    source.SetColor(0x123456);
    source.GetAverageEdgeLength();
    source.BuildEdges();
    source.BuildReducedMesh(0.5f, false);

    CObjTriMesh clone(source);
    EXPECT_EQ(clone.GetId(), 42);
    EXPECT_EQ(clone.GetName(), "WorkModel");
    EXPECT_EQ(clone.GetGroupName(), "Imported");
    EXPECT_EQ(clone.m_DisplayFlags, 16);
    EXPECT_EQ(clone.GetColor(), 0x123456);
    EXPECT_EQ(clone.GetNumPoints(), 8);
    EXPECT_EQ(clone.GetNumTriangles(), 12);
    EXPECT_EQ(clone.GetAverageEdgeLength(), source.GetAverageEdgeLength());
    EXPECT_EQ(clone.GetEdges(), nullptr);
    EXPECT_EQ(clone.GetMeshGrid(), nullptr);
    EXPECT_EQ(clone.GetReducedMesh(), nullptr);
    EXPECT_FALSE(clone.m_bCreaseValid);
    EXPECT_TRUE(clone.m_CreaseTriangles.empty());

    CObjTriMesh target;
    target.SetId(7);
    target.SetName("Other");
    target = source;
    EXPECT_EQ(target.GetId(), 7);
    EXPECT_EQ(target.GetName(), "Other");
    EXPECT_EQ(target.GetNumTriangles(), 12);
    target = target; // self-assignment changes nothing
    EXPECT_EQ(target.GetNumTriangles(), 12);
}

TEST(TriMesh, AppendClearAndSwapDropDerivedData)
{
    CObjTriMesh a, b, empty;
    MakeCube(a, 1.0f);
    MakeSheet(b, 2, 1, 1.0f, 5.0f);
    a.GetAverageEdgeLength();
    a.BuildEdges();
    a.BuildMeshGrid(1.0f);

    // An empty mesh appends nothing and invalidates nothing.
    CQNLMeshEdges* edges = a.GetEdges();
    const float avg = a.GetAverageEdgeLength();
    a.Append(&empty);
    EXPECT_EQ(a.GetEdges(), edges);
    EXPECT_NE(a.GetMeshGrid(), nullptr);
    EXPECT_EQ(a.GetAverageEdgeLength(), avg);

    const std::vector<float> boxA = Box(a), boxB = Box(b);
    const float avgB = b.GetAverageEdgeLength();
    b.BuildEdges();
    a.Swap(&b);
    EXPECT_EQ(a.GetNumTriangles(), 4);
    EXPECT_EQ(b.GetNumTriangles(), 12);
    EXPECT_EQ(Box(a), boxB);
    EXPECT_EQ(Box(b), boxA);
    EXPECT_EQ(a.GetAverageEdgeLength(), avgB);
    EXPECT_EQ(b.GetAverageEdgeLength(), avg);
    EXPECT_EQ(a.GetEdges(), nullptr);
    EXPECT_EQ(b.GetEdges(), nullptr);
    EXPECT_EQ(b.GetMeshGrid(), nullptr);
    EXPECT_FALSE(a.m_bCreaseValid || b.m_bCreaseValid);
    a.Swap(&a);
    EXPECT_EQ(a.GetNumTriangles(), 4);

    // Appending shifts the indices of the appended triangles and drops the caches.
    b.BuildEdges();
    b.Append(&a);
    ASSERT_EQ(b.GetNumPoints(), 8 + 6);
    ASSERT_EQ(b.GetNumTriangles(), 12 + 4);
    for (int k = 0; k < 3; ++k) {
        const CQNLPt& p = b.m_Points[b.m_Triangles[12].v[k]];
        const CQNLPt& q = a.m_Points[a.m_Triangles[0].v[k]];
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.z, q.z);
    }
    EXPECT_EQ(b.GetEdges(), nullptr);
    EXPECT_FALSE(b.m_bCenterValid);

    b.BuildReducedMesh(0.1f, false);
    ASSERT_NE(b.GetReducedMesh(), nullptr);
    b.Clear();
    EXPECT_EQ(b.GetNumPoints(), 0);
    EXPECT_EQ(b.GetReducedMesh(), nullptr);
    EXPECT_EQ(b.GetAverageEdgeLength(), 1.0f);
}

TEST(TriMesh, NormalsMatchBruteForce)
{
    CObjTriMesh mesh;
    MakeIcosphere(mesh, 3, 2.0f); // 1280 triangles: the parallel paths
    mesh.m_Points[3].z += 0.2f;
    mesh.CalcNormals();
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const auto n = BruteNormal(mesh, t);
        EXPECT_NEAR(t.nx, n[0], 1e-5);
        EXPECT_NEAR(t.ny, n[1], 1e-5);
        EXPECT_NEAR(t.nz, n[2], 1e-5);
    }
    // Vertex normal: normalised, unweighted sum of the triangle normals around the vertex.
    std::vector<std::array<double, 3>> sums(mesh.GetNumPoints(), {0, 0, 0});
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int v : t.v) {
            const auto n = BruteNormal(mesh, t);
            for (int k = 0; k < 3; ++k)
                sums[v][k] += n[k];
        }
    for (int i = 0; i < mesh.GetNumPoints(); ++i) {
        const auto& s = sums[i];
        const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        EXPECT_NEAR(mesh.m_Points[i].nx, s[0] / l, 1e-5);
        EXPECT_NEAR(mesh.m_Points[i].ny, s[1] / l, 1e-5);
        EXPECT_NEAR(mesh.m_Points[i].nz, s[2] / l, 1e-5);
    }

    // A degenerate triangle and an unused point get the zero normal.
    CObjTriMesh flat;
    AddTestPoint(flat, 0, 0, 0);
    AddTestPoint(flat, 1, 0, 0);
    AddTestPoint(flat, 2, 0, 0);
    AddTestPoint(flat, 5, 5, 5);
    AddTestTriangle(flat, 0, 1, 2);
    float n[3];
    EXPECT_EQ(flat.CalcNormal(&flat.m_Points[0].x, &flat.m_Points[1].x, &flat.m_Points[2].x, n), -1);
    flat.CalcNormals();
    EXPECT_EQ(flat.m_Triangles[0].nx, 0.0f);
    EXPECT_EQ(flat.m_Points[3].nx + flat.m_Points[3].ny + flat.m_Points[3].nz, 0.0f);
}

TEST(TriMesh, UpdateVertexNormalsRecomputesListedVertices)
{
    CObjTriMesh mesh, reference;
    MakeIcosphere(mesh, 2);
    mesh.BuildEdges();
    mesh.m_Points[5].x += 0.1f;
    mesh.UpdateVertexNormals({5});
    EXPECT_TRUE(mesh.m_CreaseTriangles.empty() && mesh.m_CreaseNormals.empty());
    EXPECT_TRUE(mesh.m_bCreaseValid);
    reference = mesh;
    reference.CalcNormals();
    EXPECT_NEAR(mesh.m_Points[5].nx, reference.m_Points[5].nx, 1e-6);
    EXPECT_NEAR(mesh.m_Points[5].nz, reference.m_Points[5].nz, 1e-6);
}

TEST(TriMesh, CreaseNormalsSplitSharpCorners)
{
    // A flat sheet has no sharp vertex.
    CObjTriMesh sheet;
    MakeSheet(sheet, 3, 3);
    EXPECT_TRUE(sheet.m_bCreaseValid);
    EXPECT_TRUE(sheet.m_CreaseTriangles.empty());

    // On a cube every corner of every triangle gets the normal of its own face.
    CObjTriMesh cube;
    MakeCube(cube);
    ASSERT_EQ(cube.m_CreaseTriangles.size(), 12u);
    ASSERT_EQ(cube.m_CornerNormalIndices.size(), 36u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(cube.m_CreaseTriangles[i], static_cast<int>(i));
        const CQNLMeshTri& t = cube.m_Triangles[i];
        for (int k = 0; k < 3; ++k) {
            const int n = cube.m_CornerNormalIndices[3 * i + k];
            ASSERT_GE(n, 0);
            EXPECT_NEAR(cube.m_CreaseNormals[3 * n], t.nx, 1e-6);
            EXPECT_NEAR(cube.m_CreaseNormals[3 * n + 1], t.ny, 1e-6);
            EXPECT_NEAR(cube.m_CreaseNormals[3 * n + 2], t.nz, 1e-6);
        }
    }

    // Two triangles folded along their shared edge by 29 or 31 degrees.
    for (const auto& [degrees, sharp] : {std::pair{29.0, false}, std::pair{31.0, true}}) {
        CObjTriMesh hinge;
        const double a = degrees * M_PI / 180.0;
        AddTestPoint(hinge, 0, 0, 0);
        AddTestPoint(hinge, 0, 1, 0);
        AddTestPoint(hinge, -1, 0.5f, 0);
        AddTestPoint(hinge, static_cast<float>(std::cos(a)), 0.5f, static_cast<float>(std::sin(a)));
        AddTestTriangle(hinge, 0, 1, 2);
        AddTestTriangle(hinge, 1, 0, 3);
        hinge.CalcNormals();
        EXPECT_EQ(hinge.m_CreaseTriangles.size(), sharp ? 2u : 0u) << degrees;
        if (sharp) {
            // The unshared corners are not sharp and keep their vertex normal.
            EXPECT_EQ(hinge.m_CornerNormalIndices[2], -1);
            EXPECT_EQ(hinge.m_CornerNormalIndices[5], -1);
        }
    }

    // Display flag 4 leaves the crease data alone.
    cube.m_DisplayFlags = 4;
    cube.m_CreaseTriangles.assign({99});
    cube.m_bCreaseValid = false;
    cube.CalcCreaseNormals();
    EXPECT_EQ(cube.m_CreaseTriangles, std::vector<int>{99});
    EXPECT_FALSE(cube.m_bCreaseValid);
}

TEST(TriMesh, CreaseDataIsTheSameOnAnyThreadCount)
{
    // The slivers' repeated corners get two records each, the second of which they point to.
    const CObjTriMesh cubes = CubesWithSlivers();
    const int threads = omp_get_max_threads();
    CObjTriMesh one = cubes, four = cubes;
    omp_set_num_threads(1);
    one.CalcNormals();
    omp_set_num_threads(4);
    four.CalcNormals();
    omp_set_num_threads(threads);
    EXPECT_EQ(one.m_CreaseTriangles, four.m_CreaseTriangles);
    EXPECT_EQ(one.m_CreaseNormals, four.m_CreaseNormals);
    EXPECT_EQ(one.m_CornerNormalIndices, four.m_CornerNormalIndices);
    // Every triangle is a crease triangle, the sliver of cube c the 13th of its 13.
    ASSERT_EQ(one.m_CreaseTriangles.size(), 1300u);
    for (size_t i = 0; i < one.m_CreaseTriangles.size(); ++i)
        EXPECT_EQ(one.m_CreaseTriangles[i], static_cast<int>(i));
    // The cubes' corners have one record each, the sliver's corner 0 two (its corner 1, the
    // same vertex, none) and its corner 2 one: 39 normals a cube, the sliver's corner 0 taking
    // the later of its two.
    ASSERT_EQ(one.m_CreaseNormals.size(), 3u * 39u * 100u);
    for (int c : {0, 99}) {
        const int* sliver = &one.m_CornerNormalIndices[3 * (13 * c + 12)];
        EXPECT_EQ(sliver[0], 39 * c + 37) << c;
        EXPECT_EQ(sliver[1], -1) << c;
        EXPECT_EQ(sliver[2], 39 * c + 38) << c;
    }
}

TEST(TriMesh, EdgeBuildWithNormalsEqualsBuildThenNormals)
{
    // Sharp cubes with repeated corners beside a smooth sphere (vertices with and without split
    // corners), with and without crease data (display flag 4), on one thread and on four.
    CObjTriMesh fixture = CubesWithSlivers();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 5.0f, {0, 10, 0});
    const int base = fixture.GetNumPoints();
    for (const CQNLPt& p : sphere.m_Points)
        AddTestPoint(fixture, p.x, p.y, p.z);
    for (const CQNLMeshTri& t : sphere.m_Triangles)
        AddTestTriangle(fixture, base + t.v[0], base + t.v[1], base + t.v[2]);
    fixture.CalcTriangleNormals();
    const int threads = omp_get_max_threads();
    for (const unsigned char flags : {0, 4})
        for (const int team : {1, 4}) {
            omp_set_num_threads(team);
            CObjTriMesh apart = fixture, fused = fixture;
            for (CObjTriMesh* m : {&apart, &fused}) {
                m->m_DisplayFlags = flags;
                m->m_CreaseTriangles.assign({-7});  // left alone with flag 4
            }
            apart.BuildEdges();
            apart.CalcVertexAndCreaseNormals();
            fused.BuildEdgesWithVertexAndCreaseNormals();
            const std::string what = "flags " + std::to_string(flags) + ", threads " + std::to_string(team);
            ASSERT_NE(fused.GetEdges(), nullptr) << what;
            EXPECT_TRUE(fused.GetEdges()->MatchesMesh()) << what;
            for (size_t p = 0; p < apart.m_Points.size(); ++p)
                ASSERT_EQ(std::memcmp(&apart.m_Points[p].nx, &fused.m_Points[p].nx, 3 * sizeof(float)), 0) << what << ", point " << p;
            EXPECT_EQ(apart.m_CreaseTriangles, fused.m_CreaseTriangles) << what;
            EXPECT_EQ(apart.m_CreaseNormals, fused.m_CreaseNormals) << what;
            EXPECT_EQ(apart.m_CornerNormalIndices, fused.m_CornerNormalIndices) << what;
            EXPECT_EQ(apart.m_bCreaseValid, fused.m_bCreaseValid) << what;
            EXPECT_EQ(fused.m_CreaseTriangles.size(), flags == 4 ? 1u : 1300u) << what;
            for (int t = 0; t < fused.GetNumTriangles(); ++t)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(fused.GetEdges()->GetNeighbourIndex(t, k), apart.GetEdges()->GetNeighbourIndex(t, k)) << what;
        }
    omp_set_num_threads(threads);
}

TEST(TriMesh, CreaseNormalsAreTheSameOnAnyNumberOfThreads)
{
    // The split corners of a real scan (thousands of them, on its rough border) computed by one
    // thread and by four; the four threads' lists are joined in triangle order.
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &scan), 0);
    CObjTriMesh crease[2];
    const int threads[2] = {1, 4};
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(threads[run]);
        crease[run] = scan;
        crease[run].CalcNormals();
    }
    omp_set_num_threads(omp_get_num_procs());
    EXPECT_GT(crease[0].m_CreaseTriangles.size(), 1000u);
    EXPECT_EQ(crease[0].m_CreaseTriangles, crease[1].m_CreaseTriangles);
    EXPECT_EQ(crease[0].m_CreaseNormals, crease[1].m_CreaseNormals);
    EXPECT_EQ(crease[0].m_CornerNormalIndices, crease[1].m_CornerNormalIndices);
    // Every listed triangle has a split corner, and every split corner names a normal of its own.
    std::vector<int> uses(crease[0].m_CreaseNormals.size() / 3, 0);
    for (size_t i = 0; i < crease[0].m_CreaseTriangles.size(); ++i) {
        int split = 0;
        for (int k = 0; k < 3; ++k)
            if (const int n = crease[0].m_CornerNormalIndices[3 * i + k]; n >= 0) {
                ++split;
                ++uses[static_cast<size_t>(n)];
            }
        EXPECT_GT(split, 0) << "triangle " << crease[0].m_CreaseTriangles[i];
    }
    EXPECT_EQ(std::count(uses.begin(), uses.end(), 1), static_cast<long>(uses.size()));
}

TEST(TriMesh, UpdateMeshGridKeepsSameCubeSize)
{
    CObjTriMesh mesh;
    MakeIcosphere(mesh, 1);
    mesh.UpdateMeshGrid(0.5f);
    CQNLMeshGrid* grid = mesh.GetMeshGrid();
    ASSERT_NE(grid, nullptr);
    mesh.UpdateMeshGrid(0.5005f);
    EXPECT_EQ(mesh.GetMeshGrid(), grid);
    mesh.UpdateMeshGrid(0.502f);
    EXPECT_NEAR(mesh.GetMeshGrid()->GetCubeSize(), 0.502f, 1e-7);
    mesh.DeleteMeshGrid();
    EXPECT_EQ(mesh.GetMeshGrid(), nullptr);
}

TEST(TriMesh, EdgesRebuiltWhenVectorsWereReplaced)
{
    CObjTriMesh mesh;
    MakeCube(mesh);
    mesh.BuildEdges();
    CQNLMeshEdges* edges = mesh.GetEdges();
    mesh.UpdateEdges();
    EXPECT_EQ(mesh.GetEdges(), edges);
    // A caller that grows the arrays directly and forgets to drop the topology.
    for (int i = 0; i < 100; ++i)
        AddTestTriangle(mesh, 0, 1, 2);
    mesh.UpdateEdges();
    ASSERT_NE(mesh.GetEdges(), nullptr);
    EXPECT_TRUE(mesh.GetEdges()->MatchesMesh());
}

TEST(TriMesh, TransformAndInverseRestore)
{
    CObjTriMesh mesh, original;
    MakeIcosphere(mesh, 2, 3.0f, {1, 2, 3});
    original = mesh;
    CQNLQTrafo trafo;
    trafo.MakeTrafoFromAngles(0.3, -1.1, 2.0, 10, -4, 7);
    mesh.Transform(trafo);
    // Positions map to R p + t, normals to R n.
    const CQNLPt& p = original.m_Points[9];
    const double x = trafo.R(0, 0) * p.x + trafo.R(0, 1) * p.y + trafo.R(0, 2) * p.z + trafo.tx;
    EXPECT_NEAR(mesh.m_Points[9].x, x, 1e-5);
    const double nz = trafo.R(2, 0) * p.nx + trafo.R(2, 1) * p.ny + trafo.R(2, 2) * p.nz;
    EXPECT_NEAR(mesh.m_Points[9].nz, nz, 1e-6);
    mesh.TransformInverse(trafo);
    for (int i = 0; i < mesh.GetNumPoints(); ++i) {
        EXPECT_NEAR(mesh.m_Points[i].x, original.m_Points[i].x, 1e-5);
        EXPECT_NEAR(mesh.m_Points[i].y, original.m_Points[i].y, 1e-5);
        EXPECT_NEAR(mesh.m_Points[i].z, original.m_Points[i].z, 1e-5);
        EXPECT_NEAR(mesh.m_Points[i].ny, original.m_Points[i].ny, 1e-6);
    }
    EXPECT_NEAR(mesh.m_Triangles[4].nx, original.m_Triangles[4].nx, 1e-6);
}

TEST(TriMesh, CentreAndInfo)
{
    CObjTriMesh cube;
    MakeCube(cube, 2.0f);
    float c[3];
    cube.GetCenter(c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[2], 1.0f);

    std::string text;
    const CMonitorLogCapture capture;
    cube.GetInfo(text);
    const double avg = (2 + 2 + 2 * std::sqrt(2.0)) / 3;
    EXPECT_EQ(text, StrFormat("Points: 8\nTriangles: 12\nAverage edge length: %.4f\n", avg));
    // Volume, area and Euler characteristic go to the log only.
    const std::string& content = capture.Text();
    const size_t at = content.rfind("Volume: 8.000000\nArea: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(content.substr(at + 23)), 24.0, 1e-4); // Heron's formula in float
    EXPECT_NE(content.find("Euler Characteristic: 2\n", at), std::string::npos);
}

TEST(TriMesh, BoundingBoxIsTheOnePassBoxOnAnyThreadCount)
{
    // 163840 points on a sphere (eight chunks on 8 threads); the extremes in the middle and at
    // the end, a NaN first in a later chunk followed by a smaller x, and the minimum y both +0
    // (earlier) and -0 (later). Each case: the box of one pass from the first point, bit for bit.
    struct Case {
        const char* name;
        bool nanFirst;
    };
    for (const Case& c : {Case{"finite", false}, Case{"NaN at the first point", true}}) {
        CObjTriMesh mesh;
        std::vector<CQNLPt>& p = mesh.m_Points;
        const size_t n = 163840;
        p.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const double a = 0.001 * double(i), b = 0.37 * double(i);
            p[i].x = float(5 * std::sin(a) * std::cos(b));
            p[i].y = float(5 * std::sin(a) * std::sin(b));
            p[i].z = float(5 * std::cos(a));
        }
        p[n / 2].z = 9.0f;
        p[n - 1].x = -7.0f;
        p[n * 3 / 8].x = std::nanf("");
        p[n * 3 / 8 + 1].x = -8.0f;
        for (CQNLPt& q : p)
            q.y = std::fabs(q.y) + 1.0f;
        p[n / 4].y = 0.0f;
        p[n * 5 / 8].y = -0.0f;
        if (c.nanFirst)
            p[0].x = std::nanf("");
        float b[6] = {p[0].x, p[0].x, p[0].y, p[0].y, p[0].z, p[0].z};
        for (const CQNLPt& q : p) {
            b[0] = std::min(b[0], q.x), b[1] = std::max(b[1], q.x);
            b[2] = std::min(b[2], q.y), b[3] = std::max(b[3], q.y);
            b[4] = std::min(b[4], q.z), b[5] = std::max(b[5], q.z);
        }
        CObjTriMesh reference;
        reference.SetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        const std::vector<float> expected = Box(reference);
        for (const int threads : {1, 8}) {
            const int before = omp_get_max_threads();
            omp_set_num_threads(threads);
            mesh.CalcBoundingBox();
            omp_set_num_threads(before);
            const std::vector<float> box = Box(mesh);
            EXPECT_EQ(std::memcmp(box.data(), expected.data(), sizeof(float) * 6), 0) << c.name << ", " << threads << " threads";
        }
        EXPECT_EQ(std::isnan(expected[0]), c.nanFirst) << c.name;
        if (!c.nanFirst) {
            EXPECT_EQ(expected[0], -8.0f);
        }
        EXPECT_EQ(expected[5], 9.0f) << c.name;
        EXPECT_FALSE(std::signbit(expected[2])) << c.name;
    }
}

TEST(TriMesh, DuplicateAddsCopiedObject)
{
    // The shared test document may hold objects of earlier tests of this process: the copy is
    // the one object added after the mesh.
    CQNLDoc& doc = MeshTestDocument();
    const int before = doc.m_Objects.GetCount();
    CObjTriMesh* mesh = new CObjTriMesh;
    MakeCube(*mesh);
    mesh->SetName("Crown");
    mesh->SetDisplayMode(CQNLObject::kFlat);
    doc.AddObject(nullptr, mesh, 0);
    EXPECT_EQ(mesh->Duplicate(), 0);
    ASSERT_EQ(doc.m_Objects.GetCount(), before + 2);
    CQNLObject* copy = nullptr;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o != mesh && o->GetId() > mesh->GetId())
            copy = o;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetGroupName(), "Copied");
    EXPECT_EQ(copy->GetName(), "Crown");
    EXPECT_EQ(copy->GetDisplayMode(), CQNLObject::kFlat);
    EXPECT_NE(copy->GetId(), mesh->GetId());
    EXPECT_EQ(static_cast<CObjTriMesh*>(copy)->GetNumTriangles(), 12);
}

TEST(TriMesh, RecordRoundTripAndBrokenRecords)
{
    CObjTriMesh mesh;
    AddTestPoint(mesh, 1, 2, 3);
    AddTestPoint(mesh, 4, 5, 6);
    AddTestPoint(mesh, 7, 8, 10);
    mesh.m_Points[1].state = -5;
    mesh.m_Points[2].colour = 0x112233;
    AddTestTriangle(mesh, 0, 1, 2, 9);
    CMemFile file;
    ASSERT_TRUE(mesh.Write(file));
    EXPECT_EQ(file.GetLength(), 140u); // 16 + 3 x 32 + 28, edge lengths never computed
    std::vector<unsigned char> bytes = file.GetBytes();

    CMemFile in(bytes);
    CObjTriMesh back;
    ASSERT_TRUE(back.Read(in));
    ASSERT_EQ(back.GetNumPoints(), 3);
    ASSERT_EQ(back.GetNumTriangles(), 1);
    EXPECT_EQ(back.m_Points[1].state, -5);
    EXPECT_EQ(back.m_Points[2].colour, 0x112233);
    EXPECT_EQ(back.m_Points[2].z, 10.0f);
    EXPECT_EQ(back.m_Triangles[0].flag, 9);
    EXPECT_EQ(back.m_Triangles[0].nz, mesh.m_Triangles[0].nz);
    EXPECT_EQ(back.GetMaxEdgeLength(), -1.0f);

    // Truncated, oversized counts and out-of-range indices fail and leave the mesh alone.
    std::vector<unsigned char> truncated(bytes.begin(), bytes.end() - 5);
    std::vector<unsigned char> huge = bytes;
    huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x0F;
    std::vector<unsigned char> badIndex = bytes;
    badIndex[8 + 96 + 4] = 3;
    std::vector<unsigned char> negative = bytes;
    negative[3] = 0x80;
    for (const auto& broken : {truncated, huge, badIndex, negative}) {
        CMemFile f(broken);
        CObjTriMesh target;
        EXPECT_FALSE(target.Read(f));
        EXPECT_EQ(target.GetNumPoints(), 0);
        EXPECT_EQ(target.GetNumTriangles(), 0);
    }
}

TEST(TriMesh, ReducedMeshStaysNearTheSurface)
{
    CObjTriMesh mesh;
    MakeIcosphere(mesh, 4, 10.0f); // 5120 triangles, edges of about 1 mm
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
        mesh.m_Points[i].state = i;
    const float tolerance = 0.3f;
    mesh.BuildReducedMesh(tolerance, true);
    CObjTriMesh* reduced = mesh.GetReducedMesh();
    ASSERT_NE(reduced, nullptr);
    EXPECT_GT(reduced->GetNumTriangles(), 100);
    EXPECT_LT(reduced->GetNumTriangles(), mesh.GetNumTriangles() / 2);
    for (const CQNLPt& p : reduced->m_Points) {
        const double r = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
        EXPECT_NEAR(r, 10.0, 1e-4); // vertices are removed, never moved
    }
    for (const CQNLMeshTri& t : reduced->m_Triangles)
        EXPECT_TRUE(t.v[0] != t.v[1] && t.v[1] != t.v[2] && t.v[2] != t.v[0]);

    // A reduced point takes the state of a source vertex within 0.005 mm, else keeps 0; every
    // kept vertex is a source vertex, so all but vertex 0 (state 0) carry one.
    int carried = 0;
    for (const CQNLPt& p : reduced->m_Points) {
        int expected = 0;
        for (const CQNLPt& q : mesh.m_Points)
            if (Length(&p.x, &q.x) <= 0.005)
                expected = q.state;
        EXPECT_EQ(p.state, expected);
        carried += expected != 0;
    }
    EXPECT_GE(carried, reduced->GetNumPoints() - 1);

    // With a fine tolerance nothing collapses; states come across only when asked for.
    mesh.BuildReducedMesh(0.001f, false);
    reduced = mesh.GetReducedMesh();
    ASSERT_EQ(reduced->GetNumTriangles(), mesh.GetNumTriangles());
    EXPECT_EQ(reduced->m_Points[17].state, 0);
    mesh.BuildReducedMesh(0.001f, true);
    reduced = mesh.GetReducedMesh();
    for (const CQNLPt& p : reduced->m_Points) {
        ASSERT_GE(p.state, 0);
        EXPECT_EQ(mesh.m_Points[p.state].x, p.x);
        EXPECT_EQ(mesh.m_Points[p.state].y, p.y);
    }
    EXPECT_NE(reduced->m_Points[17].state, 0);

    // A failed decimation (tolerance 0) leaves no reduced mesh.
    mesh.BuildReducedMesh(0.0f, false);
    EXPECT_EQ(mesh.GetReducedMesh(), nullptr);
}
