// CQNLSimplexSolver: pricing, ratio test, updates after a pivot, and the two phases.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/math/CQNLSimplexSolver.h"

namespace {

// Runs a two-phase primal simplex method on bounded variables, held as m_m basic positions
// followed by m_n nonbasic ones. FindFeasible trades violated bounds for an artificial objective,
// Optimize works on the given one, and both leave the pivoting to Iterate. A pass of Iterate
// prices a column into m_q, picks the blocking row into m_p (0 for none, -1 for a bound flip),
// then updates values, multipliers, reduced costs and weights before it exchanges the two
// variables. That order matters, because the updates read m_Variable and m_Tag as they were before
// the pivot.
constexpr double kTolerance = 1e-7;               // status checks and pricing
constexpr double kRelaxation = 0.07 * kTolerance; // bound relaxation of the first ratio pass
constexpr double kWidening = 1.0000000000000007;  // 1 + 3 * 2^-52
constexpr double kPhase1Violation = 1e-8;         // violation that phase 1 works on
constexpr int kReferenceResets = 1000;            // weight updates between resets

} // namespace

int CQNLSimplexSolver::ChooseColumn(double tol)
{
    // The factor -1 turns maximisation into minimisation, so a negative d below means that raising
    // the variable improves the objective.
    const double s = m_nDirection ? -1.0 : 1.0;
    bool refreshed = false;
    for (;;) {
        int q = 0;
        double best = 0.0;
        for (int j = 1; j <= m_n; j++) {
            const double d = s * m_ReducedCost[j];
            if (d == 0.0)
                continue;
            const int tag = m_Tag[m_Variable[m_m + j]];
            // A variable at its lower bound (tag 2) can only rise and needs d <= -tol, one at its
            // upper bound (3) can only fall and needs d >= tol, and a free one (1) may go either
            // way. Fixed variables (5) match no case and so do not enter.
            const bool eligible = (tag == 1 && std::fabs(d) >= tol) || (tag == 2 && d <= -tol) || (tag == 3 && d >= tol);
            if (!eligible)
                continue;
            // The weight makes slopes of differently scaled columns comparable: d = -3 with weight
            // 9 scores 1 and loses to d = -2 with weight 2, which scores 2.
            const double score = d * d / m_Gamma[j];
            if (score > best) {
                best = score;
                q = j;
            }
        }
        m_q = q;
        if (refreshed)
            return 1;
        if (q != 0) {
            // The incrementally updated reduced cost must agree with a fresh one.
            const double fresh = ReducedCost(m_Variable[m_m + q]);
            // With tol = 1e-7 the allowed relative drift is 1e-8: a stored -0.5 against a fresh
            // -0.50000003 gives 3e-8 / 1.5 = 2e-8, so Refresh runs and pricing repeats.
            if (std::fabs(m_ReducedCost[q] - fresh) / (1.0 + std::fabs(fresh)) <= 0.1 * tol) {
                m_ReducedCost[q] = fresh;
                return 0;
            }
        }
        // Also reached when no column was eligible, so that the end of a phase is not declared
        // from drifted reduced costs.
        Refresh();
        refreshed = true;
    }
}

