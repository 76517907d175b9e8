#pragma once
// Compressed-row form of the first n rows of a CMathFloatSpMatrix with 1-based indices, the
// layout handed to the sparse direct solver: values row by row (within a row by increasing
// column), the column + 1 of each value, and for each row the 1-based position of its first
// value, closed by nnz + 1.

#include <vector>

class CMathFloatSpMatrix;

class CMathCsrMatrix {
public:
    // Converts rows 0 .. n - 1 of A (values widened to double). Returns 0, or -1 when A has
    // fewer than n rows or an entry lies outside columns 0 .. n - 1 (the arrays are then empty).
    int Build(const CMathFloatSpMatrix& A, int n);

    int GetOrder() const { return m_nOrder; }
    int GetNonZeros() const { return static_cast<int>(m_a.size()); }

    std::vector<double> m_a;  // values
    std::vector<int> m_ja;    // column + 1 of each value
    std::vector<int> m_ia;    // n + 1 row starts, 1-based

private:
    int m_nOrder = 0;
};
