// Cross sections, the cylinder and fence cuts and the part visibility test on the real scans,
// seen from the top view of a fitted camera, each undone again.
#include "tests/tools/ScriptedViewFixture.h"

#include <cmath>
#include <filesystem>

#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "objects/primitives/CObjPlane.h"
#include "tests/support/TestSupport.h"
#include "tools/editing/CCutObjDlg.h"

namespace {

// Paths relative to the shared data folder. The ending picks the reader in SetUp, and the words
// "upper" and "lower_full" are searched for further down, so a renamed or added scan needs those
// places checked too.
const char* const kScans[] = {"dental/upper_ios_100k.stl", "dental/lower_full_16k.ply"};

// Loads one scan per test into the fixture's document and records its box, centre and triangle
// count, from which the tests derive planes, radii and fences instead of using fixed coordinates.
class CuttingOnScans : public ScriptedViewFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the document used below belongs to the base fixture.
        // If the file is absent, the skip returns from here and the test body does not run.
        ScriptedViewFixture::SetUp();
        const std::string path = SharedDataPath(GetParam());
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "shared scan folder absent: " << path;
        m_pScan = new CObjTriMesh;
        CQNLImportData importer;
        // Both readers report success as 0. The test for the ending is case-sensitive: anything
        // but ".ply" goes to the STL reader.
        const int read = path.ends_with(".ply") ? importer.ReadPLY(path, m_pScan) : importer.ReadSTL(path, m_pScan);
        ASSERT_EQ(read, 0) << path;
        m_pScan->SetName("Scan");
        m_pScan->CalcBoundingBox();
        Doc().AddObject(nullptr, m_pScan, 0);
        // The box holds a low and a high value per axis in turn, so axis k uses entries 2k and 2k
        // + 1; for y these are m_Box[2] and m_Box[3].
        m_pScan->GetBoundingBox(m_Box[0], m_Box[1], m_Box[2], m_Box[3], m_Box[4], m_Box[5]);
        for (int k = 0; k < 3; ++k)
            m_Centre[k] = 0.5f * (m_Box[2 * k] + m_Box[2 * k + 1]);
        Fit();
        m_nTriangles = m_pScan->GetNumTriangles();
    }
    // Undo gives back the scan alone, whole.
    void ExpectUndoRestores()
    {
        // The count of 1 holds only if the test added nothing else to the document, so a test that
        // adds a plane has to check its Undo itself.
        Doc().m_Undo.Undo();
        EXPECT_EQ(CountObjects(), 1);
        EXPECT_TRUE(InDocument(m_pScan));
        EXPECT_EQ(m_pScan->GetNumTriangles(), m_nTriangles);
    }
    // Leaves "Keep old data" at its preset, so the scan goes into the undo step and
    // ExpectUndoRestores has something to bring back.
    void AnswerCut(int mode)
    {
        Answer([mode](CQNLDialog& d) {
            d.CheckRadioButton(CCutObjDlg::IDC_INSIDE, CCutObjDlg::IDC_SPLIT, CCutObjDlg::IDC_INSIDE + mode);
            d.UserClick(IDOK);
        });
    }
    // Returns null if the group does not hold exactly one object or that object is no mesh. The
    // check does not stop the test, so callers must assert the pointer before using it.
    CObjTriMesh* Only(const std::string& group)
    {
        const std::vector<CQNLObject*> objects = InGroup(group);
        EXPECT_EQ(objects.size(), 1u) << group;
        return objects.size() == 1 ? dynamic_cast<CObjTriMesh*>(objects[0]) : nullptr;
    }
    CObjTriMesh* m_pScan = nullptr;
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    float m_Centre[3] = {0, 0, 0};
    int m_nTriangles = 0;
};

} // namespace

// The plane passes through the centre of the box. The dialog is confirmed unchanged, and for
// meshes its preset is to keep the data, so the scan must still be there afterwards.
TEST_P(CuttingOnScans, CrossSectionsLieInTheirPlane)
{
    auto* plane = new CObjPlane(0);
    plane->SetCenterPoint(m_Centre[0], m_Centre[1], m_Centre[2]);
    plane->SetNormal(1, 0, 0);
    Doc().AddObject(nullptr, plane, 0);
    Answer([](CQNLDialog& d) { d.UserClick(IDOK); });
    CQNLEditFunc().PlaneCrossSections({m_pScan}, {plane});
    const std::vector<CQNLObject*> sections = InGroup("Cross section 1");
    ASSERT_FALSE(sections.empty());
    size_t points = 0;
    for (CQNLObject* o : sections)
        for (const CQNLPt& p : static_cast<CObjPtCloud*>(o)->m_Points) {
            // A tolerance is needed here because the centre and the crossing points are computed
            // from arbitrary scan coordinates.
            ASSERT_NEAR(p.x, m_Centre[0], 1e-3f);
            ++points;
        }
    EXPECT_GT(points, 20u);
    EXPECT_TRUE(InDocument(m_pScan)) << "kept";
    Doc().m_Undo.Undo();
    EXPECT_TRUE(InGroup("Cross section 1").empty());
}

TEST_P(CuttingOnScans, ACylinderSplitSeparatesTheTrianglesWhollyInside)
{
    const float axis[3] = {0, 0, 1};
    // A fifth of the width in x: a scan 60 wide gets a radius of 12.
    const float radius = 0.2f * (m_Box[1] - m_Box[0]);
    AnswerCut(2);
    CQNLEditFunc().CutByCylinder({m_pScan}, m_Centre, axis, radius);
    CObjTriMesh* inside = Only("Split");
    CObjTriMesh* rest = Only("Split_2");
    ASSERT_TRUE(inside && rest);
    // An equal sum shows that no triangle is divided, lost or doubled; those crossing the wall go
    // whole to "Split_2".
    EXPECT_EQ(inside->GetNumTriangles() + rest->GetNumTriangles(), m_nTriangles);
    EXPECT_GT(inside->GetNumTriangles(), 100);
    // Only the inner piece can be checked this way, since crossing triangles give the rest some
    // vertices within the radius too. z is left out because the axis is parallel to it.
    for (const CQNLPt& p : inside->m_Points)
        ASSERT_LE(std::hypot(p.x - m_Centre[0], p.y - m_Centre[1]), radius * 1.0001f);
    ExpectUndoRestores();
}

TEST_P(CuttingOnScans, AFenceCutRemovesTheSeenSurfaceAndKeepsWhatItHides)
{
    // A square fence over the middle third of the scan, seen from the top.
    const float w = (m_Box[1] - m_Box[0]) / 6, h = (m_Box[3] - m_Box[2]) / 6;
    CObjPtCloud fence;
    for (const auto& c : std::vector<std::array<float, 2>>{{-w, -h}, {w, -h}, {w, h}, {-w, h}}) {
        CQNLPt p;
        // One unit above the highest point of the scan, so the fence lies over the whole surface.
        p.x = m_Centre[0] + c[0], p.y = m_Centre[1] + c[1], p.z = m_Box[5] + 1;
        fence.AddPoint(p);
    }
    AnswerCut(0);
    CQNLEditFunc().CutByFence({m_pScan}, &fence);
    CObjTriMesh* cut = Only("Cut");
    ASSERT_NE(cut, nullptr);
    EXPECT_LT(cut->GetNumTriangles(), m_nTriangles);
    // Triangles wholly inside the fence that remain are those the seen surface hides: on the
    // closed model (its base under the teeth) there are some.
    int hiddenKept = 0;
    // A triangle counts only if all three of its vertices are strictly within the square; one that
    // reaches over the fence is left out, as it may remain without being hidden.
    for (const CQNLMeshTri& t : cut->m_Triangles) {
        bool inside = true;
        for (int v : t.v) {
            const CQNLPt& p = cut->m_Points[v];
            inside = inside && std::fabs(p.x - m_Centre[0]) < w && std::fabs(p.y - m_Centre[1]) < h;
        }
        hiddenKept += inside ? 1 : 0;
    }
    // For the other scan the number is counted but nothing is demanded of it.
    if (std::string(GetParam()).find("lower_full") != std::string::npos)
        EXPECT_GT(hiddenKept, 0);
    ExpectUndoRestores();
}

TEST_P(CuttingOnScans, ACopyBelowTheScanIsHiddenFromAbove)
{
    // The scan and a copy of it 2 mm lower in one mesh: from above the copy is hidden.
    CObjTriMesh both, copy(*m_pScan);
    for (CQNLPt& p : copy.m_Points)
        p.z -= 2.0f;
    both.Append(m_pScan);
    both.Append(&copy);
    both.CalcBoundingBox();
    const float up[3] = {0, 0, 1};
    CQNLEditFunc edit;
    // Mesh and direction are the same in both calls and only the part differs. The scan's own
    // triangles are also in the joined mesh, and they must not make it count as hidden.
    EXPECT_TRUE(edit.IsPartVisible(&both, m_pScan, up));
    EXPECT_FALSE(edit.IsPartVisible(&both, &copy, up));
}

INSTANTIATE_TEST_SUITE_P(Scans, CuttingOnScans, ::testing::ValuesIn(kScans),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Any path without "upper" is named "LowerFull", so a third scan
                             // needs a name of its own here: GoogleTest does not accept duplicate
                             // parameter names.
                             return std::string(info.param).find("upper") != std::string::npos ? "UpperIos"
                                                                                                : "LowerFull";
                         });
