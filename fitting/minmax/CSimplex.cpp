/*
 * Solves a small linear program by turning it into a tableau with non-negative variables, pivoting
 * that, and mapping the result back. Solve drives the sequence: free variables are substituted
 * out, signs are normalised, RunSimplex pivots, and BackSubstitute recovers the free variables
 * from the rows set aside at the end of the working copy. The row counts in the members change on
 * the way, so the steps depend on this order. m_Basic, filled by RunSimplex, tells Solve which
 * variable each tableau row holds.
 */
#include "fitting/minmax/CSimplex.h"

#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"

CSimplex::CSimplex()
{
    m_pMonitor = nullptr;
}

void CSimplex::SetEpsilon(float eps)
{
    m_fTolerance = eps < 0.01f ? eps : 0.01f;
}

// The problem needs at least one column, and solution needs room for n entries. The four counts
// are copied to members because elimination and normalisation reduce or regroup them before the
// tableau is built.
int CSimplex::Solve(CMathFloatMatrix* problem, int freeCount, int leCount, int geCount, int eqCount,
                    CMathFloatVector* solution, float* objective)
{
    m_nFree = freeCount;
    m_nLE = leCount;
    m_nGE = geCount;
    m_nEQ = eqCount;

    Rows p;
    p.rows = problem->GetRows();
    p.cols = problem->GetCols();
    p.a.resize(static_cast<size_t>(p.rows) * p.cols);
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.cols; ++j)
            p(i, j) = (*problem)(i, j);
    // The objective's coefficients: the elimination moves a constant into the reduced
    // objective, which the tableau's objective value leaves out.
    std::vector<double> costs(static_cast<size_t>(p.cols - 1));
    for (int j = 1; j < p.cols; ++j)
        costs[static_cast<size_t>(j - 1)] = p(0, j);

    const bool eliminated = EliminateFreeVariables(p);
    NormaliseRows(p);
    // The caller's matrix receives the transformed rows even when the elimination failed, so its
    // contents cannot serve for a second call.
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.cols; ++j)
            (*problem)(i, j) = static_cast<float>(p(i, j));
    if (!eliminated) {
        if (m_pMonitor)
            m_pMonitor->LogText("Simplex: Matrix reduction failed\n");
        return kReductionFailed;
    }

    const int n = p.cols - 1;
    // The last m_nFree rows are the pivot rows set aside by the elimination; they stay out of the
    // tableau and wait in p for BackSubstitute.
    const int reduced = p.rows - m_nFree;
    const int m = reduced - 1;
    Rows t;
    // Row 0 is the objective, rows 1 to m are the constraints and row m + 1 is the extra objective
    // of phase 1.
    t.rows = m + 2;
    t.cols = n + 1;
    t.a.assign(static_cast<size_t>(t.rows) * t.cols, 0.0f);
    for (int i = 0; i < reduced; ++i)
        for (int j = 0; j <= n; ++j)
            t(i, j) = p(i, j);

    const int outcome = RunSimplex(t, m, n);
    if (m_pMonitor) {
        switch (outcome) {
        case kBadInput: m_pMonitor->LogText("Simplex: Bad input values\n"); break;
        case kUnbounded: m_pMonitor->LogText("Simplex: Objective function unbounded\n"); break;
        case kInfeasible: m_pMonitor->LogText("Simplex: No solution satisfies constraints\n"); break;
        case kIterationLimit: m_pMonitor->LogText("Simplex: Iteration limit reached\n"); break;
        default: m_pMonitor->LogText("Simplex: Solution found\n"); break;
        }
        m_pMonitor->FlushLog();
    }

    // Numbers up to n in m_Basic are variables of the reduced program, higher ones are slacks or
    // artificials. A variable that is not basic has the value 0. m_Basic is filled before
    // RunSimplex can return, so this also works after an error.
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    for (int i = 1; i <= m; ++i)
        if (m_Basic[static_cast<size_t>(i)] <= n)
            x[static_cast<size_t>(m_Basic[static_cast<size_t>(i)] - 1)] = t(i, 0);
    BackSubstitute(p, x);
    double value = 0.0;
    for (int k = 0; k < n; ++k) {
        (*solution)[k] = static_cast<float>(x[static_cast<size_t>(k)]);
        value += costs[static_cast<size_t>(k)] * x[static_cast<size_t>(k)];
    }
    *objective = static_cast<float>(value);
    return outcome;
}

