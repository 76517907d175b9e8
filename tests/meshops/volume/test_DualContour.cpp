// Remeshing and voxel Booleans of closed meshes: sound results on solids and closed real
// scans, the default resolution, and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "meshops/volume/CQNLDualContour.h"
#include "objects/io/CQNLImportData.h"
#include "tests/meshops/volume/VolumeChecks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScanClosing.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

using volumetest::ExpectSoundMesh;

namespace {

// Off the grid planes so that no face lies on one.
void MakeBlock(CObjTriMesh& mesh, float size, float x, float y, float z)
{
    MakeCube(mesh, size);
    for (CQNLPt& p : mesh.m_Points)
        p.x += x, p.y += y, p.z += z;
    mesh.DropDerivedData();
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
}

// A regular tetrahedron of the edge length (every edge equally long).
void MakeTetrahedron(CObjTriMesh& mesh, float edge)
{
    const float s = edge / std::sqrt(8.0f);
    AddTestPoint(mesh, s, s, s);
    AddTestPoint(mesh, s, -s, -s);
    AddTestPoint(mesh, -s, s, -s);
    AddTestPoint(mesh, -s, -s, s);
    AddTestTriangle(mesh, 0, 1, 2);
    AddTestTriangle(mesh, 0, 3, 1);
    AddTestTriangle(mesh, 0, 2, 3);
    AddTestTriangle(mesh, 1, 3, 2);
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
}


// A scan of the shared data closed by caps over its base rim and holes.
void ReadClosedScan(const char* file, CObjTriMesh& scan)
{
    const std::string path = SharedDataPath(std::string("dental/") + file);
    const std::string name(file);
    const int read = name.ends_with(".ply") ? CQNLImportData(1).ReadPLY(path, &scan)
                                            : CQNLImportData(1).ReadSTL(path, &scan);
    ASSERT_EQ(read, 0) << file;
    ASSERT_GT(CloseScanWithCaps(scan), 0) << file;
}

} // namespace

TEST(DualContour, RemeshesClosedSolidsAndRefusesOpenOnes)
{
    MeshTestDocument();
    CMonitorLogCapture log;
    CObjTriMesh sphere, block;
    MakeIcosphere(sphere, 4, 2.0f, {0.013f, 0.021f, -0.017f});
    MakeBlock(block, 3.0f, 0.031f, 0.047f, 0.059f);
    for (CObjTriMesh* input : {&sphere, &block}) {
        CObjTriMesh result;
        ASSERT_EQ(CQNLDualContour().Remesh(input, 0.1f, &result), 0);
        ExpectSoundMesh(result, "remeshed");
        EXPECT_EQ(volumetest::CountFartherThan(*input, result, 0.1f), 0);
        EXPECT_NEAR(EnclosedVolume(result), EnclosedVolume(*input),
                    0.01 * EnclosedVolume(*input));
    }
    EXPECT_TRUE(log.Has("Checked closeness"));
    EXPECT_TRUE(log.Has("Remeshing total"));

    // One triangle missing: refused, the result untouched.
    CObjTriMesh holed = block;
    holed.m_Triangles.pop_back();
    holed.DropDerivedData();
    CObjTriMesh result;
    AddTestPoint(result, 1, 2, 3);
    EXPECT_EQ(CQNLDualContour().Remesh(&holed, 0.1f, &result), -1);
    EXPECT_TRUE(log.Has("Open mesh!\n"));
    EXPECT_EQ(result.GetNumPoints(), 1);
    EXPECT_EQ(result.GetNumTriangles(), 0);
}

