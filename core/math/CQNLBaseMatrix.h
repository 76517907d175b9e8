#pragma once
// The simplex solver's basis matrix B = F H V: an LU factorization (F, V) kept current across
// basis changes by Forrest-Tomlin updates, each of which appends one row factor to H. After 50
// updates, or when an update fails, the basis must be factorized afresh. Vectors are arrays of
// m + 1 doubles used from element 1.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/math/CQNLLUFactorization.h"

class CQNLBaseMatrix : public CQNLBase {
public:
    CQNLBaseMatrix();
    ~CQNLBaseMatrix() override;
    CQNLBaseMatrix(const CQNLBaseMatrix&) = delete;
    CQNLBaseMatrix& operator=(const CQNLBaseMatrix&) = delete;

    // Prepares the storage for order m with an empty row-factor file. Returns -1 for m < 1.
    int Create(int m);
    // Factorizes the basis (columns from the LU's column provider, pivot tolerance set on the
    // LU beforehand). Returns 0 with an empty row-factor file, or -1 (the basis is then invalid).
    int Factorize();
    // x := B^-1 x. With save set, the column after F and H is kept for the next Update.
    void Ftran(double* x, int save);
    // x := B^-T x.
    void Btran(double* x);
    // Replaces basis column j by the column saved by the last Ftran with save set. Returns 0,
    // or -1 when a fresh factorization is needed (50 row factors already, structurally
    // singular new basis, inaccurate new pivot, storage overflow); both factorizations are
    // then invalid.
    int Update(int j);
    // x := H^-1 x, or H^-T x when trans is nonzero.
    void SolveH(int trans, double* x) const;
    // Frees the row-factor file, P0 and the saved column.
    void Free();

    CQNLLUFactorization& GetLU() { return m_LU; }
    int IsValid() const { return m_bValid; }
    int GetOrder() const { return m_m; }
    int GetRowFactorCount() const { return m_nHhCount; }

    static constexpr int kMaxRowFactors = 50;

private:
    int FailUpdate(bool overflow);

    int m_m = 0;
    int m_bValid = 0;
    int m_nHhCount = 0;
    int m_hhRow[kMaxRowFactors + 1] = {};
    int m_hhPtr[kMaxRowFactors + 1] = {};
    int m_hhLen[kMaxRowFactors + 1] = {};
    std::vector<int> m_p0Row, m_p0Pos;
    int m_nSavedLen = -1;
    std::vector<int> m_savedInd;
    std::vector<double> m_savedVal;
    CQNLLUFactorization m_LU;
    bool m_bAllocated = false;
    std::vector<int> m_newCols;  // columns that receive the rebuilt row in Update
};
