/*
 * Fits a cone by stepping an axis frame and a half angle. CalcInitialValues loads both from an
 * estimate on a small sample, after which SignedDistance and DistanceGradient measure points in
 * the current frame. UpdateObjective and UpdateApexObjective fold the axis steps into the frame
 * instead of adding them to the first four parameters. Whether the apex is fixed decides the
 * meaning of the fifth parameter, and the distance, its gradient and the update have to agree on
 * it.
 */
#include "fitting/minmax/CCalcMinMaxCone.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "fitting/minmax/CCalcMinMaxCylinder.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/primitives/CObjCone.h"

namespace {
enum { kDirection = 0, kPoint = 3, kAngleValue = 6 };
enum { kPhiX = 0, kPhiY = 1, kCx = 2, kCy = 3, kFifth = 4, kA = 5 };
constexpr float kStartStep = 0.02617994f;
constexpr double kPiF = 3.1415927410125732;
const float kZero[3] = {0, 0, 0};
const float kZAxis[3] = {0, 0, 1};
} // namespace

CCalcMinMaxCone::CCalcMinMaxCone()
{
    m_ElementValues = {0, 0, 1, 0, 0, 0, 0.3490658700466156};
    m_ElementModes.assign(7, 0);
    m_Params = {0, 0, 0, 0, 1.0, 0.3490658700466156};
    m_ParamFlags = {0, 0, 0, 0, 3, 3};
    m_nDialogShapeKind = 7;
}

bool CCalcMinMaxCone::ApexFixed() const
{
    return m_ElementModes[kPoint] == kModeFixed;
}

float CCalcMinMaxCone::HeightZeroRadius() const
{
    return ApexFixed() ? 0.0f : static_cast<float>(m_Params[kFifth]);
}

int CCalcMinMaxCone::SetupParameters(const float* position, const float* direction1, const float*, float,
                                     float halfAngle, const int* modes, int type)
{
    m_pMonitor->LogText("Cone parameters: phiX, phiY, cX, cY, cZ/r, angle\n");
    if (type == kTangential)
        return evWrongParameters;
    // The enclosing programs only turn the axis about the apex, so the apex has to be given and
    // fixed.
    if (IsEnclosing(type) && (modes[kPosition] != kModeFixed || modes[kRadius] == kModeFixed))
        return evWrongParameters;
    if (TakeUnitDirection(kDirection, modes[kDirection1], direction1) != 0)
        return evWrongParameters;
    TakePoint(kPoint, modes[kPosition], position);
    m_ElementModes[kAngleValue] = modes[kHalfAngle];
    if (IsGiven(modes[kHalfAngle])) {
        // Written as a negated range so that a NaN is refused as well.
        if (!(halfAngle >= kMinHalfAngle && halfAngle <= kMaxHalfAngle))
            return evWrongParameters;
        m_ElementValues[kAngleValue] = halfAngle;
    }
    return evOk;
}

int CCalcMinMaxCone::CheckPoints(CObjPtCloud* cloud)
{
    return CheckSpatial(cloud, 6);
}

// Leaves the cloud in m_Scratch, turned so that u is +z and the cloud's centre is the origin;
// EstimateCone goes on from there.
int CCalcMinMaxCone::DirectionFrame(CObjPtCloud* cloud, const float* u, float* R, float* t, float* c, float* W)
{
    float centre[3], radius = 0.0f;
    cloud->GetCenter(centre);
    m_pMath->TransformFromDirections(centre, kZero, u, kZAxis, R, t, false);
    m_CloudFunc.TransformCloud(cloud, &m_Scratch, R, t);
    if (m_FitCircle.FitCircle2D(&m_Scratch, c, radius) != 0)
        return -1;
    m_pMath->InverseTransformPoint(c, W, R, t);
    return 0;
}

