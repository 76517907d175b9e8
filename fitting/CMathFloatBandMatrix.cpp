/*
 * Sizes, clears and copies a band matrix stored by diagonals.
 */
#include "fitting/CMathFloatBandMatrix.h"

#include <algorithm>

#include "core/math/CMathFloatMatrix.h"

void CMathFloatBandMatrix::SetSize(int rows, int cols, int kl, int ku)
{
    m_nRows = rows;
    m_nCols = cols;
    m_nKl = kl;
    m_nKu = ku;
    // Old values keep their flat index, so after a change of rows or kl they belong to other
    // elements until SetZero.
    m_Data.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(kl + ku + 1), 0.0f);
}

void CMathFloatBandMatrix::SetZero()
{
    std::fill(m_Data.begin(), m_Data.end(), 0.0f);
}

int CMathFloatBandMatrix::ToLapackBand(CMathFloatMatrix& target) const
{
    if (target.GetRows() != 2 * m_nKl + m_nKu + 1 || target.GetCols() != m_nCols)
        return -1;
    // With kl = ku = 1 the main diagonal lands in row 2 and row 0 stays free.
    for (int i = 0; i < m_nRows; ++i)
        for (int j = FirstCol(i); j <= LastCol(i); ++j)
            target(m_nKl + m_nKu + i - j, j) = (*this)(i, j);
    return 0;
}