void CQNLSimplexSolver::ChooseRow(double delta)
{
    const double s = m_nDirection ? -1.0 : 1.0;
    const int kq = m_Variable[m_m + m_q];
    const double* column = m_PivotCol.data();
    // Decreasing entering variable: test the negated column.
    const bool decreasing = s * m_ReducedCost[m_q] > 0.0;
    // With the sign folded in, the step is a length t >= 0 and basic variable i changes by
    // alpha(i) * t.
    const auto alpha = [column, decreasing](int i) { return decreasing ? -column[i] : column[i]; };
    // The largest magnitude, in four running maxima that do not wait for each other (a
    // maximum is exact, so the order does not matter).
    double lane[4] = {0.0, 0.0, 0.0, 0.0};
    int i4 = 1;
    for (; i4 + 3 <= m_m; i4 += 4)
        for (int l = 0; l < 4; l++)
            lane[l] = std::max(lane[l], std::fabs(column[i4 + l]));
    for (; i4 <= m_m; i4++)
        lane[0] = std::max(lane[0], std::fabs(column[i4]));
    const double biggest = std::max(std::max(lane[0], lane[1]), std::max(lane[2], lane[3]));
    // Smaller entries do not block, since dividing by them would magnify rounding errors; a
    // largest entry of 999 gives a threshold of 1e-6.
    const double eps = 1e-9 * (1.0 + biggest);
    const bool flippable = m_Kind[kq] == kDouble;
    int p = flippable ? -1 : 0, pTag = 0;
    // An entering variable with two bounds blocks itself after its own range, so p = -1 is the
    // starting choice. Otherwise p stays 0 unless a row blocks.
    double tmax = flippable ? (m_Upper[kq] - m_Lower[kq]) + delta : DBL_MAX, bestMag = flippable ? 1.0 : 0.0;

    // Blocking test of basic position i; relax widens the bounds by delta. Returns false when
    // the position cannot block, else its tag and ratio (never negative).
    auto blocking = [&](int i, double relax, int& tag, double& ratio) {
        const double a = alpha(i);
        if (a == 0.0)
            return false;
        const int k = m_Variable[i], kind = m_Kind[k];
        const double x = m_BasicValue[i];
        if (kind == kFree)
            return false;
        // A negative a drives the variable down to its lower bound. With a = -2, x = 4, bound 0
        // and no relaxation the ratio is (0 - 4) / -2 = 2.
        if (kind == kLower || (kind == kDouble && a < 0.0)) {
            if (a > -eps)
                return false;
            tag = 2;
            ratio = ((m_Lower[k] - relax) - x) / a;
        } else if (kind == kUpper || kind == kDouble) {
            if (a < eps)
                return false;
            tag = 3;
            ratio = ((m_Upper[k] + relax) - x) / a;
        } else {  // fixed
            if (std::fabs(a) < eps)
                return false;
            tag = 5;
            ratio = relax / std::fabs(a);
        }
        if (ratio < 0.0)
            ratio = 0.0;
        return true;
    };

    int tag = 0;
    double ratio = 0.0;
    for (int i = 1; i <= m_m; i++) {
        if (!blocking(i, delta, tag, ratio))
            continue;
        if (ratio < tmax || (ratio == tmax && std::fabs(column[i]) > bestMag)) {
            p = i;
            pTag = tag;
            tmax = ratio;
            bestMag = std::fabs(column[i]);
        }
    }
    if (delta != 0.0 && p != 0) {
        tmax *= kWidening;
        // A flip leaves the basis as it is, so it wins when the rows allow the full range within
        // the relaxed limit.
        if (flippable && tmax >= m_Upper[kq] - m_Lower[kq]) {
            p = -1;
            pTag = 0;
        } else {
            // Second pass: among the exact ratios within tmax the largest pivot wins.
            p = 0;
            bestMag = 0.0;
            for (int i = 1; i <= m_m; i++) {
                // A pivot no larger than the best one cannot win: its ratio is not needed.
                if (!(std::fabs(column[i]) > bestMag) || !blocking(i, 0.0, tag, ratio))
                    continue;
                // The step may be slightly longer than the strict minimum and push another
                // variable past its bound by about the relaxation of 7e-9; in return the pivot is
                // larger and more stable.
                if (ratio <= tmax) {
                    p = i;
                    pTag = tag;
                    bestMag = std::fabs(column[i]);
                }
            }
        }
    }
    m_p = p;
    m_pTag = pTag;
}

void CQNLSimplexSolver::UpdateBasicValues()
{
    const double* alpha = m_PivotCol.data();
    const int kq = m_Variable[m_m + m_q];
    if (m_p < 0) {  // the entering variable moves to its other bound
        const double step = m_Tag[kq] == 2 ? m_Upper[kq] - m_Lower[kq] : m_Lower[kq] - m_Upper[kq];
        for (int i = 1; i <= m_m; i++)
            if (alpha[i] != 0.0)
                m_BasicValue[i] += alpha[i] * step;
        return;
    }
    const int kp = m_Variable[m_p];
    const double target = m_pTag == 1 ? 0.0 : m_pTag == 3 ? m_Upper[kp] : m_Lower[kp];
    // theta is signed and aims at the exact bound, not at the relaxed ratio. For x = 4, bound 0
    // and alpha = -2 it is 2, and an entering variable that stood at 10 gets the value 12.
    const double theta = (target - m_BasicValue[m_p]) / alpha[m_p];
    for (int i = 1; i <= m_m; i++)
        if (i != m_p && alpha[i] != 0.0)
            m_BasicValue[i] += alpha[i] * theta;
    m_BasicValue[m_p] = NonBasicValue(kq) + theta;
}

