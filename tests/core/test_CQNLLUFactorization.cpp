#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathVector.h"
#include "core/math/CQNLBaseMatrix.h"
#include "core/math/CQNLColumnProvider.h"
#include "core/math/CQNLLUFactorization.h"

namespace {

// A dense matrix handed out column by column, with row and column numbers from 1.
class DenseProvider : public CQNLColumnProvider {
public:
    explicit DenseProvider(int n) : m_n(n), m_a(static_cast<size_t>(n) * n, 0.0) {}
    double& At(int i, int j) { return m_a[static_cast<size_t>(i - 1) + static_cast<size_t>(j - 1) * m_n]; }
    int GetBasisColumn(int j, int* rows, double* values) override
    {
        int len = 0;
        for (int i = 1; i <= m_n; i++) {
            if (At(i, j) != 0.0) {
                rows[++len] = i;
                values[len] = At(i, j);
            }
        }
        return len;
    }
    // x = A^-1 b (or A^-T b) by LAPACK, the independent answer.
    std::vector<double> Solve(const std::vector<double>& b, bool transposed)
    {
        CMathMatrix A(m_n, m_n);
        for (int i = 1; i <= m_n; i++)
            for (int j = 1; j <= m_n; j++)
                A(i - 1, j - 1) = transposed ? At(j, i) : At(i, j);
        CMathVector x(m_n);
        for (int i = 0; i < m_n; i++)
            x[i] = b[static_cast<size_t>(i) + 1];
        EXPECT_EQ(A.SolveLinear(x), 0);
        std::vector<double> out(static_cast<size_t>(m_n) + 1, 0.0);
        for (int i = 0; i < m_n; i++)
            out[static_cast<size_t>(i) + 1] = x[i];
        return out;
    }

private:
    int m_n;
    std::vector<double> m_a;
};

// A sparse, diagonally strong random matrix.
void FillRandom(DenseProvider& A, int n, std::mt19937& rng, double density)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0), pick(0.0, 1.0);
    for (int j = 1; j <= n; j++) {
        for (int i = 1; i <= n; i++)
            A.At(i, j) = i == j ? 4.0 + u(rng) : (pick(rng) < density ? u(rng) : 0.0);
    }
}

DenseProvider Identity(int n)
{
    DenseProvider I(n);
    for (int i = 1; i <= n; i++)
        I.At(i, i) = 1.0;
    return I;
}

std::vector<double> RandomVector(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    std::vector<double> v(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; i++)
        v[i] = u(rng);
    return v;
}

void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, double tol)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 1; i < a.size(); i++)
        EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

} // namespace

TEST(CQNLLUFactorization, SolvesMatchDenseLapack)
{
    std::mt19937 rng(7);
    for (int n : {1, 5, 40, 120}) {
        DenseProvider A(n);
        FillRandom(A, n, rng, 0.08);
        CQNLLUFactorization lu;
        lu.SetColumnProvider(&A);
        ASSERT_EQ(lu.Create(n), 0);
        ASSERT_EQ(lu.Factorize(), 0) << n;
        EXPECT_EQ(lu.IsValid(), 1);
        for (int trans = 0; trans < 2; trans++) {
            std::vector<double> b = RandomVector(n, rng), x = b;
            // A = F V: x = V^-1 F^-1 b, and A^T = V^T F^T: x = F^-T V^-T b.
            if (!trans) {
                lu.SolveF(0, x.data());
                lu.SolveV(0, x.data());
            } else {
                lu.SolveV(1, x.data());
                lu.SolveF(1, x.data());
            }
            ExpectNear(x, A.Solve(b, trans != 0), 1e-12);
        }
    }
}

TEST(CQNLLUFactorization, IdentityNeedsNoMultipliers)
{
    const int n = 6;
    DenseProvider A = Identity(n);
    CQNLLUFactorization lu;
    lu.SetColumnProvider(&A);
    ASSERT_EQ(lu.Create(n), 0);
    ASSERT_EQ(lu.Factorize(), 0);
    EXPECT_EQ(lu.GetNonZerosF(), 0);
    EXPECT_EQ(lu.GetNonZerosV(), 0);
}

TEST(CQNLLUFactorization, SingularMatricesAreRefused)
{
    const int n = 4;
    DenseProvider zeroColumn(n), dependent(n);
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++) {
            zeroColumn.At(i, j) = j == 3 ? 0.0 : i + 2.0 * j + (i == j);
            dependent.At(i, j) = i * j;  // rank one
        }
    }
    for (DenseProvider* A : {&zeroColumn, &dependent}) {
        CQNLLUFactorization lu;
        lu.SetColumnProvider(A);
        ASSERT_EQ(lu.Create(n), 0);
        EXPECT_EQ(lu.Factorize(), -1);
        EXPECT_EQ(lu.IsValid(), 0);
    }
    CQNLLUFactorization lu;
    EXPECT_EQ(lu.Create(0), -1);
}

