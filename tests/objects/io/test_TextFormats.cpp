// The own binary mesh file, text point files and grid scan files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLAppContext.h"
#include "tests/support/TriMeshFixtures.h"
#include "tests/objects/io/FormatTestFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// The comma operator discards what MeshTestDocument() returns. The constant exists so that the
// call runs during static initialisation, before any test body reaches importer.m_pDoc.
const bool kDocumentInstalled = (MeshTestDocument(), true);

std::string Write(const std::string& name, const std::string& content)
{
    return WriteFormatTestFile(name, content);
}

// Appends the bytes of v exactly as they lie in memory, so byte order is the machine's and the
// width follows T. Callers must therefore pass the exact type, which is why the counts are cast to
// int32_t first.
template <class T> void Put(std::string& s, T v)
{
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The binary mesh file of the given positions and index triples.
std::string BinaryMesh(const std::vector<float>& xyz, const std::vector<int32_t>& indices)
{
    std::string s;
    // The point count comes first, then the triangle count: 12 floats give 4 and 6 indices give 2.
    // The division drops a remainder while the loops below still write every value, so both lists
    // need a length divisible by three.
    Put(s, int32_t(xyz.size() / 3));
    Put(s, int32_t(indices.size() / 3));
    for (float v : xyz)
        Put(s, v);
    for (int32_t i : indices)
        Put(s, i);
    return s;
}

// An application with a scanner resolution, installed for the lifetime of the object.
class CScannerApp {
public:
    // m_pSaved takes the current context before the body installs the new one. The resolution is
    // set before the context becomes visible to other code.
    explicit CScannerApp(float resolution) : m_Context(nullptr, nullptr, &m_App), m_pSaved(QnlAppContext())
    {
        m_App.m_fScannerResolution = resolution;
        SetQnlAppContext(&m_Context);
    }
    // The destructor body runs before the members are destroyed, so the global pointer has left
    // m_Context by the time that object goes. Nested objects must end in reverse order of
    // creation, or a stale context is restored.
    ~CScannerApp() { SetQnlAppContext(m_pSaved); }

private:
    // Must stay declared before m_Context, which receives its address and is destroyed first.
    CQNLApp m_App;
    CQNLFixedAppContext m_Context;
    CQNLAppContext* m_pSaved;
};

} // namespace

TEST(BinaryMeshFile, ReadsAndChecks)
{
    // The corners of a unit square. The second triangle is wound 1, 3, 2 so that its normal points
    // to +z like the first one's; 1, 2, 3 would turn it over and fail the nz check.
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const std::string good = BinaryMesh(xyz, {0, 1, 2, 1, 3, 2});
    CQNLImportData importer;
    CObjTriMesh mesh;
    ASSERT_EQ(importer.ReadBinaryMesh(Write("good.bin", good), &mesh), 0);
    ASSERT_EQ(mesh.GetNumPoints(), 4);
    ASSERT_EQ(mesh.GetNumTriangles(), 2);
    EXPECT_EQ(mesh.m_Points[3].y, 1.0f);
    // The file stores positions and indices only, so this grey and the normal checked next come
    // from the reader.
    EXPECT_EQ(mesh.m_Points[3].colour, 0xC0C0C0);
    EXPECT_NEAR(mesh.m_Triangles[1].nz, 1.0f, 1e-6f);
    EXPECT_NE(mesh.GetEdges(), nullptr);

    std::string lying = good;
    const int32_t many = 1 << 30;
    // Only the point count changes; the file keeps its 80 bytes. At 12 bytes a point, 1 << 30
    // points need 3 * 2^32 bytes, which is 0 in 32-bit arithmetic, so the size check has to be
    // made in a wider type.
    std::memcpy(&lying[0], &many, 4);
    // Each case breaks one thing: index 4 is the first one past points 0 to 3, and four 0xff bytes
    // read as the count -1.
    const std::pair<const char*, std::string> cases[] = {
        {"short", good.substr(0, good.size() - 1)},
        {"index beyond", BinaryMesh(xyz, {0, 1, 4})},
        {"negative index", BinaryMesh(xyz, {0, -1, 2})},
        {"negative count", BinaryMesh({}, {}).replace(0, 4, std::string("\xff\xff\xff\xff", 4))},
        {"count beyond the file", lying},
        {"no counts", "abc"},
    };
    for (const auto& [what, content] : cases) {
        CObjTriMesh bad;
        EXPECT_EQ(importer.ReadBinaryMesh(Write("bad.bin", content), &bad), -1) << what;
        EXPECT_EQ(bad.GetNumPoints() + bad.GetNumTriangles(), 0) << what;
    }
    // Compared relative to the count before the import, so objects already in the document don't
    // matter.
    const int before = importer.m_pDoc->m_Objects.GetCount();
    CObjTriMesh* added = importer.ImportBinaryMeshFile(Write("good.bin", good), "Reference");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetGroupName(), "Imported");
    EXPECT_EQ(importer.m_pDoc->m_Objects.GetCount(), before + 1);
}

