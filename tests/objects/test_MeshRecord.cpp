// The mesh record in its three layouts and the program's own binary mesh file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CFile.h"
#include "tests/objects/io/FormatTestFiles.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Initialising this constant runs MeshTestDocument() for its effect; the comma operator drops the
// result and the stored value is just true.
const bool kDocumentInstalled = (MeshTestDocument(), true);

// Three points (with states and colours) and one triangle of flag 5.
void MakeTriangle(CObjTriMesh& mesh)
{
    // Squaring i for y keeps the points off a common line: (0, 0), (1, 1) and (2, 4). The colour
    // is also different for each point, for example 0x306090 for i = 2.
    for (int i = 0; i < 3; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i);
        p.y = static_cast<float>(i * i);
        p.z = 1.0f;
        p.nz = 1.0f;
        p.state = 10 + i;
        p.colour = 0x102030 * (i + 1);
        mesh.AddPoint(p);
    }
    CQNLMeshTri t;
    t.v[0] = 0, t.v[1] = 1, t.v[2] = 2;
    t.nz = -1.0f;
    t.flag = 5;
    mesh.AddTriangle(t);
}

// Builds records byte by byte, independently of the mesh's own writer, so that old layouts and
// broken records can be produced.
class CRecord {
public:
    template <class T> CRecord& Put(T v)
    {
        // Appends the raw bytes of v in the machine's own order. The argument's type sets the
        // field width, so callers cast integers to int32_t.
        m_Bytes.insert(m_Bytes.end(), reinterpret_cast<const unsigned char*>(&v),
                       reinterpret_cast<const unsigned char*>(&v) + sizeof v);
        return *this;
    }
    // Position, normal and optionally state of the test triangle's point i.
    CRecord& Point(int i, bool state)
    {
        Put(float(i)).Put(float(i * i)).Put(1.0f).Put(0.0f).Put(0.0f).Put(1.0f);
        return state ? Put(int32_t(10 + i)) : *this;
    }
    // A caller can pass another last index to make a triangle that points outside the mesh.
    CRecord& Triangle(bool flag, int32_t last = 2)
    {
        Put(int32_t(0)).Put(int32_t(1)).Put(last).Put(0.0f).Put(0.0f).Put(-1.0f);
        return flag ? Put(int32_t(5)) : *this;
    }
    const std::vector<unsigned char>& Bytes() const { return m_Bytes; }

private:
    std::vector<unsigned char> m_Bytes;
};

std::vector<unsigned char> Written(CObjTriMesh& mesh)
{
    CMemFile file;
    EXPECT_TRUE(mesh.Write(file));
    return file.GetBytes();
}

} // namespace

TEST(MeshRecord, CurrentLayoutRoundTrip)
{
    CObjTriMesh mesh;
    MakeTriangle(mesh);
    const std::vector<unsigned char> bytes = Written(mesh);
    // Two counts (8), three points of 32 bytes, one triangle of 28 and two edge lengths (8): 8 +
    // 96 + 28 + 8 = 140. The lengths therefore start at 132.
    ASSERT_EQ(bytes.size(), 140u);
    float lengths[2];
    std::memcpy(lengths, bytes.data() + 132, 8);
    EXPECT_EQ(lengths[0], -1.0f); // never computed
    EXPECT_EQ(lengths[1], -1.0f);
    CObjTriMesh copy;
    CMemFile in(bytes);
    ASSERT_TRUE(copy.Read(in));
    // Comparing the rewritten bytes covers every stored field at once, including those not checked
    // singly below.
    EXPECT_EQ(Written(copy), bytes);
    EXPECT_EQ(copy.m_Points[2].colour, 0x306090);
    EXPECT_EQ(copy.m_Triangles[0].flag, 5);
}