int CCalcMinMaxCone::EstimateCone(CObjPtCloud* cloud, bool given, float* u, bool fixed, const float* P,
                                  float* axisPoint, float& r0, float& A, float& mean)
{
    float R[9], t[3], c[3], W[3];
    if (DirectionFrame(cloud, u, R, t, c, W) != 0)
        return -1;
    // The axis has to pass through P. R, t, c and W belong to the old direction, so the frame is
    // built again.
    if (!given && fixed) {
        for (int k = 0; k < 3; ++k)
            u[k] = W[k] - P[k];
        m_pMath->Normalize(u[0], u[1], u[2]);
        if (DirectionFrame(cloud, u, R, t, c, W) != 0)
            return -1;
    }
    // The (radius, height) profile of the points about the circle's axis.
    std::vector<CQNLPt> working = m_Scratch.m_Points;
    // The points were copied out first because m_Scratch is refilled with their profile: a point 3
    // and 4 off the axis at height 2 becomes x = 5, z = 2.
    m_Scratch.Clear();
    for (const CQNLPt& p : working) {
        CQNLPt o;
        o.x = std::sqrt((p.x - c[0]) * (p.x - c[0]) + (p.y - c[1]) * (p.y - c[1]));
        o.z = p.z;
        m_Scratch.AddPoint(o);
    }
    m_Scratch.CalcBoundingBox();
    float lc[3], le[3];
    // Both components become divisors below: le[0] = 0 is a profile of constant radius, which has
    // no apex, and le[2] = 0 one of constant height.
    if (m_FitLine.FitLine(&m_Scratch, lc, le) != 0 || le[0] == 0.0f || le[2] == 0.0f)
        return -1;
    A = std::clamp(std::atan(std::fabs(le[0] / le[2])), static_cast<float>(kMinHalfAngle),
                   static_cast<float>(kMaxHalfAngle));
    // h is the height at which the profile line reaches radius 0. With lc at radius 3 and height
    // 1, and le with radius part 0.6 and height part 0.8, h is 1 - 4 = -3 and r0 is 3 * 0.75 =
    // 2.25.
    const float h = lc[2] - lc[0] * le[2] / le[0];
    r0 = -h * le[0] / le[2];
    float C[3] = {c[0], c[1], h};
    // An apex above the cloud's centre means the cone opens against u, so u is reversed. The new
    // frame keeps the same origin, so r0 still belongs to height 0.
    if (h > 0.0f) {
        for (int k = 0; k < 3; ++k)
            u[k] = -u[k];
        float centre[3];
        cloud->GetCenter(centre);
        m_pMath->TransformFromDirections(centre, kZero, u, kZAxis, R, t, false);
        m_pMath->TransformPoint(W, C, R, t);
    }
    const float onAxis[3] = {C[0], C[1], 0.0f};
    m_pMath->InverseTransformPoint(onAxis, axisPoint, R, t);

    const float cosA = std::cos(A), sinA = std::sin(A);
    double sum = 0.0;
    int counted = 0;
    for (const CQNLPt& p : cloud->m_Points) {
        float q[3];
        m_pMath->TransformPoint(&p.x, q, R, t);
        const float rho = std::sqrt((q[0] - C[0]) * (q[0] - C[0]) + (q[1] - C[1]) * (q[1] - C[1]));
        if (q[2] < C[2] || rho == 0.0f)
            continue;
        // Deviation at right angles to the flank: with r0 = 2.25, cos A = 0.8 and sin A = 0.6, a
        // point at radius 4 and height 1 is 1 outside radially and 0.8 along the normal.
        sum += std::fabs((rho - r0) * cosA - q[2] * sinA);
        ++counted;
    }
    // With so few points the mean could be small by chance and win the search.
    if (counted < 4)
        return -1;
    mean = static_cast<float>(sum / counted);
    return 0;
}

