// CQNLSimplexSolver: the program's data, the basis and its factorization, the basic solution,
// multipliers and reduced costs, and the driver Solve. The iterations of both phases are in
// CQNLSimplexSolver_Iterate.cpp.

#include "core/math/CQNLSimplexSolver.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative to the bound in CheckPrimal, absolute in CheckDual.
constexpr double kStatusTolerance = 1e-7;
constexpr double kPivotTolerances[] = {0.1, 0.3, 0.7};
constexpr int kMaxRestarts = 20;  // phase-1 restarts after numerical trouble

} // namespace

CQNLSimplexSolver::CQNLSimplexSolver()
{
    // The factorization fetches its columns through GetBasisColumn of this object, so m_Variable
    // and the column lists must be current before InvertBasis runs.
    m_Basis.GetLU().SetColumnProvider(this);
}

CQNLSimplexSolver::~CQNLSimplexSolver()
{
    FreeArrays();
}

void CQNLSimplexSolver::FreeArrays()
{
    if (!m_bAllocated)
        return;
    // Swapping with an empty temporary gives the memory back, which clear() would not do.
    for (auto* v : {&m_Kind, &m_RowStart, &m_RowCol, &m_ColStart, &m_ColRow, &m_Tag, &m_Position, &m_Variable, &m_SavedKind})
        std::vector<int>().swap(*v);
    for (auto* v : {&m_Lower, &m_Upper, &m_Coef, &m_RowVal, &m_ColVal, &m_BasicValue, &m_ReducedCost, &m_Pi, &m_Rho,
                    &m_PivotRow, &m_PivotCol, &m_Gamma, &m_Work, &m_SavedLower, &m_SavedUpper, &m_SavedCoef})
        std::vector<double>().swap(*v);
    std::vector<char>().swap(m_RefSpace);
    m_bAllocated = false;
}

void CQNLSimplexSolver::SetSize(int rows, int columns, int direction)
{
    // Keeping the tags lets the next Solve start from the last basis, as long as the bounds are
    // not set again: both bound setters reset tags.
    if (rows == m_m && columns == m_n && direction == m_nDirection && m_bAllocated)
        return;
    FreeArrays();
    m_m = std::max(rows, 0);
    m_n = std::max(columns, 0);
    m_nDirection = direction ? 1 : 0;
    // Slot 0 stays unused in the variable arrays. With 2 rows and 3 columns, total is 6 and
    // entries is 7; the start arrays get one more slot for the end of the last list.
    const size_t total = static_cast<size_t>(m_m) + m_n + 1, m1 = static_cast<size_t>(m_m) + 1, n1 = static_cast<size_t>(m_n) + 1;
    const size_t entries = static_cast<size_t>(m_m) * m_n + 1;
    m_Kind.assign(total, kFree);
    m_Lower.assign(total, 0.0);
    m_Upper.assign(total, 0.0);
    m_Coef.assign(total, 0.0);
    m_RowStart.assign(m1 + 1, 1);
    m_RowCol.assign(entries, 0);
    m_RowVal.assign(entries, 0.0);
    m_ColStart.assign(n1 + 1, 1);
    m_ColRow.assign(entries, 0);
    m_ColVal.assign(entries, 0.0);
    // Rows basic and columns non-basic is a consistent start: exactly m basic variables, whose
    // basis columns are unit columns.
    m_Tag.assign(total, 0);
    for (size_t k = m1; k < total; k++)
        m_Tag[k] = 1;
    m_Position.assign(total, 0);
    m_Variable.assign(total, 0);
    m_BasicValue.assign(m1, 0.0);
    m_ReducedCost.assign(n1, 0.0);
    m_Pi.assign(m1, 0.0);
    m_Rho.assign(m1, 0.0);
    m_PivotRow.assign(n1, 0.0);
    m_PivotCol.assign(m1, 0.0);
    m_Gamma.assign(n1, 1.0);
    m_Work.assign(total, 0.0);
    m_RefSpace.assign(total, 0);
    m_SavedKind.assign(total, 0);
    m_SavedLower.assign(total, 0.0);
    m_SavedUpper.assign(total, 0.0);
    m_SavedCoef.assign(total, 0.0);
    m_bBasisValid = 0;
    m_bAllocated = true;
}

