/*
 * Checks normal estimation, the selection of points above a plane and the projection of a curve
 * onto a cloud. The normal tests go from a cloud too sparse for any fit, through a sphere whose
 * outward direction is known, to a scan whose stored normals are the reference. Results arrive in
 * a second cloud that leaves out points with too few neighbours, so output and source indices
 * match only when the counts are equal.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <vector>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/geometry/cloudfunc/NormalTestClouds.h"
#include "tests/support/TestSupport.h"

using normal_test::MakeCloud;
using normal_test::MakeSphere;
using normal_test::LoadKitten;
using normal_test::Pt;

namespace {

// Multiplies the normals, not the positions. For unit normals the sign tells whether they point to
// the same side, and the size how nearly parallel they are.
float Dot(const CQNLPt& a, const CQNLPt& b)
{
    return a.nx * b.nx + a.ny * b.ny + a.nz * b.nz;
}

} // namespace

TEST(CloudNormals, TooFewNeighboursLeaveEveryPointOut)
{
    CObjPtCloud cloud, out;
    std::vector<CQNLPt> pts;
    // Neighbours are at least 10 apart, so a radius of 1 finds no other point around any of them.
    for (int i = 0; i < 12; ++i)
        pts.push_back(Pt(10.0f * i, 5.0f * (i % 3), 0.0f));
    MakeCloud(cloud, pts);
    // A box left as it is here would fail the 0.011 limit below, which shows that the call
    // recomputes it even without points.
    out.SetBoundingBox(-1, 1, -1, 1, -1, 1);
    CQNLPtCloudFunc f;
    f.ComputeCloudNormals(&cloud, &out, 1.0f, 1);
    EXPECT_EQ(out.GetNumPoints(), 0);
    float box[6];
    out.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // Recomputed about the origin (the stored box keeps its small minimum extent).
    for (float v : box)
        EXPECT_LE(std::fabs(v), 0.011f);
}

TEST(CloudNormals, SphereKeepsColoursAndStatesAndIsOrientedOutward)
{
    CObjPtCloud sphere, out;
    MakeSphere(sphere, 2000, 5.0f, -1.0f);
    // Each point gets its own state and colour, so attributes copied from the wrong point show up.
    // The zeroed normals ensure that the normals found in the output were computed.
    for (int i = 0; i < sphere.GetNumPoints(); ++i) {
        sphere.m_Points[i].state = i;
        sphere.m_Points[i].colour = 0x102030 + i;
        sphere.m_Points[i].nx = sphere.m_Points[i].ny = sphere.m_Points[i].nz = 0.0f;
    }
    CQNLPtCloudFunc f;
    f.ComputeCloudNormals(&sphere, &out, 3.0f * sphere.GetAvgPointDistance(), 1);
    ASSERT_EQ(out.GetNumPoints(), sphere.GetNumPoints());
    for (int i = 0; i < out.GetNumPoints(); ++i) {
        const CQNLPt& p = out.m_Points[i];
        ASSERT_EQ(p.x, sphere.m_Points[i].x);
        ASSERT_EQ(p.state, i);
        ASSERT_EQ(p.colour, 0x102030 + i);
        const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        ASSERT_NEAR(std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz), 1.0f, 1e-4f);
        // The sphere is centred on the origin, so the position divided by r is the true outward
        // normal. A cosine above 0.95 allows about 18 degrees of error and rules out an inward
        // normal.
        EXPECT_GT((p.x * p.nx + p.y * p.ny + p.z * p.nz) / r, 0.95f) << "point " << i;
    }
    // The source keeps its zero normals: only the output has new ones.
    EXPECT_EQ(sphere.m_Points[0].nz, 0.0f);
}

// The stored normals of the kitten scan are the reference: the plane fits agree with them up
// to one sign for the whole cloud, the orientation picks the outward sign everywhere, and the
// result does not depend on the number of threads.
TEST(CloudNormals, KittenAgreesWithItsStoredNormalsUpToOneSign)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud kitten;
    ASSERT_TRUE(LoadKitten(kitten));
    const float radius = 3.0f * kitten.GetAvgPointDistance();
    CQNLPtCloudFunc f;

    CObjPtCloud oriented8, oriented1, raw;
    omp_set_num_threads(8);
    f.ComputeCloudNormals(&kitten, &oriented8, radius, 1);
    f.ComputeCloudNormals(&kitten, &raw, radius, 0);
    omp_set_num_threads(1);
    f.ComputeCloudNormals(&kitten, &oriented1, radius, 1);
    // Without this, later tests on this thread would go on with a single thread.
    omp_set_num_threads(omp_get_num_procs());

    ASSERT_GT(oriented8.GetNumPoints(), kitten.GetNumPoints() * 99 / 100);
    ASSERT_EQ(oriented1.GetNumPoints(), oriented8.GetNumPoints());
    for (int i = 0; i < oriented8.GetNumPoints(); ++i) {
        // Compared without a tolerance: a change that adds up neighbours in an order depending on
        // the threads could fail here through rounding alone.
        ASSERT_EQ(oriented1.m_Points[i].nx, oriented8.m_Points[i].nx);
        ASSERT_EQ(oriented1.m_Points[i].ny, oriented8.m_Points[i].ny);
        ASSERT_EQ(oriented1.m_Points[i].nz, oriented8.m_Points[i].nz);
    }

    // Every output point is a source point (all of them here, so the indices match).
    ASSERT_EQ(oriented8.GetNumPoints(), kitten.GetNumPoints());
    int close = 0, same = 0, opposite = 0, rawFlips = 0, rawKeeps = 0;
    for (int i = 0; i < kitten.GetNumPoints(); ++i) {
        const float d = Dot(oriented8.m_Points[i], kitten.m_Points[i]);
        // 0.9 is about 26 degrees; the sign is ignored here and counted separately.
        if (std::fabs(d) > 0.9f)
            ++close;
        (d > 0.0f ? same : opposite)++;
        (Dot(raw.m_Points[i], kitten.m_Points[i]) > 0.0f ? rawKeeps : rawFlips)++;
    }
    const int n = kitten.GetNumPoints();
    EXPECT_GT(close, n * 9 / 10) << "plane normals follow the surface";
    // Taking the larger count accepts stored normals that all point inward; only agreement on one
    // side is required.
    EXPECT_GT(std::max(same, opposite), n * 98 / 100) << "one global sign after orientation";
    // Shows that the orientation step has work to do: the rarer sign must still make up over 2
    // percent of the raw normals.
    EXPECT_GT(std::min(rawKeeps, rawFlips), n / 50) << "without orientation the signs are mixed";
}

TEST(PointsAbovePlane, CopiesOnlyStrictlyPositivePointsInOrder)
{
    CObjPtCloud cloud, out;
    // Relative to the plane z = 1 the heights are 1, 0, -2 and 0.5, so only the first and last
    // points are copied. The return value 0 is not their count.
    MakeCloud(cloud, {Pt(0, 0, 2, 0, 0, 1, 7), Pt(0, 0, 1), Pt(5, 5, -1), Pt(1, 0, 1.5f, 1, 0, 0, 9)});
    out.AddPoint(Pt(9, 9, 9));
    const float q[3] = {0, 0, 1}, n[3] = {0, 0, 1};
    CQNLPtCloudFunc f;
    EXPECT_EQ(f.PointsAbovePlane(&cloud, &out, q, n), 0);
    ASSERT_EQ(out.GetNumPoints(), 3) << "appended, the point on the plane left out";
    EXPECT_EQ(out.m_Points[1].z, 2.0f);
    EXPECT_EQ(out.m_Points[1].state, 7);
    EXPECT_EQ(out.m_Points[2].nx, 1.0f);
    EXPECT_EQ(out.m_Points[2].state, 9);
}

TEST(ProjectPolylineOntoCloud, DropsPointsWithoutSurfaceAndDensifies)
{
    // A flat cloud z = 0 over [0, 10] x [0, 4], spacing 0.25.
    CObjPtCloud flat, line, out;
    std::vector<CQNLPt> pts;
    for (int j = 0; j <= 16; ++j)
        for (int i = 0; i <= 40; ++i)
            pts.push_back(Pt(0.25f * i, 0.25f * j, 0.0f));
    MakeCloud(flat, pts);
    flat.UpdateGrid(3.0f * flat.GetAvgPointDistance());
    // A curve 3 above, two of its points beyond the cloud's edge.
    MakeCloud(line, {Pt(1, 2, 3, 0, 1, 0, 5), Pt(4, 2, 3), Pt(8, 2, 3), Pt(14, 2, 3), Pt(20, 2, 3)});
    const float down[3] = {0, 0, -1};
    CQNLPtCloudFunc f;
    // A negative spacing adds no points in between. Those at x = 1, 4 and 8 land on the cloud; 14
    // and 20 lie past its edge at 10 and are dropped.
    f.ProjectPolylineOntoCloud(&line, &flat, down, 0.3f * 0.3f, 0.6f, -1.0f, &out);
    ASSERT_EQ(out.GetNumPoints(), 3);
    for (const CQNLPt& p : out.m_Points) {
        EXPECT_NEAR(p.z, 0.0f, 1e-4f);
        // The first curve point has state 5 and a normal along y; neither may reach the output.
        EXPECT_EQ(p.state, 0) << "hits carry their position only";
        EXPECT_EQ(p.ny, 0.0f);
    }
    EXPECT_NEAR(out.m_Points[2].x, 8.0f, 1e-4f);

    f.ProjectPolylineOntoCloud(&line, &flat, down, 0.3f * 0.3f, 0.6f, 1.0f, &out);
    // From x = 1 to 8 with gaps of at most 1 takes at least 8 points. The output is replaced,
    // unlike in PointsAbovePlane: the gaps of 3 and 4 from the first call would break the limit
    // below.
    ASSERT_GT(out.GetNumPoints(), 6);
    for (int i = 1; i < out.GetNumPoints(); ++i) {
        const CQNLPt& a = out.m_Points[i - 1];
        const CQNLPt& b = out.m_Points[i];
        EXPECT_LE(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z), 1.0f + 1e-4f);
    }
}
