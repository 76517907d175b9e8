/*
 * Checks the double-precision dense matrix, band matrix and vector against hand-computed values or
 * plain dense sums. MakeBand supplies band matrices and DenseAt reads them as if they were full,
 * which gives the reference for the products and the band solve. Linear solves overwrite the
 * right-hand side with the solution, whereas least squares keeps its inputs and fills a separate
 * result. Products set the shape and bandwidths of a band result themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathSpMatrix.h"
#include "core/math/CMathVector.h"
#include "core/model/CQNLPt.h"

namespace {

// A band matrix of the given shape with distinct non-zero band elements.
CMathSpMatrix MakeBand(int rows, int cols, int kl, int ku, double seed)
{
    // The added 5 on the diagonal lifts it above its neighbours. With seed 0.5, (0, 0) is 5.5, (1,
    // 0) is 1.2 and (0, 1) is 0.2. The loop limits clip the band at the matrix edges.
    CMathSpMatrix A(rows, cols, kl, ku);
    for (int i = 0; i < rows; i++)
        for (int j = std::max(0, i - kl); j <= std::min(cols - 1, i + ku); j++)
            A(i, j) = seed + i * 0.7 - j * 0.3 + (i == j ? 5.0 : 0.0);
    return A;
}

// Gives 0 outside the band without calling operator() there, so callers can sum over whole rows
// and columns. Only j is checked; i must be a valid row.
double DenseAt(const CMathSpMatrix& A, int i, int j)
{
    int rows, cols, kl, ku;
    A.GetSize(rows, cols, kl, ku);
    return (j - i >= -kl && j - i <= ku && j >= 0 && j < cols) ? A(i, j) : 0.0;
}

} // namespace

TEST(CMathMatrix, FromPointsAndFill)
{
    CQNLPt p[3];
    for (int i = 0; i < 3; i++) {
        p[i].x = 3.0f * i + 1;
        p[i].y = 3.0f * i + 2;
        p[i].z = 3.0f * i + 3;
    }
    std::vector<CQNLPt*> pts{&p[0], &p[1], &p[2]};
    CMathMatrix M(pts);
    int rows, cols;
    M.GetSize(rows, cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 3);
    // Each point is a row and storage runs by column, so the first three values are the x
    // coordinates 1, 4, 7.
    EXPECT_EQ(M.GetData()[0], 1.0);
    EXPECT_EQ(M.GetData()[1], 4.0);
    EXPECT_EQ(M.GetData()[2], 7.0);
    EXPECT_EQ(M.Fill(2.5)(2, 1), 2.5);
}

TEST(CMathMatrix, DenseSolveByHandSingularAndMulti)
{
    CMathMatrix A(2, 2);
    A(0, 0) = 4; A(0, 1) = 1; A(1, 0) = 2; A(1, 1) = 3;
    CMathVector b(2);
    b[0] = 1; b[1] = 2;
    // The determinant is 4*3 - 1*2 = 10, giving x = (3 - 2) / 10 and y = (8 - 2) / 10, both
    // written over b.
    EXPECT_EQ(A.SolveLinear(b), 0);
    EXPECT_NEAR(b[0], 0.1, 1e-15);
    EXPECT_NEAR(b[1], 0.6, 1e-15);

    CMathMatrix S(2, 2);
    S(0, 0) = 1; S(0, 1) = 2; S(1, 0) = 2; S(1, 1) = 4;
    b[0] = 1; b[1] = 2;
    // A singular matrix clears b itself, since it doubles as the result; the float SolveLinear
    // keeps b and clears x.
    EXPECT_EQ(S.SolveLinear(b), -1);
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 0.0);

    CMathMatrix A2(2, 2), B(2, 2);
    A2(0, 0) = 4; A2(0, 1) = 1; A2(1, 0) = 2; A2(1, 1) = 3;
    B(0, 0) = 1; B(1, 0) = 2;   // first right-hand side as above
    B(0, 1) = 5; B(1, 1) = 5;   // (1, 1) solves 4x + y = 5, 2x + 3y = 5
    EXPECT_EQ(A2.SolveLinearMulti(B), 0);
    EXPECT_NEAR(B(0, 0), 0.1, 1e-15);
    EXPECT_NEAR(B(1, 1), 1.0, 1e-15);

    CMathVector wrong(3);  // shape mismatch is refused without touching anything
    wrong[0] = 7;
    EXPECT_EQ(A2.SolveLinear(wrong), -1);
    EXPECT_EQ(wrong[0], 7.0);
}

TEST(CMathMatrix, BandSolveEqualsDenseSolve)
{
    const int n = 5, kl = 1, ku = 1;
    CMathSpMatrix T = MakeBand(n, n, kl, ku, 0.5);
    // Needs ku + 2 kl + 1 rows, here 4: the band plus kl rows of room for fill-in.
    CMathMatrix storage(ku + 2 * kl + 1, n), dense(n, n), B(n, 1);
    ASSERT_EQ(T.ToLapackBand(storage), 0);
    CMathVector b(n);
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++)
            dense(i, j) = DenseAt(T, i, j);
        b[i] = B(i, 0) = i - 2.0;
    }
    // SolveBanded takes ku before kl, the reverse of the CMathSpMatrix constructor.
    ASSERT_EQ(storage.SolveBanded(B, ku, kl), 0);
    ASSERT_EQ(dense.SolveLinear(b), 0);
    for (int i = 0; i < n; i++)
        EXPECT_NEAR(B(i, 0), b[i], 1e-13);

    CMathMatrix zero(4, 3), Bz(3, 1);
    Bz(0, 0) = 1;
    EXPECT_EQ(zero.SolveBanded(Bz, 1, 1), -1);
    EXPECT_EQ(Bz(0, 0), 0.0);
}

TEST(CMathMatrix, LeastSquaresKeepsItsInputs)
{
    CMathMatrix A(3, 2);
    for (int i = 0; i < 3; i++) {
        A(i, 0) = i;
        A(i, 1) = 1;
    }
    CMathVector b(3), x(2);
    b[0] = 1; b[1] = 3; b[2] = 5;
    ASSERT_EQ(A.SolveLeastSquares(b, x), 0);
    EXPECT_NEAR(x[0], 2.0, 1e-12);
    EXPECT_NEAR(x[1], 1.0, 1e-12);
    EXPECT_EQ(A(2, 0), 2.0);
    EXPECT_EQ(b[1], 3.0);

    // Five points, two right-hand sides: y = 2x + 1 and y = -x + 4.
    CMathMatrix M(5, 2), B(5, 2), X(1, 1);
    for (int i = 0; i < 5; i++) {
        M(i, 0) = i;
        M(i, 1) = 1;
        B(i, 0) = 2.0 * i + 1;
        B(i, 1) = -i + 4.0;
    }
    ASSERT_EQ(M.SolveLeastSquaresMulti(B, X), 0);
    // X grows from 1 x 1 to the shape of B, not to 2 x 2. The coefficients are in its first two
    // rows, one column per right-hand side; the rows below are not part of the solution.
    EXPECT_EQ(X.GetRows(), 5);
    EXPECT_EQ(X.GetCols(), 2);
    EXPECT_NEAR(X(0, 0), 2.0, 1e-12);
    EXPECT_NEAR(X(1, 0), 1.0, 1e-12);
    EXPECT_NEAR(X(0, 1), -1.0, 1e-12);
    EXPECT_NEAR(X(1, 1), 4.0, 1e-12);

    CMathMatrix wide(1, 2);  // fewer rows than unknowns
    CMathVector b1(1);
    x[0] = 9;
    // This refusal leaves x as it was, while the float version zeroes it.
    EXPECT_EQ(wide.SolveLeastSquares(b1, x), -1);
    EXPECT_EQ(x[0], 9.0);
}

TEST(CMathSpMatrix, ToLapackBandRefusesWrongShape)
{
    CMathSpMatrix T = MakeBand(4, 4, 1, 1, 1.0);
    // A band with kl = ku = 1 needs 2 + 1 + 1 = 4 rows, so 3 are refused. The status is 1 here,
    // not -1, and the fill of 7 reveals any write.
    CMathMatrix wrong(3, 4);
    wrong.Fill(7.0);
    EXPECT_EQ(T.ToLapackBand(wrong), 1);
    EXPECT_EQ(wrong(0, 0), 7.0);
    CMathMatrix right(4, 4);
    right.Fill(7.0);
    ASSERT_EQ(T.ToLapackBand(right), 0);
    EXPECT_EQ(right(2, 1), T(1, 1));     // diagonal in row kl + ku
    EXPECT_EQ(right(1, 2), T(1, 2));     // super-diagonal above it
    EXPECT_EQ(right(3, 1), T(2, 1));     // sub-diagonal below it
    EXPECT_EQ(right(0, 0), 7.0);         // fill-in rows are left as they were
}

TEST(CMathSpMatrix, BandProductsEqualDenseProducts)
{
    const int n = 6;
    CMathSpMatrix A = MakeBand(n, n, 1, 1, 0.25), B = MakeBand(n, n, 1, 1, -1.5), C(1, 1, 0, 0), D(1, 1, 0, 0);
    C.Multiply(A, B);
    D.MultiplyTransposed(A, A);
    int rows, cols, kl, ku;
    C.GetSize(rows, cols, kl, ku);
    // Bandwidths add up in a product: 1 + 1 on each side.
    EXPECT_EQ(kl, 2);
    EXPECT_EQ(ku, 2);
    for (int i = 0; i < n; i++) {
        // Stays within two places of the diagonal, the band that C and D store.
        for (int j = std::max(0, i - 2); j <= std::min(n - 1, i + 2); j++) {
            double ab = 0.0, ata = 0.0;
            for (int k = 0; k < n; k++) {
                ab += DenseAt(A, i, k) * DenseAt(B, k, j);
                ata += DenseAt(A, k, i) * DenseAt(A, k, j);
            }
            EXPECT_NEAR(C(i, j), ab, 1e-12) << i << "," << j;
            EXPECT_NEAR(D(i, j), ata, 1e-12) << i << "," << j;
            // Exact equality: both halves of A^T A must hold the same bits, not just close values.
            EXPECT_EQ(D(i, j), D(j, i));
        }
    }
    // A rectangular factor: N is 5 x 3 with one sub- and no super-diagonal.
    CMathSpMatrix N = MakeBand(5, 3, 2, 0, 0.5), NtN(1, 1, 0, 0);
    // N has kl = 2 and ku = 0, so the product reaches 2 + 0 places to each side. Columns 0 and 2
    // of N overlap only in row 2, which makes (0, 2) the single product 1.9 * 6.3 = 11.97.
    NtN.MultiplyTransposed(N, N);
    NtN.GetSize(rows, cols, kl, ku);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(kl, 2);
    EXPECT_EQ(ku, 2);
    double ref = 0.0;
    for (int k = 0; k < 5; k++)
        ref += DenseAt(N, k, 0) * DenseAt(N, k, 2);
    EXPECT_NEAR(NtN(0, 2), ref, 1e-12);
}

TEST(CMathMatrix, MultiplyBandedByIdentityReturnsB)
{
    CMathSpMatrix I(4, 4, 1, 2);
    for (int i = 0; i < 4; i++)
        I(i, i) = 1.0;
    CMathMatrix B(4, 2), C(4, 2);
    for (int i = 0; i < 4; i++) {
        B(i, 0) = i + 1;
        B(i, 1) = -i;
    }
    C.MultiplyBanded(I, B);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(C(i, 0), B(i, 0));
        EXPECT_EQ(C(i, 1), B(i, 1));
    }
    // Against the dense A^T B for a general band.
    CMathSpMatrix A = MakeBand(4, 4, 1, 2, 0.3);
    // The identity cannot show the transposition, but this unsymmetric band can. C still holds the
    // earlier result, so the product must replace it, not add to it.
    C.MultiplyBanded(A, B);
    double ref = 0.0;
    for (int k = 0; k < 4; k++)
        ref += DenseAt(A, k, 2) * B(k, 1);
    EXPECT_NEAR(C(2, 1), ref, 1e-12);
}

TEST(CMathVector, MinMaxNormAssign)
{
    CMathVector v(5);
    const double vals[] = {3, 1, 1, 5, 5};
    for (int i = 0; i < 5; i++)
        v[i] = vals[i];
    int idx = -1;
    double val = 0;
    // Ties go to the first index: the minimum 1 is at 1 and 2, the maximum 5 at 3 and 4.
    ASSERT_EQ(v.GetMin(idx, val), 0);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(val, 1.0);
    ASSERT_EQ(v.GetMax(idx, val), 0);
    EXPECT_EQ(idx, 3);
    EXPECT_EQ(val, 5.0);
    EXPECT_EQ(v.GetSquaredNorm(), 61.0);
    CMathVector w(2);
    // Assign takes over the size too, unlike the float Copy, which keeps the target's length.
    w.Assign(v);
    EXPECT_EQ(w.GetSize(), 5);
    EXPECT_EQ(w[4], 5.0);
    // An empty vector has no minimum: the call fails and idx keeps its value.
    CMathVector empty(0);
    idx = 7;
    EXPECT_EQ(empty.GetMin(idx, val), -1);
    EXPECT_EQ(idx, 7);
}
