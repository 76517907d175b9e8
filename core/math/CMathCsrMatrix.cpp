/*
 * Checks the rows first and fills the arrays afterwards, so a rejected matrix leaves them empty.
 */
#include "core/math/CMathCsrMatrix.h"

#include "core/math/CMathFloatSpMatrix.h"

int CMathCsrMatrix::Build(const CMathFloatSpMatrix& A, int n)
{
    m_a.clear();
    m_ja.clear();
    m_ia.clear();
    m_nOrder = 0;
    if (n < 0 || A.GetRowCount() < n)
        return -1;
    size_t nnz = 0;
    for (int i = 0; i < n; i++) {
        const auto& row = A[i];
        // The map is ordered by column, so its first and last keys bound the whole row.
        if (!row.empty() && (row.begin()->first < 0 || row.rbegin()->first >= n))
            return -1;
        nnz += row.size();
    }
    m_a.reserve(nnz);
    m_ja.reserve(nnz);
    m_ia.reserve(static_cast<size_t>(n) + 1);
    // A row without entries starts where the next one does, so every row has its start.
    for (int i = 0; i < n; i++) {
        // Rows {0: 4, 1: 2} and {1: 3} give values 4, 2, 3, columns 1, 2, 2 and starts 1, 3, 4.
        m_ia.push_back(static_cast<int>(m_a.size()) + 1);
        for (const auto& [col, val] : A[i]) {
            m_a.push_back(static_cast<double>(val));
            m_ja.push_back(col + 1);
        }
    }
    m_ia.push_back(static_cast<int>(m_a.size()) + 1);
    m_nOrder = n;
    return 0;
}
