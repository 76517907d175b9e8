/*
 * Fits a circle to a point cloud in two dimensions, in the plane z = 0 of a working frame.
 * PrepareCloud sets that frame, CalcInitialValues fills m_Params with a start, and
 * DistanceGradient and SignedDistance describe a point against the current m_Params. The frame has
 * to exist first, because a given centre is carried into it. StoreResult takes the outcome back
 * through the inverse frame and the scale into m_ElementValues, which CreateResultObject reads.
 */
#include "fitting/minmax/CCalcMinMaxCircle.h"

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "objects/primitives/CObjCircle.h"

namespace {
enum { kNormal = 0, kCentre = 3, kRadiusValue = 6 };
enum { kCx = 0, kCy = 1, kR = 2 };
} // namespace

CCalcMinMaxCircle::CCalcMinMaxCircle()
{
    m_ElementValues = {0, 0, 1, 0, 0, 0, 1.0};
    m_ElementModes = {0, 0, 0, 0, 0, 0, 3};
    m_Params = {0, 0, 1.0};
    m_ParamFlags = {0, 0, 3};
    m_nDialogShapeKind = 4;
}

int CCalcMinMaxCircle::SetupParameters(const float* position, const float* direction1, const float*, float radius,
                                       float, const int* modes, int type)
{
    m_pMonitor->LogText("Circle parameters: cx, cy, r\n");
    // The radius is what an enclosing circle optimises, so fixing it would leave nothing to
    // minimise or maximise.
    if ((IsEnclosing(type) && modes[kRadius] == kModeFixed) || type == kTangential)
        return evWrongParameters;
    if (TakeUnitDirection(kNormal, modes[kDirection1], direction1) != 0)
        return evWrongParameters;
    TakePoint(kCentre, modes[kPosition], position);
    m_ElementModes[kRadiusValue] = modes[kRadius];
    if (IsGiven(modes[kRadius]))
        m_ElementValues[kRadiusValue] = radius;
    return evOk;
}

// Returns the cloud the fit has to go on with: the untouched copy for two points or fewer, scratch
// in plane coordinates otherwise, or null when the plane fit fails.
CObjPtCloud* CCalcMinMaxCircle::PrepareCloud(CObjPtCloud* copy, CObjPtCloud* scratch)
{
    // Too few points for a plane: CheckPoints reports them.
    if (copy->GetNumPoints() <= 2)
        return copy;
    float point[3] = {0, 0, 0}, normal[3];
    if (m_ElementModes[kNormal] == kModeFixed) {
        if (copy->GetNumPoints() > 0) {
            const CQNLPt& p = copy->m_Points.front();
            point[0] = p.x, point[1] = p.y, point[2] = p.z;
        }
        GetElement3(kNormal, normal);
    } else {
        // A normal given only as a start value also ends up here and is replaced by the fitted
        // one.
        if (m_FitPlane.FitPlane(copy, point, normal) != 0)
            return nullptr;
        SetElement3(kNormal, normal);
    }
    const float origin[3] = {0, 0, 0}, zAxis[3] = {0, 0, 1};
    // Takes the plane point to the origin and the normal to +z, so x and y become the plane
    // coordinates and z the height off the plane.
    m_pMath->TransformFromDirections(point, origin, normal, zAxis, m_PlaneRotation, m_PlaneTranslation, false);
    m_CloudFunc.TransformCloud(copy, scratch, m_PlaneRotation, m_PlaneTranslation);
    scratch->CalcBoundingBox();
    return scratch;
}

int CCalcMinMaxCircle::CheckPoints(CObjPtCloud* cloud)
{
    return CheckNotCollinear(cloud);
}

