// The linear-programming iteration of the min/max fits, its objective and the working sample.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/math/CConvCheck.h"
#include "core/math/CQNLSimplexSolver.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/minmax/CQNLMinMaxFitBase.h"
#include "geometry/CQNLRandom.h"

namespace {

// Caps the linear programs that one Iterate call solves; the convergence check can end the loop
// sooner.
constexpr int kMaxIterations = 20;

// snprintf cuts the text at 63 characters, so a huge value printed with %f is shortened in the log
// instead of running past the buffer.
void AppendFormat(std::string& text, const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    text += buffer;
}

} // namespace

// Chebyshev gives the largest absolute distance, circumscribing the largest signed one and
// inscribing the smallest; other types give 0. For the two one-sided types the size parameter,
// last in m_Params, is added back, so the result is the size that just reaches the extreme point.
// With size 10 and signed distances -0.2 and 0.3, circumscribing gives 10.3 and inscribing 9.8.
float CQNLMinMaxFitBase::MaxDeviation(CObjPtCloud* cloud, int type)
{
    if (type != kChebyshev && type != kCircumscribing && type != kInscribing)
        return 0.0f;
    float result = 0.0f;
    // The first point is taken unconditionally: a start value of 0 would hide a largest distance
    // that is negative or a smallest one that is positive.
    bool first = true;
    for (const CQNLPt& p : cloud->m_Points) {
        const float d = SignedDistance(&p.x, nullptr);
        if (type == kChebyshev)
            result = std::max(result, std::fabs(d));
        else if (first || (type == kCircumscribing ? d > result : d < result))
            result = d;
        first = false;
    }
    if (type != kChebyshev && !m_Params.empty())
        result = static_cast<float>(result + m_Params.back());
    return result;
}

// Applies the program's step, scaled by StepLength, and measures the result. solution[0] is the
// change of the objective and solution[i] the step of parameter i - 1; for the one-sided types the
// last parameter is the objective itself and so takes solution[0]. On entry objective holds the
// value to compare with, on return the new one.
int CQNLMinMaxFitBase::UpdateObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution,
                                       int type)
{
    const double step = StepLength();
    const std::vector<double> old = m_Params;
    for (std::size_t i = 1; i < solution.size() && i - 1 < m_Params.size(); ++i)
        m_Params[i - 1] = old[i - 1] + step * solution[i];
    if (type != kChebyshev && !m_Params.empty())
        m_Params.back() = old.back() + step * solution[0];
    const double z = MaxDeviation(cloud, type);
    // The linear step only predicts the size. The measured value replaces it, so that the last
    // parameter and the objective agree.
    if (type != kChebyshev && !m_Params.empty())
        m_Params.back() = z;
    if (z - objective > 1e-8)
        m_bObjectiveRose = true;
    objective = z;
    return 0;
}

// Fills the working sample with count points: the first half is the cloud points that currently
// limit the fit most, the rest a random draw made when the sample's size does not match. A count
// of 101 gives 50 limiting points and 51 random ones.
void CQNLMinMaxFitBase::SamplePoints(CObjPtCloud* cloud, int count, CObjPtCloud* sample, int type)
{
    const int n = count / 2;
    const int total = cloud->GetNumPoints();
    if (sample->GetNumPoints() != count) {
        sample->Clear();
        // Every cloud point may be drawn, the last one included.
        CQNLRandom random(total, total);
        for (int k = 0; k < count; ++k)
            sample->AddPoint(cloud->m_Points[static_cast<std::size_t>(random.Next())]);
    } else {
        // Later calls refetch the random half from the cloud, with state as the index, so that the
        // sample carries the cloud's present coordinates. A point whose state lies outside the
        // cloud stays as it is.
        for (int k = n; k < count; ++k) {
            CQNLPt& p = sample->m_Points[static_cast<std::size_t>(k)];
            if (p.state >= 0 && p.state < total)
                p = cloud->m_Points[static_cast<std::size_t>(p.state)];
        }
    }
    m_SampleList.clear();
    m_SampleList.reserve(cloud->m_Points.size());
    // Inscribing negates d because its limiting point has the smallest signed distance, while the
    // sort below puts large values first. The list stores pointers into the cloud, so the cloud's
    // point array must not be reallocated while they are in use.
    for (CQNLPt& p : cloud->m_Points) {
        const float d = SignedDistance(&p.x, nullptr);
        m_SampleList.emplace_back(&p, type == kCircumscribing ? d : type == kInscribing ? -d : std::fabs(d));
    }
    // Only the first n places need to be in order; the clamp keeps the range valid for a cloud of
    // fewer than n points.
    const auto middle = m_SampleList.begin() + std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(m_SampleList.size()));
    std::partial_sort(m_SampleList.begin(), middle, m_SampleList.end(),
                      [](const auto& a, const auto& b) { return a.second > b.second; });
    for (int k = 0; k < n && k < static_cast<int>(m_SampleList.size()); ++k)
        sample->m_Points[static_cast<std::size_t>(k)] = *m_SampleList[static_cast<std::size_t>(k)].first;
}

