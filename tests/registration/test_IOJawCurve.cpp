// The dental-arch curve: point counts of legs and arc, the placement at the anchor (first leg
// along -Y, arch on the +X side, plane z = anchor z), the mirror symmetry, a leg length of 0 and
// a half-line angle of 90 degrees or more.
#include <gtest/gtest.h>

#include <cmath>

#include "registration/CIOJawCurve.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

struct CCurveCase {
    float a, alphaDegrees, R;
    int legPoints, arcPoints; // per side
};

} // namespace

TEST(IOJawCurve, PointCountsAndPlacementAtTheAnchor)
{
    MeshTestDocument();
    const CCurveCase cases[] = {
        {33.0f, 17.0f, 18.5f, 66, 48}, // the tool's defaults
        {0.0f, 17.0f, 18.5f, 0, 48},   // no legs: the arc starts on the anchor
        {10.0f, 90.0f, 5.0f, 20, 0},   // no arc
        {10.0f, 120.0f, 5.0f, 20, 0},
        {7.3f, 40.0f, 12.0f, 15, 21},
    };
    const float anchor[3] = {4.0f, -7.0f, 2.5f};
    for (const CCurveCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.alphaDegrees << " " << c.R);
        CIOJawCurve curve;
        curve.Build(anchor, c.a, c.alphaDegrees * kDeg, c.R, 0.5f);
        const std::vector<CQNLPt>& P = curve.m_Curve.m_Points;
        ASSERT_EQ(static_cast<int>(P.size()), 2 * (c.legPoints + c.arcPoints) + 1);
        EXPECT_EQ(curve.m_ArcLength.size(), P.size());
        EXPECT_EQ(curve.m_fLineLength, c.a);
        EXPECT_NEAR(P[0].x, anchor[0], 1e-4f);
        EXPECT_NEAR(P[0].y, anchor[1], 1e-4f);
        for (const CQNLPt& p : P) {
            ASSERT_NEAR(p.z, anchor[2], 1e-4f);
            ASSERT_NEAR(p.nz, 1.0f, 1e-5f);
            if (c.alphaDegrees <= 90.0f)
                ASSERT_GE(p.x, anchor[0] - 1e-3f) << "the arch lies on the +X side";
        }
        if (c.legPoints > 0) {
            // The first leg runs along -Y from the anchor.
            EXPECT_NEAR(P[1].x, anchor[0], 1e-4f);
            EXPECT_LT(P[1].y, anchor[1]);
        }
        // The two halves mirror each other about the bottom point's axis: equal distances from
        // the bottom point, point by point.
        const CQNLPt& bottom = P[P.size() / 2];
        for (size_t i = 0; i < P.size() / 2; ++i) {
            const CQNLPt &l = P[i], &r = P[P.size() - 1 - i];
            ASSERT_NEAR(std::hypot(l.x - bottom.x, l.y - bottom.y), std::hypot(r.x - bottom.x, r.y - bottom.y), 2e-3f)
                << i;
        }
        if (c.alphaDegrees <= 90.0f) {
            const float sweep = 3.14159265f / 2 - c.alphaDegrees * kDeg;
            EXPECT_NEAR(curve.m_ArcLength.back(), 2 * c.a + 2 * c.R * sweep, 0.05f);
        }
    }
}

TEST(IOJawCurve, EvaluateInterpolatesAlongTheCurveAndKeepsTheEnds)
{
    MeshTestDocument();
    CIOJawCurve curve;
    const float anchor[3] = {0, 0, 0};
    curve.Build(anchor, 10.0f, 30.0f * kDeg, 8.0f, 0.5f);
    float p[3], side[3], tangent[3], normal[3];
    curve.Evaluate(2.25f, false, p, side, tangent, normal);
    EXPECT_NEAR(p[0], 0.0f, 1e-4f);
    EXPECT_NEAR(p[1], -2.25f, 1e-4f);
    EXPECT_NEAR(tangent[1], -1.0f, 1e-5f) << "forwards along the first leg";
    EXPECT_NEAR(side[0], -1.0f, 1e-5f);
    EXPECT_NEAR(normal[2], 1.0f, 1e-5f);
    curve.Evaluate(-3.0f, true, p, side, tangent, normal);
    EXPECT_NEAR(p[1], 3.0f, 1e-4f) << "before the start: the first segment, extended";
    EXPECT_NEAR(tangent[1], 1.0f, 1e-5f);
    curve.Evaluate(1e6f, false, p, side, tangent, normal);
    const CQNLPt& last = curve.m_Curve.m_Points.back();
    EXPECT_GT(std::hypot(p[0] - last.x, p[1] - last.y), 1e5f) << "beyond the end: the last segment, extended";
}
