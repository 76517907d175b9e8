#include <gtest/gtest.h>

#include <cmath>

#include "meshops/smoothing/CQNLSmoother.h"
#include "tests/geometry/PolylineFixtures.h"

using namespace fixtures;

namespace {

// Distance of p from the segment AB (double).
double SegmentDist(const CQNLPt& p, const CQNLPt& A, const CQNLPt& B)
{
    const double ab[3] = {double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z};
    const double ap[3] = {double(p.x) - A.x, double(p.y) - A.y, double(p.z) - A.z};
    const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    double t = l2 > 0 ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    double d = 0;
    for (int k = 0; k < 3; ++k)
        d += (ap[k] - t * ab[k]) * (ap[k] - t * ab[k]);
    return std::sqrt(d);
}

// Index of the output point at the position of p with state 1, or -1.
int FindJoint(const CObjPtCloud& out, const CQNLPt& p, int from = 0)
{
    for (int i = from; i < out.GetNumPoints(); ++i)
        if (Dist(out.m_Points[i], p) < 1e-5 && out.m_Points[i].state == 1)
            return i;
    return -1;
}

} // namespace

TEST(SmootherSpline, SegmentsPassThroughEveryPointOnce)
{
    CQNLSmoother sm;
    CObjPtCloud pl, out;
    SetPoints(pl, {{0, 0, 0}, {1, 0.5f, 0}, {2, 0, 0.3f}});
    sm.InterpolatePolylineSegments(&pl, 0.1f, &out, 0);
    ASSERT_GT(out.GetNumPoints(), 20);
    EXPECT_EQ(Dist(out.m_Points.front(), pl.m_Points[0]), 0.0);
    EXPECT_EQ(Dist(out.m_Points.back(), pl.m_Points[2]), 0.0);
    int joints = 0;
    for (int i = 0; i < out.GetNumPoints(); ++i) {
        const CQNLPt& p = out.m_Points[i];
        if (Dist(p, pl.m_Points[1]) < 1e-6) {
            ++joints;
            EXPECT_EQ(p.state, 1);
        } else if (i > 0 && i + 1 < out.GetNumPoints()) {
            EXPECT_EQ(p.state, 0);
        }
        if (i > 0)
            EXPECT_NEAR(Dist(out.m_Points[i - 1], p), 0.1, 0.03);
    }
    EXPECT_EQ(joints, 1);

    // A closed square: four segments, the last point a copy of the first.
    Square(pl, 1.0f);
    sm.InterpolatePolylineSegments(&pl, 0.1f, &pl, 1); // in place
    EXPECT_EQ(Dist(pl.m_Points.front(), pl.m_Points.back()), 0.0);
    EXPECT_EQ(pl.GetNumPoints(), 4 * 10 + 1);
    // Without tangents each segment is straight.
    CObjPtCloud sq;
    Square(sq, 1.0f);
    for (const CQNLPt& p : pl.m_Points) {
        double best = 1e9;
        for (int k = 0; k < 4; ++k)
            best = std::min(best, SegmentDist(p, sq.m_Points[k], sq.m_Points[(k + 1) % 4]));
        EXPECT_LT(best, 1e-6);
    }
}

TEST(SmootherSpline, TangentsFromStatesAndNormals)
{
    CQNLSmoother sm;
    CObjPtCloud pl, out;
    SetPoints(pl, {{0, 0, 0}, {2, 0, 0}});
    // Tangents along the segment: a straight segment.
    for (CQNLPt& p : pl.m_Points) {
        p.state = 1;
        p.nx = 1;
    }
    sm.InterpolatePolylineSegments(&pl, 0.1f, &out, 0);
    double bulge = 0;
    for (const CQNLPt& p : out.m_Points)
        bulge = std::max(bulge, SegmentDist(p, pl.m_Points[0], pl.m_Points[1]));
    EXPECT_LT(bulge, 1e-6);
    // Tangents turned 90 degrees (up at the start, down at the end): the segment bulges up by
    // 3/4 of the control points' offset (chord / 3), symmetric about the middle.
    pl.m_Points[0].nx = 0;
    pl.m_Points[0].ny = 1;
    pl.m_Points[1].nx = 0;
    pl.m_Points[1].ny = -1;
    sm.InterpolatePolylineSegments(&pl, 0.1f, &out, 0);
    float top = 0;
    for (const CQNLPt& p : out.m_Points)
        top = std::max(top, p.y);
    EXPECT_NEAR(top, 0.75f * 2.0f / 3.0f, 0.01f);
    // A start tangent only (state 1, 0): the curve leaves upwards and arrives without a
    // prescribed direction; with states 0, 0 the normals are ignored.
    pl.m_Points[1].state = 0;
    sm.InterpolatePolylineSegments(&pl, 0.1f, &out, 0);
    EXPECT_GT(out.m_Points[1].y, 0.05f);
    pl.m_Points[0].state = 0;
    sm.InterpolatePolylineSegments(&pl, 0.1f, &out, 0);
    for (const CQNLPt& p : out.m_Points)
        EXPECT_LT(std::fabs(p.y), 1e-6f);
}

