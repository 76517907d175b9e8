// PLY import: binary (both byte orders) and ASCII bodies, colours, face lists, skipped
// elements, and broken files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>
#include <fstream>
#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TriMeshFixtures.h"
#include "tests/objects/io/FormatTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

// Sets up the test document during the initialisation of globals; the bool exists only to give
// that call a place to stand.
const bool kDocumentInstalled = (MeshTestDocument(), true);

// Bytes of a binary PLY body, written in the chosen byte order.
class CBody {
public:
    // The order is fixed for the whole body and has to agree with the format line of the header
    // the body is joined to.
    explicit CBody(bool bigEndian) : m_bBig(bigEndian) {}
    // The type of the argument decides how many bytes are written, so callers cast:
    // Put(uint8_t(3)) adds one byte where Put(3) would add the size of an int. It returns the body
    // itself so that the values of a record can be chained in file order.
    template <class T> CBody& Put(T v)
    {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        // The bytes are copied as the machine holds them and turned round for big endian, which
        // presumes that the tests run on a little-endian machine. A single byte is unchanged by
        // the reversal.
        if (m_bBig)
            std::reverse(b, b + sizeof(T));
        m_Bytes.insert(m_Bytes.end(), b, b + sizeof(T));
        return *this;
    }
    // The string is built from a range, not from a C string, so zero bytes inside the body are
    // kept.
    std::string Bytes() const { return std::string(m_Bytes.begin(), m_Bytes.end()); }

private:
    bool m_bBig;
    std::vector<unsigned char> m_Bytes;
};

std::string Write(const std::string& name, const std::string& content)
{
    return WriteFormatTestFile(name, content);
}

// The square (0,0,0) (1,0,0) (1,1,0) (0,1,0) with coloured corners, as two triangles.
std::string ColouredSquare(bool bigEndian, const char* format, bool intCounts = false)
{
    // A vertex record is three floats and three bytes, 3 * 4 + 3 = 15 bytes, without padding.
    // BrokenFilesFailCleanly counts on this size and on the exact words "vertex 4" and "face 2"
    // when it damages the file.
    std::string header = std::string("ply\nformat ") + format +
                         " 1.0\ncomment made in a test\nelement vertex 4\nproperty float x\nproperty float y\n"
                         "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
                         "element face 2\n";
    // The width declared here has to match the width Put() writes for the count below. A mismatch
    // would shift all the bytes after the first count.
    header += intCounts ? "property list int int vertex_indices\n" : "property list uchar int vertex_indices\n";
    header += "end_header\n";
    CBody body(bigEndian);
    // Row i of xy and row i of rgb describe the same corner. The third coordinate is 0 throughout,
    // written as 0.0f to get a float's four bytes.
    const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const unsigned char rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
    for (int i = 0; i < 4; ++i)
        body.Put(xy[i][0]).Put(xy[i][1]).Put(0.0f).Put(rgb[i][0]).Put(rgb[i][1]).Put(rgb[i][2]);
    // With a one-byte count a face takes 1 + 3 * 4 = 13 bytes, with an int count 16. The usual
    // body is therefore 4 * 15 + 2 * 13 = 86 bytes long.
    for (const std::array<int, 3>& f : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        if (intCounts)
            body.Put(int32_t(3));
        else
            body.Put(uint8_t(3));
        body.Put(int32_t(f[0])).Put(int32_t(f[1])).Put(int32_t(f[2]));
    }
    // The body starts directly after the line break of end_header; a further byte between them
    // would displace every value.
    return header + body.Bytes();
}

