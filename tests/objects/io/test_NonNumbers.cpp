// Coordinates that are not numbers ("nan", "inf" in text, NaN or infinite floats in binary
// files) make every mesh and point reader refuse the file with a logged reason; the mesh or
// cloud stays empty.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "objects/CObjPointCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/objects/io/FormatTestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

// A binary STL of one facet with the given x of its second corner.
std::string BinaryStlFacet(float x)
{
    // The file comes to 80 + 4 + 48 + 2 = 134 bytes, which is the 84 + 50 n of a binary STL with n
    // = 1. The length has to fit the count, otherwise the reader could refuse the file for its
    // size and the coordinate would never be looked at.
    std::string bytes(80, '\0');
    const uint32_t count = 1;
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    // The facet's normal comes first, then its three corners: (0, 0, 0), (x, 0, 0) and (0, 1, 0).
    // With x = 1 this is a plain right triangle.
    const float values[12] = {0, 0, 1, 0, 0, 0, x, 0, 0, 0, 1, 0};
    bytes.append(reinterpret_cast<const char*>(values), sizeof values);
    bytes.append(2, '\0');
    return bytes;
}

// x is text, not a float, so that a spelling such as "nan" or "-inf" reaches the parser exactly as
// given.
std::string AsciiStl(const char* x)
{
    return std::string("solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex ") + x +
           " 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid s\n";
}

// Here the word stands for the y of the second vertex. The face line uses all three vertices, so
// the file is complete apart from that one number.
std::string AsciiPly(const char* y)
{
    return std::string("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                       "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
                       "0 0 0\n1 ") + y + " 0\n0 1 0\n3 0 1 2\n";
}

} // namespace

TEST(NonNumbers, EveryMeshReaderRefusesThem)
{
    struct Case {
        const char* name;
        std::string content;
        // The reader to call, as a pointer to member, so that one loop drives all formats.
        int (CQNLImportData::*read)(std::string, CObjTriMesh*);
    };
    const Case cases[] = {
        {"nan.stl", BinaryStlFacet(std::numeric_limits<float>::quiet_NaN()), &CQNLImportData::ReadSTL},
        {"inf.stl", BinaryStlFacet(std::numeric_limits<float>::infinity()), &CQNLImportData::ReadSTL},
        {"nan_ascii.stl", AsciiStl("nan"), &CQNLImportData::ReadSTL},
        {"inf_ascii.stl", AsciiStl("-inf"), &CQNLImportData::ReadSTLAscii},
        {"nan.ply", AsciiPly("nan"), &CQNLImportData::ReadPLY},
        {"inf.ply", AsciiPly("inf"), &CQNLImportData::ReadPLY},
        {"nan.obj", "v 0 0 0\nv 1 nan 0\nv 0 1 0\nf 1 2 3\n", &CQNLImportData::ReadOBJ},
        {"inf.obj", "v 0 0 0\nv 1 0 INF\nv 0 1 0\nf 1 2 3\n", &CQNLImportData::ReadOBJ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFormatTestFile(c.name, c.content);
        CMonitorLogCapture log;
        CObjTriMesh mesh;
        // The parentheses are needed because a call binds tighter than the .* operator.
        EXPECT_EQ((CQNLImportData().*c.read)(path, &mesh), -1);
        EXPECT_EQ(mesh.GetNumPoints(), 0);
        // A result of -1 alone would also fit a missing or malformed file; the logged reason ties
        // the refusal to the bad coordinate.
        EXPECT_TRUE(log.Has("not numbers")) << log.Text();
    }
    // The point readers too.
    for (const char* line : {"0 0 0\n1 nan 2\n", "0 0 0\n1 2 inf\n"}) {
        CMonitorLogCapture log;
        CObjPointCloud cloud(1, true);
        // The first line is a good point, so the size check below also shows that points read
        // before the bad line do not stay in the cloud.
        EXPECT_EQ(CQNLImportData().ReadASCIIPoints(WriteFormatTestFile("points.xyz", line), &cloud), -1) << line;
        EXPECT_EQ(cloud.GetNumPoints(), 0);
        EXPECT_TRUE(log.Has("not numbers")) << log.Text();
    }
    // The same files with numbers read.
    for (const auto& [name, content] : {std::pair<const char*, std::string>{"ok.stl", BinaryStlFacet(1.0f)},
                                        {"ok_ascii.stl", AsciiStl("1")}, {"ok.ply", AsciiPly("0")}}) {
        CObjTriMesh mesh;
        const std::string path = WriteFormatTestFile(name, content);
        // The name chooses the reader: "ok.ply" goes to ReadPLY, the other two to ReadSTL, which
        // takes binary and ASCII files alike.
        EXPECT_EQ(std::strstr(name, "ply") ? CQNLImportData().ReadPLY(path, &mesh) : CQNLImportData().ReadSTL(path, &mesh), 0)
            << name;
    }
}
