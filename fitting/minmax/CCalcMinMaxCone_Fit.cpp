// The circumscribing and inscribing cones about a fixed apex, and the cone's result.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/math/CConvCheck.h"
#include "core/math/CQNLSimplexSolver.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/minmax/CCalcMinMaxCone.h"
#include "objects/primitives/CObjCone.h"

namespace {
enum { kDirection = 0, kPoint = 3, kAngleValue = 6 };
enum { kPhiX = 0, kPhiY = 1, kCx = 2, kFifth = 4, kA = 5 };
constexpr double kPiF = 3.1415927410125732;
} // namespace

// Refines the axis tilt and the half angle by a sequence of linear programs. Each pass linearises
// the distance of the points from the present cone, whose apex is the working origin, solves for
// two tilts and an angle increment, and lets HalvingStep apply them. The best state is kept apart
// and restored at the end, because a later pass can end with a worse angle than an earlier one.
int CCalcMinMaxCone::Fit(CObjPtCloud* cloud, int type)
{
    m_fDegenerateLimit = DegenerateLimit();
    CObjPtCloud compensated;
    CObjPtCloud* full = Compensated(cloud, compensated);
    double u = CalcConeAngle(full, type);
    m_Params[kA] = u;
    double best = u;
    int bestIteration = -1;
    m_nStepExponent = 0;
    const bool sampling = StartSampling(cloud, full);

    CConvCheck stop;
    stop.Init(3, 21, 8, 1e-6f, false, true);
    std::vector<double> bestParams = m_Params;
    CQNLQTrafo bestFrame = m_FitFrame;
    CObjPtCloud sample;
    std::vector<double> solution(3, 0.0);

    for (int i = 0;;) {
        // Rebuilt from the uncompensated cloud in each pass, so the corrections follow the moved
        // cone and do not add up.
        if (!m_ProbeRadii.empty())
            CompensateProbeRadius(cloud, &compensated);
        CObjPtCloud* lp = full;
        if (sampling) {
            SamplePoints(full, MaxPoints(), &sample, type);
            lp = &sample;
        }
        if (stop.Update(static_cast<float>(u)) == 0)
            break;

        const double A = m_Params[kA], tanA = std::tan(A), cos2 = std::cos(A) * std::cos(A);
        std::vector<int> colKinds(3), rowKinds;
        std::vector<double> colLower(3, 0.0), colUpper(3, 0.0), rowLower, rowUpper, matrix;
        // A fixed direction pins both tilt columns to their zero bounds and leaves the angle as
        // the sole unknown.
        for (int k = 0; k < 2; ++k)
            colKinds[static_cast<std::size_t>(k)] =
                m_ParamFlags[static_cast<std::size_t>(k)] == kFixed ? CQNLSimplexSolver::kFixed : CQNLSimplexSolver::kFree;
        // The bound -A keeps the angle from going below zero: at A = 0.4 it can shrink by at most
        // 0.4.
        colKinds[2] = CQNLSimplexSolver::kLower, colLower[2] = -A;
        int skipped = 0;
        for (const CQNLPt& p : lp->m_Points) {
            float q[3];
            ToWorking(&p.x, q);
            const double a = q[0], b = q[1], z = q[2], s = a * a + b * b;
            // The row below divides by rho, so points too near the axis give no row. The limit is
            // compared with the squared distance s and must itself be a squared length.
            if (s < m_fDegenerateLimit) {
                ++skipped;
                continue;
            }
            const double rho = std::sqrt(s), f = rho - z * tanA;
            // Derivatives of f by the two tilts and the angle. For q = (3, 4, 10) and tan A = 0.4,
            // rho is 5, f is 1 and the row is 9.6, -7.2, -11.6; a circumscribing cone changing its
            // angle alone must then open by 1 / 11.6 = 0.086.
            matrix.insert(matrix.end(), {b * z / rho + tanA * b, -a * z / rho - tanA * a, -z / cos2});
            // Circumscribing demands f plus its change <= 0, the point inside or on the cone;
            // inscribing demands >= 0. The 0.0 on the other side is a filler for a one-sided row.
            rowKinds.push_back(type == kCircumscribing ? CQNLSimplexSolver::kUpper : CQNLSimplexSolver::kLower);
            rowLower.push_back(type == kCircumscribing ? 0.0 : -f);
            rowUpper.push_back(type == kCircumscribing ? -f : 0.0);
        }
        if (skipped > 0)
            m_pMonitor->LogFormat("%d points on axis\n", skipped);
        const int rows = static_cast<int>(rowKinds.size());
        if (rows < static_cast<int>(m_Params.size()))
            return evDegeneratePtPos;
        CQNLSimplexSolver solver;
        solver.SetSize(rows, 3, type == kInscribing ? 1 : 0);
        solver.SetColumnBounds(colKinds, colLower, colUpper);
        solver.SetRowBounds(rowKinds, rowLower, rowUpper);
        solver.SetObjective({0.0, 0.0, 1.0});
        solver.SetConstraintMatrix(matrix);
        double lpObjective = 0.0;
        if (solver.Solve(solution, lpObjective) < 0)
            return evCalculationFailed;

        // Steps are judged on the program's points; with sampling the angle then covers all.
        const double uOld = u;
        const double uLpOld = sampling ? CalcConeAngle(lp, type) : u;
        double d = uLpOld;
        const int rc = HalvingStep(type, uLpOld, d, [&](double& objective) {
            return UpdateApexObjective(lp, objective, solution, type) != 0 ? -1 : 0;
        });
        if (rc != 0)
            return evCalculationFailed;
        if (sampling)
            m_Params[kA] = d = CalcConeAngle(full, type);
        // The strict comparison keeps the earliest of equal results, and bestIteration stays -1 if
        // no pass beats the start angle.
        if (type == kCircumscribing ? d < best : d > best) {
            best = d, bestIteration = i;
            bestParams = m_Params;
            bestFrame = m_FitFrame;
        }
        char line[160];
        std::snprintf(line, sizeof line, "%d: z = %f, dz = %f, delta Params =  %f  %f  %f\n", i, uOld, d - uOld,
                      solution[0], solution[1], solution[2]);
        m_pMonitor->LogText(line);
        if (++i == 20)
            break;
        u = d;
    }
    m_pMonitor->LogFormat("best objective value = %.8f, iter = %d\n", best, bestIteration);
    m_Params = bestParams;
    m_FitFrame = bestFrame;
    // The compensated points still belong to the last pass, so they are rebuilt for the restored
    // parameters before the deviations are measured.
    if (!m_ProbeRadii.empty())
        CompensateProbeRadius(cloud, &compensated);
    float inner = 0.0f, outer = 0.0f;
    CalcInnerOuterDeviation(full, inner, outer);
    m_pMonitor->LogFormat("max inner distance = %.8f, max outer distance = %.8f\n", inner, outer);
    return evOk;
}

