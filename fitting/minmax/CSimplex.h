#pragma once
// A dense two-phase tableau simplex for the small linear programs of the bounding elements:
// maximise c . x over x1 .. xn, the first freeCount of which may take any sign and the others
// are non-negative, under less-or-equal, greater-or-equal and equality rows. Problem and
// solution are floats, the tableau doubles: in floats the box programs of a scan, whose rows mix
// millimetres, radians and relative volumes, lost their limiting entries below the tolerance
// and came out unbounded or infeasible.
//
// Problem matrix (R rows, n + 1 columns, column-major): column 0 the right-hand sides, column
// j the coefficients of xj; row 0 the objective c (its entry 0 is ignored), then m1
// less-or-equal, m2 greater-or-equal and m3 equality rows, R = 1 + m1 + m2 + m3. A row
// sum(a x) ? b is stored as b and the negated coefficients -a. Right-hand sides may have either
// sign. Free variables are first eliminated by substitution through inequality rows (each
// replaced by the non-negative slack of its pivot row), rows with a negative right-hand side are
// negated, phase 1 drives the artificial variables out and phase 2 optimises; the eliminated
// variables are restored at the end. The matrix is overwritten: rebuild it before every call.
//
// Writes no log lines unless a monitor is attached to m_pMonitor.

#include <vector>

#include "core/model/CQNLBase.h"

class CMathFloatMatrix;
class CMathFloatVector;

class CSimplex : public CQNLBase {
public:
    enum Outcome {
        kSolved = 0, kBadInput = -1, kUnbounded = -2, kInfeasible = -3, kReductionFailed = -4,
        kIterationLimit = -5
    };

    CSimplex();
    ~CSimplex() override = default;

    // The tolerance becomes eps, at most 0.01.
    void SetEpsilon(float eps);
    float GetEpsilon() const { return m_fTolerance; }

    // Solves the program; solution receives x1 .. xn (n entries), objective c . x at that
    // solution (the tableau's own value lacks the constant that eliminating free variables
    // moves into the objective).
    // Returns the outcome: 0 solved; -1 row counts that do not add up; -2 unbounded; -3 no
    // point satisfies the rows; -5 the pivot limit (a guard against cycling on degenerate
    // programs) was reached - for these the solution is read where the run ended; -4 the free
    // variables could not be eliminated, with solution and objective not written.
    int Solve(CMathFloatMatrix* problem, int freeCount, int leCount, int geCount, int eqCount,
              CMathFloatVector* solution, float* objective);

private:
    // Row-major working copy of the problem.
    struct Rows {
        int rows = 0, cols = 0;
        std::vector<double> a;
        double& operator()(int i, int j) { return a[static_cast<size_t>(i) * cols + j]; }
        double operator()(int i, int j) const { return a[static_cast<size_t>(i) * cols + j]; }
    };

    bool EliminateFreeVariables(Rows& p);
    void NormaliseRows(Rows& p);
    int RunSimplex(Rows& t, int m, int n);
    // The row of the ratio test on column kp, -1 when none.
    int RatioTest(const Rows& t, int m, int n, int kp) const;
    static void Pivot(Rows& t, int lastRow, int ip, int kp);
    void BackSubstitute(const Rows& p, std::vector<double>& solution) const;
    // Of the candidate columns the one with the largest entry of row i (by magnitude when
    // asked); its signed entry into value. -1 without candidates.
    int BestCandidate(const Rows& t, int i, bool magnitude, double& value) const;

    float m_fTolerance = 1e-4f;
    int m_nLE = 0;
    int m_nGE = 0;
    int m_nEQ = 0;
    int m_nFree = 0;

    std::vector<int> m_Candidates;
    std::vector<int> m_Nonbasic;
    std::vector<int> m_Basic;
    std::vector<char> m_GEFlags;
};
