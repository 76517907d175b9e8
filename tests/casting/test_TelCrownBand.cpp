// The lingual band of a telescopic crown: widths and angles around a pick, the segment cut and
// the band built from an offset surface.

#include <gtest/gtest.h>

#include <cmath>

#include "casting/crowns/CCastTelCrown.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

constexpr float kDegree = 0.017453292f;

class TelCrownBand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A band around a crown of radius 5: top line at z = 0, base line 1 mm below, both
        // running clockwise seen from +Z as the border of an offset crown does reversed.
        MakeCircle(top, 5.0f, 0.0f, 400, true);
        MakeCircle(crown.m_BandBaseLine, 5.0f, -1.0f, 150, true);
        crown.m_fMaxBandWidth = 1.5f;
        crown.m_fMaxBandAngle = 30.0f * kDegree;
        crown.m_fMinBandAngle = -30.0f * kDegree;
        ASSERT_EQ(crown.InitBandLine(&top, 0.5f, 10.0f * kDegree, &crown.m_BandLine), 0);
        ASSERT_EQ(crown.CalcBandNormals(&crown.m_BandLine), 0);
        n = crown.m_BandLine.GetNumPoints();
        const CQNLPt& p = crown.m_BandLine.m_Points[0];
        pick[0] = p.x, pick[1] = p.y, pick[2] = p.z;
    }
    int Width(int k) const { return crown.m_BandLine.m_Points[static_cast<size_t>((k + n) % n)].state; }
    std::vector<int> Widths() const
    {
        std::vector<int> w;
        for (const CQNLPt& p : crown.m_BandLine.m_Points)
            w.push_back(p.state);
        return w;
    }
    CCastTelCrown crown;
    CObjPtCloud top;
    CObjTriMesh mesh;
    int n = 0;
    float pick[3] = {0, 0, 0};
};

} // namespace

TEST_F(TelCrownBand, WidthChangeFallsOffOverTenPointsAndIsCapped)
{
    ASSERT_GT(n, 100); // 0.2 mm spacing around 31.4 mm
    ASSERT_EQ(crown.AdjustBand(pick, 0.05f, 0.0f, &mesh), 0);
    EXPECT_EQ(Width(0), 550);
    EXPECT_EQ(Width(1), 548);
    EXPECT_EQ(Width(-1), 548);
    EXPECT_EQ(Width(5), 525);
    EXPECT_EQ(Width(10), 500);
    EXPECT_EQ(Width(-10), 500);
    EXPECT_EQ(Width(30), 500);
    EXPECT_GT(mesh.GetNumTriangles(), 2 * n) << "the mesh is rebuilt: strip and lower part";

    // A change beyond the maximum uses the reduced change everywhere; a large negative one
    // never makes a width negative.
    ASSERT_EQ(crown.AdjustBand(pick, 5.0f, 0.0f, &mesh), 0);
    EXPECT_EQ(Width(0), 1500);
    EXPECT_NEAR(Width(1), 1472, 1); // 0.5486 + 0.972 x 0.95
    ASSERT_EQ(crown.AdjustBand(pick, -9.0f, 0.0f, &mesh), 0);
    for (int k = -10; k <= 10; ++k)
        EXPECT_GE(Width(k), 0) << k;
    EXPECT_EQ(Width(0), 0);

    // Nothing to do: the band and the mesh stay.
    const std::vector<int> before = Widths();
    const int triangles = mesh.GetNumTriangles();
    mesh.m_Points[0].x += 1.0f;
    const float moved = mesh.m_Points[0].x;
    ASSERT_EQ(crown.AdjustBand(pick, 0.0f, 0.0f, &mesh), 0);
    EXPECT_EQ(Widths(), before);
    EXPECT_EQ(mesh.GetNumTriangles(), triangles);
    EXPECT_EQ(mesh.m_Points[0].x, moved);
}