// Fixed elements keep the caller's values, and their output arguments are not written.
// CreateResultObject reads m_T and the element values set here, so this must run before it.
void CCalcMinMaxCone::StoreResult(CObjPtCloud* cloud, int, float* position, float* position2, float* direction1,
                                  float*, float*, float* halfAngle, float* extra)
{
    CObjPtCloud compensated;
    cloud = Compensated(cloud, compensated);
    float zMin = 0.0f, zMax = 0.0f;
    HeightRange(cloud, zMin, zMax);
    *extra = (zMax - zMin) / m_fScale;
    AxisPointAtHeight(zMax, m_T);
    std::copy(m_T, m_T + 3, position2);
    if (m_ParamFlags[kPhiX] != kFixed) {
        FrameAxis(direction1);
        SetElement3(kDirection, direction1);
    }
    if (m_ParamFlags[kCx] != kFixed) {
        // Height at which kFifth + z tan A becomes zero, the apex: 2 with tan A = 0.5 gives z =
        // -4.
        AxisPointAtHeight(-m_Params[kFifth] / std::tan(m_Params[kA]), position);
        SetElement3(kPoint, position);
    }
    if (m_ParamFlags[kA] != kFixed) {
        m_ElementValues[kAngleValue] = m_Params[kA];
        *halfAngle = static_cast<float>(m_Params[kA]);
    }
    const std::vector<double>& e = m_ElementValues;
    m_pMonitor->LogFormat("B = %f  %f  %f, D = %f  %f  %f, A = %f\xC2\xB0 (%f)\n", e[3], e[4], e[5], e[0], e[1], e[2],
                          e[6] * 180.0 / kPiF, e[6]);
    m_pMonitor->LogFormat("T = %.8f  %.8f  %.8f, L = %.8f\n", m_T[0], m_T[1], m_T[2], *extra);
}

int CCalcMinMaxCone::CreateResultObject(CQNLObject* source, int type)
{
    static const char* const kGroups[] = {"Chebyshev cone", "Circumscribing cone", "Inscribing cone"};
    auto* cone = new CObjCone(-1);
    if (AddResultObject(source, cone, type >= 0 && type <= 2 ? kGroups[type] : nullptr) != 0)
        return -1;
    float B[3];
    GetElement3(kPoint, B);
    cone->SetBaseCenter(B[0], B[1], B[2]);
    cone->SetBaseRadius(0.0f);
    cone->SetTopCenter(m_T[0], m_T[1], m_T[2]);
    // The body runs from the apex with radius 0 to m_T, so a length of 10 with tan A = 0.5 gives a
    // top radius of 5.
    const float length = std::sqrt(m_pMath->SquaredDistance(m_T, B));
    cone->SetTopRadius(length * static_cast<float>(std::tan(m_ElementValues[kAngleValue])));
    cone->CalcBoundingBox();
    return 0;
}
