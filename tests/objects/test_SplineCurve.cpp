#include <gtest/gtest.h>

#include <cmath>

#include "objects/primitives/CObjSplineCurve.h"
#include "platform/CFile.h"
#include "tests/geometry/PolylineFixtures.h"

using namespace fixtures;

namespace {

// One cubic Bezier segment (knots 0 0 0 0 1 1 1 1) with the given control points.
void Bezier(CObjSplineCurve& c, std::initializer_list<P3> pts)
{
    c.Clear();
    c.m_Knots = {0, 0, 0, 0, 1, 1, 1, 1};
    for (const P3& p : pts)
        c.m_ControlPoints.AddPoint(Pt(p.x, p.y, p.z));
}

} // namespace

TEST(SplineCurve, EvaluateMatchesBernsteinForm)
{
    CObjSplineCurve c;
    Bezier(c, {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}});
    EXPECT_EQ(c.GetDegree(), 3);
    for (float u : {0.0f, 0.1f, 0.5f, 0.77f, 0.99f}) {
        float x, y, z;
        c.Evaluate(u, x, y, z);
        const double a = 1 - u, b1 = 3 * a * a * u, b2 = 3 * a * u * u, b3 = u * u * u;
        EXPECT_NEAR(x, b1 * 1 + b2 * 3 + b3 * 4, 1e-5) << u;
        EXPECT_NEAR(y, b1 * 2 + b2 * 2, 1e-5) << u;
        EXPECT_NEAR(z, b2 * 1, 1e-5) << u;
    }
    float x, y, z;
    c.Evaluate(0.99995f, x, y, z);
    EXPECT_EQ(x, 4.0f) << "above the last knot - 0.0001: the last control point";
    c.Evaluate(-1.0f, x, y, z);
    EXPECT_EQ(x, 0.0f) << "before the range: the first control point";

    // Two segments in Bezier form (inner knot 0.25 three times): the span search finds the
    // second segment from a cached first one and back.
    c.Clear();
    c.m_Knots = {0, 0, 0, 0, 0.25f, 0.25f, 0.25f, 1, 1, 1, 1};
    for (int i = 0; i <= 6; ++i)
        c.m_ControlPoints.AddPoint(Pt(static_cast<float>(i), 0, 0));
    c.Evaluate(0.125f, x, y, z);
    EXPECT_NEAR(x, 1.5f, 1e-5);
    c.Evaluate(0.625f, x, y, z);
    EXPECT_NEAR(x, 4.5f, 1e-5);
    c.Evaluate(0.0625f, x, y, z);
    EXPECT_NEAR(x, 0.75f, 1e-5);
}

// A degree beyond the last control point (more knots than the points allow) has no span that
// the points can fill: evaluation gives the end point instead of reading past the points.
TEST(SplineCurve, DegreeBeyondTheControlPointsGivesTheEndPoint)
{
    CObjSplineCurve c;
    c.m_Knots = {0, 0, 0, 0, 0, 0, 1, 1};
    c.m_ControlPoints.AddPoint(Pt(1, 2, 3));
    c.m_ControlPoints.AddPoint(Pt(4, 5, 6));
    ASSERT_EQ(c.GetDegree(), 5);
    for (float u : {0.0f, 0.5f, 0.9f}) {
        float x, y, z;
        c.Evaluate(u, x, y, z);
        EXPECT_EQ(x, 4.0f) << u;
        EXPECT_EQ(y, 5.0f) << u;
        EXPECT_EQ(z, 6.0f) << u;
    }
}

