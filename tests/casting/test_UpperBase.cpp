// The upper base plate: patch cut, rim profile, texture tiles and the one-call base.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "casting/construction/CCastOKBase.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/QnlPaths.h"
#include "tests/casting/AreaFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

int BorderCount(CObjTriMesh& mesh)
{
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(&mesh, borders);
    for (CObjPtCloud* b : borders)
        delete b;
    return static_cast<int>(borders.size());
}

// The plate's top above the dome: the highest hit of a vertical ray through (x, y), minus the
// dome's height there.
float TopAboveDome(CObjTriMesh& plate, float x, float y)
{
    plate.CalcBoundingBox();
    plate.BuildMeshGrid(plate.GetAverageEdgeLength());
    const float O[3] = {x, y, 50.0f}, down[3] = {0, 0, -1};
    int triangle = -1;
    float hit[3];
    plate.GetMeshGrid()->FirstHitOnRay(O, down, triangle, hit);
    return triangle < 0 ? -1.0f : hit[2] - DomeZ(x, y);
}

// The library archive of the test's own program folder.
class UpperBaseArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = TestTempDir(std::string("upperbase-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetQnlProgramFolder(m_Folder);
        MakeReliefTile(m_Tile);
    }
    void TearDown() override { SetQnlProgramFolder({}); }
    std::filesystem::path m_Folder;
    CObjTriMesh m_Tile;
};

} // namespace

TEST(UpperBase, PatchIsTheSameForBothBorderDirectionsAndASkeletonLeavesARing)
{
    CObjTriMesh dome;
    MakeDome(dome);
    CCastOKBase base;
    double areas[2];
    CObjTriMesh patch;
    for (const bool ccw : {true, false}) {
        CObjPtCloud border;
        MakeDomeBorder(border, 6.0f, ccw);
        ASSERT_EQ(base.CutBasePatch(&dome, &border, &patch, 0), 0);
        areas[ccw ? 0 : 1] = MeshArea(patch);
        EXPECT_EQ(border.m_Points[1].y > 0, ccw) << "the border is not changed";
    }
    EXPECT_NEAR(areas[0], std::numbers::pi * 36, 4.0);
    EXPECT_NEAR(areas[0], areas[1], 0.05);

    for (const bool ccw : {true, false}) {
        CObjPtCloud skeleton;
        MakeDomeBorder(skeleton, 2.0f, ccw);
        CObjTriMesh ring;
        ASSERT_EQ(base.CutBasePatch(&patch, &skeleton, &ring, 1), 0);
        EXPECT_EQ(BorderCount(ring), 2);
        EXPECT_NEAR(MeshArea(ring), areas[0] - std::numbers::pi * 4, 1.0);
    }
    CObjPtCloud tooFew;
    tooFew.m_Points.resize(2);
    EXPECT_EQ(base.CutBasePatch(&dome, &tooFew, &patch, 0), -1);
}

TEST(UpperBase, RimProfileComesDownToAQuarterOfTheThickness)
{
    // A flat base and a work mesh 1 mm above it over [0, 6]^2; rim height c = 0.25.
    CObjTriMesh base, work;
    MakeSheet(base, 16, 16, 0.5f, 0.0f, -1.0f, -1.0f);
    MakeSheet(work, 30, 30, 0.2f, 1.0f);
    const float c = 0.25f;
    std::vector<float> offsets(work.m_Points.size(), 0.02f);
    CCastOKBase().EdgeProfileOffsets(&base, &work, c, offsets);
    struct Case {
        float x, y, expected;
    } cases[] = {
        {0.0f, 3.0f, -(1.0f - c)},                                    // on the rim
        {6.0f, 6.0f, -(1.0f - c)},                                    // a corner of the rim
        {0.4f, 3.0f, -(1.0f - c) * (1.0f - std::sqrt(1.0f - 0.36f))}, // 0.4 mm in
        {0.8f, 3.0f, -(1.0f - c) * (1.0f - std::sqrt(1.0f - 0.04f))}, // 0.8 mm in
        {1.2f, 3.0f, 0.02f},                                          // beyond 1 mm: texture kept
        {3.0f, 3.0f, 0.02f},
    };
    for (const Case& k : cases) {
        int index = -1;
        for (size_t i = 0; i < work.m_Points.size(); ++i)
            if (std::abs(work.m_Points[i].x - k.x) < 1e-3f && std::abs(work.m_Points[i].y - k.y) < 1e-3f)
                index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        EXPECT_NEAR(offsets[static_cast<size_t>(index)], k.expected, 2e-3f) << k.x << ", " << k.y;
    }
}