int CCalcMinMaxCone::SearchConeDirection(CObjPtCloud* cloud, float step, bool fixed, const float* P,
                                         float* axisPoint, float* direction, float& r0, float& A)
{
    std::vector<float> candidates;
    MinMaxHemisphereDirections(step, candidates);
    const int total = static_cast<int>(candidates.size() / 3);
    int calculated = 0;
    float best = 0.0f;
    for (int c = 0; c < total; ++c) {
        float u[3] = {candidates[3 * static_cast<std::size_t>(c)], candidates[3 * static_cast<std::size_t>(c) + 1],
                      candidates[3 * static_cast<std::size_t>(c) + 2]};
        float W[3], r = 0.0f, a = 0.0f, mean = 0.0f;
        if (EstimateCone(cloud, false, u, fixed, P, W, r, a, mean) != 0)
            continue;
        // The first success is taken as it is, so best needs no start value; on a tie the earlier
        // direction stays.
        if (calculated++ == 0 || mean < best) {
            best = mean;
            std::copy(u, u + 3, direction);
            std::copy(W, W + 3, axisPoint);
            r0 = r, A = a;
        }
    }
    m_pMonitor->LogFormat("Ini: calculated %d/%d Gaussian cones\n", calculated, total);
    return calculated > 0 ? 0 : -1;
}

void CCalcMinMaxCone::ApplyEstimate(const float* u, const float* P, const float* axisPoint, float r0, float A)
{
    const bool fixed = ApexFixed();
    m_Params[kFifth] = fixed ? 0.0 : r0;
    // The estimate is clamped to the valid range as a float, which may round below the limit
    // that every step is checked against: the start is brought inside it.
    m_Params[kA] = std::clamp(IsGiven(m_ElementModes[kAngleValue]) ? m_ElementValues[kAngleValue] : double(A),
                              kMinHalfAngle, kMaxHalfAngle);
    SetAxisFrame(fixed ? P : axisPoint, u);
}

int CCalcMinMaxCone::CalcInitialValues(CObjPtCloud* cloud)
{
    m_ParamFlags[kPhiX] = m_ParamFlags[kPhiY] = m_ElementModes[kDirection];
    m_ParamFlags[kCx] = m_ParamFlags[kCy] = m_ParamFlags[kFifth] = m_ElementModes[kPoint];
    m_ParamFlags[kA] = m_ElementModes[kAngleValue];
    const int timer = m_pMonitor->StartTimer();
    const bool fixed = ApexFixed();
    float P[3] = {0, 0, 0}, u[3] = {0, 0, 1};
    if (fixed)
        ToWorkingUnits(&m_ElementValues[kPoint], P);
    if (IsGiven(m_ElementModes[kDirection]))
        GetElement3(kDirection, u);

    CObjPtCloud sample;
    // The search runs EstimateCone for each grid direction, so the cost is held down by a sample,
    // which the compensation below uses too.
    if (cloud->GetNumPoints() > 30) {
        CQNLEditFunc().RandomSample(cloud, &sample, 30);
        cloud = &sample;
    }
    float W[3], r0 = 0.0f, A = 0.0f, mean = 0.0f;
    const int rc = m_ElementModes[kDirection] == kModeEstimated
                       ? SearchConeDirection(cloud, kStartStep, fixed, P, W, u, r0, A)
                       : EstimateCone(cloud, true, u, fixed, P, W, r0, A, mean);
    if (rc != 0)
        return evCalculationFailed;
    // EstimateCone can reverse even a given direction; a fixed one is put back as entered.
    if (m_ElementModes[kDirection] == kModeFixed)
        GetElement3(kDirection, u);
    ApplyEstimate(u, P, W, r0, A);

    // The compensation needs the cone just applied, because it moves the points along that cone's
    // normals. The second estimate starts from the direction found, without a new search.
    if (!m_ProbeRadii.empty()) {
        CObjPtCloud compensated;
        CompensateProbeRadius(cloud, &compensated);
        if (EstimateCone(&compensated, true, u, fixed, P, W, r0, A, mean) != 0)
            return evCalculationFailed;
        if (m_ElementModes[kDirection] == kModeFixed)
            GetElement3(kDirection, u);
        ApplyEstimate(u, P, W, r0, A);
    }
    // The frame already holds the axis, so these four count as steps from it and may take either
    // sign, unlike the two below.
    m_Params[kPhiX] = m_Params[kPhiY] = m_Params[kCx] = m_Params[kCy] = 0.0;
    for (int k : {kPhiX, kPhiY, kCx, kCy})
        if (m_ParamFlags[static_cast<std::size_t>(k)] == kStart)
            m_ParamFlags[static_cast<std::size_t>(k)] = kFree;
    for (int k : {kFifth, kA})
        if (m_ParamFlags[static_cast<std::size_t>(k)] == kFree || m_ParamFlags[static_cast<std::size_t>(k)] == kStart)
            m_ParamFlags[static_cast<std::size_t>(k)] = kNonNegative;
    float O[3];
    FrameOrigin(O);
    const double a = m_Params[kA];
    m_pMonitor->LogFormat("Initial values: B = %f  %f  %f, D = %f  %f  %f, A = %f\xC2\xB0 (%f)\n", O[0], O[1], O[2],
                          u[0], u[1], u[2], a * 180.0 / kPiF, a);
    m_pMonitor->LogElapsed(timer, "Initial values");
    return evOk;
}