void CQNLSimplexSolver::ResetReferenceSpace()
{
    // The reference space becomes the present set of nonbasic variables, for which a weight of 1
    // is exact.
    for (int k = 1; k <= m_m + m_n; k++)
        m_RefSpace[k] = m_Tag[k] != 0;
    std::fill(m_Gamma.begin(), m_Gamma.end(), 1.0);
    m_nRefCountdown = kReferenceResets;
}

void CQNLSimplexSolver::UpdateWeights()
{
    if (m_nRefCountdown <= 0) {
        ResetReferenceSpace();
        return;
    }
    m_nRefCountdown--;
    const double* alpha = m_PivotCol.data();
    const double* row = m_PivotRow.data();
    double* w = m_Work.data();
    double t1 = 0.0;
    for (int i = 1; i <= m_m; i++) {
        // Keeps the pivot column inside the reference space, without the pivot row. t1 is its
        // squared length, and Btran prepares w for the cross terms t2.
        w[i] = (i != m_p && m_RefSpace[m_Variable[i]]) ? alpha[i] : 0.0;
        t1 += w[i] * w[i];
    }
    m_Basis.Btran(w);
    const bool refP = m_RefSpace[m_Variable[m_p]], refQ = m_RefSpace[m_Variable[m_m + m_q]];
    const double apq = row[m_q];
    for (int j = 1; j <= m_n; j++) {
        if (j == m_q)
            continue;
        const int k = m_Variable[m_m + j];
        if (m_Tag[k] == 5) {
            m_Gamma[j] = 1.0;
            continue;
        }
        double g = m_Gamma[j], r = 0.0;
        if (refP)
            g -= row[j] * row[j];
        if (m_RefSpace[k])
            g -= 1.0;
        if (row[j] != 0.0) {
            double t2;
            if (k <= m_m) {
                t2 = w[k];
            } else {
                // w = B^-T (pivot column in the reference space) is as sparse as that column
                // plus the structural pivots; a zero term leaves t2 as it is (t2 is never -0).
                t2 = 0.0;
                for (int e = m_ColStart[k - m_m]; e < m_ColStart[k - m_m + 1]; e++) {
                    const double we = w[m_ColRow[e]];
                    if (we != 0.0)
                        t2 -= m_ColVal[e] * we;
                }
            }
            r = row[j] / apq;
            // Adds the change in the sum of squares when column j loses r times the pivot column.
            // t2 is minus the sum of the products of both columns, so column j itself is not
            // formed.
            g += r * (r * t1 + 2.0 * t2);
        }
        if (m_RefSpace[k])
            g += 1.0;
        if (refQ)
            g += r * r;
        // Cancellation can leave a weight near or below zero, which would spoil the division in
        // ChooseColumn; such a weight restarts at 1.
        m_Gamma[j] = g < DBL_EPSILON ? 1.0 : g;
    }
    // The leaving variable takes over this slot. With both variables in the reference space, t1 =
    // 3 and apq = 2 its weight is 1 + 0.75 + 0.25 = 2.
    m_Gamma[m_q] = (refP ? 1.0 : 0.0) + t1 / (apq * apq) + (refQ ? 1.0 / (apq * apq) : 0.0);
}

// Phase 1: a leaving variable whose bound was replaced gets its given kind and bounds back;
// it leaves at the replaced bound, which is its given opposite bound.
void CQNLSimplexSolver::RestoreLeavingVariable()
{
    const int kp = m_Variable[m_p];
    if (m_Kind[kp] == m_SavedKind[kp])
        return;
    m_Kind[kp] = m_SavedKind[kp];
    m_Lower[kp] = m_SavedLower[kp];
    m_Upper[kp] = m_SavedUpper[kp];
    // Example: a given lower bound of 2 was replaced by an upper bound of 2. Leaving there carries
    // tag 3, which must become 2 now that the value is a lower bound again.
    if (m_Kind[kp] == kFixed)
        m_pTag = 5;
    else if (m_pTag == 2)
        m_pTag = 3;
    else if (m_pTag == 3)
        m_pTag = 2;
    // The violation cost ends with the violation. The variable is about to occupy nonbasic slot
    // m_q, so its new reduced cost goes there; the multipliers stand because it leaves the basis.
    m_Coef[kp] = 0.0;
    m_ReducedCost[m_q] = ReducedCost(kp);
}

