#pragma once
// Dense single-precision matrix of the point-cloud meshing library, also used by the primitive
// fits for their Gauss-Newton steps. The elements are stored column by column (element (r, c)
// at c * m_nRows + r, the BLAS/LAPACK layout), so m_nRows is also the leading dimension. The
// array is public: callers fill and read elements directly. Shapes are not checked.

class CTesk_Matrix {
public:
    // A rows x columns matrix of zeros.
    CTesk_Matrix(int rows, int columns);
    virtual ~CTesk_Matrix();
    CTesk_Matrix(const CTesk_Matrix&) = delete;
    CTesk_Matrix& operator=(const CTesk_Matrix&) = delete;

    // Sets every element to 0.
    void Zero();
    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nColumns; }

    // this = A * B through SGEMM. This matrix must already be A.rows x B.columns and B must
    // have A.columns rows.
    void Multiply(const CTesk_Matrix& A, const CTesk_Matrix& B);

    float* m_pData;  // m_nRows * m_nColumns elements, column by column (owned)
    int m_nRows;
    int m_nColumns;
};