int CCalcMinMaxCircle::CalcInitialValues(CObjPtCloud* cloud)
{
    m_ParamFlags[kCx] = m_ParamFlags[kCy] = m_ElementModes[kCentre];
    m_ParamFlags[kR] = m_ElementModes[kRadiusValue];
    float centre[3], radius = 0.0f;
    if (m_FitCircle.FitCircle2D(cloud, centre, radius) != 0)
        return evDegeneratePtPos;
    // A given centre is scaled and then moved into the plane frame; only its x and y are used, so
    // a centre off the plane counts as its projection.
    if (IsGiven(m_ParamFlags[kCx])) {
        float given[3];
        ToWorkingUnits(&m_ElementValues[kCentre], given);
        m_pMath->TransformPoint(given, centre, m_PlaneRotation, m_PlaneTranslation);
    }
    m_Params[kCx] = centre[0], m_Params[kCy] = centre[1];
    // With m_fScale 0.1 a given radius of 50 starts as 5; StoreResult divides by the scale again.
    m_Params[kR] = IsGiven(m_ParamFlags[kR]) ? m_fScale * m_ElementValues[kRadiusValue] : radius;
    // Compensation pushes the points away from the centre in m_Params, so it needs the estimate
    // above and is followed by a second circle fit.
    if (!m_ProbeRadii.empty()) {
        CObjPtCloud compensated;
        CompensateProbeRadius(cloud, &compensated);
        if (m_FitCircle.FitCircle2D(&compensated, centre, radius) != 0)
            return evCalculationFailed;
        if (m_ParamFlags[kCx] == kFree)
            m_Params[kCx] = centre[0], m_Params[kCy] = centre[1];
        if (m_ParamFlags[kR] == kFree)
            m_Params[kR] = radius;
    }
    // Start flags are merged only now, because the compensated fit had to tell a free centre from
    // a given one.
    if (m_ParamFlags[kCx] == kStart)
        m_ParamFlags[kCx] = m_ParamFlags[kCy] = kFree;
    if (m_ParamFlags[kR] == kFree || m_ParamFlags[kR] == kStart)
        m_ParamFlags[kR] = kNonNegative;
    m_pMonitor->LogFormat("Initial values: C = %f  %f, R = %f\n", m_Params[kCx], m_Params[kCy], m_Params[kR]);
    return evOk;
}

void CCalcMinMaxCircle::CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination)
{
    if (source != destination)
        *destination = *source;
    const float cx = static_cast<float>(m_Params[kCx]), cy = static_cast<float>(m_Params[kCy]);
    for (CQNLPt& p : destination->m_Points) {
        const float e = ProbeRadius(p);
        const float dx = p.x - cx, dy = p.y - cy;
        const float q = dx * dx + dy * dy;
        // For centre (0, 0), a point (3, 4) and e = 0.5, l is 5 and the point moves to (3.3, 4.4),
        // at distance 5.5. At q = 0 there is no direction to divide out.
        if (q > 0.0f) {
            const float l = std::sqrt(q);
            p.x += e * dx / l, p.y += e * dy / l;
        } else {
            p.x += e;
        }
    }
    destination->CalcBoundingBox();
}

float CCalcMinMaxCircle::DegenerateLimit()
{
    const float r = 0.001f * static_cast<float>(m_Params[kR]);
    return r * r;
}

int CCalcMinMaxCircle::CalcSectorAngles(CObjPtCloud* cloud, double& first, double&)
{
    CalcSectorAngle(cloud, static_cast<float>(m_Params[kCx]), static_cast<float>(m_Params[kCy]), first);
    return 0;
}

// Derivatives of rho - r by cx, cy and r: a point 3 and 4 off the centre gives -0.6, -0.8, -1. On
// -1 the row is left unwritten.
int CCalcMinMaxCircle::DistanceGradient(const float* point, std::vector<float>& row)
{
    const float dx = point[0] - static_cast<float>(m_Params[kCx]);
    const float dy = point[1] - static_cast<float>(m_Params[kCy]);
    const float q = dx * dx + dy * dy;
    if (m_fDegenerateLimit > q)
        return -1;
    const float rho = std::sqrt(q);
    row[0] = -dx / rho;
    row[1] = -dy / rho;
    if (row.size() > 2)
        row[2] = -1.0f;
    return 0;
}