TEST(SmootherSpline, DegenerateInput)
{
    CQNLSmoother sm;
    CObjPtCloud pl, out;
    SetPoints(pl, {{1, 2, 3}});
    SetPoints(out, {{9, 9, 9}});
    sm.InterpolatePolylineSegments(&pl, 0.1f, &out, 0);
    EXPECT_EQ(out.GetNumPoints(), 0) << "open, one point: empty";
    sm.InterpolatePolylineSegments(&pl, 0.1f, &out, 1);
    ASSERT_EQ(out.GetNumPoints(), 2) << "closed, one point: the point and its closing copy";
    EXPECT_EQ(out.m_Points[1].z, 3.0f);
    // A repeated point is a zero-length segment: both ends, no curve, no division by zero.
    SetPoints(pl, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    sm.InterpolatePolylineSegments(&pl, 0.1f, &out, 0);
    EXPECT_EQ(out.GetNumPoints(), 22) << "10 + 1 samples per unit segment, the repeated point twice";
    for (const CQNLPt& p : out.m_Points)
        EXPECT_TRUE(std::isfinite(p.x));
    // Spline smoothing of fewer than two distinct points keeps the points.
    SetPoints(pl, {{5, 5, 5}, {5, 5, 5}});
    sm.SmoothPolylineBySpline(&pl, nullptr, nullptr, 0.1f, &out);
    ASSERT_EQ(out.GetNumPoints(), 2);
    EXPECT_EQ(out.m_Points[0].x, 5.0f);
}

TEST(SmootherSpline, SplineResamplingInPlace)
{
    CQNLSmoother sm;
    CObjPtCloud pl;
    Circle(pl, 10, 1.0f);
    pl.AddPoint(pl.m_Points[0]); // run once round, back to the start
    pl.CalcBoundingBox();
    CObjPtCloud original(pl);
    sm.SmoothPolylineBySpline(&pl, nullptr, nullptr, 0.05f, &pl);
    ASSERT_GT(pl.GetNumPoints(), 100);
    // The former points reappear, in order, with state 1; the samples between them are
    // about 0.05 apart. Between the inner points they stay close to the circle the points
    // came from; the end segments follow the chord direction at the start and the free end
    // condition at the end, and stray further.
    std::vector<int> joints;
    for (const CQNLPt& p : original.m_Points) {
        joints.push_back(FindJoint(pl, p, joints.empty() ? 0 : joints.back()));
        ASSERT_GE(joints.back(), 0);
    }
    double inner = 0, ends = 0;
    for (int i = 0; i < pl.GetNumPoints(); ++i) {
        const CQNLPt& p = pl.m_Points[i];
        const double err = std::fabs(std::hypot(p.x, p.y) - 1.0);
        if (i >= joints[1] && i <= joints[joints.size() - 2])
            inner = std::max(inner, err);
        else
            ends = std::max(ends, err);
        if (i > 0)
            EXPECT_NEAR(Dist(pl.m_Points[i - 1], p), 0.05, 0.02);
    }
    EXPECT_LT(inner, 0.002);
    EXPECT_LT(ends, 0.04);

    // By count: about that many samples, both ends included.
    CObjPtCloud out;
    sm.SmoothPolylineBySplineCount(&original, nullptr, nullptr, 200, &out);
    EXPECT_NEAR(out.GetNumPoints(), 200, 2);
    EXPECT_EQ(Dist(out.m_Points.front(), original.m_Points.front()), 0.0);
    EXPECT_EQ(Dist(out.m_Points.back(), original.m_Points.back()), 0.0);

    // A start tangent fixes the direction at the first point.
    SetPoints(pl, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const float up[3] = {0, 1, 0};
    sm.SmoothPolylineBySpline(&pl, up, nullptr, 0.01f, &out);
    EXPECT_NEAR(out.m_Points[1].x, 0.0f, 0.003f);
    EXPECT_GT(out.m_Points[1].y, 0.005f);
}

TEST(SmootherSpline, NormalsPerpendicularToTheCurve)
{
    CQNLSmoother sm;
    CObjPtCloud pl, out;
    SetPoints(pl, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    const float s = std::sqrt(0.5f);
    for (CQNLPt& p : pl.m_Points) {
        p.nx = s; // tilted 45 degrees towards the line
        p.nz = s;
    }
    sm.OrthogonalizePolylineNormals(&pl, 0, &out);
    for (const CQNLPt& p : out.m_Points) {
        EXPECT_NEAR(p.nx, 0.0f, 1e-6);
        EXPECT_NEAR(p.nz, 1.0f, 1e-6);
    }
    EXPECT_EQ(pl.m_Points[0].nx, s) << "source untouched";

    // Closed circle with normals along z + a tangential part: radial component stays 0, the
    // tangential part is removed.
    Circle(pl, 16, 2.0f);
    for (CQNLPt& p : pl.m_Points) {
        p.nx = -p.y; // tangential
        p.ny = p.x;
        p.nz = 1.0f;
    }
    sm.OrthogonalizePolylineNormals(&pl, 1, &pl);
    for (const CQNLPt& p : pl.m_Points) {
        EXPECT_NEAR(p.nz, 1.0f, 1e-5);
        EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny, 0.0f, 1e-6);
    }
    // A normal parallel to the curve becomes zero; a repeated point leaves it normalised.
    SetPoints(pl, {{0, 0, 0}, {1, 0, 0}});
    pl.m_Points[0].nx = 2;
    pl.m_Points[1].nz = 3;
    sm.OrthogonalizePolylineNormals(&pl, 0, &pl);
    EXPECT_EQ(pl.m_Points[0].nx, 0.0f);
    EXPECT_EQ(pl.m_Points[1].nz, 1.0f);
    SetPoints(pl, {{1, 1, 1}, {1, 1, 1}});
    pl.m_Points[0].nx = 2;
    sm.OrthogonalizePolylineNormals(&pl, 0, &pl);
    EXPECT_EQ(pl.m_Points[0].nx, 1.0f);
}
