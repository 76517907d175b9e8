/*
 * Allocates, clears and multiplies the column-major float array that each matrix owns.
 */
#include "core/math/CTesk_Matrix.h"

#include <algorithm>
#include <cstddef>

#include "core/math/QNLLapack.h"

// Negative sizes allocate nothing but are stored unchanged, so Zero and Multiply must guard
// against them again.
CTesk_Matrix::CTesk_Matrix(int rows, int columns)
    : m_pData(new float[static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(columns, 0))]()),
      m_nRows(rows),
      m_nColumns(columns)
{
}

CTesk_Matrix::~CTesk_Matrix()
{
    delete[] m_pData;
}

void CTesk_Matrix::Zero()
{
    std::fill_n(m_pData, static_cast<std::size_t>(std::max(m_nRows, 0)) * static_cast<std::size_t>(std::max(m_nColumns, 0)), 0.0f);
}

void CTesk_Matrix::Multiply(const CTesk_Matrix& A, const CTesk_Matrix& B)
{
    const int m = A.m_nRows, n = B.m_nColumns, k = A.m_nColumns;
    if (m <= 0 || n <= 0)
        return;
    if (k <= 0) {  // an empty inner dimension gives the zero product
        Zero();
        return;
    }
    const float alpha = 1.0f, beta = 0.0f;
    // Each leading dimension is that matrix's row count. With beta 0 the old contents are ignored;
    // this must not be A or B.
    sgemm_("N", "N", &m, &n, &k, &alpha, A.m_pData, &m, B.m_pData, &k, &beta, m_pData, &m, 1, 1);
}