// Positive outside the circle, and independent of the height off the plane. The foot vector runs
// from the nearest circle point to the point: an offset of (3, 4) with r = 4 gives distance 1 and
// (0.6, 0.8, z).
float CCalcMinMaxCircle::SignedDistance(const float* point, float* foot)
{
    const double dx = point[0] - m_Params[kCx], dy = point[1] - m_Params[kCy];
    const double rho = std::sqrt(std::fabs(dx * dx + dy * dy));
    const double r = m_Params[kR];
    if (foot != nullptr) {
        float f[3];
        if (rho > 0.0) {
            f[0] = static_cast<float>(point[0] - (m_Params[kCx] + dx * r / rho));
            f[1] = static_cast<float>(point[1] - (m_Params[kCy] + dy * r / rho));
        } else {
            f[0] = static_cast<float>(-r), f[1] = 0.0f;
        }
        f[2] = point[2];
        // The foot is a difference of two points, so it is only rotated back; a translation would
        // falsify it.
        const float zero[3] = {0, 0, 0};
        m_pMath->InverseTransformPoint(f, foot, m_PlaneRotation, zero);
    }
    return static_cast<float>(rho - r);
}

void CCalcMinMaxCircle::WorldCentre(float* out) const
{
    const float c[3] = {static_cast<float>(m_Params[kCx]), static_cast<float>(m_Params[kCy]), 0.0f};
    float w[3];
    m_pMath->InverseTransformPoint(c, w, m_PlaneRotation, m_PlaneTranslation);
    ToWorldUnits(w, out);
}

// Outputs of fixed elements stay unwritten, so the caller's own values remain in them.
void CCalcMinMaxCircle::StoreResult(CObjPtCloud*, int, float* position, float*, float* direction1, float*,
                                    float* radius, float*, float*)
{
    if (m_ParamFlags[kCx] != kFixed) {
        WorldCentre(position);
        SetElement3(kCentre, position);
    }
    if (m_ElementModes[kNormal] != kModeFixed)
        GetElement3(kNormal, direction1);
    if (m_ParamFlags[kR] != kFixed) {
        m_ElementValues[kRadiusValue] = m_Params[kR] / m_fScale;
        *radius = static_cast<float>(m_ElementValues[kRadiusValue]);
    }
    const std::vector<double>& e = m_ElementValues;
    m_pMonitor->LogFormat("C = %f  %f  %f, D = %f  %f  %f, R = %f\n", e[3], e[4], e[5], e[0], e[1], e[2], e[6]);
}

void CCalcMinMaxCircle::ShowIntermediate()
{
    // Centre and radius come from m_Params, since m_ElementValues receive the fitted ones only in
    // StoreResult.
    float centre[3], normal[3];
    WorldCentre(centre);
    GetElement3(kNormal, normal);
    CObjCircle circle;
    circle.SetCenterPoint(centre[0], centre[1], centre[2]);
    circle.SetNormal(normal[0], normal[1], normal[2]);
    circle.SetRadius(static_cast<float>(m_Params[kR] / m_fScale));
    CObjPtCloud outline;
    circle.UpdateSamples(360, &outline);
    QnlViewMarkers().AddDebugCloud(&outline, -1.0f, 0, 2);
}

int CCalcMinMaxCircle::CreateResultObject(CQNLObject* source, int type)
{
    static const char* const kGroups[] = {"Chebyshev circle", "Circumscribing circle", "Inscribing circle"};
    auto* circle = new CObjCircle();
    if (AddResultObject(source, circle, type >= 0 && type <= 2 ? kGroups[type] : nullptr) != 0)
        return -1;
    // These are world units filled in by StoreResult, which must have run before.
    const std::vector<double>& e = m_ElementValues;
    circle->SetNormal(static_cast<float>(e[0]), static_cast<float>(e[1]), static_cast<float>(e[2]));
    circle->SetCenterPoint(static_cast<float>(e[3]), static_cast<float>(e[4]), static_cast<float>(e[5]));
    circle->SetRadius(static_cast<float>(e[6]));
    circle->CalcBoundingBox();
    return 0;
}
