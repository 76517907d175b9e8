// Rigid-transform solver: pairs built in code with known motions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "registration/CQNLMatchingFunc.h"
#include "tests/support/LogCapture.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A two-cloud match matrix: element (0, 1) with the fixed points a and their partners b.
void TwoCloudMatrix(CQNLMatchMatrix& matrix, const std::vector<float>& a, const std::vector<float>& b)
{
    matrix.Resize(2, 2);
    auto* first = new CMathFloatVector(static_cast<int>(a.size()));
    auto* second = new CMathFloatVector(static_cast<int>(b.size()));
    for (size_t i = 0; i < a.size(); ++i) {
        (*first)[static_cast<int>(i)] = a[i];
        (*second)[static_cast<int>(i)] = b[i];
    }
    matrix.Set(0, 1, new CQNLMatchMatrixElement(first, second));
}

// Points spread over a box, not coplanar.
std::vector<float> SomePoints()
{
    std::vector<float> p;
    for (int i = 0; i < 40; ++i) {
        p.push_back(std::sin(1.3f * i) * 5.0f);
        p.push_back(std::cos(0.7f * i) * 4.0f);
        p.push_back(std::sin(0.31f * i + 1.0f) * 3.0f);
    }
    return p;
}

// b = R^T (a - t): the motion (R, t) carries b onto a.
std::vector<float> MovedBack(const std::vector<float>& a, float ax, float ay, float az, const float* t)
{
    CMathFloatMatrix R(3, 3);
    R.SetRotation(ax, ay, az);
    std::vector<float> b(a.size());
    for (size_t i = 0; i < a.size(); i += 3)
        for (int r = 0; r < 3; ++r)
            b[i + r] = R(0, r) * (a[i] - t[0]) + R(1, r) * (a[i + 1] - t[1]) + R(2, r) * (a[i + 2] - t[2]);
    return b;
}

} // namespace

TEST(MatchingFunc, RecoversAnExactRigidMotion)
{
    const std::vector<float> a = SomePoints();
    const float t[3] = {0.4f, -0.3f, 0.2f};
    const float ax = 0.05f, ay = -0.08f, az = 0.12f;
    CQNLMatchMatrix matrix;
    TwoCloudMatrix(matrix, a, MovedBack(a, ax, ay, az, t));
    CQNLMatchingFunc solver;
    CMathFloatVector parameters(6);
    const float rms = solver.SolveTransforms(&matrix, parameters, nullptr);
    EXPECT_LT(rms, 1e-4f);
    const float expected[6] = {t[0], t[1], t[2], ax, ay, az};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(parameters[i], expected[i], 1e-4f) << i;
}

TEST(MatchingFunc, FrozenRotationsGiveTheMeanOffsetInTheFirstIteration)
{
    const std::vector<float> a = SomePoints();
    std::vector<float> b = a;
    // Offsets that differ per pair: the translation only solve is their mean.
    double mean[3] = {0, 0, 0};
    for (size_t i = 0; i < b.size(); ++i) {
        const float off = (i % 3 == 0 ? 0.5f : (i % 3 == 1 ? -0.25f : 0.1f)) + 0.01f * std::sin(float(i));
        b[i] -= off;
        mean[i % 3] += off;
    }
    for (double& m : mean)
        m /= static_cast<double>(a.size() / 3);
    const std::vector<uint8_t> masks = {0xFF, 0x38 | 0xC0}; // cloud 0's byte and bits 6, 7 play no part
    for (int iterations : {1, 20}) {
        SCOPED_TRACE(iterations);
        CQNLMatchMatrix matrix;
        TwoCloudMatrix(matrix, a, b);
        CQNLMatchingFunc solver;
        solver.m_nMaxIterations = iterations;
        CMathFloatVector parameters(6);
        solver.SolveTransforms(&matrix, parameters, &masks);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(parameters[k], mean[k], 1e-5) << k;
        for (int k = 3; k < 6; ++k)
            EXPECT_EQ(parameters[k], 0.0f) << k;
    }
}

TEST(MatchingFunc, AllFrozenReturnsTheInitialDistanceAndLogsIt)
{
    const std::vector<float> a = SomePoints();
    std::vector<float> b = a;
    for (size_t i = 0; i < b.size(); i += 3)
        b[i] += 2.0f; // every pair 2 apart
    CQNLMatchMatrix matrix;
    TwoCloudMatrix(matrix, a, b);
    CMonitorLogCapture log;
    CQNLMatchingFunc solver;
    solver.m_bVerbose = true;
    CMathFloatVector parameters(6);
    const std::vector<uint8_t> masks = {0, 0x3F};
    EXPECT_FLOAT_EQ(solver.SolveTransforms(&matrix, parameters, &masks), 2.0f);
    EXPECT_TRUE(log.Has("Initial average point distance:   2.000000\n")) << log.Text();
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(parameters[k], 0.0f);
}

