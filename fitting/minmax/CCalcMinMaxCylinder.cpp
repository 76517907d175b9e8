/*
 * Fits a cylinder to points under a min/max criterion by supplying start values, distances,
 * gradients and parameter updates to the inherited iteration. The given elements are checked and
 * stored in the caller's units, then turned into a frame whose z axis is the cylinder axis, plus a
 * radius in working units. Tilts and shifts are folded into that frame, while the radius stays in
 * m_Params. Storing the result converts back to the caller's units and fills m_ElementValues and
 * m_T, which the final check and the result object read, so it has to come before both.
 */
#include "fitting/minmax/CCalcMinMaxCylinder.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/primitives/CObjCylinder.h"

namespace {
enum { kDirection = 0, kPoint = 3, kRadiusValue = 6 };
enum { kPhiX = 0, kPhiY = 1, kCx = 2, kCy = 3, kR = 4 };
constexpr float kTwoPiF = 6.2831855f;
constexpr float kStartStep = 0.02617994f;
} // namespace

void MinMaxHemisphereDirections(float x, std::vector<float>& directions)
{
    directions.clear();
    for (int k = 0;; ++k) {
        const float theta = static_cast<float>(k) * x;
        // Half a step of slack lets the ring at the equator survive rounding. The step must be
        // positive, since the loop ends when k x passes this limit. A step of pi / 2 gives the
        // pole and four equator directions, five in total.
        if (!(theta < x / 2.0f + 1.5707964f))
            break;
        const int n = static_cast<int>(std::lround(std::sin(theta) * kTwoPiF / x));
        // At the pole sin(theta) is 0 and so is n; a full-turn spacing then yields a single
        // direction instead of a division by zero.
        const float g = n > 0 ? kTwoPiF / static_cast<float>(n) : kTwoPiF;
        for (int j = 0;; ++j) {
            const float phi = static_cast<float>(j) * g;
            // Stopping half a spacing before the full turn prevents rounding from adding azimuth 2
            // pi, a duplicate of azimuth 0.
            if (!(phi < kTwoPiF - g / 2.0f))
                break;
            directions.insert(directions.end(), {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                                 std::cos(theta)});
        }
    }
}

CCalcMinMaxCylinder::CCalcMinMaxCylinder()
{
    m_ElementValues = {0, 0, 1, 0, 0, 0, 1.0};
    m_ElementModes.assign(7, 0);
    m_Params = {0, 0, 0, 0, 1.0};
    m_ParamFlags = {0, 0, 0, 0, 3};
    m_nDialogShapeKind = 5;
}

int CCalcMinMaxCylinder::SetupParameters(const float* position, const float* direction1, const float*, float radius,
                                         float, const int* modes, int type)
{
    m_pMonitor->LogText("Cylinder parameters: phiX, phiY, cX, cY, r\n");
    // Enclosing types optimise the radius itself, so a fixed radius leaves them nothing to solve
    // for.
    if (type == kTangential || (IsEnclosing(type) && modes[kRadius] == kModeFixed))
        return evWrongParameters;
    SetModes3(kDirection, modes[kDirection1]);
    if (IsGiven(modes[kDirection1])) {
        const float* d = direction1;
        if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < 0.001f)
            return evWrongParameters;
        // Stored with the length the caller gave; the methods that need a unit vector normalise
        // their own copy.
        SetElement3(kDirection, d);
        m_pMonitor->LogFormat("Fixed direction: %.8f, %.8f, %.8f\n", d[0], d[1], d[2]);
    }
    TakePoint(kPoint, modes[kPosition], position);
    if (IsGiven(modes[kPosition])) {
        m_pMonitor->LogFormat("Fixed center: %.8f, %.8f, %.8f\n", position[0], position[1], position[2]);
    }
    m_ElementModes[kRadiusValue] = modes[kRadius];
    if (IsGiven(modes[kRadius])) {
        m_ElementValues[kRadiusValue] = radius;
        m_pMonitor->LogFormat("Fixed radius: %.8f\n", radius);
    }
    return evOk;
}

int CCalcMinMaxCylinder::CheckPoints(CObjPtCloud* cloud)
{
    return CheckSpatial(cloud, 5);
}