// Solves one inequality row for the free variable in column 1, puts the result into the other rows
// and parks the pivot row at the end. The columns then move one to the left, which brings the next
// free variable into column 1, and the pivot row's slack takes the last column. For x1 + x2 <= 4,
// stored as (4, -1, -1), the parked row is (-4, 1, 1), meaning x1 = -(-4 + x2 + s) = 4 - x2 - s.
bool CSimplex::EliminateFreeVariables(Rows& p)
{
    const int R = p.rows, C = p.cols;
    Rows next = p;
    for (int s = 0; s < m_nFree; ++s) {
        // The inequality rows left at this point are 1 to last: each round takes one away, and
        // equality rows are never pivots.
        const int last = R - m_nEQ - s - 1;
        // The inequality row where the variable weighs most: a small pivot would carry its
        // rounding into every other row.
        int k = -1;
        double largest = m_fTolerance;
        for (int i = 1; i <= last; ++i)
            if (std::fabs(p(i, 1)) > largest) {
                k = i;
                largest = std::fabs(p(i, 1));
            }
        if (k < 0)
            return false;
        // The slack's sign in the stored row: a less-or-equal row equals +s and a greater-or-equal
        // row equals -s. The matching count drops because the row leaves the program.
        double e;
        if (k <= m_nLE) {
            --m_nLE;
            e = -1.0f;
        } else {
            --m_nGE;
            e = 1.0f;
        }
        const double c = p(k, 1);
        const int pivotPlace = R - 1 - s;
        next(pivotPlace, 0) = p(k, 0) / c;
        for (int j = 2; j < C; ++j)
            next(pivotPlace, j - 1) = p(k, j) / c;
        next(pivotPlace, C - 1) = e / c;
        for (int i = 0; i <= R - 1 - s; ++i) {
            if (i == k)
                continue;
            // Rows below the pivot row move up by one. This keeps the order less-or-equal,
            // greater-or-equal, equality and frees the place where the pivot row is parked.
            const int to = i < k ? i : i - 1;
            const double f = p(i, 1) / c;
            next(to, 0) = p(i, 0) - f * p(k, 0);
            for (int j = 2; j < C; ++j)
                next(to, j - 1) = p(i, j) - f * p(k, j);
            next(to, C - 1) = -e * f;
        }
        // After the first swap next holds outdated data, so the rows parked earlier must be copied
        // over too.
        for (int i = R - s; i < R; ++i)
            for (int j = 0; j < C; ++j)
                next(i, j) = p(i, j);
        std::swap(p.a, next.a);
    }
    return true;
}

// Makes the right-hand sides non-negative, as RunSimplex requires. Negating a row turns its
// inequality round: x1 >= -3, stored as (-3, -1), becomes (3, 1), which is -x1 <= 3. It also
// clears the constant that the elimination left in the objective row.
void CSimplex::NormaliseRows(Rows& p)
{
    p(0, 0) = 0.0f;
    const int reduced = p.rows - m_nFree;
    if (reduced < 2)
        return;
    bool any = false;
    for (int i = 1; i < reduced; ++i)
        any = any || p(i, 0) <= 0.0f;
    if (!any)
        return;
    Rows next = p;
    const int inequalities = m_nLE + m_nGE;
    // Less-or-equal rows fill the inequality block from the top and greater-or-equal rows from the
    // bottom, so the two kinds stay grouped without knowing their new counts beforehand. Equality
    // rows keep their places.
    int top = 1, bottom = inequalities, le = 0, ge = 0;
    auto copy = [&](int from, int to, bool negate) {
        for (int j = 0; j < p.cols; ++j)
            next(to, j) = negate ? -p(from, j) : p(from, j);
    };
    for (int i = 1; i < reduced; ++i) {
        const bool negative = p(i, 0) < 0.0f;
        if (i > inequalities) {
            copy(i, i, negative);
            continue;
        }
        const bool lessEqual = i <= m_nLE;
        if (lessEqual != negative) { // stays or becomes less-or-equal
            copy(i, top++, negative);
            ++le;
        } else {
            copy(i, bottom--, negative);
            ++ge;
        }
    }
    m_nLE = le;
    m_nGE = ge;
    std::swap(p.a, next.a);
}