int CQNLMinMaxFitBase::SolveLP(CObjPtCloud* cloud)
{
    return Iterate(cloud, kChebyshev);
}

int CQNLMinMaxFitBase::Fit(CObjPtCloud* cloud, int type)
{
    return Iterate(cloud, type);
}

// Linearises the distances around the current parameters. Column 0 is the objective change dz, the
// others are parameter steps s, and g is a point's gradient. A band point gives -dz + g.s <= z - d
// and -dz - g.s <= z + d, which together mean |d + g.s| <= z + dz; with z = 0.5 and d = 0.3 the
// bounds are 0.2 and 0.8. A one-sided point gives a single row. Returns the row count, or -1 when
// there are too few rows.
int CQNLMinMaxFitBase::BuildRows(CObjPtCloud* lp, int type, double z, int columns, std::vector<int>& kinds,
                                 std::vector<double>& lower, std::vector<double>& upper,
                                 std::vector<double>& matrix)
{
    const bool band = type == kChebyshev;
    const int p = static_cast<int>(m_Params.size());
    const double r = p > 0 ? m_Params.back() : 0.0;
    std::vector<float> row(static_cast<std::size_t>(p), 0.0f);
    kinds.clear(), lower.clear(), upper.clear(), matrix.clear();
    int skipped = 0;
    for (const CQNLPt& pt : lp->m_Points) {
        std::fill(row.begin(), row.end(), 0.0f);
        // A nonzero result means no usable gradient for this point; it is counted for the log and
        // adds no row.
        if (DistanceGradient(&pt.x, row) != 0) {
            ++skipped;
            continue;
        }
        const double d = SignedDistance(&pt.x, nullptr);
        if (band) {
            for (int sign : {1, -1}) {
                matrix.push_back(-1.0);
                for (int k = 0; k < p; ++k)
                    matrix.push_back(sign * static_cast<double>(row[static_cast<std::size_t>(k)]));
                kinds.push_back(CQNLSimplexSolver::kUpper);
                lower.push_back(0.0);
                upper.push_back(z - sign * d);
            }
        } else {
            // Distance plus size, rounded to float as MaxDeviation rounds its result, so that z
            // and L have the same precision when subtracted.
            const double L = static_cast<float>(d + r);
            matrix.push_back(-1.0);
            // The loop ends before the last parameter, the size: column 0 already stands for its
            // change.
            for (int k = 0; k + 1 < columns; ++k)
                matrix.push_back(row[static_cast<std::size_t>(k)]);
            if (type == kCircumscribing) {
                kinds.push_back(CQNLSimplexSolver::kUpper);
                lower.push_back(0.0);
                upper.push_back(z - L);
            } else {
                kinds.push_back(CQNLSimplexSolver::kLower);
                lower.push_back(z - L);
                upper.push_back(0.0);
            }
        }
    }
    if (skipped > 0)
        m_pMonitor->LogFormat("%d points on axis\n", skipped);
    const int rows = static_cast<int>(kinds.size());
    // A band point adds two rows, hence the doubled minimum: with 6 parameters both cases need 6
    // usable points.
    return rows < (band ? 2 * p : p) ? -1 : rows;
}