TEST(DualContour, VoxelBooleansAndTheirRefusals)
{
    MeshTestDocument();
    CMonitorLogCapture log;
    CObjTriMesh block, ball;
    MakeBlock(block, 3.0f, 0.031f, 0.047f, 0.059f);
    MakeIcosphere(ball, 4, 1.0f, {3.0f, 1.5f, 1.5f}); // half inside the block's face x = 3.03
    const double cap = 2.0 / 3.0 * M_PI;
    const struct {
        int operation;
        double volume;
    } cases[] = {{1, 27.0 + cap}, {3, 27.0 - cap}};
    for (const auto& c : cases) {
        CObjTriMesh result;
        ASSERT_EQ(CQNLDualContour().VoxelBoolean(&block, &ball, nullptr, &result, c.operation, 0.08f), 0);
        ExpectSoundMesh(result, "operation " + std::to_string(c.operation));
        EXPECT_NEAR(EnclosedVolume(result), c.volume, 0.15) << c.operation;
    }
    // A union along a direction adds only the highest piece of the ball outside the block; the
    // ball outside is one piece, so all of it is added.
    const float up[3] = {1, 0, 0};
    CObjTriMesh directed;
    ASSERT_EQ(CQNLDualContour().VoxelBoolean(&block, &ball, up, &directed, 1, 0.08f), 0);
    ExpectSoundMesh(directed, "directed union");
    EXPECT_NEAR(EnclosedVolume(directed), 27.0 + cap, 0.15);

    // Intersection is not offered: both volumes are built, then the Boolean fails.
    const size_t before = log.Text().size();
    CObjTriMesh result;
    EXPECT_EQ(CQNLDualContour().VoxelBoolean(&block, &ball, nullptr, &result, 2, 0.08f), -1);
    const std::string tail = log.Text().substr(before);
    EXPECT_NE(tail.find("Boole failed!\n"), std::string::npos);
    size_t conversions = 0;
    for (size_t at = tail.find("Scan conversion: "); at != std::string::npos; at = tail.find("Scan conversion: ", at + 1))
        ++conversions;
    EXPECT_EQ(conversions, 2u);
    EXPECT_EQ(result.GetNumTriangles(), 0);

    CObjTriMesh holed = block;
    holed.m_Triangles.pop_back();
    holed.DropDerivedData();
    EXPECT_EQ(CQNLDualContour().VoxelBoolean(&holed, &ball, nullptr, &result, 3, 0.08f), -1);
    EXPECT_TRUE(log.Has("Open mesh 1!\n"));
    EXPECT_EQ(CQNLDualContour().VoxelBoolean(&ball, &holed, nullptr, &result, 3, 0.08f), -1);
    EXPECT_TRUE(log.Has("Open mesh 2!\n"));
}

TEST(DualContour, DefaultResolutionFromTheEdgeLengths)
{
    MeshTestDocument();
    const struct {
        float a, b;
        const char* line;
    } cases[] = {{0.3f, 0.5f, "res = 0.200\n"}, {0.301f, 0.5f, "res = 0.200\n"}, {0.6f, 1.0f, "res = 0.400\n"}};
    for (const auto& c : cases) {
        CMonitorLogCapture log;
        CObjTriMesh a, b, result;
        MakeTetrahedron(a, c.a);
        MakeTetrahedron(b, c.b);
        EXPECT_EQ(CQNLDualContour().VoxelBoolean(&a, &b, nullptr, &result, 1, -1.0f), 0);
        EXPECT_TRUE(log.Has(c.line)) << c.a << " " << c.b;
    }
}

TEST(DualContour, ClosedRealScansGiveSoundMeshes)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    for (const char* file : {"lower_full_16k.stl", "upper_gap_16k.ply"}) {
        CObjTriMesh scan;
        ReadClosedScan(file, scan);
        CObjTriMesh remeshed;
        ASSERT_EQ(CQNLDualContour().Remesh(&scan, 0.15f, &remeshed), 0) << file;
        ExpectSoundMesh(remeshed, std::string("remeshed ") + file);
        EXPECT_EQ(volumetest::CountFartherThan(scan, remeshed, 0.15f), 0) << file;

        // An element cut from the scan as the casting does it, at the casting's resolution.
        const CQNLPt& c = scan.m_Points[scan.GetNumPoints() / 2];
        CObjTriMesh element, cut;
        MakeIcosphere(element, 3, 1.5f, {c.x + 0.01f, c.y + 0.02f, c.z + 0.03f});
        ASSERT_EQ(CQNLDualContour().VoxelBoolean(&scan, &element, nullptr, &cut, 3, 0.0897f), 0) << file;
        ExpectSoundMesh(cut, std::string("difference ") + file);
    }
}

TEST(DualContour, ClosedFullArchScanGivesSoundMeshes)
{
    // The 100 k-triangle arch the benchmark scan is made from, closed over its base rim: a few
    // fin and flipped triangles at the rim, a horseshoe of 1,300 border edges.
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    CObjTriMesh scan;
    ReadClosedScan("upper_ios_100k.stl", scan);
    CObjTriMesh remeshed;
    ASSERT_EQ(CQNLDualContour().Remesh(&scan, 0.2f, &remeshed), 0);
    ExpectSoundMesh(remeshed, "remeshed arch");
    EXPECT_GT(EnclosedVolume(remeshed), 0);
    EXPECT_EQ(volumetest::CountFartherThan(scan, remeshed, 0.2f), 0);

    const CQNLPt& c = scan.m_Points[scan.GetNumPoints() / 3];
    CObjTriMesh element, cut;
    MakeIcosphere(element, 3, 2.0f, {c.x + 0.01f, c.y + 0.02f, c.z + 0.03f});
    ASSERT_EQ(CQNLDualContour().VoxelBoolean(&remeshed, &element, nullptr, &cut, 3, 0.2f), 0);
    ExpectSoundMesh(cut, "difference on the arch");
    EXPECT_LT(EnclosedVolume(cut), EnclosedVolume(remeshed));
}
