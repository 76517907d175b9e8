// Our own library archive: the generators' parts, their encoding read back through the
// program's reader, the writer's refusals, and the archive the build puts beside the programs.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "casting/archive/CCastIO.h"
#include "casting/construction/CCastRetentionArea.h"
#include "casting/library/CCastLibraryArchiveWriter.h"
#include "casting/library/CastLibraryParts.h"
#include "casting/library/CastReliefTile.h"
#include "platform/CQNLProfile.h"
#include "platform/QnlPaths.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/MeshVolume.h"
#include "tests/support/TestSupport.h"

namespace {

int MakeMarkedTriangle(CObjTriMesh* mesh)
{
    for (int i = 0; i < 3; ++i) {
        CQNLPt p{};
        p.x = static_cast<float>(i == 1);
        p.y = static_cast<float>(i == 2);
        p.state = 7 + i;
        mesh->AddPoint(p);
    }
    CQNLMeshTri t{};
    t.v[0] = 0, t.v[1] = 1, t.v[2] = 2;
    t.flag = -5;
    mesh->m_Triangles.push_back(t);
    return 0;
}
int MakeNothing(CObjTriMesh*) { return 0; }
int MakeFailure(CObjTriMesh* mesh)
{
    MakeMarkedTriangle(mesh);
    return -1;
}

class LibraryArchiveWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = TestTempDir(std::string("libwriter-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetQnlProfilePath(m_Root / "Casting.ini");
    }
    void TearDown() override { SetQnlProgramFolder({}); }
    std::filesystem::path m_Root;
};

// Each generated part read back through CCastIO::LoadLibraryPart with the configured password
// equals the generator's mesh, and a ".lit" entry keeps its states and flags.
TEST_F(LibraryArchiveWriterTest, EveryPartReadsBackAsMadeWithTheConfiguredPassword)
{
    QnlProfile().WriteProfileString("Settings", "LibraryArchivePassword", "another secret");
    std::vector<CCastLibraryEntry> entries = LibraryArchiveEntries();
    entries.push_back({"Marked.LIT", MakeMarkedTriangle});
    const std::string path = (m_Root / "SurfData.bin").string();
    ASSERT_EQ(CCastLibraryArchiveWriter::Write(path, CCastIO::LibraryArchivePassword(), entries), 0);
    SetQnlProgramFolder(m_Root);

    for (const CCastLibraryEntry& entry : entries) {
        CObjTriMesh made, read;
        ASSERT_EQ(entry.make(&made), 0) << entry.name;
        ASSERT_EQ(CCastIO().LoadLibraryPart(entry.name, &read), 0) << entry.name;
        EXPECT_TRUE(SameMesh(made, read)) << entry.name;
        for (int i = 0; i < read.GetNumPoints(); ++i)
            ASSERT_EQ(read.m_Points[i].state, made.m_Points[i].state) << entry.name;
        for (int i = 0; i < read.GetNumTriangles(); ++i)
            ASSERT_EQ(read.m_Triangles[i].flag, made.m_Triangles[i].flag) << entry.name;
    }
    CObjTriMesh marked;
    ASSERT_EQ(CCastIO().LoadLibraryPart("marked.lit", &marked), 0);
    EXPECT_EQ(marked.m_Points[2].state, 9);
    EXPECT_EQ(marked.m_Triangles[0].flag, -5);

    // The default password does not open it.
    QnlProfile().DeleteProfileEntry("Settings", "LibraryArchivePassword");
    CObjTriMesh none;
    EXPECT_EQ(CCastIO().LoadLibraryPart("NormSphere.ois", &none), -1);
}

TEST(LibraryParts, NormSphereIsAClosedOutwardUnitSphereAboutTheOrigin)
{
    CObjTriMesh sphere;
    ASSERT_EQ(MakeNormSphere(&sphere), 0);
    for (const CQNLPt& p : sphere.m_Points)
        ASSERT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0, 1e-5);
    const EdgeCensus census = CountEdges(sphere);
    EXPECT_EQ(census.open + census.inconsistent + census.nonManifold, 0);
    // Positive and within 2 % of the ball's volume: closed, outward and finely divided.
    EXPECT_NEAR(EnclosedVolume(sphere), 4.0 / 3.0 * M_PI, 0.02 * 4.0 / 3.0 * M_PI);
}