// Improves the shape by repeated linear programs: linearise at the current parameters, solve for a
// step, apply it with HalvingStep, then measure the true objective. The best shape met is kept,
// since a later step may be worse. One-sided types need at least one parameter, because
// m_Params.back() is used as the size.
int CQNLMinMaxFitBase::Iterate(CObjPtCloud* cloud, int type)
{
    const bool band = type == kChebyshev;
    const int p = static_cast<int>(m_Params.size());
    // One-sided programs have one column fewer because the size parameter and the objective share
    // column 0.
    const int columns = band ? p + 1 : p;

    m_fDegenerateLimit = DegenerateLimit();
    CObjPtCloud compensated;
    CObjPtCloud* full = Compensated(cloud, compensated);
    double z = MaxDeviation(full, type);
    if (!band) {
        m_Params.back() = z;
        m_pMonitor->LogFormat("objVal = %f, radius = %f\n", z, z);
    }
    double best = z;
    // Stays -1 in the log when no step beats the starting shape, which is then what the fit
    // returns.
    int bestIteration = -1;
    m_nStepExponent = 0;

    const bool sampling = StartSampling(cloud, full);
    const int count = sampling ? MaxPoints() : full->GetNumPoints();

    CConvCheck stop;
    stop.Init(3, 21, 8, 1e-6f, false, true);
    std::vector<double> bestParams = m_Params;
    CQNLQTrafo bestFrame = m_FitFrame;

    // Column bounds: the objective change first, then one step per parameter.
    std::vector<int> colKinds(static_cast<std::size_t>(columns));
    std::vector<double> colLower(static_cast<std::size_t>(columns)), colUpper(static_cast<std::size_t>(columns));
    std::vector<double> objective(static_cast<std::size_t>(columns), 0.0);
    objective[0] = 1.0;
    std::vector<int> rowKinds;
    std::vector<double> rowLower, rowUpper, matrix;
    rowKinds.reserve(static_cast<std::size_t>(2 * count));
    matrix.reserve(static_cast<std::size_t>(2 * count * columns));
    std::vector<double> solution(static_cast<std::size_t>(columns), 0.0);
    CObjPtCloud sample;
    // Step bound of the parameter columns; none (0) until a step keeps less than it promised.
    double bound = 0.0;

    for (int E = 0;;) {
        // The parameters have moved since the last pass, so the compensated points are computed
        // again before they are sampled or linearised.
        if (!m_ProbeRadii.empty())
            CompensateProbeRadius(cloud, &compensated);
        CObjPtCloud* lp = full;
        if (sampling) {
            SamplePoints(full, count, &sample, type);
            lp = &sample;
        }
        if (stop.Update(static_cast<float>(z)) == 0)
            break;

        const int rows = BuildRows(lp, type, z, columns, rowKinds, rowLower, rowUpper, matrix);
        if (rows < 0)
            return evDegeneratePtPos;
        // Keeps z + dz from going below zero: with z = 0.02, dz may fall to -0.02 at most.
        colKinds[0] = CQNLSimplexSolver::kLower, colLower[0] = -z, colUpper[0] = 0.0;
        for (int k = 1; k < columns; ++k) {
            const std::size_t c = static_cast<std::size_t>(k);
            const int flag = m_ParamFlags[c - 1];
            colLower[c] = colUpper[c] = 0.0;
            colKinds[c] = flag == kFixed ? CQNLSimplexSolver::kFixed
                          : flag == kNonNegative ? CQNLSimplexSolver::kLower
                                                 : CQNLSimplexSolver::kFree;
            // A bounded parameter steps within its limits (a hair inside, against rounding).
            double up = HUGE_VAL;
            if (flag == kNonNegative) {
                double lowest = 0.0, highest = HUGE_VAL;
                ParameterLimits(k - 1, lowest, highest);
                const double v = m_Params[c - 1], hair = 1e-12 * (1.0 + std::fabs(v));
                // The min and max with 0 keep the zero step allowed even when the value already
                // sits on a limit. For v = 5 with limits 0 and 8 the step may run from just above
                // -5 to just below 3.
                colLower[c] = std::min(0.0, lowest - v + hair);
                up = std::max(0.0, highest - v - hair);
                if (std::isfinite(up)) {
                    colKinds[c] = CQNLSimplexSolver::kDouble;
                    colUpper[c] = up;
                }
            }
            // The step bound narrows the range set above and never widens it. Fixed parameters
            // keep their zero range.
            if (flag != kFixed && bound > 0.0) {
                colKinds[c] = CQNLSimplexSolver::kDouble;
                colLower[c] = flag == kNonNegative ? std::max(colLower[c], -bound) : -bound;
                colUpper[c] = std::min(up, bound);
            }
        }
        // The solver is built anew in each pass because the number of rows can change with the
        // points skipped. The inscribing program is set to maximise, the others to minimise.
        CQNLSimplexSolver solver;
        solver.SetSize(rows, columns, type == kInscribing ? 1 : 0);
        solver.SetColumnBounds(colKinds, colLower, colUpper);
        solver.SetRowBounds(rowKinds, rowLower, rowUpper);
        solver.SetObjective(objective);
        solver.SetConstraintMatrix(matrix);
        double lpObjective = 0.0;
        if (solver.Solve(solution, lpObjective) < 0)
            return evCalculationFailed;

        // Steps are judged by the objective over every point.
        const double zOld = z;
        const int rc = HalvingStep(type, zOld, z, [&](double& objective) {
            if (UpdateObjective(lp, objective, solution, band ? kChebyshev : type) != 0)
                return -1;
            // UpdateObjective has measured the sample alone, so the value is replaced by the one
            // over the full cloud.
            if (sampling) {
                objective = MaxDeviation(full, band ? kChebyshev : type);
                // The size parameter covers every point, not only the sample's.
                if (!band)
                    m_Params.back() = objective;
            }
            return 0;
        });
        if (rc != 0)
            return evCalculationFailed;
        // Both arguments are decreases of the objective: the measured one and the one the program
        // predicted.
        UpdateStepBound(bound, zOld - z, -solution[0], type, solution);
        const bool improved = type == kInscribing ? z > best : z < best;
        if (improved) {
            best = z, bestIteration = E;
            bestParams = m_Params;
            bestFrame = m_FitFrame;
        }
        char head[128];
        if (band)
            std::snprintf(head, sizeof head, "%02d: z = %.8f, dz = %.8f, dzSX = %.8f, delta Params =", E, zOld,
                          z - zOld, solution[0]);
        else
            std::snprintf(head, sizeof head, "%d: z = %f, dz = %f, delta Params =", E, zOld, z - zOld);
        std::string line = head;
        for (int k = 1; k < columns; ++k)
            AppendFormat(line, "  %f", solution[static_cast<std::size_t>(k)]);
        m_pMonitor->Log(line + "\n");
        if (++E == kMaxIterations)
            break;
    }
    // Both normal exits of the loop get here; the error returns above leave the parameters as the
    // last step set them. Parameters and frame are restored together because they were saved as a
    // pair.
    m_pMonitor->LogFormat("best objective value = %.8f, iter = %d\n", best, bestIteration);
    m_Params = bestParams;
    m_FitFrame = bestFrame;
    // The compensated points still belong to the last step, so they are recomputed for the
    // restored shape before the deviations are logged.
    if (!m_ProbeRadii.empty())
        CompensateProbeRadius(cloud, &compensated);
    LogInnerOuter(full);
    return evOk;
}

