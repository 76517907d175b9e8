#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "core/math/CMathCsrMatrix.h"
#include "core/math/CMathFloatSpMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "tests/support/TestSupport.h"

TEST(CMathCsrMatrix, OneBasedRowsWithSortedColumns)
{
    CMathFloatSpMatrix A(3);
    A[0][2] = 5.0f;  // entered in decreasing column order
    A[0][0] = 1.0f;
    A[2][1] = 7.0f;  // row 1 stays empty
    A[2][0] = 6.0f;
    CMathCsrMatrix csr;
    ASSERT_EQ(csr.Build(A, 3), 0);
    EXPECT_EQ(csr.m_ia, (std::vector<int>{1, 3, 3, 5}));
    EXPECT_EQ(csr.m_ja, (std::vector<int>{1, 3, 1, 2}));
    EXPECT_EQ(csr.m_a, (std::vector<double>{1.0, 5.0, 6.0, 7.0}));
    EXPECT_EQ(csr.GetNonZeros(), 4);

    // Rows beyond n are ignored; too few rows or a column outside the system are refused.
    ASSERT_EQ(csr.Build(A, 1), -1);  // row 0 has column 2
    EXPECT_TRUE(csr.m_ia.empty());
    EXPECT_EQ(csr.Build(A, 4), -1);
}

