#pragma once
// Double-precision band matrix with kl sub-diagonals and ku super-diagonals. Element (i, j),
// -kl <= j - i <= ku, lives at index i + (j - i + kl) * rows of the band array: band column d
// holds the diagonal j - i = d - kl, entry i of it belongs to row i. Entries with j outside
// 0 .. cols - 1 are never used. The spline fits build their normal equations with the products.

#include <cstddef>
#include <vector>

class CMathMatrix;

class CMathSpMatrix {
public:
    // A zero band matrix.
    CMathSpMatrix(int rows, int cols, int kl, int ku);
    virtual ~CMathSpMatrix();

    void GetSize(int& rows, int& cols, int& kl, int& ku) const { rows = m_nRows; cols = m_nCols; kl = m_nKl; ku = m_nKu; }
    double* GetData() { return m_Data.data(); }
    const double* GetData() const { return m_Data.data(); }
    // Band element (i, j); valid for -kl <= j - i <= ku.
    double& operator()(int i, int j) { return m_Data[Index(i, j)]; }
    double operator()(int i, int j) const { return m_Data[Index(i, j)]; }

    // Copies the band into M in LAPACK band storage (row kl + ku + i - j, column j), leaving
    // M's other elements as they were. Returns 0, or 1 without writing anything unless M is
    // (ku + 2 kl + 1) x cols.
    int ToLapackBand(CMathMatrix& M) const;
    // this = A * B; this takes rows A.rows, cols B.cols, kl A.kl + B.kl, ku A.ku + B.ku.
    void Multiply(const CMathSpMatrix& A, const CMathSpMatrix& B);
    // this = A^T * B; this takes rows A.cols, cols B.cols, kl A.ku + B.kl, ku A.kl + B.ku.
    void MultiplyTransposed(const CMathSpMatrix& A, const CMathSpMatrix& B);

private:
    std::size_t Index(int i, int j) const { return static_cast<std::size_t>(i) + static_cast<std::size_t>(j - i + m_nKl) * m_nRows; }
    void Product(const CMathSpMatrix& A, const CMathSpMatrix& B, bool transposeA);

    std::vector<double> m_Data;
    int m_nRows = 0;
    int m_nCols = 0;
    int m_nKu = 0;
    int m_nKl = 0;
};
