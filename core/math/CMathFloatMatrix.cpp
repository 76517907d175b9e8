/*
 * Holds the elements in one contiguous column-major block that goes to BLAS and LAPACK without
 * conversion. Products write into this matrix, which must already have the result's shape, since
 * they do not resize it. SolveBanded instead consumes this matrix and returns its result in B.
 */
#include "core/math/CMathFloatMatrix.h"

#include <algorithm>
#include <cmath>

#include "core/math/QNLLapack.h"

CMathFloatMatrix::CMathFloatMatrix() : m_Data(1, 0.0f) {}

CMathFloatMatrix::CMathFloatMatrix(int rows, int cols)
    : m_Data(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0.0f), m_nRows(rows), m_nCols(cols)
{
}

CMathFloatMatrix::~CMathFloatMatrix() = default;

void CMathFloatMatrix::Resize(int rows, int cols)
{
    m_Data.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0.0f);
    m_nRows = rows;
    m_nCols = cols;
}

void CMathFloatMatrix::Copy(const CMathFloatMatrix& other)
{
    // The copy ends with the smaller block and leaves this matrix's shape as it is.
    std::copy_n(other.m_Data.begin(), std::min(other.m_Data.size(), m_Data.size()), m_Data.begin());
}

void CMathFloatMatrix::SetZero()
{
    std::fill(m_Data.begin(), m_Data.end(), 0.0f);
}

void CMathFloatMatrix::SetIdentity()
{
    SetZero();
    if (m_nRows != m_nCols)
        return;
    for (int i = 0; i < m_nRows; i++)
        (*this)(i, i) = 1.0f;
}

void CMathFloatMatrix::Multiply(const CMathFloatMatrix& A, const CMathFloatMatrix& B)
{
    const float one = 1.0f, zero = 0.0f;
    int m = A.m_nRows, n = B.m_nCols, k = A.m_nCols;
    // BLAS demands leading dimensions of at least 1, even for empty matrices.
    int lda = std::max(1, A.m_nRows), ldb = std::max(1, A.m_nCols), ldc = std::max(1, A.m_nRows);
    // The result must not share storage with A or B, because sgemm writes it while still reading
    // them. The trailing ones are the lengths of the two character arguments.
    sgemm_("n", "n", &m, &n, &k, &one, A.GetData(), &lda, B.GetData(), &ldb, &zero, GetData(), &ldc, 1, 1);
}

void CMathFloatMatrix::MultiplyTransposed(const CMathFloatMatrix& A, const CMathFloatMatrix& B, float alpha)
{
    const float zero = 0.0f;
    int m = m_nRows, n = m_nCols, k = B.m_nRows;
    int ld = std::max(1, B.m_nRows), ldc = std::max(1, m_nRows);
    sgemm_("t", "n", &m, &n, &k, &alpha, A.GetData(), &ld, B.GetData(), &ld, &zero, GetData(), &ldc, 1, 1);
}

void CMathFloatMatrix::SetRotation(float ax, float ay, float az)
{
    CMathFloatMatrix rz(3, 3), ry(3, 3), rx(3, 3), t(3, 3);
    float c = std::cos(az), s = std::sin(az);
    rz(0, 0) = c; rz(0, 1) = -s;
    rz(1, 0) = s; rz(1, 1) = c;
    rz(2, 2) = 1.0f;
    c = std::cos(ay); s = std::sin(ay);
    ry(0, 0) = c;  ry(0, 2) = s;
    ry(1, 1) = 1.0f;
    ry(2, 0) = -s; ry(2, 2) = c;
    c = std::cos(ax); s = std::sin(ax);
    rx(0, 0) = 1.0f;
    rx(1, 1) = c; rx(1, 2) = -s;
    rx(2, 1) = s; rx(2, 2) = c;
    // The intermediate product needs its own matrix, as Multiply cannot work in place.
    t.Multiply(rz, ry);
    Multiply(t, rx);
}

int CMathFloatMatrix::SolveBanded(CMathFloatMatrix& B, int ku, int kl)
{
    // The kl additional rows hold the fill-in that row exchanges create during factorization. A
    // tridiagonal matrix, with ku = kl = 1, therefore needs 4 rows, not 3.
    int n = m_nCols, ldab = ku + 2 * kl + 1, info = 0;
    std::vector<int> pivots(static_cast<size_t>(std::max(n, 1)));
    sgbtrf_(&n, &n, &kl, &ku, GetData(), &ldab, pivots.data(), &info);
    if (info != 0) {
        B.SetZero();
        return -1;
    }
    int nb = B.m_nRows, nrhs = B.m_nCols, ldb = std::max(1, B.m_nRows);
    // The pivots and the factors belong together: the solve repeats on B the row exchanges made by
    // sgbtrf.
    sgbtrs_("N", &nb, &kl, &ku, &nrhs, GetData(), &ldab, pivots.data(), B.GetData(), &ldb, &info, 1);
    if (info != 0) {
        B.SetZero();
        return -1;
    }
    return 0;
}