// Moves the first point to the origin and turns the direction onto z, so that x and y alone
// describe the view along the axis. The circle centre found there is carried back by the inverse
// transform. m_Scratch is overwritten by each call.
int CCalcMinMaxCylinder::FitProjectedCircle(CObjPtCloud* cloud, const float* direction, float* axisPoint,
                                            float& radius)
{
    if (cloud->GetNumPoints() == 0)
        return -1;
    const float zero[3] = {0, 0, 0}, zAxis[3] = {0, 0, 1};
    float R[9], u[3], centre[3];
    m_pMath->TransformFromDirections(&cloud->m_Points.front().x, zero, direction, zAxis, R, u, false);
    m_CloudFunc.TransformCloud(cloud, &m_Scratch, R, u);
    if (m_FitCircle.FitCircle2D(&m_Scratch, centre, radius) != 0)
        return -1;
    m_pMath->InverseTransformPoint(centre, axisPoint, R, u);
    return 0;
}

// Rates each candidate by the sum of absolute differences between the points' axis distances and
// the fitted radius: distances 4.9, 5.0 and 5.1 around radius 5 give 0.2. Candidates without a
// circle are passed over, and the outputs stay untouched if none succeeds.
int CCalcMinMaxCylinder::SearchAxisDirection(CObjPtCloud* cloud, float step, float* direction, float* axisPoint,
                                             float& radius)
{
    std::vector<float> candidates;
    MinMaxHemisphereDirections(step, candidates);
    const int total = static_cast<int>(candidates.size() / 3);
    int calculated = 0;
    float best = 0.0f;
    for (int c = 0; c < total; ++c) {
        const float* u = &candidates[3 * static_cast<std::size_t>(c)];
        float W[3], rho0 = 0.0f;
        if (FitProjectedCircle(cloud, u, W, rho0) != 0)
            continue;
        float sum = 0.0f;
        for (const CQNLPt& p : cloud->m_Points) {
            float t = 0.0f, foot[3];
            sum += std::fabs(m_pMath->ProjectPointOnLine(&p.x, W, u, &t, foot) - rho0);
        }
        // The first success is accepted whatever its sum, as best holds no real value before it.
        if (calculated++ == 0 || sum < best) {
            best = sum;
            std::copy(u, u + 3, direction);
            std::copy(W, W + 3, axisPoint);
            radius = rho0;
        }
    }
    m_pMonitor->LogFormat("Ini: calculated %d/%d fit circles\n", calculated, total);
    return calculated > 0 ? 0 : -1;
}