void CQNLMinMaxFitBase::UpdateStepBound(double& bound, double gain, double promised, int type,
                                        const std::vector<double>& solution)
{
    // The inscribing program maximises: its gains and promises count the other way.
    if (type == kInscribing)
        gain = -gain, promised = -promised;
    double step = 0.0;
    // Starts at 1 because solution[0] is the objective change, not a parameter step.
    for (std::size_t k = 1; k < solution.size(); ++k)
        step = std::max(step, std::fabs(solution[k]));
    step *= StepLength();
    // Without a real promise the ratio means nothing. A zero step must not get through either:
    // half of it would be a bound of 0, which Iterate reads as no bound.
    if (!(promised > 1e-12) || step == 0.0)
        return;
    const double ratio = gain / promised;
    if (ratio < 0.25)
        bound = 0.5 * step;
    else if (ratio > 0.75 && bound > 0.0 && step >= 0.99 * bound)
        bound = 2.0 * bound;
}

void CQNLMinMaxFitBase::LogInnerOuter(CObjPtCloud* cloud)
{
    float inner = 0.0f, outer = 0.0f;
    CalcInnerOuterDeviation(cloud, inner, outer);
    m_pMonitor->LogFormat("max inner distance = %.8f, max outer distance = %.8f\n", inner, outer);
}
