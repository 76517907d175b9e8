#pragma once
// Revised primal simplex method for small dense linear programs with bounded variables:
// minimise or maximise c^T x over the columns subject to a bound on every row's linear form
// and on every column. Each row i defines an auxiliary variable x_i = a_i1 x_(m+1) + ... +
// a_in x_(m+n); variables 1..m are the rows', m+1..m+n the columns'. Phase 1 minimises the sum
// of infeasibilities, phase 2 the objective; pricing by projected steepest edge, a two-pass
// (Harris) ratio test, and the basis held as an updated LU factorization (CQNLBaseMatrix).
// Internal arrays are indexed from 1; the interface takes vectors indexed from 0.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/math/CQNLBaseMatrix.h"
#include "core/math/CQNLColumnProvider.h"

class CQNLSimplexSolver : public CQNLBase, public CQNLColumnProvider {
public:
    // Results of Solve.
    enum { kFailed = -1, kOptimal = 0, kInfeasible = 1, kUnbounded = 2 };
    // Bound kinds of rows and columns.
    enum { kFree = 1, kLower = 2, kUpper = 3, kDouble = 4, kFixed = 5 };

    // An empty minimisation program; no arrays yet.
    CQNLSimplexSolver();
    ~CQNLSimplexSolver() override;
    CQNLSimplexSolver(const CQNLSimplexSolver&) = delete;
    CQNLSimplexSolver& operator=(const CQNLSimplexSolver&) = delete;

    // Sizes the program: rows, columns, direction (0 minimise, 1 maximise). Unchanged values
    // keep every array, including the status tags of the last solve.
    void SetSize(int rows, int columns, int direction);
    // Kinds and bounds of the n columns; each column starts non-basic at one of its bounds (a
    // double-bounded one at the bound of smaller magnitude, the lower one on a tie). Returns
    // -1 (and changes nothing) for vectors shorter than n or a kind outside 1..5.
    int SetColumnBounds(const std::vector<int>& kinds, const std::vector<double>& lower, const std::vector<double>& upper);
    // Kinds and bounds of the m rows; every row variable starts basic. Failures as above.
    int SetRowBounds(const std::vector<int>& kinds, const std::vector<double>& lower, const std::vector<double>& upper);
    // The n objective coefficients. Returns -1 for a shorter vector.
    int SetObjective(const std::vector<double>& coefficients);
    // The m x n constraint matrix in row order (row r, column c at r * n + c). Returns -1 for
    // a shorter vector.
    int SetConstraintMatrix(const std::vector<double>& values);
    // Solves the program from the basis the status tags describe. On kOptimal, kInfeasible
    // (no feasible point) and kUnbounded the first n elements of columnValues (which holds at
    // least n) receive the column values of the last basic solution and objective the sum of
    // c_j x_j; on kFailed (inconsistent bounds, a basis that cannot be factorized, numerical
    // trouble that does not settle, or the iteration limit) both are left untouched.
    int Solve(std::vector<double>& columnValues, double& objective);

    // Basis column at position j for the factorization: a unit column for a row variable,
    // minus the constraint column for a column variable (all m entries).
    int GetBasisColumn(int j, int* rows, double* values) override;

    int GetRows() const { return m_m; }
    int GetColumns() const { return m_n; }
    // Number of simplex iterations of the last Solve.
    int GetIterationCount() const { return m_nIterations; }

private:
    // Phase outcomes.
    enum { kPhaseDone = 0, kPhaseFactorFailed = 1, kPhaseNone = 2, kPhaseRetry = 3, kPhaseLimit = 4 };

    void FreeArrays();
    int InvertBasis();
    int WarmUp();
    void Refresh();
    void EvalBasicValues();
    void EvalMultipliers();
    void EvalReducedCosts();
    double ReducedCost(int k) const;
    void EvalColumn(int q);
    void EvalRow();
    double CheckPrimal(double tol, const int* kinds, const double* lower, const double* upper) const;
    double CheckPrimal(double tol) const;
    double CheckDual(double tol) const;
    double NonBasicValue(int k) const;
    int ChooseColumn(double tol);
    void ChooseRow(double delta);
    void UpdateBasicValues();
    void ResetReferenceSpace();
    void UpdateWeights();
    void RestoreLeavingVariable();
    int Iterate(bool phase1);
    int FindFeasible();
    int Optimize();

    int m_nDirection = 0;  // 0 minimise, 1 maximise
    int m_m = 0;
    int m_n = 0;
    std::vector<int> m_Kind;
    std::vector<double> m_Lower, m_Upper;
    std::vector<double> m_Coef;  // [0] constant term, [1..m] 0, [m+1..m+n] the columns'
    // Constraint matrix by rows (descending columns) and by columns (descending rows).
    std::vector<int> m_RowStart, m_RowCol;
    std::vector<double> m_RowVal;
    std::vector<int> m_ColStart, m_ColRow;
    std::vector<double> m_ColVal;
    int m_bBasisValid = 0;
    int m_nPrimalStatus = 0;  // 0 undefined, 2 feasible, 3 infeasible, 4 none exists
    int m_nDualStatus = 0;
    std::vector<int> m_Tag;       // 0 basic, 1 free, 2 at lower, 3 at upper, 5 fixed
    std::vector<int> m_Position;  // 1..m basic positions, m+1..m+n non-basic ones
    std::vector<int> m_Variable;  // variable at each position
    std::vector<double> m_BasicValue;  // 1..m
    std::vector<double> m_ReducedCost; // 1..n
    std::vector<double> m_Pi;          // 1..m
    // Iteration work.
    int m_p = 0, m_pTag = 0, m_q = 0;
    std::vector<double> m_Rho, m_PivotRow, m_PivotCol, m_Gamma, m_Work;
    std::vector<char> m_RefSpace;
    int m_nRefCountdown = 0;
    // Phase 1 keeps the given program here while it works on the sum of infeasibilities.
    std::vector<int> m_SavedKind;
    std::vector<double> m_SavedLower, m_SavedUpper, m_SavedCoef;
    int m_nSavedDirection = 0;
    bool m_bPhase1 = false;
    int m_nIterations = 0;
    int m_nIterationLimit = 0;
    CQNLBaseMatrix m_Basis;
    bool m_bAllocated = false;
};