int CCalcMinMaxCylinder::CalcInitialValues(CObjPtCloud* cloud)
{
    m_ParamFlags[kPhiX] = m_ParamFlags[kPhiY] = m_ElementModes[kDirection];
    m_ParamFlags[kCx] = m_ParamFlags[kCy] = m_ElementModes[kPoint];
    m_ParamFlags[kR] = m_ElementModes[kRadiusValue];
    float D[3], P[3], C[3], rho0 = 0.0f;
    GetElement3(kDirection, D);
    m_pMath->Normalize(D[0], D[1], D[2]);
    ToWorkingUnits(&m_ElementValues[kPoint], P);
    const int timer = m_pMonitor->StartTimer();

    if (m_ElementModes[kDirection] != kModeEstimated) {
        if (FitProjectedCircle(cloud, D, C, rho0) != 0)
            return evCalculationFailed;
    } else {
        CObjPtCloud sample;
        CObjPtCloud* searched = cloud;
        // The 1.5 degree grid has roughly 9300 directions, each with a circle fit and a pass over
        // the points, so the cost is bounded by searching 100 random points.
        if (cloud->GetNumPoints() > 100) {
            CQNLEditFunc().RandomSample(cloud, &sample, 100);
            searched = &sample;
        }
        if (SearchAxisDirection(searched, kStartStep, D, C, rho0) != 0)
            return evCalculationFailed;
    }
    float centre[3], t = 0.0f, foot[3];
    cloud->GetCenter(centre);
    // Slides the axis point along the axis to the foot of the cloud's centre; the axis itself does
    // not change.
    m_pMath->ProjectPointOnLine(centre, C, D, &t, foot);
    std::copy(foot, foot + 3, C);
    double r = m_ElementModes[kRadiusValue] != kModeEstimated ? m_fScale * m_ElementValues[kRadiusValue] : rho0;
    const bool pointFree = m_ElementModes[kPoint] == kModeEstimated;
    float O[3];
    std::copy(pointFree ? C : P, (pointFree ? C : P) + 3, O);
    SetAxisFrame(O, D);

    // Compensation needs a cylinder to work from, so the frame and the radius are set first. The
    // circle is then fitted again along the same direction, and its radius and centre replace only
    // estimated values, not given ones.
    if (!m_ProbeRadii.empty()) {
        m_Params[kR] = r;
        CObjPtCloud compensated;
        CompensateProbeRadius(cloud, &compensated);
        float C2[3], rho2 = 0.0f;
        if (FitProjectedCircle(&compensated, D, C2, rho2) != 0)
            return evCalculationFailed;
        if (m_ElementModes[kRadiusValue] == kModeEstimated)
            r = rho2;
        if (pointFree)
            std::copy(C2, C2 + 3, O);
        SetAxisFrame(O, D);
    }
    // The frame already holds the axis, so tilts and shifts start at zero.
    m_Params = {0, 0, 0, 0, r};
    // A start value has done its work once the frame is set; from here it is as free as an
    // estimated one.
    for (int k = 0; k < 4; ++k)
        if (m_ParamFlags[static_cast<std::size_t>(k)] == kStart)
            m_ParamFlags[static_cast<std::size_t>(k)] = kFree;
    if (m_ParamFlags[kR] == kFree || m_ParamFlags[kR] == kStart)
        m_ParamFlags[kR] = kNonNegative;
    m_pMonitor->LogFormat("Initial values: B = %f  %f  %f, D = %f  %f  %f, R = %f\n", O[0], O[1], O[2], D[0], D[1],
                          D[2], r);
    m_pMonitor->LogElapsed(timer, "Ini cylinder");
    return evOk;
}

float CCalcMinMaxCylinder::DegenerateLimit()
{
    const float r = 0.001f * static_cast<float>(m_Params[kR]);
    return r * r;
}

// Positive outside, negative inside. Foot receives the deviation vector from the surface to the
// point, not a position: q = (6, 8) with r = 5 gives (3, 4), of length 5. On the axis no radial
// direction exists, so working x is used.
float CCalcMinMaxCylinder::SignedDistance(const float* point, float* foot)
{
    float q[3];
    const float rho = AxisDistance(point, q);
    const float r = static_cast<float>(m_Params[kR]);
    if (foot != nullptr) {
        const float v[3] = {rho > 0.0f ? q[0] * (1.0f - r / rho) : -r, rho > 0.0f ? q[1] * (1.0f - r / rho) : 0.0f,
                            0.0f};
        ToWorldOrientation(v, foot);
    }
    return rho - r;
}

int CCalcMinMaxCylinder::DistanceGradient(const float* point, std::vector<float>& row)
{
    if (AxisGradient(point, row) != 0)
        return -1;
    // The distance is rho - r, so its derivative by the radius is -1 everywhere.
    row[4] = -1.0f;
    return 0;
}

// Entries 1 to 4 of the solution are the axis increments. The radius increment is entry 0 for
// enclosing types and entry 5 otherwise, and the step length scales them all.
int CCalcMinMaxCylinder::UpdateObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution,
                                         int type)
{
    const double s = StepLength();
    FoldIncrement(s * solution[1], s * solution[2], s * solution[3], s * solution[4], 0.0);
    m_Params[kR] += s * (IsEnclosing(type) ? solution[0] : solution[5]);
    objective = MaxDeviation(cloud, type);
    // The linearised radius is replaced by the one measured on the points for the moved axis, so
    // parameter and objective agree.
    if (IsEnclosing(type))
        m_Params[kR] = objective;
    return 0;
}

