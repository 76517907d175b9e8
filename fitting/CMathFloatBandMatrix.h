#pragma once
// Rectangular float matrix whose entries lie in a band around the main diagonal, stored by
// diagonals: element (i, j) sits at index i + (j - i + kl) * rows and exists for
// max(0, i - kl) <= j <= min(cols - 1, i + ku); one block of rows entries per diagonal, the
// lowest first. The smoothing spline builds its systems in it and solves them through the
// LAPACK band layout of a dense CMathFloatMatrix. Indices outside the band are not guarded.

#include <cstddef>
#include <vector>

#include "core/model/CQNLBase.h"

class CMathFloatMatrix;

class CMathFloatBandMatrix : public CQNLBase {
public:
    // A 1 x 1 matrix with kl = ku = 0 holding one 0.
    CMathFloatBandMatrix() = default;
    ~CMathFloatBandMatrix() override = default;

    // Sets the shape and bandwidths and resizes the storage to rows * (kl + ku + 1) floats
    // (growing appends zeros, shrinking drops the tail).
    void SetSize(int rows, int cols, int kl, int ku);
    // Sets every stored entry to 0.
    void SetZero();
    // Element (i, j) of the band.
    float& operator()(int i, int j) { return m_Data[Index(i, j)]; }
    float operator()(int i, int j) const { return m_Data[Index(i, j)]; }
    // The first and last column of row i inside the band and the matrix.
    int FirstCol(int i) const { return i - m_nKl > 0 ? i - m_nKl : 0; }
    int LastCol(int i) const { return i + m_nKu < m_nCols - 1 ? i + m_nKu : m_nCols - 1; }

    // Copies the band into target, which must be (2 kl + ku + 1) x cols: element (i, j) goes
    // to row kl + ku + i - j, column j; the first kl rows stay as they are (room for the
    // fill-in of the LU factorisation). Returns 0, or -1 with nothing copied for another shape.
    int ToLapackBand(CMathFloatMatrix& target) const;

    std::vector<float> m_Data = std::vector<float>(1, 0.0f);
    int m_nRows = 1;
    int m_nCols = 1;
    int m_nKl = 0;
    int m_nKu = 0;

private:
    std::size_t Index(int i, int j) const
    {
        return static_cast<std::size_t>(i) + static_cast<std::size_t>(j - i + m_nKl) * static_cast<std::size_t>(m_nRows);
    }
};