TEST_F(TelCrownBand, BandLeavesAtTheEnteredAngleWithinItsLimits)
{
    // Along a nearly straight line (radius 50) the smoothing keeps the angle: 30 degrees up, not
    // the 27.6 degrees an arctangent of the angle would give.
    CObjPtCloud wide, band;
    MakeCircle(wide, 50.0f, 0.0f, 2000, true);
    ASSERT_EQ(crown.InitBandLine(&wide, 0.5f, 30.0f * kDegree, &band), 0);
    ASSERT_EQ(crown.CalcBandNormals(&band), 0);
    for (const CQNLPt& p : band.m_Points)
        ASSERT_NEAR(std::asin(p.nz), 30.0f * kDegree, 0.1f * kDegree);

    // Back on the crown band: 25 degrees more is clamped at 30 at the pick, pointing outward.
    SetUp();
    ASSERT_EQ(crown.AdjustBand(pick, 0.0f, 25.0f * kDegree, &mesh), 0);
    EXPECT_NEAR(crown.m_BandAngles[0], 30.0f * kDegree, 1e-5f);
    EXPECT_NEAR(std::asin(crown.m_BandLine.m_Points[0].nz), 30.0f * kDegree, 1e-3f);
    const CQNLPt& p = crown.m_BandLine.m_Points[0];
    EXPECT_GT(p.nx * p.x + p.ny * p.y, 0.0f);
}

TEST_F(TelCrownBand, CutThereAndBackRestoresAndACutPastTheLoopTakesItAll)
{
    const std::vector<int> before = Widths();
    ASSERT_EQ(crown.CutBandSegment(pick, 0.3f, &mesh), 0);
    EXPECT_EQ(Width(0), 0);
    EXPECT_EQ(Width(1), 0) << "0.3 mm reaches past the next point";
    EXPECT_EQ(Width(2), 52) << "the ramp ahead";
    EXPECT_EQ(Width(-1), 52) << "the ramp behind the start";
    EXPECT_EQ(Width(-8), 486);
    EXPECT_EQ(Width(-9), 500);
    ASSERT_EQ(crown.CutBandSegment(pick, -0.3f, &mesh), 0);
    EXPECT_EQ(Widths(), before);

    const float loop = 2.0f * 3.1415927f * 5.0f;
    ASSERT_EQ(crown.CutBandSegment(pick, 40.0f, &mesh), 0);
    EXPECT_EQ(Widths(), std::vector<int>(static_cast<size_t>(n), 0));
    EXPECT_NEAR(crown.m_fCutLength, loop, 0.05f);
    EXPECT_GT(mesh.GetNumTriangles(), 0) << "a band of width 0 still builds";
}

TEST_F(TelCrownBand, AMovedTopLineKeepsTheLocalWidthsWhenAsked)
{
    ASSERT_EQ(crown.AdjustBand(pick, 0.05f, 0.0f, &mesh), 0);
    CObjPtCloud moved;
    MakeCircle(moved, 5.05f, 0.0f, 400, true);
    ASSERT_EQ(crown.UpdateBandShape(&moved, 0.5f, 10.0f * kDegree, &mesh, true), 0);
    EXPECT_EQ(Width(0), 550);
    EXPECT_EQ(Width(30), 500);
    ASSERT_EQ(crown.UpdateBandShape(&moved, 0.4f, 10.0f * kDegree, &mesh, false), 0);
    EXPECT_EQ(Width(0), 400);
}

TEST_F(TelCrownBand, ShortBandLinesAreRefused)
{
    CObjPtCloud shortTop;
    MakeCircle(shortTop, 0.5f, 0.0f, 40, true); // 3.1 mm: 16 points at 0.2 mm
    CObjPtCloud band;
    EXPECT_EQ(crown.InitBandLine(&shortTop, 0.5f, 0.0f, &band), -1);
    crown.InitBandLine(&shortTop, 0.5f, 0.0f, &crown.m_BandLine);
    const float at[3] = {0.5f, 0.0f, 0.0f};
    EXPECT_EQ(crown.AdjustBand(at, 0.05f, 0.0f, &mesh), -1);
    EXPECT_EQ(crown.CutBandSegment(at, 0.2f, &mesh), -1);
    for (const CQNLPt& p : crown.m_BandLine.m_Points)
        EXPECT_EQ(p.state, 500);
}