TEST(MeshRecord, Version17AndOldestLayouts)
{
    CRecord v17;
    v17.Put(int32_t(3)).Put(int32_t(1));
    for (int i = 0; i < 3; ++i)
        v17.Point(i, true);
    v17.Triangle(true).Put(0.75f).Put(1.5f);
    // Points have no colour here and take 28 bytes: 8 + 3 x 28 + 28 + 8 = 128.
    ASSERT_EQ(v17.Bytes().size(), 128u);
    CObjTriMesh mesh;
    CMemFile in(v17.Bytes());
    ASSERT_TRUE(mesh.ReadV17(in));
    ASSERT_EQ(mesh.GetNumPoints(), 3);
    EXPECT_EQ(mesh.m_Points[1].state, 11);
    EXPECT_EQ(mesh.m_Points[1].colour, 0xC0C0C0);
    EXPECT_EQ(mesh.m_Points[2].y, 4.0f);
    EXPECT_EQ(mesh.m_Triangles[0].flag, 5);
    EXPECT_EQ(mesh.m_Triangles[0].nz, -1.0f);
    EXPECT_EQ(mesh.GetMaxEdgeLength(), 1.5f);
    // Written again, it is a current record with the default colours.
    const std::vector<unsigned char> current = Written(mesh);
    // The 12 bytes more than in version 17 are the three colours. The first one lies behind the
    // counts and the 28 bytes of position, normal and state, at offset 36.
    ASSERT_EQ(current.size(), 140u);
    int32_t colour;
    std::memcpy(&colour, current.data() + 8 + 28, 4);
    EXPECT_EQ(colour, 0xC0C0C0);

    CRecord old;
    old.Put(int32_t(3)).Put(int32_t(1));
    for (int i = 0; i < 3; ++i)
        old.Point(i, false);
    old.Triangle(false);
    // Without state, flag and lengths, points and triangles take 24 bytes each: 8 + 3 x 24 + 24 =
    // 104. The missing fields must come back as 0, and the length as -1 for not computed.
    ASSERT_EQ(old.Bytes().size(), 104u);
    CObjTriMesh oldest;
    CMemFile oldIn(old.Bytes());
    ASSERT_TRUE(oldest.ReadOld(oldIn));
    EXPECT_EQ(oldest.m_Points[2].state, 0);
    EXPECT_EQ(oldest.m_Points[2].colour, 0xC0C0C0);
    EXPECT_EQ(oldest.m_Triangles[0].flag, 0);
    EXPECT_EQ(oldest.GetMaxEdgeLength(), -1.0f);
    EXPECT_EQ(std::vector<int>(oldest.m_Triangles[0].v, oldest.m_Triangles[0].v + 3), (std::vector<int>{0, 1, 2}));

    // No triangles: the lengths follow the points directly.
    CRecord bare;
    bare.Put(int32_t(1)).Put(int32_t(0)).Point(0, true).Put(2.0f).Put(3.0f);
    CObjTriMesh points;
    CMemFile bareIn(bare.Bytes());
    ASSERT_TRUE(points.ReadV17(bareIn));
    EXPECT_EQ(points.GetNumTriangles(), 0);
    EXPECT_EQ(points.GetMaxEdgeLength(), 3.0f);
}

TEST(MeshRecord, BrokenRecordsLeaveTheMeshAlone)
{
    CRecord v17;
    v17.Put(int32_t(3)).Put(int32_t(1));
    for (int i = 0; i < 3; ++i)
        v17.Point(i, true);
    v17.Triangle(true).Put(0.75f).Put(1.5f);
    CRecord badIndex;
    badIndex.Put(int32_t(3)).Put(int32_t(1));
    for (int i = 0; i < 3; ++i)
        badIndex.Point(i, false);
    badIndex.Triangle(false, 6); // the mesh it is read into holds 3 points, the record 3 more
    CRecord lying;
    // Claims 268435456 points but supplies one. At 24 bytes each the claimed size is about 6.4
    // billion, beyond 32 bits, so the count has to be checked without overflow and before memory
    // is reserved for it.
    lying.Put(int32_t(1 << 28)).Put(int32_t(1)).Point(0, false);
    CRecord negative;
    negative.Put(int32_t(-1)).Put(int32_t(0));

    auto cut = [](const std::vector<unsigned char>& b, size_t drop) {
        return std::vector<unsigned char>(b.begin(), b.end() - static_cast<long>(drop));
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool v17;
    };
    const Case cases[] = {
        {"v17 short by one", cut(v17.Bytes(), 1), true}, {"v17 without lengths", cut(v17.Bytes(), 8), true},
        {"old index beyond", badIndex.Bytes(), false},   {"old count beyond the file", lying.Bytes(), false},
        {"negative count", negative.Bytes(), true},      {"empty", {}, false},
    };
    for (const Case& c : cases) {
        CObjTriMesh mesh;
        // The mesh is filled before each read, so the counts 3 and 1 afterwards show that a
        // refused record neither clears it nor adds to it.
        MakeTriangle(mesh);
        CMemFile in(c.bytes);
        EXPECT_FALSE(c.v17 ? mesh.ReadV17(in) : mesh.ReadOld(in)) << c.what;
        EXPECT_EQ(mesh.GetNumPoints(), 3) << c.what;
        EXPECT_EQ(mesh.GetNumTriangles(), 1) << c.what;
    }
    // The current layout refuses a short record too.
    CObjTriMesh source;
    MakeTriangle(source);
    CObjTriMesh mesh;
    // Dropping 3 of the 140 bytes damages only the last edge length; even so, no points may be
    // kept.
    CMemFile in(cut(Written(source), 3));
    EXPECT_FALSE(mesh.Read(in));
    EXPECT_EQ(mesh.GetNumPoints(), 0);
}

TEST(MeshRecord, BinaryMeshFile)
{
    CObjTriMesh mesh;
    MakeTriangle(mesh);
    const std::string path = (FormatTestDir() / "one.bin").string();
    ASSERT_TRUE(mesh.WriteBinaryMesh(path));
    // At 4 bytes a number, three positions and three indices take 48 of the 56 bytes. The
    // remaining 8 are too few for normals, so only geometry is compared after reading back.
    EXPECT_EQ(std::filesystem::file_size(path), 56u);
    CObjTriMesh back;
    CQNLImportData importer;
    ASSERT_EQ(importer.ReadBinaryMesh(path, &back), 0);
    ASSERT_EQ(back.GetNumPoints(), 3);
    EXPECT_EQ(back.m_Points[2].y, 4.0f);
    EXPECT_EQ(std::vector<int>(back.m_Triangles[0].v, back.m_Triangles[0].v + 3), (std::vector<int>{0, 1, 2}));
    // A missing folder must be reported as false; the writer does not create it.
    EXPECT_FALSE(mesh.WriteBinaryMesh((FormatTestDir() / "no-such-folder" / "x.bin").string()));
}
