#pragma once
// Dense single-precision vector with the products and solvers the fitting, smoothing and
// meshing code needs. Products and dense solves go to BLAS and LAPACK; SolveSparse converts a
// CMathFloatSpMatrix for the sparse direct solver. Operand shapes are not checked.

#include <cstddef>
#include <vector>

#include "core/model/CQNLBase.h"

class CMathFloatMatrix;
class CMathFloatSpMatrix;

class CMathFloatVector : public CQNLBase {
public:
    // A vector of size zeros.
    explicit CMathFloatVector(int size);
    ~CMathFloatVector() override;
    CMathFloatVector(const CMathFloatVector&) = delete;
    CMathFloatVector& operator=(const CMathFloatVector&) = delete;

    // this[i] = other[i] for i < other.size (and i < this.size).
    void Copy(const CMathFloatVector& other);
    // out[i] = this[start + i] for i < out.size.
    void GetSegment(CMathFloatVector& out, int start) const;
    void SetZero();
    void Negate();
    // Sum of squares in float, from the first element to the last.
    float GetSquaredNorm() const;
    // this = alpha * A * x (SGEMV); this has A.rows elements, x has A.cols.
    void Multiply(const CMathFloatMatrix& A, const CMathFloatVector& x, float alpha);
    // this = alpha * A^T * x (SGEMV); this has A.cols elements, x has A.rows.
    void MultiplyTransposed(const CMathFloatMatrix& A, const CMathFloatVector& x, float alpha);
    // y = A * x + y (y is changed), then this[i] = y[i] for i < y.size.
    void MultiplyAdd(const CMathFloatMatrix& A, const CMathFloatVector& x, CMathFloatVector& y);
    // Solves the square system A x = b (n = b.size) into this vector. A is overwritten with its
    // LU factors and b with the solution. Returns 0, or -1 for a singular A (or one that is
    // not n x n): this vector is then all zeros and b is left as it was.
    int SolveLinear(CMathFloatMatrix& A, CMathFloatVector& b);
    // Least-squares solution of A x ~ b (A is m x n with m >= n, b has m elements) into the
    // first n elements of this vector; dependent columns give the minimum-norm solution. A and
    // b are overwritten. Returns 0, or -1 for fewer rows than unknowns or vectors too short
    // (this is then zero).
    int SolveLeastSquares(CMathFloatMatrix& A, CMathFloatVector& b);
    // Solves the sparse square system A x = b (n = b.size) with the sparse direct solver and
    // puts x into this vector. Returns 0, or -1 when the system is singular or ill-formed (this
    // vector is then unchanged). Unless quiet, the solver's phases are logged.
    int SolveSparse(const CMathFloatSpMatrix& A, const CMathFloatVector& b, bool quiet);
    // Solves A x_c = b_c for `columns` right-hand sides with one factorization of A (n = b.size
    // / columns): b and this hold them interleaved, element columns * i + c being row i of
    // column c. Ordered for systems of up to a few thousand unknowns. Returns 0, or -1 as
    // SolveSparse (also when b.size is no multiple of columns); unless quiet, logs as it.
    int SolveSparseColumns(const CMathFloatSpMatrix& A, int columns, const CMathFloatVector& b, bool quiet);

    int GetSize() const { return m_nSize; }
    float* GetData() { return m_Data.data(); }
    const float* GetData() const { return m_Data.data(); }
    float& operator[](int i) { return m_Data[static_cast<std::size_t>(i)]; }
    float operator[](int i) const { return m_Data[static_cast<std::size_t>(i)]; }

private:
    int SolveSparseSystem(const CMathFloatSpMatrix& A, int columns, const CMathFloatVector& b, bool quiet,
                          bool nestedDissection);

    std::vector<float> m_Data;
    int m_nSize = 0;
};