// On equal keys the earlier candidate wins, because the comparison is strict.
int CSimplex::BestCandidate(const Rows& t, int i, bool magnitude, double& value) const
{
    int best = -1;
    double bestKey = 0.0f;
    for (int k : m_Candidates) {
        const double key = magnitude ? std::fabs(t(i, k)) : t(i, k);
        if (best < 0 || key > bestKey) {
            best = k;
            bestKey = key;
        }
    }
    value = best < 0 ? 0.0f : t(i, best);
    return best;
}

// Finds the basic variable that reaches zero first as column kp grows. A row (6, -2) allows 3 and
// a row (4, -1) allows 4, so the first one limits. Entries not below -m_fTolerance set no limit;
// if no row does, the result is -1 and the callers report an unbounded program.
int CSimplex::RatioTest(const Rows& t, int m, int n, int kp) const
{
    int ip = -1;
    double q = 0.0f;
    for (int i = 1; i <= m; ++i) {
        if (t(i, kp) >= -m_fTolerance)
            continue;
        const double qi = -t(i, 0) / t(i, kp);
        if (ip < 0 || qi < q) {
            ip = i;
            q = qi;
        } else if (qi == q) {
            // Degenerate tie: the lexicographically smaller row.
            for (int k = 1; k <= n; ++k) {
                const double a = -t(ip, k) / t(ip, kp), b = -t(i, k) / t(i, kp);
                if (a != b) {
                    if (b < a)
                        ip = i;
                    break;
                }
            }
        }
    }
    return ip;
}

// Exchanges the basic variable of row ip with the nonbasic one of column kp. The row b = 6 - 2x
// becomes x = 3 - 0.5b, so (6, -2) turns into (3, -0.5). The pivot row is rewritten last because
// the other rows still need its old entries.
void CSimplex::Pivot(Rows& t, int lastRow, int ip, int kp)
{
    const double p = 1.0f / t(ip, kp);
    for (int i = 0; i <= lastRow; ++i) {
        if (i == ip)
            continue;
        t(i, kp) *= p;
        const double f = t(i, kp);
        for (int k = 0; k < t.cols; ++k)
            if (k != kp)
                t(i, k) -= t(ip, k) * f;
    }
    for (int k = 0; k < t.cols; ++k)
        if (k != kp)
            t(ip, k) = -p * t(ip, k);
    t(ip, kp) = p;
}

