// "Mesh" through the dispatcher: its dialog, the kitten meshed as an iso-surface, and a cloud
// that gives no surface reported with its source kept.

#include <gtest/gtest.h>

#include "tests/commands/meshing/CloudCommandFixture.h"
#include "tests/support/KittenCloud.h"
#include "tools/meshing/CTriangulationMSTDlg.h"

namespace {

constexpr int kMesh = 32885;

class MeshPointsCommand : public CloudCommandFixture {};

} // namespace

TEST_F(MeshPointsCommand, KittenBecomesAMeshAndACloudWithoutSurfaceIsReported)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud kitten;
    ASSERT_TRUE(LoadKittenCloud(kitten));
    kitten.m_bHasNormals = false; // the method fits its own normals
    CObjPtCloud pair;
    pair.AddPoint(kitten.m_Points[0]);
    pair.AddPoint(kitten.m_Points[1]);
    pair.CalcBoundingBox();
    CObjPtCloud* source = Add(kitten, "kitten");
    CObjPtCloud* bad = Add(pair, "pair");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        using D = CTriangulationMSTDlg;
        EXPECT_EQ(d.GetWindowText(), "Mesh Unstructured Points");
        for (const auto& [id, text] : {std::pair{D::IDC_RIEMANN, "2.800"}, std::pair{D::IDC_PLANE, "3.500"},
                                       std::pair{D::IDC_CUBE_SIZE, "1.200"}, std::pair{D::IDC_PROJECTION, "3.000"},
                                       std::pair{D::IDC_SMOOTHING, "0.500"}})
            EXPECT_EQ(d.GetDlgItemText(id), text) << id;
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_KEEP_OLD_DATA), 0);
        // The smoothing factor must lie in 0 ... 1.
        d.UserSetText(D::IDC_SMOOTHING, "1.5");
        d.UserClick(IDOK);
        EXPECT_TRUE(d.IsWindow());
        d.UserSetText(D::IDC_SMOOTHING, "0.5");
        d.UserClick(IDOK);
    });
    RunOn(kMesh, {source, bad});
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(),
              "Error meshing pair: no point has neighbours enough within the plane radius of 1.072 mm to fit its tangent "
              "plane");
    const std::vector<CObjTriMesh*> meshed = InGroup("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_EQ(meshed[0]->GetDisplayMode(), 12);
    EXPECT_GT(meshed[0]->GetNumTriangles(), 5000);
    // The kitten moved into the undo step; the pair stayed.
    const std::vector<CQNLObject*> objects = Objects();
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_NE(std::find(objects.begin(), objects.end(), bad), objects.end());
    EXPECT_EQ(std::find(objects.begin(), objects.end(), source), objects.end());
    EXPECT_EQ(UndoText(), "Undo Mesh\tCtrl+Z");
}
