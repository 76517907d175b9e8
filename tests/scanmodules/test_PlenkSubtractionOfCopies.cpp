// "Mesh Subtraction" of a scan and its identical copy, on every shared scan and on each scan
// coarsened where it is flat (long triangles up to 30 mm beside short ones): identical
// triangles lie on each other, so nothing is left at the ends and the middle of every field
// (distance, normal difference, smallest part). The work copy that is cut was the scan refined
// with edge swaps that moved it off the scan where two bent triangles met, and a normal
// difference of 0 compared unit normals whose dot product rounding left below 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/CObjTriMesh.h"
#include "scanmodules/plenk/CPlenk_WaxUpDiff.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/CoarsenedScan.h"
#include "tests/support/RangeImage.h"
#include "tests/support/SharedScans.h"
#include "tools/editing/CMeshSubtractionDlg.h"

namespace {

constexpr float kDegrees = 3.1415927f / 180.0f;

// One setting of the three fields of the dialog.
struct SubtractionSetting {
    float distance, degrees;
    int minPart;
    const char* what;
};
// Every part is kept at a smallest part of 1, so that is where a triangle not taken shows.
const SubtractionSetting kSettings[] = {
    {0.05f, 0.0f, 1, "normal difference 0, the field's low end"},
    {0.05f, 0.001f, 1, "normal difference 0.001"},
    {0.05f, 0.01f, 1, "normal difference 0.01"},
    {0.05f, 90.0f, 1, "normal difference 90, the field's middle"},
    {0.05f, 180.0f, 1, "normal difference 180, the field's high end"},
    {0.05f, 45.0f, 1000, "the dialog's defaults"},
    {0.05f, 0.0f, 50000000, "smallest part at the field's middle"},
    {0.05f, 0.0f, 100000000, "smallest part at the field's high end"},
    {0.001f, 0.0f, 1, "distance at the field's low end"},
    {10.0f, 90.0f, 1, "distance at the field's middle"},
    {20.0f, 180.0f, 1, "distance at the field's high end"},
};

class PlenkSubtractionOfCopies : public MeshCommandFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The scan as read and the scan coarsened where it is flat.
    bool LoadScans()
    {
        if (!ReadDentalScan(GetParam(), m_Scans[0]))
            return false;
        m_Scans[0].CalcNormals();
        return CoarsenFlatParts(m_Scans[0], m_Scans[1]);
    }
    CObjTriMesh m_Scans[2];
};

} // namespace

TEST_P(PlenkSubtractionOfCopies, NothingIsLeftOfAScanMinusItsCopyAtAnyValueOfTheFields)
{
    QNL_LOAD_SHARED_SCANS(LoadScans(), std::string("dental/") + GetParam());
    ASSERT_GE(EdgeLengths(m_Scans[1]).back(), LongEdgeOf(m_Scans[0])) << "the coarsened scan holds long triangles";
    for (int coarse = 0; coarse < 2; ++coarse) {
        SCOPED_TRACE(coarse ? "coarsened where flat" : "as read");
        CObjTriMesh& scan = m_Scans[coarse];
        for (const SubtractionSetting& s : kSettings) {
            SCOPED_TRACE(s.what);
            CObjTriMesh copy(scan), left;
            CPlenk_WaxUpDiff w;
            EXPECT_EQ(w.SubtractMesh(&scan, &copy, &left, s.distance, s.degrees * kDegrees, s.minPart), -1);
            EXPECT_EQ(left.GetNumTriangles(), 0) << "of " << scan.GetNumTriangles();
        }
    }
}

// Through the command, at the low ends of the normal difference and the smallest part: the
// subtraction fails, says so, and the document keeps the scan and its copy and nothing else.
TEST_P(PlenkSubtractionOfCopies, TheCommandOnTheCoarsenedScanAndItsCopyAddsNothing)
{
    QNL_LOAD_SHARED_SCANS(LoadScans(), std::string("dental/") + GetParam());
    auto* scan = new CObjTriMesh(m_Scans[1]);
    scan->SetName("Scan");
    Doc().AddObject(nullptr, scan, 0);
    auto* copy = new CObjTriMesh(m_Scans[1]);
    copy->SetName("Copy");
    Doc().AddObject(nullptr, copy, 0);
    const std::vector<CQNLObject*> before = Objects();
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        d.UserSetText(CMeshSubtractionDlg::IDC_MAX_NRV_DIFF, "0");
        d.UserSetText(CMeshSubtractionDlg::IDC_MIN_SIZE, "1");
        d.UserClick(IDOK);
    });
    // The copy is the only other mesh: the second stage takes it at once.
    RunOn(33444, {scan});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Subtraction failed!"});
    EXPECT_EQ(Objects(), before);
    EXPECT_TRUE(InGroup("Difference").empty());
}

INSTANTIATE_TEST_SUITE_P(Scans, PlenkSubtractionOfCopies,
                         ::testing::Values("upper_gap_16k.ply", "upper_16k_b.ply", "lower_full_16k.ply",
                                           "upper_ios_100k.ply", "arch_12k.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });
