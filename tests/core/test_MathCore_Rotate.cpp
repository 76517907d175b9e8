// Rotations and rigid transforms.

#include "MathCoreTest.h"

#include <algorithm>
#include <random>
#include <utility>

namespace {
const CQNLMathCore math;
constexpr float kPi = 3.1415927f;
const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

::testing::AssertionResult MatNear(const float* R, const float* expected, float tol)
{
    for (int k = 0; k < 9; ++k)
        if (!(std::fabs(R[k] - expected[k]) <= tol))
            return ::testing::AssertionFailure()
                   << "element " << k << ": " << R[k] << " != " << expected[k];
    return ::testing::AssertionSuccess();
}

// R R^T = I and det R = 1.
::testing::AssertionResult IsRotation(const float* R, float tol)
{
    float RRt[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            RRt[3 * i + j] = R[3 * i] * R[3 * j] + R[3 * i + 1] * R[3 * j + 1] +
                             R[3 * i + 2] * R[3 * j + 2];
    auto ok = MatNear(RRt, kIdentity, tol);
    if (!ok)
        return ok << " in R R^T";
    const float det = math.Determinant3(R[0], R[1], R[2], R[3], R[4], R[5], R[6], R[7], R[8]);
    if (std::fabs(det - 1.0f) > tol)
        return ::testing::AssertionFailure() << "det " << det;
    return ::testing::AssertionSuccess();
}

Vec3 Rotate(const float* R, const Vec3& v)
{
    const float zero[3] = {0, 0, 0};
    Vec3 out;
    math.TransformPoint(v.data(), out.data(), R, zero);
    return out;
}

Vec3 RandomUnit(std::mt19937& rng)
{
    std::normal_distribution<float> g;
    Vec3 v{g(rng), g(rng), g(rng)};
    math.Normalize(v[0], v[1], v[2]);
    return v;
}
} // namespace

TEST(MathCoreRotations, RotationAboutAxisThroughAPoint)
{
    const Vec3 M{1, 0, 0}, z{0, 0, 1};
    float R[9], t[3];
    math.RotationAboutAxis(M.data(), z.data(), kPi / 2, R, t);
    const float quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(MatNear(R, quarter, 1e-7f));
    const Vec3 p{2, 0, 5};
    float out[3];
    math.TransformPoint(p.data(), out, R, t);
    EXPECT_TRUE(VecNear(out, {1, 1, 5}, 1e-6f));
    math.TransformPoint(M.data(), out, R, t); // the centre stays put
    EXPECT_TRUE(VecNear(out, M, 1e-6f));
    // Right-handed about an oblique axis: a third of a turn about (1, 1, 1) cycles the axes.
    const float s = std::sqrt(1.0f / 3.0f);
    const Vec3 diag{s, s, s}, origin{0, 0, 0}, x{1, 0, 0};
    math.RotationAboutAxis(origin.data(), diag.data(), 2 * kPi / 3, R, t);
    EXPECT_TRUE(VecNear(Rotate(R, x).data(), {0, 1, 0}, 1e-6f));
    EXPECT_TRUE(IsRotation(R, 1e-6f));
}

TEST(MathCoreRotations, RotationFromToWorkedCases)
{
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, mx{-1, 0, 0};
    float R[9];
    math.RotationFromTo(x.data(), y.data(), R);
    const float quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(MatNear(R, quarter, 1e-7f));
    // Opposite: the half turn about the fallback axis (0, -1, 0).
    math.RotationFromTo(x.data(), mx.data(), R);
    const float half[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    EXPECT_TRUE(MatNear(R, half, 1e-6f));
    math.RotationFromTo(x.data(), x.data(), R);
    EXPECT_TRUE(MatNear(R, kIdentity, 0));
    // Opposite vectors along z use the third fallback axis, along y the second.
    const Vec3 z{0, 0, 1}, mz{0, 0, -1}, my{0, -1, 0};
    for (const auto& [f, g] : {std::pair{z, mz}, std::pair{y, my}}) {
        math.RotationFromTo(f.data(), g.data(), R);
        EXPECT_TRUE(VecNear(Rotate(R, f).data(), g, 1e-6f));
        EXPECT_TRUE(IsRotation(R, 1e-6f));
    }
    // A zero vector has no direction to turn: identity.
    const Vec3 zero{0, 0, 0};
    math.RotationFromTo(zero.data(), y.data(), R);
    EXPECT_TRUE(MatNear(R, kIdentity, 0));
}

TEST(MathCoreRotations, RotationFromToRandomPairs)
{
    std::mt19937 rng(99);
    for (int i = 0; i < 500; ++i) {
        const Vec3 f = RandomUnit(rng), g = RandomUnit(rng);
        float R[9], Rt[9];
        math.RotationFromTo(f.data(), g.data(), R);
        ASSERT_TRUE(VecNear(Rotate(R, f).data(), g, 1e-5f)) << "case " << i;
        ASSERT_TRUE(IsRotation(R, 1e-5f)) << "case " << i;
        math.RotationFromToTolerant(f.data(), g.data(), Rt);
        ASSERT_TRUE(MatNear(R, Rt, 1e-6f)) << "case " << i;
    }
}

TEST(MathCoreRotations, TolerantVariantTreatsNearlyParallelAsParallel)
{
    // f and g 1e-5 rad apart: the squared cross product 1e-10 exceeds 1e-30 but not 1e-9.
    // The exact variant turns f onto g; the tolerant one turns f by the same angle about the
    // fixed fallback axis: (0, -1, 0) for x, (0, 0, -1) for y, (-1, 0, 0) for z.
    const float e = 1e-5f, c = std::cos(e), s = std::sin(e);
    struct Case {
        Vec3 f, g, tolerantImage;
    };
    const Case cases[] = {
        {{1, 0, 0}, {c, s, 0}, {c, 0, s}},
        {{0, 1, 0}, {0, c, s}, {s, c, 0}},
        {{0, 0, 1}, {s, 0, c}, {0, s, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.f[0] << k.f[1] << k.f[2]);
        float R[9];
        math.RotationFromTo(k.f.data(), k.g.data(), R);
        EXPECT_TRUE(VecNear(Rotate(R, k.f).data(), k.g, 1e-7f));
        math.RotationFromToTolerant(k.f.data(), k.g.data(), R);
        EXPECT_TRUE(VecNear(Rotate(R, k.f).data(), k.tolerantImage, 1e-7f));
    }
}

TEST(MathCoreRotations, RotateTowards)
{
    const Vec3 v{1, 0, 0}, g{0, 1, 0};
    float out[3] = {9, 9, 9};
    ASSERT_EQ(math.RotateTowards(v.data(), g.data(), 0.0f, out), 0);
    EXPECT_TRUE(VecNear(out, g, 1e-6f));
    ASSERT_EQ(math.RotateTowards(v.data(), g.data(), kPi / 6, out), 0);
    EXPECT_TRUE(VecNear(out, {0.5f, std::sqrt(0.75f), 0}, 1e-6f));
    EXPECT_NEAR(math.AngleBetween(out, g.data()), kPi / 6, 1e-6f);
    out[0] = 9;
    EXPECT_EQ(math.RotateTowards(v.data(), g.data(), kPi / 2, out), -1);
    EXPECT_EQ(math.RotateTowards(v.data(), g.data(), 2.0f, out), -1);
    EXPECT_EQ(out[0], 9.0f);
    // Opposite vectors: the target itself.
    const Vec3 mv{-1, 0, 0};
    ASSERT_EQ(math.RotateTowards(v.data(), mv.data(), 0.5f, out), 0);
    EXPECT_TRUE(VecNear(out, mv, 0));
}

TEST(MathCoreTransforms, FramesAndDirections)
{
    const Vec3 O{1, 2, 3}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    float R[9], t[3];
    math.TransformFromFrames(O.data(), O.data(), x.data(), x.data(), y.data(), y.data(), z.data(),
                             z.data(), R, t);
    EXPECT_TRUE(MatNear(R, kIdentity, 0));
    EXPECT_TRUE(VecNear(t, {0, 0, 0}, 0));

    // The standard frame at O onto a turned frame at O2: each axis lands on its image.
    const float r = std::sqrt(0.5f);
    const Vec3 O2{-4, 0, 1}, U2{r, r, 0}, V2{-r, r, 0}, W2{0, 0, 1};
    math.TransformFromFrames(O.data(), O2.data(), x.data(), U2.data(), y.data(), V2.data(),
                             z.data(), W2.data(), R, t);
    EXPECT_TRUE(VecNear(Rotate(R, x).data(), U2, 1e-7f));
    EXPECT_TRUE(VecNear(Rotate(R, y).data(), V2, 1e-7f));
    float out[3];
    math.TransformPoint(O.data(), out, R, t);
    EXPECT_TRUE(VecNear(out, O2, 1e-6f));
    float R2[9], t2[3];
    math.TransformFromAxisPairs(O.data(), O2.data(), x.data(), U2.data(), y.data(), V2.data(), R2,
                                t2);
    EXPECT_TRUE(MatNear(R2, R, 1e-6f)); // W2 = U2 x V2 is a unit vector up to rounding
    EXPECT_TRUE(VecNear(t2, {t[0], t[1], t[2]}, 1e-5f));

    // Directions: p lands on q and f turns onto g, also with the tolerant rotation.
    const Vec3 p{0, 0, -2}, q{5, 5, 5};
    for (bool tolerant : {false, true}) {
        math.TransformFromDirections(p.data(), q.data(), z.data(), U2.data(), R, t, tolerant);
        math.TransformPoint(p.data(), out, R, t);
        EXPECT_TRUE(VecNear(out, q, 1e-6f));
        EXPECT_TRUE(VecNear(Rotate(R, z).data(), U2, 1e-6f));
    }
}

TEST(MathCoreTransforms, ComposeAndInvert)
{
    const Vec3 a1{0, 0, 1}, a2{1, 0, 0}, M1{1, 2, 0}, M2{0, -1, 3};
    float R1[9], t1[3], R2[9], t2[3];
    math.RotationAboutAxis(M1.data(), a1.data(), 0.7f, R1, t1);
    math.RotationAboutAxis(M2.data(), a2.data(), -1.3f, R2, t2);
    const Vec3 p{0.5f, -2, 4};
    // Reference: the two transforms one after the other.
    float step[3], expected[3];
    math.TransformPoint(p.data(), step, R1, t1);
    math.TransformPoint(step, expected, R2, t2);

    float R[9], t[3];
    math.CombineTransforms(R1, t1, R2, t2, R, t);
    float out[3];
    math.TransformPoint(p.data(), out, R, t);
    EXPECT_TRUE(VecNear(out, {expected[0], expected[1], expected[2]}, 1e-5f));

    // In place: AppendTransform, and CombineTransforms writing over either input.
    float A[9], at[3];
    std::copy(R1, R1 + 9, A);
    std::copy(t1, t1 + 3, at);
    math.AppendTransform(A, at, R2, t2);
    EXPECT_TRUE(MatNear(A, R, 0));
    EXPECT_TRUE(VecNear(at, {t[0], t[1], t[2]}, 0));
    float B[9], bt[3];
    std::copy(R2, R2 + 9, B);
    std::copy(t2, t2 + 3, bt);
    math.CombineTransforms(R1, t1, B, bt, B, bt);
    EXPECT_TRUE(MatNear(B, R, 0));
    EXPECT_TRUE(VecNear(bt, {t[0], t[1], t[2]}, 0));

    // Forward then inverse returns the start, also when out is the input.
    float q[3] = {p[0], p[1], p[2]};
    math.TransformPoint(q, q, R, t);
    math.InverseTransformPoint(q, q, R, t);
    EXPECT_TRUE(VecNear(q, p, 1e-5f));
}
