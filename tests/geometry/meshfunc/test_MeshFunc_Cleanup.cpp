// Topology clean-up: multi-edges, orientation per part, part labels and small parts, splitting and
// small holes; and the clean-up of the non-manifold intraoral scan.
#include <gtest/gtest.h>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/geometry/meshfunc/MeshRepairFixtures.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/support/TestSupport.h"

using namespace repairfixtures;

namespace {

// Number of inconsistently oriented edges and of open edges, by the checks.
std::pair<int, int> Defects(CObjTriMesh& m)
{
    CQNLMeshFunc f;
    f.m_pMonitor->m_bEnabled = false;
    m.UpdateEdges();
    CObjPtCloud open, flipped;
    std::string r;
    f.CheckOpenEdges(r, &open, &m);
    f.CheckInconsistentNormals(r, &flipped, &m);
    f.m_pMonitor->m_bEnabled = true;
    return {flipped.GetNumPoints() / 2, open.GetNumPoints() / 2};
}

} // namespace

TEST(MeshCleanup, ClosedMeshIsLeftAsItIs)
{
    CObjTriMesh cube, copy;
    MakeCube(cube);
    copy = cube;
    fixtures::CLogCapture capture("cleanup-clean");
    CQNLMeshFunc f;
    f.m_pMonitor = capture.Monitor();
    std::vector<int> ids = {5}, mult;
    EXPECT_EQ(f.FindMultiEdges(&cube, ids, mult), 0);
    EXPECT_TRUE(ids.empty());
    CObjTriMesh out;
    EXPECT_EQ(f.RemoveMultiEdges(&cube, &out), 0);
    ExpectSameMesh(out, copy);
    f.AlignNormals(&cube, &cube);
    ExpectSameMesh(cube, copy);
    EXPECT_EQ(capture.Text(), "0 / 36 multi-edges\nAlign nrv, part 0: 12:0\n");
}

TEST(MeshCleanup, FinIsRemovedAndKeepsItsOrientation)
{
    CObjTriMesh fin;
    MakeFin(fin);
    CQNLMeshFunc f;
    std::vector<int> ids, mult;
    ASSERT_EQ(f.FindMultiEdges(&fin, ids, mult), 1);
    EXPECT_EQ(mult, std::vector<int>{3});
    EXPECT_EQ(ids, (std::vector<int>{0, 3, 6}));
    // Triangles on the multi-edge take no part in the alignment, even when a part grows
    // next to them.
    CObjTriMesh aligned;
    f.AlignNormals(&fin, &aligned);
    ExpectSameMesh(aligned, fin);
    CObjTriMesh out;
    EXPECT_EQ(f.RemoveMultiEdges(&fin, &out), 3);
    EXPECT_EQ(out.GetNumTriangles(), 0);
}

TEST(MeshCleanup, AlignNormalsTurnsTheSmallerClass)
{
    CObjTriMesh fold;
    MakeFold(fold);
    CQNLMeshFunc f;
    f.AlignNormals(&fold, &fold);
    EXPECT_EQ(Defects(fold).first, 0);

    // A sphere with three triangles flipped: those three turn back, the rest stays.
    CObjTriMesh sphere, reference;
    MakeIcosphere(sphere, 2);
    reference = sphere;
    for (int t : {3, 100, 250})
        std::swap(sphere.m_Triangles[t].v[1], sphere.m_Triangles[t].v[2]);
    f.AlignNormals(&sphere, &sphere);
    ExpectSameMesh(sphere, reference);
}