int CQNLSimplexSolver::Iterate(bool phase1)
{
    for (;;) {
        if (m_nIterations >= m_nIterationLimit)
            return kPhaseLimit;
        const int refreshed = ChooseColumn(kTolerance);
        if (refreshed && CheckPrimal(kTolerance) != 0.0)
            return kPhaseRetry;
        // No improving column is left: phase 2 is optimal, while phase 1 has minimised the
        // violations without meeting the given bounds.
        if (m_q == 0)
            return phase1 ? kPhaseNone : kPhaseDone;
        EvalColumn(m_q);
        ChooseRow(kRelaxation);
        // Phase 2: nothing blocks, the objective is unbounded. Phase 1 cannot be unbounded in
        // exact arithmetic: no blocking variable there is numerical trouble.
        if (m_p == 0)
            return phase1 ? kPhaseRetry : kPhaseNone;
        m_nIterations++;
        UpdateBasicValues();
        if (m_p > 0) {
            std::fill(m_Rho.begin(), m_Rho.end(), 0.0);
            m_Rho[m_p] = 1.0;
            m_Basis.Btran(m_Rho.data());
            EvalRow();
            const double apq = m_PivotRow[m_q];
            if (apq == 0.0)
                return kPhaseRetry;
            // Example: reduced cost -6 with apq = 2 gives dq = -3; a column with reduced cost 1
            // and row entry 0.5 then becomes 1 - 0.5 * -3 = 2.5.
            const double dq = m_ReducedCost[m_q] / apq;
            for (int i = 1; i <= m_m; i++)
                if (m_Rho[i] != 0.0)
                    m_Pi[i] -= dq * m_Rho[i];
            m_ReducedCost[m_q] = dq;
            for (int j = 1; j <= m_n; j++) {
                if (j == m_q)
                    continue;
                if (m_Tag[m_Variable[m_m + j]] == 5)
                    m_ReducedCost[j] = 0.0;
                else if (m_PivotRow[j] != 0.0)
                    m_ReducedCost[j] -= m_PivotRow[j] * dq;
            }
            UpdateWeights();
            if (phase1)
                RestoreLeavingVariable();
        }
        const int kq = m_Variable[m_m + m_q];
        if (m_p < 0) {
            m_Tag[kq] = m_Tag[kq] == 2 ? 3 : 2;
        } else {
            const int kp = m_Variable[m_p];
            m_Tag[kp] = m_pTag;
            // m_Position stays the inverse of m_Variable. With m_m = 5, m_q = 2 and m_p = 4, the
            // leaving variable goes to position 7 and the entering one to position 4.
            m_Position[kp] = m_m + m_q;
            m_Variable[m_m + m_q] = kp;
            m_Tag[kq] = 0;
            m_Position[kq] = m_p;
            m_Variable[m_p] = kq;
            if (m_Basis.Update(m_p) != 0) {
                if (InvertBasis() != 0) {
                    m_bBasisValid = 0;
                    m_nPrimalStatus = m_nDualStatus = 0;
                    return kPhaseFactorFailed;
                }
                Refresh();
                if (CheckPrimal(kTolerance) != 0.0)
                    return kPhaseRetry;
            }
        }
        // Phase 1 ends as soon as the given bounds hold, which may be before the artificial
        // objective is minimal.
        if (phase1 && CheckPrimal(kTolerance, m_SavedKind.data(), m_SavedLower.data(), m_SavedUpper.data()) == 0.0)
            return kPhaseDone;
    }
}