// Shared by the tests that store this square in different ways. An ASSERT in here only leaves this
// helper, not the test that called it; it protects the indexing below from a mesh that is too
// small.
void ExpectColouredSquare(const CObjTriMesh& mesh)
{
    ASSERT_EQ(mesh.GetNumPoints(), 4);
    ASSERT_EQ(mesh.GetNumTriangles(), 2);
    EXPECT_EQ(mesh.m_Points[0].colour, 0xFF0000);
    EXPECT_EQ(mesh.m_Points[1].colour, 0x00FF00);
    EXPECT_EQ(mesh.m_Points[2].colour, 0x0000FF);
    // The corner colour 10, 20, 30 in hexadecimal is 0A, 14, 1E. Three different channels would
    // expose a swapped red and blue.
    EXPECT_EQ(mesh.m_Points[3].colour, 0x0A141E);
    EXPECT_EQ(mesh.m_Points[2].x, 1.0f);
    EXPECT_EQ(mesh.m_Points[2].y, 1.0f);
    EXPECT_EQ(std::vector<int>(mesh.m_Triangles[1].v, mesh.m_Triangles[1].v + 3), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(mesh.m_bVertexColors);
    // Normals are computed after reading.
    EXPECT_NEAR(mesh.m_Points[0].nz, 1.0f, 1e-6f);
    // The corners run counter-clockwise seen from +z: (1, 0, 0) x (1, 1, 0) = (0, 0, 1).
    EXPECT_NEAR(mesh.m_Triangles[0].nz, 1.0f, 1e-6f);
}

// Writes the content and reads it back in one go. With the default name the next call overwrites
// the file, which is fine because the mesh has been filled by then.
int Read(const std::string& content, CObjTriMesh& mesh, const std::string& name = "t.ply")
{
    CQNLImportData importer;
    return importer.ReadPLY(Write(name, content), &mesh);
}

} // namespace

TEST(Ply, BinaryBothByteOrdersAndListCounts)
{
    for (const auto& [big, format, intCounts] :
         {std::tuple{false, "binary_little_endian", false}, std::tuple{true, "binary_big_endian", false},
          std::tuple{false, "binary_little_endian", true}}) {
        // The mesh is made anew in each round, so a square left over from the round before cannot
        // satisfy the checks.
        CObjTriMesh mesh;
        ASSERT_EQ(Read(ColouredSquare(big, format, intCounts), mesh), 0) << format;
        ExpectColouredSquare(mesh);
    }
}

TEST(Ply, AsciiBodies)
{
    // Nine numbers: position, normal (replaced by the computed one) and colour.
    const std::string nine = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                             "property float z\nproperty float nx\nproperty float ny\nproperty float nz\n"
                             "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                             "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
                             "0 0 0 0 0 -1 255 0 0\n1 0 0 0 0 -1 0 255 0\n1 1 0 0 0 -1 0 0 255\n"
                             "0 1 0 0 0 -1 10 20 30\n3 0 1 2\n3 0 2 3\n";
    CObjTriMesh mesh;
    ASSERT_EQ(Read(nine, mesh), 0);
    // The file gives normals of (0, 0, -1) while this helper expects +1, so the check fails if the
    // stored normals are kept.
    ExpectColouredSquare(mesh);

    // Windows line ends, a quad split into a fan, an extra element and per-face colours that
    // the vertices take over (the first face using a vertex gives its colour).
    const std::string quad = "ply\r\nformat ascii 1.0\r\nelement vertex 5\r\nproperty double x\r\n"
                             "property double y\r\nproperty double z\r\nelement face 2\r\n"
                             "property list uchar uint vertex_index\r\nproperty uchar red\r\n"
                             "property uchar green\r\nproperty uchar blue\r\nproperty uchar alpha\r\n"
                             "element edge 1\r\nproperty int vertex1\r\nproperty int vertex2\r\nend_header\r\n"
                             "0 0 0\r\n1 0 0\r\n1 1 0\r\n0 1 0\r\n2 2 2\r\n4 0 1 2 3 200 100 50 255\r\n"
                             "3 2 1 4 1 2 3 255\r\n0 1\r\n";
    CObjTriMesh fan;
    ASSERT_EQ(Read(quad, fan), 0);
    // Two triangles from the quad 0 1 2 3 and one from the face 2 1 4. The edge element after the
    // faces adds none.
    ASSERT_EQ(fan.GetNumTriangles(), 3);
    EXPECT_EQ(std::vector<int>(fan.m_Triangles[1].v, fan.m_Triangles[1].v + 3), (std::vector<int>{0, 2, 3}));
    // 200, 100, 50 is C8, 64, 32. Vertex 1 belongs to both faces and keeps the colour of the
    // first; vertex 4 belongs to the second face only and so gets 1, 2, 3. The alpha value does
    // not enter the colour.
    EXPECT_EQ(fan.m_Points[1].colour, 0xC86432);
    EXPECT_EQ(fan.m_Points[4].colour, 0x010203);
    EXPECT_TRUE(fan.m_bVertexColors);
}

