// The joining of two shape halves at their common last ring and the smoothing of a band of
// rings across the seam.
#include <gtest/gtest.h>

#include <cmath>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Shaping.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/ShapeRingFixtures.h"
#include "tests/support/TriMeshFixtures.h"

using namespace ringfixtures;

namespace {

constexpr float kStep = 6.2831853f / 8.0f;

// Ring r of 8 meridians at radius 3 r and height z0 + dz r; meridian k at angle sign x (k - shift).
void AddRings(CObjPtCloud& grid, int rings, float z0, float dz, float sign, int shift)
{
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < 8; ++k) {
            const float a = sign * kStep * static_cast<float>(k - shift);
            CQNLPt p = At(3.0f * r * std::cos(a), 3.0f * r * std::sin(a), z0 + dz * r);
            grid.AddPoint(p);
        }
    vorlo::SetGridSize(&grid, 8, rings);
    grid.CalcBoundingBox();
}

} // namespace

TEST(ShapeClosed, JoinedHalvesMeetAtTheMidLineAndEndInTheSecondPole)
{
    // First half: pole at z = 0, ring 3 at radius 6 and z = -3. Second half: pole at z = -6,
    // the same ring 3 as its last, its meridians running backwards from meridian 2.
    CObjPtCloud first, second;
    AddRings(first, 4, 0.0f, -1.0f, 1.0f, 0);
    AddRings(second, 4, -6.0f, 1.0f, -1.0f, 2);
    CVorlo_Shaping shaping;
    shaping.JoinShapes(&first, &second);
    ASSERT_EQ(vorlo::GridRings(first.m_nScanId), 7);
    ASSERT_EQ(vorlo::GridMeridians(first.m_nScanId), 8);
    ASSERT_EQ(first.GetNumPoints(), 7 * 8);
    // Every meridian goes on round the same side: ring 4 is the second half's ring 2.
    for (int k = 0; k < 8; ++k) {
        const CQNLPt& p = first.m_Points[4 * 8 + k];
        EXPECT_NEAR(p.x, 6.0f * std::cos(kStep * k), 1e-4f) << "meridian " << k;
        EXPECT_NEAR(p.y, 6.0f * std::sin(kStep * k), 1e-4f) << "meridian " << k;
        EXPECT_FLOAT_EQ(p.z, -4.0f);
        const CQNLPt& pole = first.m_Points[6 * 8 + k];
        EXPECT_EQ(pole.z, -6.0f);
        EXPECT_EQ(pole.x, 0.0f);
    }
}

TEST(ShapeClosed, SmoothRingsEvensABandOnTheMeshAndLeavesOthersAlone)
{
    CObjTriMesh sheet;
    MakeFlatMesh(sheet);
    auto makeShape = [](CObjPtCloud& shape) {
        shape.Clear();
        AddRings(shape, 5, 0.0f, 0.0f, 1.0f, 0);
        for (CQNLPt& p : shape.m_Points) {
            p.x /= 3.0f;
            p.y /= 3.0f;
        }
        shape.m_Points[2 * 8 + 3].x += 0.3f; // a dent in ring 2
    };
    CObjPtCloud shape;
    makeShape(shape);
    const std::vector<CQNLPt> before = shape.m_Points;
    CVorlo_Shaping shaping;
    // Bands that reach the pole ring or the last ring, no iterations or an empty band: nothing.
    struct Band {
        int a, b, n;
    };
    for (const Band& band : {Band{0, 2, 3}, Band{1, 4, 3}, Band{1, 3, 0}, Band{3, 2, 3}}) {
        shaping.SmoothRings(&sheet, &shape, band.a, band.b, band.n);
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ(shape.m_Points[i].x, before[i].x) << "band " << band.a << ".." << band.b;
    }
    // The dent holds a ninth of its own mean: after one pass it lies within 0.05 of where the
    // same pass puts the point without the dent (0.3 before).
    CObjPtCloud even;
    makeShape(even);
    even.m_Points[2 * 8 + 3].x -= 0.3f;
    shaping.SmoothRings(&sheet, &shape, 1, 3, 1);
    shaping.SmoothRings(&sheet, &even, 1, 3, 1);
    const CQNLPt& dent = shape.m_Points[2 * 8 + 3];
    const CQNLPt& smooth = even.m_Points[2 * 8 + 3];
    EXPECT_LT(std::hypot(dent.x - smooth.x, dent.y - smooth.y), 0.05f);
    EXPECT_FLOAT_EQ(dent.z, 0.0f) << "put back onto the mesh";
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(shape.m_Points[k].x, before[k].x) << "the pole ring moved";
        EXPECT_EQ(shape.m_Points[4 * 8 + k].x, before[4 * 8 + k].x) << "the last ring moved";
    }
}

TEST(ShapeClosed, ABallIsShapedFromItsTopAndBottomPoles)
{
    CObjTriMesh ball;
    MakeIcosphere(ball, 3, 3.0f);
    PrepareMesh(ball);
    CVorlo_Shaping shaping;
    CObjPtCloud shape;
    ASSERT_EQ(shaping.BuildTwoPoleShape(&ball, nullptr, 0, &shape, 0.4f), 0);
    const int M = vorlo::GridMeridians(shape.m_nScanId);
    const int R = vorlo::GridRings(shape.m_nScanId);
    ASSERT_GT(R, 4);
    ASSERT_EQ(shape.GetNumPoints(), R * M);
    for (int k = 0; k < M; ++k) {
        EXPECT_EQ(shape.m_Points[k].z, shape.m_Points[0].z);
        EXPECT_EQ(shape.m_Points[static_cast<size_t>(R - 1) * M + k].z, shape.m_Points[static_cast<size_t>(R - 1) * M].z);
    }
    EXPECT_GT(shape.m_Points[0].z, 2.8f);
    EXPECT_LT(shape.m_Points[static_cast<size_t>(R - 1) * M].z, -2.8f);
    for (const CQNLPt& p : shape.m_Points)
        ASSERT_NEAR(std::hypot(p.x, p.y, p.z), 3.0f, 0.1f);

    // Both poles at one point: no axis, no shape.
    CObjPtCloud same;
    same.AddPoint(At(0, 0, 3));
    same.AddPoint(At(0, 0, 3));
    EXPECT_EQ(shaping.BuildTwoPoleShape(&ball, &same, 1, &shape, 0.4f), -1);
}
