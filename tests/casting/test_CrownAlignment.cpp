// Seating an imported crown on its preparation: a crown made from a tooth of the upper scan is
// moved away by a known transform, and one pick on the tooth brings it back, also after Import
// Crown's refinement; the crown's axis does not depend on how finely it is cut.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "casting/archive/CCastIO.h"
#include "casting/crowns/CCastCrownAlignment.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/rings/CHalvex_Main.h"
#include "objects/io/CQNLExportData.h"
#include "tests/casting/ImportedCrownScene.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/support/SharedScans.h"

namespace {

// The crown turned by the angle (degrees) about a tilted axis and shifted.
void MoveAway(CObjTriMesh& crown, float degrees, const float* shift)
{
    const float axis[3] = {0.48f, 0.6f, 0.64f};
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a), C = 1 - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    const float R[9] = {static_cast<float>(c + x * x * C), static_cast<float>(x * y * C - z * s), static_cast<float>(x * z * C + y * s),
                        static_cast<float>(y * x * C + z * s), static_cast<float>(c + y * y * C), static_cast<float>(y * z * C - x * s),
                        static_cast<float>(z * x * C - y * s), static_cast<float>(z * y * C + x * s), static_cast<float>(c + z * z * C)};
    CQNLMeshFunc().TransformMesh(&crown, &crown, R, shift);
    crown.CalcNormals();
}

double MeanDistance(const CObjTriMesh& a, const CObjTriMesh& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.m_Points.size(); ++i)
        sum += std::hypot(a.m_Points[i].x - b.m_Points[i].x, a.m_Points[i].y - b.m_Points[i].y,
                          a.m_Points[i].z - b.m_Points[i].z);
    return sum / static_cast<double>(a.m_Points.size());
}

double AxisZ(CObjTriMesh& crown)
{
    float axis[3];
    EXPECT_EQ(CCastCrownAlignment().CrownAxis(&crown, axis), 0);
    return axis[2];
}

// The crown as Import Crown reads it: written to a file and read back as imported geometry
// (cleaned, cut into edges of 0.2 mm, reduced again and closed).
bool ReadAsImported(const CObjTriMesh& crown, CObjTriMesh& imported)
{
    const std::string path = (TestTempDir("crown-alignment") / "crown.stl").string();
    if (CQNLExportData().WriteBinarySTL(path, const_cast<CObjTriMesh*>(&crown)) != 0 ||
        CCastIO().ImportGeometry(path, &imported) != 0)
        return false;
    imported.CalcBoundingBox();
    imported.CalcNormals();
    return true;
}

} // namespace

// The axis is a fit of the triangle normals weighted by area: the crown as sampled (9,000
// triangles, dense round the apex) and as read by Import Crown (cut into ~50,000 even
// triangles) give the same upright axis within a degree.
TEST(CrownAlignment, TheAxisDoesNotDependOnHowFinelyTheCrownIsCut)
{
    ImportedCrownScene scene;
    QNL_LOAD_SHARED_SCANS(MakeImportedCrownScene(scene), "dental/upper_ios_100k.stl");
    CObjTriMesh imported;
    ASSERT_TRUE(ReadAsImported(scene.crown, imported));
    ASSERT_GT(imported.GetNumTriangles(), 3 * scene.crown.GetNumTriangles());
    float coarse[3], fine[3];
    ASSERT_EQ(CCastCrownAlignment().CrownAxis(&scene.crown, coarse), 0);
    ASSERT_EQ(CCastCrownAlignment().CrownAxis(&imported, fine), 0);
    const double cosine = coarse[0] * fine[0] + coarse[1] * fine[1] + coarse[2] * fine[2];
    EXPECT_GT(cosine, std::cos(M_PI / 180));
    EXPECT_GT(fine[2], 0.99f) << "the crown stands upright";
}

// The crown is moved 35 degrees about a tilted axis and 12 mm away; the pick on the tooth's
// cusp tip brings every crown vertex back within a mean of 0.25 mm (the fitting surface is a
// ray sampling of the tooth, not the scan's own triangles), whether it is seated as sampled or
// as Import Crown reads it.
TEST(CrownAlignment, PickOnTheToothSeatsTheMovedCrown)
{
    ImportedCrownScene scene;
    QNL_LOAD_SHARED_SCANS(MakeImportedCrownScene(scene), "dental/upper_ios_100k.stl");
    CObjTriMesh imported;
    ASSERT_TRUE(ReadAsImported(scene.crown, imported));
    const CObjTriMesh* crowns[] = {&scene.crown, &imported};
    for (const CObjTriMesh* seated : crowns) {
        CObjTriMesh crown(*seated);
        const float shift[3] = {6, -4, 9};
        MoveAway(crown, 35, shift);
        ASSERT_GT(MeanDistance(crown, *seated), 5.0);
        CObjPtCloud margin;
        ASSERT_EQ(CCastCrownAlignment().AlignCrown(&crown, &scene.model, scene.tip, &margin), 0)
            << seated->GetNumTriangles();
        EXPECT_LT(MeanDistance(crown, *seated), 0.25);
        // The margin line runs round the crown's inner margin, at most one sample row (under
        // 1 mm) above the margin plane.
        ASSERT_GT(margin.GetNumPoints(), 100);
        for (const CQNLPt& p : margin.m_Points) {
            EXPECT_GT(p.z, scene.margin - 0.3f);
            EXPECT_LT(p.z, scene.margin + 1.0f);
        }
    }
}

// Stage 2: whichever sign the plane fit gives, the axis leaves the crown's centre towards its
// closed side; turned upside down the crown's axis turns with it.
TEST(CrownAlignment, AxisPointsToTheClosedSide)
{
    ImportedCrownScene scene;
    QNL_LOAD_SHARED_SCANS(MakeImportedCrownScene(scene), "dental/upper_ios_100k.stl");
    EXPECT_GT(AxisZ(scene.crown), 0.95);
    CObjTriMesh flipped(scene.crown);
    const float R[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1}, t[3] = {0, 0, 0};
    CQNLMeshFunc().TransformMesh(&flipped, &flipped, R, t);
    flipped.CalcNormals();
    EXPECT_LT(AxisZ(flipped), -0.95);
}

// A crown without a single border ring (a stump with a smooth wall and no margin edge) is stood
// upright and then refused; the mean normal far from every vertex is +Z.
TEST(CrownAlignment, WithoutBorderRingTheCrownStaysUprightAndFails)
{
    CObjTriMesh stump;
    MakeStump(stump, 3.0f, 6.0f, 0.0f, 0.25f);
    MoveAway(stump, 40, std::array<float, 3>{1, 2, 3}.data());
    ASSERT_LT(std::fabs(AxisZ(stump)), 0.9);
    CObjTriMesh model;
    MakeStump(model, 3.0f, 6.0f, 0.0f, 0.25f);
    const float picked[3] = {0, 0, 9};
    CObjPtCloud margin;
    CCastCrownAlignment alignment;
    EXPECT_EQ(alignment.AlignCrown(&stump, &model, picked, &margin), -1);
    EXPECT_GT(std::fabs(AxisZ(stump)), 0.99);
    EXPECT_EQ(margin.GetNumPoints(), 0);
    const float far[3] = {100, 100, 100};
    float normal[3];
    alignment.LocalMeanNormal(&model, far, normal);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[1], 0.0f);
    EXPECT_EQ(normal[2], 1.0f);
}