namespace {

// Stores kind and bounds of one variable as the bound kinds define them.
bool StoreBounds(int kind, double lower, double upper, int& kindOut, double& lowerOut, double& upperOut)
{
    if (kind < 1 || kind > 5)
        return false;
    kindOut = kind;
    // A bound the kind does not use is stored as 0, so whatever the caller passed there cannot
    // trip the finiteness test in Solve. A fixed variable takes lower for both: kind 5 with 3 and
    // 9 stores 3 and 3.
    lowerOut = (kind == 2 || kind == 4 || kind == 5) ? lower : 0.0;
    upperOut = kind == 3 || kind == 4 ? upper : kind == 5 ? lower : 0.0;
    return true;
}

bool KindsValid(const std::vector<int>& kinds, int count)
{
    return std::all_of(kinds.begin(), kinds.begin() + count, [](int k) { return k >= 1 && k <= 5; });
}

} // namespace

int CQNLSimplexSolver::SetColumnBounds(const std::vector<int>& kinds, const std::vector<double>& lower, const std::vector<double>& upper)
{
    const size_t n = static_cast<size_t>(m_n);
    // The sizes are tested before KindsValid, which reads n elements unchecked, and everything is
    // tested before the first write.
    if (!m_bAllocated || kinds.size() < n || lower.size() < n || upper.size() < n || !KindsValid(kinds, m_n))
        return -1;
    for (int j = 1; j <= m_n; j++) {
        const int k = m_m + j;
        StoreBounds(kinds[j - 1], lower[j - 1], upper[j - 1], m_Kind[k], m_Lower[k], m_Upper[k]);
        switch (m_Kind[k]) {
        case kDouble:
            // Bounds -1 and 5 start at the lower one (tag 2), bounds -8 and 3 at the upper one
            // (tag 3).
            m_Tag[k] = std::fabs(m_Upper[k]) >= std::fabs(m_Lower[k]) ? 2 : 3;
            break;
        case kFixed:
            m_Tag[k] = 5;
            break;
        default:
            m_Tag[k] = m_Kind[k];  // free 1, lower 2, upper 3
        }
    }
    return 0;
}

int CQNLSimplexSolver::SetRowBounds(const std::vector<int>& kinds, const std::vector<double>& lower, const std::vector<double>& upper)
{
    const size_t m = static_cast<size_t>(m_m);
    if (!m_bAllocated || kinds.size() < m || lower.size() < m || upper.size() < m || !KindsValid(kinds, m_m))
        return -1;
    for (int i = 1; i <= m_m; i++) {
        StoreBounds(kinds[i - 1], lower[i - 1], upper[i - 1], m_Kind[i], m_Lower[i], m_Upper[i]);
        // Making all rows basic fits only if no column is basic. After a solve that brought
        // columns into the basis, SetColumnBounds must be called as well, or WarmUp counts more
        // than m basic variables and fails.
        m_Tag[i] = 0;
    }
    return 0;
}

int CQNLSimplexSolver::SetObjective(const std::vector<double>& coefficients)
{
    if (!m_bAllocated || coefficients.size() < static_cast<size_t>(m_n))
        return -1;
    std::fill(m_Coef.begin(), m_Coef.begin() + m_m + 1, 0.0);
    for (int j = 1; j <= m_n; j++)
        m_Coef[m_m + j] = coefficients[j - 1];
    return 0;
}