TEST(MatchingFunc, SingularSystemGivesAZeroStep)
{
    // All pairs on the x axis: a turn about x has no effect, the normal matrix is singular.
    std::vector<float> a, b;
    for (int i = 0; i < 10; ++i) {
        a.insert(a.end(), {float(i), 0.0f, 0.0f});
        b.insert(b.end(), {float(i) + 0.3f, 0.0f, 0.0f});
    }
    CQNLMatchMatrix matrix;
    TwoCloudMatrix(matrix, a, b);
    CQNLMatchingFunc solver;
    CMathFloatVector parameters(6);
    EXPECT_FLOAT_EQ(solver.SolveTransforms(&matrix, parameters, nullptr), 0.3f);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(parameters[k], 0.0f);
}

TEST(MatchingFunc, AnglesTurnAboutXFirstThenZ)
{
    // (90 deg, 0, 90 deg): the x turn takes (x, y, z) to (x, -z, y), the z turn then to
    // (z, x, y); the z turn first would give (-y, -z, x) instead.
    const float theta[6] = {0, 0, 0, kPi / 2, 0, kPi / 2};
    const float b[4][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 2, 3}};
    const float a[4][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {3, 1, 2}};
    CQNLMatchingFunc solver;
    for (int i = 0; i < 4; ++i) {
        float r[3];
        // Residual of the fixed point a against the turned b: zero when the order is right.
        solver.CalcResiduals(a[i], b[i], nullptr, theta, r);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(r[k], 0.0f, 1e-6f) << i << " " << k;
    }
}

TEST(MatchingFunc, JacobianIsTheExactDerivative)
{
    const float theta[6] = {0.1f, 0.2f, 0.3f, 0.4f, -0.5f, 0.6f};
    const float p[3] = {1.5f, -2.0f, 0.7f};
    CQNLMatchingFunc solver;
    float J[18];
    solver.CalcJacobian(theta, p, J);
    const float zero[3] = {0, 0, 0};
    for (int m = 0; m < 6; ++m) {
        float plus[6], minus[6];
        for (int k = 0; k < 6; ++k)
            plus[k] = minus[k] = theta[k];
        plus[m] += 1e-3f;
        minus[m] -= 1e-3f;
        float rp[3], rm[3];
        solver.CalcResiduals(p, zero, plus, nullptr, rp);
        solver.CalcResiduals(p, zero, minus, nullptr, rm);
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(J[row * 6 + m], (rp[row] - rm[row]) / 2e-3f, 2e-3f) << m << " " << row;
    }
}

TEST(MatchingFunc, ThreeCloudsWithTwoMovingOnes)
{
    // Cloud 0 fixed; clouds 1 and 2 offset; pairs (0, 1), (0, 2) and (1, 2).
    const std::vector<float> p = SomePoints();
    const float t1[3] = {0.2f, 0, 0}, t2[3] = {0, -0.1f, 0.3f};
    const std::vector<float> b1 = MovedBack(p, 0, 0, 0.02f, t1);
    const std::vector<float> b2 = MovedBack(p, 0.03f, 0, 0, t2);
    CQNLMatchMatrix matrix;
    matrix.Resize(3, 3);
    auto element = [](const std::vector<float>& x, const std::vector<float>& y) {
        auto* f = new CMathFloatVector(static_cast<int>(x.size()));
        auto* s = new CMathFloatVector(static_cast<int>(y.size()));
        for (size_t i = 0; i < x.size(); ++i) {
            (*f)[static_cast<int>(i)] = x[i];
            (*s)[static_cast<int>(i)] = y[i];
        }
        return new CQNLMatchMatrixElement(f, s);
    };
    matrix.Set(0, 1, element(p, b1));
    matrix.Set(0, 2, element(p, b2));
    matrix.Set(1, 2, element(b1, b2));
    CQNLMatchingFunc solver;
    CMathFloatVector parameters(12);
    EXPECT_LT(solver.SolveTransforms(&matrix, parameters, nullptr), 1e-4f);
    EXPECT_NEAR(parameters[0], 0.2f, 1e-4f);
    EXPECT_NEAR(parameters[5], 0.02f, 1e-4f);
    EXPECT_NEAR(parameters[7], -0.1f, 1e-4f);
    EXPECT_NEAR(parameters[9], 0.03f, 1e-4f);
}