float CCalcMinMaxCone::SignedDistance(const float* point, float* foot)
{
    float q[3];
    const float rho = AxisDistance(point, q);
    const float A = static_cast<float>(m_Params[kA]), cosA = std::cos(A), sinA = std::sin(A);
    const float I = HeightZeroRadius();
    const float d = (rho - I) * cosA - q[2] * sinA;
    if (foot == nullptr)
        return d;
    const float zApex = -I / std::tan(A);
    float v[3];
    float result = d;
    // q[2] + d * sinA is the height of the perpendicular's foot on the flank. Below the apex there
    // is no flank, so the apex is the nearest cone point.
    if (zApex > q[2] + d * sinA) {
        v[0] = q[0], v[1] = q[1], v[2] = q[2] - zApex;
        result = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    } else if (q[0] * q[0] + q[1] * q[1] < m_fDegenerateLimit || rho == 0.0f) {
        v[0] = -d * cosA, v[1] = 0.0f, v[2] = -d * sinA;
    } else {
        v[0] = d * cosA * q[0] / rho, v[1] = d * cosA * q[1] / rho, v[2] = -d * sinA;
    }
    ToWorldOrientation(v, foot);
    return result;
}

int CCalcMinMaxCone::DistanceGradient(const float* point, std::vector<float>& row)
{
    float q[3];
    ToWorking(point, q);
    const float s = q[0] * q[0] + q[1] * q[1];
    if (s < m_fDegenerateLimit)
        return -1;
    const float rho = std::sqrt(s), a = q[0], b = q[1], z = q[2];
    const float A = static_cast<float>(m_Params[kA]), cosA = std::cos(A), sinA = std::sin(A);
    const bool fixed = ApexFixed();
    // Turning the axis changes both rho and z, hence two terms. For q = (3, 4, 1), cos A = 0.8 and
    // sin A = 0.6 this entry is 0.64 + 2.4 = 3.04.
    row[0] = cosA * b * z / rho + sinA * b;
    row[1] = -cosA * a * z / rho - sinA * a;
    row[2] = -cosA * a / rho;
    row[3] = -cosA * b / rho;
    // Moving a fixed-apex cone up its axis raises the distance by sin A per unit; a growing radius
    // lowers it by cos A.
    row[4] = fixed ? sinA : -cosA;
    const float r = static_cast<float>(m_Params[kFifth]);
    row[5] = fixed ? -sinA * rho - cosA * z : (r - rho) * sinA - cosA * z;
    return 0;
}

void CCalcMinMaxCone::ParameterLimits(int parameter, double& lower, double& upper) const
{
    CQNLMinMaxFitBase::ParameterLimits(parameter, lower, upper);
    if (parameter == kA)
        lower = kMinHalfAngle, upper = kMaxHalfAngle;
}

float CCalcMinMaxCone::DegenerateLimit()
{
    // With a fixed apex the fifth parameter starts at 0 and would give a limit of 0, so a constant
    // length is squared instead.
    if (ApexFixed())
        return 0.001f * 0.001f;
    const float r = 0.001f * static_cast<float>(m_Params[kFifth]);
    return r * r;
}

