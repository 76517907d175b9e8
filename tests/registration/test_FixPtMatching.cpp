// Fixed-point pre-registration: exact pairs, translation only, the start transform's rules
// and lists that do not pair.
#include <gtest/gtest.h>

#include <vector>

#include "objects/CObjPtCloud.h"
#include "registration/CFixPtMatchingData.h"
#include "registration/CQNLFixPtMatching.h"
#include "tests/registration/RegistrationFixture.h"
#include "tests/support/LogCapture.h"

using namespace regtest;

namespace {

// Point order is kept, since the tests pair two lists by index: point i of one belongs to point i
// of the other.
CObjPtCloud CloudOf(const std::vector<std::array<float, 3>>& points)
{
    CObjPtCloud cloud;
    for (const auto& p : points) {
        CQNLPt q;
        q.x = p[0];
        q.y = p[1];
        q.z = p[2];
        cloud.AddPoint(q);
    }
    return cloud;
}

// The loop variable is a copy, so it can be transformed in place while the source cloud keeps its
// coordinates. Order is kept as well, so point i of the result still pairs with point i of the
// source.
CObjPtCloud MovedCloud(const CObjPtCloud& cloud, const CMotion& m)
{
    CObjPtCloud out;
    CQNLMathCore math;
    for (CQNLPt p : cloud.m_Points) {
        math.TransformPoint(&p.x, &p.x, m.R, m.t);
        out.AddPoint(p);
    }
    return out;
}

// Picked points on a real scan: vertices spread over the arch.
CObjPtCloud PickedOnScan(int count)
{
    const CObjTriMesh& scan = Scan("lower_full_16k.ply");
    CObjPtCloud picks;
    // The large stride spreads the picks and the modulo wraps them into the vertex list: i = 0, 1,
    // 2 give 17, 5020 and 10023 before wrapping. The picks don't depend on count, so a shorter
    // list is the beginning of a longer one.
    for (int i = 0; i < count; ++i)
        picks.AddPoint(scan.m_Points[(i * 5003 + 17) % scan.m_Points.size()]);
    return picks;
}

} // namespace

TEST(FixPtMatching, ThreeOrMoreExactPairsReproduceTheMotion)
{
    QNL_REQUIRE_SHARED_DATA();
    // Three is the smallest count that can work, because CalcStartTransform refuses two pairs.
    for (int pairs : {3, 4, 8}) {
        SCOPED_TRACE(pairs);
        const CObjPtCloud target = PickedOnScan(pairs);
        // The axis must have unit length for TurnAndShift: 0.36 + 0 + 0.64 = 1.
        const float c[3] = {1, 2, 3}, axis[3] = {0.6f, 0.0f, 0.8f}, shift[3] = {4.0f, -2.0f, 1.0f};
        const CMotion motion = TurnAndShift(c, axis, 40.0f, shift);
        // The moving list is the target moved away; the result must bring it back.
        const CObjPtCloud moving = MovedCloud(target, motion);
        CMonitorLogCapture log;
        CQNLFixPtMatching matcher;
        float result[12];
        ASSERT_EQ(matcher.PreRegister(moving, target, true, result, 0, true), 0);
        float R[9];
        // The result holds the rotation column by column in its first nine floats and the shift in
        // the last three. TransformPoint wants rows, so result[1] has to land in R[3]; without
        // this step the inverse turn would be applied.
        RowsOf(result, R);
        CQNLMathCore math;
        for (int i = 0; i < pairs; ++i) {
            float q[3];
            math.TransformPoint(&moving.m_Points[i].x, q, R, result + 9);
            EXPECT_LT(std::sqrt(math.SquaredDistance(q, &target.m_Points[i].x)), 1e-3f) << i;
        }
        // With exact pairs the start transform lowers the distance, so it must have been kept.
        EXPECT_FALSE(log.Has("Start trafo ignored\n"));
    }
}

TEST(FixPtMatching, MaskFreezingRotationsGivesTheMeanOffsetWithAnExactIdentity)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjPtCloud target = PickedOnScan(5);
    CObjPtCloud moving = target;
    // The x offsets add up to 2.5 over five pairs, a mean of 0.5; those in y and z cancel to 0.
    // They are subtracted from the moving points, so the shift that brings these back is positive.
    const float offsets[5][3] = {{0.5f, 0, 0}, {0.7f, 0.1f, 0}, {0.3f, -0.1f, 0.2f}, {0.5f, 0, -0.2f}, {0.5f, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        moving.m_Points[i].x -= offsets[i][0];
        moving.m_Points[i].y -= offsets[i][1];
        moving.m_Points[i].z -= offsets[i][2];
    }
    CQNLFixPtMatching matcher;
    float result[12];
    ASSERT_EQ(matcher.PreRegister(moving, target, false, result, 0x38, true), 0);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Compared exactly, not within a tolerance: a frozen rotation must not pick up rounding. The
    // identity reads the same by rows and by columns, so RowsOf isn't needed.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(result[i], identity[i]) << i;
    EXPECT_NEAR(result[9], 0.5f, 1e-4f);
    EXPECT_NEAR(result[10], 0.0f, 1e-4f);
    EXPECT_NEAR(result[11], 0.0f, 1e-4f);
}

