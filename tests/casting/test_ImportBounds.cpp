// Outside files that would make the import run away or poison the document: a tiny STL of a
// huge part (its refinement would need millions of triangles) is refused with a message naming
// the file and the bound; library parts without triangles or with coordinates that are not
// numbers are refused with the mesh untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "casting/commands/crowns/CCastImportGeometryDlg.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"
#include "platform/QnlPaths.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/casting/OrderFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using ImportBounds = OrderFixture;

// A binary STL of a regular tetrahedron with edges of the length (84 + 4 x 50 = 284 bytes).
void WriteTetrahedron(const std::filesystem::path& path, float edge)
{
    const float h = edge * std::sqrt(2.0f / 3.0f), r = edge / std::sqrt(3.0f);
    const float v[4][3] = {{r, 0, 0}, {-r / 2, edge / 2, 0}, {-r / 2, -edge / 2, 0}, {0, 0, h}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    std::vector<unsigned char> bytes(80, 0);
    OrderFixture::PutInt(bytes, 4);
    auto put = [&](float f) {
        const auto* p = reinterpret_cast<const unsigned char*>(&f);
        bytes.insert(bytes.end(), p, p + 4);
    };
    for (const auto& f : faces) {
        for (int k = 0; k < 3; ++k)
            put(0.0f);
        for (int corner : f)
            for (float c : v[corner])
                put(c);
        bytes.push_back(0);
        bytes.push_back(0);
    }
    ASSERT_EQ(bytes.size(), 284u);
    OrderFixture::WriteBytes(path, bytes);
}

} // namespace

TEST_F(ImportBounds, HugePartInATinyFileIsRefusedNamingTheFileAndTheBound)
{
    const std::filesystem::path huge = m_Folder / "tetrahedron100.stl";
    ASSERT_NO_FATAL_FAILURE(WriteTetrahedron(huge, 100.0f));
    {
        CMonitorLogCapture log;
        CObjTriMesh mesh;
        EXPECT_EQ(CCastIO().ImportGeometry(huge.string(), &mesh), CCastIO::kRefinementTooLarge);
        EXPECT_TRUE(log.Has(huge.string())) << log.Text();
        EXPECT_TRUE(log.Has(std::to_string(CCastIO::kMaxRefinedTriangles))) << log.Text();
    }
    // The dialog tells the user which file and which bound.
    HeadlessUI().Reset();
    CCastImportGeometryDlg dlg;
    EXPECT_FALSE(dlg.ImportFile(huge.string()));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find(huge.string()), std::string::npos) << HeadlessUI().m_Messages[0];
    EXPECT_NE(HeadlessUI().m_Messages[0].find(std::to_string(CCastIO::kMaxRefinedTriangles)), std::string::npos);

    // A sheet of 150 x 150 mm is refused by the refinement itself, whoever imports it.
    CObjTriMesh sheet;
    MakeSheet(sheet, 300, 300, 0.5f);
    EXPECT_EQ(CCastIO().RefineImportedMesh(&sheet), CCastIO::kRefinementTooLarge);

    // A part of crown size imports, refined to the edge length.
    const std::filesystem::path crown = m_Folder / "tetrahedron10.stl";
    ASSERT_NO_FATAL_FAILURE(WriteTetrahedron(crown, 10.0f));
    CObjTriMesh part;
    ASSERT_EQ(CCastIO().ImportGeometry(crown.string(), &part), 0);
    EXPECT_GT(part.GetNumTriangles(), 100);
    EXPECT_LT(part.GetNumTriangles(), CCastIO::kMaxRefinedTriangles);
}

