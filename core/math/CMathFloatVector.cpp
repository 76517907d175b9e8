/*
 * Implements the vector operations and hands products and dense solves to BLAS and LAPACK, with
 * this vector receiving the result. The dense solvers work in place on A and b, so a caller who
 * still needs them must keep copies. On failure they zero this vector and return -1; the return
 * code has to be checked, since zeros can also be a valid solution.
 */
#include "core/math/CMathFloatVector.h"

#include <algorithm>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/QNLLapack.h"

CMathFloatVector::CMathFloatVector(int size) : m_Data(static_cast<size_t>(std::max(size, 0)), 0.0f), m_nSize(size) {}

CMathFloatVector::~CMathFloatVector() = default;

// Copies stop at the end of the shorter vector: a caller's mismatch never writes outside.
void CMathFloatVector::Copy(const CMathFloatVector& other)
{
    std::copy_n(other.m_Data.begin(), std::min(other.m_Data.size(), m_Data.size()), m_Data.begin());
}

void CMathFloatVector::GetSegment(CMathFloatVector& out, int start) const
{
    // A start outside the vector leaves out unchanged, and a segment that runs past the end fills
    // only the first part of out.
    if (start < 0 || static_cast<size_t>(start) >= m_Data.size())
        return;
    std::copy_n(m_Data.begin() + start, std::min(out.m_Data.size(), m_Data.size() - start), out.m_Data.begin());
}

void CMathFloatVector::SetZero()
{
    std::fill(m_Data.begin(), m_Data.end(), 0.0f);
}

void CMathFloatVector::Negate()
{
    for (float& v : m_Data)
        v = -v;
}

float CMathFloatVector::GetSquaredNorm() const
{
    float sum = 0.0f;
    for (float v : m_Data)
        sum += v * v;
    return sum;
}

void CMathFloatVector::Multiply(const CMathFloatMatrix& A, const CMathFloatVector& x, float alpha)
{
    const float zero = 0.0f;
    const int one = 1;
    int m = A.GetRows(), n = A.GetCols(), lda = std::max(1, A.GetRows());
    // The zero factor makes sgemv ignore the old contents of this vector. It must not be x itself,
    // which is still being read while the result is written.
    sgemv_("n", &m, &n, &alpha, A.GetData(), &lda, x.GetData(), &one, &zero, GetData(), &one, 1);
}

void CMathFloatVector::MultiplyTransposed(const CMathFloatMatrix& A, const CMathFloatVector& x, float alpha)
{
    const float zero = 0.0f;
    const int one = 1;
    int m = A.GetRows(), n = A.GetCols(), lda = std::max(1, A.GetRows());
    sgemv_("t", &m, &n, &alpha, A.GetData(), &lda, x.GetData(), &one, &zero, GetData(), &one, 1);
}

void CMathFloatVector::MultiplyAdd(const CMathFloatMatrix& A, const CMathFloatVector& x, CMathFloatVector& y)
{
    const float unit = 1.0f;
    const int one = 1;
    int m = A.GetRows(), n = A.GetCols(), lda = std::max(1, A.GetRows());
    // The second unit factor keeps y and adds the product to it, so y has to hold valid values
    // beforehand.
    sgemv_("n", &m, &n, &unit, A.GetData(), &lda, x.GetData(), &one, &unit, y.GetData(), &one, 1);
    Copy(y);
}

int CMathFloatVector::SolveLinear(CMathFloatMatrix& A, CMathFloatVector& b)
{
    int n = b.m_nSize, lda = std::max(1, n), info = 0;
    const int nrhs = 1;
    if (A.GetRows() != n || A.GetCols() != n) {  // LAPACK would read outside A
        SetZero();
        return -1;
    }
    std::vector<int> pivots(static_cast<size_t>(std::max(n, 1)));
    sgetrf_(&n, &n, A.GetData(), &lda, pivots.data(), &info);
    // The solve runs only on a successful factorization, which is why b survives a singular A.
    if (info == 0)
        sgetrs_("N", &n, &nrhs, A.GetData(), &lda, pivots.data(), b.GetData(), &lda, &info, 1);
    if (info != 0) {
        SetZero();
        return -1;
    }
    Copy(b);
    return 0;
}

int CMathFloatVector::SolveLeastSquares(CMathFloatMatrix& A, CMathFloatVector& b)
{
    int m = A.GetRows(), n = A.GetCols(), lda = std::max(1, m), rank = 0, info = 0;
    const int nrhs = 1;
    if (m < n || b.m_nSize < m || m_nSize < n) {  // no room for n unknowns
        SetZero();
        return -1;
    }
    // Sets the effective rank: columns that would push the estimated condition number above 1e8
    // are treated as dependent.
    const float rcond = 1e-8f;
    // Zero entries leave the columns free to be exchanged by the pivoting.
    std::vector<int> jpvt(static_cast<size_t>(std::max(n, 1)), 0);
    // For m >= n and one right-hand side, sgelsx needs 4 * n floats of workspace.
    std::vector<float> work(static_cast<size_t>(std::max(4 * n, 1)));
    sgelsx_(&m, &n, &nrhs, A.GetData(), &lda, b.GetData(), &lda, jpvt.data(), &rcond, &rank, work.data(), &info);
    if (info != 0) {
        SetZero();
        return -1;
    }
    // The solution replaces the first n of the m elements of b, so only those are taken over.
    std::copy_n(b.m_Data.begin(), n, m_Data.begin());
    return 0;
}
