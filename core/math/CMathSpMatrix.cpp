/*
 * Stores band matrices by diagonals, multiplies them and copies them into the layout LAPACK's band
 * solver expects. Both public products go through Product, which derives the result's bandwidths,
 * visits just the elements inside that band and limits each sum to stored elements of both
 * operands.
 */
#include "core/math/CMathSpMatrix.h"

#include <algorithm>

#include "core/math/CMathMatrix.h"

CMathSpMatrix::CMathSpMatrix(int rows, int cols, int kl, int ku)
    : m_Data(static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(std::max(kl + ku + 1, 0)), 0.0),
      m_nRows(std::max(rows, 0)), m_nCols(std::max(cols, 0)), m_nKu(ku), m_nKl(kl)
{
}

CMathSpMatrix::~CMathSpMatrix() = default;

int CMathSpMatrix::ToLapackBand(CMathMatrix& M) const
{
    if (M.GetRows() != m_nKu + 2 * m_nKl + 1 || M.GetCols() != m_nCols)
        return 1;
    for (int i = 0; i < m_nRows; i++) {
        int jLast = std::min(m_nCols - 1, i + m_nKu);
        // With kl = ku = 1, element (2, 1) goes to row 1 + 1 + 2 - 1 = 3 of column 1. Rows 0 .. kl
        // - 1 are not written; the factorization uses them for fill-in.
        for (int j = std::max(0, i - m_nKl); j <= jLast; j++)
            M(m_nKl + m_nKu + i - j, j) = (*this)(i, j);
    }
    return 0;
}

void CMathSpMatrix::Multiply(const CMathSpMatrix& A, const CMathSpMatrix& B)
{
    Product(A, B, false);
}

void CMathSpMatrix::MultiplyTransposed(const CMathSpMatrix& A, const CMathSpMatrix& B)
{
    Product(A, B, true);
}

// The product is formed in a fresh band matrix first, so this may be one of the operands.
void CMathSpMatrix::Product(const CMathSpMatrix& A, const CMathSpMatrix& B, bool transposeA)
{
    const int rows = transposeA ? A.m_nCols : A.m_nRows;
    // Transposing A swaps its bandwidths: kl = 0, ku = 2 gives A^T * A a kl and ku of 2 each.
    const int kl = transposeA ? A.m_nKu + B.m_nKl : A.m_nKl + B.m_nKl;
    const int ku = transposeA ? A.m_nKl + B.m_nKu : A.m_nKu + B.m_nKu;
    CMathSpMatrix result(rows, B.m_nCols, kl, ku);
    for (int i = 0; i < rows; i++) {
        int jLast = std::min(i + ku, result.m_nCols - 1);
        for (int j = std::max(0, i - kl); j <= jLast; j++) {
            double sum = 0.0;
            if (transposeA) {
                int kLast = std::min({i + A.m_nKl, j + B.m_nKl, B.m_nRows - 1});
                for (int k = std::max({0, i - A.m_nKu, j - B.m_nKu}); k <= kLast; k++)
                    sum += A(k, i) * B(k, j);
            } else {
                // For two tridiagonal operands, i = 4 and j = 5 leave k = 4 .. 5. A's column count
                // must equal B's row count; this is not checked.
                int kLast = std::min({i + A.m_nKu, j + B.m_nKl, B.m_nRows - 1});
                for (int k = std::max({0, i - A.m_nKl, j - B.m_nKu}); k <= kLast; k++)
                    sum += A(i, k) * B(k, j);
            }
            result(i, j) = sum;
        }
    }
    m_Data.swap(result.m_Data);
    m_nRows = result.m_nRows;
    m_nCols = result.m_nCols;
    m_nKl = kl;
    m_nKu = ku;
}
