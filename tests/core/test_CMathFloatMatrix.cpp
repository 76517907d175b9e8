/*
 * Checks the float matrix and vector classes against results worked out by hand or by a second
 * solver. The dense and least-squares solves write into the vector they are called on, while the
 * band solve replaces its right-hand side with the solution. They report 0 on success and -1 on
 * failure, and a failure leaves zeros in the result. Small integers are compared exactly, solver
 * and rotation results within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"

namespace {

// Takes the matrix row by row as written on paper, whatever the storage order. The matrix must
// already be large enough, as nothing is resized here.
void SetRows(CMathFloatMatrix& m, std::initializer_list<std::initializer_list<float>> rows)
{
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (float v : row)
            m(i, j++) = v;
        i++;
    }
}

} // namespace

TEST(CMathFloatMatrix, ConstructionIdentityAndLayout)
{
    CMathFloatMatrix one;
    EXPECT_EQ(one.GetRows(), 1);
    EXPECT_EQ(one.GetCols(), 1);
    EXPECT_EQ(one(0, 0), 0.0f);
    CMathFloatMatrix wide(2, 3);
    // A non-zero entry beforehand shows that SetIdentity clears the matrix instead of leaving it
    // alone.
    wide(1, 1) = 5.0f;
    wide.SetIdentity();  // not square: stays all zero
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(wide.GetData()[k], 0.0f);
    CMathFloatMatrix sq(3, 3);
    sq.SetIdentity();
    EXPECT_EQ(sq(2, 2), 1.0f);
    EXPECT_EQ(sq(1, 2), 0.0f);
}

TEST(CMathFloatMatrix, ProductsMatchHandComputedValues)
{
    CMathFloatMatrix A(2, 3), B(3, 2), C(2, 2), T(3, 3);
    SetRows(A, {{1, 2, 3}, {4, 5, 6}});
    SetRows(B, {{7, 8}, {9, 10}, {11, 12}});
    C.Multiply(A, B);
    // Row 0 of A times column 0 of B: 1*7 + 2*9 + 3*11 = 58.
    EXPECT_EQ(C(0, 0), 58.0f);
    EXPECT_EQ(C(0, 1), 64.0f);
    EXPECT_EQ(C(1, 0), 139.0f);
    EXPECT_EQ(C.GetData()[1], 139.0f);  // column-major: (1, 0) at index 1
    EXPECT_EQ(C(1, 1), 154.0f);
    // alpha A^T A
    T.MultiplyTransposed(A, A, 0.5f);
    EXPECT_EQ(T(0, 0), 8.5f);   // (1 + 16) / 2
    EXPECT_EQ(T(0, 2), 13.5f);  // (3 + 24) / 2
    EXPECT_EQ(T(2, 0), 13.5f);

    CMathFloatVector x(3), y(2), z(3), sum(2);
    x[0] = 1; x[1] = 0; x[2] = -1;
    y.Multiply(A, x, 2.0f);
    // A x is (1 - 3, 4 - 6) = (-2, -2), doubled by the factor 2.
    EXPECT_EQ(y[0], -4.0f);
    EXPECT_EQ(y[1], -4.0f);
    z.MultiplyTransposed(A, y, 1.0f);  // A^T (-4, -4)
    // Column 0 of A gives -4 * (1 + 4) = -20, column 2 gives -4 * (3 + 6) = -36.
    EXPECT_EQ(z[0], -20.0f);
    EXPECT_EQ(z[2], -36.0f);
    // Both vectors end as (-2, -2) + (-4, -4) = (-6, -6), so the old y is lost.
    sum.MultiplyAdd(A, x, y);  // y becomes A x + y
    EXPECT_EQ(y[0], -6.0f);
    EXPECT_EQ(sum[0], -6.0f);
    EXPECT_EQ(sum[1], -6.0f);
    EXPECT_EQ(sum.GetSquaredNorm(), 72.0f);
    sum.Negate();
    EXPECT_EQ(sum[1], 6.0f);
}

// Column vectors are multiplied from the left, so x acting first means R = Rz Ry Rx. The last case
// turns about all three axes and so depends on that order.
TEST(CMathFloatMatrix, RotationActsXFirst)
{
    const float h = std::numbers::pi_v<float> / 2;
    struct Case { float ax, ay, az; float in[3]; float out[3]; };
    const Case cases[] = {
        {0, 0, h, {1, 0, 0}, {0, 1, 0}},
        {h, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, h, 0, {0, 0, 1}, {1, 0, 0}},
        // x first: (0, 1, 0) -> (0, 0, 1) by x, then y turns z to x, then z turns x to y
        {h, h, h, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        CMathFloatMatrix R(3, 3);
        R.SetRotation(c.ax, c.ay, c.az);
        for (int i = 0; i < 3; i++) {
            float v = R(i, 0) * c.in[0] + R(i, 1) * c.in[1] + R(i, 2) * c.in[2];
            EXPECT_NEAR(v, c.out[i], 1e-6f) << c.ax << " " << c.ay << " " << c.az << " row " << i;
        }
    }
}

TEST(CMathFloatVector, SolveLinearByHandAndSingular)
{
    // 2x + y = 3, x + 3y = 5  ->  x = 0.8, y = 1.4
    CMathFloatMatrix A(2, 2);
    SetRows(A, {{2, 1}, {1, 3}});
    CMathFloatVector b(2), x(2);
    b[0] = 3; b[1] = 5;
    EXPECT_EQ(x.SolveLinear(A, b), 0);
    EXPECT_NEAR(x[0], 0.8f, 1e-6f);
    EXPECT_NEAR(x[1], 1.4f, 1e-6f);

    CMathFloatMatrix S(2, 2);
    // Row 1 is twice row 0, so elimination leaves an exact zero pivot, 4 - 2*2, with no rounding
    // to hide it.
    SetRows(S, {{1, 2}, {2, 4}});
    b[0] = 3; b[1] = 5;
    // Start values other than zero show that the failed solve really writes the zeros.
    x[0] = 7; x[1] = 7;
    EXPECT_EQ(x.SolveLinear(S, b), -1);
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_EQ(x[1], 0.0f);
    EXPECT_EQ(b[0], 3.0f);  // b untouched after a failed factorisation
    EXPECT_EQ(b[1], 5.0f);
}

TEST(CMathFloatVector, LeastSquaresLineAndDependentColumns)
{
    // y = 2x + 1 through x = 0, 1, 2; columns x and 1.
    CMathFloatMatrix A(3, 2);
    SetRows(A, {{0, 1}, {1, 1}, {2, 1}});
    CMathFloatVector b(3), x(2);
    b[0] = 1; b[1] = 3; b[2] = 5;
    EXPECT_EQ(x.SolveLeastSquares(A, b), 0);
    EXPECT_NEAR(x[0], 2.0f, 1e-5f);
    EXPECT_NEAR(x[1], 1.0f, 1e-5f);

    // Two equal columns: the minimum-norm solution splits the weight evenly.
    CMathFloatMatrix D(3, 2);
    SetRows(D, {{1, 1}, {2, 2}, {3, 3}});
    b[0] = 2; b[1] = 4; b[2] = 6;
    // Rank 1 still counts as success here, unlike in SolveLinear. Each solution has x0 + x1 = 2,
    // and (1, 1) has the smallest norm among them.
    EXPECT_EQ(x.SolveLeastSquares(D, b), 0);
    EXPECT_NEAR(x[0], 1.0f, 1e-5f);
    EXPECT_NEAR(x[1], 1.0f, 1e-5f);

    // More columns than rows is refused with the zero vector.
    CMathFloatMatrix W(1, 2);
    CMathFloatVector b1(1), x2(2);
    x2[0] = 4;
    EXPECT_EQ(x2.SolveLeastSquares(W, b1), -1);
    EXPECT_EQ(x2[0], 0.0f);
}

TEST(CMathFloatMatrix, BandSolveEqualsDenseSolve)
{
    // Tridiagonal order 5: 4 on the diagonal, -1 and 2 beside it.
    const int n = 5, kl = 1, ku = 1;
    CMathFloatMatrix dense(n, n), band(2 * kl + ku + 1, n), rhs(n, 1);
    CMathFloatVector b(n), x(n);
    for (int i = 0; i < n; i++) {
        dense(i, i) = 4.0f;
        if (i > 0) dense(i, i - 1) = -1.0f;
        if (i + 1 < n) dense(i, i + 1) = 2.0f;
        b[i] = rhs(i, 0) = static_cast<float>(i + 1);
    }
    // Element (i, j) goes to row kl + ku + i - j of the same column: the diagonal to row 2, the 2s
    // above it to row 1, the -1s below it to row 3. Row 0 stays free for the fill-in that row
    // exchanges cause.
    for (int j = 0; j < n; j++)
        for (int i = std::max(0, j - ku); i <= std::min(n - 1, j + kl); i++)
            band(kl + ku + i - j, j) = dense(i, j);
    ASSERT_EQ(band.SolveBanded(rhs, ku, kl), 0);
    ASSERT_EQ(x.SolveLinear(dense, b), 0);
    for (int i = 0; i < n; i++)
        EXPECT_NEAR(rhs(i, 0), x[i], 1e-6f);

    // A zero column makes the factor singular: B comes back all zero.
    CMathFloatMatrix zeroBand(4, 3), B(3, 2);
    // Row 2 of the band holds the diagonal, so only columns 0 and 2 get a pivot and column 1 stays
    // empty.
    zeroBand(2, 0) = 1.0f;
    zeroBand(2, 2) = 1.0f;
    B(0, 0) = B(1, 1) = 3.0f;
    EXPECT_EQ(zeroBand.SolveBanded(B, 1, 1), -1);
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(B.GetData()[k], 0.0f);
}

TEST(CMathFloatVector, SegmentCopyAndZero)
{
    CMathFloatVector v(6), seg(3), big(8);
    for (int i = 0; i < 6; i++)
        v[i] = static_cast<float>(i);
    // Takes as many elements as seg holds, starting at index 2: 2, 3, 4.
    v.GetSegment(seg, 2);
    EXPECT_EQ(seg[0], 2.0f);
    EXPECT_EQ(seg[2], 4.0f);
    big[7] = 9.0f;
    big.Copy(v);
    EXPECT_EQ(big[5], 5.0f);
    EXPECT_EQ(big[7], 9.0f);  // beyond other's size: untouched
    big.SetZero();
    EXPECT_EQ(big.GetSquaredNorm(), 0.0f);
}
