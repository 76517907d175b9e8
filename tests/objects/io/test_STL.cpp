/*
 * Tests STL reading and writing by comparing the importer with a second, simple reading of the
 * same bytes. SoupOf turns a file into plain corner coordinates, ReferenceWeld joins equal corners
 * into points and triangles, and ExpectMeshIs compares the result with the mesh the importer
 * built. BinaryStl and AsciiStl produce the input, WriteFile and WriteText put it into temporary
 * folders. The import wrapper tests share one document with the other tests, so they compare
 * object counts before and after a step and not with fixed numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/document/CQNLDoc.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLOutputSink.h"
#include "tests/objects/io/FormatTestFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Calls MeshTestDocument() while globals are initialised, ahead of the tests that import into that
// document.
const bool kDocumentInstalled = (MeshTestDocument(), true);

using Bytes = std::vector<unsigned char>;
using Facet = std::array<float, 9>;

// The folder name is made of test and file name, so equal file names in different tests do not
// collide.
std::string WriteFile(const std::string& test, const std::string& name, const Bytes& bytes)
{
    const std::filesystem::path path = ProcessTempDir(test + "_" + name) / name;
    // The stream is a temporary that is destroyed at the end of this statement. The file is
    // therefore flushed and closed before its path is returned and a reader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path.string();
}

// Goes through the binary writer, so line ends arrive in the file as they stand in the string: CR
// LF stays CR LF on every platform.
std::string WriteText(const std::string& test, const std::string& name, const std::string& text)
{
    return WriteFile(test, name, Bytes(text.begin(), text.end()));
}

// Lays out 80 header bytes, a 32-bit count and 50 bytes per facet: normal (12), corners (36) and
// two attribute bytes. The buffer starts as zeros, so header, attributes and, without withNormals,
// the normals need no writing.
Bytes BinaryStl(const std::vector<Facet>& facets, bool withNormals = false)
{
    Bytes bytes(84 + 50 * facets.size(), 0);
    const uint32_t n = static_cast<uint32_t>(facets.size());
    std::memcpy(&bytes[80], &n, 4);
    for (size_t k = 0; k < facets.size(); ++k) {
        if (withNormals) {
            const float normal[3] = {0.0f, 0.0f, 1.0f};
            // The same normal (0, 0, 1) goes into all records, whatever way the facet faces.
            std::memcpy(&bytes[84 + 50 * k], normal, 12);
        }
        // The 12 bytes skipped are the normal. The nine floats of a Facet lie in the order of the
        // file, so one copy of 36 bytes does it.
        std::memcpy(&bytes[84 + 50 * k + 12], facets[k].data(), 36);
    }
    return bytes;
}

// Two facets sharing the corners (1, 0, 0) and (0, 1, 0).
const std::vector<Facet> kTwoFacets = {Facet{0, 0, 0, 1, 0, 0, 0, 1, 0}, Facet{1, 0, 0, 1, 1, 0, 0, 1, 0}};

// The straightforward welding the file format asks for: an ordered map of exact coordinates
// (+0 and -0 equal), points in order of first appearance.
struct CReference {
    std::vector<std::array<float, 3>> points;
    // Three indices into points per triangle, in the corner order of the file.
    std::vector<std::array<int, 3>> triangles;
};
// Takes nine floats per triangle and gives a corner the number of the first corner with the same
// coordinates. NaN must not come in, as it has no place in the order of the map.
CReference ReferenceWeld(const std::vector<float>& coords)
{
    CReference ref;
    std::map<std::array<float, 3>, int> map;
    // v is the index of a corner's x, so it moves in steps of three. The test on v + 2 also ends
    // the loop at once for an empty list.
    for (size_t v = 0; v + 2 < coords.size(); v += 3) {
        // Adding +0 turns -0 into +0 and leaves other values as they are.
        const std::array<float, 3> p = {coords[v] + 0.0f, coords[v + 1] + 0.0f, coords[v + 2] + 0.0f};
        // emplace offers the next free number but keeps an existing entry, so it->second is the
        // old number for a known corner and the new one otherwise. The points have to be appended
        // exactly when added is true, or numbers and positions drift apart.
        auto [it, added] = map.emplace(p, static_cast<int>(ref.points.size()));
        if (added)
            ref.points.push_back(p);
        // Nine floats make a triangle, so a multiple of 9 is a first corner and opens a new entry,
        // which the next line relies on.
        if (v % 9 == 0)
            ref.triangles.push_back({});
        // v / 3 is the running corner number and % 3 its place in the triangle: v = 12 is corner
        // 4, the second one of triangle 1.
        ref.triangles.back()[(v / 3) % 3] = it->second;
    }
    return ref;
}

// Triangle-soup coordinates of an STL file, read independently of the reader under test.
std::vector<float> SoupOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> coords;
    uint32_t n = 0;
    // A shorter file has no count field to copy from; n then stays 0.
    if (bytes.size() >= 84)
        std::memcpy(&n, &bytes[80], 4);
    // Only a file whose length fits its count exactly is taken as binary, everything else as text.
    // A header starting with "solid" therefore does not matter. The 64-bit factor keeps 50 n from
    // wrapping, which in 32 bits would happen above 85,899,345 facets.
    if (bytes.size() == 84 + 50ull * n) {
        coords.resize(9ull * n);
        for (uint32_t k = 0; k < n; ++k)
            std::memcpy(&coords[9ull * k], &bytes[84 + 50ull * k + 12], 36);
        return coords;
    }
    // The vertex lines are collected in file order and the other lines ignored, facets and loops
    // included. Three vertices in a row make a triangle, whatever stands between them.
    std::istringstream text(bytes);
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string word, x, y, z;
        // Splitting at white space also drops the CR of Windows line ends and leading blanks or
        // tabs.
        words >> word >> x >> y >> z;
        for (char& c : word)
            c = static_cast<char>(std::tolower(c));
        if (word == "vertex")
            coords.insert(coords.end(), {std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr),
                                         std::strtof(z.c_str(), nullptr)});
    }
    return coords;
}

// The comparison is exact and by position, so the importer has to number points by first
// appearance just as the reference does. The counts are asserted first, because the loops index
// the mesh with the reference's sizes.
void ExpectMeshIs(const CObjTriMesh& mesh, const CReference& ref)
{
    ASSERT_EQ(mesh.GetNumPoints(), static_cast<int>(ref.points.size()));
    ASSERT_EQ(mesh.GetNumTriangles(), static_cast<int>(ref.triangles.size()));
    for (size_t i = 0; i < ref.points.size(); ++i) {
        EXPECT_EQ(mesh.m_Points[i].x, ref.points[i][0]);
        EXPECT_EQ(mesh.m_Points[i].y, ref.points[i][1]);
        EXPECT_EQ(mesh.m_Points[i].z, ref.points[i][2]);
    }
    for (size_t t = 0; t < ref.triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(mesh.m_Triangles[t].v[k], ref.triangles[t][k]) << t;
}

// Counts the edges that belong to a single triangle, which is the border of the mesh. The square
// of kTwoFacets has five edges; the diagonal is used twice and the other four are open.
int OpenEdges(const CObjTriMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            // Neighbouring triangles run through a common edge in opposite directions. Sorting the
            // two numbers makes 1-2 and 2-1 the same key.
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    int open = 0;
    for (const auto& [edge, count] : uses)
        open += count == 1;
    return open;
}

// The small ASCII writer of the tests: one facet per triangle with "%.9g" coordinates (exact
// for floats).
std::string AsciiStl(const CObjTriMesh& mesh)
{
    std::string text = "solid test\n";
    // Room to spare: a "%.9g" float takes at most 15 characters, such as -1.23456789e-38, so a
    // line stays within 62 with its closing zero.
    char line[160];
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        // The normal is written as 0 0 0. The round trip through this text still works because the
        // reader computes the normals from the corners.
        text += "  facet normal 0 0 0\n    outer loop\n";
        for (int v : t.v) {
            const CQNLPt& p = mesh.m_Points[v];
            std::snprintf(line, sizeof line, "      vertex %.9g %.9g %.9g\n", p.x, p.y, p.z);
            text += line;
        }
        text += "    endloop\n  endfacet\n";
    }
    return text + "endsolid test\n";
}

} // namespace

TEST(STL, BinaryFileWeldsExactlyEqualCorners)
{
    std::vector<Facet> facets = kTwoFacets;
    facets.push_back(Facet{-0.0f, 0, 0, 0, 0, 1, 0, 1, 0}); // -0 is the point (0, 0, 0)
    // 0x3F800000 is 1.0f, so the next bit pattern is the next larger float. Copying the bits
    // avoids a decimal literal that might round back to 1.
    const uint32_t nudgedBits = 0x3F800001u; // 1 + one unit in the last place
    float nudged;
    std::memcpy(&nudged, &nudgedBits, 4);
    // Welding with a tolerance would merge this corner with (1, 0, 0) and give five points instead
    // of six.
    facets.push_back(Facet{nudged, 0, 0, 0, 0, 1, 1, 1, 0});
    const std::string path = WriteFile("STLWeld", "weld.stl", BinaryStl(facets));
    CObjTriMesh mesh;
    CQNLImportData importer;
    ASSERT_EQ(importer.ReadSTL(path, &mesh), 0);
    // Points: (0,0,0) (1,0,0) (0,1,0) (1,1,0) (0,0,1) (1+ulp,0,0).
    ASSERT_EQ(mesh.GetNumPoints(), 6);
    ASSERT_EQ(mesh.GetNumTriangles(), 4);
    // Numbers follow first appearance. The third facet starts with -0, which is point 0, brings in
    // (0, 0, 1) as 4 and ends at the known point 2. The fourth starts with the nudged corner as 5
    // and then uses 4 and 3.
    const int expected[4][3] = {{0, 1, 2}, {1, 3, 2}, {0, 4, 2}, {5, 4, 3}};
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(mesh.m_Triangles[t].v[k], expected[t][k]);
    EXPECT_EQ(mesh.m_Points[5].x, nudged);
    // Normals, edges and box are ready.
    EXPECT_NEAR(mesh.m_Triangles[0].nz, 1.0f, 1e-6f);
    EXPECT_NE(mesh.GetEdges(), nullptr);
    float box[6];
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // box[5] is the upper z, reached only by the point (0, 0, 1).
    EXPECT_EQ(box[5], 1.0f);
    EXPECT_EQ(mesh.m_Points[0].colour, 0xC0C0C0);
    EXPECT_EQ(mesh.m_Points[0].state, 0);

    // Normals stored in the file change nothing.
    CObjTriMesh withNormals;
    ASSERT_EQ(importer.ReadSTL(WriteFile("STLWeld", "normals.stl", BinaryStl(facets, true)), &withNormals), 0);
    // Triangle 2 lies in the plane x = 0, so its computed normal is along x, while the file says
    // (0, 0, 1). Had the stored normal been taken over, both nx and nz would differ.
    EXPECT_EQ(withNormals.m_Triangles[2].nx, mesh.m_Triangles[2].nx);
    EXPECT_EQ(withNormals.m_Triangles[2].nz, mesh.m_Triangles[2].nz);
    EXPECT_EQ(withNormals.GetNumPoints(), 6);
}

// Files that are no STL, or a damaged one, are failures; the mesh stays empty.
TEST(STL, BrokenFilesAreFailures)
{
    // Two facets make 84 + 2 * 50 = 184 bytes. The variants below have 185 and 183, so neither
    // fits the count of 2 any longer.
    const Bytes good = BinaryStl(kTwoFacets);
    Bytes longer = good;
    longer.push_back(0);
    const Bytes shorter(good.begin(), good.end() - 1);
    Bytes hugeCount = good;
    // The largest count a file can state. Multiplied by 50 it no longer fits 32 bits, so the
    // length has to be worked out in a wider type.
    const uint32_t huge = 0xFFFFFFFFu;
    std::memcpy(&hugeCount[80], &huge, 4);
    Bytes noise(5000);
    // A formula and not a random generator, so the bytes are the same in each run and a failure
    // can be repeated.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>((i * 7919) % 251);
    // Two vertex lines do not fill a triangle.
    const std::string twoVertices = "solid x\n vertex 0 0 0\n vertex 1 0 0\nendsolid\n";
    // The second of three vertex lines has a word where y belongs. The line may not be dropped or
    // read as 0.
    const std::string badNumber = "solid x\n vertex 0 0 0\n vertex 1 zero 0\n vertex 0 1 0\nendsolid\n";
    // The first line has the keyword and no numbers, which leaves two usable vertices.
    const std::string bareKeyword = "vertex\nvertex 1 0 0\nvertex 0 1 0\n";
    // The line starts as a correct vertex and then goes on with 100,000 blanks. An over-long
    // vertex line is a failure, whereas AsciiVertexLines shows that over-long lines of other kinds
    // are skipped.
    std::string longVertex = "vertex 0 0 0" + std::string(100000, ' ') + "\nvertex 1 0 0\nvertex 0 1 0\n";
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"longer.stl", longer},        // one byte more: text, and no vertex lines
        {"shorter.stl", shorter},      // truncated binary
        {"hugecount.stl", hugeCount},  // a count the length does not carry
        {"empty.stl", {}},
        {"tiny.stl", Bytes(10, 'v')},
        {"noise.stl", noise},
        {"text.stl", Bytes(twoVertices.begin(), twoVertices.end())},
        {"badnumber.stl", Bytes(badNumber.begin(), badNumber.end())},
        {"keyword.stl", Bytes(bareKeyword.begin(), bareKeyword.end())},
        {"longvertex.stl", Bytes(longVertex.begin(), longVertex.end())},
    };
    // One importer serves all cases, so a failed file must not disturb the reading of the next.
    CQNLImportData importer;
    for (const auto& c : cases) {
        CObjTriMesh mesh;
        EXPECT_EQ(importer.ReadSTL(WriteFile("STLBroken", c.name, c.bytes), &mesh), -1) << c.name;
        EXPECT_EQ(mesh.GetNumPoints(), 0) << c.name;
        EXPECT_EQ(mesh.GetNumTriangles(), 0) << c.name;
    }
    CObjTriMesh mesh;
    EXPECT_EQ(importer.ReadSTL("/nonexistent/folder/x.stl", &mesh), -1);
    EXPECT_EQ(importer.ReadSTLAscii("/nonexistent/folder/x.stl", &mesh), -1);
    // The path of a folder, not a file: it exists, yet there is no STL to be had from it.
    EXPECT_EQ(importer.ReadSTL(ProcessTempDir("STLBrokenDir").string(), &mesh), -1);
}

TEST(STL, AsciiVertexLines)
{
    // Upper case, blanks and tabs before the keyword, CR LF line ends and a number written
    // with a '+' all read; a tab right after the keyword makes a line no vertex line.
    const std::string text = "solid s\r\n"
                             "facet normal 0 0 1\r\n"
                             "  VERTEX 0 0 0\r\n"
                             "\t \tVertex +1.0 0 0\r\n"
                             "vertex\t9 9 9\r\n"
                             "      vertex 0 1e0 0   \r\n"
                             "vertex  1  1  0\n"
                             "vertex 1e-50 0 0\n"
                             "vertex 0 1 0\n"
                             "endsolid s";
    CQNLImportData importer;
    CObjTriMesh mesh;
    ASSERT_EQ(importer.ReadSTLAscii(WriteText("STLAscii", "a.stl", text), &mesh), 0);
    // Seven lines carry the keyword, but the one with the tab behind it does not count. That
    // leaves six corners, which is two triangles; with seven the last one would be left over.
    ASSERT_EQ(mesh.GetNumTriangles(), 2);
    ASSERT_EQ(mesh.GetNumPoints(), 4); // 1e-50 is 0 in float: the first point again
    // The second triangle is (1, 1, 0), (1e-50, 0, 0), (0, 1, 0). The first is new and gets number
    // 3, the other two are the known points 0 and 2.
    EXPECT_EQ(mesh.m_Triangles[1].v[0], 3);
    EXPECT_EQ(mesh.m_Triangles[1].v[1], 0);
    EXPECT_EQ(mesh.m_Triangles[1].v[2], 2);
    EXPECT_EQ(mesh.m_Points[1].x, 1.0f);
    EXPECT_EQ(mesh.m_Points[3].y, 1.0f);

    // Over-long lines that are not vertex lines are skipped.
    const std::string padded = "solid " + std::string(200000, 'x') + "\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";
    CObjTriMesh one;
    // Goes through ReadSTL to show that the padded file is recognised as text: its bytes 80 to 83
    // are x characters, and the count they would form does not fit the length.
    ASSERT_EQ(importer.ReadSTL(WriteText("STLAscii", "long.stl", padded), &one), 0);
    EXPECT_EQ(one.GetNumTriangles(), 1);
}

TEST(STL, AsciiBlankLineAcrossTheBlockEnd)
{
    // A line of nothing but blanks that runs past the end of the first 16 MB block: its blanks
    // are scanned up to the block's end only (the sanitizer build catches a scan beyond it) and
    // the facets on either side of it are read.
    const std::string head = "solid s\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";
    const std::string tail = "\nvertex 1 1 0\nvertex 2 1 0\nvertex 1 2 0\nendsolid s\n";
    // Head and blanks together are exactly 17 * 2^20 bytes, so the blank line begins near the
    // start of the file and ends 1 MB behind the 16 MB mark. The size_t makes the subtraction and
    // the string length unsigned 64-bit values on the usual platforms.
    const std::string text = head + std::string((size_t(17) << 20) - head.size(), ' ') + tail;
    CQNLImportData importer;
    CObjTriMesh mesh;
    ASSERT_EQ(importer.ReadSTLAscii(WriteText("STLAsciiBlank", "blank.stl", text), &mesh), 0);
    ASSERT_EQ(mesh.GetNumTriangles(), 2);
    // The last corner of the second facet is (1, 2, 0). Going through the triangle's index avoids
    // relying on the number the point was given.
    EXPECT_EQ(mesh.m_Points[mesh.m_Triangles[1].v[2]].y, 2.0f);
}

TEST(STL, EmptyBinaryFileIsAnEmptyMeshButNoImport)
{
    // 84 bytes with a count of 0: the length fits the count, so the file is a valid binary STL.
    const std::string path = WriteFile("STLEmpty", "empty.stl", BinaryStl({}));
    CQNLImportData importer;
    CObjTriMesh mesh;
    // Reading tells an empty mesh (0) from a failure (-1), but the import wrapper treats both
    // alike and returns null without touching the document.
    EXPECT_EQ(importer.ReadSTL(path, &mesh), 0);
    EXPECT_EQ(mesh.GetNumTriangles(), 0);
    const int before = MeshTestDocument().m_Objects.GetCount();
    EXPECT_EQ(importer.ImportSTLFile(path, "empty"), nullptr);
    EXPECT_EQ(MeshTestDocument().m_Objects.GetCount(), before);
}

TEST(STL, ImportWrappersAddAnImportedMeshAndLogTheTime)
{
    // Has to exist before the import, since the timing line is looked for in what it collects.
    const CMonitorLogCapture capture;
    // Bound before the imports and searched after them, so the reference has to show what was
    // logged in between.
    const std::string& log = capture.Text();

    CQNLDoc& doc = MeshTestDocument();
    const int before = doc.m_Objects.GetCount();
    CQNLImportData importer;
    CObjTriMesh* mesh = importer.ImportSTLFile(WriteFile("STLWrap", "jaw.stl", BinaryStl(kTwoFacets)), "jaw");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(doc.m_Objects.GetCount(), before + 1);
    // Looking the mesh up by its id shows that the object in the document is the returned one and
    // not a copy.
    EXPECT_EQ(doc.m_Objects.FindById(mesh->GetId()), mesh);
    EXPECT_EQ(mesh->GetName(), "jaw");
    EXPECT_EQ(mesh->GetGroupName(), "Imported");
    EXPECT_EQ(mesh->GetNumTriangles(), 2);
    EXPECT_NE(log.find("Mesh import: "), std::string::npos) << log;
    EXPECT_NE(log.find(" sec.\n"), std::string::npos) << log;

    CObjTriMesh* text = importer.ImportSTLAsciiFile(
        WriteText("STLWrap", "t.stl", "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"), "t");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetGroupName(), "Imported");
    EXPECT_EQ(doc.m_Objects.GetCount(), before + 2);

    EXPECT_EQ(importer.ImportSTLFile("/nonexistent.stl", "x"), nullptr);
    // A single vertex is no triangle, so the import fails and the object count stays at before +
    // 2.
    EXPECT_EQ(importer.ImportSTLAsciiFile(WriteText("STLWrap", "bad.stl", "vertex 0 0 0\n"), "x"), nullptr);
    EXPECT_EQ(doc.m_Objects.GetCount(), before + 2);

    // With the do-not-add flag the mesh is the caller's.
    CQNLImportData detached(1);
    CObjTriMesh* own = detached.ImportSTLFile(WriteFile("STLWrap", "own.stl", BinaryStl(kTwoFacets)), "own");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(doc.m_Objects.GetCount(), before + 2);
    // The document does not know this mesh, so nobody else frees it.
    delete own;
}

TEST(STL, BinaryWriterLayoutAndRoundTrip)
{
    CObjTriMesh mesh;
    MakeIcosphere(mesh, 1, 2.0f, {1, 2, 3});
    const std::filesystem::path dir = ProcessTempDir("STLWrite");
    const std::string path = (dir / "out.stl").string();
    CQNLExportData exporter;
    // The file is read back byte by byte first and only then with the importer. A mistake that
    // writer and reader have in common would not show in the round trip alone.
    ASSERT_EQ(exporter.WriteBinarySTL(path, &mesh), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t n = mesh.m_Triangles.size();
    ASSERT_EQ(bytes.size(), 84 + 50 * n);
    // The text has 15 characters and is filled up to 80 with blanks, not with zeros.
    EXPECT_EQ(bytes.substr(0, 80), "Binary STL mesh" + std::string(65, ' '));
    uint32_t count;
    std::memcpy(&count, &bytes[80], 4);
    EXPECT_EQ(count, n);
    for (size_t k = 0; k < n; ++k) {
        float record[12];
        // 48 bytes are the twelve floats of normal and corners; the two attribute bytes follow at
        // offsets 48 and 49 and are checked separately.
        std::memcpy(record, &bytes[84 + 50 * k], 48);
        const CQNLMeshTri& t = mesh.m_Triangles[k];
        EXPECT_EQ(record[0], t.nx);
        EXPECT_EQ(record[2], t.nz);
        // Three floats of normal and two corners of three come before it, so index 9 is the x of
        // the third corner.
        EXPECT_EQ(record[9], mesh.m_Points[t.v[2]].x);
        EXPECT_EQ(bytes[84 + 50 * k + 48], 0);
        EXPECT_EQ(bytes[84 + 50 * k + 49], 0);
    }
    CObjTriMesh back;
    CQNLImportData importer;
    ASSERT_EQ(importer.ReadSTL(path, &back), 0);
    ASSERT_EQ(back.GetNumPoints(), mesh.GetNumPoints());
    for (size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            // Points are compared through the triangles, because the reader numbers them by first
            // appearance in the file, which need not be their order in the original mesh.
            const CQNLPt& a = mesh.m_Points[mesh.m_Triangles[t].v[k]];
            const CQNLPt& b = back.m_Points[back.m_Triangles[t].v[k]];
            // Exact equality is right here, since the floats are stored bit by bit and not
            // printed.
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
        }

    // No file can be created, or the mesh is inconsistent: -1 and no file.
    EXPECT_EQ(exporter.WriteBinarySTL((dir / "missing" / "x.stl").string(), &mesh), -1);
    // The index is one past the last point. This comes after the missing folder was tried with an
    // intact mesh, so the two failures have separate causes. From here on the mesh is broken and
    // may only be handed to the writer.
    mesh.m_Triangles[3].v[1] = mesh.GetNumPoints();
    const std::string bad = (dir / "bad.stl").string();
    EXPECT_EQ(exporter.WriteBinarySTL(bad, &mesh), -1);
    // The indices have to be checked before the file is created, or a failed attempt has to remove
    // it.
    EXPECT_FALSE(std::filesystem::exists(bad));
}

// Every scan of the shared folder: the counts of its source, the welding of the format's
// reference (an ordered map of exact coordinates), the border it has, no degenerate welding;
// and binary and ASCII round trips give the same mesh.
TEST(STL, RealScans)
{
    QNL_REQUIRE_SHARED_DATA();
    const struct {
        const char* file;
        int points;
        int triangles;
        // The number of edges used by one triangle. Welding too little raises it, since neighbours
        // then no longer share their points.
        int openEdges;
    } scans[] = {
        {"dental/upper_ios_100k.stl", 50643, 99999, 1327},
        {"dental/lower_full_16k.stl", 8311, 16000, 620},
        {"dental/upper_gap_16k_ascii.stl", 8201, 16000, 400},
        {"general/Spider_binary.stl", 722, 1368, 72},
        {"general/Spider_ascii.stl", 722, 1368, 72},
        {"general/sphereWithHole.stl", 146, 285, 9},
    };
    const std::filesystem::path dir = ProcessTempDir("STLReal");
    for (const auto& scan : scans) {
        SCOPED_TRACE(scan.file);
        const std::string path = SharedDataPath(scan.file);
        CQNLImportData importer;
        CObjTriMesh mesh;
        ASSERT_EQ(importer.ReadSTL(path, &mesh), 0);
        EXPECT_EQ(mesh.GetNumPoints(), scan.points);
        EXPECT_EQ(mesh.GetNumTriangles(), scan.triangles);
        EXPECT_EQ(OpenEdges(mesh), scan.openEdges);
        const std::vector<float> soup = SoupOf(path);
        ExpectMeshIs(mesh, ReferenceWeld(soup));
        // A triangle repeats a point only where the file repeats the coordinates.
        for (int t = 0; t < mesh.GetNumTriangles(); ++t)
            for (int k = 0; k < 3; ++k) {
                // The soup holds nine floats per triangle and three per corner, so corner 1 of
                // triangle 2 starts at 9 * 2 + 3 = 21. b is the next corner, with the third
                // followed by the first.
                const float* a = &soup[9 * t + 3 * k];
                const float* b = &soup[9 * t + 3 * ((k + 1) % 3)];
                const bool same = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
                // Compared in both directions: equal coordinates have to give one point, and
                // different ones must not be merged into a collapsed edge.
                EXPECT_EQ(mesh.m_Triangles[t].v[k] == mesh.m_Triangles[t].v[(k + 1) % 3], same);
            }

        CQNLExportData exporter;
        // The name is the same for all scans, so each one overwrites the file of the scan before
        // it.
        const std::string binary = (dir / "round.stl").string();
        ASSERT_EQ(exporter.WriteBinarySTL(binary, &mesh), 0);
        CObjTriMesh fromBinary;
        ASSERT_EQ(importer.ReadSTL(binary, &fromBinary), 0);
        // The reference is still that of the original file. The writer keeps the order of
        // triangles and corners, so the points appear in the same order and get the same numbers
        // again.
        ExpectMeshIs(fromBinary, ReferenceWeld(soup));

        const std::string ascii = (dir / "round_ascii.stl").string();
        // The temporary stream closes the file at the end of this statement, before ReadSTL opens
        // it.
        std::ofstream(ascii) << AsciiStl(mesh);
        CObjTriMesh fromAscii;
        ASSERT_EQ(importer.ReadSTL(ascii, &fromAscii), 0);
        ExpectMeshIs(fromAscii, ReferenceWeld(soup));
    }
}