TEST(MatchingFunc, NormalEquationsEqualThePerPairSums)
{
    // Three clouds with pairs (0, 1), (0, 2), (1, 2) that do not fit, an off-centre offset (the
    // sums come from moments about the means), a motion away from zero and some frozen
    // parameters: N and g must be sum J^T J and -sum J^T r over the pairs, J the derivative of
    // the pair's residual (J_k for cloud k, -J_j for cloud j), over the free variables only.
    std::vector<float> p = SomePoints();
    for (size_t i = 0; i < p.size(); i += 3)
        p[i] += 30.0f;
    const float t1[3] = {0.2f, 0.05f, 0}, t2[3] = {0, -0.1f, 0.3f};
    const std::vector<float> b1 = MovedBack(p, 0.01f, 0, 0.02f, t1);
    std::vector<float> b2 = MovedBack(p, 0.03f, -0.02f, 0, t2);
    for (size_t i = 0; i < b2.size(); ++i)
        b2[i] += 0.01f * std::sin(3.1f * static_cast<float>(i));
    const std::vector<float>* clouds[3] = {&p, &b1, &b2};
    const int pairsOf[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    CQNLMatchMatrix matrix;
    matrix.Resize(3, 3);
    for (const auto& kj : pairsOf) {
        const std::vector<float>& a = *clouds[kj[0]];
        const std::vector<float>& b = *clouds[kj[1]];
        auto* f = new CMathFloatVector(static_cast<int>(a.size()));
        auto* s = new CMathFloatVector(static_cast<int>(b.size()));
        for (size_t i = 0; i < a.size(); ++i) {
            (*f)[static_cast<int>(i)] = a[i];
            (*s)[static_cast<int>(i)] = b[i];
        }
        matrix.Set(kj[0], kj[1], new CQNLMatchMatrixElement(f, s));
    }
    const float theta[12] = {0.01f, -0.02f, 0.03f, 0.004f, -0.006f, 0.008f,
                             -0.03f, 0.01f, 0.02f, -0.005f, 0.007f, 0.002f};
    const std::vector<uint8_t> masks = {0, 0b000100, 0b010001};
    std::vector<int> var; // free variable -> parameter index
    for (int c = 1; c < 3; ++c)
        for (int m = 0; m < 6; ++m)
            if (!(masks[c] & (1u << m)))
                var.push_back(6 * (c - 1) + m);
    const int nv = static_cast<int>(var.size());

    double fullN[12][12] = {}, fullG[12] = {}, e = 0;
    int count = 0;
    CQNLMatchingFunc solver;
    for (const auto& kj : pairsOf) {
        const int k = kj[0], j = kj[1];
        const float* thetaK = k > 0 ? theta + 6 * (k - 1) : nullptr;
        const float* thetaJ = theta + 6 * (j - 1);
        for (size_t i = 0; i < p.size(); i += 3) {
            const float* a = &(*clouds[k])[i];
            const float* b = &(*clouds[j])[i];
            float r[3], Jk[18] = {}, Jj[18];
            solver.CalcResiduals(a, b, thetaK, thetaJ, r);
            if (thetaK)
                solver.CalcJacobian(thetaK, a, Jk);
            solver.CalcJacobian(thetaJ, b, Jj);
            double J[3][12] = {};
            for (int row = 0; row < 3; ++row)
                for (int m = 0; m < 6; ++m) {
                    if (k > 0)
                        J[row][6 * (k - 1) + m] += Jk[row * 6 + m];
                    J[row][6 * (j - 1) + m] -= Jj[row * 6 + m];
                }
            for (int x = 0; x < 12; ++x) {
                for (int y = 0; y < 12; ++y)
                    for (int row = 0; row < 3; ++row)
                        fullN[x][y] += J[row][x] * J[row][y];
                for (int row = 0; row < 3; ++row)
                    fullG[x] -= J[row][x] * r[row];
            }
            e += r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
            ++count;
        }
    }
    CMathFloatMatrix N(nv, nv);
    CMathFloatVector g(nv);
    const float mean = solver.BuildNormalEquations(matrix, theta, masks, N, g);
    EXPECT_NEAR(mean, e / count, 1e-4 * e / count);
    for (int x = 0; x < nv; ++x) {
        EXPECT_NEAR(g[x], fullG[var[x]], 1e-4 * (1.0 + std::fabs(fullG[var[x]]))) << x;
        for (int y = 0; y < nv; ++y)
            EXPECT_NEAR(N(x, y), fullN[var[x]][var[y]], 1e-4 * (1.0 + std::fabs(fullN[var[x]][var[y]]))) << x << " " << y;
    }
}
