// OBJ import: colour forms, face forms, unused vertices, broken files, shared scans.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TriMeshFixtures.h"
#include "tests/objects/io/FormatTestFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// The comma operator calls MeshTestDocument() for its effect and then yields true. This happens
// while the globals are initialised, before gtest runs the tests below.
const bool kDocumentInstalled = (MeshTestDocument(), true);

// The calls share the name "t.obj", so a call has to finish reading before the next one writes;
// the tests here use it one after the other.
int Read(const std::string& content, CObjTriMesh& mesh)
{
    const std::string path = WriteFormatTestFile("t.obj", content);
    CQNLImportData importer;
    return importer.ReadOBJ(path, &mesh);
}

std::vector<int> Corners(const CQNLMeshTri& t)
{
    return {t.v[0], t.v[1], t.v[2]};
}

} // namespace

TEST(Obj, VertexColourForms)
{
    CObjTriMesh mesh;
    // The upper case V has to count as a vertex, or the file would have four points and the face
    // numbers would shift. The INTCOLORS comment changes how the colours after it are read: before
    // it 1 is full intensity, after it 255 is.
    ASSERT_EQ(Read("# plain\nV 0 0 0\nv 1 0 0 1 0 0\nv 0 1 0 0.5 0.25 1.0\n"
                   "# INTCOLORS follow\nv 1 1 0 255 0 0\nv 2 2 0 511 -1 16\nvn 0 0 1\nvt 0 0\n"
                   "f 1 2 3\nf 2 4 5\n",
                   mesh),
              0);
    ASSERT_EQ(mesh.GetNumPoints(), 5);
    EXPECT_EQ(mesh.m_Points[0].colour, 0xC0C0C0);
    EXPECT_EQ(mesh.m_Points[1].colour, 0xFF0000);
    // Fractions are cut, not rounded: 0.5 * 255 = 127.5 gives 0x7F, 0.25 * 255 = 63.75 gives 0x3F,
    // and 1.0 gives 0xFF.
    EXPECT_EQ(mesh.m_Points[2].colour, 0x7F3FFF);
    EXPECT_EQ(mesh.m_Points[3].colour, 0xFF0000);
    EXPECT_EQ(mesh.m_Points[4].colour, 0xFFFF10); // low bytes of 511, -1 and 16
    // Coloured vertices set the flag although the first vertex has no colour of its own and keeps
    // the default grey.
    EXPECT_TRUE(mesh.m_bVertexColors);
    EXPECT_NEAR(mesh.m_Points[0].nz, 1.0f, 1e-6f); // normals computed

    CObjTriMesh grey;
    ASSERT_EQ(Read("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", grey), 0);
    EXPECT_FALSE(grey.m_bVertexColors);
}

