#pragma once
// Sparse single-precision matrix filled row by row: each row is an ordered map from column
// index (from 0) to value, so entries can be added in any order without duplicates and each
// row yields its columns in increasing order. Solved by CMathFloatVector::SolveSparse.

#include <map>
#include <vector>

#include "core/model/CQNLBase.h"

class CMathFloatSpMatrix : public CQNLBase {
public:
    // A matrix of rowCount empty rows.
    explicit CMathFloatSpMatrix(int rowCount);
    ~CMathFloatSpMatrix() override;
    CMathFloatSpMatrix(const CMathFloatSpMatrix&) = delete;
    CMathFloatSpMatrix& operator=(const CMathFloatSpMatrix&) = delete;

    // Row i for filling: A[i][j] = v creates the entry (with 0 first) when it is missing.
    std::map<int, float>& operator[](int row) { return m_Rows[static_cast<size_t>(row)]; }
    const std::map<int, float>& operator[](int row) const { return m_Rows[static_cast<size_t>(row)]; }
    int GetRowCount() const { return static_cast<int>(m_Rows.size()); }

private:
    std::vector<std::map<int, float>> m_Rows;
};