int CQNLSimplexSolver::SetConstraintMatrix(const std::vector<double>& values)
{
    if (!m_bAllocated || values.size() < static_cast<size_t>(m_m) * m_n)
        return -1;
    // Both lists hold all m n entries; rows list their columns, columns their rows, in
    // descending order.
    int pos = 1;
    // Zeros are stored too. For 2 rows and 3 columns, row 1 fills positions 1 to 3 with columns 3,
    // 2, 1, and m_RowStart[1..3] becomes 1, 4, 7.
    for (int i = 1; i <= m_m; i++) {
        m_RowStart[i] = pos;
        for (int j = m_n; j >= 1; j--, pos++) {
            m_RowCol[pos] = j;
            m_RowVal[pos] = values[static_cast<size_t>(i - 1) * m_n + (j - 1)];
        }
    }
    m_RowStart[m_m + 1] = pos;
    pos = 1;
    // The same values again by column. EvalRow reads the row lists, while EvalColumn, ReducedCost
    // and EvalBasicValues read these, so both must change together.
    for (int j = 1; j <= m_n; j++) {
        m_ColStart[j] = pos;
        for (int i = m_m; i >= 1; i--, pos++) {
            m_ColRow[pos] = i;
            m_ColVal[pos] = values[static_cast<size_t>(i - 1) * m_n + (j - 1)];
        }
    }
    m_ColStart[m_n + 1] = pos;
    return 0;
}

int CQNLSimplexSolver::GetBasisColumn(int j, int* rows, double* values)
{
    const int k = m_Variable[j];
    // Each row is read as x_i minus the sum of its a_ij x_j equals 0, which gives the row variable
    // +1 and the columns negated entries. Output starts at index 1, so the buffers need m + 1
    // elements.
    if (k <= m_m) {
        rows[1] = k;
        values[1] = 1.0;
        return 1;
    }
    int len = 0;
    for (int e = m_ColStart[k - m_m]; e < m_ColStart[k - m_m + 1]; e++) {
        rows[++len] = m_ColRow[e];
        values[len] = -m_ColVal[e];
    }
    return len;
}

int CQNLSimplexSolver::InvertBasis()
{
    if (m_Basis.GetOrder() != m_m && m_Basis.Create(m_m) != 0) {
        m_bBasisValid = 0;
        return -1;
    }
    int rc = -1;
    // Each failed factorization is repeated with the next tolerance; the code of the last attempt
    // is returned if none succeeds.
    for (double tol : kPivotTolerances) {
        m_Basis.GetLU().SetPivotTolerance(tol);
        rc = m_Basis.Factorize();
        if (rc == 0)
            break;
    }
    m_bBasisValid = rc == 0;
    return rc;
}

int CQNLSimplexSolver::WarmUp()
{
    if (m_m < 1 || m_n < 1)
        return -1;
    // Positions are rebuilt from the tags in variable order: with m = n = 2 and tags 0, 2, 0, 3,
    // variables 1 and 3 get positions 1 and 2, variables 2 and 4 get positions 3 and 4. As there
    // are m + n variables in total, passing both counters' limits means exactly m are basic.
    if (!m_bBasisValid) {
        m_nPrimalStatus = m_nDualStatus = 0;
        int basic = 0, nonBasic = 0;
        for (int k = 1; k <= m_m + m_n; k++) {
            if (m_Tag[k] == 0) {
                if (++basic > m_m)
                    return -1;
                m_Position[k] = basic;
                m_Variable[basic] = k;
            } else {
                if (++nonBasic > m_n)
                    return -1;
                m_Position[k] = m_m + nonBasic;
                m_Variable[m_m + nonBasic] = k;
            }
        }
        if (InvertBasis() != 0)
            return -1;
    }
    EvalBasicValues();
    m_nPrimalStatus = CheckPrimal(kStatusTolerance) == 0.0 ? 2 : 3;
    // The multipliers must precede the reduced costs, which in turn must precede CheckDual.
    EvalMultipliers();
    EvalReducedCosts();
    m_nDualStatus = CheckDual(kStatusTolerance) == 0.0 ? 2 : 3;
    return 0;
}

double CQNLSimplexSolver::NonBasicValue(int k) const
{
    switch (m_Tag[k]) {
    case 2:
    case 5:
        return m_Lower[k];
    case 3:
        return m_Upper[k];
    default:
        // A non-basic free variable rests at 0.
        return 0.0;
    }
}

