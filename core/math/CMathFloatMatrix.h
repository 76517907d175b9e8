#pragma once
// Dense single-precision matrix, column-major as BLAS and LAPACK expect: element (i, j) sits at
// index i + j * rows. A matrix with 2 kl + ku + 1 rows may hold a band matrix in LAPACK band
// storage for SolveBanded. Operations do not check operand shapes: each states what it expects.

#include <cstddef>
#include <vector>

#include "core/model/CQNLBase.h"

class CMathFloatMatrix : public CQNLBase {
public:
    // A 1 x 1 matrix holding 0.
    CMathFloatMatrix();
    // A rows x cols matrix of zeros.
    CMathFloatMatrix(int rows, int cols);
    ~CMathFloatMatrix() override;
    CMathFloatMatrix(const CMathFloatMatrix&) = delete;
    CMathFloatMatrix& operator=(const CMathFloatMatrix&) = delete;

    // Reallocates as rows x cols zeros; the old contents are lost.
    void Resize(int rows, int cols);
    // Copies the elements of a matrix of the same shape.
    void Copy(const CMathFloatMatrix& other);
    // Sets every element to 0.
    void SetZero();
    // Zeros, then 1 on the diagonal when the matrix is square (a non-square one stays zero).
    void SetIdentity();
    // this = A * B (SGEMM). This matrix is A.rows x B.cols, B has A.cols rows.
    void Multiply(const CMathFloatMatrix& A, const CMathFloatMatrix& B);
    // this = alpha * A^T * B (SGEMM). A and B have the same row count; this is A.cols x B.cols.
    void MultiplyTransposed(const CMathFloatMatrix& A, const CMathFloatMatrix& B, float alpha);
    // This 3 x 3 matrix becomes Rz(az) * Ry(ay) * Rx(ax): the x rotation acts first.
    void SetRotation(float ax, float ay, float az);
    // Solves (this band matrix) * X = B for all columns of B, which receive X. This matrix
    // holds a band matrix of order cols in LAPACK band storage and is overwritten with its LU
    // factors. Returns 0, or -1 for an exactly singular factor; B is then set to all zeros.
    int SolveBanded(CMathFloatMatrix& B, int ku, int kl);

    int GetRows() const { return m_nRows; }
    int GetCols() const { return m_nCols; }
    float* GetData() { return m_Data.data(); }
    const float* GetData() const { return m_Data.data(); }
    float& operator()(int i, int j) { return m_Data[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * m_nRows]; }
    float operator()(int i, int j) const { return m_Data[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * m_nRows]; }

private:
    std::vector<float> m_Data;
    int m_nRows = 1;
    int m_nCols = 1;
};
