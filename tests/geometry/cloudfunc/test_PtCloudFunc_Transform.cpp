/*
 * Checks rigid transforms of single point records and whole clouds, forward and inverse, against a
 * reference computed here in double. Rigid supplies the rotation and translation handed to the
 * code under test, and its Apply gives the expected positions and normals. The cloud tests cover a
 * separate destination, the same cloud as source and destination, and an empty source. Besides the
 * coordinates they pin down which attributes and cached values are carried over, recomputed or
 * dropped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "tests/geometry/PolylineFixtures.h"

using namespace fixtures;

namespace {

// Rotation of 0.7 rad about the unit axis (1, 2, 2) / 3, row by row, and a translation.
struct Rigid {
    float R[9];
    float t[3] = {5.0f, -3.0f, 2.5f};
    // Builds the matrix by Rodrigues' formula: (1 - c) u u^T, plus c on the diagonal, plus s times
    // the cross-product matrix of u.
    Rigid()
    {
        const double a = 0.7, c = std::cos(a), s = std::sin(a);
        const double u[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double v = (1 - c) * u[i] * u[j] + (i == j ? c : 0.0);
                // On the diagonal this can be 3 or -1, outside u, so it is used only in the branch
                // below.
                const int k = 3 - i - j; // the remaining axis for i != j
                if (i != j) {
                    // Minus for the pairs (0,1), (1,2) and (2,0), plus for their mirrors. With c =
                    // 0.765 and s = 0.644, R[1] is 0.052 - 0.429 = -0.377 and R[3] is 0.052 +
                    // 0.429 = 0.482.
                    const double sign = ((i + 1) % 3 == j) ? -1.0 : 1.0;
                    v += sign * s * u[k];
                }
                // Apply reads these rounded floats, so the reference and the code under test use
                // the same matrix.
                R[3 * i + j] = static_cast<float>(v);
            }
    }
    // R p + t in double, independently of the math core.
    void Apply(const float* p, double* out, bool withT = true) const
    {
        // p must point to three consecutive floats; callers pass the address of x or nx. Normals
        // are directions, so they are rotated with withT false and never shifted.
        for (int i = 0; i < 3; ++i)
            out[i] = R[3 * i] * double(p[0]) + R[3 * i + 1] * double(p[1]) + R[3 * i + 2] * double(p[2]) +
                     (withT ? t[i] : 0.0);
    }
};

void AddNormals(CObjPtCloud& pl)
{
    for (size_t i = 0; i < pl.m_Points.size(); ++i) {
        CQNLPt& p = pl.m_Points[i];
        // Unit normals that turn from point to point, so a normal attached to the wrong record
        // shows up.
        const float a = 0.3f * i;
        p.nx = std::cos(a);
        p.ny = std::sin(a);
        p.nz = 0.0f;
    }
}

} // namespace

TEST(PtCloudFuncTransform, PointRecordsMoveAndKeepColourAndState)
{
    Rigid T;
    CQNLPtCloudFunc f;
    CQNLPt src = Pt(1, 2, 3);
    src.nx = 0;
    src.ny = 0;
    src.nz = 1;
    src.state = 42;
    src.colour = 0x123456;
    CQNLPt dst;
    dst.colour = 0x00FF00;
    f.TransformPoint(&src, &dst, T.R, T.t);
    double e[3], en[3];
    T.Apply(&src.x, e);
    T.Apply(&src.nx, en, false);
    EXPECT_NEAR(dst.x, e[0], 1e-5);
    EXPECT_NEAR(dst.y, e[1], 1e-5);
    EXPECT_NEAR(dst.z, e[2], 1e-5);
    EXPECT_NEAR(dst.nx, en[0], 1e-6);
    EXPECT_NEAR(dst.ny, en[1], 1e-6);
    EXPECT_NEAR(dst.nz, en[2], 1e-6);
    EXPECT_EQ(dst.state, 42);
    EXPECT_EQ(dst.colour, 0x00FF00) << "the destination's colour is not touched";

    // In place, then back: the original record up to rounding.
    CQNLPt p = src;
    // Source and destination are one record here, so the old x, y and z must all be read before
    // any of them is overwritten.
    f.TransformPoint(&p, &p, T.R, T.t);
    f.InverseTransformPoint(&p, &p, T.R, T.t);
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
    EXPECT_NEAR(p.nz, 1, 1e-6);
    EXPECT_EQ(p.state, 42);
    EXPECT_EQ(p.colour, 0x123456);
}

TEST(PtCloudFuncTransform, IntoAnotherCloudKeepsColoursStatesAndCarriesCaches)
{
    Rigid T;
    CQNLPtCloudFunc f;
    CObjPtCloud src;
    RandomPolyline(src, 1500, 5); // above 1000 points: the parallel path
    AddNormals(src);
    src.m_nScanId = 7;
    CObjPtCloud dst;
    // The destination starts with its own name, scan id and point, to show what survives: the name
    // stays, while the id and the points are replaced.
    dst.SetName("target");
    dst.m_nScanId = 99;
    dst.AddPoint(Pt(100, 100, 100)); // cleared first
    f.TransformCloud(&src, &dst, T.R, T.t);

    ASSERT_EQ(dst.GetNumPoints(), 1500);
    EXPECT_EQ(dst.GetName(), "target");
    EXPECT_EQ(dst.m_nScanId, 7);
    EXPECT_GT(src.m_fAvgPointDistance, 0.0f) << "computed on the source first";
    // A rigid motion keeps distances, so the cached average is handed over unchanged instead of
    // being computed again.
    EXPECT_EQ(dst.m_fAvgPointDistance, src.m_fAvgPointDistance);
    float box[6] = {1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
    for (int i = 0; i < 1500; ++i) {
        const CQNLPt& s = src.m_Points[i];
        const CQNLPt& d = dst.m_Points[i];
        double e[3], en[3];
        T.Apply(&s.x, e);
        T.Apply(&s.nx, en, false);
        EXPECT_NEAR(d.x, e[0], 1e-4);
        EXPECT_NEAR(d.y, e[1], 1e-4);
        EXPECT_NEAR(d.z, e[2], 1e-4);
        EXPECT_NEAR(d.nx, en[0], 1e-5);
        EXPECT_NEAR(d.ny, en[1], 1e-5);
        EXPECT_NEAR(d.nz, en[2], 1e-5);
        EXPECT_EQ(d.state, s.state);
        EXPECT_EQ(d.colour, s.colour);
        box[0] = std::min(box[0], d.x);
        box[1] = std::max(box[1], d.x);
        box[2] = std::min(box[2], d.y);
        box[3] = std::max(box[3], d.y);
    }
    float b[6];
    dst.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // Exact equality asks for a box taken from the moved points; one put around the source's
    // rotated box would generally be larger.
    EXPECT_EQ(b[0], box[0]);
    EXPECT_EQ(b[1], box[1]);
    EXPECT_EQ(b[2], box[2]);
    EXPECT_EQ(b[3], box[3]);

    // Back with the inverse: the source's positions; the scan id stays the destination's.
    CObjPtCloud back;
    back.m_nScanId = 3;
    f.InverseTransformCloud(&dst, &back, T.R, T.t);
    ASSERT_EQ(back.GetNumPoints(), 1500);
    EXPECT_EQ(back.m_nScanId, 3);
    for (int i = 0; i < 1500; ++i) {
        EXPECT_NEAR(back.m_Points[i].x, src.m_Points[i].x, 1e-4);
        EXPECT_NEAR(back.m_Points[i].y, src.m_Points[i].y, 1e-4);
        EXPECT_NEAR(back.m_Points[i].z, src.m_Points[i].z, 1e-4);
        EXPECT_NEAR(back.m_Points[i].nx, src.m_Points[i].nx, 1e-5);
        EXPECT_EQ(back.m_Points[i].colour, src.m_Points[i].colour);
        EXPECT_EQ(back.m_Points[i].state, src.m_Points[i].state);
    }
}

TEST(PtCloudFuncTransform, InPlaceDropsGridAndCentreKeepsDistance)
{
    Rigid T;
    CQNLPtCloudFunc f;
    CObjPtCloud pl;
    RandomPolyline(pl, 30, 8);
    // The in-place call overwrites the positions, so the expected values need a copy taken
    // beforehand.
    const CObjPtCloud before(pl);
    const float avg = pl.GetAvgPointDistance();
    // Grid and centre are filled on purpose, so that the checks after the transform can see them
    // dropped. Both describe the old positions and would give wrong answers if kept.
    pl.UpdateGrid(1.0f);
    ASSERT_NE(pl.GetGrid(), nullptr);
    float c[3];
    pl.GetCenter(c);
    ASSERT_TRUE(pl.m_bCenterValid);

    f.TransformCloud(&pl, &pl, T.R, T.t);
    EXPECT_EQ(pl.GetGrid(), nullptr);
    EXPECT_FALSE(pl.m_bCenterValid);
    EXPECT_EQ(pl.m_fAvgPointDistance, avg);
    for (int i = 0; i < 30; ++i) {
        double e[3];
        T.Apply(&before.m_Points[i].x, e);
        EXPECT_NEAR(pl.m_Points[i].x, e[0], 1e-4);
        EXPECT_EQ(pl.m_Points[i].colour, before.m_Points[i].colour);
        EXPECT_EQ(pl.m_Points[i].state, before.m_Points[i].state);
    }
    float b[6];
    pl.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    float xmin = pl.m_Points[0].x;
    for (const CQNLPt& p : pl.m_Points)
        xmin = std::min(xmin, p.x);
    EXPECT_EQ(b[0], xmin);
    // The next neighbour query rebuilds the grid over the moved points.
    pl.UpdateGrid(1.0f);
    // The search radius is only 0.01 around the point's new position, so a grid still laid out for
    // the old positions would not find it.
    EXPECT_NE(pl.GetGrid()->FindNearestPoint(pl.m_Points[5].x, pl.m_Points[5].y, pl.m_Points[5].z, 0.01f),
              nullptr);

    f.InverseTransformCloud(&pl, &pl, T.R, T.t);
    for (int i = 0; i < 30; ++i)
        EXPECT_NEAR(pl.m_Points[i].y, before.m_Points[i].y, 1e-4);
}

TEST(PtCloudFuncTransform, EmptySource)
{
    Rigid T;
    CQNLPtCloudFunc f;
    CObjPtCloud empty;
    empty.m_nScanId = 4;
    f.TransformCloud(&empty, &empty, T.R, T.t);
    EXPECT_EQ(empty.GetNumPoints(), 0);
    float b[6];
    empty.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[0], -0.01f, 1e-6); // the all-zero box, widened by the object base
    EXPECT_NEAR(b[1], 0.01f, 1e-6);

    CObjPtCloud dst;
    dst.AddPoint(Pt(1, 1, 1));
    f.TransformCloud(&empty, &dst, T.R, T.t);
    // An empty source still clears the destination and hands over its scan id; the average
    // distance goes to -1, the mark for not computed.
    EXPECT_EQ(dst.GetNumPoints(), 0);
    EXPECT_EQ(dst.m_fAvgPointDistance, -1.0f);
    EXPECT_EQ(dst.m_nScanId, 4);
}