TEST(FixPtMatching, StartTransformThatRaisesTheDistanceIsIgnored)
{
    // Pairs in place but for the second point: the axis of the first two turns everything
    // away, so the start transform makes the distance larger.
    const CObjPtCloud target = CloudOf({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {5, 5, 5}});
    CObjPtCloud moving = target;
    // The second moving point becomes (10, 10, 0), and the average distance is 10 / 5 = 2. Lining
    // its direction up with (10, 0, 0) takes a turn of 45 degrees, which about z would carry the
    // matching point (0, 10, 0) to about (7.07, 7.07, 0), 7.65 away from its partner.
    moving.m_Points[1].y = 10.0f;
    CMonitorLogCapture log;
    CQNLFixPtMatching matcher;
    float result[12];
    // Dropping the start transform is no failure: the call still returns 0, and only the log tells
    // of it.
    ASSERT_EQ(matcher.PreRegister(moving, target, true, result, 0, true), 0);
    EXPECT_TRUE(log.Has("Start trafo ignored\n")) << log.Text();
    EXPECT_TRUE(log.Has("Initial average point distance: ")) << log.Text();
}

TEST(FixPtMatching, StartTransformFailuresAndTheThirdPairChoice)
{
    CQNLFixPtMatching matcher;
    float R[9], t[3];
    const CObjPtCloud three = CloudOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Two pairs fix an axis but not the turn about it. The next call has enough points, but lists
    // of 3 and 4.
    EXPECT_EQ(matcher.CalcStartTransform(CloudOf({{0, 0, 0}, {1, 0, 0}}), CloudOf({{0, 0, 0}, {1, 0, 0}}), R, t), -1);
    EXPECT_EQ(matcher.CalcStartTransform(three, CloudOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}), R, t), -1);
    // The first two moving points coincide, so they give no axis direction.
    EXPECT_EQ(matcher.CalcStartTransform(CloudOf({{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}), three, R, t), -1);
    // The third moving point lies on the axis through the first two, so no turn about that axis
    // can be read from it.
    EXPECT_EQ(matcher.CalcStartTransform(CloudOf({{0, 0, 0}, {1, 0, 0}, {5, 0, 0}}), three, R, t), -1);
    // Points 2 and 3 lie equally far off the axis, but only point 2 pairs up without a turn:
    // the lower index decides, so the result is the identity.
    const CObjPtCloud target = CloudOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // Pairing by point 3 would turn +Y onto +Z, a quarter turn with R[4] = 0 instead of 1, so the
    // identity check tells the two choices apart.
    const CObjPtCloud moving = CloudOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}});
    ASSERT_EQ(matcher.CalcStartTransform(moving, target, R, t), 0);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(R[i], identity[i], 1e-6f) << i;
    // Opposite directions of the third points give a half turn.
    const CObjPtCloud flipped = CloudOf({{0, 0, 0}, {1, 0, 0}, {0, -1, 0}});
    // The half turn is about the X axis, which the first two points share, giving the diagonal 1,
    // -1, -1. Checking diagonal elements alone makes the test independent of row or column order.
    ASSERT_EQ(matcher.CalcStartTransform(flipped, three, R, t), 0);
    EXPECT_NEAR(R[4], -1.0f, 1e-6f);
    EXPECT_NEAR(R[8], -1.0f, 1e-6f);
}

TEST(FixPtMatching, ListsOfDifferentLengthsDoNotPair)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjPtCloud target = PickedOnScan(4);
    // Its first four picks equal the target's, so the length is the sole reason for refusal.
    const CObjPtCloud moving = PickedOnScan(5);
    CQNLFixPtMatching matcher;
    float result[12];
    EXPECT_EQ(matcher.PreRegister(moving, target, false, result, 0, true), -1);
    EXPECT_EQ(matcher.PreRegister(moving, target, false, result, 0x38, false), -1);
    CFixPtMatchingData data;
    EXPECT_EQ(data.Prepare(moving, target, false), -1);
    // A refused Prepare leaves the matrix element null, so callers must check the return value
    // before using it.
    EXPECT_EQ(data.GetMatchMatrix()->Get(0, 1), nullptr);
    // Lists that don't pair also give 0, so a zero distance alone doesn't prove that two lists
    // coincide.
    EXPECT_EQ(matcher.CalcAvgPairDistance(moving, target), 0.0f);
}

TEST(FixPtMatching, DataCentreIsTheMeanOfAllPoints)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjPtCloud a = PickedOnScan(10);
    CObjPtCloud b = a;
    // With b one unit further along X, the centre over both lists lies 0.5 beyond the mean of a.
    // The loop below adds that 0.5 to each point.
    for (CQNLPt& p : b.m_Points)
        p.x += 1.0f;
    CFixPtMatchingData data;
    ASSERT_EQ(data.Prepare(a, b, false), 0);
    double mean = 0;
    for (const CQNLPt& p : a.m_Points)
        mean += p.x + 0.5;
    EXPECT_NEAR(data.m_Centre[0], mean / 10, 1e-3);
    const CQNLMatchMatrixElement* e = data.GetMatchMatrix()->Get(0, 1);
    ASSERT_NE(e, nullptr);
    // Ten points with three values each make 30.
    EXPECT_EQ(e->m_pFirst->GetSize(), 30);
    EXPECT_EQ(e->m_pSecond->GetSize(), 30);
    // The pair is stored in one direction only, first list to second; the reverse element stays
    // null.
    EXPECT_EQ(data.GetMatchMatrix()->Get(1, 0), nullptr);
}