// Which vertex properties give the colour: the channel names, else the first three bytes.
TEST(Ply, ColourChannelsByNameOrPosition)
{
    struct Case {
        // Type and name pairs separated by '|', which the loop below turns into property lines.
        const char* properties; // after x, y, z
        const char* values;     // of every vertex, after its position
        // Also decides whether m_bVertexColors is expected to be set.
        int colour;             // -1: no colour, the mesh keeps its object colour
    };
    // Names win over position: in "9 200 100 50" the leading alpha is passed over. Without known
    // names the first three bytes count, so the 9 behind c2 is ignored, and the two bytes of flag
    // and quality are too few for a colour. Float channels are scaled by 255 and cut, so 0.5 gives
    // 127, which is 7F.
    const Case cases[] = {
        {"uchar red|uchar green|uchar blue", "200 100 50", 0xC86432},
        {"uchar diffuse_red|uchar diffuse_green|uchar diffuse_blue", "200 100 50", 0xC86432},
        {"uchar r|uchar g|uchar b", "200 100 50", 0xC86432},
        {"uchar alpha|uchar red|uchar green|uchar blue", "9 200 100 50", 0xC86432},
        {"uchar c0|uchar c1|uchar c2|uchar c3", "200 100 50 9", 0xC86432},
        {"float red|float green|float blue", "1 0.5 0", 0xFF7F00},
        {"uchar flag|uchar quality", "1 2", -1},
        // Numbers no channel can hold: NaN is 0, integers beyond any range are clamped first.
        {"float red|float green|float blue", "1 0.5 nan", 0xFF7F00},
        {"uchar red|uchar green|uchar blue", "1e300 -1 nan", 0x00FF00},
    };
    for (const Case& c : cases) {
        std::string header = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                             "property float z\n";
        std::string properties = c.properties;
        // Each '|' becomes a line break and a new "property ". The inserted text holds no '|', so
        // searching on from the same position always finds the next one and the loop ends. "uchar
        // r|uchar g" becomes "uchar r" and, on its own line, "property uchar g".
        for (size_t at = 0; (at = properties.find('|', at)) != std::string::npos;)
            properties.replace(at, 1, "\nproperty ");
        // The loop only writes "property " between the entries, so the first one gets it here.
        header += "property " + properties + "\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
        const std::string body = std::string("0 0 0 ") + c.values + "\n1 0 0 " + c.values + "\n0 1 0 " + c.values +
                                 "\n3 0 1 2\n";
        CObjTriMesh mesh;
        ASSERT_EQ(Read(header + body, mesh), 0) << c.properties;
        // The three vertices carry the same values, so looking at the last is enough, and it shows
        // that the reader kept in step through the earlier lines.
        EXPECT_EQ(mesh.m_Points[2].colour, c.colour < 0 ? 0xC0C0C0 : c.colour) << c.properties;
        EXPECT_EQ(mesh.m_bVertexColors, c.colour >= 0) << c.properties;
    }
}

TEST(Ply, SkipsWhatItDoesNotUse)
{
    // Four floats and a byte per vertex (x, y, z, w, flag), a per-face int32 after the list:
    // positions read, nothing taken for a colour, so the mesh keeps its object colour.
    std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                         "property float y\nproperty float z\nproperty float w\nproperty uchar flag\n"
                         "element face 1\nproperty list uchar int vertex_indices\n"
                         "property int32 viewframenumber\nend_header\n";
    CBody body(false);
    // The points are (0, 0, 1), (1, 1, 1) and (2, 4, 1). A record has 4 * 4 + 1 = 17 bytes, of
    // which the last five, w and flag, are of no use to the mesh but still have to be stepped
    // over.
    for (int i = 0; i < 3; ++i)
        body.Put(float(i)).Put(float(i * i)).Put(1.0f).Put(9.0f).Put(uint8_t(7));
    body.Put(uint8_t(3)).Put(int32_t(0)).Put(int32_t(1)).Put(int32_t(2)).Put(int32_t(42));
    CObjTriMesh mesh;
    ASSERT_EQ(Read(header + body.Bytes(), mesh), 0);
    ASSERT_EQ(mesh.GetNumPoints(), 3);
    // y = 2 * 2 of the last point comes out right only if the full 17 bytes were passed for both
    // points before it. One record read at 12 or 16 bytes would shift this value.
    EXPECT_EQ(mesh.m_Points[2].y, 4.0f);
    EXPECT_EQ(mesh.m_Points[2].colour, 0xC0C0C0);
    EXPECT_FALSE(mesh.m_bVertexColors);
}