TEST(TelCrownBandOnACrown, HeightZeroIsBuiltAtOneMicrometre)
{
    CObjTriMesh raw;
    MakeStump(raw);
    CObjPtCloud border;
    MakeCircle(border, 3.0f, 0.0f, 120);
    CCastTelCrown crown;
    CObjPtCloud top, atZero;
    CObjTriMesh band, bandAtZero;
    ASSERT_EQ(crown.CreateLingualBand(&raw, &border, 0.5f, 10.0f * kDegree, 1.0f, &top, &band), 0);
    float z = 0;
    for (const CQNLPt& p : top.m_Points)
        z += p.z / static_cast<float>(top.GetNumPoints());
    EXPECT_NEAR(z, 1.0f, 0.05f);
    EXPECT_EQ(crown.m_BandBaseLine.GetNumPoints(), static_cast<int>(std::ceil(2.0 * 3.1415927 * 3.0 / 0.2)));

    ASSERT_EQ(crown.UpdateBandHeight(&raw, &border, 0.5f, 10.0f * kDegree, 0.001f, &top, &band), 0);
    ASSERT_EQ(crown.UpdateBandHeight(&raw, &border, 0.5f, 10.0f * kDegree, 0.0f, &atZero, &bandAtZero), 0);
    ASSERT_EQ(atZero.GetNumPoints(), top.GetNumPoints());
    for (size_t i = 0; i < top.m_Points.size(); ++i)
        ASSERT_EQ(atZero.m_Points[i].z, top.m_Points[i].z);
    EXPECT_EQ(bandAtZero.GetNumTriangles(), band.GetNumTriangles());
}

TEST(TelCrownBandOnACrown, FinalCrownCarriesTheBandAndLosesTheModelBelow)
{
    // Stump, its offset crown (1 mm, open) and a block for the model below the margin.
    CObjTriMesh stump, raw;
    MakeStump(stump);
    std::vector<float> field(stump.m_Points.size(), 1.0f);
    CQNLOffsetParallel offsetter;
    offsetter.m_bSilent = 1;
    ASSERT_GE(offsetter.Offset(&stump, &raw, stump.GetAverageEdgeLength(), &field, -1.0f, 1.0f, 1, 1), 0);
    raw.CalcNormals();
    CCastTelCrown crown;
    CObjPtCloud border, top;
    CObjTriMesh band, lower, out;
    ASSERT_EQ(CQNLMeshFunc().GetLongestBorder(&raw, &border), 0);
    ASSERT_EQ(crown.CreateLingualBand(&raw, &border, 0.5f, 10.0f * kDegree, 1.0f, &top, &band), 0);
    MakeCube(lower, 20.0f);
    for (CQNLPt& p : lower.m_Points) {
        p.x -= 10.0f;
        p.y -= 10.0f;
        p.z -= 19.8f; // top face 0.2 mm above the margin
    }
    lower.DropDerivedData();
    lower.CalcNormals();
    lower.CalcBoundingBox();
    CObjTriMesh innerCopy(stump);
    ASSERT_EQ(crown.MergeLingualBand(&lower, &innerCopy, &raw, &band, &out), 0);
    const EdgeCensus census = CountEdges(out);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.inconsistent, 0);
    float box[6];
    out.CalcBoundingBox();
    out.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_GE(box[4], 0.2f - 0.01f) << "nothing below the model's top";
    EXPECT_GT(box[1], 4.0f + 0.3f) << "the band stands out of the 1 mm crown";

    // Crown minus a model that misses it: the crown as it was.
    CObjTriMesh far, difference;
    MakeBall(far, 2, 1.0f, 40.0f);
    EXPECT_EQ(crown.SubtractMesh(&far, &out, &difference), 0);
    EXPECT_EQ(difference.GetNumTriangles(), out.GetNumTriangles());
}
