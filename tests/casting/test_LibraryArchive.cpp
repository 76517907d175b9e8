// Library parts read from an encrypted "SurfData.bin" written here with the zip writer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "casting/archive/CCastIO.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLZipArchive.h"
#include "platform/QnlPaths.h"
#include "tests/casting/OrderFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds small binary mesh entries, packs them into a password-protected "SurfData.bin" in the
// fixture's folder and loads them back through CCastIO. Tetrahedron writes the bytes by way of
// PutFloat and PutInt, and WriteLibrary stores them under names that are valid or deliberately
// bad. SetUp points the program folder at the fixture's root, which has to happen before a part is
// loaded. The tests cover decoding, rejected entries, the password setting and an absent archive.
void PutFloat(Bytes& b, float v)
{
    uint32_t bits;
    // Copies the bit pattern instead of converting the value: 2.0f is stored as 0x40000000, not as
    // the integer 2.
    std::memcpy(&bits, &v, 4);
    OrderFixture::PutInt(b, static_cast<int32_t>(bits));
}

// A tetrahedron (4 vertices, 4 triangles); ".lit" layout adds states after the vertices and
// flags after the triangles.
Bytes Tetrahedron(bool lit, int pointCount = 4, int firstIndex = 0)
{
    const float xyz[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
    // The winding makes normals point outwards. For the first face, (0,3,0) x (2,0,0) = (0,0,-6),
    // which is the downward normal tested later.
    const int tris[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    Bytes b;
    // pointCount goes only into the header; four vertices are written whatever it says.
    OrderFixture::PutInt(b, pointCount);
    OrderFixture::PutInt(b, 4);
    for (const auto& p : xyz)
        for (float c : p)
            PutFloat(b, c);
    // States 10 to 13 and flags -1 to -4 lie outside the valid vertex indices 0 to 3, so a block
    // read at the wrong place shows up.
    if (lit)
        for (int i = 0; i < 4; ++i)
            OrderFixture::PutInt(b, 10 + i);
    // With firstIndex = 1 the face {1, 2, 3} becomes {2, 3, 4}, and 4 is outside a list of four
    // vertices.
    for (const auto& t : tris)
        for (int v : t)
            OrderFixture::PutInt(b, v + firstIndex);
    if (lit)
        for (int i = 0; i < 4; ++i)
            OrderFixture::PutInt(b, -1 - i);
    return b;
}

class LibraryArchiveTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        SetQnlProgramFolder(m_Root);
        Bytes truncated = Tetrahedron(false);
        // Drops the last 32-bit value, so the final triangle lacks its third index while the
        // header still promises four triangles.
        truncated.resize(truncated.size() - 4);
        Bytes lying = Tetrahedron(true);
        lying[0] = 0xFF; // a vertex count far beyond the entry
        lying[1] = 0xFF;
        WriteLibrary(CCastIO::kDefaultLibraryPassword, {
                                                          {"normsphere.ois", Tetrahedron(false)},
                                                          {"Molar36.LIT", Tetrahedron(true)},
                                                          {"noext", Tetrahedron(false)},
                                                          {".ois", Tetrahedron(false)},
                                                          {"plate.xyz", Tetrahedron(false)},
                                                          {"short.ois", truncated},
                                                          {"lying.lit", lying},
                                                          {"index.ois", Tetrahedron(false, 4, 1)},
                                                      });
    }
    void TearDown() override
    {
        // The program folder is a global setting, so it is cleared before the fixture that owns
        // the root is torn down.
        SetQnlProgramFolder({});
        OrderFixture::TearDown();
    }
    void WriteLibrary(const std::string& password, const std::vector<std::pair<std::string, Bytes>>& entries)
    {
        CQNLZipWriter zip;
        // A failing ASSERT leaves only this helper. The calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(zip.Create((m_Root / "SurfData.bin").string(), password));
        for (const auto& [name, bytes] : entries)
            ASSERT_TRUE(zip.AddEntry(name, bytes.data(), bytes.size()));
        ASSERT_TRUE(zip.Close());
    }
};