TEST(Ply, ElementWithoutPropertiesTakesNoBytes)
{
    // However many records it declares, an element without properties is passed at once.
    std::string square = ColouredSquare(false, "binary_little_endian");
    // The new element is put in front of the vertices, so the reader has to get past it before it
    // reaches the data. It owns no bytes in the body, which stays as it was; a loop over its 9 *
    // 10^18 records would practically never end.
    square.insert(square.find("element vertex"), "element pad 9000000000000000000\n");
    CObjTriMesh mesh;
    ASSERT_EQ(Read(square, mesh), 0);
    ExpectColouredSquare(mesh);
}

TEST(Ply, BrokenFilesFailCleanly)
{
    // The damaged binary cases below start from this valid file and change one thing, so that a
    // failure has one cause.
    const std::string good = ColouredSquare(false, "binary_little_endian");
    // 11 is the length of "end_header" with its line break, so body is the offset of the first
    // vertex byte.
    const size_t body = good.find("end_header\n") + 11;
    std::string badIndex = good;
    const int32_t nine = 9;
    // The last four bytes of the file are the third index of the second face: 0 2 3 becomes 0 2 9,
    // with only vertices 0 to 3 there.
    std::memcpy(&badIndex[good.size() - 4], &nine, 4);
    std::string negative = good;
    const int32_t minus = -1;
    // Eight bytes before the end stands the second index of the same face: 0 2 3 becomes 0 -1 3.
    std::memcpy(&negative[good.size() - 8], &minus, 4);
    std::string hugeCount = good;
    // Two billion vertices of 15 bytes would need 30 GB, while the file holds 60 bytes of them.
    // The count has to be compared with the file before memory is set aside for it.
    hugeCount.replace(hugeCount.find("vertex 4"), 8, "vertex 2000000000");
    std::string hugeFaces = good;
    // This count still fits into a signed 64-bit integer, but multiplied by the 13 bytes of a face
    // it overflows. A size check that multiplies first could therefore be passed by accident.
    hugeFaces.replace(hugeFaces.find("face 2"), 6, "face 9000000000000000000");
    std::string hugeList = good;
    // The four vertices take 4 * 15 = 60 bytes, so this is the count byte of the first face. 200
    // indices need 800 bytes and only 25 follow.
    hugeList[body + 4 * 15] = char(200); // first face: 200 indices

    // The cut at body + 30 falls exactly between the second and third vertex, so no record is
    // split there. The cut 3 bytes before the end leaves one byte of the last index.
    const std::pair<const char*, std::string> cases[] = {
        {"not a ply", "solid cube\n"},
        {"empty", ""},
        {"no end_header", "ply\nformat ascii 1.0\nelement vertex 1\n"},
        {"cut in the vertices", good.substr(0, body + 30)},
        {"cut in the faces", good.substr(0, good.size() - 3)},
        {"index beyond the vertices", badIndex},
        {"negative index", negative},
        {"count beyond the file", hugeCount},
        {"list count beyond the file", hugeList},
        {"face count beyond the file", hugeFaces},
        {"no faces", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                     "property float z\nend_header\n0 0 0\n"},
        {"no positions", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float a\nelement face 1\n"
                         "property list uchar int vertex_indices\nend_header\n0\n3 0 0 0\n"},
        {"unknown type", "ply\nformat ascii 1.0\nelement vertex 1\nproperty quad x\nend_header\n"},
        {"unknown format", "ply\nformat binary_middle_endian 1.0\nend_header\n"},
        {"bad count", "ply\nformat ascii 1.0\nelement vertex many\nend_header\n"},
        {"short ascii line", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                             "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                             "end_header\n0 0 0\n1 0\n1 1 0\n3 0 1 2\n"},
        {"ascii file ends early", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                  "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                                  "end_header\n0 0 0\n1 0 0\n1 1 0\n"},
        {"ascii index not whole", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                  "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                                  "end_header\n0 0 0\n1 0 0\n1 1 0\n3 0 1.5 2\n"},
        {"ascii index beyond", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                               "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                               "end_header\n0 0 0\n1 0 0\n1 1 0\n3 0 1 3\n"},
        {"binary noise", std::string("ply\n") + std::string(200000, '\x01')},
    };
    for (const auto& [what, content] : cases) {
        CObjTriMesh mesh;
        EXPECT_EQ(Read(content, mesh), -1) << what;
        // A file can fail after its vertices have been read, as with the bad indices. Nothing of
        // them may remain in the mesh.
        EXPECT_EQ(mesh.GetNumPoints(), 0) << what;
        EXPECT_EQ(mesh.GetNumTriangles(), 0) << what;
    }
    CObjTriMesh mesh;
    CQNLImportData importer;
    // No test writes this name, so the file cannot be opened and the answer is -1 as for a broken
    // one.
    EXPECT_EQ(importer.ReadPLY((FormatTestDir() / "missing.ply").string(), &mesh), -1);
}

TEST(Ply, ImportWrapperAddsToTheDocument)
{
    const std::string path = Write("square.ply", ColouredSquare(false, "binary_little_endian"));
    CQNLImportData importer;
    ASSERT_NE(importer.m_pDoc, nullptr);
    // Other tests may have left objects in the shared document, so the test compares with the
    // count before and not with a fixed number.
    const int before = importer.m_pDoc->m_Objects.GetCount();
    // The pointer is not deleted here: the mesh has been added to the document.
    CObjTriMesh* mesh = importer.ImportPLYFile(path, "Scan");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetName(), "Scan");
    EXPECT_EQ(mesh->GetGroupName(), "Imported");
    EXPECT_EQ(importer.m_pDoc->m_Objects.GetCount(), before + 1);

    // Built with 1, the importer leaves the document alone and the caller owns the mesh; the
    // unique_ptr frees it at the end of the test.
    CQNLImportData keep(1);
    std::unique_ptr<CObjTriMesh> own(keep.ImportPLYFile(path, "Kept"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(keep.m_pDoc->m_Objects.GetCount(), before + 1);
    // A failed import gives null instead of an empty mesh, and the count in the next line shows
    // that the document did not get one either.
    EXPECT_EQ(keep.ImportPLYFile(Write("bad.ply", "ply\n"), "Bad"), nullptr);
    EXPECT_EQ(keep.m_pDoc->m_Objects.GetCount(), before + 1);
}

// Every PLY scan of the shared data loads with its colours (face colours where the file has
// them on its faces).
TEST(Ply, SharedScans)
{
    QNL_REQUIRE_SHARED_DATA();
    struct Case {
        const char* file;
        int points, triangles;
        // Whether the mesh has to end up with colours of its own. The segmentation check below
        // runs only where this is true.
        bool colours;
    };
    const Case cases[] = {
        {"dental/upper_ios_100k.ply", 50643, 99999, false}, {"dental/upper_gap_16k.ply", 8201, 16000, true},
        {"dental/lower_full_16k.ply", 8311, 16000, true},   {"dental/upper_16k_b.ply", 8502, 16000, true},
        {"general/bunny_lowres.ply", 8171, 16301, false},
    };
    for (const Case& c : cases) {
        CObjTriMesh mesh;
        CQNLImportData importer;
        ASSERT_EQ(importer.ReadPLY(SharedDataPath(c.file), &mesh), 0) << c.file;
        EXPECT_EQ(mesh.GetNumPoints(), c.points) << c.file;
        EXPECT_EQ(mesh.GetNumTriangles(), c.triangles) << c.file;
        EXPECT_EQ(mesh.m_bVertexColors, c.colours) << c.file;
        if (c.colours) {
            // Segmentation labels: more than one colour, and some other than the default.
            std::set<int> colours;
            for (const CQNLPt& p : mesh.m_Points)
                colours.insert(p.colour);
            // At least three values: should the default grey be one of them, two others remain.
            EXPECT_GT(colours.size(), 2u) << c.file;
        }
        float b[6];
        mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        // b[0] and b[1] are the lower and upper x. An extent near zero would mean coordinates that
        // were misread or left unset although the counts are right.
        EXPECT_GT(b[1] - b[0], 0.05f) << c.file;
    }
}
