/*
 * Fills dense matrices and hands them to LAPACK for three kinds of solve. The dense and band
 * solves factorize m_Data in place, so the matrix has to be refilled before another solve, while
 * least squares works on copies and keeps its operands. The in-place solves turn the right-hand
 * side into the solution, or into zeros when the factorization meets an exactly zero pivot.
 */
#include "core/math/CMathMatrix.h"

#include <algorithm>

#include "core/math/CMathSpMatrix.h"
#include "core/math/CMathVector.h"
#include "core/math/QNLLapack.h"

CMathMatrix::CMathMatrix(int rows, int cols)
    : m_Data(static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(std::max(cols, 0)), 0.0),
      m_nRows(std::max(rows, 0)), m_nCols(std::max(cols, 0))
{
}

CMathMatrix::~CMathMatrix() = default;

CMathMatrix& CMathMatrix::Fill(double value)
{
    std::fill(m_Data.begin(), m_Data.end(), value);
    return *this;
}

// The target must already be A.cols x B.cols, since nothing here resizes it. It must not be B,
// whose elements are still read while results are stored.
void CMathMatrix::MultiplyBanded(const CMathSpMatrix& A, const CMathMatrix& B)
{
    int aRows, aCols, kl, ku;
    A.GetSize(aRows, aCols, kl, ku);
    for (int i = 0; i < m_nRows; i++) {
        // Column i of A is stored for rows i - ku .. i + kl. With ku = 1, kl = 2 and i = 4 the sum
        // runs over k = 3 .. 6, cut off at B's last row.
        int kFirst = std::max(0, i - ku), kLast = std::min(i + kl, B.m_nRows - 1);
        for (int j = 0; j < m_nCols; j++) {
            double sum = 0.0;
            for (int k = kFirst; k <= kLast; k++)
                sum += A(k, i) * B(k, j);
            (*this)(i, j) = sum;
        }
    }
}

int CMathMatrix::SolveDense(double* rhs, int n, int nrhs)
{
    if (m_nRows != n || m_nCols != n)
        return -1;
    // LAPACK demands a leading dimension of at least 1, even for n = 0.
    int lda = std::max(1, n), info = 0;
    std::vector<int> pivots(static_cast<size_t>(std::max(n, 1)));
    dgetrf_(&n, &n, m_Data.data(), &lda, pivots.data(), &info);
    // A positive info reports a zero pivot, by which dgetrs would divide.
    if (info == 0)
        dgetrs_("N", &n, &nrhs, m_Data.data(), &lda, pivots.data(), rhs, &lda, &info, 1);
    if (info != 0) {
        std::fill_n(rhs, static_cast<size_t>(n) * static_cast<size_t>(nrhs), 0.0);
        return -1;
    }
    return 0;
}

int CMathMatrix::SolveLinear(CMathVector& b)
{
    return SolveDense(b.GetData(), b.GetSize(), 1);
}

int CMathMatrix::SolveLinearMulti(CMathMatrix& B)
{
    return SolveDense(B.GetData(), B.m_nRows, B.m_nCols);
}

int CMathMatrix::SolveBanded(CMathMatrix& B, int ku, int kl)
{
    int n = m_nCols, ldab = ku + 2 * kl + 1, info = 0;
    // Surplus rows are fine because m_nRows is passed as the leading dimension. The second kl in
    // ldab is room for fill-in from row exchanges: kl = 1, ku = 2 needs 5 rows.
    if (kl < 0 || ku < 0 || m_nRows < ldab || B.m_nRows != n)
        return -1;
    std::vector<int> pivots(static_cast<size_t>(std::max(n, 1)));
    dgbtrf_(&n, &n, &kl, &ku, m_Data.data(), &m_nRows, pivots.data(), &info);
    if (info == 0) {
        int nrhs = B.m_nCols, ldb = std::max(1, n);
        dgbtrs_("N", &n, &kl, &ku, &nrhs, m_Data.data(), &m_nRows, pivots.data(), B.GetData(), &ldb, &info, 1);
    }
    if (info != 0) {
        B.Fill(0.0);
        return -1;
    }
    return 0;
}

// DGELSX on a copy of this matrix; rhs holds rows x nrhs values and receives the solution.
int CMathMatrix::LeastSquares(double* rhs, int nrhs) const
{
    int m = m_nRows, n = m_nCols, ld = std::max(1, m), rank = 0, info = 0;
    // rhs has m rows and must take n rows of solution, so m < n is refused.
    if (m < n || n < 1)
        return -1;
    std::vector<double> a(m_Data);
    std::vector<int> jpvt(static_cast<size_t>(n), 0);
    // Columns that would push the estimated condition number above 1e8 count as dependent; they
    // lower rank but are no error.
    const double rcond = 1e-8;
    int mn = std::min(m, n);
    size_t workSize = nrhs == 1 ? static_cast<size_t>(4 * n) : static_cast<size_t>(std::max(mn + 3 * n, 2 * mn + nrhs));
    std::vector<double> work(workSize);
    dgelsx_(&m, &n, &nrhs, a.data(), &ld, rhs, &ld, jpvt.data(), &rcond, &rank, work.data(), &info);
    return info == 0 ? 0 : -1;
}

int CMathMatrix::SolveLeastSquares(const CMathVector& b, CMathVector& x) const
{
    if (b.GetSize() < m_nRows || x.GetSize() < m_nCols)
        return -1;
    std::vector<double> rhs(b.GetData(), b.GetData() + m_nRows);
    if (LeastSquares(rhs.data(), 1) != 0)
        return -1;
    std::copy_n(rhs.begin(), m_nCols, x.GetData());
    return 0;
}

int CMathMatrix::SolveLeastSquaresMulti(const CMathMatrix& B, CMathMatrix& X) const
{
    if (B.m_nRows != m_nRows || B.m_nCols < 1)
        return -1;
    std::vector<double> rhs(B.m_Data);
    if (LeastSquares(rhs.data(), B.m_nCols) != 0)
        return -1;
    // X changes only after success. Its rows from n on keep leftovers of the transformed
    // right-hand side, not solution values.
    X.m_Data = std::move(rhs);
    X.m_nRows = B.m_nRows;
    X.m_nCols = B.m_nCols;
    return 0;
}