TEST_F(LibraryArchiveTest, PartsAreFoundWithoutRegardToCaseAndDecodedByKind)
{
    CObjTriMesh ois;
    // The case differs on purpose from the stored "normsphere.ois"; further down the stored
    // "Molar36.LIT" is asked for in lower case.
    ASSERT_EQ(CCastIO().LoadLibraryPart("NormSphere.OIS", &ois), 0);
    ASSERT_EQ(ois.GetNumPoints(), 4);
    ASSERT_EQ(ois.GetNumTriangles(), 4);
    EXPECT_FLOAT_EQ(ois.m_Points[3].z, 4.0f);
    EXPECT_EQ(ois.m_Triangles[2].v[0], 1);
    EXPECT_EQ(ois.m_Triangles[2].v[2], 3);
    // An ".ois" entry carries neither states nor flags, so the loaded mesh must show the defaults.
    for (const CQNLPt& p : ois.m_Points) {
        EXPECT_EQ(p.state, 0);
        EXPECT_EQ(p.colour, 0xC0C0C0);
    }
    for (const CQNLMeshTri& t : ois.m_Triangles)
        EXPECT_EQ(t.flag, 0);
    EXPECT_NE(ois.GetEdges(), nullptr);
    // Normals computed: the face z = 0 points down (outwards of the tetrahedron).
    EXPECT_NEAR(ois.m_Triangles[0].nz, -1.0f, 1e-5f);

    CObjTriMesh lit;
    ASSERT_EQ(CCastIO().LoadLibraryPart("molar36.lit", &lit), 0);
    ASSERT_EQ(lit.GetNumPoints(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lit.m_Points[i].state, 10 + i);
        EXPECT_EQ(lit.m_Triangles[i].flag, -1 - i);
    }
    // Vertices, states, triangles: the states come before the triangles in a ".lit" entry.
    EXPECT_EQ(lit.m_Triangles[0].v[1], 2);
}

TEST_F(LibraryArchiveTest, RejectedRequestsLeaveTheMeshUntouched)
{
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"noext", "no point: no kind"},
        {".ois", "point first: no kind"},
        {"plate.xyz", "unknown kind"},
        {"missing.ois", "no such entry"},
        {"short.ois", "entry shorter than its counts"},
        {"lying.lit", "vertex count past the end"},
        {"index.ois", "vertex index outside the list"},
    };
    // Each case gets a fresh mesh, so the zero counts show that a rejected entry leaves no partly
    // read vertices behind.
    for (const auto& c : cases) {
        CObjTriMesh mesh;
        EXPECT_EQ(CCastIO().LoadLibraryPart(c.name, &mesh), -1) << c.why;
        EXPECT_EQ(mesh.GetNumPoints(), 0) << c.why;
        EXPECT_EQ(mesh.GetNumTriangles(), 0) << c.why;
    }
}

TEST_F(LibraryArchiveTest, PasswordComesFromTheSettingsAndAWrongOneFails)
{
    EXPECT_EQ(std::strlen(CCastIO::kDefaultLibraryPassword), 20u);
    // The setting takes precedence over the default password. The archive from SetUp still uses
    // the default, so the load has to fail.
    QnlProfile().WriteProfileString("Settings", "LibraryArchivePassword", "not the password");
    CObjTriMesh mesh;
    EXPECT_EQ(CCastIO().LoadLibraryPart("normsphere.ois", &mesh), -1);
    EXPECT_EQ(mesh.GetNumPoints(), 0);

    // An archive made with the configured password opens with it.
    WriteLibrary("not the password", {{"normsphere.ois", Tetrahedron(false)}});
    // The setting is unchanged and only the archive was rewritten, so success here shows that the
    // earlier failure came from the password. The mesh from the failed call is reused.
    EXPECT_EQ(CCastIO().LoadLibraryPart("normsphere.ois", &mesh), 0);
}

TEST_F(LibraryArchiveTest, MissingArchiveFails)
{
    // Name and password would both be right, which leaves the absent archive as the only reason
    // for -1.
    std::filesystem::remove(m_Root / "SurfData.bin");
    CObjTriMesh mesh;
    EXPECT_EQ(CCastIO().LoadLibraryPart("normsphere.ois", &mesh), -1);
}

} // namespace