TEST(MeshCleanup, PartsLabelsSizesAndRemoval)
{
    // Two tetrahedra of four vertices and a lone triangle, in this order.
    CObjTriMesh m;
    for (float x : {0.0f, 5.0f}) {
        const int a = AddTestPoint(m, x, 0, 0), b = AddTestPoint(m, x + 1, 0, 0), c = AddTestPoint(m, x, 1, 0),
                  d = AddTestPoint(m, x, 0, 1);
        AddTestTriangle(m, a, c, b), AddTestTriangle(m, a, b, d), AddTestTriangle(m, b, c, d), AddTestTriangle(m, a, d, c);
    }
    const int a = AddTestPoint(m, 10, 0, 0), b = AddTestPoint(m, 11, 0, 0), c = AddTestPoint(m, 10, 1, 0);
    AddTestTriangle(m, a, b, c);
    CQNLMeshFunc f;
    std::vector<int> sizes;
    f.LabelParts(&m, sizes);
    EXPECT_EQ(sizes, (std::vector<int>{4, 4, 3}));
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(m.m_Triangles[t].flag, t / 4);

    fixtures::CLogCapture capture("cleanup-parts");
    f.m_pMonitor = capture.Monitor();
    CObjTriMesh out;
    f.RemovePartsSmallerThan(&m, &out, 4.0f);
    EXPECT_EQ(out.GetNumTriangles(), 8);
    f.RemovePartsSmallerThan(&m, &out, -1.0f);
    EXPECT_EQ(out.GetNumTriangles(), 8);
    f.RemovePartsSmallerThan(&m, &out, 5.0f);
    EXPECT_EQ(out.GetNumTriangles(), 0);
    const std::string log = capture.Text();
    EXPECT_NE(log.find("Splitting: deleted 1 parts\n"), std::string::npos);
    EXPECT_NE(log.find("Splitting: deleted 3 parts\n"), std::string::npos);

    // A bow-tie: two parts over edges, one over vertices; the shared vertex counts once.
    CObjTriMesh bow;
    MakeBowTie(bow);
    f.LabelParts(&bow, sizes);
    EXPECT_EQ(sizes, (std::vector<int>{3, 2}));
    for (const bool overVertices : {false, true}) {
        std::vector<CObjTriMesh*> meshes;
        f.SplitIntoMeshes(&bow, meshes, overVertices);
        EXPECT_EQ(meshes.size(), overVertices ? 1u : 2u);
        for (CObjTriMesh* p : meshes)
            delete p;
    }
}

TEST(MeshCleanup, FillSmallHoles)
{
    // A cube without one triangle of its bottom face and both triangles of its top face.
    CObjTriMesh cube;
    MakeCube(cube);
    cube.m_Triangles.erase(cube.m_Triangles.begin() + 2, cube.m_Triangles.begin() + 4);
    cube.m_Triangles.erase(cube.m_Triangles.begin());
    fixtures::CLogCapture capture("cleanup-holes");
    CQNLMeshFunc f;
    f.m_pMonitor = capture.Monitor();
    f.FillSmallHoles(&cube);
    EXPECT_EQ(cube.GetNumTriangles(), 12);
    EXPECT_EQ(cube.GetNumPoints(), 8);
    EXPECT_EQ(Defects(cube), std::make_pair(0, 0));
    // A lone triangle stays open; three triangles are left alone without a log line.
    CObjTriMesh lone;
    AddTestPoint(lone, 0, 0, 0), AddTestPoint(lone, 1, 0, 0), AddTestPoint(lone, 0, 1, 0), AddTestTriangle(lone, 0, 1, 2);
    f.FillSmallHoles(&lone);
    EXPECT_EQ(lone.GetNumTriangles(), 1);
    CObjTriMesh three;
    MakeFin(three);
    f.FillSmallHoles(&three);
    EXPECT_EQ(three.GetNumTriangles(), 3);
    EXPECT_EQ(capture.Text(), "all holes: 2, closed 3-sided holes: 1, closed 4-sided holes: 1, remaining holes: 0\n"
                              "all holes: 1, closed 3-sided holes: 0, closed 4-sided holes: 0, remaining holes: 1\n");
}

TEST(MeshCleanup, IntraoralScanMultiEdgesAndOrientation)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &scan), 0);
    CQNLMeshFunc f;
    f.m_pMonitor->m_bEnabled = false;
    std::vector<int> ids, mult;
    EXPECT_EQ(f.FindMultiEdges(&scan, ids, mult), 27);
    EXPECT_EQ(f.RemoveMultiEdges(&scan, &scan), static_cast<int>(ids.size()));
    EXPECT_FALSE(f.HasMultiEdges(&scan));
    f.ClearSingleVertexConnections(&scan, &scan, 0);
    f.AlignNormals(&scan, &scan);
    EXPECT_EQ(Defects(scan).first, 0);
    f.m_pMonitor->m_bEnabled = true;
}
