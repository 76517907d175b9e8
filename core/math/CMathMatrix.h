#pragma once
// Dense double-precision matrix, column-major (element (i, j) at index i + j * rows), with the
// LAPACK dense, band and least-squares solves used by the registration math and the spline,
// circle and ellipse fits. Shapes are stated per operation; the solves reject operands whose
// shapes would make LAPACK read or write outside them.

#include <cstddef>
#include <vector>

class CMathSpMatrix;
class CMathVector;

class CMathMatrix {
public:
    // A rows x cols matrix of zeros.
    CMathMatrix(int rows, int cols);
    // An n x 3 matrix whose row i holds x, y and z of point i (any record with float x, y, z).
    template <class TPoint>
    explicit CMathMatrix(const std::vector<TPoint*>& points) : CMathMatrix(static_cast<int>(points.size()), 3)
    {
        for (int i = 0; i < m_nRows; i++) {
            (*this)(i, 0) = points[static_cast<std::size_t>(i)]->x;
            (*this)(i, 1) = points[static_cast<std::size_t>(i)]->y;
            (*this)(i, 2) = points[static_cast<std::size_t>(i)]->z;
        }
    }
    virtual ~CMathMatrix();

    void GetSize(int& rows, int& cols) const { rows = m_nRows; cols = m_nCols; }
    int GetRows() const { return m_nRows; }
    int GetCols() const { return m_nCols; }
    double* GetData() { return m_Data.data(); }
    const double* GetData() const { return m_Data.data(); }
    double& operator()(int i, int j) { return m_Data[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * m_nRows]; }
    double operator()(int i, int j) const { return m_Data[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * m_nRows]; }

    // Sets every element to value; returns this matrix.
    CMathMatrix& Fill(double value);
    // this = A^T * B for the band matrix A and the dense B; this is A.cols x B.cols.
    void MultiplyBanded(const CMathSpMatrix& A, const CMathMatrix& B);
    // Solves this * x = b for the n x n matrix (n = b's size); x replaces b and this matrix
    // holds its LU factors. Returns 0; -1 for a singular matrix (b is then all zeros) or a
    // matrix that is not n x n (nothing changes).
    int SolveLinear(CMathVector& b);
    // As SolveLinear for every column of B (n = B.rows) at once.
    int SolveLinearMulti(CMathMatrix& B);
    // This matrix holds a band matrix of order cols in LAPACK band storage (ku + 2 kl + 1
    // rows); solves it for the columns of B, which receive the solution. Returns 0; -1 for an
    // exactly singular factor (B is then all zeros) or a storage of too few rows.
    int SolveBanded(CMathMatrix& B, int ku, int kl);
    // Least-squares solution of this * x ~ b (m x n, m >= n, b with m elements) into the
    // first n elements of x; dependent columns give the minimum-norm solution. This matrix and
    // b stay unchanged. Returns 0, or -1 for operands of unfit shape (x untouched).
    int SolveLeastSquares(const CMathVector& b, CMathVector& x) const;
    // The same for every column of B (m rows): X takes B's shape and the solutions are in its
    // rows 0 .. n - 1.
    int SolveLeastSquaresMulti(const CMathMatrix& B, CMathMatrix& X) const;

private:
    int SolveDense(double* rhs, int n, int nrhs);
    int LeastSquares(double* rhs, int nrhs) const;

    std::vector<double> m_Data;
    int m_nRows = 0;
    int m_nCols = 0;
};