void CQNLSimplexSolver::EvalBasicValues()
{
    // Solves B x_B = -N x_N: the right-hand side is gathered in x, then Ftran replaces it by the
    // solution. If the only row is x1 = 2 x2 and x2 sits at its lower bound 3, x becomes 6, the
    // value of the basic x1.
    double* x = m_BasicValue.data();
    std::fill(m_BasicValue.begin(), m_BasicValue.end(), 0.0);
    for (int j = 1; j <= m_n; j++) {
        const int k = m_Variable[m_m + j];
        const double v = NonBasicValue(k);
        if (v == 0.0)
            continue;
        if (k <= m_m) {
            x[k] -= v;
        } else {
            for (int e = m_ColStart[k - m_m]; e < m_ColStart[k - m_m + 1]; e++)
                x[m_ColRow[e]] += v * m_ColVal[e];
        }
    }
    m_Basis.Ftran(x, 0);
}

void CQNLSimplexSolver::EvalMultipliers()
{
    // Starts from the costs of the basic variables in position order; Btran turns them in place
    // into multipliers indexed by row.
    for (int i = 1; i <= m_m; i++)
        m_Pi[i] = m_Coef[m_Variable[i]];
    m_Basis.Btran(m_Pi.data());
}

double CQNLSimplexSolver::ReducedCost(int k) const
{
    if (k <= m_m)
        return m_Coef[k] - m_Pi[k];
    // The cost minus the product of multipliers and column; the stored entries lack the column's
    // minus sign, hence the plus.
    double d = m_Coef[k];
    for (int e = m_ColStart[k - m_m]; e < m_ColStart[k - m_m + 1]; e++)
        d += m_Pi[m_ColRow[e]] * m_ColVal[e];
    return d;
}

void CQNLSimplexSolver::EvalReducedCosts()
{
    for (int j = 1; j <= m_n; j++)
        m_ReducedCost[j] = ReducedCost(m_Variable[m_m + j]);
}

void CQNLSimplexSolver::Refresh()
{
    // Recomputes from the existing factorization; it neither refactorizes nor updates the
    // statuses.
    EvalBasicValues();
    EvalMultipliers();
    EvalReducedCosts();
}

void CQNLSimplexSolver::EvalColumn(int q)
{
    double* a = m_PivotCol.data();
    std::fill(m_PivotCol.begin(), m_PivotCol.end(), 0.0);
    const int k = m_Variable[m_m + q];
    if (k <= m_m) {
        a[k] = 1.0;
    } else {
        for (int e = m_ColStart[k - m_m]; e < m_ColStart[k - m_m + 1]; e++)
            a[m_ColRow[e]] = -m_ColVal[e];
    }
    m_Basis.Ftran(a, 1);
    // After the sign change, a[i] is the rate at which basic variable i moves as the entering one
    // rises. For x1 = 2 x2 with x2 entering, the column -2 becomes 2.
    for (int i = 1; i <= m_m; i++)
        a[i] = -a[i];
}

void CQNLSimplexSolver::EvalRow()
{
    std::fill(m_PivotRow.begin(), m_PivotRow.end(), 0.0);
    for (int i = 1; i <= m_m; i++) {
        const double r = m_Rho[i];
        if (r == 0.0)
            continue;
        // Basic variables have no slot in the pivot row. The signs match EvalColumn: minus the
        // product of m_Rho with the variable's column, so -r for a row variable and +r times the
        // entry for a column.
        if (m_Tag[i] != 0)
            m_PivotRow[m_Position[i] - m_m] -= r;
        for (int e = m_RowStart[i]; e < m_RowStart[i + 1]; e++) {
            const int k = m_m + m_RowCol[e];
            if (m_Tag[k] != 0)
                m_PivotRow[m_Position[k] - m_m] += r * m_RowVal[e];
        }
    }
}