// The texture tiles: relief heights between 0 and the tile's amplitude, both ends used, the
// same heights on opposite edges (the tiles repeat without a step), upward triangles.
TEST(LibraryParts, TextureTilesAreSeamlessUpwardReliefs)
{
    const struct {
        int (*make)(CObjTriMesh*);
        float width, amplitude;
    } tiles[] = {{MakePlateMediumTexture, 2.0f, 0.08f}, {MakePlateRoughTexture, 3.0f, 0.06f}};
    for (const auto& tile : tiles) {
        CObjTriMesh mesh;
        ASSERT_EQ(tile.make(&mesh), 0);
        std::map<std::pair<int, int>, float> height; // grid position in 1/1000 mm -> z
        float low = 1e9f, high = -1e9f;
        for (const CQNLPt& p : mesh.m_Points) {
            height[{static_cast<int>(std::lround(p.x * 1000)), static_cast<int>(std::lround(p.y * 1000))}] = p.z;
            low = std::min(low, p.z);
            high = std::max(high, p.z);
        }
        EXPECT_NEAR(low, 0.0f, 1e-6f);
        EXPECT_NEAR(high, tile.amplitude, 1e-6f);
        const int w = static_cast<int>(std::lround(tile.width * 1000));
        int edgePairs = 0;
        for (const auto& [xy, z] : height) {
            if (xy.first == 0) {
                ASSERT_TRUE(height.count({w, xy.second}));
                EXPECT_EQ((height[{w, xy.second}]), z);
                ++edgePairs;
            }
            if (xy.second == 0) {
                ASSERT_TRUE(height.count({xy.first, w}));
                EXPECT_EQ((height[{xy.first, w}]), z);
            }
        }
        EXPECT_GT(edgePairs, 10);
        mesh.CalcTriangleNormals();
        for (const CQNLMeshTri& t : mesh.m_Triangles)
            ASSERT_GT(t.nz, 0.5f);
        EXPECT_EQ(CountEdges(mesh).inconsistent, 0);
    }
}

TEST(LibraryParts, ReliefTileRefusesDegenerateRequests)
{
    const std::vector<CCastReliefWave> wave = {{1, 0, 1.0f, 0.0f}};
    const struct {
        float width;
        int cells;
        float amplitude;
        std::vector<CCastReliefWave> waves;
        const char* why;
    } cases[] = {
        {0.0f, 10, 0.1f, wave, "zero width"},
        {2.0f, 0, 0.1f, wave, "no cells"},
        {2.0f, 10, 0.0f, wave, "no amplitude"},
        {2.0f, 10, 0.1f, {}, "no wave"},
        {2.0f, 10, 0.1f, {{0, 0, 1.0f, 0.0f}}, "a flat wave"},
    };
    for (const auto& c : cases) {
        CObjTriMesh mesh;
        EXPECT_EQ(MakeReliefTile(c.width, c.cells, c.amplitude, c.waves, &mesh), -1) << c.why;
        EXPECT_EQ(mesh.GetNumPoints(), 0) << c.why;
    }
}

// A failing generator, an empty part, a name given twice (in any case) or a folder that does not
// exist give -1 with the cause, and leave no archive behind.
TEST_F(LibraryArchiveWriterTest, RefusedArchivesLeaveNoFile)
{
    const std::string good = (m_Root / "SurfData.bin").string();
    const struct {
        std::vector<CCastLibraryEntry> entries;
        std::string path;
        const char* cause;
    } cases[] = {
        {{{"NormSphere.ois", MakeNormSphere}, {"Broken.ois", MakeFailure}}, good, "Broken.ois"},
        {{{"Empty.ois", MakeNothing}}, good, "Empty.ois"},
        {{{"NormSphere.ois", MakeNormSphere}, {"normsphere.OIS", MakeNormSphere}}, good, "twice"},
        {{{"NormSphere.ois", MakeNormSphere}}, (m_Root / "missing" / "SurfData.bin").string(), "cannot write"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(CCastLibraryArchiveWriter::Write(c.path, "pw", c.entries, &error), -1) << c.cause;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(c.path)) << c.cause;
        EXPECT_FALSE(std::filesystem::exists(c.path + ".part")) << c.cause;
    }
}

// The build writes the archive beside the programs; the retention area's bead template comes
// from it.
TEST_F(LibraryArchiveWriterTest, TheBuiltArchiveHoldsEveryEntryAndFeedsTheBeadTemplate)
{
    ASSERT_TRUE(std::filesystem::exists(QnlProgramFolder() / "SurfData.bin"));
    for (const CCastLibraryEntry& entry : LibraryArchiveEntries()) {
        CObjTriMesh mesh;
        EXPECT_EQ(CCastIO().LoadLibraryPart(entry.name, &mesh), 0) << entry.name;
    }
    CCastRetentionArea area;
    CObjTriMesh sphere;
    MakeNormSphere(&sphere);
    EXPECT_TRUE(SameMesh(area.m_BeadTemplate, sphere));
}

} // namespace