TEST(SplineCurve, Sampling)
{
    CObjSplineCurve c;
    Bezier(c, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}});
    c.m_ControlPoints.m_Points[0].colour = 0x42;
    CObjPtCloud s;
    c.Sample(&s, 1000);
    ASSERT_EQ(s.GetNumPoints(), 1000);
    EXPECT_EQ(s.m_Points[0].state, 1);
    EXPECT_EQ(s.m_Points[0].colour, 0x42) << "the first sample is the first control point";
    EXPECT_EQ(s.m_Points[999].state, 1);
    EXPECT_EQ(s.m_Points[999].x, 3.0f);
    for (int i = 1; i < 999; ++i)
        ASSERT_EQ(s.m_Points[i].state, 0);

    // Spans shorter than 0.0001 contribute nothing; the budget goes by parameter length.
    c.Clear();
    c.m_Knots = {0, 0, 0, 0, 0.00005f, 0.00005f, 0.00005f, 1, 1, 1, 1};
    for (int i = 0; i <= 6; ++i)
        c.m_ControlPoints.AddPoint(Pt(static_cast<float>(i), 0, 0));
    c.Sample(&s, 10);
    EXPECT_EQ(s.GetNumPoints(), 10);

    // By distance: a straight span of length 3 at spacing 1 gets two inner points; a span
    // shorter than 1.5 spacings only its start.
    Bezier(c, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    c.SampleByDistance(&s, 1.0f);
    ASSERT_EQ(s.GetNumPoints(), 4);
    EXPECT_NEAR(s.m_Points[1].x, 1.0f, 1e-5);
    EXPECT_NEAR(s.m_Points[2].x, 2.0f, 1e-5);
    c.SampleByDistance(&s, 2.1f);
    EXPECT_EQ(s.GetNumPoints(), 2);
    c.SampleByDistance(&s, 0.0f);
    EXPECT_EQ(s.GetNumPoints(), 2) << "no spacing: the span ends only";
    // An empty curve samples to nothing.
    c.Clear();
    c.Sample(&s, 100);
    EXPECT_EQ(s.GetNumPoints(), 0);
    c.SampleByDistance(&s, 0.1f);
    EXPECT_EQ(s.GetNumPoints(), 0);
}

TEST(SplineCurve, RecordInfoAndBox)
{
    CObjSplineCurve c;
    Bezier(c, {{0, 0, 0}, {1, 1, 0}, {2, 1, 2}, {3, 0, 0}});
    c.m_nSpan = 3;
    std::string info;
    c.GetInfo(info);
    EXPECT_EQ(info, "Number of knots: 8\nPolynomial degree: 3\n");
    c.CalcBoundingBox();
    float b[6];
    c.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[0], 0.0f);
    EXPECT_EQ(b[1], 3.0f);
    EXPECT_NEAR(b[3], 0.75f, 1e-3);

    CMemFile mem;
    ASSERT_TRUE(c.Write(mem));
    EXPECT_EQ(mem.GetLength(), 4u + 8 * 4 + 4 + 28 * 4 + 4 + 1 + 4);
    mem.Seek(0, CFile::begin);
    CObjSplineCurve r;
    ASSERT_TRUE(r.Read(mem));
    EXPECT_EQ(r.m_Knots, c.m_Knots);
    ASSERT_EQ(r.m_ControlPoints.GetNumPoints(), 4);
    EXPECT_EQ(r.m_ControlPoints.m_Points[2].z, 2.0f);
    EXPECT_EQ(r.m_nSpan, 3);
    EXPECT_EQ(mem.BytesLeft(), 0u);

    // Short records fail and leave an empty curve.
    for (uint64_t cut : {2u, 20u, 40u, 100u, 153u}) {
        mem.Seek(0, CFile::begin);
        std::vector<unsigned char> bytes(cut);
        ASSERT_EQ(mem.Read(bytes.data(), cut), cut);
        CMemFile shortFile;
        shortFile.Write(bytes.data(), cut);
        shortFile.Seek(0, CFile::begin);
        CObjSplineCurve s;
        EXPECT_FALSE(s.Read(shortFile)) << cut;
        EXPECT_TRUE(s.m_Knots.empty());
        EXPECT_EQ(s.m_ControlPoints.GetNumPoints(), 0);
    }
}