TEST(TextPoints, ReadsThreeNumbersPerLine)
{
    CQNLImportData importer;
    CObjPointCloud cloud(1, true);
    // Covers a blank line, extra columns after the third, an exponent, a CRLF ending, leading
    // spaces and a last line without a newline.
    ASSERT_EQ(importer.ReadASCIIPoints(Write("p.xyz", "1 2 3\n\n4.5 -5 6e1 0 0 1\r\n  7 8 9"), &cloud), 0);
    ASSERT_EQ(cloud.GetNumPoints(), 3);
    EXPECT_EQ(cloud.m_Points[1]->z, 60.0f);
    EXPECT_EQ(cloud.m_Points[2]->x, 7.0f);
    float b[6];
    cloud.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[1], 7.0f);

    CObjPointCloud broken(2, true);
    // The valid first line is not kept either: one bad line discards the whole file.
    EXPECT_EQ(importer.ReadASCIIPoints(Write("bad.xyz", "1 2 3\n4 5\n6 7 8\n"), &broken), -1);
    EXPECT_EQ(broken.GetNumPoints(), 0);
    EXPECT_EQ(importer.ReadASCIIPoints((FormatTestDir() / "none.xyz").string(), &broken), -1);
}

// A text point file that holds no points is refused with its reason in the log, as a broken
// one is; the cloud keeps only what it had.
TEST(TextPoints, BrokenFilesAreRefusedWithTheirReason)
{
    std::string binaryCloud(256, ' ');
    // The text is exactly 26 characters long, so the replacement leaves the block at 256 bytes.
    binaryCloud.replace(0, 26, "Binary point cloud slices,");
    // The explicit lengths are needed because a plain literal would end at its first zero byte.
    binaryCloud += std::string("\x01\0\0\0\x01\0\0\0", 8) + std::string(12, '\0');
    const struct {
        const char* name;
        std::string content;
        const char* reason; // a piece of the log line
    } cases[] = {
        {"empty.xyz", "", "the file is empty"},
        {"blank.asc", "\n  \r\n\t\n", "the file is empty"},
        {"words.pts", "x y z\n1 2 3\n", "line 1 holds no three numbers"},
        {"nan.txt", "1 2 3\n4 nan 6\n", "not numbers"},
        {"mesh.xyz", "ply\nformat ascii 1.0\nend_header\n", "line 1 holds no three numbers"},
        {"cloud.pcr", binaryCloud, "line 1 holds no three numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, since several cases expect the same reason.
        CMonitorLogCapture log;
        CObjPointCloud cloud(1, true);
        // A point present beforehand shows that a refusal neither appends to the cloud nor clears
        // it.
        cloud.AddPoint(-1, -1, -1);
        const std::string path = Write(c.name, c.content);
        EXPECT_EQ(CQNLImportData().ReadASCIIPoints(path, &cloud), -1);
        EXPECT_EQ(cloud.GetNumPoints(), 1);
        EXPECT_TRUE(log.Has(c.reason)) << log.Text();
        EXPECT_TRUE(log.Has(path)) << "the line names the file: " << log.Text();
    }
}

TEST(TextPoints, SharedNormalsFile)
{
    QNL_REQUIRE_SHARED_DATA();
    CQNLImportData importer;
    CObjPointCloud cloud(1, true);
    ASSERT_EQ(importer.ReadASCIIPoints(SharedDataPath("general/kitten_normals.xyz"), &cloud), 0);
    EXPECT_EQ(cloud.GetNumPoints(), 5210);
}

TEST(GridScan, ReadsTheGridAndItsTransform)
{
    // A power of two, so the multiples below are exact and can be compared with EXPECT_EQ.
    const float s = 0.25f;
    const CScannerApp app(s);
    CQNLImportData importer;
    const CMonitorLogCapture log;

    // The documented example: 2 rows, 3 columns, values 0 1 0 / 0 0 2.
    CObjPtCloud cloud;
    // Rows come before columns in the file, and a row may run over several lines. Zero cells yield
    // no point.
    const std::string grid = Write("g.dat", "2  3\n0 1 0\n0 0\n2\n");
    ASSERT_EQ(importer.ReadGridScanFile(grid, &cloud, nullptr), 0);
    EXPECT_TRUE(log.Has("Size = 3 x 2\n" + grid + ": 2 points\n")) << log.Text();
    ASSERT_EQ(cloud.GetNumPoints(), 2);
    EXPECT_EQ(cloud.m_Points[0].x, 0.0f);
    EXPECT_EQ(cloud.m_Points[0].y, -s);
    EXPECT_EQ(cloud.m_Points[0].z, s);
    // The state packs row * 65536 + column, both counted from 0. Value 1 lies in row 0, column 1
    // and gives 1; value 2 lies in row 1, column 2 and gives 65538. The position is (-row,
    // -column, value) times s.
    EXPECT_EQ(cloud.m_Points[0].state, 1);
    EXPECT_EQ(cloud.m_Points[1].x, -s);
    EXPECT_EQ(cloud.m_Points[1].y, -2 * s);
    EXPECT_EQ(cloud.m_Points[1].z, 2 * s);
    EXPECT_EQ(cloud.m_Points[1].state, 65538);
    EXPECT_EQ(cloud.m_nScanId, 2 * 65536 + 3);
    EXPECT_EQ(cloud.m_fAvgPointDistance, s);

    // A transform line: translation scaled by s, angles 0 give the identity rotation.
    float t[12];
    CObjPtCloud moved;
    ASSERT_EQ(importer.ReadGridScanFile(Write("t.dat", "4 8 12 0 0 0\n1 1\n5\n"), &moved, t), 0);
    // Scaling (4, 8, 12) by 0.25 gives (1, 2, 3); x and y then swap places and change sign, hence
    // -2, -1, 3. Negative zeros compare equal to 0 here, though the log text shows their sign.
    EXPECT_EQ(std::vector<float>(t, t + 12), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, -2, -1, 3}));
    // "%.3f" prints the negative zeros of -sin(0) cos(0) and -sin(0) cos(0) - ... as "-0.000".
    EXPECT_TRUE(log.Has("Angle = 0.000, 0.000, 0.000, translation = 4.000, 8.000, 12.000\n"
                        "T = 1.000, 0.000, -0.000, 0.000, 1.000, 0.000, 0.000, -0.000, 1.000, -2.000, -1.000, 3.000\n"
                        "Size = 1 x 1\n"))
        << log.Text();
    // Trailing twelve values when the file has no transform line; the identity without them.
    CObjPtCloud tail;
    // Trailing values are taken as they stand: 7, 8, 9 is neither scaled by s nor swapped.
    ASSERT_EQ(importer.ReadGridScanFile(Write("u.dat", "1 1\n5\n0 1 0 -1 0 0 0 0 1 7 8 9\n"), &tail, t), 0);
    EXPECT_EQ(std::vector<float>(t, t + 12), (std::vector<float>{0, 1, 0, -1, 0, 0, 0, 0, 1, 7, 8, 9}));
    // Three leftover numbers are too few for a transform and are ignored. t still holds the
    // previous result, so the check also proves that it is overwritten.
    ASSERT_EQ(importer.ReadGridScanFile(Write("v.dat", "1 1\n5\n1 2 3\n"), &tail, t), 0);
    EXPECT_EQ(std::vector<float>(t, t + 12), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));

    // Transforms that are no rotation (scaled, mirrored) or no numbers refuse the file.
    for (const char* content : {"1 1\n5\n2 0 0 0 2 0 0 0 2 7 8 9\n", "1 1\n5\n0 1 0 1 0 0 0 0 1 7 8 9\n",
                                "1 1\n5\n1 0 0 0 1 0 0 0 1 nan 8 9\n", "4 8 12 0 inf 0\n1 1\n5\n"}) {
        // The mirrored matrix has unit-length, perpendicular rows but determinant -1, so checking
        // lengths and angles alone would let it through.
        CObjPtCloud bad;
        EXPECT_EQ(importer.ReadGridScanFile(Write("r.dat", content), &bad, t), -1) << content;
        EXPECT_EQ(bad.GetNumPoints(), 0) << content;
    }

    // Broken files append nothing.
    for (const char* content : {"", "just words\n", "2 3\n0 1 0 0 0\n", "70000 2\n", "2 3\n0 x 0 0 0 2\n"}) {
        // The third text has five values for six cells. In the fourth, 70000 also exceeds the
        // 65535 that fits beside the 65536 factor in the packed ids.
        CObjPtCloud bad;
        EXPECT_EQ(importer.ReadGridScanFile(Write("b.dat", content), &bad, nullptr), -1) << content;
        EXPECT_EQ(bad.GetNumPoints(), 0) << content;
    }
}

