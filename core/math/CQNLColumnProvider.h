#pragma once
// Supplies the columns of the matrix that CQNLLUFactorization factorizes. The simplex solver
// provides its basis columns this way.

class CQNLColumnProvider {
public:
    virtual ~CQNLColumnProvider() = default;
    // Writes the non-zeros of column j (1 .. n) from element 1 of rows (row numbers 1 .. n)
    // and values, and returns their count (at most n, each row at most once).
    virtual int GetBasisColumn(int j, int* rows, double* values) = 0;
};
