#pragma once
// Sparse LU factorization A = F V of a square matrix whose columns come one by one from a
// column provider. V is upper triangular up to a row permutation P and a column permutation Q
// (U = P V Q); F is unit lower triangular up to P and keeps only its multipliers. Pivots are
// chosen by the Markowitz rule under a threshold test (Suhl's variant). Rows and columns of V
// and the columns and rows of F share one sparse vector area: V from its low end, F from its
// high end. All arrays and vectors are indexed from 1.

#include <vector>

#include "core/model/CQNLBase.h"

class CQNLColumnProvider;

class CQNLLUFactorization : public CQNLBase {
    friend class CQNLBaseMatrix;

public:
    CQNLLUFactorization();
    ~CQNLLUFactorization() override;
    CQNLLUFactorization(const CQNLLUFactorization&) = delete;
    CQNLLUFactorization& operator=(const CQNLLUFactorization&) = delete;

    // Allocates everything for order n (area 5 n + 50) and sets F = I, V = I, P = Q = I,
    // pivot tolerance 0.1. Returns -1 for n < 1, else 0.
    int Create(int n);
    // Factorizes the matrix whose columns the provider supplies. Returns 0, or -1 when it is
    // singular or ill-conditioned (growth above 1e12) under the current pivot tolerance. A
    // too small area is doubled and the factorization restarts; the next one starts with an
    // area of at least 3 (n + nnz(V)) + 2 nnz(F).
    int Factorize();
    // x := F^-1 x, or F^-T x when trans is nonzero (x has n + 1 elements, used from 1).
    void SolveF(int trans, double* x) const;
    // x := V^-1 x, or V^-T x when trans is nonzero.
    void SolveV(int trans, double* x);
    // Moves every row and column of V, in storage order, to the low end of the area without
    // gaps; each segment's capacity becomes its length.
    void DefragStorage();
    // Moves row i (column j) of V to the free part with the given capacity. Returns -1 when the
    // free part is too small even after defragmentation, else 0.
    int EnlargeRow(int i, int capacity);
    int EnlargeColumn(int j, int capacity);
    // Frees all arrays.
    void Free();

    void SetColumnProvider(CQNLColumnProvider* provider) { m_pProvider = provider; }
    void SetPivotTolerance(double tol) { m_fPivTol = tol; }
    int GetOrder() const { return m_n; }
    int IsValid() const { return m_bValid; }
    int GetAreaSize() const { return m_nSvSize; }
    int GetNextAreaSize() const { return m_nNewSize; }
    int GetNonZerosF() const { return m_nnzF; }
    int GetNonZerosV() const { return m_nnzV; }

private:
    void SolveFOrder(int trans, double* x, const int* rowAtPosition) const;
    int Load();
    int FactorizeOnce();
    int FindPivot(int& p, int& q);
    int Eliminate(int p, int q);
    int BuildColumnsOfV();
    int BuildRowsOfF();
    double RowMaximum(int i);
    void RowInclude(int i);
    void RowExclude(int i);
    void ColInclude(int j);
    void ColExclude(int j);
    static void ListInclude(std::vector<int>& head, std::vector<int>& prev, std::vector<int>& next, int k, int count);
    static void ListExclude(std::vector<int>& head, std::vector<int>& prev, std::vector<int>& next, int k, int count);
    void StorageRemove(int node);
    void StorageAppend(int node);
    void RemoveEntry(int start, int& len, int index);
    void RemoveFromRow(int i, int j);
    void RemoveFromColumn(int j, int i);
    void MoveSegment(int node, int capacity);
    int EnlargeSegment(int node, int capacity);

    int m_n = 0;
    int m_bValid = 0;
    // F row-wise and column-wise
    std::vector<int> m_frPtr, m_frLen, m_fcPtr, m_fcLen;
    int m_nnzF = 0;
    // V row-wise (with the pivots) and column-wise
    std::vector<int> m_vrPtr, m_vrLen, m_vrCap;
    std::vector<double> m_vrPiv;
    std::vector<int> m_vcPtr, m_vcLen, m_vcCap;
    int m_nnzV = 0;
    // P: row at each position, position of each row; Q: position of each column, column at
    // each position.
    std::vector<int> m_pRow, m_pPos, m_qPos, m_qCol;
    // Sparse vector area: free part [m_nSvBeg, m_nSvEnd); storage-order list over the nodes
    // 1..n (rows) and n+1..2n (columns).
    int m_nSvSize = 0, m_nSvBeg = 0, m_nSvEnd = 0;
    std::vector<int> m_svInd;
    std::vector<double> m_svVal;
    int m_nSvHead = 0, m_nSvTail = 0;
    std::vector<int> m_svPrev, m_svNext;
    int m_nNewSize = 0;
    double m_fPivTol = 0.1;
    double m_fMaxA = 1.0;
    double m_fBigV = 1.0;
    std::vector<int> m_flag;
    std::vector<double> m_work;
    CQNLColumnProvider* m_pProvider = nullptr;
    bool m_bAllocated = false;
    // Work of one factorization: row maxima (-1 = to be computed), active rows and columns
    // by count, columns put aside by the pivot search, and two index buffers.
    std::vector<double> m_vrMax;
    std::vector<int> m_rsHead, m_rsPrev, m_rsNext, m_csHead, m_csPrev, m_csNext;
    std::vector<char> m_colAside;
    std::vector<int> m_pattern, m_fill;
};