int CSimplex::RunSimplex(Rows& t, int m, int n)
{
    const int m1 = m_nLE, m2 = m_nGE, m3 = m_nEQ;
    m_Candidates.clear();
    m_Nonbasic.assign(static_cast<size_t>(n) + 1, 0);
    m_Basic.assign(static_cast<size_t>(m) + 2, 0);
    for (int k = 1; k <= n; ++k) {
        m_Candidates.push_back(k);
        m_Nonbasic[static_cast<size_t>(k)] = k;
    }
    // Slack and artificial variables are numbered n + row, so a number above n shows its row kind:
    // first less-or-equal, then greater-or-equal, then equality.
    for (int i = 1; i <= m; ++i)
        m_Basic[static_cast<size_t>(i)] = n + i;
    // A flag stays 1 until the artificial variable of that greater-or-equal row has left the
    // basis.
    m_GEFlags.assign(static_cast<size_t>(m2) + 1, 1);

    if (m != m1 + m2 + m3)
        return kBadInput;
    for (int i = 1; i <= m; ++i)
        if (t(i, 0) < 0.0f)
            return kBadInput;

    // Degenerate programs can cycle; no honest run needs this many pivots.
    long pivots = 0;
    const long limit = 50L * (m + n) + 1000;
    auto exchange = [&](int ip, int kp) { std::swap(m_Nonbasic[static_cast<size_t>(kp)], m_Basic[static_cast<size_t>(ip)]); };

    // With less-or-equal rows alone, the origin already satisfies the constraints and phase 1 is
    // skipped.
    if (m2 + m3 > 0) {
        // The phase 1 objective is minus the sum of the artificial variables. Right-hand sides 2
        // and 5 start it at -7, and the rows can be satisfied once it climbs to 0 within the
        // tolerance.
        for (int k = 0; k <= n; ++k) {
            double sum = 0.0f;
            for (int i = m1 + 1; i <= m; ++i)
                sum += t(i, k);
            t(m + 1, k) = -sum;
        }
        for (;;) {
            if (++pivots > limit)
                return kIterationLimit;
            double bmax = 0.0f;
            int kp = BestCandidate(t, m + 1, false, bmax);
            int ip = -1;
            // No column can raise the phase 1 objective further. If it is still clearly negative,
            // some artificial variable cannot be brought to zero.
            if (kp < 0 || bmax <= m_fTolerance) {
                if (t(m + 1, 0) < -m_fTolerance)
                    return kInfeasible;
            }
            if (kp < 0 || (bmax <= m_fTolerance && t(m + 1, 0) <= m_fTolerance)) {
                // Feasible: drive the artificial variables of equality rows still basic out.
                for (int row = m1 + m2 + 1; row <= m && ip < 0; ++row) {
                    if (m_Basic[static_cast<size_t>(row)] != row + n)
                        continue;
                    double value = 0.0f;
                    const int k = BestCandidate(t, row, true, value);
                    if (k >= 0 && value > 0.0f) {
                        ip = row;
                        kp = k;
                    }
                }
                if (ip < 0) {
                    // These rows never left the basis, so they still hold the artificial variable.
                    // Negating them makes them hold the surplus, which has the opposite sign.
                    for (int i = m1 + 1; i <= m1 + m2; ++i)
                        if (m_GEFlags[static_cast<size_t>(i - m1)] == 1)
                            for (int k = 0; k <= n; ++k)
                                t(i, k) = -t(i, k);
                    break;
                }
            } else {
                ip = RatioTest(t, m, n, kp);
                if (ip < 0)
                    return kUnbounded;
            }
            Pivot(t, m + 1, ip, kp);
            const int leaving = m_Basic[static_cast<size_t>(ip)];
            // Removes the artificial variable's share of -1 from the phase 1 objective, then
            // reverses the column so that it stands for the surplus variable.
            auto flipColumn = [&] {
                t(m + 1, kp) += 1.0f;
                for (int i = 0; i <= m + 1; ++i)
                    t(i, kp) = -t(i, kp);
            };
            // An equality row has no surplus. Its column is dropped from the candidates, so the
            // artificial variable cannot come back.
            if (leaving >= n + m1 + m2 + 1) {
                for (size_t c = 0; c < m_Candidates.size(); ++c)
                    if (m_Candidates[c] == kp) {
                        m_Candidates.erase(m_Candidates.begin() + static_cast<long>(c));
                        break;
                    }
                flipColumn();
            } else if (leaving >= n + m1 + 1) {
                const int kh = leaving - m1 - n;
                // The flag lets the reversal happen just once per row; later exits of the same
                // number are those of the surplus variable.
                if (m_GEFlags[static_cast<size_t>(kh)] == 1) {
                    m_GEFlags[static_cast<size_t>(kh)] = 0;
                    flipColumn();
                }
            }
            exchange(ip, kp);
        }
    }
    // Phase 2 improves the real objective and leaves row m + 1 out of the pivots. The pivot count
    // runs on from phase 1, so one limit covers both.
    for (;;) {
        if (++pivots > limit)
            return kIterationLimit;
        double bmax = 0.0f;
        const int kp = BestCandidate(t, 0, false, bmax);
        if (kp < 0 || bmax <= 0.0f)
            return kSolved;
        const int ip = RatioTest(t, m, n, kp);
        if (ip < 0)
            return kUnbounded;
        Pivot(t, m, ip, kp);
        exchange(ip, kp);
    }
}

// Undoes the elimination in reverse order: the first row read belongs to the last variable
// eliminated. Each round computes one free variable, puts it in front and shifts the others right,
// which drops the slack in last place and restores the column order that the next parked row was
// written in.
void CSimplex::BackSubstitute(const Rows& p, std::vector<double>& q) const
{
    const int n = p.cols - 1;
    std::vector<double> next(static_cast<size_t>(n));
    for (int j = p.rows - m_nFree; j < p.rows; ++j) {
        double x = p(j, 0);
        for (int k = 0; k < n; ++k)
            x += p(j, k + 1) * q[static_cast<size_t>(k)];
        next[0] = -x;
        for (int k = 1; k < n; ++k)
            next[static_cast<size_t>(k)] = q[static_cast<size_t>(k - 1)];
        q = next;
    }
}