int CQNLSimplexSolver::FindFeasible()
{
    if (!m_bBasisValid || m_nPrimalStatus == 0 || m_nDualStatus == 0)
        return kPhaseFactorFailed;
    if (m_nPrimalStatus == 2)
        return kPhaseDone;
    m_SavedKind = m_Kind;
    m_SavedLower = m_Lower;
    m_SavedUpper = m_Upper;
    m_SavedCoef = m_Coef;
    m_nSavedDirection = m_nDirection;
    m_nDirection = 0;
    std::fill(m_Coef.begin(), m_Coef.end(), 0.0);
    // Every violated bound of a basic variable is replaced by the bound it violates, seen
    // from the other side; the objective becomes the sum of the violations.
    for (int i = 1; i <= m_m; i++) {
        const int k = m_Variable[i], kind = m_SavedKind[k];
        const double x = m_BasicValue[i];
        // Example: lower bound 2 and x = 0.5 become upper bound 2 with cost -1, so minimising
        // raises x until it blocks at 2. The opposite bound plays no part in the new kind and is
        // set to 0.
        if ((kind == kLower || kind == kDouble || kind == kFixed) && x < m_SavedLower[k] - kPhase1Violation) {
            m_Kind[k] = kUpper;
            m_Lower[k] = 0.0;
            m_Upper[k] = m_SavedLower[k];
            m_Coef[k] = -1.0;
        } else if ((kind == kUpper || kind == kDouble || kind == kFixed) && x > m_SavedUpper[k] + kPhase1Violation) {
            m_Kind[k] = kLower;
            m_Lower[k] = m_SavedUpper[k];
            m_Upper[k] = 0.0;
            m_Coef[k] = 1.0;
        }
    }
    m_bPhase1 = true;
    EvalMultipliers();
    EvalReducedCosts();
    ResetReferenceSpace();
    int outcome = kPhaseDone;
    if (CheckPrimal(kTolerance, m_SavedKind.data(), m_SavedLower.data(), m_SavedUpper.data()) != 0.0)
        outcome = Iterate(true);
    // The given problem must be back in place before Refresh and the status checks below.
    m_Kind = m_SavedKind;
    m_Lower = m_SavedLower;
    m_Upper = m_SavedUpper;
    m_Coef = m_SavedCoef;
    m_nDirection = m_nSavedDirection;
    m_bPhase1 = false;
    if (outcome == kPhaseLimit)
        return outcome;
    if (outcome == kPhaseFactorFailed) {
        m_nPrimalStatus = m_nDualStatus = 0;
        return outcome;
    }
    Refresh();
    m_nPrimalStatus = CheckPrimal(kTolerance) == 0.0 ? 2 : 3;
    m_nDualStatus = CheckDual(kTolerance) == 0.0 ? 2 : 3;
    // The check on refreshed values overrides the loop's verdict both ways: success with
    // violations becomes a retry, and a failure whose values prove feasible becomes success.
    if (outcome == kPhaseDone && m_nPrimalStatus != 2)
        outcome = kPhaseRetry;
    else if (outcome == kPhaseNone && m_nPrimalStatus == 2)
        outcome = kPhaseDone;
    else if (outcome == kPhaseNone)
        m_nPrimalStatus = 4;
    else if (outcome == kPhaseRetry && m_nPrimalStatus == 2)
        outcome = kPhaseDone;
    return outcome;
}

int CQNLSimplexSolver::Optimize()
{
    if (!m_bBasisValid || m_nPrimalStatus == 0 || m_nDualStatus == 0)
        return kPhaseFactorFailed;
    if (m_nPrimalStatus != 2)
        return kPhaseNone;
    if (m_nDualStatus == 2)
        return kPhaseDone;
    ResetReferenceSpace();
    for (;;) {
        const int outcome = Iterate(false);
        if (outcome == kPhaseFactorFailed || outcome == kPhaseLimit)
            return outcome;
        Refresh();
        m_nPrimalStatus = CheckPrimal(kTolerance) == 0.0 ? 2 : 3;
        m_nDualStatus = CheckDual(kTolerance) == 0.0 ? 2 : 3;
        if (m_nPrimalStatus != 2)
            return kPhaseRetry;
        // The problem counts as unbounded only if the fresh reduced costs still show an improving
        // column.
        if (outcome == kPhaseNone) {
            if (m_nDualStatus == 2)
                return kPhaseDone;
            m_nDualStatus = 4;
            return kPhaseNone;
        }
        if (m_nDualStatus == 2)
            return kPhaseDone;
        // Feasible but not yet optimal after the refresh, so pricing starts again with weights of
        // 1.
        ResetReferenceSpace();
    }
}