TEST(CQNLLUFactorization, AreaDoublesWhenTheFillDoesNotFit)
{
    const int n = 30;
    std::mt19937 rng(3);
    DenseProvider A(n);
    FillRandom(A, n, rng, 1.0);  // dense: 900 entries in an area of 200
    CQNLLUFactorization lu;
    lu.SetColumnProvider(&A);
    ASSERT_EQ(lu.Create(n), 0);
    EXPECT_EQ(lu.GetAreaSize(), 5 * n + 50);
    ASSERT_EQ(lu.Factorize(), 0);
    EXPECT_GE(lu.GetAreaSize(), 800);
    EXPECT_EQ(lu.GetAreaSize() % (5 * n + 50), 0);  // by doubling
    const int next = lu.GetNextAreaSize();
    if (next > 0)
        EXPECT_GE(next, 3 * (n + lu.GetNonZerosV()) + 2 * lu.GetNonZerosF());
    else
        EXPECT_GE(lu.GetAreaSize(), 3 * (n + lu.GetNonZerosV()) + 2 * lu.GetNonZerosF());
    std::vector<double> b = RandomVector(n, rng), x = b;
    lu.SolveF(0, x.data());
    lu.SolveV(0, x.data());
    ExpectNear(x, A.Solve(b, false), 1e-12);
    // The next factorization starts with the larger area and needs no restart.
    ASSERT_EQ(lu.Factorize(), 0);
    EXPECT_GE(lu.GetAreaSize(), next);
}

// Replaces random columns of a basis, checking every updated factorization against LAPACK.
// An update may run out of area early: the area then doubles and the run starts again from a
// fresh factorization. In the last run every update up to the fiftieth row factor succeeds and
// the next one fails at once because the file is full. (An update whose replaced column keeps
// its position adds no factor.)
TEST(CQNLBaseMatrix, FiftyUpdatesThenRefactorization)
{
    const int m = 40;
    std::mt19937 rng(11);
    DenseProvider B(m);
    FillRandom(B, m, rng, 0.05);
    CQNLBaseMatrix basis;
    basis.GetLU().SetColumnProvider(&B);
    ASSERT_EQ(basis.Create(m), 0);
    std::uniform_int_distribution<int> col(1, m);
    std::uniform_real_distribution<double> u(-1.0, 1.0), pick(0.0, 1.0);
    int successes = 0;
    for (int run = 0;; run++) {
        ASSERT_LT(run, 8);
        ASSERT_EQ(basis.Factorize(), 0);
        EXPECT_EQ(basis.GetRowFactorCount(), 0);
        successes = 0;
        bool full = false;
        for (;;) {
            const int j = col(rng);
            std::vector<double> a(static_cast<size_t>(m) + 1, 0.0);
            for (int i = 1; i <= m; i++)
                a[i] = i == j ? 3.0 + u(rng) : (pick(rng) < 0.1 ? u(rng) : 0.0);
            std::vector<double> x = a;
            basis.Ftran(x.data(), 1);
            const int factors = basis.GetRowFactorCount(), next = basis.GetLU().GetNextAreaSize();
            if (basis.Update(j) != 0) {
                EXPECT_EQ(basis.IsValid(), 0);
                EXPECT_EQ(basis.GetLU().IsValid(), 0);
                full = factors == CQNLBaseMatrix::kMaxRowFactors;
                if (full)
                    EXPECT_EQ(basis.GetLU().GetNextAreaSize(), next);
                else  // only a full area may stop an update before the file is full
                    EXPECT_EQ(basis.GetLU().GetNextAreaSize(), 2 * basis.GetLU().GetAreaSize());
                break;
            }
            successes++;
            EXPECT_LE(basis.GetRowFactorCount(), factors + 1);
            for (int i = 1; i <= m; i++)
                B.At(i, j) = a[i];
            std::vector<double> b = RandomVector(m, rng), y = b, z = b;
            basis.Ftran(y.data(), 0);
            ExpectNear(y, B.Solve(b, false), 1e-10);
            basis.Btran(z.data());
            ExpectNear(z, B.Solve(b, true), 1e-10);
        }
        if (full)
            break;
    }
    EXPECT_GE(successes, CQNLBaseMatrix::kMaxRowFactors);
    // A fresh factorization of the current basis starts an empty file again.
    ASSERT_EQ(basis.Factorize(), 0);
    EXPECT_EQ(basis.GetRowFactorCount(), 0);
    std::vector<double> b = RandomVector(m, rng), y = b;
    basis.Ftran(y.data(), 0);
    ExpectNear(y, B.Solve(b, false), 1e-10);
}

TEST(CQNLBaseMatrix, StructurallySingularUpdateFails)
{
    const int m = 3;
    DenseProvider B = Identity(m);
    CQNLBaseMatrix basis;
    basis.GetLU().SetColumnProvider(&B);
    ASSERT_EQ(basis.Create(m), 0);
    ASSERT_EQ(basis.Factorize(), 0);
    // Replacing column 3 by e1 makes the basis singular (two equal columns).
    std::vector<double> x{0.0, 1.0, 0.0, 0.0};
    basis.Ftran(x.data(), 1);
    EXPECT_EQ(basis.Update(3), -1);
    EXPECT_EQ(basis.IsValid(), 0);
    EXPECT_EQ(basis.GetLU().IsValid(), 0);
}