void CCalcMinMaxCylinder::StoreResult(CObjPtCloud* cloud, int, float* position, float*, float* direction1, float*,
                                      float* radius, float*, float* extra)
{
    if (m_ParamFlags[kPhiX] != kFixed) {
        FrameAxis(direction1);
        SetElement3(kDirection, direction1);
    }
    if (m_ParamFlags[kR] != kFixed) {
        m_ElementValues[kRadiusValue] = m_Params[kR] / m_fScale;
        *radius = static_cast<float>(m_ElementValues[kRadiusValue]);
    }
    float zMin = 0.0f, zMax = 0.0f;
    HeightRange(cloud, zMin, zMax);
    *extra = (zMax - zMin) / m_fScale;
    // A fixed axis point is left as given, while a fitted one is placed at the lowest height of
    // the points.
    if (m_ParamFlags[kCx] != kFixed) {
        AxisPointAtHeight(zMin, position);
        SetElement3(kPoint, position);
    }
    AxisPointAtHeight(zMax, m_T);
    const std::vector<double>& e = m_ElementValues;
    m_pMonitor->LogFormat("B = %.8f  %.8f  %.8f, D = %.8f  %.8f  %.8f, R = %.8f\n", e[3], e[4], e[5], e[0], e[1], e[2],
                          e[6]);
    m_pMonitor->LogFormat("T = %.8f  %.8f  %.8f, L = %.8f\n", m_T[0], m_T[1], m_T[2], *extra);

    float B[3], D[3], centre[3], world[3], t = 0.0f, foot[3];
    GetElement3(kPoint, B);
    GetElement3(kDirection, D);
    m_pMath->Normalize(D[0], D[1], D[2]);
    cloud->GetCenter(centre);
    ToWorldUnits(centre, world);
    m_pMath->ProjectPointOnLine(world, B, D, &t, foot);
    m_pMonitor->LogFormat("\nNIST: B = %.8f  %.8f  %.8f, D = %.8f  %.8f  %.8f, 2R = %.8f\n\n", foot[0], foot[1],
                          foot[2], D[0], D[1], D[2], 2.0 * e[6]);
}

void CCalcMinMaxCylinder::FinalCheck(CObjPtCloud* input)
{
    float B[3], D[3];
    GetElement3(kPoint, B);
    GetElement3(kDirection, D);
    m_pMath->Normalize(D[0], D[1], D[2]);
    const float R = static_cast<float>(m_ElementValues[kRadiusValue]);
    float outer = 0.0f, inner = 0.0f;
    for (const CQNLPt& p : input->m_Points) {
        float t = 0.0f, foot[3];
        const float delta = m_pMath->ProjectPointOnLine(&p.x, B, D, &t, foot);
        if (delta > R)
            outer = std::max(outer, delta - R);
        else
            inner = std::max(inner, R - delta);
    }
    m_pMonitor->LogFormat("3D calculation: max outer dist = %.8f, max inner dist = %.8f\n", outer, inner);
}

void CCalcMinMaxCylinder::ShowWorkCloud(CObjPtCloud* cloud)
{
    CObjPtCloud working;
    working.SetName("2D cloud");
    for (const CQNLPt& p : cloud->m_Points) {
        CQNLPt o = p;
        // Writes three floats from o.x on, so x, y and z must lie next to each other in the point.
        ToWorking(&p.x, &o.x);
        o.colour = 0xC0C0C0;
        working.AddPoint(o);
    }
    working.CalcBoundingBox();
    QnlViewMarkers().AddDebugCloud(&working, -1.0f, -1, 0);
    const float origin[3] = {0, 0, 0};
    QnlViewMarkers().AddMarkerPoint(origin, 5.0f, 0);
}

int CCalcMinMaxCylinder::CreateResultObject(CQNLObject* source, int type)
{
    static const char* const kGroups[] = {"Chebyshev cylinder", "Circumscribing cylinder", "Inscribing cylinder"};
    auto* cylinder = new CObjCylinder(-1);
    if (AddResultObject(source, cylinder, type >= 0 && type <= 2 ? kGroups[type] : nullptr) != 0)
        return -1;
    const std::vector<double>& e = m_ElementValues;
    cylinder->SetBaseCenter(static_cast<float>(e[3]), static_cast<float>(e[4]), static_cast<float>(e[5]));
    cylinder->SetTopCenter(m_T[0], m_T[1], m_T[2]);
    cylinder->SetRadius(static_cast<float>(e[6]));
    cylinder->CalcBoundingBox();
    return 0;
}