TEST(Obj, FaceFormsAndUnusedVertices)
{
    CObjTriMesh mesh;
    // File numbers start at 1 and the first vertex is dropped, so a file number n becomes index n
    // - 2. The quad 2 3 4 5 is split into (0, 1, 2) and (0, 2, 3), which makes four triangles from
    // three face lines.
    ASSERT_EQ(Read("v 9 9 9\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                   "f 2//1 3//1 4//1\nf 2/1/1 4/1/1 5/1/1\nf 2/7 3/7 4/7 5/7\n",
                   mesh),
              0);
    // The unused first vertex is gone and the faces still name the right points.
    ASSERT_EQ(mesh.GetNumPoints(), 4);
    // An x of 0 shows that the point left in front is the file's second vertex, not the unused (9,
    // 9, 9).
    EXPECT_EQ(mesh.m_Points[0].x, 0.0f);
    ASSERT_EQ(mesh.GetNumTriangles(), 4);
    EXPECT_EQ(Corners(mesh.m_Triangles[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Corners(mesh.m_Triangles[1]), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(Corners(mesh.m_Triangles[3]), (std::vector<int>{0, 2, 3})); // the quad's fan
}

TEST(Obj, BrokenFilesFailCleanly)
{
    struct Case {
        const char* what;
        const char* content;
        // Matched as a part of the log text, so an entry may stop short of the full message. Where
        // it ends in a line break, the message has to end there too.
        const char* logged; // the reason the log gives
    };
    const Case cases[] = {
        {"vertex number beyond", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "a face refers to vertex 4 of 3\n"},
        {"vertex number 0", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "face line 4 has a corner that is no vertex"},
        {"relative numbers", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", "face line 4 has a corner"},
        {"word in a face", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 two 3\n", "face line 4 has a corner"},
        // Numbers beyond what an int holds are named as written.
        {"vertex number 2^31", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 2147483648\n",
         "face line 4 refers to vertex 2147483648, more than a mesh can hold\n"},
        {"vertex number 2^32 + 1", "v 0 0 0\nf 4294967297 1 1\n", "refers to vertex 4294967297,"},
        {"two corners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "face line 3 has fewer than three corners"},
        {"short vertex", "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "vertex line 1 has no three coordinates"},
        {"no faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "the file has no faces"},
        {"empty", "", "the file has no faces"},
    };
    for (const Case& c : cases) {
        const CMonitorLogCapture log;
        // A new mesh per case, so the zero counts below speak for this file alone.
        CObjTriMesh mesh;
        EXPECT_EQ(Read(c.content, mesh), -1) << c.what;
        EXPECT_EQ(mesh.GetNumPoints(), 0) << c.what;
        EXPECT_EQ(mesh.GetNumTriangles(), 0) << c.what;
        EXPECT_TRUE(log.Has(c.logged)) << c.what << ": " << log.Text();
        // 2^31 forced into a 32-bit int would come out as -2147483648. The log must not show that
        // number in place of the one the file has.
        EXPECT_FALSE(log.Has("-2147483648")) << c.what << ": " << log.Text();
    }
}

// Numbers are read with a decimal point whatever the user's locale says.
TEST(Obj, NumbersIgnoreTheLocale)
{
    // setlocale returns null when the system lacks the locale. Without the decimal comma of that
    // locale the test would pass and prove nothing.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    CObjTriMesh mesh;
    const int result = Read("v 0.5 0 0 0.5 0.25 1.0\nv 1.5 0 0\nv 0 1.25 0\nf 1 2 3\n", mesh);
    // The locale belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the function and hand the comma on to later tests.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_EQ(result, 0);
    EXPECT_EQ(mesh.m_Points[0].x, 0.5f);
    EXPECT_EQ(mesh.m_Points[2].y, 1.25f);
    EXPECT_EQ(mesh.m_Points[0].colour, 0x7F3FFF);
}

TEST(Obj, SharedScans)
{
    QNL_REQUIRE_SHARED_DATA();
    CQNLImportData importer;
    CObjTriMesh arch;
    ASSERT_EQ(importer.ReadOBJ(SharedDataPath("dental/arch_12k.obj"), &arch), 0);
    EXPECT_EQ(arch.GetNumTriangles(), 12000);
    // The point count is held between bounds, 6001 to 6082, while the triangle count is exact.
    EXPECT_GT(arch.GetNumPoints(), 6000);
    EXPECT_LE(arch.GetNumPoints(), 6082);

    CObjTriMesh cube;
    ASSERT_EQ(importer.ReadOBJ(SharedDataPath("general/cube_with_vertexcolors.obj"), &cube), 0);
    ASSERT_EQ(cube.GetNumPoints(), 8);
    EXPECT_EQ(cube.GetNumTriangles(), 12);
    EXPECT_TRUE(cube.m_bVertexColors);
    // "v 0.0 0.0 1.0 0.09412 0.00000 0.47451": trunc(c 255) per channel.
    const int expected = static_cast<int>(0.09412f * 255.0f) << 16 | static_cast<int>(0.47451f * 255.0f);
    // Red is 0.09412 * 255 = 24.0006, cut to 24 (0x18), and blue is 0.47451 * 255 = 121.00005, cut
    // to 121 (0x79). Green is 0 and left out, so the value is 0x180079. The shift binds tighter
    // than the |, so only red is moved.
    EXPECT_EQ(cube.m_Points[1].colour, expected);
}