int CCalcMinMaxCone::UpdateObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution,
                                     int type)
{
    const double s = StepLength();
    if (ApexFixed()) {
        FoldIncrement(s * solution[1], s * solution[2], s * solution[3], s * solution[4], s * solution[5]);
    } else {
        FoldIncrement(s * solution[1], s * solution[2], s * solution[3], s * solution[4], 0.0);
        m_Params[kFifth] += s * solution[5];
    }
    m_Params[kA] += s * solution[6];
    const double z = MaxDeviation(cloud, type);
    // On -1 the frame and the parameters have already moved; only objective keeps its old value.
    if (m_Params[kA] < kMinHalfAngle || m_Params[kA] > kMaxHalfAngle)
        return -1;
    objective = z;
    return 0;
}

void CCalcMinMaxCone::CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination)
{
    const float A = static_cast<float>(m_Params[kA]);
    const float tanA = std::tan(A);
    const float s = std::sqrt(std::max(0.0f, m_fDegenerateLimit));
    const float e = ApexFixed() ? 0.0f : -static_cast<float>(m_Params[kFifth]) / tanA;
    float Q[3], U[3], N[3];
    const float apex[3] = {static_cast<float>(-m_FitFrame.tx), static_cast<float>(-m_FitFrame.ty),
                           static_cast<float>(e - m_FitFrame.tz)};
    ToWorldOrientation(apex, Q);
    FrameAxis(U);
    const float side[3] = {1.0f, 0.0f, -tanA};
    ToWorldOrientation(side, N);
    m_pMath->Normalize(N[0], N[1], N[2]);
    if (source != destination)
        *destination = *source;
    for (CQNLPt& p : destination->m_Points) {
        const float pr = ProbeRadius(p);
        float t = 0.0f, F[3], ref[3];
        const float rho = m_pMath->ProjectPointOnLine(&p.x, Q, U, &t, F);
        // ref is where the cone normal through the point meets the axis, and k the distance to it.
        // With rho = 4 and tan A = 0.75, ref lies 3 above F and k is 5, so a probe radius of 0.5
        // moves the point 0.4 outwards and 0.3 down.
        float k = std::sqrt(rho * rho * tanA * tanA + rho * rho);
        for (int i = 0; i < 3; ++i)
            ref[i] = F[i] + U[i] * rho * tanA;
        // Here the normal meets the axis below the apex, so the point is pushed straight away from
        // the apex instead.
        if (t + rho * tanA < 0.0f) {
            std::copy(Q, Q + 3, ref);
            k = std::sqrt(m_pMath->SquaredDistance(&p.x, Q));
        }
        float move[3];
        for (int i = 0; i < 3; ++i)
            move[i] = k > s ? pr * ((&p.x)[i] - ref[i]) / k : pr * N[i];
        p.x += move[0], p.y += move[1], p.z += move[2];
    }
    destination->CalcBoundingBox();
}

float CCalcMinMaxCone::CalcConeAngle(CObjPtCloud* cloud, int type)
{
    float result = -1.0f;
    bool any = false;
    for (const CQNLPt& p : cloud->m_Points) {
        float q[3];
        ToWorking(&p.x, q);
        const float s = q[0] * q[0] + q[1] * q[1];
        // A point on the axis would pull the inscribing angle to 0, and one level with the apex
        // would divide by zero.
        if (!(q[2] > 0.0f) || s < m_fDegenerateLimit)
            continue;
        const float angle = std::atan(std::sqrt(s) / q[2]);
        // The first counted point is taken unconditionally, since the initial -1 would beat a real
        // angle in the search for the smallest.
        if (!any || (type == kCircumscribing ? angle > result : angle < result))
            result = angle;
        any = true;
    }
    return result;
}

int CCalcMinMaxCone::UpdateApexObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution,
                                         int type)
{
    const double s = StepLength();
    FoldIncrement(s * solution[0], s * solution[1], 0.0, 0.0, 0.0);
    // Measured on the points in the turned frame, not taken from the program's solution, so this
    // must follow FoldIncrement. The -1 for no counted point lies below the minimum and is refused
    // as well.
    m_Params[kA] = CalcConeAngle(cloud, type);
    if (m_Params[kA] < kMinHalfAngle || m_Params[kA] > kMaxHalfAngle)
        return -1;
    objective = m_Params[kA];
    return 0;
}