TEST(CMathFloatVector, SparseSolveOfTwoByTwo)
{
    CMathFloatSpMatrix A(2);
    A[0][0] = 2.0f;
    A[0][1] = 1.0f;
    A[1][1] = 3.0f;
    A[1][0] = 1.0f;
    CMathCsrMatrix csr;
    ASSERT_EQ(csr.Build(A, 2), 0);
    EXPECT_EQ(csr.m_ia, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(csr.m_ja, (std::vector<int>{1, 2, 1, 2}));

    CMathFloatVector b(2), x(2);
    b[0] = 3.0f;
    b[1] = 5.0f;
    ASSERT_EQ(x.SolveSparse(A, b, true), 0);
    EXPECT_NEAR(x[0], 0.8f, 1e-6f);
    EXPECT_NEAR(x[1], 1.4f, 1e-6f);
    EXPECT_EQ(b[0], 3.0f);  // the right-hand side is not changed

    // An unsymmetric system shows the orientation: row i holds equation i.
    CMathFloatSpMatrix U(2);
    U[0][0] = 1.0f;
    U[0][1] = 2.0f;
    U[1][1] = 1.0f;
    b[0] = 5.0f;
    b[1] = 2.0f;
    ASSERT_EQ(x.SolveSparse(U, b, true), 0);
    EXPECT_NEAR(x[0], 1.0f, 1e-6f);
    EXPECT_NEAR(x[1], 2.0f, 1e-6f);
}

TEST(CMathFloatVector, SparseSolveFailuresLeaveTheVector)
{
    CMathFloatVector b(2), x(2);
    b[0] = 1.0f;
    b[1] = 1.0f;
    x[0] = 9.0f;
    x[1] = 8.0f;
    CMathFloatSpMatrix equalRows(2);
    equalRows[0][0] = equalRows[0][1] = 1.0f;
    equalRows[1][0] = equalRows[1][1] = 1.0f;
    CMathFloatSpMatrix emptyRow(2);
    emptyRow[0][0] = 1.0f;
    CMathFloatSpMatrix tooShort(1);
    tooShort[0][0] = 1.0f;
    for (const CMathFloatSpMatrix* A : {&equalRows, &emptyRow, &tooShort}) {
        EXPECT_EQ(x.SolveSparse(*A, b, true), -1);
        EXPECT_EQ(x[0], 9.0f);
        EXPECT_EQ(x[1], 8.0f);
    }
}

// The 5-point Laplacian of a 100 x 100 grid with a fixed border: 10^4 unknowns, solved against
// a known smooth solution.
TEST(CMathFloatVector, SparseSolveOfGridLaplacian)
{
    const int side = 100, n = side * side;
    CMathFloatSpMatrix A(n);
    std::vector<double> known(n);
    for (int r = 0; r < side; r++) {
        for (int c = 0; c < side; c++) {
            const int i = r * side + c;
            known[i] = std::sin(0.05 * r) + std::cos(0.03 * c);
            A[i][i] = 4.0f;
            if (r > 0) A[i][i - side] = -1.0f;
            if (r + 1 < side) A[i][i + side] = -1.0f;
            if (c > 0) A[i][i - 1] = -1.0f;
            if (c + 1 < side) A[i][i + 1] = -1.0f;
        }
    }
    CMathFloatVector b(n), x(n);
    for (int i = 0; i < n; i++) {
        double sum = 0.0;
        for (const auto& [col, val] : A[i])
            sum += val * known[col];
        b[i] = static_cast<float>(sum);
    }
    ASSERT_EQ(x.SolveSparse(A, b, true), 0);
    double worst = 0.0;
    for (int i = 0; i < n; i++)
        worst = std::max(worst, std::fabs(x[i] - known[i]));
    EXPECT_LT(worst, 2e-3);
}

TEST(CMathFloatVector, SparseSolveLogsItsPhasesUnlessQuiet)
{
    const auto dir = TestTempDir("sparse-log");
    CQNLMonitor monitor({dir});
    CMathFloatSpMatrix A(2);
    A[0][0] = 2.0f;
    A[0][1] = 1.0f;
    A[1][0] = 1.0f;
    A[1][1] = 3.0f;
    CMathFloatVector b(2), x(2);
    b[0] = 3.0f;
    b[1] = 5.0f;
    x.m_pMonitor = &monitor;
    ASSERT_EQ(x.SolveSparse(A, b, true), 0);
    ASSERT_EQ(x.SolveSparse(A, b, false), 0);
    monitor.FlushLog();
    std::ifstream in(dir / "Logfile.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // One quiet solve logs nothing; the other logs its five lines in order.
    EXPECT_TRUE(std::regex_match(text.str(), std::regex("\nReordering completed \\.\\.\\. "
                                                        "\nNumber of nonzeros in factors = [0-9]+"
                                                        "\nNumber of factorization MFLOPS = [0-9]+"
                                                        "\nFactorization completed \\.\\.\\. "
                                                        "\nSolve completed \\.\\.\\. \n")))
        << text.str();
}

// Three right-hand sides side by side against one matrix: each column comes out as its own
// solve does and satisfies its equations; shapes that do not fit and a singular matrix fail and
// leave the vector.
TEST(CMathFloatVector, SparseSolveOfColumnsSideBySide)
{
    const int n = 40;
    CMathFloatSpMatrix A(n);
    for (int i = 0; i < n; ++i) {
        A[i][i] = 4.0f + 0.01f * i;
        if (i > 0)
            A[i][i - 1] = -1.0f;
        if (i + 3 < n)
            A[i][i + 3] = -0.5f;
    }
    CMathFloatVector b(3 * n), x(3 * n);
    for (int i = 0; i < 3 * n; ++i)
        b[i] = std::sin(0.37f * i) + (i % 3);
    ASSERT_EQ(x.SolveSparseColumns(A, 3, b, true), 0);
    for (int c = 0; c < 3; ++c) {
        CMathFloatVector bc(n), xc(n);
        for (int i = 0; i < n; ++i)
            bc[i] = b[3 * i + c];
        ASSERT_EQ(xc.SolveSparse(A, bc, true), 0);
        double residual = 0.0;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(x[3 * i + c], xc[i], 1e-6f) << "column " << c << " row " << i;
            double sum = -b[3 * i + c];
            for (const auto& [col, val] : A[i])
                sum += val * x[3 * col + c];
            residual = std::max(residual, std::fabs(sum));
        }
        EXPECT_LT(residual, 1e-5);
    }

    x[0] = 9.0f;
    CMathFloatVector odd(3 * n - 1), shortX(3 * n - 1);
    EXPECT_EQ(shortX.SolveSparseColumns(A, 3, b, true), -1); // the vector is too short
    EXPECT_EQ(x.SolveSparseColumns(A, 3, odd, true), -1);     // no multiple of the columns
    EXPECT_EQ(x.SolveSparseColumns(A, 0, b, true), -1);
    CMathFloatSpMatrix singular(n);
    for (int i = 0; i < n; ++i)
        singular[i][0] = 1.0f;
    EXPECT_EQ(x.SolveSparseColumns(singular, 3, b, true), -1);
    EXPECT_EQ(x[0], 9.0f);
}