TEST(UpperBase, TileRepeatsOverThePlaneAndAFlatTileGivesNoRelief)
{
    CObjTriMesh tile, probe;
    MakeReliefTile(tile);
    // Vertices at x = 1 (inside), 3 = xmax + half a width, -0.5 and 5.5 (whole periods away),
    // each at y = 7 (wrapped in y as well).
    for (const float x : {1.0f, 3.0f, -0.5f, 1.5f, 5.5f})
        AddTestPoint(probe, x, 7.0f, 0.0f);
    std::vector<float> offsets;
    CCastOKBase base;
    base.SampleTexture(&probe, &tile, offsets, 3.0f);
    ASSERT_EQ(offsets.size(), 5u);
    EXPECT_NEAR(offsets[0], 3 * 0.05f, 2e-3f);
    EXPECT_NEAR(offsets[1], offsets[0], 2e-3f);
    EXPECT_NEAR(offsets[2], 3 * 0.05f * (1.0f - 1.0f), 2e-3f);
    EXPECT_NEAR(offsets[3], offsets[2], 2e-3f);
    EXPECT_NEAR(offsets[4], offsets[2], 2e-3f);

    // A tile standing on edge (no x extent): zero offsets, no endless wrapping.
    CObjTriMesh edge;
    AddTestPoint(edge, 0, 0, 0);
    AddTestPoint(edge, 0, 1, 0);
    AddTestPoint(edge, 0, 0, 1);
    AddTestTriangle(edge, 0, 1, 2);
    std::vector<float> none(5, 0.5f);
    base.SampleTexture(&probe, &edge, none, 1.0f);
    for (const float o : none)
        EXPECT_EQ(o, 0.5f);

    // The fine texture stays within +-0.03 mm.
    std::srand(7);
    base.RandomTexture(&probe, offsets);
    for (const float o : offsets)
        EXPECT_LE(std::abs(o), CCastOKBase::kFineAmplitude);
}

TEST_F(UpperBaseArchive, PlainPlateKeepsItsThicknessInsideTheRimAndAMissingTileFailsOnlyItsTexture)
{
    ASSERT_TRUE(WriteLibraryArchive(m_Folder, {{"PlatteMittelTex.ois", &m_Tile}}));
    CObjTriMesh dome, patch;
    MakeDome(dome);
    CObjPtCloud border;
    MakeDomeBorder(border, 6.0f, true);
    CCastOKBase base;
    ASSERT_EQ(base.CutBasePatch(&dome, &border, &patch, 0), 0);
    const std::vector<float> thickness(patch.m_Points.size(), 0.6f);

    CObjTriMesh plain;
    ASSERT_EQ(base.BuildPlate(&patch, thickness, 1, CCastOKBase::kWithoutTexture, &plain), 0);
    EXPECT_TRUE(CheckCastingMesh(&plain).Passes());
    EXPECT_NEAR(TopAboveDome(plain, 0.0f, 0.0f), 0.6f, 0.05f);
    EXPECT_NEAR(TopAboveDome(plain, 3.0f, -2.0f), 0.6f, 0.05f);
    // At the rim the top has come down to a quarter of the thickness.
    EXPECT_LT(TopAboveDome(plain, 5.9f, 0.0f), 0.3f);

    for (const int texture : {CCastOKBase::kBaseFine, CCastOKBase::kBaseMedium}) {
        CObjTriMesh plate;
        EXPECT_EQ(base.BuildPlate(&patch, thickness, 1, texture, &plate), 0) << texture;
        EXPECT_GT(plate.GetNumTriangles(), 0);
        if (texture == CCastOKBase::kBaseMedium) {
            // The tile's relief, 0.1 mm at x = 0.5 and 0 at x = 1.5, rides on the thickness.
            EXPECT_NEAR(TopAboveDome(plate, 0.5f, 0.3f), 0.7f, 0.04f);
            EXPECT_NEAR(TopAboveDome(plate, 1.5f, 0.3f), 0.6f, 0.04f);
        }
    }
    CObjTriMesh rough;
    EXPECT_EQ(base.BuildPlate(&patch, thickness, 1, CCastOKBase::kBaseRough, &rough), -1);
    EXPECT_EQ(base.BuildPlate(&patch, std::vector<float>(3, 0.6f), 1, 0, &rough), -1) << "one entry per vertex";
}

TEST(UpperBase, OneCallBaseLiftsThePatchOnlyForAnOffsetAboveAThousandth)
{
    CObjTriMesh dome;
    MakeDome(dome);
    CObjPtCloud border;
    MakeDomeBorder(border, 4.0f, false);
    CCastOKBase base;
    for (const auto& [offset, top] : {std::pair{0.001f, 0.5f}, std::pair{0.3f, 0.8f}}) {
        CObjTriMesh plate;
        ASSERT_EQ(base.CreateBase(&dome, &border, 0.5f, offset, &plate), 0) << offset;
        EXPECT_NEAR(TopAboveDome(plate, 1.0f, 1.0f), top, 0.05f) << offset;
        EXPECT_TRUE(CheckCastingMesh(&plate).Passes()) << offset;
    }
    CObjTriMesh plate;
    EXPECT_EQ(base.CreateBase(&dome, &border, 0.0f, 0.0f, &plate), -1);
}