// A part whose area passes the budget but whose edges are long: a 250 KB fan of 5000 slivers of
// 40 mm has 1,000 mm^2 (58,000 triangles of the edge length) yet its first pass alone would make
// about two million triangles. It is refused with the budget's message before that pass
// allocates.
TEST_F(ImportBounds, ThinSliversWithLongEdgesAreRefusedByTheirCount)
{
    CObjTriMesh fan;
    MakeSliverFan(fan, 5000, 40.0f, 0.01f);
    const double budgetTriangle = 0.4330127 * CCastIO::kRefinedEdgeLength * CCastIO::kRefinedEdgeLength;
    ASSERT_LT(CQNLMeshFunc().Area(&fan) / budgetTriangle, 0.1 * CCastIO::kMaxRefinedTriangles);
    const std::filesystem::path slivers = m_Folder / "slivers.stl";
    ASSERT_EQ(CQNLExportData().WriteBinarySTL(slivers.string(), &fan), 0);
    CMonitorLogCapture log;
    CObjTriMesh mesh;
    EXPECT_EQ(CCastIO().ImportGeometry(slivers.string(), &mesh), CCastIO::kRefinementTooLarge);
    EXPECT_TRUE(log.Has(slivers.string()) && log.Has(std::to_string(CCastIO::kMaxRefinedTriangles))) << log.Text();
    EXPECT_FALSE(log.Has("Refine ")) << "no pass ran: " << log.Text();
}

TEST_F(ImportBounds, LibraryPartsWithoutTrianglesOrWithNonNumbersAreRefused)
{
    const std::filesystem::path folder = m_Root / "program";
    std::filesystem::create_directories(folder);
    const std::filesystem::path programFolder = QnlProgramFolder();
    SetQnlProgramFolder(folder);
    CObjTriMesh tooth;
    MakeSheet(tooth, 4, 4, 1.0f);
    CObjTriMesh withNan = tooth, withInf = tooth, empty;
    withNan.m_Points[3].y = std::numeric_limits<float>::quiet_NaN();
    withInf.m_Points[5].z = -std::numeric_limits<float>::infinity();
    const std::pair<const char*, const CObjTriMesh*> cases[] = {
        {"no triangles", &empty}, {"a NaN coordinate", &withNan}, {"an infinite coordinate", &withInf}};
    for (const auto& [what, part] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(WriteLibraryArchive(folder, CCastIO::kDefaultLibraryPassword, {{"A6-U23E-36-V01.lit", LitRecord(*part)}}));
        CObjTriMesh mesh;
        MakeSheet(mesh, 2, 2, 1.0f);
        const size_t points = mesh.m_Points.size();
        EXPECT_EQ(CCastIO().LoadLibraryPart("A6-U23E-36-V01.lit", &mesh), -1);
        EXPECT_EQ(mesh.m_Points.size(), points) << "the mesh is untouched";
    }
    ASSERT_TRUE(WriteLibraryArchive(folder, CCastIO::kDefaultLibraryPassword, {{"A6-U23E-36-V01.lit", LitRecord(tooth)}}));
    CObjTriMesh mesh;
    EXPECT_EQ(CCastIO().LoadLibraryPart("A6-U23E-36-V01.lit", &mesh), 0);
    SetQnlProgramFolder(programFolder);
}

// A part finer than the refinement's edge gains no triangle and is taken, then reduced: a
// crown-sized sphere (radius 5 mm, 314 mm^2) stored with 1,310,720 triangles. A smooth part of
// 8,000 mm^2 (a coarse sphere) is refined and imported.
TEST(ImportBudget, AFinePartIsTakenAndASmoothPartOf8000SquareMillimetresImports)
{
    const float centre[3] = {0, 0, 0};
    CObjTriMesh crown;
    CQNLMeshFunc().MakeIcosphere(centre, 5.0f, 8, &crown);
    ASSERT_EQ(crown.GetNumTriangles(), 1310720);
    ASSERT_EQ(CCastIO().RefineImportedMesh(&crown), 0);
    EXPECT_GT(crown.GetNumTriangles(), 0);
    EXPECT_LT(crown.GetNumTriangles(), 1310720) << "reduced";

    CObjTriMesh part;
    CQNLMeshFunc().MakeIcosphere(centre, std::sqrt(8000.0f / (4.0f * 3.1415927f)), 2, &part);
    ASSERT_NEAR(CQNLMeshFunc().Area(&part), 8000.0, 400.0);
    ASSERT_EQ(CCastIO().RefineImportedMesh(&part), 0);
    EXPECT_GT(part.GetNumTriangles(), 1000);
}
