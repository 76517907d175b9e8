#pragma once
// Dense single-precision vector of the point-cloud meshing library, the companion of
// CTesk_Matrix (the primitive fits keep their parameters, residuals and updates in it). The
// array is public: callers fill and read elements directly.

class CTesk_Matrix;

class CTesk_Vector {
public:
    // n elements, all 0.
    explicit CTesk_Vector(int n);
    virtual ~CTesk_Vector();
    CTesk_Vector(const CTesk_Vector&) = delete;
    CTesk_Vector& operator=(const CTesk_Vector&) = delete;

    int GetSize() const { return m_nSize; }

    // Called on the source: fills target with target.GetSize() elements of this vector,
    // beginning at element start: target[i] = this[start + i]. This vector must hold
    // start + target.GetSize() elements. Used to take 3-element slices out of a long vector.
    void CopyFrom(CTesk_Vector& target, int start) const;

    // Sum of the squared elements.
    float SquaredNorm() const;

    // this = the minimum-norm least-squares solution x of A x = b through LAPACK's SGELSX
    // (m = A.rows, n = A.columns, one right-hand side, lda = ldb = m, all columns free, rank
    // tolerance 1e-8). This vector has n elements and b has m. A and b are overwritten;
    // callers rebuild them before the next solve. When LAPACK reports an error (for example
    // fewer rows than unknowns), or either vector is too short, this vector becomes all zeros.
    void SolveLeastSquares(CTesk_Matrix& A, CTesk_Vector& b);

    float* m_pData;  // m_nSize elements (owned)
    int m_nSize;
};
