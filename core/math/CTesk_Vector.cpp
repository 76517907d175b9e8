/*
 * Owns a float array and offers slicing, a squared norm and a least-squares solve on it, the solve
 * working directly in the arrays of A and b.
 */
#include "core/math/CTesk_Vector.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/math/CTesk_Matrix.h"
#include "core/math/QNLLapack.h"

CTesk_Vector::CTesk_Vector(int n) : m_pData(new float[static_cast<std::size_t>(std::max(n, 0))]()), m_nSize(n) {}

CTesk_Vector::~CTesk_Vector()
{
    delete[] m_pData;
}

void CTesk_Vector::CopyFrom(CTesk_Vector& target, int start) const
{
    std::copy_n(m_pData + start, std::max(target.m_nSize, 0), target.m_pData);
}

float CTesk_Vector::SquaredNorm() const
{
    float sum = 0.0f;
    for (int i = 0; i < m_nSize; ++i)
        sum += m_pData[i] * m_pData[i];
    return sum;
}

void CTesk_Vector::SolveLeastSquares(CTesk_Matrix& A, CTesk_Vector& b)
{
    int m = A.m_nRows, n = A.m_nColumns, rank = 0, info = 0;
    const int nrhs = 1;
    const float rcond = 1e-8f;
    // Zeroing first makes the early return and a LAPACK error both leave zeros.
    std::fill_n(m_pData, std::max(m_nSize, 0), 0.0f);
    if (b.m_nSize < m || m_nSize < n || n < 0)
        return;
    std::vector<int> jpvt(static_cast<std::size_t>(std::max(n, 1)), 0);
    // SGELSX needs at least min(m, n) + 3n floats of workspace, which 4n covers.
    std::vector<float> work(static_cast<std::size_t>(std::max(4 * n, 1)));
    sgelsx_(&m, &n, &nrhs, A.m_pData, &m, b.m_pData, &m, jpvt.data(), &rcond, &rank, work.data(), &info);
    // SGELSX leaves the solution in the first n elements of b.
    if (info == 0)
        std::copy_n(b.m_pData, n, m_pData);
}