double CQNLSimplexSolver::CheckPrimal(double tol, const int* kinds, const double* lower, const double* upper) const
{
    // Only basic variables are examined, since non-basic ones rest on their bounds. The tolerance
    // decides by relative size, but the absolute gap is summed: with tol 1e-7, a gap of 5e-5 is
    // ignored at bound 999 and counted at bound 0.
    double sum = 0.0;
    for (int i = 1; i <= m_m; i++) {
        const int k = m_Variable[i], kind = kinds[k];
        const double x = m_BasicValue[i];
        // A violation must be positive before its relative size (tol > 0) is worth a division.
        if ((kind == 2 || kind == 4 || kind == 5) && lower[k] - x > 0.0 && (lower[k] - x) / (1.0 + std::fabs(lower[k])) > tol)
            sum += lower[k] - x;
        if ((kind == 3 || kind == 4 || kind == 5) && x - upper[k] > 0.0 && (x - upper[k]) / (1.0 + std::fabs(upper[k])) > tol)
            sum += x - upper[k];
    }
    return sum;
}

double CQNLSimplexSolver::CheckPrimal(double tol) const
{
    return CheckPrimal(tol, m_Kind.data(), m_Lower.data(), m_Upper.data());
}

double CQNLSimplexSolver::CheckDual(double tol) const
{
    // Maximising flips the sign, so one set of tests serves both directions: a reduced cost of 3
    // at a lower bound becomes -3 and adds 3. A free variable violates with either sign, a fixed
    // one with neither.
    const double s = m_nDirection ? -1.0 : 1.0;
    double sum = 0.0;
    for (int j = 1; j <= m_n; j++) {
        const int tag = m_Tag[m_Variable[m_m + j]];
        const double d = s * m_ReducedCost[j];
        if ((tag == 1 || tag == 2) && d < -tol)
            sum -= d;
        if ((tag == 1 || tag == 3) && d > tol)
            sum += d;
    }
    return sum;
}

int CQNLSimplexSolver::Solve(std::vector<double>& columnValues, double& objective)
{
    // Forces WarmUp to factorize anew, because the matrix or the tags may have changed since the
    // last call.
    m_bBasisValid = 0;
    m_nPrimalStatus = m_nDualStatus = 0;
    m_bPhase1 = false;
    m_nIterations = 0;
    if (!m_bAllocated || columnValues.size() < static_cast<size_t>(m_n))
        return kFailed;
    // Bounds must form a range; non-finite data would make every comparison meaningless.
    auto finite = [](double v) { return std::isfinite(v); };
    for (int k = 1; k <= m_m + m_n; k++) {
        if (m_Kind[k] == kDouble && !(m_Lower[k] < m_Upper[k]))
            return kFailed;
        if (!finite(m_Lower[k]) || !finite(m_Upper[k]) || !finite(m_Coef[k]))
            return kFailed;
    }
    // m_ColVal needs no test of its own, as SetConstraintMatrix fills it from the same values.
    if (!std::all_of(m_RowVal.begin(), m_RowVal.end(), finite))
        return kFailed;
    // A bound on the work: far beyond what a program of this size needs, it only stops a
    // solve that cycles or keeps running into numerical trouble.
    m_nIterationLimit = 50 * (m_m + m_n) + 10000;
    if (WarmUp() < 0)
        return kFailed;
    // A retry starts again with phase 1. The limit is tested after the phases have run, so at most
    // 21 passes take place.
    for (int restarts = 0;; restarts++) {
        int outcome = FindFeasible();
        if (outcome == kPhaseDone)
            outcome = Optimize();
        // kPhaseNone is a proper result as well; the statuses tested at the end tell infeasible
        // from unbounded.
        if (outcome == kPhaseDone || outcome == kPhaseNone)
            break;
        if (outcome != kPhaseRetry || restarts == kMaxRestarts)
            return kFailed;
    }
    // The outputs are first written here, past every failure return.
    objective = 0.0;
    for (int j = 1; j <= m_n; j++) {
        const int k = m_m + j;
        const double x = m_Tag[k] == 0 ? m_BasicValue[m_Position[k]] : NonBasicValue(k);
        columnValues[static_cast<size_t>(j) - 1] = x;
        objective += m_Coef[k] * x;
    }
    // The primal status goes first, so a program without a feasible point is never reported as
    // unbounded.
    if (m_nPrimalStatus == 4)
        return kInfeasible;
    if (m_nDualStatus == 4)
        return kUnbounded;
    return kOptimal;
}