TEST(GridScan, NeedsAScannerResolution)
{
    // Coordinates are multiples of the resolution, so zero would collapse every point onto the
    // origin; the reader refuses instead.
    const CScannerApp app(0.0f);
    CQNLImportData importer;
    CObjPtCloud cloud;
    EXPECT_EQ(importer.ReadGridScanFile(Write("g.dat", "1 1\n5\n"), &cloud, nullptr), -1);
    EXPECT_EQ(cloud.GetNumPoints(), 0);
}

TEST(GridScan, AnglesToTransform)
{
    CQNLImportData importer;
    // Three different non-zero angles make a mix-up between them visible in the terms below.
    const float angles[3] = {0.3f, -0.2f, 0.7f}, translation[3] = {1, 2, 3};
    float T[12];
    importer.AnglesToTransform(angles, translation, T);
    const float ca = std::cos(0.3f), sa = std::sin(0.3f), cb = std::cos(-0.2f), sb = std::sin(-0.2f);
    const float cc = std::cos(0.7f), sc = std::sin(0.7f);
    EXPECT_FLOAT_EQ(T[0], ca * cc + sa * sb * sc);
    EXPECT_FLOAT_EQ(T[2], -sa * cb);
    EXPECT_FLOAT_EQ(T[5], sb);
    EXPECT_FLOAT_EQ(T[7], -sa * sc - ca * sb * cc);
    // The translation is swapped and negated but not scaled here; the scanner resolution is
    // applied only when a grid file is read.
    EXPECT_EQ(std::vector<float>(T + 9, T + 12), (std::vector<float>{-2, -1, 3}));
    // The rotation is orthonormal.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(T[3 * r] * T[3 * r] + T[3 * r + 1] * T[3 * r + 1] + T[3 * r + 2] * T[3 * r + 2], 1.0f, 1e-6f);
}
